/*
 * Lets PhysicsFS files be read through C++ streams and used through SDL_RWops. The stream side
 * opens a path with openRead(), buffers reads in fbuf and closes the handle when the stream is
 * destroyed. The SDL side wraps a handle that is already open in a table of callbacks, and its
 * close callback releases handle and wrapper together. Failures appear as stream state on one side
 * and as the SDL error text on the other.
 */
#include "engine/PhysFScpp.h"

#include <climits>
#include <cstdint>

namespace PhysFScpp {

// Reading the code also clears it in PhysicsFS, so call this once per failure, before other
// PhysicsFS calls. An unknown code gives an empty string.
std::string lastError() {
    const char* text = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return text != nullptr ? text : "";
}

// Directories are refused with an explicit error code, so lastError() can name the reason. If the
// stat itself fails, the open below is still tried and sets its own error.
PHYSFS_File* openRead(const std::string& path) {
    PHYSFS_Stat stat;
    if (PHYSFS_stat(path.c_str(), &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_DIRECTORY) {
        PHYSFS_setErrorCode(PHYSFS_ERR_NOT_A_FILE);
        return nullptr;
    }
    return PHYSFS_openRead(path.c_str());
}

// The empty get area sends the first read to underflow().
fbuf::fbuf(PHYSFS_File* file) : file_(file) { setg(buffer_, buffer_, buffer_); }

fbuf::int_type fbuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (file_ == nullptr || PHYSFS_eof(file_)) return traits_type::eof();
    // Reading moves the handle to the end of the buffered block, ahead of the stream's own
    // position; seekoff() corrects for that. A read error ends the stream just as the end of the
    // file does.
    PHYSFS_sint64 got = PHYSFS_readBytes(file_, buffer_, kBufferSize);
    if (got <= 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
}

fbuf::pos_type fbuf::seekTo(PHYSFS_sint64 target) {
    if (target < 0 || PHYSFS_seek(file_, static_cast<PHYSFS_uint64>(target)) == 0) {
        return pos_type(off_type(-1));
    }
    // The buffered bytes belong to the old position, so they are dropped and the next read
    // refills. A failed seek returns earlier and keeps them.
    setg(buffer_, buffer_, buffer_);
    return pos_type(off_type(target));
}

fbuf::pos_type fbuf::seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) {
    if (file_ == nullptr) return pos_type(off_type(-1));
    PHYSFS_sint64 target = offset;
    if (dir == std::ios_base::cur) {
        PHYSFS_sint64 handlePos = PHYSFS_tell(file_);
        if (handlePos < 0) return pos_type(off_type(-1));
        // The handle stands past everything buffered; the stream's position is where reading resumes.
        PHYSFS_sint64 streamPos = handlePos - (egptr() - gptr());
        // tellg() asks this way: answer without throwing the buffer away.
        if (offset == 0) return pos_type(off_type(streamPos));
        // With the handle at 500 and 120 bytes unread, the stream stands at 380, so an offset of
        // 10 seeks to 390.
        target = streamPos + offset;
    } else if (dir == std::ios_base::end) {
        PHYSFS_sint64 length = PHYSFS_fileLength(file_);
        if (length < 0) return pos_type(off_type(-1));
        target = length + offset;
    }
    return seekTo(target);
}

fbuf::pos_type fbuf::seekpos(pos_type position, std::ios_base::openmode) {
    if (file_ == nullptr) return pos_type(off_type(-1));
    return seekTo(off_type(position));
}

base_fstream::base_fstream(PHYSFS_File* handle) : file(handle), buf(handle) {}

// The stream owns the handle it was given; a failed open leaves null and nothing to close.
base_fstream::~base_fstream() {
    if (file != nullptr) PHYSFS_close(file);
}

ifstream::ifstream(const std::string& path) : base_fstream(openRead(path)), std::istream(&buf) {
    // The istream starts out good because it has a buffer, so a failed open must be flagged by
    // hand.
    if (file == nullptr) setstate(std::ios_base::failbit);
}

ifstream::~ifstream() = default;

}  // namespace PhysFScpp

