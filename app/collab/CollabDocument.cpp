/*
 * Converts a shared canvas between its JSON form, the in-memory CollabDocument and the CellImage.
 * Incoming JSON passes through decodeDocument, which checks the size, the record fields, the
 * palette and then the cells, and hands over a document only when all of them pass;
 * imageOfDocument can then index the palette without checks of its own. In the other direction
 * documentOfImage reduces an image to byte glyphs and 16 palette indices, and encodeDocument packs
 * the result into runs. Blocks are handled row by row from the top left throughout, so one stream
 * position means the same cell on both sides.
 */
#include "app/collab/CollabDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "app/document/ImageCells.h"
#include "engine/JLog.h"

using nlohmann::json;

namespace {

// The palette travels in 6 bits per channel; 8 bits are (v << 2) | (v >> 4), so 42 is 170 and 63 is 255.
int toSixBits(std::uint8_t v) { return v >> 2; }
std::uint8_t fromSixBits(int v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// Does the same widening as fromSixBits, but as a constant expression so the table below is built
// at compile time: 21 gives 84 | 1 = 85.
constexpr XColor pc(int r6, int g6, int b6) {
    return XColor((r6 << 2) | (r6 >> 4), (g6 << 2) | (g6 >> 4), (b6 << 2) | (b6 >> 4));
}

// The position in this table is the colour number, so the order matters as much as the values.
// Entry 6 has its green halved and comes out as 170, 85, 0 rather than 170, 170, 0.
constexpr std::array<XColor, 16> kPcPalette{
    pc(0, 0, 0),    pc(0, 0, 42),   pc(0, 42, 0),   pc(0, 42, 42),  pc(42, 0, 0),   pc(42, 0, 42),
    pc(42, 21, 0),  pc(42, 42, 42), pc(21, 21, 21), pc(21, 21, 63), pc(21, 63, 21), pc(21, 63, 63),
    pc(63, 21, 21), pc(63, 21, 63), pc(63, 63, 21), pc(63, 63, 63)};

// The runs of one stream: [value, repeat] with repeat + 1 equal values.
template <typename Get>
json encodeRuns(const std::vector<CollabBlock>& blocks, Get get) {
    json runs = json::array();
    std::size_t i = 0;
    while (i < blocks.size()) {
        const int value = get(blocks[i]);
        std::size_t end = i + 1;
        while (end < blocks.size() && get(blocks[end]) == value) ++end;
        // The second number counts the extra copies, not the length: codes 65, 65, 65, 66 become
        // [65, 2], [66, 0]. Without the - 1 the decoder would write one block too many per run.
        runs.push_back(json::array({value, end - i - 1}));
        i = end;
    }
    return runs;
}

// Decodes one stream into `blocks`, which already holds columns * rows blocks; the runs must cover it
// exactly, so a forged repeat count can neither overrun nor leave blocks unset.
template <typename Set>
bool decodeRuns(const json& runs, std::vector<CollabBlock>& blocks, int maxValue, Set set) {
    if (!runs.is_array()) return false;
    std::size_t at = 0;
    for (const json& run : runs) {
        if (!run.is_array() || run.size() != 2 || !run[0].is_number_integer() || !run[1].is_number_integer()) {
            return false;
        }
        // Read as 64 bits so that a huge number is still huge when the range checks see it,
        // instead of being cut down to a plausible int.
        const long long value = run[0].get<long long>();
        const long long repeat = run[1].get<long long>();
        if (value < 0 || value > maxValue || repeat < 0) return false;
        // A run writes repeat + 1 blocks, so repeat must stay below the number left. With 10
        // blocks and at = 7, a repeat of 2 fills the last three and 3 is refused; once the canvas
        // is full, even a repeat of 0 is refused. Comparing with the remainder also avoids an
        // overflow in at + repeat.
        if (static_cast<unsigned long long>(repeat) >= blocks.size() - at) return false;
        for (long long k = 0; k <= repeat; ++k) set(blocks[at++], static_cast<int>(value));
    }
    return at == blocks.size();
}

// A missing key counts as success and leaves the default in `out`; only a wrong type or too many
// bytes fails. `out` may already hold the overlong text on failure, so callers pass a document
// they will discard.
bool stringField(const json& doc, const char* key, std::string& out, std::size_t maxBytes) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return out.size() <= maxBytes;
}

bool boolField(const json& doc, const char* key, bool& out) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// Squared distance is enough for comparing; at most 3 * 255 * 255 = 195075 for 8-bit channels,
// well within an int.
int colorDistance(const XColor& a, const XColor& b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

int nearestIndex(const std::array<XColor, 16>& palette, const XColor& color) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 16; ++i) {
        const int d = colorDistance(palette[static_cast<std::size_t>(i)], color);
        // The strict comparison keeps the lowest index on a tie, so a palette that holds a colour
        // twice always yields its first entry.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

const std::array<XColor, 16>& pcPalette() { return kPcPalette; }

// Keeps the overlapping top left part and gives added cells the default block. Both sizes must be
// non-negative, since they are cast to an unsigned size.
void CollabDocument::resize(int newColumns, int newRows) {
    std::vector<CollabBlock> next(static_cast<std::size_t>(newColumns) * static_cast<std::size_t>(newRows));
    for (int y = 0; y < std::min(rows, newRows); ++y) {
        for (int x = 0; x < std::min(columns, newColumns); ++x) {
            next[static_cast<std::size_t>(y) * static_cast<std::size_t>(newColumns) + static_cast<std::size_t>(x)] =
                at(x, y);
        }
    }
    // The old blocks and the old columns have to stay in place until the copy is done, because
    // at() reads through them; only then are all three members replaced together.
    blocks = std::move(next);
    columns = newColumns;
    rows = newRows;
}

json encodeBlock(const CollabBlock& block) { return json{{"code", block.code}, {"fg", block.fg}, {"bg", block.bg}}; }

// Fills a local block first, so `out` is unchanged when a field is missing, not an integer or out
// of range.
bool decodeBlock(const json& value, CollabBlock& out) {
    if (!value.is_object()) return false;
    CollabBlock block;
    const std::pair<const char*, int*> fields[] = {{"code", &block.code}, {"fg", &block.fg}, {"bg", &block.bg}};
    for (const auto& [key, target] : fields) {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_number_integer()) return false;
        const long long v = it->get<long long>();
        // The target pointer tells which limit applies: the code is a byte, the two colours are
        // palette indices up to 15.
        if (v < 0 || v > (target == &block.code ? 255 : 15)) return false;
        *target = static_cast<int>(v);
    }
    out = block;
    return true;
}

json encodeDocument(const CollabDocument& document) {
    json palette = json::array();
    for (const XColor& c : document.palette) {
        // The two low bits of each channel are lost here: 171 is sent as 42 and comes back as 170.
        palette.push_back(json{{"r", toSixBits(c.r)}, {"g", toSixBits(c.g)}, {"b", toSixBits(c.b)}});
    }
    json doc{{"columns", document.columns},
             {"rows", document.rows},
             {"title", document.title},
             {"author", document.author},
             {"group", document.group},
             {"palette", std::move(palette)},
             {"font_name", document.fontName},
             {"ice_colors", document.iceColors},
             {"use_9px_font", document.use9pxFont},
             {"comments", document.comments}};
    // The key is left out entirely when there is no date, which decodeDocument accepts as an unset
    // date.
    if (document.date) doc["date"] = *document.date;
    doc["compressed_data"] = json{
        {"code", encodeRuns(document.blocks, [](const CollabBlock& b) { return b.code; })},
        {"fg", encodeRuns(document.blocks, [](const CollabBlock& b) { return b.fg; })},
        {"bg", encodeRuns(document.blocks, [](const CollabBlock& b) { return b.bg; })}};
    return doc;
}

bool decodeDocument(const json& doc, CollabDocument& out, std::string& failure) {
    auto refuse = [&](const std::string& why) {
        failure = why;
        return false;
    };
    if (!doc.is_object()) return refuse("the document is not an object");
    const auto columns = doc.find("columns");
    const auto rows = doc.find("rows");
    if (columns == doc.end() || rows == doc.end() || !columns->is_number_integer() || !rows->is_number_integer()) {
        return refuse("the document has no size");
    }
    const long long w = columns->get<long long>();
    const long long h = rows->get<long long>();
    // Must come before the narrowing to int and the allocation: 4294967297 columns could otherwise
    // turn into 1, and the product of the sides decides how much memory is taken.
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) {
        return refuse("document size " + std::to_string(w) + "x" + std::to_string(h) + " outside 1.." +
                      std::to_string(kMaxImageSide));
    }
    // Everything is decoded into this local document, so a refusal at any later step leaves the
    // caller's `out` as it was.
    CollabDocument document;
    document.columns = static_cast<int>(w);
    document.rows = static_cast<int>(h);
    document.blocks.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), CollabBlock{});
    if (!stringField(doc, "title", document.title, 4096) || !stringField(doc, "author", document.author, 4096) ||
        !stringField(doc, "group", document.group, 4096) || !stringField(doc, "comments", document.comments, 65536) ||
        !stringField(doc, "font_name", document.fontName, 256) || !boolField(doc, "ice_colors", document.iceColors) ||
        !boolField(doc, "use_9px_font", document.use9pxFont)) {
        return refuse("a record field of the document has the wrong type or length");
    }
    if (const auto date = doc.find("date"); date != doc.end()) {
        if (!date->is_string() || date->get<std::string>().size() > 8) return refuse("the document's date is malformed");
        document.date = date->get<std::string>();
    }
    // A document without a palette keeps the one a new CollabDocument starts with.
    if (const auto palette = doc.find("palette"); palette != doc.end()) {
        if (!palette->is_array() || palette->size() != 16) return refuse("the palette does not hold 16 colours");
        // Some servers send 8-bit values: only a palette of values all within 0..63 is read as 6-bit.
        bool sixBits = true;
        // The whole palette is checked before any colour is converted, as one channel above 63
        // changes how all 48 values are read: with a 170 anywhere, a 42 stays 42; without one it
        // becomes 170.
        for (const json& c : *palette) {
            for (const char* channel : {"r", "g", "b"}) {
                const auto v = c.is_object() ? c.find(channel) : c.end();
                if (!c.is_object() || v == c.end() || !v->is_number_integer() || v->get<long long>() < 0 ||
                    v->get<long long>() > 255) {
                    return refuse("a palette colour is malformed");
                }
                if (v->get<long long>() > 63) sixBits = false;
            }
        }
        for (std::size_t i = 0; i < 16; ++i) {
            const json& c = (*palette)[i];
            auto channel = [&](const char* k) {
                const int v = c[k].get<int>();
                return sixBits ? fromSixBits(v) : static_cast<std::uint8_t>(v);
            };
            document.palette[i] = XColor(channel("r"), channel("g"), channel("b"));
        }
    }
    // The packed form wins when both are present, and a malformed one refuses the document instead
    // of falling back to "data". All three streams are required, and each must cover every block
    // by itself.
    if (const auto packed = doc.find("compressed_data"); packed != doc.end()) {
        if (!packed->is_object() || !packed->contains("code") || !packed->contains("fg") || !packed->contains("bg") ||
            !decodeRuns((*packed)["code"], document.blocks, 255, [](CollabBlock& b, int v) { b.code = v; }) ||
            !decodeRuns((*packed)["fg"], document.blocks, 15, [](CollabBlock& b, int v) { b.fg = v; }) ||
            !decodeRuns((*packed)["bg"], document.blocks, 15, [](CollabBlock& b, int v) { b.bg = v; })) {
            return refuse("the document's cell runs do not cover " + std::to_string(w) + "x" + std::to_string(h) +
                          " blocks with values in range");
        }
    } else if (const auto data = doc.find("data"); data != doc.end()) {
        if (!data->is_array() || data->size() != document.blocks.size()) {
            return refuse("the document's blocks do not number " + std::to_string(w * h));
        }
        for (std::size_t i = 0; i < document.blocks.size(); ++i) {
            if (!decodeBlock((*data)[i], document.blocks[i])) return refuse("a block of the document is malformed");
        }
    } else {
        return refuse("the document holds no cells");
    }
    out = std::move(document);
    return true;
}

