#include "engine/XRenderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/XConsole.h"
#include "engine/XFonts.h"
#include "engine/XGlyphLayout.h"
#include "engine/XRoot.h"
#include "engine/XSurface.h"

namespace {

constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;   // glyph-table entry not made yet
constexpr std::uint32_t kOffSheet = 0xFFFFFFFEu;  // glyph-table entry of an image off its sheet
constexpr std::uint32_t kScratch = 0xFFFFFFFDu;   // the block made in the scratch block
// renderChanged's plan of a cell: the block number or (with kPlanFill) the back pixel in the low 32
// bits, and above them the number of the pass that planned it; older plans are ignored.
constexpr std::uint64_t kPlanFill = std::uint64_t{1} << 32;
constexpr int kPlanSerialShift = 34;
constexpr std::uint64_t kPlanSerialMask = ~((std::uint64_t{1} << kPlanSerialShift) - 1);
constexpr std::uint64_t kNoKey = ~std::uint64_t{0};  // real keys leave the top byte clear
constexpr std::size_t kCacheBytes = 8u << 20;        // prepared glyph pixels kept per target format
constexpr std::size_t kMaxPairs = 2048;              // colour pairs (with font slot) with a glyph table
constexpr int kPairBits = 12;                        // pair hash table of 4096 places, at most half used
// Glyph-table entries of all pairs together (16 MiB), and of one pair: a layout far beyond any real
// one (more than 64 x 64 images of 8 sub-cells) is drawn without the cache.
constexpr std::size_t kMaxTableEntries = std::size_t{1} << 22;
constexpr std::size_t kMaxPairEntries = std::size_t{1} << 16;

struct PairPlace {
    std::uint64_t key = kNoKey;
    std::uint32_t base = 0;  // first entry of the pair's glyph table
};

}  // namespace

// What one render call needs of a font slot, looked up once per call instead of once per cell.
struct XRenderer::SlotInfo {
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
    std::size_t tableSize = 0;  // entries of a pair's glyph table: images x sub-cells
    bool keyed = false;         // colour-keyed sheet: a fore in the key colour is moved off it
    XColor key;
};

// Prepared cells, in two steps: a colour pair (fore, back and font slot, packed into one key) leads
// through a small hash table to the pair's glyph table, which holds for every (glyph image, sub-cell)
// of the slot's layout the index of its prepared block of cw x ch pixels in the target's format.
// Neighbouring cells mostly share their colours, so the last pair is kept at hand and the common cell
// costs one compare and one table read. When the blocks, the pairs or the tables reach their bound
// everything is dropped and refilled from the cells that follow.
struct XRenderer::Cache {
    int cw = 0;
    int ch = 0;
    int bpp = 4;
    const SDL_PixelFormat* format = nullptr;
    std::size_t blockSize = 0;             // pixels per block
    std::size_t capacity = 0;              // blocks at most
    std::size_t blocks = 0;                // blocks in use
    std::vector<std::uint32_t> pixels;     // blockSize per block, grown on demand
    std::vector<PairPlace> places;         // 1 << kPairBits
    std::size_t pairs = 0;                 // places in use
    std::vector<std::uint32_t> glyphs;     // the pairs' glyph tables, one after the other
    std::vector<std::uint32_t> scratch;    // one block for cells drawn without the cache
    std::uint64_t lastKey = kNoKey;
    std::uint32_t lastBase = 0;

    std::uint32_t pack(const XColor& c) const {
        if (format->palette != nullptr) return SDL_MapRGBA(format, c.r, c.g, c.b, 255);
        return (static_cast<std::uint32_t>(c.r >> format->Rloss) << format->Rshift) |
               (static_cast<std::uint32_t>(c.g >> format->Gloss) << format->Gshift) |
               (static_cast<std::uint32_t>(c.b >> format->Bloss) << format->Bshift) | format->Amask;
    }

