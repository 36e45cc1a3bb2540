#include "engine/XRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/XConsole.h"
#include "engine/XFonts.h"
#include "engine/XGlyphLayout.h"
#include "engine/XRoot.h"

namespace {

struct Entry {
    XColor fore;
    XColor back;
    bool used = false;
};

}  // namespace

struct XRenderer::Cache {
    int cw = 0;
    int ch = 0;
    int bpp = 4;
    const SDL_PixelFormat* format = nullptr;
    std::vector<std::size_t> slotBase;  // first bucket of each slot
    std::vector<int> slotImages;        // glyph images per slot
    std::vector<int> slotSubs;          // sub-cells per glyph image of each slot
    std::vector<Entry> entries;         // kPairsPerGlyph per bucket
    std::vector<std::uint8_t> next;     // per bucket: entry replaced on the next miss
    std::vector<std::uint32_t> pixels;  // cw * ch packed pixels per entry

    std::uint32_t pack(const XColor& c) const {
        if (format->palette != nullptr) return SDL_MapRGBA(format, c.r, c.g, c.b, 255);
        return (static_cast<std::uint32_t>(c.r >> format->Rloss) << format->Rshift) |
               (static_cast<std::uint32_t>(c.g >> format->Gloss) << format->Gshift) |
               (static_cast<std::uint32_t>(c.b >> format->Bloss) << format->Bshift) | format->Amask;
    }
};

struct XRenderer::Target {
    SDL_Surface* surface;
    Cache* cache;
    const XFonts* fonts;
    bool singleLayout;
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
    const auto& layouts = XGlyphLayout::layouts();
    const std::size_t slots = layouts.empty() ? 1 : layouts.size();
    std::size_t buckets = 0;
    for (std::size_t s = 0; s < slots; ++s) {
        const int images = layouts.empty() ? 256 : layouts[s].columns * layouts[s].rows;
        const int subs = layouts.empty() ? 1 : XGlyphLayout::subCells(layouts[s].type);
        c.slotBase.push_back(buckets);
        c.slotImages.push_back(images);
        c.slotSubs.push_back(subs);
        buckets += static_cast<std::size_t>(images) * subs;
    }
    c.entries.assign(buckets * kPairsPerGlyph, Entry{});
    c.next.assign(buckets, 0);
    c.pixels.assign(buckets * kPairsPerGlyph * static_cast<std::size_t>(cw) * ch, 0);
    return c;
}

