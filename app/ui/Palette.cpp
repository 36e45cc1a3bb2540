/*
 * Keeps a fixed grid of colours and searches, edits, fills, sorts, loads and saves it. Colours are
 * stored column by column, while stepping, appending, organizing and GIMP loading count along
 * rowOrderCell(), so an index of one order must not be used in the other. Black marks a free
 * entry: purge() makes such entries, appendColor() and extractWith() fill them. The loaders build
 * a new Palette and return none on failure, and save() writes one line per grid row, the layout
 * read() expects.
 */
#include "app/ui/Palette.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <unordered_set>

#include "engine/JLog.h"
#include "engine/TextData.h"

namespace {

// One message line shared by all palettes, built on first use. It is empty until setMessageLine()
// runs, so save() tests it before calling it.
Palette::MessageLine& messageLine() {
    static Palette::MessageLine show;
    return show;
}

const char* const kLoadContext = "CColors::init()";
const char* const kAnsiContext = "CColors::getAnsiCode()";
const char* const kSaveContext = "Palette::save()";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A colour value of a GIMP line: it must begin with a decimal digit.
bool startsWithDigit(const std::string& value) {
    return !value.empty() && value.front() >= '0' && value.front() <= '9';
}

// Wraps instead of clamping: 256 becomes 0 and 300 becomes 44.
std::uint8_t lowByte(int n) { return static_cast<std::uint8_t>(n & 0xFF); }

// Offers every colour of image to take in extraction order (layers in list order, rows top to bottom,
// cells left to right, fore then back); false as soon as take returns false.
template <typename Take>
bool walkImageColors(const CArt& image, const Take& take) {
    // Visibility is not looked at, so colours on hidden layers count as well.
    for (int l = 0; l < image.layerCount(); ++l) {
        const ImageLayer& layer = image.layer(l)->cells;
        for (int y = 0; y < layer.height(); ++y) {
            for (int x = 0; x < layer.width(); ++x) {
                const XCell& cell = layer(x, y);
                if (!take(cell.fore) || !take(cell.back)) return false;
            }
        }
    }
    return true;
}

}  // namespace

void Palette::setMessageLine(MessageLine show) { messageLine() = std::move(show); }

XColor Palette::colorAt(const XPoint& cell) const { return isEntry(cell) ? at(cell.x, cell.y) : XColor{}; }

void Palette::setColorAt(const XPoint& cell, const XColor& color) {
    if (isEntry(cell)) at(cell.x, cell.y) = color;
}

std::string Palette::filePath() const { return std::string(kFolder) + "/" + fileName(); }

std::string Palette::title() const {
    if (name.empty()) return "Unnamed";
    return replaceChar(name.substr(0, kTitleLength), '_', ' ');
}

XPoint Palette::findColor(const XColor& color) const {
    const auto it = std::find(colors.begin(), colors.end(), color);
    if (it == colors.end()) return {};
    const int index = static_cast<int>(it - colors.begin());
    // Undoes the column-by-column storage: index kHeight + 1 is column 1, row 1. A colour held
    // twice is found at its first place in that order.
    return {index / kHeight, index % kHeight};
}

std::optional<XColor> Palette::stepColor(const XColor& color, int step) const {
    const XPoint start = findColor(color);
    if (start.x < 0) return std::nullopt;
    const int from = rowOrderIndex(start);
    // Adding kEntries keeps the index from going negative: from 0, a step of -1 gives kEntries -
    // 1. The walk wraps and stops back at the start, so it gives none when all other entries are
    // black or white.
    for (int i = (from + step + kEntries) % kEntries; i != from; i = (i + step + kEntries) % kEntries) {
        const XPoint cell = rowOrderCell(i);
        const XColor& entry = at(cell.x, cell.y);
        if (entry != colorBlack && entry != colorWhite) return entry;
    }
    return std::nullopt;
}

std::optional<XColor> Palette::previousColor(const XColor& color) const { return stepColor(color, -1); }

