// AtomicFile: writes a file so that the previous one survives any failure. The bytes go to a temporary
// file beside the target (same folder, so the rename cannot cross file systems); commit() flushes it to
// disk, closes it with every step checked and only then renames it over the target. A symbolic link as
// the target is kept and the file it names is replaced, or created when it does not exist yet. The new
// file gets the old file's permissions, or those a freshly created file would get.
// Without replaceExisting the target must not exist: open() refuses an existing one, and commit() takes
// the name only if it is still free, so of two writers to one new name the second fails.
// Temporary files are named ".NAME.tmp-XXXXXX"; those left by a killed writer are removed, once stale,
// by the next process that writes into their folder.
// Errors: every call returns false on failure and failure() says why in a short text fit for the message
// line ("cannot create a temporary file in images (Permission denied)"); the temporary file is removed.
// Nothing is logged here: callers log with their own context.
// Threading: any thread; one object per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class AtomicFile {
public:
    explicit AtomicFile(const std::string& target, bool replaceExisting = true);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file.
    bool open();
    bool write(const void* data, std::size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Flushes, closes and renames over the target.
    bool commit();

    // The open temporary file, for writers that bring their own buffering (zlib); commit() still
    // flushes and closes it. Valid between open() and commit().
    int descriptor() const { return fd_; }
    // Records a failure of such a writer, so that commit() is refused and failure() tells it.
    bool fail(const std::string& what, int error);

    const std::string& target() const { return target_; }
    const std::string& failure() const { return failure_; }

private:
    void discard();
    bool placeWithoutReplacing();

    std::string target_;
    std::string temp_;
    std::string failure_;
    int fd_ = -1;
    bool created_ = false;
    bool replace_ = true;
};

// Writes `bytes` to `path` through an AtomicFile; on failure `failure` (optional) receives the reason.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* failure = nullptr);
