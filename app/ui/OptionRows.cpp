/*
 * Describes a settings screen as titled sections of rows, and limits the numbers entered in them.
 * The first value of a row is its key, and limitValue switches on the same keys, so a new numeric
 * row needs a case there if its value has bounds. The section table also drives the layout:
 * helpRow walks it to find the row below the last section. All tables are constant, so nothing
 * here changes at run time.
 */
#include "app/ui/OptionRows.h"

#include <algorithm>
#include <array>

namespace OptionRows {

namespace {

using W = Widget;

constexpr Row kView[] = {{0, "Width", W::Text, 4}, {1, "Height", W::Text, 4}};
constexpr Row kDefaultImage[] = {
    {2, "Width", W::Text, 4}, {3, "Height", W::Text, 4}, {4, "Background", W::Color, 3}};
// Has no label text, like the font and palette rows; helpRow gives such name sections less height
// than labelled ones.
constexpr Row kSkinRow[] = {{kSkin, nullptr, W::Name, 15}};
constexpr Row kFontRow[] = {{kFont, nullptr, W::Name, 15}};
constexpr Row kPaletteRow[] = {{kPalette, nullptr, W::Name, 15}};
constexpr Row kCanvas[] = {{8, "Scroll Rate", W::Text, 4},
                           {9, "Grid Resolution", W::Text, 4},
                           {kGridGlyph, "Grid Glyph", W::Glyph, 3},
                           {11, "Grid Overlay", W::YesNo, 3}};
// The continuation labels start with fifteen spaces so that their dash stands under the first one.
constexpr Row kEditing[] = {
    {12, "Shift Interval - H", W::Text, 4}, {13, "               - S", W::Text, 4},
    {14, "               - V", W::Text, 4}, {15, "Oval from Center", W::YesNo, 3},
    {16, "Paste-flip ASCII", W::YesNo, 3},  {kUndoHistory, "Undo History", W::Text, 5},
    {18, "Autosave Frequency", W::Text, 4}, {kHalfBlockMode, "Half-block Mode", W::YesNo, 3},
    {kSymmetryMode, "Symmetry (0-3)", W::Text, 2}};
constexpr Row kBehavior[] = {{19, "Selected Glyph ID", W::YesNo, 3},
                             {20, "Glyph ID Duration", W::Text, 4},
                             {21, "Message Duration", W::Text, 4},
                             {22, "Confirm Unsaved", W::YesNo, 3}};
constexpr Row kBrowser[] = {{23, "Scroll Rate", W::Text, 4}, {kImageFolder, "Image Folder", W::Path, 17}};
constexpr Row kProgram[] = {{24, "Check Version", W::YesNo, 3},
                            {kFpsCap, "FPS Cap", W::Text, 4},
                            {kRecoveryDelay, "Recovery Delay", W::Text, 4},
                            {kAnsOutputColors, "ANSI Colors", W::Text, 4},
                            {kAnsOutputUTF8, "ANSI as UTF-8", W::YesNo, 3}};

// The order is the order down the screen, since helpRow adds up heights from first to last. The
// array size has to grow with an added section.
constexpr std::array<Section, 10> kSections = {{
    {"View", kView},
    {"Default Image", kDefaultImage},
    {"Skin", kSkinRow},
    {"Font", kFontRow},
    {"Palette", kPaletteRow},
    {"Canvas", kCanvas},
    {"Editing", kEditing},
    {"Behavior", kBehavior},
    {"Browser", kBrowser},
    {"Program", kProgram},
}};

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const Section> sections() { return kSections; }

int helpRow() {
    // Each section is its title row, a row, its label rows (the last beside the bottom line) and a
    // blank row; a name section only its title and its bottom line.
    int y = kFirstTitleRow;
    // Overwritten for every section, so the value left after the loop belongs to the last one.
    int below = y;
    for (const Section& section : kSections) {
        const int n = section.labelRows();
        // With three label rows and the title at row 10, the row below is 15 and the next title is
        // at 16. Without label rows both are 12.
        below = y + (n > 0 ? n + 2 : 2);
        y += n > 0 ? n + 3 : 2;
    }
    // The fixed row is a minimum; taller sections push the result further down.
    return std::max(kHelpRow, below);
}

std::optional<int> limitValue(int key, int read, const Limits& limits) {
    // The desktop bound gives way to the minimum: a window narrower than the minimum cannot be asked for.
    const auto atMost = [](int v, int bound) { return bound > 0 ? std::min(v, bound) : v; };
    switch (key) {
        case kCanvasWidth:
            // A read of 200 with a bound of 120 gives 120; with a bound of 30 it gives 42, as the
            // minimum is applied last. A bound of zero or less means no upper limit, so 200 stays.
            return std::max(42, atMost(read, limits.maxCanvasWidth));
        case kCanvasHeight:
            return std::max(60, atMost(read, limits.maxCanvasHeight));
        case 2:
        case 3:
            return std::clamp(read, 1, 2500);
        case 8:
        case 9:
        case 12:
        case 13:
        case 14:
        case 23:
            // These rates, intervals and the grid resolution cannot be zero; zero and negative
            // input becomes 1.
            return std::max(1, read);
        case kUndoHistory:
        case 18:
        case 20:
        case 21:
            // Zero is accepted here, unlike in the group above; only negative input is raised.
            return std::max(0, read);
        case kFpsCap:
            return std::max(30, read);
        case kRecoveryDelay:
            return std::clamp(read, 0, 600);
        case kSymmetryMode:
            // Clamps to the nearest mode, so 7 becomes 3, whereas symmetryFrom would turn 7 into
            // Off.
            return std::clamp(read, 0, 3);
        case kAnsOutputColors:
            // Only 256 and 24 are kept; 8 or 100, for example, becomes 16.
            return read == 256 || read == 24 ? read : 16;
        default:
            // An empty result means the key has no numeric limit, as for the background colour (4)
            // or a yes/no row such as 11.
            return std::nullopt;
    }
}

}  // namespace OptionRows