std::optional<XColor> Palette::nextColor(const XColor& color) const { return stepColor(color, +1); }

// Squared differences weighted 3, 4 and 1: being 10 off gives 300 in red, 400 in green and 100 in
// blue. No root is taken, since callers only compare distances or test for 0. With byte channels
// the largest result is 520200, which fits an int.
int Palette::colorDistance(const XColor& a, const XColor& b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + db * db;
}

bool Palette::findClosestColor(const XColor& color, XColor& out) const {
    // One pass serves both answers: distance 0 is exactly an equal entry. colors is stored column by
    // column, so its plain order is the column-by-column scan that decides ties.
    const XColor* best = &colors.front();
    int bestDistance = colorDistance(color, *best);
    for (const XColor& entry : colors) {
        if (bestDistance == 0) break;
        const int distance = colorDistance(color, entry);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &entry;
        }
    }
    out = *best;
    return bestDistance == 0;
}

// The column of the match gives the code: column 3 is 33 for the foreground and 43 for the
// background. Rows 0 and 1 share their codes, so the caller needs the return value, true for row
// 1, to tell them apart. cell serves only the warning.
bool Palette::getAnsiCode(const XColor& color, bool isForeground, int& code, const XPoint& cell) const {
    const int base = isForeground ? 30 : 40;
    // Row 0 before row 1, so a colour held in both is its normal version; a colour held in neither is
    // its nearest entry, which keeps a picture in another palette's shades in the same colours.
    int bestX = 7;
    int bestY = 0;
    int bestDistance = -1;
    for (int y = 0; y < 2 && bestDistance != 0; ++y) {
        for (int x = 0; x < kAnsiColors; ++x) {
            const int distance = colorDistance(color, at(x, y));
            // A negative bestDistance means nothing is measured yet. A tie keeps the earlier
            // entry, so row 0 wins over row 1.
            if (bestDistance >= 0 && distance >= bestDistance) continue;
            bestDistance = distance;
            bestX = x;
            bestY = y;
            if (distance == 0) break;
        }
    }
    code = base + bestX;
    if (bestDistance != 0) {
        VOK::log().warning("No color matching " + color.toBraceText() + " at " + pointText(cell.x, cell.y) +
                               " found in palette's ANSI rows, automatically setting to the nearest, " +
                               at(bestX, bestY).toBraceText(),
                           kAnsiContext);
    }
    return bestY == 1;
}

// Finds the next free entry in row order. A start of kEntries is allowed and gives -1, which
// happens once the last entry is filled.
int Palette::firstBlackFrom(int from) const {
    for (int i = from; i < kEntries; ++i) {
        const XPoint cell = rowOrderCell(i);
        if (at(cell.x, cell.y) == colorBlack) return i;
    }
    return -1;
}

bool Palette::appendColor(const XColor& color) {
    const int free = firstBlackFrom(0);
    if (free < 0) {
        VOK::log().info("No room in palette to append new color", "CColors::appendColor()");
        return false;
    }
    setColorAt(rowOrderCell(free), color);
    return true;
}

void Palette::swapEntries(const XPoint& a, const XPoint& b) {
    if (!isEntry(a) || !isEntry(b)) return;
    std::swap(at(a.x, a.y), at(b.x, b.y));
}

int Palette::purge(const std::function<bool(const XColor&)>& isColorUsed) {
    int cleared = 0;
    for (XColor& entry : colors) {
        if (entry != colorBlack && !isColorUsed(entry)) {
            entry = colorBlack;
            ++cleared;
        }
    }
    return cleared;
}

int Palette::purge(const CArt& image) {
    std::unordered_set<std::uint32_t> used;
    // Collecting the image's colours first leaves one set lookup per palette entry instead of a
    // walk over every cell.
    walkImageColors(image, [&](const XColor& c) {
        used.insert(c.packed());
        return true;
    });
    return purge([&](const XColor& c) { return used.contains(c.packed()); });
}

