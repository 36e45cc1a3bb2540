// PhysFScpp: C++ streams and an SDL_RWops adapter over files opened through the virtual file system.
// Ownership: base_fstream owns its PHYSFS_File handle and closes it on destruction; an SDL_RWops made by
// PHYSFSRWOPS_makeRWops owns its handle and closes it in its close callback (SDL_RWclose, or the decoder
// that was given the stream).
// Errors: a read stream that fails to open is not open and has failbit set, with no message; the adapter
// reports through SDL_SetError and returns -1 (or a short count), as every SDL_RWops does.
// Threading: main thread only (the search path is process-global).
#pragma once

#include <SDL.h>
#include <physfs.h>

#include <istream>
#include <streambuf>
#include <string>

namespace PhysFScpp {

// Text of the last PhysicsFS error of this thread; reading it clears it.
std::string lastError();

// PHYSFS_openRead that also refuses folders (PhysicsFS opens them and only fails the reads), with the
// error code PHYSFS_ERR_NOT_A_FILE. nullptr on failure.
PHYSFS_File* openRead(const std::string& path);

// Read-only stream buffer of 2048 bytes over a PhysicsFS handle it borrows.
class fbuf : public std::streambuf {
public:
    static constexpr std::size_t kBufferSize = 2048;

    explicit fbuf(PHYSFS_File* file);
    fbuf(const fbuf&) = delete;
    fbuf& operator=(const fbuf&) = delete;

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    // Re-positions the handle at an absolute offset and drops what was buffered.
    pos_type seekTo(PHYSFS_sint64 target);

    PHYSFS_File* file_;
    char buffer_[kBufferSize];
};

// Holds the open handle and the buffer reading from it; closes the handle when destroyed.
class base_fstream {
protected:
    explicit base_fstream(PHYSFS_File* handle);
    ~base_fstream();
    base_fstream(const base_fstream&) = delete;
    base_fstream& operator=(const base_fstream&) = delete;

    PHYSFS_File* file;  // nullptr when the open failed
    fbuf buf;
};

// Input stream over a file found through the search path.
class ifstream : private base_fstream, public std::istream {
public:
    explicit ifstream(const std::string& path);
    ~ifstream() override;

    bool is_open() const { return file != nullptr; }
};

}  // namespace PhysFScpp

// Wraps an open PhysicsFS handle as an SDL_RWops that takes ownership of it. Writes go to the handle, so
// they are refused (short count and error) for handles opened for reading, the only kind the program
// makes. A null handle
// sets "NULL pointer passed to PHYSFSRWOPS_makeRWops()." and yields nullptr; so does a failed allocation,
// which leaves the handle open and with the caller.
SDL_RWops* PHYSFSRWOPS_makeRWops(PHYSFS_File* handle);