    // The cell's pixels into out: the back colour, with the glyph's coverage at (sx, sy) of the slot's
    // sheet tinted in fore over it.
    void tint(std::uint32_t* out, const XRenderer::SlotInfo& si, int sx, int sy, const XColor& fore,
              const XColor& back) const {
        const std::uint32_t forePx = pack(fore);
        const std::uint32_t backPx = pack(back);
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
                    out[y * cw + x] = pack(XColor((back.r * (255 - a) + fore.r * a + 127) / 255,
                                                  (back.g * (255 - a) + fore.g * a + 127) / 255,
                                                  (back.b * (255 - a) + fore.b * a + 127) / 255));
                }
            }
        }
    }

    // The pixels of a block number of cellBlock(), nullptr for kNoBlock.
    const std::uint32_t* block(std::uint32_t n) const {
        if (n == kNoBlock) return nullptr;
        return n == kScratch ? scratch.data() : &pixels[std::size_t{n} * blockSize];
    }
    // Whether finding the next block may drop the blocks found so far.
    bool mayClear(std::size_t tableSize) const {
        return blocks == capacity || pairs == kMaxPairs || glyphs.size() + tableSize > kMaxTableEntries;
    }

    // Everything dropped; the vectors keep their memory for the refill.
    void clear() {
        blocks = 0;
        pairs = 0;
        glyphs.clear();
        std::fill(places.begin(), places.end(), PairPlace{});
        lastKey = kNoKey;
    }

    // The glyph-table entry of (key, index) in a pair table of tableSize entries, the pair added with
    // every entry empty if it is new.
    std::uint32_t& entry(std::uint64_t key, std::size_t index, std::size_t tableSize) {
        if (key != lastKey) {
            std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kPairBits));
            const std::size_t mask = places.size() - 1;
            while (places[at].key != key && places[at].key != kNoKey) at = (at + 1) & mask;
            if (places[at].key == kNoKey) {
                if (pairs == kMaxPairs || glyphs.size() + tableSize > kMaxTableEntries) {
                    clear();
                    return entry(key, index, tableSize);
                }
                places[at] = {key, static_cast<std::uint32_t>(glyphs.size())};
                glyphs.resize(glyphs.size() + tableSize, kNoBlock);
                ++pairs;
            }
            lastKey = key;
            lastBase = places[at].base;
        }
        return glyphs[lastBase + index];
    }
};

namespace {

// Rows are addressed from XSurface::pixelAt in std::size_t steps: a big export's rows lie past 2^31
// bytes. 4-byte targets, the window's among them, copy whole rows; the common cell widths get a copy
// of a size known here, which the compiler turns into a few vector moves instead of a call.
using CopyRows = void (*)(std::uint8_t* dst, std::size_t pitch, const std::uint32_t* block, int cw, int ch);
using FillRows = void (*)(std::uint8_t* dst, std::size_t pitch, std::uint32_t pixel, int cw, int ch);

template <int W>
void copyRowsOf(std::uint8_t* dst, std::size_t pitch, const std::uint32_t* block, int, int ch) {
    for (int y = 0; y < ch; ++y, dst += pitch, block += W) std::memcpy(dst, block, W * 4);
}

void copyRows(std::uint8_t* dst, std::size_t pitch, const std::uint32_t* block, int cw, int ch) {
    const std::size_t width = static_cast<std::size_t>(cw);
    for (int y = 0; y < ch; ++y, dst += pitch, block += width) std::memcpy(dst, block, width * 4);
}

template <int W>
void fillRowsOf(std::uint8_t* dst, std::size_t pitch, std::uint32_t pixel, int, int ch) {
    std::uint32_t row[W];
    std::fill_n(row, W, pixel);
    for (int y = 0; y < ch; ++y, dst += pitch) std::memcpy(dst, row, W * 4);
}

void fillRows(std::uint8_t* dst, std::size_t pitch, std::uint32_t pixel, int cw, int ch) {
    for (int y = 0; y < ch; ++y, dst += pitch)
        std::fill_n(reinterpret_cast<std::uint32_t*>(dst), static_cast<std::size_t>(cw), pixel);
}

// Other pixel sizes (the 3-byte export surface) go pixel by pixel.
void copyRowsNarrow(SDL_Surface* s, int px, int py, int cw, int ch, int bpp, const std::uint32_t* block) {
    const std::size_t width = static_cast<std::size_t>(cw);
    for (int y = 0; y < ch; ++y) {
        std::uint8_t* row = XSurface::pixelAt(s, px, py + y);
        const std::uint32_t* from = block + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x)
            std::memcpy(row + x * static_cast<std::size_t>(bpp), from + x, static_cast<std::size_t>(bpp));
    }
}