namespace {

PHYSFS_File* handleOf(SDL_RWops* rw) { return static_cast<PHYSFS_File*>(rw->hidden.unknown.data1); }

Sint64 rwSize(SDL_RWops* rw) {
    PHYSFS_sint64 length = PHYSFS_fileLength(handleOf(rw));
    if (length < 0) {
        SDL_SetError("Can't find end of file: %s", PhysFScpp::lastError().c_str());
        return -1;
    }
    return length;
}

// A seek origin must be known and, as every position this adapter hands out, fit a 32-bit int.
bool usableOrigin(PHYSFS_sint64 value, const char* unknownPrefix, const char* tooLarge) {
    // PhysicsFS answers -1 when it cannot tell a position or length.
    if (value == -1) {
        SDL_SetError("%s%s", unknownPrefix, PhysFScpp::lastError().c_str());
        return false;
    }
    if (value > INT_MAX) {
        SDL_SetError("%s", tooLarge);
        return false;
    }
    return true;
}

Sint64 rwSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    PHYSFS_File* handle = handleOf(rw);
    PHYSFS_sint64 target = 0;
    if (whence == RW_SEEK_SET) {
        target = offset;
    } else if (whence == RW_SEEK_CUR) {
        PHYSFS_sint64 current = PHYSFS_tell(handle);
        if (!usableOrigin(current,
                          "Can't find position in file: ", "Can't fit current file position in an int!")) {
            return -1;
        }
        // A plain position query, answered without moving the handle.
        if (offset == 0) return current;
        target = current + offset;
    } else if (whence == RW_SEEK_END) {
        PHYSFS_sint64 length = PHYSFS_fileLength(handle);
        if (!usableOrigin(length, "Can't find end of file: ", "Can't fit end-of-file position in an int!")) {
            return -1;
        }
        target = length + offset;
    } else {
        SDL_SetError("Invalid 'whence' parameter.");
        return -1;
    }
    // Checked before the cast to unsigned, where a negative target would become a huge offset.
    // With length 100, an offset of -20 from the end gives 80, while -120 gives -20 and is
    // refused.
    if (target < 0) {
        SDL_SetError("Attempt to seek past start of file.");
        return -1;
    }
    if (PHYSFS_seek(handle, static_cast<PHYSFS_uint64>(target)) == 0) {
        SDL_SetError("PhysicsFS error: %s", PhysFScpp::lastError().c_str());
        return -1;
    }
    return target;
}

// Returns whole items, not bytes: with size 4, maxnum 10 and 22 bytes left it returns 5, and the
// handle has also passed the 2 odd bytes. A short read at the end of the file sets no error; 0 can
// mean end or failure.
size_t rwRead(SDL_RWops* rw, void* ptr, size_t size, size_t maxnum) {
    if (size == 0 || maxnum == 0) return 0;
    // Capped so that size * maxnum cannot overflow.
    if (maxnum > SIZE_MAX / size) maxnum = SIZE_MAX / size;
    PHYSFS_File* handle = handleOf(rw);
    const PHYSFS_uint64 wanted = static_cast<PHYSFS_uint64>(size) * maxnum;
    PHYSFS_sint64 got = PHYSFS_readBytes(handle, ptr, wanted);
    if (got < 0 || (static_cast<PHYSFS_uint64>(got) != wanted && !PHYSFS_eof(handle))) {
        SDL_SetError("PhysicsFS error: %s", PhysFScpp::lastError().c_str());
    }
    return got < 0 ? 0 : static_cast<size_t>(got) / size;
}

size_t rwWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t num) {
    if (size == 0 || num == 0) return 0;
    if (num > SIZE_MAX / size) num = SIZE_MAX / size;
    const PHYSFS_uint64 wanted = static_cast<PHYSFS_uint64>(size) * num;
    PHYSFS_sint64 put = PHYSFS_writeBytes(handleOf(rw), ptr, wanted);
    // Unlike a read, a short write is always an error, though the whole items written are still
    // counted.
    if (put < 0 || static_cast<PHYSFS_uint64>(put) != wanted) {
        SDL_SetError("PhysicsFS error: %s", PhysFScpp::lastError().c_str());
    }
    return put < 0 ? 0 : static_cast<size_t>(put) / size;
}

// Success frees rw, so it must not be used again. On failure rw is kept and still holds its
// handle.
int rwClose(SDL_RWops* rw) {
    if (PHYSFS_close(handleOf(rw)) == 0) {
        SDL_SetError("PhysicsFS error: %s", PhysFScpp::lastError().c_str());
        return -1;
    }
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

// On success the handle belongs to the returned object and is closed through it. On nullptr it
// stays with the caller, who must close it.
SDL_RWops* PHYSFSRWOPS_makeRWops(PHYSFS_File* handle) {
    if (handle == nullptr) {
        SDL_SetError("NULL pointer passed to PHYSFSRWOPS_makeRWops().");
        return nullptr;
    }
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = rwSize;
    rw->seek = rwSeek;
    rw->read = rwRead;
    rw->write = rwWrite;
    rw->close = rwClose;
    // This slot is where handleOf() finds the handle in every callback.
    rw->hidden.unknown.data1 = handle;
    rw->hidden.unknown.data2 = nullptr;
    return rw;
}
