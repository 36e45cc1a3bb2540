#include "engine/XRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/XConsole.h"
#include "engine/XFonts.h"
#include "engine/XGlyphLayout.h"
#include "engine/XRoot.h"

namespace {

constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;
constexpr std::size_t kCacheBytes = 8u << 20;  // prepared glyph pixels kept per target format

struct Entry {
    std::uint64_t colors = 0;        // fore | back << 24, packed colour values
    std::uint32_t glyph = kNoBlock;  // slot << 24 | sub << 20 | image
    std::uint32_t block = kNoBlock;  // index of the prepared block, kNoBlock when empty
};

}  // namespace

// Prepared cells: a two-way set-associative table keyed by (slot, image, sub-cell, fore, back), each
// entry pointing at cw x ch pixels in the target's format; the most recent entry of a set is first.
struct XRenderer::Cache {
    int cw = 0;
    int ch = 0;
    int bpp = 4;
    const SDL_PixelFormat* format = nullptr;
    int bits = 0;                       // log2 of the number of sets
    std::size_t capacity = 0;           // blocks at most
    std::vector<Entry> entries;         // 2 per set
    std::vector<std::uint32_t> pixels;  // cw * ch per block, grown on demand

    std::uint32_t pack(const XColor& c) const {
        if (format->palette != nullptr) return SDL_MapRGBA(format, c.r, c.g, c.b, 255);
        return (static_cast<std::uint32_t>(c.r >> format->Rloss) << format->Rshift) |
               (static_cast<std::uint32_t>(c.g >> format->Gloss) << format->Gshift) |
               (static_cast<std::uint32_t>(c.b >> format->Bloss) << format->Bshift) | format->Amask;
    }
};

// What one render call needs of a font slot, looked up once per call instead of once per cell.
struct SlotInfo {
    const XFontData* data = nullptr;
    const std::uint8_t* coverage = nullptr;
    int sheetWidth = 0;
    int sheetHeight = 0;
    int glyphWidth = 0;
    int glyphHeight = 0;
    int columns = 1;
    int images = 0;
    int spanX = 1;
    int subs = 1;
    bool keyed = false;  // colour-keyed sheet: a fore in the key colour is moved off it
    XColor key;
};

struct XRenderer::Target {
    SDL_Surface* surface;
    Cache* cache;
    bool singleLayout;
    std::vector<SlotInfo> slots;
};

XRenderer::XRenderer() = default;
XRenderer::~XRenderer() = default;

void XRenderer::invalidate() {
    caches_.clear();
    havePrevious_ = false;
}

XRenderer::Cache& XRenderer::cacheFor(const SDL_PixelFormat* format, int cw, int ch) {
    std::unique_ptr<Cache>& slot = caches_[format->format];
    if (slot && slot->cw == cw && slot->ch == ch && slot->format == format) return *slot;
    slot = std::make_unique<Cache>();
    Cache& c = *slot;
    c.cw = cw;
    c.ch = ch;
    c.bpp = format->BytesPerPixel;
    c.format = format;
    const std::size_t blockBytes = static_cast<std::size_t>(cw) * ch * sizeof(std::uint32_t);
    const std::size_t wanted = std::max<std::size_t>(kCacheBytes / blockBytes, 512);
    c.bits = 1;
    while ((std::size_t{2} << c.bits) <= wanted) ++c.bits;
    c.capacity = std::size_t{2} << c.bits;
    c.entries.assign(c.capacity, Entry{});
    return c;
}

namespace {

void writeBlock(SDL_Surface* s, int px, int py, int cw, int ch, int bpp, const std::uint32_t* block) {
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    if (bpp == 4) {
        for (int y = 0; y < ch; ++y)
            std::memcpy(base + (py + y) * s->pitch + px * 4, block + y * cw,
                        static_cast<std::size_t>(cw) * 4);
        return;
    }
    for (int y = 0; y < ch; ++y) {
        std::uint8_t* row = base + (py + y) * s->pitch + px * bpp;
        for (int x = 0; x < cw; ++x)
            std::memcpy(row + x * bpp, block + y * cw + x, static_cast<std::size_t>(bpp));
    }
}

void fillBlock(SDL_Surface* s, int px, int py, int cw, int ch, int bpp, std::uint32_t pixel) {
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < ch; ++y) {
        std::uint8_t* row = base + (py + y) * s->pitch + px * bpp;
        if (bpp == 4) {
            std::fill_n(reinterpret_cast<std::uint32_t*>(row), cw, pixel);
        } else {
            for (int x = 0; x < cw; ++x) std::memcpy(row + x * bpp, &pixel, static_cast<std::size_t>(bpp));
        }
    }
}

}  // namespace

