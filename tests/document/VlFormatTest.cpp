// The native image format: the byte layout, reading back, and refusing damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <functional>

#include "app/document/VlFormat.h"
#include "engine/GzipParallel.h"
#include "tests/document/DocumentTestSupport.h"

using namespace doctest;

namespace {

// Checks a layered image format from both ends: images are encoded and compared byte by byte, or
// written to a temporary folder and read back. Damaged input starts from valid records or valid
// gzip data with some bytes changed, cut or added. The records hold a version and a layer count,
// then for each layer its width, its height and ten-byte cells, column by column. Many patched
// offsets assume the 3x2 example below, so a change to its size or layer count moves them. The
// captured log shows which reason a refusal gave.
std::vector<ImageLayer> twoLayerExample() {
    std::vector<ImageLayer> layers(2, ImageLayer(3, 2, blankImageCell()));
    // 0x0344 is 836: it fills two bytes of the glyph field and lies above 255, so this cell also
    // serves the tests that read with a font of 256 glyphs.
    layers[0](1, 0) = cellOf(0x0344, {1, 2, 3}, {4, 5, 6});  // the largest fonts hold 1024 glyphs
    layers[1](2, 1) = cellOf(65, {255, 255, 255}, {0, 0, 0});
    return layers;
}

// Copies in the machine's own byte order. The memcpy matters because an offset such as 134 is not
// a multiple of four, and reading there through an int pointer would be undefined. The caller must
// keep at + 4 within the vector.
std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Overwrites in place and never grows the vector, so four bytes must already exist at the offset;
// appendInt32 makes that room first.
void putInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

void appendInt32(std::vector<std::uint8_t>& bytes, std::int32_t value) {
    bytes.resize(bytes.size() + 4);
    putInt32(bytes, bytes.size() - 4, value);
}

// A failed ASSERT leaves this function but not the test that called it, so the test goes on and
// then fails at its read. gzclose is checked as well because it writes out buffered data and the
// gzip trailer.
void writeGz(const std::string& path, const std::vector<std::uint8_t>& raw) {
    gzFile gz = gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, raw.data(), static_cast<unsigned>(raw.size())), static_cast<int>(raw.size()));
    ASSERT_EQ(gzclose(gz), Z_OK);
}

// GoogleTest builds a new fixture object for each test and each parameter, so messages logged by
// one case do not reach the error counts of another.
class VlFormat : public ::testing::Test {
protected:
    // Refused by the reader with an ERROR that names `why` and the file, the result left untouched, and
    // by the scan's check with the same words.
    void expectRefused(const std::string& path, const std::string& why) {
        VlReadResult read;
        // A marker that must still be there after the refusal: it shows that the reader did not
        // fill in part of the result before it found the damage.
        read.version = 42;
        EXPECT_FALSE(readVlFile(path, 256, read, "CPathButton::init()"));
        EXPECT_EQ(read.version, 42);
        EXPECT_TRUE(read.layers.empty());
        const std::string error = log.lastAt(JLog::ERROR);
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_NE(error.find(path + " | CPathButton::init()"), std::string::npos) << error;
        VlReadResult checked;
        // UINT64_MAX lifts the size limit, so the check goes through the whole stream. With a
        // small limit it could stop after the first layer's size and accept a file whose damage
        // comes later.
        EXPECT_FALSE(checkVlFile(path, 256, checked, "CPathButton::init()", UINT64_MAX));
        EXPECT_EQ(log.lastAt(JLog::ERROR), error);
    }

    TempFolder dir;
    CapturedLog log;
};