// The reduction is lossy: glyphs above 255 become spaces and colours become the nearest palette
// entry. An empty image still gives a 1x1 document, since decodeDocument refuses a size of 0, and
// one beyond kMaxImageSide is cropped at the right and bottom.
CollabDocument documentOfImage(const CellImage& image, const std::string& context) {
    CollabDocument document;
    document.columns = std::clamp(image.width, 1, kMaxImageSide);
    document.rows = std::clamp(image.height, 1, kMaxImageSide);
    document.blocks.assign(static_cast<std::size_t>(document.columns) * static_cast<std::size_t>(document.rows),
                           CollabBlock{});
    std::size_t wideGlyphs = 0, inexact = 0;
    for (int y = 0; y < std::min(image.height, document.rows); ++y) {
        for (int x = 0; x < std::min(image.width, document.columns); ++x) {
            const CellImageCell& cell = image.at(x, y);
            CollabBlock& block = document.at(x, y);
            if (cell.glyph >= 0 && cell.glyph <= 255) {
                block.code = cell.glyph;
            } else {
                block.code = 32;
                ++wideGlyphs;
            }
            block.fg = nearestIndex(document.palette, cell.fore);
            // A block has no transparent background, so colorKey becomes index 0. That is not
            // counted as inexact below, and imageOfDocument will return it as the colour of entry
            // 0.
            block.bg = cell.back == colorKey ? 0 : nearestIndex(document.palette, cell.back);
            // Counts cells, not colours: a cell whose two colours both miss the palette adds one.
            if (document.palette[static_cast<std::size_t>(block.fg)] != cell.fore ||
                (cell.back != colorKey && document.palette[static_cast<std::size_t>(block.bg)] != cell.back)) {
                ++inexact;
            }
        }
    }
    // One warning sums up the whole image instead of one per cell, and only if a log exists.
    if ((wideGlyphs > 0 || inexact > 0) && JLog::instance() != nullptr) {
        JLog::instance()->warning(std::to_string(wideGlyphs) + " glyphs beyond 255 shared as spaces, " +
                                      std::to_string(inexact) + " cells with colours outside the 16 shared as the nearest",
                                  context);
    }
    return document;
}

// Relies on fg and bg lying in 0..15, as the decoders and nearestIndex ensure; blocks set in
// another way must keep to that range too.
CellImage imageOfDocument(const CollabDocument& document) {
    CellImage image(document.columns, document.rows);
    for (int y = 0; y < document.rows; ++y) {
        for (int x = 0; x < document.columns; ++x) {
            const CollabBlock& b = document.at(x, y);
            image.at(x, y) = CellImageCell{b.code, document.palette[static_cast<std::size_t>(b.fg)],
                                           document.palette[static_cast<std::size_t>(b.bg)]};
        }
    }
    return image;
}
