/*
 * Replaces a file in one step by filling a hidden sibling and renaming it over the target. Callers
 * run open, then write, then commit, and these share three fields: fd_ is non-negative while the
 * temporary file is open, created_ is true while that file must still be removed, and failure_
 * keeps the first error. An error passed to fail cleans up at once, after which write and commit
 * return false.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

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

// A symbolic link is kept and the file it names is replaced, as a plain truncating write would do.
std::string resolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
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

AtomicFile::AtomicFile(const std::string& target) : target_(resolveTarget(target)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open() {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(target_ + " is a folder", EISDIR);
    temp_ = folderOf(target_) + "/." + fileOf(target_) + ".XXXXXX";
    // mkstemp writes the chosen name into temp_, which the later rename and unlink use.
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) return fail("cannot create a temporary file in " + folderOf(target_), errno);
    created_ = true;
    // mkstemp creates the file readable by its owner alone, so the mode must be set explicitly.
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
    // Cleared before closing, so that discard cannot close the same descriptor number twice.
    fd_ = -1;
    if (::close(fd) != 0) return fail("closing the file failed", errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail("cannot replace " + target_, errno);
    // The temporary name is gone now, so the destructor must not unlink it.
    created_ = false;
    // The rename itself becomes durable with the folder; a failure here cannot be undone any more.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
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
