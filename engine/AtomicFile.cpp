#include "engine/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>

namespace {

std::string folderOf(const std::string& path) {
    // "a.txt" gives ".", "/a.txt" gives "/" and "img/a.txt" gives "img".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A symbolic link is kept and the file it names is replaced, as a plain truncating write would do;
// so is a link whose file does not exist yet (the file is created where it points). Links are followed
// one step at a time, relative ones from the folder of the link, at most kMaxLinks deep.
// The file of a followed link, in the real folder that holds it (the folder a rename stays within).
std::string inRealFolder(const std::string& path) {
    char* real = ::realpath(folderOf(path).c_str(), nullptr);
    if (real == nullptr) return path;
    const std::string folder(real);
    std::free(real);
    return joinPath(folder, fileOf(path));
}

std::string resolveTarget(const std::string& path) {
    constexpr int kMaxLinks = 40;
    std::string at = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return hop == 0 ? at : inRealFolder(at);
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return at;
        link.resize(static_cast<std::size_t>(n));
        at = link.front() == '/' ? link : joinPath(folderOf(at), link);
    }
    return path;  // a loop of links: the rename replaces the first link, as the write cannot go anywhere
}

// Temporary files are named ".NAME" + kTempMark + six characters of mkstemp. Those of a writer that
// was killed are removed the first time a process writes into their folder, once they are older than
// kStaleSeconds (a live writer keeps touching its file).
constexpr char kTempMark[] = ".tmp-";
constexpr std::time_t kStaleSeconds = 15 * 60;

bool isOurTemp(const std::string& name) {
    const std::size_t mark = sizeof kTempMark - 1;
    if (name.size() < 1 + 1 + mark + 6 || name[0] != '.') return false;
    const std::size_t at = name.size() - 6 - mark;
    if (name.compare(at, mark, kTempMark) != 0) return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) return false;
    }
    return true;
}

void removeStaleTemps(const std::string& folder) {
    static std::mutex lock;
    static std::set<std::string> cleaned;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!cleaned.insert(folder).second) return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::time_t now = std::time(nullptr);
    const uid_t uid = ::geteuid();
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (!isOurTemp(name)) continue;
        struct stat st {};
        const std::string path = joinPath(folder, name);
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != uid) continue;
        if (now - st.st_mtime >= kStaleSeconds) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// The process's file creation mask, read without changing it (umask() would, for every thread).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number after the six characters of "Umask:" is octal, hence base 8.
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

mode_t targetMode(const std::string& path) {
    struct stat st {};
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // With a mask of 022 a new file gets 0644.
    return 0666 & ~currentUmask();
}

}  // namespace

AtomicFile::AtomicFile(const std::string& target, bool replaceExisting)
    : target_(resolveTarget(target)), replace_(replaceExisting) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open() {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(target_ + " is a folder", EISDIR);
    if (!replace_ && ::lstat(target_.c_str(), &st) == 0) return fail(target_ + " exists", EEXIST);
    removeStaleTemps(folderOf(target_));
    temp_ = joinPath(folderOf(target_), "." + fileOf(target_) + kTempMark + "XXXXXX");
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) return fail("cannot create a temporary file in " + folderOf(target_), errno);
    created_ = true;
    if (::fchmod(fd_, targetMode(target_)) != 0) return fail("cannot set permissions", errno);
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (fd_ < 0 || !failure_.empty()) return false;
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t done = ::write(fd_, at, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return fail("write failed", errno);
        }
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0 || !failure_.empty()) {
        discard();
        return false;
    }
    if (::fsync(fd_) != 0) return fail("flushing to disk failed", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail("closing the file failed", errno);
    if (replace_) {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail("cannot replace " + target_, errno);
    } else if (!placeWithoutReplacing()) {
        return false;
    }
    created_ = false;
    // The rename itself becomes durable with the folder; a failure here cannot be undone any more.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// A file that appeared under the target's name while this one was written is kept: the name is taken
// only if it is still free, by a rename that refuses to replace, or (where the file system has no such
// rename) a hard link, which fails the same way.
bool AtomicFile::placeWithoutReplacing() {
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return fail(target_ + " appeared meanwhile and is kept", EEXIST);
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail("cannot create " + target_, errno);
    if (::link(temp_.c_str(), target_.c_str()) != 0) {
        if (errno == EEXIST) return fail(target_ + " appeared meanwhile and is kept", EEXIST);
        return fail("cannot create " + target_, errno);
    }
    ::unlink(temp_.c_str());
    return true;
}

bool AtomicFile::fail(const std::string& what, int error) {
    if (failure_.empty()) failure_ = what + " (" + std::strerror(error) + ")";
    discard();
    return false;
}

void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    if (created_) ::unlink(temp_.c_str());
    fd_ = -1;
    created_ = false;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* failure) {
    AtomicFile file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && failure != nullptr) *failure = file.failure();
    return ok;
}
