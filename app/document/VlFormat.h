// The native image file (".vl"): a gzip stream of little-endian records, in this order and without
// padding or trailer: the format version stored negated (int32, -1 for version 1), the layer count
// (int32, 1..9), then per layer, bottom layer first: width, height (int32 each) and width * height cell
// records of 10 bytes in column order (glyph int32, fore r g b, back r g b). See docs/file-format.md.
//
// Writing never destroys the previous file: the image goes to a temporary file in the same folder,
// which is flushed to disk and closed with every step checked, and only then renamed over the old file.
// Reading refuses damaged input (early end, bad counts or sizes, a broken gzip stream, bytes after the
// last layer) and layers larger than the largest image (kMaxImageSide per side); a layer's cells are
// decoded straight into the grid that keeps them, and memory is written only as the data actually
// delivered justifies, so a forged header cannot exhaust memory.
// Reading inflates with ISA-L straight into a small buffer that is decoded into the cells while it is
// still in cache: loading costs less than zlib's inflate of the same file alone.
// Errors: both directions log an ERROR with the caller's context and return false; nothing is thrown.
// Threading: any thread, no shared state (the process-wide log serialises its own writes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/document/ImageCells.h"

inline constexpr int kVlVersion = 1;
inline constexpr int kMaxLayers = 9;
inline constexpr std::size_t kVlCellBytes = 10;
inline constexpr std::size_t kVlHeaderBytes = 8;  // version + layer count; each layer adds 8 more

// The uncompressed records of an image, exactly as they appear inside the gzip stream.
std::vector<std::uint8_t> encodeVl(const std::vector<ImageLayer>& layers);

// Why an image of these layers could not be read back (a side above kMaxImageSide), or nothing.
std::optional<std::string> vlShapeRefusal(const std::vector<ImageLayer>& layers);
std::optional<std::string> vlShapeRefusal(const std::vector<const ImageLayer*>& layers);

// Writes the image to `path` by way of a temporary file; the old file stays intact on any failure,
// and an image the reader would refuse (vlShapeRefusal) is not written at all.
// `failure` (optional) receives a short reason fit for the message line.
bool writeVlFile(const std::string& path, const std::vector<ImageLayer>& layers, const std::string& context,
                 std::string* failure = nullptr);
// The same for layers kept elsewhere, bottom layer first.
bool writeVlFile(const std::string& path, const std::vector<const ImageLayer*>& layers,
                 const std::string& context, std::string* failure = nullptr);

struct VlReadResult {
    std::vector<ImageLayer> layers;  // cells carry the art font slot; none from a check
    int version = kVlVersion;        // the stored value negated; every value is read with one layout
    bool outOfRangeGlyphs = false;   // some glyph lay outside 0..glyphCount-1 and was read as a space
    bool deferred = false;           // a check of a large file: only its header was read
    int layerCount = 0;              // the shape, known even when deferred
    int width = 0;
    int height = 0;
};

// Reads a gzip-compressed or plain stream of records. Glyphs outside 0..glyphCount-1 become spaces;
// every cell gets the art font slot.
// On failure `result` is left untouched.
bool readVlFile(const std::string& path, int glyphCount, VlReadResult& result, const std::string& context);

// Checks a file as readVlFile reads it, with the same refusals and ERROR texts and the glyph range,
// but keeps no cell: `result.layers` stays empty. A stream larger than `fullCheckUpTo` bytes gets its
// header and first layer size checked only, and the result is marked deferred.
bool checkVlFile(const std::string& path, int glyphCount, VlReadResult& result, const std::string& context,
                 std::uint64_t fullCheckUpTo);

// The bytes of the record stream of an image of this shape.
constexpr std::uint64_t vlRecordBytes(int layerCount, int width, int height) {
    return kVlHeaderBytes +
           static_cast<std::uint64_t>(layerCount) * (8 + static_cast<std::uint64_t>(width) *
                                                             static_cast<std::uint64_t>(height) * kVlCellBytes);
}

