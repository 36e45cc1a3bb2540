// Palette: one named grid of 16 x 12 colours, the table brush colours are picked from, with its file
// forms (the program's own text format and GIMP's ".gpl") and the operations on its entries that need
// no console: lookups, stepping, nearest colour, ANSI codes, appending, rearranging, purging against and
// building it from the colours of an image (the edited image's layers, or any walk of colours).
// Ownership: a plain value (name and 192 colours), copied freely; the palette list owns the loaded ones.
// Coordinates: entry (x, y), x 0..15 to the right, y 0..11 downwards; colors is stored column by column,
// (x, y) at x * 12 + y, like every cell grid. Two scan orders matter: lookups (findColor, findClosestColor)
// run column by column, while appending, stepping, extraction and organize run row by row.
// Black (0,0,0) doubles as the empty entry: a new palette is all black, and appending, extracting and
// purging treat black entries as free.
// Errors: logged through JLog with the levels and contexts the palette panel reports under and returned
// as bool / std::optional; nothing throws. Saving a palette without a name is FATAL (callers ask for a
// name first).
// Threading: main thread only (the message line hook and the log).
#pragma once

#include <array>
#include <functional>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/document/CArt.h"
#include "engine/XColor.h"
#include "engine/XPoint.h"

class Palette {
public:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 12;
    static constexpr int kEntries = kWidth * kHeight;
    static constexpr int kAnsiColors = 8;            // entries 0..7 of rows 0 (normal) and 1 (bright)
    static constexpr std::size_t kTitleLength = 14;  // characters of the name the panel frame has room for
    static constexpr const char* kFolder = "data/palettes";
    static constexpr const char* kExtension = "txt";
    static constexpr const char* kGimpExtension = "gpl";

    // What the message line shows for a saved palette ("Saved " + file name); set by the message line
    // when it is built. Without one, the text is dropped.
    using MessageLine = std::function<void(const std::string& text)>;
    static void setMessageLine(MessageLine show);

    std::string name;                       // the file name without ".txt"; empty for an unnamed palette
    std::array<XColor, kEntries> colors{};  // column by column, (x, y) at x * kHeight + y; all black

    Palette() = default;
    explicit Palette(std::string paletteName) : name(std::move(paletteName)) {}

    friend bool operator==(const Palette&, const Palette&) = default;

    // True for an entry inside the 16 x 12 grid.
    static constexpr bool isEntry(const XPoint& cell) {
        return cell.x >= 0 && cell.x < kWidth && cell.y >= 0 && cell.y < kHeight;
    }
    // The entries a background colour may come from in ANSI mode: the eight normal colours of row 0.
    static constexpr bool isAnsiBackgroundEntry(const XPoint& cell) {
        return cell.y == 0 && cell.x >= 0 && cell.x < kAnsiColors;
    }
    // Unchecked element access; cells stay inside the grid.
    XColor& at(int x, int y) { return colors[static_cast<std::size_t>(x * kHeight + y)]; }
    const XColor& at(int x, int y) const { return colors[static_cast<std::size_t>(x * kHeight + y)]; }
    // Checked access for cells that come from outside (pointer positions, marks): cells outside the
    // grid read as black and are not written.
    XColor colorAt(const XPoint& cell) const;
    void setColorAt(const XPoint& cell, const XColor& color);

    // "data/palettes/" + name + ".txt", relative to the working folder.
    std::string filePath() const;
    std::string fileName() const { return name + "." + kExtension; }
    // The panel's title: "Unnamed" for an empty name, else its first 14 characters with every "_" shown
    // as a space.
    std::string title() const;

    // The first entry equal to color, column by column; (-1,-1) when absent.
    XPoint findColor(const XColor& color) const;
    bool containsColor(const XColor& color) const { return findColor(color).x >= 0; }

    // The entry before / after color's entry in row order, wrapping once around the grid, skipping black
    // and white entries; nothing when color is absent or every other entry is black or white.
    std::optional<XColor> previousColor(const XColor& color) const;
    std::optional<XColor> nextColor(const XColor& color) const;

    // 3 dr^2 + 4 dg^2 + db^2, the weighting green-heavy like the eye.
    static int colorDistance(const XColor& a, const XColor& b);
    // True and out = color when color is an entry; otherwise false and out = the nearest entry, the first
    // one column by column among equally near ones.
    bool findClosestColor(const XColor& color, XColor& out) const;

