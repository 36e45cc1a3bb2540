#include "engine/PngReader.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>

namespace {

constexpr std::uint64_t kDeflateRatio = 1032;

// Everything a read allocates, released on every path; libpng's callbacks reach it through their
// user pointers.
struct ReadState {
    std::string_view bytes;
    std::size_t at = 0;
    std::uint64_t maxPixels = 0;
    std::uint32_t maxSide = 0;
    PngPixels* picture = nullptr;
    std::string error;
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadState() {
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

// A read past the end of the data is an error: libpng then stops instead of decoding what never came.
void readFromBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* st = static_cast<ReadState*>(png_get_io_ptr(png));
    if (length > st->bytes.size() - st->at) png_error(png, "the data ends inside a chunk");
    std::memcpy(data, st->bytes.data() + st->at, length);
    st->at += length;
}

void onError(png_structp png, png_const_charp message) {
    auto* st = static_cast<ReadState*>(png_get_error_ptr(png));
    if (st->error.empty()) st->error = message != nullptr ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp message) {
    auto* st = static_cast<ReadState*>(png_get_error_ptr(png));
    if (st->picture->warnings.size() < kMaxPngWarnings) st->picture->warnings.emplace_back(message);
}

// The size refusal, for the header as the file states it (checked before libpng reads on, so that a
// forged size costs nothing) and as libpng read it.
bool sizeAllowed(ReadState& st, std::uint64_t w, std::uint64_t h) {
    if (w <= st.maxSide && h <= st.maxSide && w * h <= st.maxPixels) return true;
    st.error = "the picture is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, at most " +
               std::to_string(st.maxSide) + " a side and " + std::to_string(st.maxPixels) + " pixels";
    return false;
}

// A chunk name as text: letters stay, any other byte becomes "?".
std::string printable(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (std::isalpha(static_cast<unsigned char>(c)) == 0) c = '?';
    }
    return out;
}

std::uint64_t be32(std::string_view bytes, std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// The header, the size check and the transformations to 8-bit R, G, B, A. Returns false after a size
// refusal (with error set); a libpng error jumps back to the caller's recovery point.
bool readHeader(ReadState& st) {
    png_read_info(st.png, st.info);
    png_uint_32 w = 0;
    png_uint_32 h = 0;
    int depth = 0;
    int colorType = 0;
    png_get_IHDR(st.png, st.info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
    if (!sizeAllowed(st, w, h)) return false;
    // Deflate packs at most 1032 bytes into one, so a stream shorter than that share of the rows it
    // states cannot hold them: such a file is refused before its rows are allocated, and a hundred
    // bytes never cost the memory of a large picture.
    const std::uint64_t rawBytes = (static_cast<std::uint64_t>(png_get_rowbytes(st.png, st.info)) + 1) * h;
    if (rawBytes / kDeflateRatio > st.bytes.size()) {
        st.error = "the file of " + std::to_string(st.bytes.size()) + " bytes is too short for a picture of " +
                   std::to_string(w) + "x" + std::to_string(h) + " pixels";
        return false;
    }
    st.picture->alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(st.png, st.info, PNG_INFO_tRNS) != 0;
    if (depth == 16) png_set_strip_16(st.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(st.png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && depth < 8) png_set_expand_gray_1_2_4_to_8(st.png);
    if (png_get_valid(st.png, st.info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(st.png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(st.png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(st.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(st.png);
    png_read_update_info(st.png, st.info);
    st.picture->width = w;
    st.picture->height = h;
    return true;
}

void allocateRows(ReadState& st) {
    const std::size_t rowBytes = static_cast<std::size_t>(st.picture->width) * 4;
    st.picture->rgba.assign(rowBytes * st.picture->height, 0);
    st.rows.resize(st.picture->height);
    for (std::size_t y = 0; y < st.rows.size(); ++y) st.rows[y] = st.picture->rgba.data() + y * rowBytes;
}

// libpng reports errors by longjmp: these frames hold no object with a destructor between the
// recovery point and the calls that may jump. The header pass and the pixel pass are split so that the
// buffers are allocated outside them, once the size is known and allowed.
bool readInfo(ReadState& st) {
    if (setjmp(png_jmpbuf(st.png))) return false;
    return readHeader(st);
}

bool decodeRows(ReadState& st) {
    if (setjmp(png_jmpbuf(st.png))) return false;
    if (png_get_rowbytes(st.png, st.info) != static_cast<png_size_t>(st.picture->width) * 4) {
        png_error(st.png, "unexpected row layout after the conversion to R, G, B, A");
    }
    png_read_image(st.png, st.rows.data());
    png_read_end(st.png, nullptr);
    return true;
}

// Every chunk must lie within the data: libpng sizes some buffers by a chunk's stated length before it
// reads the chunk, so a length beyond the end of the file is refused here, before libpng sees it.
bool chunksFit(std::string_view bytes, std::string& error) {
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::uint64_t length = be32(bytes, at);
        const std::string type(bytes.substr(at + 4, 4));
        if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) {
            error = "chunk \"" + printable(type) + "\" at byte " + std::to_string(at) + " states " +
                    std::to_string(length) + " bytes, more than the file holds";
            return false;
        }
        at += 12 + static_cast<std::size_t>(length);
        if (type == "IEND") break;
    }
    return true;
}

}  // namespace

bool readPng(std::string_view bytes, std::uint64_t maxPixels, std::uint32_t maxSide, PngPixels& picture,
             std::string& error) {
    picture = PngPixels();
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        error = "not a PNG file (no PNG signature)";
        return false;
    }
    ReadState st;
    st.bytes = bytes;
    st.maxPixels = maxPixels;
    st.maxSide = maxSide;
    st.picture = &picture;
    if (bytes.size() >= 24 && bytes.substr(12, 4) == "IHDR" && !sizeAllowed(st, be32(bytes, 16), be32(bytes, 20))) {
        error = st.error;
        return false;
    }
    if (!chunksFit(bytes, error)) return false;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, onError, onWarning);
    if (st.png != nullptr) st.info = png_create_info_struct(st.png);
    if (st.png == nullptr || st.info == nullptr) {
        error = "out of memory for the PNG decoder";
        return false;
    }
    png_set_read_fn(st.png, &st, readFromBytes);
    // libpng's own bounds on what a chunk may make it allocate, below its defaults.
    png_set_user_limits(st.png, maxSide, maxSide);
    png_set_chunk_cache_max(st.png, 1000);
    // A chunk's buffer (a text, a profile, inflated) is bounded by what the file could hold, too.
    const std::uint64_t chunkMax = std::clamp<std::uint64_t>(bytes.size() * kDeflateRatio, 64u << 10, 8u << 20);
    png_set_chunk_malloc_max(st.png, static_cast<png_alloc_size_t>(chunkMax));
    bool ok = readInfo(st);
    if (ok) {
        try {
            allocateRows(st);
        } catch (...) {
            st.error = "out of memory for " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                       " pixels";
            ok = false;
        }
    }
    if (ok) ok = decodeRows(st);
    if (!ok) {
        error = st.error.empty() ? "unknown libpng error" : st.error;
        // libpng often names the cause in a warning just before its error ("Invalid IHDR data").
        if (!picture.warnings.empty() && picture.warnings.front() != error) error += " (" + picture.warnings.front() + ")";
        picture.rgba.clear();
        picture.width = 0;
        picture.height = 0;
        return false;
    }
    return true;
}