void fillRowsNarrow(SDL_Surface* s, int px, int py, int cw, int ch, int bpp, std::uint32_t pixel) {
    for (int y = 0; y < ch; ++y) {
        std::uint8_t* row = XSurface::pixelAt(s, px, py + y);
        for (int x = 0; x < cw; ++x)
            std::memcpy(row + static_cast<std::size_t>(x) * bpp, &pixel, static_cast<std::size_t>(bpp));
    }
}

// One row of renderChanged's plan carried out: entries x0..x1 of plan that belong to pass serial,
// each a block number or (with kPlanFill) a back pixel, drawn originX + x * cw pixels into the row.
struct PlanRow {
    const std::uint64_t* plan;
    int x0, x1;
    std::uint64_t serial;
    std::uint8_t* rowBase;  // the row's first pixel
    int originX;
    std::size_t pitch;
    const std::uint32_t* blocks;
    int ch;
};
using CarryOut = void (*)(const PlanRow& row, int cw);

// W is the cell width when it is one of the usual ones, 0 for any other (then cw).
template <int W>
void carryOutOf(const PlanRow& row, int cw) {
    const int width = W > 0 ? W : cw;
    const std::size_t blockSize = static_cast<std::size_t>(width) * static_cast<std::size_t>(row.ch);
    for (int x = row.x0; x <= row.x1; ++x) {
        const std::uint64_t p = row.plan[x];
        if ((p & kPlanSerialMask) != row.serial) continue;
        std::uint8_t* dst = row.rowBase + static_cast<std::size_t>(row.originX + x * width) * 4;
        const std::uint32_t value = static_cast<std::uint32_t>(p);
        if constexpr (W > 0) {
            if (p & kPlanFill)
                fillRowsOf<W>(dst, row.pitch, value, W, row.ch);
            else
                copyRowsOf<W>(dst, row.pitch, row.blocks + value * blockSize, W, row.ch);
        } else {
            if (p & kPlanFill)
                fillRows(dst, row.pitch, value, cw, row.ch);
            else
                copyRows(dst, row.pitch, row.blocks + value * blockSize, cw, row.ch);
        }
    }
}

struct RowOps {
    CopyRows copy;
    FillRows fill;
    CarryOut carryOut;
};

RowOps rowOpsFor(int cw) {
    switch (cw) {
    case 4: return {copyRowsOf<4>, fillRowsOf<4>, carryOutOf<4>};
    case 5: return {copyRowsOf<5>, fillRowsOf<5>, carryOutOf<5>};
    case 6: return {copyRowsOf<6>, fillRowsOf<6>, carryOutOf<6>};
    case 7: return {copyRowsOf<7>, fillRowsOf<7>, carryOutOf<7>};
    case 8: return {copyRowsOf<8>, fillRowsOf<8>, carryOutOf<8>};
    case 9: return {copyRowsOf<9>, fillRowsOf<9>, carryOutOf<9>};
    case 10: return {copyRowsOf<10>, fillRowsOf<10>, carryOutOf<10>};
    case 11: return {copyRowsOf<11>, fillRowsOf<11>, carryOutOf<11>};
    case 12: return {copyRowsOf<12>, fillRowsOf<12>, carryOutOf<12>};
    case 14: return {copyRowsOf<14>, fillRowsOf<14>, carryOutOf<14>};
    case 16: return {copyRowsOf<16>, fillRowsOf<16>, carryOutOf<16>};
    case 20: return {copyRowsOf<20>, fillRowsOf<20>, carryOutOf<20>};
    case 24: return {copyRowsOf<24>, fillRowsOf<24>, carryOutOf<24>};
    case 32: return {copyRowsOf<32>, fillRowsOf<32>, carryOutOf<32>};
    default: return {copyRows, fillRows, carryOutOf<0>};
    }
}

}  // namespace

