/*
 * Encodes 8-bit PNGs through libpng in two ways: a whole SDL surface in one call, or rows handed
 * in one at a time. The surface path picks a colour type, copies the surface if its byte layout
 * does not suit the PNG, then runs a set-up step and a row step. The row path keeps libpng's
 * structures between calls and must go through begin, one writeRow per row, then finish. In both,
 * a libpng error jumps back to the recovery point of the helper then running, which turns it into
 * a failure result.
 */
#include "engine/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

#include "engine/XSurface.h"

namespace {

// With an item size of 1, SDL_RWwrite returns a byte count, so any value other than length means a
// partial write. png_error does not return: it jumps to the recovery point set last, in setUp or
// writeRows.
void writeToRWops(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    if (SDL_RWwrite(out, data, 1, length) != length) png_error(png, "short write");
}

// Tells whether the surface's rows can go to libpng as they lie in memory. The masks describe a
// pixel read as a little-endian number, so Rmask 0xFF means that red is the first byte.
bool rowsUsable(const SDL_PixelFormat* f) {
    if (f->BitsPerPixel == 8) return true;
    if (f->BytesPerPixel == 3)
        return f->Rmask == 0xFF && f->Gmask == 0xFF00 && f->Bmask == 0xFF0000 && f->Amask == 0;
    // Four bytes per pixel pass only with a real alpha mask. A surface with an unused fourth byte
    // has Amask 0 and is written as RGB, so it needs the 24-bit copy; passed through directly, its
    // rows would be a byte per pixel too long.
    if (f->BytesPerPixel == 4)
        return f->Rmask == 0xFF && f->Gmask == 0xFF00 && f->Bmask == 0xFF0000 && f->Amask == 0xFF000000;
    return false;
}

// Everything the write allocates, released on every path.
struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_color> palette;
    std::vector<png_byte> trans;
    SDL_Surface* temp = nullptr;
    // The info structure is freed together with the write structure, and libpng accepts a null
    // info pointer, so this also works when set-up stopped halfway.
    ~WriteState() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (temp != nullptr) SDL_FreeSurface(temp);
    }
};

// libpng reports errors by longjmp; this frame holds no object with a destructor between the
// set-up of the recovery point and the calls that may jump.
int writeRows(png_structp png, png_infop info, SDL_Surface* s, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return -1;
    png_write_info(png, info);
    const bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
    // Row addresses are taken after the lock, because the pixel pointer of a surface that needs
    // locking is valid only while it is locked.
    for (int y = 0; y < s->h; ++y) rows[y] = XSurface::pixelAt(s, 0, y);
    png_write_image(png, rows);
    if (locked) SDL_UnlockSurface(s);
    png_write_end(png, nullptr);
    return 0;
}

// Sets the output, compression and header fields in libpng. It has its own recovery point, since
// one set by a function that has returned may no longer be jumped to.
int setUp(png_structp png, png_infop info, SDL_Surface* s, SDL_RWops* out, const int level, int colorType,
          WriteState& st) {
    if (setjmp(png_jmpbuf(png))) return -1;
    png_set_write_fn(png, out, writeToRWops, nullptr);
    if (level == 0) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 0);
    } else if (level > 0) {
        png_set_compression_level(png, level);
    } else {
        png_set_compression_level(png, Z_DEFAULT_COMPRESSION);
    }
    // The header fields come before the palette because libpng checks the palette and transparency
    // entries against the colour type stored here.
    png_set_IHDR(png, info, static_cast<png_uint_32>(s->w), static_cast<png_uint_32>(s->h), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, st.palette.data(), static_cast<int>(st.palette.size()));
        if (!st.trans.empty())
            png_set_tRNS(png, info, st.trans.data(), static_cast<int>(st.trans.size()), nullptr);
    }
    return 0;
}

}  // namespace

