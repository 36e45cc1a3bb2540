// The PNG writer: surfaces of the multimedia library to PNG files through libpng.
// Rows go to libpng straight from the surface's memory when its byte order is the PNG's (R, G, B or
// R, G, B, A, or 8-bit palette); any other layout is copied once into a temporary 24-bit surface.
// Errors: -1 with the reason set as SDL's error text (SDL_GetError), nothing logged; 0 on success.
// A partly written file stays on disk. Threading: main thread, between frames.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

// Compression level: 0 stores without filtering, 1-9 zlib levels (above 9 acts as 9), below 0 the
// compressor's default.
int writePng(SDL_Surface* surface, SDL_RWops* out, int compressionLevel);
// Opens path for binary writing, writes, closes; -1 if the file cannot be opened.
int savePng(SDL_Surface* surface, const std::string& path, int compressionLevel = -1);

// The same encoder row by row, for pictures that are never held whole: 8-bit R, G, B (or R, G, B, A)
// rows go in top to bottom and the file comes out through `sink` as libpng produces it. The bytes are
// those writePng() gives for a surface of the same pixels and level.
// Errors: false from any call once something failed (the sink refused, libpng's error), with the
// reason in failure(); the rows after it are ignored.
class PngRowWriter {
public:
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

    PngRowWriter();
    ~PngRowWriter();
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    bool begin(int width, int height, bool withAlpha, int compressionLevel, Sink sink);
    bool writeRow(const std::uint8_t* row);
    // After the last row: the end of the file.
    bool finish();
    const std::string& failure() const { return failure_; }

private:
    void* png_ = nullptr;   // png_structp, kept out of this header
    void* info_ = nullptr;  // png_infop
    void* state_ = nullptr;  // what libpng's callbacks reach: the sink and the failure text
    Sink sink_;
    std::string failure_;
    int rowsLeft_ = 0;
};
