/*
 * Checks the gzip file streams: which open modes they accept, that data survives a round trip, and
 * that errors reach the stream state. A table covers the translation of open modes to zlib mode
 * strings, and the other tests write and read files in a temporary folder. zlib buffers its
 * output, so several tests look at the state again after close(), where late errors appear.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include "engine/GzStream.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempFolder.h"

namespace {

using std::ios_base;

struct ModeCase {
    const char* name;
    ios_base::openmode mode;
    const char* expected;  // "" = refused
};
using tabletest::caseName;
using tabletest::PrintTo;

class GzMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(GzMode, MapsStreamFlags) { EXPECT_EQ(gzfilebuf::modeString(GetParam().mode), GetParam().expected); }

// Accepted are in alone, or out with at most one of trunc and app; binary just adds a 'b'. All
// else gives the empty string, including in with out and app alone, which a standard file stream
// would take.
INSTANTIATE_TEST_SUITE_P(
    Table, GzMode,
    ::testing::Values(ModeCase{"In", ios_base::in, "r"},
                      ModeCase{"InBinary", ios_base::in | ios_base::binary, "rb"},
                      ModeCase{"Out", ios_base::out, "w"},
                      ModeCase{"OutTrunc", ios_base::out | ios_base::trunc, "w"},
                      ModeCase{"OutTruncBinary", ios_base::out | ios_base::trunc | ios_base::binary, "wb"},
                      ModeCase{"OutApp", ios_base::out | ios_base::app, "a"},
                      ModeCase{"OutAppBinary", ios_base::out | ios_base::app | ios_base::binary, "ab"},
                      ModeCase{"InOut", ios_base::in | ios_base::out, ""},
                      ModeCase{"InOutTrunc", ios_base::in | ios_base::out | ios_base::trunc, ""},
                      ModeCase{"OutTruncApp", ios_base::out | ios_base::trunc | ios_base::app, ""},
                      ModeCase{"OutAte", ios_base::out | ios_base::ate, ""},
                      ModeCase{"AppAlone", ios_base::app, ""}, ModeCase{"BinaryAlone", ios_base::binary, ""},
                      ModeCase{"InTrunc", ios_base::in | ios_base::trunc, ""}),
    caseName<ModeCase>);

// Noise does not compress, so the data leaves zlib's buffers as it is written; a text tail compresses.
std::string sample() {
    std::string data;
    std::uint32_t state = 12345;
    for (int i = 0; i < 40000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, and the fixed start value makes each call return
        // the same 50,000 bytes: 40,000 of noise and 10,000 of text.
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short cycles
        // and would compress.
        data += static_cast<char>(state >> 24);
    }
    for (int i = 0; i < 1000; ++i) data += "text line\n";
    return data;
}

std::string readAll(gzifstream& in) {
    // Stream buffer iterators keep white space and bytes of any value, which >> would skip or
    // split on.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GzStreamTest : public ::testing::Test {
protected:
    TempFolder folder_;
    // Built from folder_, so it must stay declared after it.
    const std::string path_ = folder_ / "image.vl";
};

}  // namespace

TEST_F(GzStreamTest, RoundTripsBinaryDataAsGzip) {
    const std::string data = sample();
    // Neither flag here asks for output: the stream adds out itself, since the table refuses
    // binary alone.
    gzofstream out(path_, ios_base::trunc | ios_base::binary);
    ASSERT_TRUE(out.is_open());
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out << 'x' << 42;
    out.close();
    EXPECT_FALSE(out.fail());
    EXPECT_FALSE(out.is_open());

    const std::string raw = TempFolder::read(path_);
    ASSERT_GE(raw.size(), 2u);
    // 1f 8b is the signature at the start of a gzip file.
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(raw[1]), 0x8b);
    EXPECT_LT(raw.size(), data.size());

    gzifstream in(path_, ios_base::binary);
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(readAll(in), data + "x42");
    in.close();
    EXPECT_FALSE(in.fail());
}

// Each temporary stream closes its file at the end of its statement. Appending adds a second gzip
// member, and the reader must carry on across the border between the two.
TEST_F(GzStreamTest, AppendAddsAfterExistingContent) {
    { gzofstream(path_) << "first,"; }
    { gzofstream(path_, ios_base::app) << "second"; }
    gzifstream in(path_);
    EXPECT_EQ(readAll(in), "first,second");
    { gzofstream(path_, ios_base::trunc) << "new"; }
    gzifstream again(path_);
    EXPECT_EQ(readAll(again), "new");
}

TEST_F(GzStreamTest, RefusedModesAndMissingFilesFail) {
    // With the stream's own out this becomes in and out together, which is refused before a file
    // is created.
    gzofstream readWrite(path_, ios_base::in);
    EXPECT_TRUE(readWrite.fail());
    EXPECT_FALSE(readWrite.is_open());
    EXPECT_FALSE(std::filesystem::exists(path_));

    gzifstream missing(folder_ / "missing.vl");
    EXPECT_TRUE(missing.fail());
    EXPECT_FALSE(missing.is_open());

    gzofstream noFolder(folder_ / "no/such/folder.vl");
    EXPECT_TRUE(noFolder.fail());

    { gzofstream(path_) << "x"; }
    gzifstream twice(path_);
    twice.close();
    EXPECT_FALSE(twice.fail());
    // There is no open file left to close, so the second call sets the fail state.
    twice.close();
    EXPECT_TRUE(twice.fail());
}

// A save must be able to tell that the data never reached the disk.
TEST_F(GzStreamTest, WriteErrorsShowAsFailState) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    // Each write to this device fails as if the disk were full.
    gzofstream small("/dev/full", ios_base::binary);
    ASSERT_TRUE(small.is_open());
    small << "short enough to stay in zlib's buffer";
    // Nothing has left zlib's buffer yet, so the error can only show when close() flushes it.
    EXPECT_TRUE(small.good());
    small.close();
    EXPECT_TRUE(small.fail());

    gzofstream large("/dev/full", ios_base::binary);
    const std::string data = sample();
    // Up to 20 rounds of 50,000 bytes are far more than the buffers hold, so the error must
    // surface during writing and end the loop early.
    for (int i = 0; i < 20 && large.good(); ++i)
        large.write(data.data(), static_cast<std::streamsize>(data.size()));
    EXPECT_TRUE(large.bad());
    large.close();
    EXPECT_TRUE(large.fail());
}

TEST_F(GzStreamTest, TruncatedFileReadsPartlyAndFailsOnClose) {
    const std::string data = sample();
    {
        gzofstream out(path_, ios_base::binary);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    std::filesystem::resize_file(path_, std::filesystem::file_size(path_) / 2);
    gzifstream in(path_, ios_base::binary);
    // Reading stops at the cut as if it were a normal end, so what was read is a correct but
    // shorter start of the data; only close() reveals that the gzip data was incomplete.
    const std::string got = readAll(in);
    EXPECT_LT(got.size(), data.size());
    EXPECT_EQ(got, data.substr(0, got.size()));
    in.close();
    EXPECT_TRUE(in.fail());
}