struct XRenderer::Target {
    Target(SDL_Surface* s, Cache* c, bool single) : surface(s), cache(c), singleLayout(single) {}

    SDL_Surface* surface;
    Cache* cache;
    bool singleLayout;
    std::vector<SlotInfo> slots;
    // Per layout, its glyph mapping (codes to images); none at all: every code is its own image.
    std::vector<std::pair<const std::int32_t*, std::size_t>> maps;
    bool noLayouts = true;
    RowOps ops{};
    bool subCells = false;         // some slot's glyphs span several base cells
    std::size_t maxTableSize = 0;  // the largest cached pair table of the slots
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
    c.blockSize = static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch);
    c.capacity = std::max<std::size_t>(kCacheBytes / (c.blockSize * sizeof(std::uint32_t)), 512);
    c.places.assign(std::size_t{1} << kPairBits, PairPlace{});
    c.scratch.resize(c.blockSize);
    return c;
}

void XRenderer::prepare(Target& t, const XFonts* fonts) {
    const auto& layouts = XGlyphLayout::layouts();
    t.noLayouts = layouts.empty();
    t.maps.clear();
    for (const XGlyphLayout& l : layouts) t.maps.emplace_back(l.mapping.data(), l.mapping.size());
    t.ops = rowOpsFor(t.cache->cw);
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
        // Layouts and sheets hold at most 64 x 64 images; the product is still taken in 64 bits.
        si.images = static_cast<int>(
            std::min<std::int64_t>(i < layouts.size() ? std::int64_t{layouts[i].columns} * layouts[i].rows
                                                      : std::int64_t{si.data->columns} * si.data->rows,
                                   INT32_MAX));
        si.spanX = XGlyphLayout::spanX(type);
        si.subs = XGlyphLayout::subCells(type);
        si.tableSize = static_cast<std::size_t>(std::max(si.images, 0)) * static_cast<std::size_t>(si.subs);
        si.coverage = si.data->coverage();
        si.sheetWidth = si.data->sheetWidth();
        si.sheetHeight = si.data->sheetHeight();
        si.glyphWidth = si.data->glyphWidth;
        si.glyphHeight = si.data->glyphHeight;
        si.keyed = si.data->bytesPerPixel == 3;
        si.key = si.data->keyColor;
        if (si.subs > 1) t.subCells = true;
        if (si.tableSize <= kMaxPairEntries) t.maxTableSize = std::max(t.maxTableSize, si.tableSize);
    }
}

// The block a cell shows: kNoBlock when the cell is its back colour alone (blank, or a glyph not
// found or not on its sheet), kScratch for a block made in the scratch block only, else the number of
// its prepared block.
// Inlined into the render loops: it is most of their work per cell.
__attribute__((always_inline)) inline std::uint32_t XRenderer::cellBlock(Target& t, const XCell& cell,
                                                                         int subCell) {
    const std::size_t slot = t.singleLayout ? 0 : static_cast<std::size_t>(cell.fontSlot);
    if (slot >= t.slots.size() || cell.glyph == 32 || cell.fore == cell.back) return kNoBlock;
    const SlotInfo& si = t.slots[slot];
    if (si.data == nullptr) return kNoBlock;
    // The image through the cell's own slot, as XCell::glyphImage() finds it.
    const std::int32_t glyph = cell.glyph;
    int image = t.noLayouts ? glyph : 0;
    if (cell.fontSlot < t.maps.size()) {
        const auto& [map, size] = t.maps[cell.fontSlot];
        if (glyph >= 0 && static_cast<std::size_t>(glyph) < size) image = map[glyph];
    }
    if (image < 0 || image >= si.images) return kNoBlock;
    const int sub = subCell >= 0 && subCell < si.subs ? subCell : 0;
    XColor fore = cell.fore;
    // On a colour-keyed sheet a glyph in the key colour would vanish; move it off the key by one step.
    if (si.keyed && fore == si.key) fore.r = fore.r == 255 ? 254 : fore.r + 1;
    if (si.tableSize > kMaxPairEntries) return makeBlock(t, si, image, sub, fore, cell.back, nullptr);
    const std::uint64_t key =
        static_cast<std::uint64_t>(fore.r | fore.g << 8 | fore.b << 16) |
        static_cast<std::uint64_t>(cell.back.r | cell.back.g << 8 | cell.back.b << 16) << 24 |
        static_cast<std::uint64_t>(slot) << 48;
    Cache& c = *t.cache;
    const std::size_t index = static_cast<std::size_t>(image) * static_cast<std::size_t>(si.subs) +
                              static_cast<std::size_t>(sub);
    std::uint32_t& e = c.entry(key, index, si.tableSize);
    if (e < kOffSheet) return e;
    if (e == kOffSheet) return kNoBlock;
    if (c.blocks == c.capacity) {
        c.clear();
        return makeBlock(t, si, image, sub, fore, cell.back, &c.entry(key, index, si.tableSize));
    }
    return makeBlock(t, si, image, sub, fore, cell.back, &e);
}

