/*
 * Holds one SDL surface for a picture, refusing sizes that are invalid, too large or beyond the
 * memory at hand before allocating. create drops the old surface, asks refusal for a reason and
 * leaves that reason as the SDL error, so callers find both kinds of failure in one place. save
 * writes the surface as a PNG.
 */
#include "engine/XSurface.h"

#include <fstream>
#include <sstream>

#include "engine/PngWriter.h"

XSurface::~XSurface() {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

std::uint64_t XSurface::byteSize(std::int64_t width, std::int64_t height, bool withAlpha) {
    if (width <= 0 || height <= 0) return 0;
    // Rows are padded to a multiple of 4 bytes: 5 pixels without alpha take 15 bytes, rounded up
    // to 16.
    const std::uint64_t pitch = (static_cast<std::uint64_t>(width) * (withAlpha ? 4 : 3) + 3) / 4 * 4;
    return pitch * static_cast<std::uint64_t>(height);
}

std::uint64_t XSurface::availableMemory() {
    std::ifstream in("/proc/meminfo");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        std::istringstream fields(line.substr(13));
        std::uint64_t kib = 0;
        fields >> kib;
        // The field is in KiB. Where the file or the line is absent the result is 0, which refusal
        // takes as unknown and skips the memory test.
        return kib * 1024;
    }
    return 0;
}

std::string XSurface::refusal(std::int64_t width, std::int64_t height, bool withAlpha) {
    // The sides first: the memory is only read for a size that could be made at all.
    const std::string bySize = refusal(width, height, withAlpha, 0);
    return bySize.empty() ? refusal(width, height, withAlpha, availableMemory()) : bySize;
}

std::string XSurface::refusal(std::int64_t width, std::int64_t height, bool withAlpha,
                              std::uint64_t availableBytes) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) return size + " is no picture";
    // Checked before byteSize so that its multiplication stays within 64 bits.
    if (width > kMaxSide || height > kMaxSide)
        return size + " has a side longer than " + std::to_string(kMaxSide) + " pixels";
    const std::uint64_t bytes = byteSize(width, height, withAlpha);
    if (bytes > kMaxBytes)
        return size + " need " + std::to_string(bytes) + " bytes, more than the " +
               std::to_string(kMaxBytes) + " a picture may take";
    // At most three quarters may be used: with 1000 bytes available, 750 pass and 751 are refused.
    // Dividing first keeps the product from overflowing.
    if (availableBytes != 0 && bytes > availableBytes / 4 * 3)
        return size + " need " + std::to_string(bytes) + " bytes, more than the memory available (" +
               std::to_string(availableBytes) + " bytes) allows";
    return "";
}

bool XSurface::create(std::int64_t width, std::int64_t height, bool withAlpha) {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    // Cleared before the checks, so a failed create leaves no surface rather than a dangling
    // pointer.
    surface_ = nullptr;
    if (const std::string why = refusal(width, height, withAlpha); !why.empty()) {
        SDL_SetError("%s", why.c_str());
        return false;
    }
    // Within kMaxSide both sides fit an int.
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    surface_ = withAlpha ? SDL_CreateRGBSurface(0, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)
                         : SDL_CreateRGBSurface(0, w, h, 24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0);
    if (surface_ == nullptr) return false;
    if (withAlpha) {
        // Per-surface alpha on at full opacity: blits from it keep its own alpha values.
        SDL_SetSurfaceAlphaMod(surface_, 255);
        SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    }
    return true;
}

int XSurface::save(const std::string& path) const { return savePng(surface_, path, -1); }