// Serves both extractColors() overloads: walk feeds colours to the callback and returns false once
// the callback does. On failure the colours placed so far stay in the palette, unsorted.
template <typename Walk>
bool Palette::extractWith(const Walk& walk) {
    // Images repeat few colours over many cells: a set of what the palette holds keeps the walk linear.
    std::unordered_set<std::uint32_t> present;
    for (const XColor& entry : colors) {
        if (entry != colorBlack) present.insert(entry.packed());
    }
    int free = firstBlackFrom(0);
    const bool fitted = walk([&](const XColor& color) {
        // True means carry on. Black cannot be stored as a colour, because its entry would still
        // count as free.
        if (color == colorBlack || color == colorKey || present.contains(color.packed())) return true;
        if (free < 0) {
            VOK::log().error("Palette unable to fit all colors found in image, quitting", "CColors::input()");
            return false;
        }
        setColorAt(rowOrderCell(free), color);
        present.insert(color.packed());
        // Entries up to this one are taken, so the search resumes behind it. That holds only while
        // nothing moves, hence organize() waits until the walk is over.
        free = firstBlackFrom(free + 1);
        return true;
    });
    if (fitted) organize();
    return fitted;
}

bool Palette::extractColors(std::span<const XColor> walk) {
    return extractWith([&](const auto& take) { return std::all_of(walk.begin(), walk.end(), take); });
}

bool Palette::extractColors(const CArt& image) {
    return extractWith([&](const auto& take) { return walkImageColors(image, take); });
}

long long Palette::organizeKey(const XColor& color) {
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
    color.getHSV(h, s, v);
    // Hue has the largest factor, then saturation, then value: h 0.5, s 1, v 1 gives 150000 +
    // 20000 + 200 = 170200. Hue does not strictly decide, since a saturation difference of 1
    // weighs as much as a hue difference of 0.1. Truncation can give close colours equal keys.
    return static_cast<long long>(std::trunc((static_cast<double>(h) + 1.0) * 100000.0 +
                                             (static_cast<double>(s) + 1.0) * 10000.0 +
                                             (static_cast<double>(v) + 1.0) * 100.0));
}

void Palette::organize() {
    struct Keyed {
        long long key;
        XColor color;
    };
    // Entries are copied out with their keys before any is written back; writing in place would
    // overwrite colours not yet read.
    std::vector<Keyed> sorted;
    sorted.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const XPoint cell = rowOrderCell(i);
        sorted.push_back({organizeKey(at(cell.x, cell.y)), at(cell.x, cell.y)});
    }
    // Stable, so among equal keys the colour collected first comes first.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    for (int i = 0; i < kEntries; ++i) setColorAt(rowOrderCell(i), sorted[static_cast<std::size_t>(i)].color);
}

// Pairs by position, not by likeness: each entry of source maps to the entry at the same place
// here. A colour that source holds twice can therefore appear in two pairs with different targets.
std::vector<std::pair<XColor, XColor>> Palette::remapPairsFrom(const Palette& source) const {
    std::vector<std::pair<XColor, XColor>> pairs;
    for (int i = 0; i < kEntries; ++i) {
        const XPoint cell = rowOrderCell(i);
        const XColor& from = source.at(cell.x, cell.y);
        const XColor& to = at(cell.x, cell.y);
        if (from != to) pairs.emplace_back(from, to);
    }
    return pairs;
}

// Padding makes an entry 13 characters long, as in {255,  0, 17}; with its tab that is the 14
// fileText() reserves.
std::string Palette::entryText(const XColor& color) {
    return "{" + padLeft(toText(color.r), 3, ' ') + "," + padLeft(toText(color.g), 3, ' ') + "," +
           padLeft(toText(color.b), 3, ' ') + "}";
}