void XRenderer::prepare(Target& t, const XFonts* fonts) {
    const auto& layouts = XGlyphLayout::layouts();
    const std::size_t count = std::max<std::size_t>(layouts.size(), 1);
    t.slots.assign(count, SlotInfo{});
    for (std::size_t i = 0; i < count; ++i) {
        SlotInfo& si = t.slots[i];
        si.data = fonts != nullptr ? fonts->currentSheet(static_cast<int>(i)) : nullptr;
        if (si.data == nullptr || si.data->sheet == nullptr) {
            si.data = nullptr;
            continue;
        }
        const int type = i < layouts.size() ? layouts[i].type : XGlyphLayout::_STANDARD;
        si.columns = std::max(i < layouts.size() ? layouts[i].columns : si.data->columns, 1);
        si.images =
            i < layouts.size() ? layouts[i].columns * layouts[i].rows : si.data->columns * si.data->rows;
        si.spanX = XGlyphLayout::spanX(type);
        si.subs = XGlyphLayout::subCells(type);
        si.coverage = si.data->coverage();
        si.sheetWidth = si.data->sheetWidth();
        si.sheetHeight = si.data->sheetHeight();
        si.glyphWidth = si.data->glyphWidth;
        si.glyphHeight = si.data->glyphHeight;
        si.keyed = si.data->bytesPerPixel == 3;
        si.key = si.data->keyColor;
    }
}

void XRenderer::drawCell(Target& t, const XCell& cell, int subCell, int px, int py) {
    Cache& c = *t.cache;
    const int cw = c.cw;
    const int ch = c.ch;
    if (px < 0 || py < 0 || px + cw > t.surface->w || py + ch > t.surface->h) return;
    const std::size_t slot = t.singleLayout ? 0 : static_cast<std::size_t>(cell.fontSlot);
    if (cell.glyph == 32 || cell.fore == cell.back || slot >= t.slots.size() ||
        t.slots[slot].data == nullptr) {
        fillBlock(t.surface, px, py, cw, ch, c.bpp, c.pack(cell.back));
        return;
    }
    const SlotInfo& si = t.slots[slot];
    const int sub = subCell >= 0 && subCell < si.subs ? subCell : 0;
    const int image = cell.glyphImage();
    const int sx = (image % si.columns) * si.glyphWidth + (sub % si.spanX) * cw;
    const int sy = (image / si.columns) * si.glyphHeight + (sub / si.spanX) * ch;
    if (image < 0 || image >= si.images || sx + cw > si.sheetWidth || sy + ch > si.sheetHeight) {
        fillBlock(t.surface, px, py, cw, ch, c.bpp, c.pack(cell.back));
        return;
    }
    XColor fore = cell.fore;
    // On a colour-keyed sheet a glyph in the key colour would vanish; move it off the key by one step.
    if (si.keyed && fore == si.key) fore.r = fore.r == 255 ? 254 : fore.r + 1;

    const std::uint64_t colors =
        static_cast<std::uint64_t>(fore.r | fore.g << 8 | fore.b << 16) |
        static_cast<std::uint64_t>(cell.back.r | cell.back.g << 8 | cell.back.b << 16) << 24;
    const std::uint32_t glyphKey = static_cast<std::uint32_t>(slot) << 24 |
                                   static_cast<std::uint32_t>(sub) << 20 | static_cast<std::uint32_t>(image);
    const std::uint64_t hash = (colors * 0x9E3779B97F4A7C15ull) ^ (glyphKey * 0xC2B2AE3D27D4EB4Full);
    Entry* set = &c.entries[static_cast<std::size_t>(hash >> (64 - c.bits)) * 2];
    const std::size_t blockSize = static_cast<std::size_t>(cw) * ch;
    if (!(set[0].colors == colors && set[0].glyph == glyphKey)) {
        if (set[1].colors == colors && set[1].glyph == glyphKey) {
            std::swap(set[0], set[1]);
        } else {
            // Miss: the least recently used way's block is reused for the new pair.
            std::uint32_t block = set[1].block;
            if (block == kNoBlock) {
                block = static_cast<std::uint32_t>(c.pixels.size() / blockSize);
                c.pixels.resize(c.pixels.size() + blockSize);
            }
            set[1] = set[0];
            set[0] = {colors, glyphKey, block};
            std::uint32_t* out = &c.pixels[block * blockSize];
            const XColor& back = cell.back;
            const std::uint32_t backPx = c.pack(back);
            const std::uint32_t forePx = c.pack(fore);
            for (int y = 0; y < ch; ++y) {
                const std::uint8_t* cov = si.coverage + static_cast<std::size_t>(sy + y) * si.sheetWidth + sx;
                for (int x = 0; x < cw; ++x) {
                    const int a = cov[x];
                    if (a == 0) {
                        out[y * cw + x] = backPx;
                    } else if (a == 255) {
                        out[y * cw + x] = forePx;
                    } else {
                        // Antialiased edges: the back colour moved towards fore by the pixel's opacity.
                        out[y * cw + x] = c.pack(XColor((back.r * (255 - a) + fore.r * a + 127) / 255,
                                                        (back.g * (255 - a) + fore.g * a + 127) / 255,
                                                        (back.b * (255 - a) + fore.b * a + 127) / 255));
                    }
                }
            }
        }
    }
    writeBlock(t.surface, px, py, cw, ch, c.bpp, &c.pixels[set[0].block * blockSize]);
}

