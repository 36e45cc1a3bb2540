/*
 * Adapts zlib's gzip file calls to a standard stream buffer. One array serves whichever direction
 * open() chose: underflow() refills it with decompressed bytes, while overflow(), sync() and
 * close() send collected bytes through flushBuffer(). A failure is remembered in failed_ until the
 * next successful open(), so close() can still report it.
 */
#include "engine/GzStream.h"

gzfilebuf::gzfilebuf() {
    setg(buffer_, buffer_, buffer_);
    setp(nullptr, nullptr);
}

gzfilebuf::~gzfilebuf() { close(); }

std::string gzfilebuf::modeString(std::ios_base::openmode mode) {
    using std::ios_base;
    // Binary is masked out so that only the direction is compared; it returns below as the "b"
    // suffix.
    const ios_base::openmode flags = mode & ~ios_base::binary;
    std::string result;
    if (flags == ios_base::in) {
        result = "r";
    } else if (flags == ios_base::out || flags == (ios_base::out | ios_base::trunc)) {
        result = "w";
    } else if (flags == (ios_base::out | ios_base::app)) {
        result = "a";
    } else {
        return "";
    }
    if (mode & ios_base::binary) result += "b";
    return result;
}

gzfilebuf* gzfilebuf::open(const std::string& path, std::ios_base::openmode mode) {
    if (is_open()) return nullptr;
    const std::string gzMode = modeString(mode);
    if (gzMode.empty()) return nullptr;
    file_ = gzopen(path.c_str(), gzMode.c_str());
    if (file_ == nullptr) return nullptr;
    writing_ = gzMode[0] != 'r';
    failed_ = false;
    setg(buffer_, buffer_, buffer_);
    // One byte is kept back so that overflow() can add its character and send a full block.
    if (writing_) {
        setp(buffer_, buffer_ + kBufferSize - 1);
    } else {
        setp(nullptr, nullptr);
    }
    return this;
}

bool gzfilebuf::flushBuffer() {
    const int pending = static_cast<int>(pptr() - pbase());
    // After one failure later bytes are discarded, not written behind a gap.
    if (pending > 0 && !failed_ && gzwrite(file_, pbase(), static_cast<unsigned>(pending)) != pending) {
        failed_ = true;
    }
    setp(buffer_, buffer_ + kBufferSize - 1);
    return !failed_;
}

gzfilebuf* gzfilebuf::close() {
    if (!is_open()) return nullptr;
    // The flush needs the handle, so it comes before gzclose() releases it.
    bool ok = writing_ ? flushBuffer() : !failed_;
    if (gzclose(file_) != Z_OK) ok = false;
    file_ = nullptr;
    writing_ = false;
    setg(buffer_, buffer_, buffer_);
    setp(nullptr, nullptr);
    return ok ? this : nullptr;
}

gzfilebuf::int_type gzfilebuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!is_open() || writing_) return traits_type::eof();
    const int got = gzread(file_, buffer_, static_cast<unsigned>(kBufferSize));
    if (got <= 0) {
        // Zero is the plain end of the data; only a negative count is an error.
        if (got < 0) failed_ = true;
        setg(buffer_, buffer_, buffer_);
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
}

gzfilebuf::int_type gzfilebuf::overflow(int_type c) {
    if (!is_open() || !writing_) return traits_type::eof();
    // With 511 bytes collected, pptr() stands on the reserved byte, so c fits and 512 are sent.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    if (!flushBuffer()) return traits_type::eof();
    // Called with eof, this is a pure flush; not_eof() keeps its success from looking like
    // failure.
    return traits_type::not_eof(c);
}

int gzfilebuf::sync() {
    if (!is_open() || !writing_) return 0;
    return flushBuffer() ? 0 : -1;
}
