// The atomic writer seen from the system calls it makes. This executable is linked with the engine's
// write, fsync, fdatasync, close and rename routed through the wrappers below (the linker's --wrap), so
// a test can see the order of the steps on the files of its own folder and make any one of them fail
// the way a full disk, a failing disk or a network file system does. Calls on other files pass straight
// through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

enum class Step { None, Write, Flush, Close, Rename };

// What the wrappers see of the watched folder, and the one step they are asked to fail.
struct SysCalls {
    std::string folder;               // watched: files in it and the folder itself; empty: nothing
    std::vector<std::string> events;  // "write temp", "rename temp a.txt", "fsync folder", ...
    Step failing = Step::None;
    int error = 0;
    int closesOfFailedFile = 0;  // closes of the descriptor whose close was made to fail
    int failedDescriptor = -1;
};

SysCalls calls;

// A path of the watched folder as the events name it: "folder" for the folder itself, "temp" for a
// hidden file (the writer's temporary files are hidden, with a random part in their names), and any
// other file by its path inside the folder.
std::string nameIn(const std::string& path) {
    if (calls.folder.empty()) return "";
    if (path == calls.folder) return "folder";
    const std::string prefix = calls.folder + "/";
    if (path.rfind(prefix, 0) != 0) return "";
    const std::string rest = path.substr(prefix.size());
    const std::string name = fs::path(rest).filename().string();
    return name.empty() || name[0] != '.' ? rest : "temp";
}

std::string nameOf(int fd) {
    if (calls.folder.empty() || fd < 0) return "";
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return "";
    return nameIn(std::string(target, static_cast<std::size_t>(n)));
}

void record(const std::string& event) {
    // A writer may hand its bytes over in many pieces: a run of them is one step.
    if (!calls.events.empty() && calls.events.back() == event && event.rfind("write ", 0) == 0) return;
    calls.events.push_back(event);
}

bool failHere(Step step, const std::string& name) { return calls.failing == step && name == "temp"; }

}  // namespace

extern "C" {
ssize_t __real_write(int fd, const void* data, size_t size);
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);

ssize_t __wrap_write(int fd, const void* data, size_t size) {
    const std::string name = nameOf(fd);
    if (name.empty()) return __real_write(fd, data, size);
    record("write " + name);
    if (failHere(Step::Write, name)) {
        errno = calls.error;
        return -1;
    }
    return __real_write(fd, data, size);
}

// fsync and fdatasync are one step: flushing the data alone serves the writer as well.
static int flushStep(int fd, int (*real)(int)) {
    const std::string name = nameOf(fd);
    if (name.empty()) return real(fd);
    record("fsync " + name);
    if (failHere(Step::Flush, name)) {
        errno = calls.error;
        return -1;
    }
    return real(fd);
}

int __wrap_fsync(int fd) { return flushStep(fd, __real_fsync); }
int __wrap_fdatasync(int fd) { return flushStep(fd, __real_fdatasync); }

// A failing close still releases the descriptor (as on Linux, where the error is a late write error
// of a network or quota-limited file system): the file is closed and the error reported.
int __wrap_close(int fd) {
    const std::string name = nameOf(fd);
    if (fd >= 0 && fd == calls.failedDescriptor) ++calls.closesOfFailedFile;
    if (name.empty()) return __real_close(fd);
    record("close " + name);
    const int result = __real_close(fd);
    if (failHere(Step::Close, name)) {
        calls.failedDescriptor = fd;
        ++calls.closesOfFailedFile;
        errno = calls.error;
        return -1;
    }
    return result;
}

int __wrap_rename(const char* from, const char* to) {
    const std::string a = nameIn(from);
    const std::string b = nameIn(to);
    if (a.empty() && b.empty()) return __real_rename(from, to);
    record("rename " + a + " " + b);
    if (failHere(Step::Rename, a)) {
        errno = calls.error;
        return -1;
    }
    return __real_rename(from, to);
}
}

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

