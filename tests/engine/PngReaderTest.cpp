// The engine's PNG reader against libpng's own simplified reader on real files, and on files that end
// early or lie about their size.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/PngReader.h"
#include "tests/support/CaseName.h"
#include "tests/support/HostilePng.h"
#include "tests/support/TempFolder.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// The pixels libpng's simplified reader gives, as 8-bit R, G, B, A.
std::vector<std::uint8_t> referencePixels(const std::string& bytes, png_uint_32& w, png_uint_32& h) {
    // libpng's simplified interface wants a zeroed struct with the version set before the first
    // call. Any failure gives an empty vector, which the caller checks for.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    // Set between begin and finish, this makes libpng convert each layout to four bytes a pixel.
    // PNG_IMAGE_SIZE depends on it, so the buffer is sized afterwards.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image), 0);
    w = image.width;
    h = image.height;
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) rgba.clear();
    png_image_free(&image);
    return rgba;
}

// A picture written by libpng's simplified writer in the given layout.
std::string writtenPng(png_uint_32 format, int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = format;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Gives values from 0 to 250 that differ between neighbours, such as 8 at i = 7 (259 % 251),
    // so swapped channels or shifted rows show up.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 % 251);
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second one writes the file and
    // sets the size really used, to which the string is cut.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

TEST(PngReader, GivesLibpngsPixelsForEveryShippedSheetAndLayout) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(VELMORA_SOURCE_DIR) + "/data/fonts")) {
        if (e.path().extension() == ".png") files.emplace_back(e.path().filename(), TempFolder::read(e.path()));
    }
    // Checked before the generated pictures join the list, so a font folder without sheets cannot
    // pass unnoticed.
    ASSERT_FALSE(files.empty());
    files.emplace_back("gray", writtenPng(PNG_FORMAT_GRAY, 7, 5));
    files.emplace_back("gray-alpha", writtenPng(PNG_FORMAT_GA, 7, 5));
    files.emplace_back("rgb", writtenPng(PNG_FORMAT_RGB, 9, 4));
    files.emplace_back("rgba", writtenPng(PNG_FORMAT_RGBA, 9, 4));
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        png_uint_32 w = 0;
        png_uint_32 h = 0;
        const std::vector<std::uint8_t> expected = referencePixels(bytes, w, h);
        ASSERT_FALSE(expected.empty());
        PngPixels got;
        std::string error;
        // The limits are pixels in total, here 67108864, and then pixels a side.
        ASSERT_TRUE(readPng(bytes, 1u << 26, 16384, got, error)) << error;
        EXPECT_EQ(got.width, w);
        EXPECT_EQ(got.height, h);
        EXPECT_TRUE(got.rgba == expected);
        EXPECT_TRUE(got.warnings.empty());
    }
}

// The error is the whole text expected, not a part of it, so a change of wording in the reader
// must be made here too.
struct BrokenCase {
    const char* name;
    std::string bytes;
    std::string error;
};

class BrokenPng : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenPng, FailsAtOnceWithOneReason) {
    PngPixels got;
    std::string error;
    EXPECT_FALSE(readPng(GetParam().bytes, 1u << 24, 1u << 20, got, error));
    EXPECT_EQ(error, GetParam().error);
    // After a failure no half-read pixels may remain for a caller to use.
    EXPECT_TRUE(got.rgba.empty());
}

// A real file cut inside its pixel data: the chunk that holds them states more than is left.
BrokenCase cutPng() {
    const std::string whole = writtenPng(PNG_FORMAT_RGB, 64, 64);
    // The 40 bytes take away the closing IEND chunk, which has 12, and the end of the pixel chunk
    // before it.
    const std::string cut = whole.substr(0, whole.size() - 40);
    // The chunks begin after the signature of 8 bytes.
    std::size_t at = 8;
    std::uint32_t length = 0;
    while (true) {
        // The length is big-endian. The cast to unsigned char comes first, since a byte from 128
        // up could otherwise be negative and spoil the higher bits.
        length = static_cast<std::uint32_t>(static_cast<unsigned char>(cut[at])) << 24 |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(cut[at + 1])) << 16 |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(cut[at + 2])) << 8 |
                 static_cast<unsigned char>(cut[at + 3]);
        // A chunk is its data plus 12 bytes: length, type and CRC, four each. The header with 13
        // data bytes therefore moves the position from 8 to 33. The walk stops at the first chunk
        // that reaches past the cut, and its type, position and length make up the expected
        // message.
        if (at + 12 + length > cut.size()) break;
        at += 12 + length;
    }
    return BrokenCase{"EndsInsideThePixels", cut,
                      "chunk \"" + cut.substr(at + 4, 4) + "\" at byte " + std::to_string(at) + " states " +
                          std::to_string(length) + " bytes, more than the file holds"};
}

// A picture of 4000 x 4000 pixels (48 MB of rows) stated by a file of a few dozen bytes.
BrokenCase shortForItsSize() {
    // 4000 x 4000 is 16000000 pixels, just below the limit of 16777216 used by the test, so the
    // size limits let it pass and the comparison with the file's length has to refuse it.
    const std::string bytes = hostilepng::kSignature + hostilepng::header(4000, 4000) +
                              hostilepng::chunk("IDAT", "x") + hostilepng::chunk("IEND", "");
    return BrokenCase{"TooShortForItsSize", bytes,
                      "the file of " + std::to_string(bytes.size()) +
                          " bytes is too short for a picture of 4000x4000 pixels"};
}

// In TooManyPixels each side is within its limit, but the product is 2^32, which would wrap to 0
// in 32 bits; the row needs a wider product to be refused. ChunkLongerThanTheFile reports byte 33
// because the signature (8) and the header chunk (25) come first. NoSignature has other text where
// the signature belongs, and SignatureOnly stops right after it.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenPng,
    ::testing::Values(
        BrokenCase{"EndsAfterAText", hostilepng::endsAfterText(), "the data ends inside a chunk"},
        cutPng(),
        BrokenCase{"NoSignature", "GIF89a and more", "not a PNG file (no PNG signature)"},
        BrokenCase{"SignatureOnly", hostilepng::kSignature, "the data ends inside a chunk"},
        BrokenCase{"TooManyPixels", hostilepng::kSignature + hostilepng::header(65536, 65536),
                   "the picture is 65536x65536 pixels, at most 1048576 a side and 16777216 pixels"},
        shortForItsSize(),
        // libpng sized a buffer by this length and zeroed 1.8 GB for a file of 80 bytes.
        BrokenCase{"ChunkLongerThanTheFile",
                   hostilepng::kSignature + hostilepng::header(1, 1) + hostilepng::be32(0x6f720229) + "IDATx\x9c\xed",
                   "chunk \"IDAT\" at byte 33 states 1869742633 bytes, more than the file holds"},
        BrokenCase{"ZeroWidth", hostilepng::kSignature + hostilepng::header(0, 5), "Invalid IHDR data (Image width is zero in IHDR)"}),
    caseName<BrokenCase>);

}  // namespace
