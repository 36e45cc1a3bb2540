// XSurface: the holder of one off-screen surface (PNG exports, screenshots, off-screen rendering).
// Two kinds: with alpha (32 bits, bytes R, G, B, A, per-surface alpha on at 255) and without (24 bits,
// bytes R, G, B). Owns its surface: creating another frees the old one, and the holder frees it when it
// goes. Sizes are checked in 64 bits before anything is allocated: a big image at a big font asks for
// pictures of many gigabytes, which the program refuses instead of letting the system overcommit and
// kill it while the pixels are written. pixelAt() is the one way the engine addresses surface memory;
// its offsets are computed in std::size_t because such pictures have rows past 2^31 bytes.
// Errors: create() returns false with SDL's error text (refusal() for a size out of bounds); save()
// returns writePng's result. Threading: main thread only.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

class XSurface {
public:
    // One side of a picture, in pixels: libpng's own limit for either dimension.
    static constexpr std::int64_t kMaxSide = 1000000;
    // Pixel memory of one picture: past it an export would take most of a desktop's memory.
    static constexpr std::uint64_t kMaxBytes = std::uint64_t{4} << 30;

    XSurface() = default;
    ~XSurface();
    XSurface(const XSurface&) = delete;
    XSurface& operator=(const XSurface&) = delete;

    // Refuses (see refusal()) before allocating; 64-bit sides so that no caller has to narrow first.
    bool create(std::int64_t width, std::int64_t height, bool withAlpha);
    // savePng(surface, path, -1).
    int save(const std::string& path) const;
    SDL_Surface* get() const { return surface_; }

    // Bytes the pixels of a width x height surface of that kind take (rows padded to 4 bytes as SDL
    // pads them); 0 for a size that is not positive.
    static std::uint64_t byteSize(std::int64_t width, std::int64_t height, bool withAlpha);
    // Why a surface of that size is not made, "" when it can be: a side not positive or beyond
    // kMaxSide, more than kMaxBytes, or more than three quarters of the memory available now (the PNG
    // encoder, the program and the rest of the desktop need the remainder).
    static std::string refusal(std::int64_t width, std::int64_t height, bool withAlpha);
    // The same with the available memory given (bytes; 0 = unknown, not checked).
    static std::string refusal(std::int64_t width, std::int64_t height, bool withAlpha,
                               std::uint64_t availableBytes);
    // MemAvailable of the system in bytes, 0 when it cannot be read.
    static std::uint64_t availableMemory();

    static std::uint8_t* pixelAt(SDL_Surface* s, int x, int y) {
        return static_cast<std::uint8_t*>(s->pixels) + offset(s, x, y);
    }
    static const std::uint8_t* pixelAt(const SDL_Surface* s, int x, int y) {
        return static_cast<const std::uint8_t*>(s->pixels) + offset(s, x, y);
    }

private:
    static std::size_t offset(const SDL_Surface* s, int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch) +
               static_cast<std::size_t>(x) * s->format->BytesPerPixel;
    }

    SDL_Surface* surface_ = nullptr;
};