using Lines = std::vector<std::string>;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls = SysCalls{};
        calls.folder = fs::canonical(dir.path()).string();
    }
    void TearDown() override { calls = SysCalls{}; }

    // The names in a folder of the test (the test's own folder by default), sorted.
    std::vector<std::string> names(const std::string& folder = "") const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir.path() / folder)) {
            found.push_back(e.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    static mode_t modeOf(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    TempFolder dir;
    const std::string target = dir / "a.txt";
};

// The data is on disk and the descriptor closed, with the result of every step checked, before the
// rename makes it the target; the folder is flushed after the rename, so that after a power cut the
// name leads to the whole new file or to the whole old one.
TEST_F(AtomicFileTest, WritesFlushesClosesRenamesThenFlushesTheFolder) {
    const Lines order{"write temp",        "fsync temp",   "close temp",
                      "rename temp a.txt", "fsync folder", "close folder"};
    ASSERT_TRUE(writeFileAtomically(target, "first"));
    EXPECT_EQ(calls.events, order) << "a new file";
    calls.events.clear();
    ASSERT_TRUE(writeFileAtomically(target, "second"));
    EXPECT_EQ(calls.events, order) << "replacing a file";
    EXPECT_EQ(TempFolder::read(target), "second");
    EXPECT_EQ(names(), Lines{"a.txt"});
}

struct FailCase {
    const char* name;
    Step step;  // the system call made to fail, or None for a writer's own failure
    int error;
    const char* says;  // the start of failure()
};

class AtomicFileFailure : public AtomicFileTest, public ::testing::WithParamInterface<FailCase> {};

// Whatever step fails, the call reports it with the system's reason, the previous file keeps its bytes
// and no temporary file stays behind. The commit is refused even when the caller goes on after a
// failed write.
TEST_P(AtomicFileFailure, KeepsTheOldFileAndReportsWhy) {
    ASSERT_TRUE(writeFileAtomically(target, "old contents"));
    calls.failing = GetParam().step;
    calls.error = GetParam().error;
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    file.write(std::string_view("new contents"));
    if (GetParam().step == Step::None) file.fail("compressing failed", GetParam().error);
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.failure().substr(0, std::strlen(GetParam().says)), GetParam().says) << file.failure();
    EXPECT_NE(file.failure().find(std::strerror(GetParam().error)), std::string::npos) << file.failure();
    EXPECT_EQ(TempFolder::read(target), "old contents");
    EXPECT_EQ(names(), Lines{"a.txt"});
    if (GetParam().step == Step::Close) {
        EXPECT_EQ(calls.closesOfFailedFile, 1) << "a descriptor whose close failed is already released";
    }
    if (GetParam().step == Step::None) return;
    // The helper around the class reports the same way.
    std::string why;
    EXPECT_FALSE(writeFileAtomically(target, "new contents", &why));
    EXPECT_EQ(why.substr(0, std::strlen(GetParam().says)), GetParam().says) << why;
    EXPECT_EQ(TempFolder::read(target), "old contents");
    EXPECT_EQ(names(), Lines{"a.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, AtomicFileFailure,
    ::testing::Values(FailCase{"DiskFullOnWrite", Step::Write, ENOSPC, "write failed"},
                      FailCase{"DiskErrorOnFlush", Step::Flush, EIO, "flushing to disk failed"},
                      FailCase{"QuotaOnClose", Step::Close, EDQUOT, "closing the file failed"},
                      FailCase{"NetworkErrorOnClose", Step::Close, EIO, "closing the file failed"},
                      FailCase{"RenameRefused", Step::Rename, EACCES, "cannot replace "},
                      FailCase{"WriterOfItsOwn", Step::None, EIO, "compressing failed"}),
    caseName<FailCase>);

struct UmaskCase {
    const char* name;
    mode_t umask;
    mode_t mode;  // of a new file
};

class AtomicFileUmask : public AtomicFileTest, public ::testing::WithParamInterface<UmaskCase> {
protected:
    void TearDown() override {
        ::umask(saved_);
        AtomicFileTest::TearDown();
    }
    mode_t saved_ = ::umask(022);
};

// A new file gets the permissions a plain create would give it under the process's umask; a file that
// exists keeps its own, whatever the umask.
TEST_P(AtomicFileUmask, NewFileHonoursItExistingFileKeepsItsMode) {
    ::umask(GetParam().umask);
    ASSERT_TRUE(writeFileAtomically(target, "x"));
    EXPECT_EQ(modeOf(target), GetParam().mode);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(writeFileAtomically(target, "y"));
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(TempFolder::read(target), "y");
}

INSTANTIATE_TEST_SUITE_P(Table, AtomicFileUmask,
                         ::testing::Values(UmaskCase{"Usual", 022, 0644}, UmaskCase{"Private", 077, 0600},
                                           UmaskCase{"Group", 002, 0664}, UmaskCase{"None", 0, 0666}),
                         caseName<UmaskCase>);

// A folder, named directly or through a link, is never replaced by a file: the writer refuses at open,
// before anything is written, and says why; the folder and what it holds stay as they were.
TEST_F(AtomicFileTest, FolderAsTargetIsRefused) {
    const std::string folder = dir.mkdir("images");
    dir.write("images/kept.vl", "art");
    const std::string link = dir / "to-images";
    ASSERT_EQ(::symlink("images", link.c_str()), 0);
    for (const std::string& path : {folder, folder + "/", link}) {
        AtomicFile file(path);
        EXPECT_FALSE(file.open()) << path;
        EXPECT_NE(file.failure().find("is a folder"), std::string::npos) << file.failure();
        EXPECT_FALSE(file.write(std::string_view("x")));
        EXPECT_FALSE(file.commit());
        std::string why;
        EXPECT_FALSE(writeFileAtomically(path, "x", &why)) << path;
        EXPECT_NE(why.find("is a folder"), std::string::npos) << why;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(TempFolder::read(folder + "/kept.vl"), "art");
    EXPECT_EQ(names(), (Lines{"images", "to-images"}));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(calls.events.empty()) << calls.events.front();
}

// A symbolic link as the target is kept and the file it names is replaced, with the temporary file
// beside that file, so the rename stays on the file's own file system and the folder flushed is its.
TEST_F(AtomicFileTest, SymlinkIsKeptAndTheFileItNamesReplaced) {
    dir.mkdir("links");
    dir.write("store/real.txt", "old");
    ASSERT_EQ(::chmod((dir / "store/real.txt").c_str(), 0600), 0);
    const std::string link = dir / "links/a.txt";
    ASSERT_EQ(::symlink("../store/real.txt", link.c_str()), 0);
    calls.folder = fs::canonical(dir.path() / "store").string();
    ASSERT_TRUE(writeFileAtomically(link, "new"));
    EXPECT_EQ(calls.events, (Lines{"write temp", "fsync temp", "close temp", "rename temp real.txt",
                                   "fsync folder", "close folder"}));
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("../store/real.txt"));
    EXPECT_EQ(TempFolder::read(dir / "store/real.txt"), "new");
    EXPECT_EQ(modeOf(dir / "store/real.txt"), 0600u);
    EXPECT_EQ(names("links"), Lines{"a.txt"});
    EXPECT_EQ(names("store"), Lines{"real.txt"});
}

}  // namespace
