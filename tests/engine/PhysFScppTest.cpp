/*
 * Checks the C++ input stream and the SDL_RWops adapter that both read through PhysicsFS. The
 * fixture writes two small files, mounts their folder at the root and unmounts it after the test,
 * so the tests open paths such as "data/file.txt". Stream tests compare what they read with the
 * known content at computed positions, and the adapter test walks one handle through seeks, reads
 * and errors in a fixed order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PhysFScpp.h"
#include "tests/support/TempFolder.h"

namespace {

// 5000 bytes: longer than two read buffers, every position recognisable.
std::string pattern() {
    std::string text;
    for (int i = 0; text.size() < 5000; ++i) text += std::to_string(i % 10);
    // Line ends stand at 100, 200 and so on up to 4900, so the last line ends with the file and
    // has no line end of its own.
    for (std::size_t i = 100; i < text.size(); i += 100) text[i] = '\n';
    return text;
}

// PhysicsFS is process-global: each test starts it over one folder and shuts it down again.
class PhysFScppTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.write("data/file.txt", content_);
        folder_.write("data/ten.bin", "0123456789");
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_NE(PHYSFS_init(nullptr), 0) << PhysFScpp::lastError();
        ASSERT_NE(PHYSFS_mount(folder_.path().c_str(), nullptr, 1), 0) << PhysFScpp::lastError();
    }
    // Runs before folder_ is destroyed, so PhysicsFS lets go of the folder first.
    void TearDown() override { PHYSFS_deinit(); }

    static std::string readN(std::istream& in, std::size_t n) {
        std::string got(n, '\0');
        in.read(got.data(), static_cast<std::streamsize>(n));
        // A read that meets the end is cut to the bytes it got. It also sets the fail bit, so a
        // caller must clear the stream before it seeks again.
        got.resize(static_cast<std::size_t>(in.gcount()));
        return got;
    }

    TempFolder folder_;
    const std::string content_ = pattern();
};

}  // namespace

TEST_F(PhysFScppTest, ReadsWholeFileAndLinesAcrossBufferEnds) {
    PhysFScpp::ifstream in("data/file.txt");
    ASSERT_TRUE(in.is_open());
    std::string all, line;
    while (std::getline(in, line)) all += line + "\n";
    // The loop adds a line end after the last line too, which makes the result one byte longer
    // than the file; only the file's length is compared.
    EXPECT_EQ(all.substr(0, content_.size()), content_);
    EXPECT_TRUE(in.eof());
}

TEST_F(PhysFScppTest, MissingFileOrFolderIsNotOpenAndFails) {
    // An absent file, a folder and a path that climbs out of the mounted root must all fail in the
    // same way.
    for (const char* path : {"data/none.txt", "data", "../data/file.txt"}) {
        PhysFScpp::ifstream in(path);
        EXPECT_FALSE(in.is_open()) << path;
        EXPECT_TRUE(in.fail()) << path;
        std::string line;
        EXPECT_FALSE(std::getline(in, line)) << path;
    }
}

TEST_F(PhysFScppTest, SeekFromEndReadsTheLastBytes) {
    PhysFScpp::ifstream in("data/file.txt");
    in.seekg(-10, std::ios::end);
    EXPECT_EQ(in.tellg(), std::streampos(content_.size() - 10));
    // Position 4990 leaves ten bytes, so the request for 100 comes back short.
    EXPECT_EQ(readN(in, 100), content_.substr(content_.size() - 10));
}

// Positions must count only what the reader consumed, not what the buffer has fetched ahead.
TEST_F(PhysFScppTest, SeekFromCurrentAccountsForBufferedData) {
    PhysFScpp::ifstream in("data/file.txt");
    EXPECT_EQ(readN(in, 100), content_.substr(0, 100));
    EXPECT_EQ(in.tellg(), std::streampos(100));
    // The position runs 100, 150, 155 after five bytes, back to 100, then 103 and 2603. The last
    // jump is longer than a read buffer, so it can't be served from buffered data.
    in.seekg(50, std::ios::cur);
    EXPECT_EQ(in.tellg(), std::streampos(150));
    EXPECT_EQ(readN(in, 5), content_.substr(150, 5));
    in.seekg(-55, std::ios::cur);
    EXPECT_EQ(readN(in, 3), content_.substr(100, 3));
    in.seekg(2500, std::ios::cur);
    EXPECT_EQ(in.tellg(), std::streampos(2603));
    EXPECT_EQ(readN(in, 2000), content_.substr(2603, 2000));
}

TEST_F(PhysFScppTest, SeekFromStartAfterEndOfFileReadsAgain) {
    PhysFScpp::ifstream in("data/file.txt");
    EXPECT_EQ(readN(in, 10000).size(), content_.size());
    EXPECT_TRUE(in.eof());
    // seekg does nothing while the fail bit is set, and the short read above has set it.
    in.clear();
    in.seekg(4090);
    EXPECT_EQ(readN(in, 20), content_.substr(4090, 20));
}

TEST_F(PhysFScppTest, SeekBeforeStartFailsAndLeavesData) {
    PhysFScpp::ifstream in("data/file.txt");
    in.seekg(-1, std::ios::beg);
    EXPECT_TRUE(in.fail());
    in.clear();
    // The refused seek must not have moved the position, so reading starts at the first byte.
    EXPECT_EQ(readN(in, 4), content_.substr(0, 4));
}

TEST_F(PhysFScppTest, RWopsSeeksReadsAndRefusesWrites) {
    // Each byte of this file is the digit of its own position, so what is read shows where the
    // handle stood.
    SDL_RWops* rw = PHYSFSRWOPS_makeRWops(PHYSFS_openRead("data/ten.bin"));
    ASSERT_NE(rw, nullptr);
    EXPECT_EQ(SDL_RWsize(rw), 10);
    EXPECT_EQ(SDL_RWseek(rw, 4, RW_SEEK_SET), 4);
    EXPECT_EQ(SDL_RWseek(rw, 2, RW_SEEK_CUR), 6);
    EXPECT_EQ(SDL_RWtell(rw), 6);
    EXPECT_EQ(SDL_RWseek(rw, -3, RW_SEEK_END), 7);

    char got[8] = {};
    // Whole objects only: three bytes remain, objects of two bytes.
    EXPECT_EQ(SDL_RWread(rw, got, 2, 4), 1u);
    // One whole object is reported, yet the odd third byte has been copied and passed as well.
    EXPECT_EQ(std::string(got, 3), "789");

    EXPECT_EQ(SDL_RWseek(rw, 0, 3), -1);
    EXPECT_STREQ(SDL_GetError(), "Invalid 'whence' parameter.");
    EXPECT_EQ(SDL_RWseek(rw, -11, RW_SEEK_END), -1);
    EXPECT_STREQ(SDL_GetError(), "Attempt to seek past start of file.");
    // Giving 9 proves that the handle stood at 10, so the two refused seeks before it changed
    // nothing.
    EXPECT_EQ(SDL_RWseek(rw, -1, RW_SEEK_CUR), 9);

    EXPECT_EQ(SDL_RWwrite(rw, "x", 1, 1), 0u);
    EXPECT_EQ(std::string(SDL_GetError()).rfind("PhysicsFS error: ", 0), 0u) << SDL_GetError();
    EXPECT_EQ(SDL_RWclose(rw), 0);  // frees the adapter: the leak check sees it
}

TEST_F(PhysFScppTest, RWopsOfNullHandleIsRefused) {
    // PHYSFS_openRead gives null for a file it can't open, so its result can be passed straight on
    // and the failure shows up here.
    EXPECT_EQ(PHYSFSRWOPS_makeRWops(nullptr), nullptr);
    EXPECT_STREQ(SDL_GetError(), "NULL pointer passed to PHYSFSRWOPS_makeRWops().");
}