int writePng(SDL_Surface* surface, SDL_RWops* out, int compressionLevel) {
    if (surface == nullptr || out == nullptr) return -1;
    std::vector<png_bytep> rows;
    try {
        // The row table is allocated here, outside the frames that libpng may jump out of, so its
        // destructor runs on every return.
        rows.resize(static_cast<std::size_t>(surface->h > 0 ? surface->h : 0));
    } catch (...) {
        SDL_SetError("Couldn't allocate memory for rowpointers");
        return -1;
    }
    WriteState st;
    st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (st.png == nullptr) {
        SDL_SetError("Couldn't allocate memory for PNG file");
        return -1;
    }
    st.info = png_create_info_struct(st.png);
    if (st.info == nullptr) {
        SDL_SetError("Couldn't allocate image information for PNG file");
        return -1;
    }
    const SDL_PixelFormat* f = surface->format;
    int colorType = PNG_COLOR_TYPE_RGB;
    SDL_Surface* source = surface;
    if (f->BitsPerPixel == 8) {
        colorType = PNG_COLOR_TYPE_PALETTE;
        const int count = f->palette != nullptr ? f->palette->ncolors : 0;
        for (int i = 0; i < count; ++i)
            st.palette.push_back({f->palette->colors[i].r, f->palette->colors[i].g, f->palette->colors[i].b});
        Uint32 key = 0;
        if (SDL_GetColorKey(surface, &key) == 0) {
            // In an 8-bit surface the colour key is a palette index. The table needs entries only
            // up to that index, as PNG treats later ones as opaque: key 5 gives six entries, five
            // of 255 and a final 0.
            st.trans.assign(key + 1, 255);
            st.trans[key] = 0;
        }
    } else if (f->Amask != 0) {
        colorType = PNG_COLOR_TYPE_RGBA;
    }
    if (!rowsUsable(f)) {
        if (f->Amask == 0) {
            st.temp = SDL_CreateRGBSurface(0, surface->w, surface->h, 24, 0xFF, 0xFF00, 0xFF0000, 0);
        } else {
            // Other byte orders with alpha become R, G, B, A.
            st.temp = SDL_CreateRGBSurface(0, surface->w, surface->h, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
        }
        if (st.temp == nullptr) {
            SDL_SetError("Couldn't allocate temp surface");
            return -1;
        }
        // Blending is switched off for the copy so that alpha values are carried over unchanged
        // instead of being mixed with the empty target. The caller's blend mode is put back before
        // the result is checked, so a failed blit restores it too.
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetSurfaceBlendMode(surface, &mode);
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
        const int blitResult = SDL_BlitSurface(surface, nullptr, st.temp, nullptr);
        SDL_SetSurfaceBlendMode(surface, mode);
        if (blitResult != 0) {
            SDL_SetError("Couldn't blit surface to temp surface");
            return -1;
        }
        source = st.temp;
    }
    // Levels above 9 are cut to 9 here, so 12 acts as 9, while negative ones pass through to
    // select zlib's default. The rows are written only if set-up succeeded.
    if (setUp(st.png, st.info, source, out, compressionLevel > 9 ? 9 : compressionLevel, colorType, st) !=
            0 ||
        writeRows(st.png, st.info, source, rows.data()) != 0) {
        SDL_SetError("Unknown error writing PNG");
        return -1;
    }
    return 0;
}

int savePng(SDL_Surface* surface, const std::string& path, int compressionLevel) {
    SDL_RWops* out = SDL_RWFromFile(path.c_str(), "wb");
    if (out == nullptr) return -1;
    const int result = writePng(surface, out, compressionLevel);
    SDL_RWclose(out);
    return result;
}

namespace {

// Points at the writer's own sink_ and failure_ members. The writer cannot be copied, so these
// addresses hold for as long as libpng may call back.
struct RowWriterState {
    PngRowWriter::Sink* sink;
    std::string* failure;
};

void writeToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* st = static_cast<RowWriterState*>(png_get_io_ptr(png));
    if (!(*st->sink)(data, length)) {
        // Recorded before png_error, whose handler keeps an existing text; otherwise the reason
        // would read "short write".
        if (st->failure->empty()) *st->failure = "the output could not be written";
        png_error(png, "short write");
    }
}

// The first reason wins. The handler must not return to libpng, so it jumps to the recovery point
// of startRows, oneRow or endRows, whichever is running.
void onRowWriterError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<std::string*>(png_get_error_ptr(png));
    if (failure->empty()) *failure = message != nullptr ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing its warnings to the standard error stream, as it
// does when none is given.
void onRowWriterWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: these frames hold no object with a destructor.
bool startRows(png_structp png, png_infop info, int w, int h, bool alpha, int level) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (level == 0) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 0);
    } else if (level > 0) {
        png_set_compression_level(png, level > 9 ? 9 : level);
    } else {
        png_set_compression_level(png, Z_DEFAULT_COMPRESSION);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // This already sends the signature and header to the sink, so a refusing sink can make begin
    // fail before any row is given.
    png_write_info(png, info);
    return true;
}

// The recovery point is set again for each row, because the one from the previous call ended with
// that call's frame.
bool oneRow(png_structp png, const std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, row);
    return true;
}

bool endRows(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

}  // namespace

PngRowWriter::PngRowWriter() = default;

// Also cleans up a writer that was never begun or never finished. libpng's structures go first, as
// they still hold the pointer to the callback state.
PngRowWriter::~PngRowWriter() {
    auto png = static_cast<png_structp>(png_);
    auto info = static_cast<png_infop>(info_);
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    delete static_cast<RowWriterState*>(state_);
}

bool PngRowWriter::begin(int width, int height, bool withAlpha, int compressionLevel, Sink sink) {
    // A writer serves one picture: a second begin is refused, and the failure text it leaves makes
    // later writeRow and finish calls return false.
    if (png_ != nullptr || width <= 0 || height <= 0) {
        failure_ = "no picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels can be written";
        return false;
    }
    sink_ = std::move(sink);
    state_ = new RowWriterState{&sink_, &failure_};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure_, onRowWriterError, onRowWriterWarning);
    png_ = png;
    if (png == nullptr || (info_ = png_create_info_struct(png)) == nullptr) {
        failure_ = "out of memory for the PNG encoder";
        return false;
    }
    png_set_write_fn(png, state_, writeToSink, nullptr);
    rowsLeft_ = height;
    return startRows(png, static_cast<png_infop>(info_), width, height, withAlpha, compressionLevel);
}

bool PngRowWriter::writeRow(const std::uint8_t* row) {
    // Rows beyond the stated height are turned away without setting a failure, so finish can still
    // succeed after them.
    if (png_ == nullptr || !failure_.empty() || rowsLeft_ <= 0) return false;
    --rowsLeft_;
    return oneRow(static_cast<png_structp>(png_), row);
}

bool PngRowWriter::finish() {
    if (png_ == nullptr || !failure_.empty()) return false;
    // An incomplete picture is not closed: with a height of 10 and 7 rows given, rowsLeft_ is 3
    // and the text reads "3 rows were never written".
    if (rowsLeft_ != 0) {
        failure_ = std::to_string(rowsLeft_) + " rows were never written";
        return false;
    }
    return endRows(static_cast<png_structp>(png_), static_cast<png_infop>(info_));
}