// The miss: the glyph's place on the sheet is worked out, and its block tinted into a new block
// (recorded in entry) or, without an entry, into the scratch block.
__attribute__((noinline)) std::uint32_t XRenderer::makeBlock(Target& t, const SlotInfo& si, int image,
                                                              int sub, const XColor& fore,
                                   const XColor& back, std::uint32_t* entry) {
    Cache& c = *t.cache;
    const int sx = (image % si.columns) * si.glyphWidth + (sub % si.spanX) * c.cw;
    const int sy = (image / si.columns) * si.glyphHeight + (sub / si.spanX) * c.ch;
    if (sx + c.cw > si.sheetWidth || sy + c.ch > si.sheetHeight) {
        if (entry != nullptr) *entry = kOffSheet;
        return kNoBlock;
    }
    if (entry == nullptr) {
        c.tint(c.scratch.data(), si, sx, sy, fore, back);
        return kScratch;
    }
    *entry = static_cast<std::uint32_t>(c.blocks++);
    if (c.pixels.size() < c.blocks * c.blockSize) c.pixels.resize(c.blocks * c.blockSize);
    c.tint(&c.pixels[std::size_t{*entry} * c.blockSize], si, sx, sy, fore, back);
    return *entry;
}

void XRenderer::drawCell(Target& t, const XCell& cell, int subCell, int px, int py) {
    Cache& c = *t.cache;
    const int cw = c.cw;
    const int ch = c.ch;
    if (px < 0 || py < 0 || px + cw > t.surface->w || py + ch > t.surface->h) return;
    const std::uint32_t* block = c.block(cellBlock(t, cell, subCell));
    if (c.bpp == 4) {
        std::uint8_t* dst = XSurface::pixelAt(t.surface, px, py);
        const std::size_t pitch = static_cast<std::size_t>(t.surface->pitch);
        if (block != nullptr)
            t.ops.copy(dst, pitch, block, cw, ch);
        else
            t.ops.fill(dst, pitch, c.pack(cell.back), cw, ch);
    } else if (block != nullptr) {
        copyRowsNarrow(t.surface, px, py, cw, ch, c.bpp, block);
    } else {
        fillRowsNarrow(t.surface, px, py, cw, ch, c.bpp, c.pack(cell.back));
    }
}

