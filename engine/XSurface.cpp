#include "engine/XSurface.h"

#include "engine/PngWriter.h"

XSurface::~XSurface() {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

bool XSurface::create(int width, int height, bool withAlpha) {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    surface_ =
        withAlpha ? SDL_CreateRGBSurface(0, width, height, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)
                  : SDL_CreateRGBSurface(0, width, height, 24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0);
    if (surface_ == nullptr) return false;
    if (withAlpha) {
        // Per-surface alpha on at full opacity: blits from it keep its own alpha values.
        SDL_SetSurfaceAlphaMod(surface_, 255);
        SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    }
    return true;
}

int XSurface::save(const std::string& path) const { return savePng(surface_, path, -1); }
