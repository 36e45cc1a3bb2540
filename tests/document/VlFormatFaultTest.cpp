// The writer under failure: a save that is killed at any moment, a full disk, a folder that cannot be
// written. The previous file must survive every one of them whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "app/document/VlFormat.h"
#include "tests/document/DocumentTestSupport.h"

using namespace doctest;

namespace {

class VlFormatFault : public ::testing::Test {
protected:
    TempFolder dir;
    CapturedLog log;
    const std::string path = (dir / "image.vl");
    // Only the image: no temporary file is left behind.
    void expectNoLeftovers() { EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"image.vl"}); }
    bool fileHolds(const std::vector<ImageLayer>& image) {
        VlReadResult read;
        return readVlFile(path, 256, read, "Test::read()") && sameImage(read.layers, image);
    }
};

TEST_F(VlFormatFault, KilledSaveLeavesTheOldOrTheNewImage) {
    const auto a = patternImage(400, 250, 3, 1);
    const auto b = patternImage(400, 250, 3, 9);
    ASSERT_TRUE(writeVlFile(path, a, "Test::write()"));
    // The fastest of a few saves: one slow save on a loaded machine would stretch the kill window
    // past the saves, and the kills would then land after them.
    auto saveTime = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(writeVlFile(path, i % 2 == 0 ? b : a, "Test::write()"));
        saveTime = std::min(saveTime, std::chrono::steady_clock::now() - start);
    }
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 1.3).count() + 1;

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", one save takes " + std::to_string(window / 1300) +
                 " ms");
    const int rounds = std::clamp<int>(static_cast<int>(8'000'000 / std::max<long long>(window, 1)), 20, 80);
    int killedDuringSave = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto& next = round % 2 == 0 ? a : b;
        const pid_t child = ::fork();
        if (child == 0) ::_exit(writeVlFile(path, next, "Test::write()") ? 0 : 1);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % window));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        killedDuringSave += WIFSIGNALED(status);
        VlReadResult read;
        ASSERT_TRUE(readVlFile(path, 256, read, "Test::read()")) << "round " << round;
        ASSERT_TRUE(sameImage(read.layers, a) || sameImage(read.layers, b)) << "round " << round;
        if (WIFEXITED(status)) {
            EXPECT_TRUE(sameImage(read.layers, next)) << "a completed save must be on disk";
        }
    }
    EXPECT_GT(killedDuringSave, rounds / 4) << "the kills should mostly land inside a save";
    // A killed save may leave its temporary file, never a second image.
    for (const auto& name : namesIn(dir.path())) {
        if (name != "image.vl") {
            EXPECT_EQ(name.rfind(".image.vl.", 0), 0u) << name;
        }
    }
}

TEST_F(VlFormatFault, FolderThatIsAFileIsAnOpenError) {
    const std::string blocker = (dir / "plain");
    writeBytes(blocker, {1, 2, 3}, 3);
    std::string why;
    EXPECT_FALSE(writeVlFile(blocker + "/x.vl", patternImage(2, 2, 1), "CArt::save()", &why));
    EXPECT_NE(why.find("Not a directory"), std::string::npos) << why;
    EXPECT_EQ(log.lastAt(JLog::ERROR), "Unable to open file for saving: " + blocker + "/x.vl | CArt::save()");
}

TEST_F(VlFormatFault, FileSizeLimitKeepsTheOldFile) {
    const auto old = patternImage(3, 3, 1);
    ASSERT_TRUE(writeVlFile(path, old, "Test::write()"));
    const int code = withFileSizeLimit(16 * 1024, [&] {
        std::string why;
        if (writeVlFile(path, noiseImage(100, 100, 2, 5), "CArt::save()", &why)) return 10;
        return why.find("too large") != std::string::npos ? 0 : 11;
    });
    ASSERT_NE(code, kNoNamespace) << "setrlimit refused";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fileHolds(old));
    expectNoLeftovers();
}

// A small image whose compressed records fit zlib's buffer: the write itself succeeds and only the
// close, which pushes the data out, meets the full disk. That failure must count too.
// The file size limit cuts the write short after the gzip header.
TEST_F(VlFormatFault, WriteCutShortIsAFailure) {
    const auto old = patternImage(3, 3, 1);
    ASSERT_TRUE(writeVlFile(path, old, "Test::write()"));
    const int code = withFileSizeLimit(10, [&] {
        std::string why;
        if (writeVlFile(path, patternImage(5, 5, 1, 3), "CArt::save()", &why)) return 10;
        return why.find("File too large") != std::string::npos ? 0 : 11;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fileHolds(old));
    expectNoLeftovers();
}

TEST_F(VlFormatFault, FullFileSystemKeepsTheOldFile) {
    const auto old = patternImage(5, 4, 2);
    const auto big = noiseImage(120, 100, 3, 7);
    const int code = inPrivateTmpfs(dir.path(), "size=128k", [&] {
        if (!writeVlFile(path, old, "Test::write()")) return 10;
        std::string why;
        if (writeVlFile(path, big, "CArt::save()", &why)) return 11;
        if (why.find("No space left on device") == std::string::npos) return 12;
        if (!fileHolds(old)) return 13;
        if (namesIn(dir.path()) != std::vector<std::string>{"image.vl"}) return 14;
        return 0;
    });
    if (code == kNoNamespace) GTEST_SKIP() << "no private mount namespace here to mount a small tmpfs";
    EXPECT_EQ(code, 0);
}

TEST_F(VlFormatFault, ReadOnlyFolderKeepsTheOldFile) {
    const auto old = patternImage(5, 4, 2);
    const int code = inPrivateTmpfs(dir.path(), "size=1m", [&] {
        if (!writeVlFile(path, old, "Test::write()")) return 10;
        if (::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 20;
        std::string why;
        if (writeVlFile(path, patternImage(6, 6, 1), "CArt::save()", &why)) return 11;
        if (why.find("Read-only file system") == std::string::npos) return 12;
        return fileHolds(old) ? 0 : 13;
    });
    if (code == kNoNamespace) GTEST_SKIP() << "no private mount namespace here to mount a read-only tmpfs";
    EXPECT_EQ(code, 0);
}

}  // namespace
