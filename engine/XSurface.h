// XSurface: the holder of one off-screen surface (PNG exports, screenshots, off-screen rendering).
// Two kinds: with alpha (32 bits, bytes R, G, B, A, per-surface alpha on at 255) and without (24 bits,
// bytes R, G, B). Owns its surface: creating another frees the old one, and the holder frees it when it
// goes. Errors: create() returns false with SDL's error text; save() returns writePng's result.
// Threading: main thread only.
#pragma once

#include <SDL.h>

#include <string>

class XSurface {
public:
    XSurface() = default;
    ~XSurface();
    XSurface(const XSurface&) = delete;
    XSurface& operator=(const XSurface&) = delete;

    bool create(int width, int height, bool withAlpha);
    // savePng(surface, path, -1).
    int save(const std::string& path) const;
    SDL_Surface* get() const { return surface_; }

private:
    SDL_Surface* surface_ = nullptr;
};