void XRenderer::render(const XConsole& console, SDL_Surface* target, XPoint origin) {
    if (target == nullptr) return;
    const XFonts* fonts = fonts_ != nullptr ? fonts_ : XFonts::instance();
    const int cw = fonts != nullptr ? fonts->glyphWidth() : 6;
    const int ch = fonts != nullptr ? fonts->glyphHeight() : 12;
    if (cw <= 0 || ch <= 0) return;
    Target t{target, &cacheFor(target->format, cw, ch), XGlyphLayout::layouts().size() <= 1, {}};
    prepare(t, fonts);
    const XRoot* root = dynamic_cast<const XRoot*>(&console);
    const int spanX = console.spanX();
    const int spanY = console.spanY();
    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    for (int x = 0; x < console.getWidth(); ++x) {
        for (int y = 0; y < console.getHeight(); ++y) {
            const XCell& cell = console.cells(x, y);
            if (root != nullptr) {
                drawCell(t, cell, root->cellOwners(x, y).subCell, origin.x + x * cw, origin.y + y * ch);
                continue;
            }
            for (int sy = 0; sy < spanY; ++sy)
                for (int sx = 0; sx < spanX; ++sx)
                    drawCell(t, cell, sx + spanX * sy, origin.x + (x * spanX + sx) * cw,
                             origin.y + (y * spanY + sy) * ch);
        }
    }
    if (locked) SDL_UnlockSurface(target);
}

void XRenderer::renderChanged(const XRoot& root, SDL_Surface* target, XPoint origin, bool forceAll,
                              std::vector<SDL_Rect>& dirty) {
    lastDrawn_ = 0;
    if (target == nullptr) return;
    const XFonts* fonts = fonts_ != nullptr ? fonts_ : XFonts::instance();
    const int cw = fonts != nullptr ? fonts->glyphWidth() : 6;
    const int ch = fonts != nullptr ? fonts->glyphHeight() : 12;
    if (cw <= 0 || ch <= 0) return;
    const int w = root.getWidth();
    const int h = root.getHeight();
    if (!havePrevious_ || previous_.width() != w || previous_.height() != h) {
        previous_.resize(w, h, XCell{});
        previousSub_.resize(w, h, 0);
        forceAll = true;
    }
    Target t{target, &cacheFor(target->format, cw, ch), XGlyphLayout::layouts().size() <= 1, {}};
    prepare(t, fonts);
    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    const std::size_t firstRect = dirty.size();
    // Cells are stored column by column; walking them in that order keeps the comparison sequential,
    // and drawn cells are merged into vertical runs.
    std::size_t i = 0;
    for (int x = 0; x < w; ++x) {
        int runStart = -1;
        for (int y = 0; y < h; ++y, ++i) {
            const XCell& cell = root.cells.at(i);
            const std::uint8_t sub = static_cast<std::uint8_t>(root.cellOwners.at(i).subCell);
            const bool changed = forceAll || cell != previous_.at(i) || sub != previousSub_.at(i);
            if (changed) {
                drawCell(t, cell, sub, origin.x + x * cw, origin.y + y * ch);
                previous_.at(i) = cell;
                previousSub_.at(i) = sub;
                ++lastDrawn_;
                if (runStart < 0) runStart = y;
            }
            if ((!changed || y == h - 1) && runStart >= 0) {
                const int end = changed ? y + 1 : y;
                dirty.push_back({origin.x + x * cw, origin.y + runStart * ch, cw, (end - runStart) * ch});
                runStart = -1;
            }
        }
    }
    if (locked) SDL_UnlockSurface(target);
    havePrevious_ = true;
    // Neighbouring columns with the same run merge into one rectangle.
    std::vector<SDL_Rect> merged;
    for (std::size_t k = firstRect; k < dirty.size(); ++k) {
        const SDL_Rect& r = dirty[k];
        if (!merged.empty()) {
            SDL_Rect& m = merged.back();
            if (m.y == r.y && m.h == r.h && m.x + m.w == r.x) {
                m.w += r.w;
                continue;
            }
        }
        merged.push_back(r);
    }
    dirty.resize(firstRect);
    dirty.insert(dirty.end(), merged.begin(), merged.end());
}
