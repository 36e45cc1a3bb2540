// The atomic writer where other writers and earlier runs interfere: a name taken while a file is being
// written, temporary files left by a killed writer, and a symbolic link whose file does not exist yet.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileRace, WithoutReplacingANameTakenMeanwhileIsKept) {
    TempFolder dir;
    const std::string target = dir / "out.png";
    AtomicFile first(target, false);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(first.write("first"));
    dir.write("out.png", "second writer");  // finished while the first one was still writing
    EXPECT_FALSE(first.commit());
    EXPECT_EQ(first.failure(), target + " appeared meanwhile and is kept (File exists)");
    EXPECT_EQ(TempFolder::read(target), "second writer");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.png"});

    // An existing name is refused at once; a free one is taken.
    AtomicFile again(target, false);
    EXPECT_FALSE(again.open());
    AtomicFile fresh(dir / "new.png", false);
    ASSERT_TRUE(fresh.open() && fresh.write("new") && fresh.commit()) << fresh.failure();
    EXPECT_EQ(TempFolder::read(dir / "new.png"), "new");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"new.png", "out.png"}));
}

TEST(AtomicFileRace, StaleTemporaryFilesOfKilledWritersAreRemoved) {
    TempFolder dir;
    const std::time_t now = std::time(nullptr);
    const auto age = [&](const std::string& name, std::time_t seconds) {
        dir.write(name, "left behind");
        const utimbuf times{now - seconds, now - seconds};
        ASSERT_EQ(::utime((dir / name).c_str(), &times), 0);
    };
    age(".art.vl.tmp-a1B2c3", 3600);      // a killed writer's, an hour old: removed
    age(".other.png.tmp-Zz09aa", 7200);   // another target's in the same folder: removed too
    age(".art.vl.tmp-x1y2z3", 10);        // a writer that may still be running: kept
    age(".art.vl.backup", 3600);          // the user's own files: kept
    age("notes.tmp-a1B2c3", 3600);
    ASSERT_TRUE(writeFileAtomically(dir / "art.vl", "new"));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{".art.vl.backup", ".art.vl.tmp-x1y2z3", "art.vl", "notes.tmp-a1B2c3"}));
}

TEST(AtomicFileRace, ADanglingLinkIsKeptAndItsFileCreated) {
    TempFolder dir;
    dir.mkdir("real");
    ASSERT_EQ(::symlink("real/picture.png", (dir / "link.png").c_str()), 0);
    ASSERT_EQ(::symlink("link.png", (dir / "chain.png").c_str()), 0);
    ASSERT_TRUE(writeFileAtomically(dir / "chain.png", "pixels"));
    EXPECT_TRUE(fs::is_symlink(dir / "chain.png"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(TempFolder::read(dir / "real/picture.png"), "pixels");
    EXPECT_EQ(namesIn(dir / "real"), std::vector<std::string>{"picture.png"});
}

}  // namespace
