// GzStream: standard streams over gzip files on ordinary paths (not the virtual file system); the native
// image format is read and written through them.
// Ownership: gzfilebuf owns its gzip handle and its 512-byte buffer; each stream owns its gzfilebuf.
// Destruction closes the file, discarding the result: writers that must know whether everything reached
// the disk call close() and test fail() afterwards.
// Errors: no messages. A refused mode or a failed open sets failbit; a failed write sets badbit on the
// writing call; a failed close (buffered data not written, zlib or the OS reporting an error, or a read
// that met corrupt data) sets failbit.
// Threading: one stream per thread.
#pragma once

#include <zlib.h>

#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

class gzfilebuf : public std::streambuf {
public:
    static constexpr std::size_t kBufferSize = 512;

    gzfilebuf();
    ~gzfilebuf() override;
    gzfilebuf(const gzfilebuf&) = delete;
    gzfilebuf& operator=(const gzfilebuf&) = delete;

    // The gzip open mode for stream open flags: "r", "w" or "a", with "b" for binary; empty when the
    // combination is refused (input with output, or anything else not listed).
    static std::string modeString(std::ios_base::openmode mode);

    // nullptr when already open, the mode is refused or the file cannot be opened.
    gzfilebuf* open(const std::string& path, std::ios_base::openmode mode);
    // Flushes and closes; nullptr when nothing was open or anything failed on the way. The handle is
    // released either way.
    gzfilebuf* close();
    bool is_open() const { return file_ != nullptr; }

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Compresses the collected bytes as one block; false once any write has failed.
    bool flushBuffer();

    gzFile file_ = nullptr;
    bool writing_ = false;
    bool failed_ = false;  // a write failed or a read met an error since open
    char buffer_[kBufferSize];
};

// Holds the buffer so that it is built before the stream base that points at it.
class gzstreambase {
protected:
    gzfilebuf sb;
};

// A gzip stream of one direction; open() always adds that direction to the mode, as std::ifstream and
// std::ofstream do.
template <class Stream, std::ios_base::openmode Direction>
class gzstream : private gzstreambase, public Stream {
public:
    gzstream() : Stream(&sb) {}
    explicit gzstream(const std::string& path, std::ios_base::openmode mode = Direction) : Stream(&sb) {
        open(path, mode);
    }

    void open(const std::string& path, std::ios_base::openmode mode = Direction) {
        if (sb.open(path, mode | Direction) == nullptr) {
            this->setstate(std::ios_base::failbit);
        } else {
            this->clear();
        }
    }
    void close() {
        if (sb.close() == nullptr) this->setstate(std::ios_base::failbit);
    }
    bool is_open() const { return sb.is_open(); }
    gzfilebuf* rdbuf() const { return const_cast<gzfilebuf*>(&sb); }
};

class gzifstream : public gzstream<std::istream, std::ios_base::in> {
public:
    using gzstream::gzstream;
};

class gzofstream : public gzstream<std::ostream, std::ios_base::out> {
public:
    using gzstream::gzstream;
};
