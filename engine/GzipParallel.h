// GzipParallel: one standard gzip member compressed on several threads. The uncompressed stream is cut
// into pieces that worker threads deflate independently; each piece is primed with the 32 KiB before it
// as the preset dictionary, so the file stays as small as a one-thread stream, and each ends on a byte
// boundary without the final-block mark, so the pieces concatenate into one deflate stream. The CRC-32 of
// the whole is combined from the pieces'. Every gzip reader (zlib's gzread, gzip -t) accepts the result.
// The bytes come from a producer that can hand out any range of the stream on any thread, so no copy of
// the whole stream is ever held: memory stays at a few pieces per thread.
// Errors: returns false when the sink refuses a write or zlib fails; `failure` says why.
// Threading: call from any one thread; the producer runs on the workers at the same time and must only
// read shared data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct GzipParallelOptions {
    int level = 6;                          // zlib level 1..9
    unsigned threads = 0;                   // 0: one per core, at most 16
    std::size_t pieceBytes = 1u << 20;      // uncompressed bytes per piece
};

// Fills `out` with the n stream bytes starting at `offset`.
using GzipProducer = std::function<void(std::uint64_t offset, std::uint8_t* out, std::size_t n)>;
// Takes the next compressed bytes, in file order; false stops the write.
using GzipSink = std::function<bool(const std::uint8_t* data, std::size_t n)>;

bool writeGzipParallel(std::uint64_t totalBytes, const GzipProducer& produce, const GzipSink& sink,
                       const GzipParallelOptions& options, std::string* failure);
