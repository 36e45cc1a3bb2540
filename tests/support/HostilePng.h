// HostilePng: PNG files put together chunk by chunk in memory (each chunk with its length and CRC), for
// files that no writer would produce: a stream that ends after a complete chunk, a header that lies.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace hostilepng {

inline const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

inline std::string be32(std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

inline std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
}

// An IHDR of 8-bit RGB, not interlaced.
inline std::string header(std::uint32_t w, std::uint32_t h) {
    return chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5));
}

// Signature, header and one complete text chunk, then the end of the file: 58 bytes.
inline std::string endsAfterText() {
    return kSignature + header(1, 1) + chunk("tEXt", std::string("Comment\0hello", 13));
}

}  // namespace hostilepng