std::string Palette::fileText() const {
    std::string text;
    text.reserve(static_cast<std::size_t>(kEntries) * 14 + kHeight * 2);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) text += entryText(at(x, y)) + "\t";
        text += "\r\n";
    }
    return text;
}

bool Palette::save(const Palette& palette, bool showMessage) {
    if (palette.name.empty()) VOK::log().fatal("No name to save to", kSaveContext);
    const std::string fileName = palette.fileName();
    // The name is typed by the user or taken from a file name; a folder separator in it would write
    // outside the palette folder, so such a name cannot be opened as a palette file.
    const bool nameStaysInFolder = palette.name.find_first_of("/\\") == std::string::npos;
    std::ofstream out;
    // Binary mode keeps the line ends of fileText() as they are. A refused name leaves the stream
    // closed and takes the same error path as a failed open.
    if (nameStaysInFolder) out.open(palette.filePath(), std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        VOK::log().error("Unable to open palette file for writing: " + fileName, kSaveContext);
        return false;
    }
    VOK::log().info("Saving palette: " + fileName);
    out << palette.fileText();
    // Closing flushes the buffer, so a late write error still shows in fail().
    out.close();
    if (out.fail()) {
        VOK::log().error("Unable to write palette file: " + fileName, kSaveContext);
        return false;
    }
    if (showMessage && messageLine()) messageLine()("Saved " + fileName);
    return true;
}

std::optional<Palette> Palette::read(std::istream& in, const std::string& paletteName) {
    Palette palette(paletteName);
    bool failed = false;
    int lineNumber = 0;
    int dataLines = 0;
    std::string line;
    std::vector<std::string> values;
    while (readLine(in, line)) {
        ++lineNumber;
        std::erase(line, ' ');
        breakLine(line, values);
        if (values.empty()) continue;
        if (values.size() != kWidth) {
            VOK::log().error("Palette " + quoted(paletteName) +
                                 " has incorrect number of data entries in line " + toText(lineNumber) +
                                 " (expected " + toText(kWidth) + ")",
                             kLoadContext);
            failed = true;
            break;
        }
        // Surplus lines are counted but not stored, as their row would lie outside the grid; the
        // count check below then rejects the palette.
        if (dataLines < kHeight) {
            for (int x = 0; x < kWidth; ++x)
                palette.at(x, dataLines).set(values[static_cast<std::size_t>(x)]);
        }
        ++dataLines;
    }
    // A bad line usually ends up here too, because it stopped the count early, and both errors are
    // logged. When it follows kHeight good lines the count is right and failed alone rejects the
    // palette.
    if (dataLines != kHeight) {
        VOK::log().error("Palette " + quoted(paletteName) + " has incorrect number of data lines (expected " +
                             toText(kHeight) + ")",
                         kLoadContext);
        failed = true;
    }
    if (failed) {
        VOK::log().error("Unable to load palette", kLoadContext);
        return std::nullopt;
    }
    return palette;
}

std::optional<Palette> Palette::readGimp(std::istream& in, const std::string& paletteName) {
    Palette palette(paletteName);
    int count = 0;
    std::string line;
    std::vector<std::string> values;
    while (count < kEntries && readLine(in, line)) {
        breakLine(line, values);
        // Lines whose first three values do not all begin with a digit are skipped, blank ones
        // included; values after the third are ignored.
        if (values.size() < 3 || !std::all_of(values.begin(), values.begin() + 3, startsWithDigit)) continue;
        // Fills in row order; with fewer than kEntries colours the remaining entries stay as the
        // constructor left them.
        palette.setColorAt(rowOrderCell(count), XColor(lowByte(toInt(values[0])), lowByte(toInt(values[1])),
                                                       lowByte(toInt(values[2]))));
        ++count;
        if (count == kEntries) {
            VOK::log().info("...palette reached color limit" + toText(kEntries) + ", quitting");
        }
    }
    if (count == 0) {
        VOK::log().error("Unable to load palette, no colors found", kLoadContext);
        return std::nullopt;
    }
    return palette;
}
