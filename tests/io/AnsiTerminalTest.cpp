// A real terminal emulator (libvterm) is the judge of the terminal exports: our file is fed to a screen
// exactly as wide as the image, and every cell of the screen must hold the image cell's character and
// colours: the exact colour in 24-bit output, the xterm entry or the ANSI colour the dialect holds
// otherwise, and the terminal's own background for a transparent back.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/io/AnsiDialects.h"
#include "app/io/TextModeColors.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

struct VTermFree {
    void operator()(VTerm* vt) const { vterm_free(vt); }
};

// Glyph g -> code point: ASCII as itself, the rest box drawing and blocks, all one cell wide.
std::vector<std::uint32_t> codePoints() {
    std::vector<std::uint32_t> table(256);
    for (std::uint32_t g = 0; g < 256; ++g) table[g] = g >= 33 && g < 127 ? g : 0x2500 + g % 0xA0;
    table[32] = 32;
    return table;
}

// Cells of every kind: random colours (some of them xterm or ANSI entries), transparent backs,
// a row that ends in transparent spaces, glyphs of every number.
CellImage sampleImage(int w, int h) {
    std::mt19937 rng(17);
    CellImage image(w, h);
    for (CellImageCell& c : image.cells) {
        c.glyph = static_cast<std::int32_t>(rng() % 256);
        const auto pick = [&rng]() {
            switch (rng() % 4) {
                case 0: return xtermColor(static_cast<int>(rng() % 256));
                case 1: return kPcColors[rng() % 16];
                default: return XColor(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256), static_cast<int>(rng() % 256));
            }
        };
        c.fore = pick();
        c.back = rng() % 7 == 0 ? colorKey : pick();
    }
    for (int x = w - 6; x < w; ++x) image.at(x, 1) = CellImageCell{32, colorWhite, colorKey};
    return image;
}

struct DialectCase {
    const char* name;
    AnsiColors colors;
};

class AnsiTerminal : public ::testing::TestWithParam<DialectCase> {};

TEST_P(AnsiTerminal, EveryCellShowsTheImagesCharacterAndColours) {
    const AnsiColors colors = GetParam().colors;
    // Wider than 80 columns: nothing may rely on a wrap.
    const CellImage image = sampleImage(83, 6);
    AnsiDialectSettings settings;
    settings.colors = colors;
    settings.utf8 = true;
    settings.codePoints = codePoints();
    const ExportText text = encodeAnsiDialect(image, settings);
    ASSERT_TRUE(text.ok()) << text.refusal;

    // One row more than the image, so the last line end does not scroll the first row away.
    std::unique_ptr<VTerm, VTermFree> vt(vterm_new(image.height + 1, image.width));
    vterm_set_utf8(vt.get(), 1);
    VTermScreen* screen = vterm_obtain_screen(vt.get());
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt.get(), text.bytes.data(), text.bytes.size());

    XColor ansi[16];
    for (int i = 0; i < 16; ++i) ansi[i] = xtermColor(i);
    int faults = 0;
    for (int y = 0; y < image.height && faults < 10; ++y) {
        for (int x = 0; x < image.width && faults < 10; ++x) {
            const CellImageCell& c = image.at(x, y);
            VTermScreenCell cell;
            ASSERT_TRUE(vterm_screen_get_cell(screen, VTermPos{y, x}, &cell));
            const std::uint32_t want = settings.codePoints[static_cast<std::size_t>(c.glyph)];
            const std::uint32_t got = cell.chars[0] == 0 ? 32 : cell.chars[0];
            const auto colorOk = [&](const VTermColor& v, const XColor& ours, bool back) {
                if (back && ours == colorKey) return VTERM_COLOR_IS_DEFAULT_BG(&v);
                switch (colors) {
                    case AnsiColors::TrueColor:
                        return VTERM_COLOR_IS_RGB(&v) && XColor(v.rgb.red, v.rgb.green, v.rgb.blue) == ours;
                    case AnsiColors::Xterm256:
                        return VTERM_COLOR_IS_INDEXED(&v) && v.indexed.idx == nearestXtermIndex(ours);
                    case AnsiColors::Sixteen:
                        return VTERM_COLOR_IS_INDEXED(&v) && v.indexed.idx == nearestColorIndex(ours, ansi);
                }
                return false;
            };
            const bool ok = got == want && colorOk(cell.bg, c.back, true) && (want == 32 || colorOk(cell.fg, c.fore, false));
            if (!ok) {
                ++faults;
                ADD_FAILURE() << "cell " << x << "," << y << ": char " << got << " (ours " << want << "), fore "
                              << c.fore.toBraceText() << ", back " << c.back.toBraceText();
            }
        }
    }
    // The row after the image is untouched: no wrap spilled into it.
    for (int x = 0; x < image.width; ++x) {
        VTermScreenCell cell;
        ASSERT_TRUE(vterm_screen_get_cell(screen, VTermPos{image.height, x}, &cell));
        EXPECT_EQ(cell.chars[0], 0u) << "column " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AnsiTerminal, ::testing::Values(
    DialectCase{"TrueColor", AnsiColors::TrueColor},
    DialectCase{"Xterm256", AnsiColors::Xterm256},
    DialectCase{"Sixteen", AnsiColors::Sixteen}),
    caseName<DialectCase>);

}  // namespace