void XRenderer::render(const XConsole& console, SDL_Surface* target, XPoint origin) {
    if (target == nullptr) return;
    const XFonts* fonts = fonts_ != nullptr ? fonts_ : XFonts::instance();
    const int cw = fonts != nullptr ? fonts->glyphWidth() : 6;
    const int ch = fonts != nullptr ? fonts->glyphHeight() : 12;
    if (cw <= 0 || ch <= 0) return;
    Target t(target, &cacheFor(target->format, cw, ch), XGlyphLayout::layouts().size() <= 1);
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
    const std::size_t count = static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0));
    if (!havePrevious_ || previous_.width() != w || previous_.height() != h) {
        previous_.resize(w, h, XCell{});
        previousSub_.resize(w, h, 0);
        forceAll = true;
    }
    if (planned_.size() != count) {
        planned_.assign(count, 0);
        planSerial_ = 0;
    }
    // A new pass number for what is planned next; before the numbers run out the plan starts afresh.
    const auto nextSerial = [&] {
        if (planSerial_ >= kMaxPlanSerial) {
            std::fill(planned_.begin(), planned_.end(), 0);
            planSerial_ = 0;
        }
        return ++planSerial_ << kPlanSerialShift;
    };
    Target t(target, &cacheFor(target->format, cw, ch), XGlyphLayout::layouts().size() <= 1);
    prepare(t, fonts);
    Cache& c = *t.cache;
    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    const std::size_t firstRect = dirty.size();

    // Two passes. The first walks the cells in the order they are stored (column by column), finds
    // what each changed cell shows and notes it in a plan kept row by row; the second carries the
    // plan out row by row, so that the surface is written front to back (a walk down its columns
    // touches a new page with every pixel row) and the lookups of the first pass run on tables that
    // the stream of pixels has not pushed out of the processor's caches. A lookup that may drop the
    // cache first carries out what is planned.
    const int fitFirstX = origin.x >= 0 ? 0 : (-origin.x + cw - 1) / cw;
    const int fitEndX = std::min(w, target->w - origin.x >= cw ? (target->w - origin.x) / cw : 0);
    const int fitFirstY = origin.y >= 0 ? 0 : (-origin.y + ch - 1) / ch;
    const int fitEndY = std::min(h, target->h - origin.y >= ch ? (target->h - origin.y) / ch : 0);
    const bool direct = c.bpp == 4;
    const std::size_t pitch = static_cast<std::size_t>(target->pitch);
    std::uint64_t serial = nextSerial();
    int boxX0 = w, boxX1 = -1, boxY0 = h, boxY1 = -1;
    const auto carryOut = [&] {
        for (int y = boxY0; y <= boxY1; ++y) {
            const PlanRow row{&planned_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)],
                              boxX0,
                              boxX1,
                              serial,
                              XSurface::pixelAt(target, 0, origin.y + y * ch),
                              origin.x,
                              pitch,
                              c.pixels.data(),
                              ch};
            t.ops.carryOut(row, cw);
        }
        // What is carried out is not carried out again.
        serial = nextSerial();
        boxX0 = w, boxX1 = -1, boxY0 = h, boxY1 = -1;
    };

    std::size_t i = 0;
    for (int x = 0; x < w; ++x) {
        int runStart = -1;
        const bool columnFits = direct && x >= fitFirstX && x < fitEndX;
        for (int y = 0; y < h; ++y, ++i) {
            const XCell& cell = root.cells.at(i);
            const std::uint8_t sub =
                t.subCells ? static_cast<std::uint8_t>(root.cellOwners.at(i).subCell) : std::uint8_t{0};
            const bool changed = forceAll || cell != previous_.at(i) || sub != previousSub_.at(i);
            if (changed) {
                if (columnFits && y >= fitFirstY && y < fitEndY) {
                    if (boxX1 >= 0 && c.mayClear(t.maxTableSize)) carryOut();
                    const std::uint32_t block = cellBlock(t, cell, sub);
                    std::uint64_t& p = planned_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                                static_cast<std::size_t>(x)];
                    if (block == kScratch) {
                        t.ops.copy(XSurface::pixelAt(target, origin.x + x * cw, origin.y + y * ch), pitch,
                                   c.scratch.data(), cw, ch);
                    } else {
                        p = serial | (block == kNoBlock ? kPlanFill | c.pack(cell.back) : block);
                        boxX0 = std::min(boxX0, x);
                        boxX1 = std::max(boxX1, x);
                        boxY0 = std::min(boxY0, y);
                        boxY1 = std::max(boxY1, y);
                    }
                } else {
                    drawCell(t, cell, sub, origin.x + x * cw, origin.y + y * ch);
                }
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
    if (boxX1 >= 0) carryOut();
    if (locked) SDL_UnlockSurface(target);
    havePrevious_ = true;
    // Neighbouring columns with the same run merge into one rectangle.
    std::vector<SDL_Rect>& merged = mergedRects_;
    merged.clear();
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