    // The SGR colour code of color from the ANSI entries (row 0 normal, row 1 bright, columns 0..7).
    // Returns whether the colour is the bright version (for a background: the iCE bright background).
    // A colour in neither row gets the code of its nearest entry (colorDistance, row 0 first on ties),
    // with a WARNING naming cell (the image cell being exported) under "CColors::getAnsiCode()".
    bool getAnsiCode(const XColor& color, bool isForeground, int& code, const XPoint& cell) const;

    // Writes color into the first black entry in row order (even when color is present already). False
    // with an INFO under "CColors::appendColor()" when no entry is black.
    bool appendColor(const XColor& color);

    // Exchanges two entries' colours.
    void swapEntries(const XPoint& a, const XPoint& b);

    // Every entry that is not black and for which isColorUsed is false becomes black; returns how many.
    int purge(const std::function<bool(const XColor&)>& isColorUsed);
    // The same for the colours of every layer of image (hidden ones too), fore and back.
    int purge(const CArt& image);

    // Fills the palette's free (black) entries in row order with the colours of walk, skipping black, the
    // transparent key and colours already present, then organizes it. walk is the image's colours in
    // extraction order: layers in list order, rows top to bottom, cells left to right, fore then back.
    // When a new colour finds no free entry: ERROR under "CColors::input()", false, and the palette keeps
    // what it has, unsorted.
    bool extractColors(std::span<const XColor> walk);
    // The same with the colours of image, walked in that order.
    bool extractColors(const CArt& image);

    // Sorts the entries by descending hue, then saturation, then value (black last), written back in row
    // order; equal keys keep their row order.
    void organize();
    // The sort key of organize: trunc((h + 1) 100000 + (s + 1) 10000 + (v + 1) 100), h in degrees.
    static long long organizeKey(const XColor& color);

    // The replacements that move an image from source to this palette entry by entry: (source colour,
    // this palette's colour) for every entry, row by row, where the two differ. Applied in order, each on
    // the image as the earlier ones left it.
    std::vector<std::pair<XColor, XColor>> remapPairsFrom(const Palette& source) const;

    // The written form of one entry, "{" r "," g "," b "}" with each number right-aligned to 3 places.
    static std::string entryText(const XColor& color);
    // The whole file: 12 lines of 16 entries, each entry followed by a tab, each line by CR LF.
    std::string fileText() const;

    // Writes the palette's file (truncating it) with ordinary file operations. False with an ERROR under
    // "Palette::save()" when it cannot be opened or written (the palette stays as it is in memory);
    // FATAL for an unnamed palette. With showMessage, the message line shows "Saved " + file name.
    static bool save(const Palette& palette, bool showMessage);

    // Reads a palette file: spaces anywhere are dropped, entries are separated by tabs, lines with no
    // values (blank, comments) are skipped but counted; exactly 12 lines of 16 entries, each read with
    // XColor::set. Otherwise the ERRORs of the palette loader (context "CColors::init()") and nothing.
    static std::optional<Palette> read(std::istream& in, const std::string& paletteName);
    // Reads a GIMP palette: every line whose first three values begin with a decimal digit is one colour
    // (each number's low byte), stored row by row; colours beyond the 192nd are dropped with an INFO. With
    // no colour line: an ERROR (context "CColors::init()") and nothing.
    static std::optional<Palette> readGimp(std::istream& in, const std::string& paletteName);

private:
    // Index in row order (y * 16 + x) to the entry and back.
    static XPoint rowOrderCell(int index) { return {index % kWidth, index / kWidth}; }
    static int rowOrderIndex(const XPoint& cell) { return cell.y * kWidth + cell.x; }
    // The first black entry at or after row-order index from; -1 when none.
    int firstBlackFrom(int from) const;
    // The extraction of extractColors; walk(take) offers every colour to take in order and stops, returning
    // false, as soon as take returns false.
    template <typename Walk>
    bool extractWith(const Walk& walk);
    // The colour stepping of previousColor / nextColor, step -1 or +1 in row order.
    std::optional<XColor> stepColor(const XColor& color, int step) const;
};