TEST_F(VlFormat, TwoLayerExampleIsByteExact) {
    const auto bytes = encodeVl(twoLayerExample());
    // 8 bytes of header plus two layers of 8 + 6 * 10 = 68 bytes make 144. The assertion is fatal
    // because the fixed offsets below would run past the end of a shorter result.
    ASSERT_EQ(bytes.size(), 144u);
    // Four bytes of 0xFF are -1, the stored form of version 1; then come 2 layers, width 3 and
    // height 2, low byte first.
    const std::vector<std::uint8_t> start{0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
    // Cell (1, 0) is record 1 * height + 0 = 2 of the first block.
    const std::vector<std::uint8_t> third{0x44, 0x03, 0x00, 0x00, 1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(std::equal(third.begin(), third.end(), bytes.begin() + 16 + 2 * 10));
    // Second block: its size, then cell (2, 1) as its last record.
    EXPECT_EQ(int32At(bytes, 8 + 68), 3);
    EXPECT_EQ(int32At(bytes, 8 + 68 + 4), 2);
    // Cell (2, 1) is record 2 * 2 + 1 = 5, the last of six, so it starts ten bytes before the end,
    // at 134.
    EXPECT_EQ(int32At(bytes, 144 - 10), 65);
}

TEST_F(VlFormat, WritesGzipThatReadsBackEqual) {
    const auto image = patternImage(17, 5, 3);
    const std::string path = (dir / "a.vl");
    ASSERT_TRUE(writeVlFile(path, image, "Test::write()"));
    const auto onDisk = readBytes(path);
    ASSERT_GE(onDisk.size(), 2u);
    // 1F 8B opens a gzip member. The reader takes plain records too, so the round trip alone would
    // not show that the file was compressed.
    EXPECT_EQ(onDisk[0], 0x1F);
    EXPECT_EQ(onDisk[1], 0x8B);

    VlReadResult read;
    ASSERT_TRUE(readVlFile(path, 256, read, "Test::read()"));
    EXPECT_TRUE(sameImage(read.layers, image));
    EXPECT_EQ(read.version, 1);
    EXPECT_FALSE(read.outOfRangeGlyphs);
}

TEST_F(VlFormat, SaveLeavesOnlyTheImageAndKeepsPermissions) {
    const std::string path = (dir / "p.vl");
    ASSERT_TRUE(writeVlFile(path, patternImage(2, 2, 1), "Test::write()"));
    // With the common umask 022 a newly created file would get 0644, so finding 0640 after the
    // second save shows that the mode came from the file being replaced.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writeVlFile(path, patternImage(3, 3, 1), "Test::write()"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"p.vl"});  // no temporary file
}

TEST_F(VlFormat, SaveThroughSymlinkReplacesTheLinkedFile) {
    const std::string real = (dir / "real.vl");
    const std::string link = (dir / "link.vl");
    ASSERT_TRUE(writeVlFile(real, patternImage(2, 2, 1), "Test::write()"));
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    const auto image = patternImage(4, 1, 2);
    ASSERT_TRUE(writeVlFile(link, image, "Test::write()"));
    // Renaming onto the link's own path would turn it into a regular file. It must still be a
    // link, and the new image is then read through the real path.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    VlReadResult read;
    ASSERT_TRUE(readVlFile(real, 256, read, "Test::read()"));
    EXPECT_TRUE(sameImage(read.layers, image));
}

TEST_F(VlFormat, ReadsUncompressedRecords) {
    const auto image = twoLayerExample();
    const std::string path = (dir / "plain.vl");
    const auto raw = encodeVl(image);
    writeBytes(path, raw, raw.size());
    VlReadResult read;
    // INT_MAX sets no font limit here; with 256 the glyph 836 of the example would come back as a
    // space and the images would differ.
    ASSERT_TRUE(readVlFile(path, INT_MAX, read, "Test::read()"));
    EXPECT_TRUE(sameImage(read.layers, image));
}

TEST_F(VlFormat, StoredVersionIsNegated) {
    auto raw = encodeVl(twoLayerExample());
    putInt32(raw, 0, 0);
    writeGz((dir / "v0.vl"), raw);
    // The negative of INT_MIN does not fit in an int, and computing it directly would be a signed
    // overflow. The expected version is INT_MAX, the nearest value that fits.
    putInt32(raw, 0, INT_MIN);
    writeGz((dir / "vmin.vl"), raw);
    VlReadResult read;
    ASSERT_TRUE(readVlFile((dir / "v0.vl"), INT_MAX, read, "Test::read()"));
    EXPECT_EQ(read.version, 0);
    ASSERT_TRUE(readVlFile((dir / "vmin.vl"), INT_MAX, read, "Test::read()"));
    EXPECT_EQ(read.version, INT_MAX);
}

TEST_F(VlFormat, GlyphsOutsideTheFontBecomeSpacesColoursKept) {
    auto image = twoLayerExample();
    // With a font of 256 glyphs, 300 and -5 lie outside on either side and 255 is the last code
    // inside. The cells are spread over both layers, so replacement is tested beyond the first
    // one.
    image[0](0, 1) = cellOf(300, {9, 8, 7}, {6, 5, 4});
    image[1](0, 0) = cellOf(-5, {1, 1, 1}, {2, 2, 2});
    image[1](1, 1) = cellOf(255, {1, 1, 1}, {2, 2, 2});
    ASSERT_TRUE(writeVlFile((dir / "g.vl"), image, "Test::write()"));
    VlReadResult read;
    ASSERT_TRUE(readVlFile((dir / "g.vl"), 256, read, "Test::read()"));
    // The read still succeeds: the flag is the caller's sign that the image in memory differs from
    // the file.
    EXPECT_TRUE(read.outOfRangeGlyphs);
    EXPECT_EQ(read.layers[0](0, 1), cellOf(32, {9, 8, 7}, {6, 5, 4}));
    EXPECT_EQ(read.layers[1](0, 0).glyph, 32);
    EXPECT_EQ(read.layers[1](1, 1).glyph, 255);
    EXPECT_EQ(read.layers[0](1, 0).glyph, 32);  // 0x0344 is beyond 256 glyphs too
}

// The largest fonts' codes survive a cell; a code no cell holds is flagged even when the caller allows
// any count, so the file is never overwritten with a changed glyph.
TEST_F(VlFormat, GlyphsBeyondWhatACellHoldsAreFlaggedNotChanged) {
    auto raw = encodeVl(twoLayerExample());
    // Records 2, 3 and 4 are cells (1, 0), (1, 1) and (2, 0), from x * height + y with height 2.
    // The encoded bytes are patched because 70000 could not be put in through an image cell.
    putInt32(raw, 16 + 2 * 10, 1023);
    putInt32(raw, 16 + 3 * 10, 65534);
    putInt32(raw, 16 + 4 * 10, 70000);
    writeGz((dir / "wide.vl"), raw);
    VlReadResult read;
    ASSERT_TRUE(readVlFile((dir / "wide.vl"), INT_MAX, read, "Test::read()"));
    EXPECT_TRUE(read.outOfRangeGlyphs);
    EXPECT_EQ(read.layers[0](1, 0).glyph, 1023);
    EXPECT_EQ(read.layers[0](1, 1).glyph, 65534);
    EXPECT_EQ(read.layers[0](2, 0).glyph, 32);
    // Reads into the same result again: 1023 is the last code of a 1024-glyph font and stays,
    // while 65534, kept a moment ago, must now be 32.
    ASSERT_TRUE(readVlFile((dir / "wide.vl"), 1024, read, "Test::read()"));
    EXPECT_EQ(read.layers[0](1, 0).glyph, 1023);
    EXPECT_EQ(read.layers[0](1, 1).glyph, 32);
}

TEST_F(VlFormat, MissingFileIsAnOpenError) {
    VlReadResult read;
    read.version = 77;
    EXPECT_FALSE(readVlFile((dir / "none.vl"), 256, read, "CPathButton::init()"));
    EXPECT_EQ(log.lastAt(JLog::ERROR),
              "Unable to open file for reading: " + (dir / "none.vl") + " | CPathButton::init()");
    EXPECT_EQ(read.version, 77);
}

// Every proper prefix of a valid file, compressed or plain, is refused with an ERROR.
TEST_F(VlFormat, RefusesEveryTruncation) {
    const auto raw = encodeVl(twoLayerExample());
    const std::string plain = (dir / "cut.vl");
    // Starts with an empty file and stops one byte short of the valid one. At n = 76 the first
    // layer is complete, and what gives the cut away is the header's count of 2 layers.
    for (std::size_t n = 0; n < raw.size(); ++n) {
        writeBytes(plain, raw, n);
        VlReadResult read;
        EXPECT_FALSE(readVlFile(plain, 256, read, "Test::read()")) << "plain, " << n << " bytes";
    }
    const std::string full = (dir / "full.vl");
    ASSERT_TRUE(writeVlFile(full, twoLayerExample(), "Test::write()"));
    const auto packed = readBytes(full);
    // The last eight prefixes contain the complete compressed data and lack just part or all of
    // the trailer; they must be refused too.
    for (std::size_t n = 0; n < packed.size(); ++n) {
        writeBytes(plain, packed, n);
        VlReadResult read;
        EXPECT_FALSE(readVlFile(plain, 256, read, "Test::read()")) << "gzip, " << n << " bytes";
    }
    // One ERROR for each refusal: 144 for the plain prefixes plus one for each gzip prefix. A
    // silent refusal or a second message for the same file would break the sum.
    EXPECT_EQ(log.countAt(JLog::ERROR), static_cast<int>(raw.size() + packed.size()));
}

TEST_F(VlFormat, RefusesDamagedChecksum) {
    const std::string path = (dir / "crc.vl");
    ASSERT_TRUE(writeVlFile(path, twoLayerExample(), "Test::write()"));
    auto packed = readBytes(path);
    // The trailer is four bytes of CRC-32 followed by four bytes of length, so this hits the third
    // CRC byte. XOR with a nonzero value changes the byte whatever it was.
    packed[packed.size() - 6] ^= 0x5A;  // inside the CRC-32 of the trailer
    writeBytes(path, packed, packed.size());
    VlReadResult read;
    EXPECT_FALSE(readVlFile(path, 256, read, "Test::read()"));
    EXPECT_NE(log.lastAt(JLog::ERROR).find("damaged"), std::string::npos) << log.lastAt(JLog::ERROR);
}

// The forging happens before compression, so the gzip checksum matches the forged bytes and the
// refusal has to come from the checks on the records themselves.
struct MalformedCase {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> forge;  // applied to the 144-byte example
    const char* why;                                        // part of the ERROR text
};

// GoogleTest finds this overload by the argument's type and prints the case name in messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class VlMalformed : public VlFormat, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(VlMalformed, IsRefusedWithAnError) {
    auto raw = encodeVl(twoLayerExample());
    GetParam().forge(raw);
    const std::string path = (dir / "bad.vl");
    writeGz(path, raw);
    expectRefused(path, GetParam().why);
}

// Offset 4 is the layer count, 8 and 12 are the first layer's width and height, and 76 = 8 + 68 is
// the second layer's width. The expected texts are matched as substrings, so some stop before the
// end of the message.
INSTANTIATE_TEST_SUITE_P(
    Table, VlMalformed,
    ::testing::Values(
        MalformedCase{"NoLayers", [](auto& b) { putInt32(b, 4, 0); }, "layer count 0 is outside 1~9"},
        MalformedCase{"TenLayers", [](auto& b) { putInt32(b, 4, 10); }, "layer count 10 is outside 1~9"},
        MalformedCase{"NegativeLayers", [](auto& b) { putInt32(b, 4, -1); }, "layer count -1"},
        MalformedCase{"ZeroWidth", [](auto& b) { putInt32(b, 8, 0); }, "layer 1 is 0x2"},
        MalformedCase{"NegativeHeight", [](auto& b) { putInt32(b, 12, -3); }, "layer 1 is 3x-3"},
        MalformedCase{"LayersDiffer", [](auto& b) { putInt32(b, 76, 2); },
                      "layer 2 is 2x2 but layer 1 is 3x2"},
        MalformedCase{"MoreLayersThanData", [](auto& b) { putInt32(b, 4, 3); }, "it ends early"},
        // Forged headers: refused by their size before any cell is read.
        MalformedCase{"HugeDeclaredSize",
                      [](auto& b) {
                          // The cells of such a layer would take about 4.6e19 bytes, more than 64
                          // bits can count, so a size check made on the product alone could wrap
                          // around.
                          putInt32(b, 8, INT_MAX);
                          putInt32(b, 12, INT_MAX);
                      },
                      "layer 1 is 2147483647x2147483647, larger than the largest image (2500x2500)"},
        MalformedCase{"TenThousandSquare",
                      [](auto& b) {
                          // This layer would need 1,000,000,000 bytes, which a 64-bit product
                          // holds easily, so the case tests the size limit without help from an
                          // overflow.
                          putInt32(b, 8, 10000);
                          putInt32(b, 12, 10000);
                      },
                      "layer 1 is 10000x10000, larger than the largest image (2500x2500)"},
        MalformedCase{"OneTooWide", [](auto& b) { putInt32(b, 8, 2501); }, "layer 1 is 2501x2, larger"},
        // The largest size is accepted; the data then runs out.
        MalformedCase{"LargestSizeEndsEarly",
                      [](auto& b) {
                          // The cells would need 62,500,000 bytes and 128 are left after the first
                          // layer's size. Getting the message about the early end, and not the one
                          // about size, shows that the limit is inclusive.
                          putInt32(b, 8, 2500);
                          putInt32(b, 12, 2500);
                      },
                      "it ends early"},
        MalformedCase{"HugeSecondLayer",
                      [](auto& b) {
                          // Keeps the header and the complete first layer, then adds a second
                          // layer's size with no cells behind it. The size must therefore be
                          // judged before cells are read, or the message would be about an early
                          // end.
                          b.resize(76);
                          appendInt32(b, 1 << 30);
                          appendInt32(b, 1 << 30);
                      },
                      "layer 2 is 1073741824x1073741824"},
        MalformedCase{"OnlyHeader", [](auto& b) { b.resize(8); }, "it ends early"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Every way the records reach a file reads back to the same cells: our parallel writer (one member of
// many pieces joined by sync flushes), zlib in one stream, two gzip members one after the other, and
// no compression at all.
TEST_F(VlFormat, ReadsEveryKindOfStream) {
    const auto image = patternImage(120, 90, 3);
    const auto raw = encodeVl(image);
    // The records take 8 + 3 * (8 + 120 * 90 * 10) = 324032 bytes, so the cut is at 162016, two
    // bytes into the glyph number of a second-layer cell. The reader has to carry a half-read
    // number from one gzip member to the next.
    const std::size_t half = raw.size() / 2;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
    };
    const std::vector<Case> cases{
        {"ParallelSmallPieces",
         [&](const std::string& path) {
             std::vector<std::uint8_t> packed;
             GzipParallelOptions options;
             options.threads = 4;
             options.pieceBytes = 4096;
             // An ASSERT in a lambda leaves just the lambda. If packing fails, no file is written
             // and the read in the loop below fails as well, with the case's name.
             ASSERT_TRUE(writeGzipParallel(
                 raw.size(),
                 [&](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
                     std::memcpy(out, raw.data() + offset, n);
                 },
                 [&](const std::uint8_t* data, std::size_t n) {
                     packed.insert(packed.end(), data, data + n);
                     return true;
                 },
                 options, nullptr));
             writeBytes(path, packed, packed.size());
         }},
        {"Zlib", [&](const std::string& path) { writeGz(path, raw); }},
        {"TwoMembers",
         [&](const std::string& path) {
             // Each half becomes a complete gzip file with its own header and trailer; gzip allows
             // such members to follow one another, so the joined bytes are one valid stream.
             writeGz(path + ".1", {raw.begin(), raw.begin() + static_cast<long>(half)});
             writeGz(path + ".2", {raw.begin() + static_cast<long>(half), raw.end()});
             auto bytes = readBytes(path + ".1");
             const auto second = readBytes(path + ".2");
             bytes.insert(bytes.end(), second.begin(), second.end());
             writeBytes(path, bytes, bytes.size());
         }},
        {"Uncompressed", [&](const std::string& path) { writeBytes(path, raw, raw.size()); }},
    };
    for (const Case& c : cases) {
        const std::string path = dir / (std::string(c.name) + ".vl");
        c.write(path);
        VlReadResult read;
        ASSERT_TRUE(readVlFile(path, 256, read, "Test::read()")) << c.name << ": " << log.lastAt(JLog::ERROR);
        EXPECT_TRUE(sameImage(read.layers, image)) << c.name;
        EXPECT_FALSE(read.deferred) << c.name;
    }
}

// A check keeps no cells and finds a glyph beyond the font even in the last cell; a file larger than
// it is asked to read in full gets its header and first layer size checked only.
TEST_F(VlFormat, CheckReadsAllOrOnlyTheHeader) {
    auto image = patternImage(30, 20, 2);
    // Cell (29, 19) is record 29 * 20 + 19 = 599, the last of the last layer, and 256 is the first
    // code beyond the font, so a check that stops even one cell early misses it.
    image[1](29, 19).glyph = 256;
    ASSERT_TRUE(writeVlFile((dir / "a.vl"), image, "Test::write()"));
    // 8 + 2 * (8 + 600 * 10) = 12024. Comparing the formula with the encoder's real output keeps
    // the two in step.
    const std::uint64_t bytes = vlRecordBytes(2, 30, 20);
    ASSERT_EQ(bytes, encodeVl(image).size());
    // A limit equal to the record size still means a full read; one byte less defers it. After a
    // deferred check, outOfRangeGlyphs being false means that the cells were not looked at, not
    // that their glyphs fit.
    for (const std::uint64_t limit : {bytes - 1, bytes}) {
        VlReadResult read;
        ASSERT_TRUE(checkVlFile((dir / "a.vl"), 256, read, "Test::read()", limit));
        EXPECT_EQ(read.deferred, limit < bytes);
        EXPECT_EQ(read.outOfRangeGlyphs, limit >= bytes);
        EXPECT_TRUE(read.layers.empty());
        // With no layers kept, these fields are how a caller learns the image's size, and they
        // must be filled in after a deferred check too.
        EXPECT_EQ(read.layerCount, 2);
        EXPECT_EQ(read.width, 30);
        EXPECT_EQ(read.height, 20);
    }
}

struct LayerCountCase {
    const char* name;
    int layers;
};

void PrintTo(const LayerCountCase& c, std::ostream* os) { *os << c.name; }

class VlLayerCount : public VlFormat, public ::testing::WithParamInterface<LayerCountCase> {};

// The smallest and the largest layer count an image can have are written, read and checked back.
TEST_P(VlLayerCount, ReadsBack) {
    const auto image = patternImage(5, 3, GetParam().layers, 4);
    const std::string path = dir / "layers.vl";
    ASSERT_TRUE(writeVlFile(path, image, "Test::write()"));
    VlReadResult read;
    ASSERT_TRUE(readVlFile(path, 256, read, "Test::read()")) << log.lastAt(JLog::ERROR);
    EXPECT_TRUE(sameImage(read.layers, image));
    VlReadResult checked;
    ASSERT_TRUE(checkVlFile(path, 256, checked, "Test::read()", UINT64_MAX)) << log.lastAt(JLog::ERROR);
    EXPECT_EQ(checked.layerCount, GetParam().layers);
    EXPECT_EQ(log.countAt(JLog::ERROR), 0);
}

// The upper case follows kMaxLayers, but its name and the "1~9" texts of the VlMalformed table are
// written out, so a new limit means changing those by hand.
INSTANTIATE_TEST_SUITE_P(Table, VlLayerCount,
                         ::testing::Values(LayerCountCase{"One", 1}, LayerCountCase{"Nine", kMaxLayers}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the caller gets whatever was packed so far.
std::vector<std::uint8_t> gzipped(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> packed;
    EXPECT_TRUE(writeGzipParallel(
        raw.size(),
        [&](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for zero bytes; gzipped({}) below packs such a vector.
            if (n > 0) std::memcpy(out, raw.data() + offset, n);
        },
        [&](const std::uint8_t* data, std::size_t n) {
            packed.insert(packed.end(), data, data + n);
            return true;
        },
        GzipParallelOptions{}, nullptr));
    return packed;
}

// The first argument is a copy, so appending to it leaves the caller's bytes unchanged.
std::vector<std::uint8_t> joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The function returns the finished file, compression included, so a case can damage the gzip
// wrapping as well as the records, which MalformedCase cannot.
struct TailCase {
    const char* name;
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& raw)> file;  // from the records
    const char* why;  // part of the ERROR text
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class VlDamageAfterTheLastLayer : public VlFormat, public ::testing::WithParamInterface<TailCase> {};

// Whatever follows the last layer inside the stream is damage: the layers read so far are not the
// whole file, and an image loaded from them would be saved over it one day.
TEST_P(VlDamageAfterTheLastLayer, IsRefused) {
    const std::string path = dir / "tail.vl";
    const auto bytes = GetParam().file(encodeVl(twoLayerExample()));
    writeBytes(path, bytes, bytes.size());
    expectRefused(path, GetParam().why);
}

// The first four cases expect the exact number of extra bytes, so the reader has to go on to the
// end of the stream to count them. The last three expect the fault in the gzip data to be named
// instead.
INSTANTIATE_TEST_SUITE_P(
    Table, VlDamageAfterTheLastLayer,
    ::testing::Values(
        TailCase{"OneRecordByte", [](auto raw) { return gzipped(joined(raw, {7})); },
                 "1 byte follows the last layer"},
        TailCase{"ALayerTheCountLost",
                 [](auto raw) {
                     // The header now promises one layer, so the second layer's 8 + 60 = 68 bytes
                     // are left over although the gzip data is intact.
                     putInt32(raw, 4, 1);
                     return gzipped(raw);
                 },
                 "68 bytes follow the last layer"},
        TailCase{"PlainRecordsWithATail", [](auto raw) { return joined(raw, std::vector<std::uint8_t>(10, 0)); },
                 "10 bytes follow the last layer"},
        TailCase{"RecordsInASecondMember", [](auto raw) { return joined(gzipped(raw), gzipped({1, 2, 3})); },
                 "3 bytes follow the last layer"},
        TailCase{"DamagedSecondMember",
                 [](auto raw) {
                     auto second = gzipped(std::vector<std::uint8_t>(50, 9));
                     // This is the last CRC byte. The member's 50 bytes still unpack, but the
                     // message must name the damage rather than count them as a tail.
                     second[second.size() - 5] ^= 0x40;  // inside its checksum
                     return joined(gzipped(raw), second);
                 },
                 "damaged"},
        TailCase{"SecondMemberCutShort",
                 [](auto raw) {
                     auto second = gzipped(std::vector<std::uint8_t>(50, 9));
                     // Cuts off the length field and leaves the data and the CRC complete, so the
                     // missing trailer bytes are the one sign of the cut.
                     second.resize(second.size() - 4);
                     return joined(gzipped(raw), second);
                 },
                 "it ends early"},
        TailCase{"LengthInTheTrailer",
                 [](auto raw) {
                     auto packed = gzipped(raw);
                     // The lowest byte of the stored length: 144 (0x90) becomes 145 while the data
                     // and its CRC still agree, so the length has to be compared separately.
                     packed[packed.size() - 4] ^= 0x01;
                     return packed;
                 },
                 "damaged"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// An empty gzip member adds no bytes, and bytes after the last member that do not begin another one are
// no part of the stream (zlib stops there too): the image reads as it is.
TEST_F(VlFormat, ReadsPastEmptyMembersAndStopsAtTheEndOfTheGzipStream) {
    const auto raw = encodeVl(twoLayerExample());
    for (const auto& bytes : {joined(gzipped(raw), gzipped({})),
                              joined(gzipped(raw), {'n', 'o', 't', ' ', 'g', 'z', 'i', 'p', 0x1a})}) {
        const std::string path = dir / "tail.vl";
        writeBytes(path, bytes, bytes.size());
        VlReadResult read;
        // 1024 lets the example's glyph 836 through unchanged; 256 would turn it into a space and
        // the comparison would fail.
        ASSERT_TRUE(readVlFile(path, 1024, read, "Test::read()")) << log.lastAt(JLog::ERROR);
        EXPECT_TRUE(sameImage(read.layers, twoLayerExample()));
    }
}

// Random damage anywhere in a file: the reader either refuses it or returns a consistent image.
TEST_F(VlFormat, SurvivesRandomDamage) {
    // The fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 random(20261221);
    const auto raw = encodeVl(patternImage(4, 3, 2));
    const std::string path = dir / "damaged.vl";
    ASSERT_TRUE(writeVlFile(path, patternImage(4, 3, 2), "Test::write()"));
    const auto packed = readBytes(path);
    for (int round = 0; round < 1000; ++round) {
        // Even rounds damage the 264 plain bytes, where no checksum stands guard and a changed
        // colour is still a valid image; odd rounds damage the gzip file.
        auto bytes = round % 2 == 0 ? raw : packed;
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
            // Positions can repeat and the new byte can equal the old one, so a round may leave
            // the file as it was. That is why an accepted file is not a failure here.
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        writeBytes(path, bytes, bytes.size());
        VlReadResult read;
        if (!readVlFile(path, 256, read, "Test::read()")) continue;
        ASSERT_GE(read.layers.size(), 1u);
        ASSERT_LE(read.layers.size(), 9u);
        for (const ImageLayer& layer : read.layers) {
            ASSERT_TRUE(layer.sameSize(read.layers[0]));
            ASSERT_EQ(layer.size(), static_cast<std::size_t>(layer.width()) * layer.height());
            // The reader was given 256 glyphs and replaces codes beyond them with 32, so even a
            // damaged glyph number must come back below 256.
            for (std::size_t i = 0; i < layer.size(); ++i) ASSERT_LT(layer.at(i).glyph, 256);
        }
    }
}

}  // namespace