namespace {

void writeBlock(SDL_Surface* s, int px, int py, int cw, int ch, int bpp, const std::uint32_t* block) {
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    if (bpp == 4) {
        for (int y = 0; y < ch; ++y)
            std::memcpy(base + (py + y) * s->pitch + px * 4, block + y * cw, static_cast<std::size_t>(cw) * 4);
        return;
    }
    for (int y = 0; y < ch; ++y) {
        std::uint8_t* row = base + (py + y) * s->pitch + px * bpp;
        for (int x = 0; x < cw; ++x) std::memcpy(row + x * bpp, block + y * cw + x, static_cast<std::size_t>(bpp));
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

void XRenderer::drawCell(Target& t, const XCell& cell, int subCell, int px, int py) {
    Cache& c = *t.cache;
    const int cw = c.cw;
    const int ch = c.ch;
    if (px < 0 || py < 0 || px + cw > t.surface->w || py + ch > t.surface->h) return;
    const int slot = t.singleLayout ? 0 : cell.fontSlot;
    const XFontData* data = t.fonts != nullptr ? t.fonts->currentSheet(slot) : nullptr;
    if (cell.glyph == 32 || cell.fore == cell.back || data == nullptr || data->sheet == nullptr ||
        static_cast<std::size_t>(slot) >= c.slotBase.size()) {
        fillBlock(t.surface, px, py, cw, ch, c.bpp, c.pack(cell.back));
        return;
    }
    const auto& layouts = XGlyphLayout::layouts();
    const int type = static_cast<std::size_t>(slot) < layouts.size() ? layouts[static_cast<std::size_t>(slot)].type
                                                                     : XGlyphLayout::_STANDARD;
    const int columns = static_cast<std::size_t>(slot) < layouts.size()
                            ? layouts[static_cast<std::size_t>(slot)].columns
                            : data->columns;
    const int spanX = XGlyphLayout::spanX(type);
    const int subs = c.slotSubs[static_cast<std::size_t>(slot)];
    const int sub = subCell >= 0 && subCell < subs ? subCell : 0;
    const int image = cell.glyphImage;
    const int sx = (image % std::max(columns, 1)) * data->glyphWidth + (sub % spanX) * cw;
    const int sy = (image / std::max(columns, 1)) * data->glyphHeight + (sub / spanX) * ch;
    if (image < 0 || image >= c.slotImages[static_cast<std::size_t>(slot)] || sx + cw > data->sheetWidth() ||
        sy + ch > data->sheetHeight()) {
        fillBlock(t.surface, px, py, cw, ch, c.bpp, c.pack(cell.back));
        return;
    }
    XColor fore = cell.fore;
    // On a colour-keyed sheet a glyph in the key colour would vanish; move it off the key by one step.
    if (data->bytesPerPixel == 3 && fore == data->keyColor) fore.r = fore.r == 255 ? 254 : fore.r + 1;

    const std::size_t bucket =
        c.slotBase[static_cast<std::size_t>(slot)] + static_cast<std::size_t>(image) * subs + static_cast<std::size_t>(sub);
    Entry* entries = &c.entries[bucket * kPairsPerGlyph];
    int found = -1;
    for (int k = 0; k < kPairsPerGlyph; ++k) {
        if (entries[k].used && entries[k].fore == fore && entries[k].back == cell.back) {
            found = k;
            break;
        }
    }
    const std::size_t blockSize = static_cast<std::size_t>(cw) * ch;
    if (found < 0) {
        found = c.next[bucket];
        c.next[bucket] = static_cast<std::uint8_t>((found + 1) % kPairsPerGlyph);
        entries[found] = {fore, cell.back, true};
        std::uint32_t* block = &c.pixels[(bucket * kPairsPerGlyph + found) * blockSize];
        const XColor& back = cell.back;
        // 256 tints of this pair, so each pixel is one table look-up.
        std::uint32_t ramp[256];
        for (int a = 0; a < 256; ++a) {
            XColor m(static_cast<std::uint8_t>((back.r * (255 - a) + fore.r * a + 127) / 255),
                     static_cast<std::uint8_t>((back.g * (255 - a) + fore.g * a + 127) / 255),
                     static_cast<std::uint8_t>((back.b * (255 - a) + fore.b * a + 127) / 255));
            ramp[a] = c.pack(m);
        }
        const std::uint8_t* coverage = data->coverage();
        const int sheetWidth = data->sheetWidth();
        for (int y = 0; y < ch; ++y) {
            const std::uint8_t* cov = coverage + static_cast<std::size_t>(sy + y) * sheetWidth + sx;
            for (int x = 0; x < cw; ++x) block[y * cw + x] = ramp[cov[x]];
        }
    }
    writeBlock(t.surface, px, py, cw, ch, c.bpp, &c.pixels[(bucket * kPairsPerGlyph + found) * blockSize]);
}

void XRenderer::render(const XConsole& console, SDL_Surface* target, XPoint origin) {
    if (target == nullptr) return;
    const XFonts* fonts = fonts_ != nullptr ? fonts_ : XFonts::instance();
    const int cw = fonts != nullptr ? fonts->glyphWidth() : 6;
    const int ch = fonts != nullptr ? fonts->glyphHeight() : 12;
    if (cw <= 0 || ch <= 0) return;
    Target t{target, &cacheFor(target->format, cw, ch), fonts, XGlyphLayout::layouts().size() <= 1};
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
                    drawCell(t, cell, sx + spanX * sy, origin.x + (x * spanX + sx) * cw, origin.y + (y * spanY + sy) * ch);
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
    Target t{target, &cacheFor(target->format, cw, ch), fonts, XGlyphLayout::layouts().size() <= 1};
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
