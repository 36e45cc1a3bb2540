/*
 * Feeds byte strings to parseAnsi and small cell images to encodeAnsi and exportAns, then compares
 * the resulting cells, bytes, file, message line and log text with expected values. Most checks
 * are tables: a struct holds one input with its expected result, a parameterised test runs it, and
 * the name field becomes the test's suffix. The import part comes first, then the export part, and
 * the round trips at the end join the two by importing what was just encoded. Each test opens a
 * ScopedLog before it calls the code, so that the log lines it inspects are those of its own
 * calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/io/AnsiFormat.h"
#include "app/io/Sauce.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/io/AnsiTestSupport.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"

using namespace ansitest;

namespace {

// ---- Import ----

struct ImportCase {
    // Becomes the test's suffix through the lambda that closes the table, so it has to be unique
    // within the table and made of letters, digits or underscores, as GoogleTest demands.
    const char* name;
    std::string bytes;
    // The exact height expected. It also bounds text, whose entries are read as rows 0, 1, 2 and
    // so on, so text must not hold more entries than this.
    int rows;
    // Rows of the result as text ("." for a blank cell), compared up to each string's length.
    std::vector<std::string> text;
    // Cells whose colours are checked: x, y, fore, back.
    std::vector<ColoredCell> colored;
};

class AnsiImportCases : public ::testing::TestWithParam<ImportCase> {};

// Imports for a font of 256 glyphs and checks the size first, with ASSERT, because the row and
// cell lookups below index the image by coordinates taken from the table.
TEST_P(AnsiImportCases, Cells) {
    ScopedLog log;
    const ImportCase& c = GetParam();
    AnsiImport out;
    ASSERT_EQ(parseAnsi(c.bytes, "test.ans", 256, out), AnsiParse::Imported);
    ASSERT_EQ(out.image.width, 80);
    ASSERT_EQ(out.image.height, c.rows);
    for (std::size_t y = 0; y < c.text.size(); ++y) {
        // Just the listed prefix is compared, so a trailing "." is what proves that the text ends
        // there: "x." demands a blank cell at column 1, while "q" alone says nothing about the
        // cells after it.
        EXPECT_EQ(rowText(out.image, static_cast<int>(y)).substr(0, c.text[y].size()), c.text[y])
            << "row " << y;
    }
    for (const ColoredCell& cell : c.colored) {
        const CellImageCell& got = out.image.at(cell.x, cell.y);
        EXPECT_EQ(got.fore, cell.fore) << "fore of " << cell.x << "," << cell.y;
        EXPECT_EQ(got.back, cell.back) << "back of " << cell.x << "," << cell.y;
    }
    // A byte is at most 255 and the font has 256 glyphs, so no input in this table may raise the
    // flag.
    EXPECT_FALSE(out.outOfRangeGlyphs);
}

// A cell no glyph was written to is black on black, whereas a glyph typed before any colour code
// is gray on black. The tables use this to tell the two apart: in HundredBytesWrap, column 19 of
// row 1 holds the last w and is gray, column 20 is untouched and black.
const XColor kBlack(0, 0, 0);
const XColor kGray(170, 170, 170);

// Some rows traced. 74 glyphs and a move of 6 reach column 80, one past the last, so A lands at
// the start of row 1. In CursorBackAndUp, X overwrites column 1 after the move back from 3, and
// the row entered by the line end adds no height because nothing was typed there. A tab adds 8 to
// the column, from 1 to 9, and does not go to a tab stop. In ResetForms, 0;40;30 counts as a
// reset, so d is gray although its last code names black.
INSTANTIATE_TEST_SUITE_P(
    Table, AnsiImportCases,
    ::testing::Values(
        ImportCase{"BrightRedLetter",
                   "\x1b[1;31mA",
                   1,
                   {"A" + std::string(79, '.')},
                   {{0, 0, XColor(255, 85, 85), kBlack}, {1, 0, kBlack, kBlack}, {79, 0, kBlack, kBlack}}},
        ImportCase{"BlueBackground", "\x1b[44mx", 1, {"x."}, {{0, 0, kGray, XColor(0, 0, 170)}}},
        ImportCase{"CursorForwardFive", "\x1b[5Cz", 1, {".....z."}, {{0, 0, kBlack, kBlack}}},
        // Without a number the move is one cell; a move past the last column wraps as a glyph there would.
        ImportCase{"CursorForwardWithoutNumber", "\x1b[Cz\x1b[0Cy", 1, {".z.y."}, {}},
        ImportCase{"CursorForwardPastTheLastColumnWraps", "ab\x1b[500Cz\r\nq", 3, {"ab.", "z.", "q."}, {}},
        ImportCase{"CursorForwardOntoTheLastColumnWraps",
                   std::string(74, 'g') + "\x1b[6CAB",
                   2,
                   {std::string(74, 'g') + "......", "AB."},
                   {}},
        ImportCase{"HundredBytesWrap",
                   std::string(100, 'w'),
                   2,
                   {std::string(80, 'w'), std::string(20, 'w') + "."},
                   {{19, 1, kGray, kBlack}, {20, 1, kBlack, kBlack}}},
        // The wrap after the 80th cell and the line end both move down: a blank row between.
        ImportCase{"ExactlyEightyThenLineEnd",
                   std::string(80, 'e') + "\r\nf",
                   3,
                   {std::string(80, 'e'), "..", "f."},
                   {}},
        ImportCase{"LoneCarriageReturnIsNoGlyph", "ab\rc", 1, {"abc."}, {}},
        ImportCase{"TabMovesEightCells", "a\tb", 1, {"a........b."}, {}},
        ImportCase{"CursorBackAndUp", "abc\x1b[2DX\r\n\x1b[Aq", 1, {"qXc."}, {}},
        ImportCase{"SavedCursorRestored", "\x1b[sab\x1b[uX", 1, {"Xb."}, {}},
        ImportCase{
            "OscHyperlinkSkippedWhole", "a\x1b]8;;http://x.y/\x07link\x1b]8;;\x1b\\b", 1, {"alinkb."}, {}},
        ImportCase{"OtherEscapesSkipped",
                   "a\x1b(Bb\x1b"
                   "7c\x1bPq#0\x1b\\d",
                   1,
                   {"abcd."},
                   {}},
        ImportCase{"LineFeedOnly", "ab\ncd\n", 2, {"ab.", "cd."}, {}},
        ImportCase{"EmptyLinesAreBlankRows", "\n\nx\n\n", 4, {"..", "..", "x.", ".."}, {}},
        ImportCase{"SubEndsThePictureAndSauceIsNotRead",
                   "ab\r\ncd\r\n\x1aSAUCE00 title \x1b[2J",
                   2,
                   {"ab.", "cd."},
                   {}},
        ImportCase{"SubMidLineKeepsThatRow", "ab\r\ncd\x1a", 2, {"ab.", "cd."}, {}},
        ImportCase{"BrightStaysAcrossLines",
                   "\x1b[1;32mA\r\nB\x1b[0mC",
                   2,
                   {"A.", "BC."},
                   {{0, 0, XColor(85, 255, 85), kBlack},
                    {0, 1, XColor(85, 255, 85), kBlack},
                    {1, 1, kGray, kBlack}}},
        ImportCase{"BrightNeverReachesTheBackground",
                   "\x1b[1;33;45mq",
                   1,
                   {"q"},
                   {{0, 0, XColor(255, 255, 85), XColor(170, 0, 170)}}},
        ImportCase{"ResetForms",
                   "\x1b[31;44ma\x1b[mb\x1b[31;44mc\x1b[0;40;30md\x1b[1;31me\x1b[0mf",
                   1,
                   {"abcdef"},
                   {{0, 0, XColor(170, 0, 0), XColor(0, 0, 170)},
                    {1, 0, kGray, kBlack},
                    {3, 0, kGray, kBlack},
                    {5, 0, kGray, kBlack}}},
        ImportCase{"DefaultColors",
                   "\x1b[31;44m\x1b[39ma\x1b[49mb\x1b[32;46m\x1b[38;48mc",
                   1,
                   {"abc"},
                   {{0, 0, kGray, XColor(0, 0, 170)}, {1, 0, kGray, kBlack}, {2, 0, kGray, kBlack}}},
        ImportCase{"SpacesKeepTheirColours", "\x1b[41m  x", 1, {"  x."}, {{0, 0, kGray, XColor(170, 0, 0)}}},
        ImportCase{"IgnoredCommands", "a\x1b[=3hb\x1b[Kc\x1b[?25lD\x1b[5n", 1, {"abcD."}, {}},
        ImportCase{"BrightCodes",
                   "\x1b[91;104mA\x1b[39;49mB\x1b[97mC\x1b[37mD",
                   1,
                   {"ABCD"},
                   {{0, 0, XColor(255, 85, 85), XColor(85, 85, 255)},
                    {1, 0, kGray, kBlack},
                    {2, 0, XColor(255, 255, 255), kBlack},
                    {3, 0, kGray, kBlack}}},
        ImportCase{"BoldOffAndBlinkWithoutIce",
                   "\x1b[1;31ma\x1b[22mb\x1b[5;42mc",
                   1,
                   {"abc"},
                   {{0, 0, XColor(255, 85, 85), kBlack},
                    {1, 0, XColor(170, 0, 0), kBlack},
                    {2, 0, XColor(170, 0, 0), XColor(0, 170, 0)}}},
        ImportCase{"HighBytesAreGlyphs", "\xb0\xdb", 1, {"\xb0\xdb."}, {}},
        // The editors' way of filling column 80 without a wrap: up, then 79 right on the fresh row.
        ImportCase{"CursorUpToLastColumn",
                   std::string(80, 'a') + "\x1b[A\x1b[79Cz",
                   1,
                   {std::string(79, 'a') + "z"},
                   {}},
        ImportCase{"LongCursorForwardRuns",
                   "\x1b[35Ca\x1b[40Cb\r\n\x1b[79Cc",
                   2,
                   {std::string(35, '.') + "a" + std::string(40, '.') + "b...", std::string(79, '.') + "c"},
                   {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct RefusalCase {
    const char* name;
    std::string bytes;
    AnsiParse result;
    std::string logged;  // a log line of the result
};

class AnsiImportRefusals : public ::testing::TestWithParam<RefusalCase> {};

// The name passed in is repeated in the TooManyRows message, so the path here and the one in that
// row have to stay the same.
TEST_P(AnsiImportRefusals, LoggedWithReason) {
    ScopedLog log;
    AnsiImport out;
    out.image.width = 7;  // untouched on refusal
    EXPECT_EQ(parseAnsi(GetParam().bytes, "images/x.ans", 256, out), GetParam().result);
    EXPECT_EQ(out.image.width, 7);
    EXPECT_TRUE(logContains(log.log(), GetParam().logged)) << lastLines(log.log());
}

// ScreenClear has ordinary text before the clear, which does not save it: the whole file is
// refused. The literal of SubFirst is split in two because a hex escape takes in every hex digit
// that follows, and a, b and c are hex digits.
INSTANTIATE_TEST_SUITE_P(
    Table, AnsiImportRefusals,
    ::testing::Values(
        RefusalCase{"ScreenClear", "ab\r\n\x1b[2Jcd", AnsiParse::Animated,
                    "WARNING: Suspected animated .ans file, aborting | CPathButton::initAnsImport()"},
        RefusalCase{"CursorPlacement", "\x1b[1;1Hx", AnsiParse::Animated,
                    "WARNING: Suspected animated .ans file, aborting | CPathButton::initAnsImport()"},
        RefusalCase{"EmptyFile", "", AnsiParse::Empty,
                    "ERROR: File empty, ignoring | CPathButton::initAnsImport()"},
        RefusalCase{"SubFirst",
                    "\x1a"
                    "abc",
                    AnsiParse::Empty, "ERROR: File empty, ignoring | CPathButton::initAnsImport()"},
        RefusalCase{"TooManyRows",
                    [] {
                        std::string s;
                        for (int i = 0; i < 1000000; ++i) s += "a\n";
                        return s;
                    }(),
                    AnsiParse::TooLarge,
                    "ERROR: Image taller than 2500 rows, ignoring: images/x.ans (line 2501) | "
                    "CPathButton::initAnsImport()"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Five codes are ignored here: 5, ?, 7, 5 again and the command [3z. The summary counts each
// occurrence but lists a repeated code once, hence four names for a count of 5. The 22 and 31
// around the ? are valid and still take effect.
TEST(AnsiImportMessages, IgnoredCodesGiveOneSummaryWarning) {
    ScopedLog log;
    AnsiImport out;
    ASSERT_EQ(parseAnsi("a\x1b[5mb\x1b[22;?;31mc\x1b[7m\x1b[5m\x1b[3z\r\nde\x1b[31", "t.ans", 256, out),
              AnsiParse::Imported);
    EXPECT_EQ(rowText(out.image, 0).substr(0, 4), "abc.");
    EXPECT_EQ(out.image.at(2, 0).fore, XColor(170, 0, 0));  // the good piece after the bad ones applies
    EXPECT_EQ(rowText(out.image, 1).substr(0, 3), "de.");
    // One line for the summary and one for the sequence cut off by the end of the input. The
    // unfinished sequence is logged as an error, yet the picture is still imported.
    EXPECT_EQ(log->count(), 2u) << lastLines(log.log());
    EXPECT_TRUE(logContains(log.log(),
                            "WARNING: 5 escape codes ignored in t.ans (5, ?, 7, [3z) | "
                            "CPathButton::initAnsImport()"))
        << lastLines(log.log());
    EXPECT_TRUE(logContains(log.log(),
                            "ERROR: Incomplete command at line 2 character 2 | "
                            "CPathButton::initAnsImport()"));
}

TEST(AnsiImportMessages, RepeatedFaultsAreCountedNotLoggedEachTime) {
    ScopedLog log;
    std::string bytes;
    // Each round adds two ignored codes, 5 and one of 200 to 219, so 100000 rounds give a count of
    // 200000 with 21 different codes. The message lists the first eight, 5 and 200 to 206, and
    // ends in dots, which keeps its length bounded however many codes there are.
    for (int i = 0; i < 100000; ++i) bytes += "\x1b[5m\x1b[" + std::to_string(200 + i % 20) + "m";
    AnsiImport out;
    ASSERT_EQ(parseAnsi(bytes + "x", "t.ans", 256, out), AnsiParse::Imported);
    EXPECT_EQ(log->count(), 1u) << lastLines(log.log());
    EXPECT_TRUE(logContains(log.log(),
                            "WARNING: 200000 escape codes ignored in t.ans (5, 200, 201, 202, 203, 204, "
                            "205, 206, ...) | CPathButton::initAnsImport()"))
        << lastLines(log.log());
}

// 0xc8 is 200, beyond a font of 160 glyphs. The import still succeeds: the cell reads as blank,
// the z after it stays in column 2, and the flag tells the caller that something was replaced.
TEST(AnsiImportMessages, GlyphsBeyondTheFontsBecomeSpaces) {
    ScopedLog log;
    AnsiImport out;
    ASSERT_EQ(parseAnsi("a\xc8z", "t.ans", 160, out), AnsiParse::Imported);
    EXPECT_TRUE(out.outOfRangeGlyphs);
    EXPECT_EQ(rowText(out.image, 0).substr(0, 3), "a.z");
}

struct FontEdgeCase {
    const char* name;
    int glyphCount;  // of the font the picture is imported for
    unsigned char byte;
    bool kept;  // else a space, and the image flagged
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FontEdgeCase. Without it the parameter would be printed as a dump of the struct's raw bytes,
// pointer included.
void PrintTo(const FontEdgeCase& c, std::ostream* os) { *os << c.name; }

class AnsiImportFontEdge : public ::testing::TestWithParam<FontEdgeCase> {};

// The last glyph of the font is kept as it is; the byte one past it is the first one the font lacks.
TEST_P(AnsiImportFontEdge, LastGlyphKeptNextOneFlagged) {
    ScopedLog log;
    AnsiImport out;
    // The first piece is made a std::string because adding a char to a plain literal would move
    // the pointer instead of appending.
    const std::string bytes = std::string("a") + static_cast<char>(GetParam().byte) + "z";
    ASSERT_EQ(parseAnsi(bytes, "t.ans", GetParam().glyphCount, out), AnsiParse::Imported);
    // The glyph is compared with the unsigned byte, so 0xFF has to come back as 255; a
    // sign-extended char would give -1 and fail the LastOf256 row.
    EXPECT_EQ(out.image.at(1, 0).glyph, GetParam().kept ? GetParam().byte : 32);
    EXPECT_EQ(out.outOfRangeGlyphs, !GetParam().kept);
    EXPECT_EQ(out.image.at(0, 0).glyph, 'a');
    EXPECT_EQ(out.image.at(2, 0).glyph, 'z');
}

// Glyph numbers start at 0, so the last glyph of a font of 160 is 159, or 0x9F, and 0xA0 is the
// first one missing. There is no such partner for 256, since no byte reaches that value.
INSTANTIATE_TEST_SUITE_P(Table, AnsiImportFontEdge,
                         ::testing::Values(FontEdgeCase{"LastOf160", 160, 0x9F, true},
                                           FontEdgeCase{"OnePast160", 160, 0xA0, false},
                                           FontEdgeCase{"LastOf128", 128, 0x7F, true},
                                           FontEdgeCase{"OnePast128", 128, 0x80, false},
                                           FontEdgeCase{"LastOf256", 256, 0xFF, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(AnsiImportMessages, OversizedInputIsRefusedUnread) {
    ScopedLog log;
    AnsiImport out;
    const std::string huge(kMaxAnsiBytes + 1, 'a');
    EXPECT_EQ(parseAnsi(huge, "big.ans", 256, out), AnsiParse::TooLarge);
    // The result alone would not show which limit applied: 16777217 glyphs at 80 to a row are also
    // far more than 2500 rows, which gives TooLarge as well. The log line tells that the byte
    // count was the reason.
    EXPECT_TRUE(logContains(log.log(),
                            "ERROR: File too large to import: big.ans (16777217 bytes, at most "
                            "16777216) | CPathButton::initAnsImport()"));
}

// Random input weighted towards escape sequences, line ends and SUB, with whole colour sequences among
// the pieces: whatever comes, the result is 80 cells wide and every cell is a space or a byte of the
// input, in one of the sixteen colours. Most inputs must import, in many colours, or the loop would
// check nothing.
TEST(AnsiImportMessages, RandomInputStaysInBounds) {
    ScopedLog log;
    // Repeating a character raises its odds: ESC and [ stand here three times each among 34
    // characters. The NUL is appended separately because a literal converted to std::string ends
    // at its first NUL.
    const std::string alphabet = std::string("\x1b\x1b\x1b[[[;;0123456789ACmHJsu\r\n\n\x1a xy\xdb") + '\0';
    // The last two are cut short on purpose of the mix: whatever is picked next completes them, as
    // a digit and an m would, or breaks them.
    const std::vector<std::string> sequences{"\x1b[31m", "\x1b[1;32m", "\x1b[45m", "\x1b[0m", "\x1b[1;3", "\x1b[4"};
    // A fixed seed, so that each run sees the same inputs and a failure can be repeated.
    std::uint32_t state = 99;
    // A linear congruential generator on 32 bits, where overflow simply wraps. The low 8 bits are
    // dropped because in such a generator they repeat after short periods, which the remainders
    // taken below would show. From 99 the first state is 1873839200 and the first value 7319684,
    // so round 0 is built from 7319684 % 600 = 284 pieces.
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    const auto known = [](const XColor& k) {
        for (int i = 0; i < 8; ++i) {
            if (k == kAnsiNormalColors[static_cast<std::size_t>(i)] ||
                k == kAnsiBrightColors[static_cast<std::size_t>(i)])
                return true;
        }
        return false;
    };
    constexpr int kRounds = 3000;
    int imported = 0;
    int multiRow = 0;
    std::set<int> glyphs;
    std::set<std::uint32_t> colours;
    for (int round = 0; round < kRounds; ++round) {
        std::string bytes;
        for (std::uint32_t n = next() % 600; n > 0; --n) {
            // One index over both lists: 0 to 33 picks a single character, 34 to 39 a sequence.
            // With 40 choices, about 15 in 100 picks are whole colour sequences.
            const std::uint32_t pick = next() % (alphabet.size() + sequences.size());
            if (pick < alphabet.size()) {
                bytes += alphabet[pick];
            } else {
                bytes += sequences[pick - alphabet.size()];
            }
        }
        AnsiImport out;
        // Refusals are expected here, as a random cursor placement, screen clear or early SUB is
        // enough for one. The counts after the loop make sure that they do not take over.
        if (parseAnsi(bytes, "random.ans", 256, out) != AnsiParse::Imported) continue;
        ++imported;
        multiRow += out.image.height > 1;
        ASSERT_EQ(out.image.width, 80);
        ASSERT_GE(out.image.height, 1);
        // The cells lie in one flat vector, so its size has to match width times height exactly
        // for the loop over it to cover the picture.
        ASSERT_EQ(out.image.cells.size(), static_cast<std::size_t>(80 * out.image.height));
        for (const CellImageCell& c : out.image.cells) {
            // A space passes without a search because cells that no byte was written to hold glyph
            // 32, whether or not the input contains a space.
            ASSERT_TRUE(c.glyph == 32 || bytes.find(static_cast<char>(c.glyph)) != std::string::npos)
                << "glyph " << c.glyph << " in " << printable(bytes);
            ASSERT_TRUE(known(c.fore) && known(c.back)) << printable(bytes);
            glyphs.insert(c.glyph);
            // Packs a colour into one number, red in bits 16 to 23, green in 8 to 15 and blue
            // below, so that the set counts distinct colours.
            for (const XColor& k : {c.fore, c.back}) colours.insert(static_cast<std::uint32_t>(k.r) << 16 | k.g << 8 | k.b);
        }
    }
    // More than 1000 of the 3000 inputs must import, and more than 300 of them with at least two
    // rows, or the checks inside the loop have seen too little.
    EXPECT_GT(imported, kRounds / 3);
    EXPECT_GT(multiRow, kRounds / 10);
    // The digit and the m matter most: they are also parts of colour sequences, and must still
    // come through as glyphs when they stand outside one.
    for (const int g : {int{'x'}, int{'y'}, 0xdb, int{'0'}, int{'m'}}) EXPECT_EQ(glyphs.count(g), 1u) << "glyph " << g << " never imported";
    EXPECT_GE(colours.size(), 8u) << "the colour sequences never took effect";
}

// ---- Export ----

struct ExportCase {
    const char* name;
    std::vector<PlacedCell> cells;  // on an 80 x rows image of blank cells (space, black on black)
    int rows;
    // Makes the encoder write runs of blanks as spaces instead of cursor-forward sequences.
    bool noCursorShift;
    std::string body;  // what follows the three opening sequences
};

class AnsiExportCases : public ::testing::TestWithParam<ExportCase> {};

// The whole output is compared, not a prefix, so these pictures also have to end without a SAUCE
// record. Both sides pass through printable so that a mismatch can be read despite the control
// bytes.
TEST_P(AnsiExportCases, Bytes) {
    ScopedLog log;
    const ExportCase& c = GetParam();
    const CellImage image = blankImage(c.rows, c.cells);
    AnsiExportSettings settings = standardPalette();
    settings.noCursorShift = c.noCursorShift;
    EXPECT_EQ(printable(encodeAnsi(image, settings)),
              printable(std::string("\x1b[s\x1b[0m\x1b[=3h") + c.body));
}

// The export tables name the colours by their codes: this one, the same value as kGray, is written
// as 37, and kBrightWhite as 1 with 37.
const XColor kWhite(170, 170, 170);
const XColor kBrightWhite(255, 255, 255);
const XColor kBlue(0, 0, 170);

// "a", n spaces typed in the same colour, "b".
std::vector<PlacedCell> spaced(int n) {
    // The b goes to column n + 1, so spaced(6) has a at 0, spaces at 1 to 6 and b at 7. The spaces
    // carry the text's colour, unlike the black on black cells they replace.
    std::vector<PlacedCell> cells{{0, 0, 'a', kWhite, kBlack}, {n + 1, 0, 'b', kWhite, kBlack}};
    for (int x = 1; x <= n; ++x) cells.push_back({x, 0, ' ', kWhite, kBlack});
    return cells;
}

// The switch from spaces to a move lies between 5 and 6 blanks. In RunStopsAtAColouredBlank,
// columns 1 to 7 make a move of 7, and the blue cell at 8 must be typed, as a move would not paint
// it. In BrightThenNormal, bright is left through a reset, after which 37 is named again but 40 is
// not, since the reset already gives black. A picture row filled to column 79 gets no line end of
// its own. Glyph 321 is written as 321 - 256 = 65, the letter A.
INSTANTIATE_TEST_SUITE_P(
    Table, AnsiExportCases,
    ::testing::Values(
        ExportCase{"HiThenNothing",
                   {{0, 0, 'H', kWhite, kBlack}, {1, 0, 'i', kWhite, kBlack}},
                   1,
                   false,
                   "\x1b[37;40mHi\r\n"},
        ExportCase{"FiveBlanksAreSpaces", spaced(5), 1, false, "\x1b[37;40ma     b\r\n"},
        ExportCase{"SixBlanksAreACursorMove", spaced(6), 1, false, "\x1b[37;40ma\x1b[6Cb\r\n"},
        ExportCase{"NoCursorShiftWritesSpaces", spaced(6), 1, true, "\x1b[37;40ma      b\r\n"},
        ExportCase{"RunStopsAtAColouredBlank",
                   {{0, 0, 'a', kWhite, kBlack}, {8, 0, ' ', kWhite, kBlue}, {9, 0, 'b', kWhite, kBlack}},
                   1,
                   false,
                   "\x1b[37;40ma\x1b[7C\x1b[44m \x1b[40mb\r\n"},
        ExportCase{
            "BrightThenNormal",
            {{0, 0, 'A', kWhite, kBlack}, {1, 0, 'B', kBrightWhite, kBlack}, {2, 0, 'C', kWhite, kBlack}},
            1,
            false,
            "\x1b[37;40mA\x1b[1mB\x1b[0;37mC\r\n"},
        // A reset leaves a terminal's default foreground: black must be named again after it.
        ExportCase{"BlackAfterAReset",
                   {{0, 0, 'A', XColor(85, 85, 85), kBlue}, {1, 0, 'B', kBlack, kBlue}},
                   1,
                   false,
                   "\x1b[1;30;44mA\x1b[0;30;44mB\r\n"},
        ExportCase{
            "ContentOnlyInTheLastColumn", {{79, 0, 'z', kWhite, kBlack}}, 1, false, "\x1b[79C\x1b[37;40mz"},
        ExportCase{
            "BlankRowsAreLineBreaks", {{0, 1, 'x', kWhite, kBlack}}, 3, false, "\r\n\x1b[37;40mx\r\n\r\n"},
        // After a full row the cursor has wrapped by itself; a move first keeps a blank row below it.
        ExportCase{"BlankRowAfterAFullRow",
                   {{79, 0, 'z', kWhite, kBlack}, {0, 2, 'y', kWhite, kBlack}},
                   3,
                   false,
                   "\x1b[79C\x1b[37;40mz\x1b[1C\r\ny\r\n"},
        ExportCase{"BlankRowAfterAFullRowWithoutCursorMoves",
                   {{79, 0, 'z', kWhite, kBlue}, {0, 2, 'y', kWhite, kBlack}},
                   3,
                   true,
                   "\x1b[30;40m" + std::string(79, ' ') + "\x1b[37;44mz\x1b[30;40m \r\n\x1b[37my\r\n"},
        ExportCase{"LineFeedGlyphIsWrittenAsCrLf",
                   {{0, 0, 10, kWhite, kBlack}, {1, 0, 'q', kWhite, kBlack}},
                   1,
                   false,
                   "\x1b[37;40m\r\nq\r\n"},
        ExportCase{"GlyphsModulo256", {{0, 0, 321, kWhite, kBlack}}, 1, false, "\x1b[37;40mA\r\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(AnsiExportColors, NearestColourAndIceBackgroundsAreWrittenAndLogged) {
    ScopedLog log;
    // A colour outside the ANSI rows is the nearest entry; a bright background is blink under the iCE flag.
    const CellImage image = blankImage(1, {{0, 0, 'a', XColor(1, 2, 3), XColor(255, 85, 85)}});
    // Black is 30 and the bright red background becomes 41 with 5 for blink, so the picture alone
    // would read as dark red. The iCE flag in the SAUCE record is what gives 5 its other meaning.
    const std::string bytes = encodeAnsi(image, standardPalette());
    const std::string picture = "\x1b[s\x1b[0m\x1b[=3h\x1b[5;30;41ma\r\n";
    EXPECT_EQ(printable(bytes.substr(0, picture.size())), printable(picture));
    const std::optional<SauceParse> sauce = parseSauce(bytes);
    ASSERT_TRUE(sauce.has_value());
    // The content has to end exactly where the picture does, so that nothing of the record is
    // counted as picture.
    EXPECT_EQ(sauce->contentLength, picture.size());
    EXPECT_TRUE(sauce->record.iceColors());
    // The first two numbers of the record are the picture's width and height, 80 columns and 1
    // row.
    EXPECT_EQ(sauce->record.tInfo[0], 80);
    EXPECT_EQ(sauce->record.tInfo[1], 1);
    EXPECT_TRUE(logContains(log.log(),
                            "No color matching {1,2,3} at (0,0) found in palette's ANSI rows, "
                            "automatically setting to the nearest, {0,0,0}"));
    // Importing the same bytes closes the circle: with the flag read back, 5;41 becomes the bright
    // red it started as.
    AnsiImport back;
    ASSERT_EQ(parseAnsi(bytes, "again.ans", 256, back), AnsiParse::Imported);
    EXPECT_EQ(back.image.at(0, 0).back, XColor(255, 85, 85));
}

// The sixteen colours of the import are their own codes even with a palette of other shades.
TEST(AnsiExportColors, StandardColoursNeedNoPalette) {
    ScopedLog log;
    const CellImage image = blankImage(1, {{0, 0, 'a', XColor(170, 85, 0), XColor(0, 0, 170)},
                                           {1, 0, 'b', XColor(85, 255, 255), XColor(0, 0, 170)}});
    AnsiExportSettings settings;
    // Were this callback consulted for these cells, 31 and 41 would show up in the output. The
    // expected 33;44 and 1;36 can come just from the exact colours; the 44 is not repeated for b
    // because the background stays the same.
    settings.ansiCode = [](const XColor&, bool fore, int& code, const XPoint&) {
        code = fore ? 31 : 41;  // a palette that maps everything to red
        return false;
    };
    EXPECT_EQ(printable(encodeAnsi(image, settings)),
              printable("\x1b[s\x1b[0m\x1b[=3h\x1b[33;44ma\x1b[1;36mb\r\n"));
}

struct WidthCase {
    const char* name;
    int width;
    bool written;
};

class AnsiExportWidth : public ::testing::TestWithParam<WidthCase> {};

// The widths sit on both sides of each limit: 0 and 2501 are refused, 1 and 2500 written. 79 and
// 80 are there because 80 is the width an import assumes without a record.
TEST_P(AnsiExportWidth, AnyWidthUpToTheLargestImage) {
    ScopedLog log;
    TempFolder dir;
    CellImage image(GetParam().width, 2, CellImageCell{65, kWhite, kBlack});
    std::vector<std::string> shown;
    const std::string base = dir / "pic";
    EXPECT_EQ(exportAns(image, base, standardPalette(), [&](const std::string& t) { shown.push_back(t); }),
              GetParam().written);
    // A refused width must not leave a file behind, not even an empty one.
    EXPECT_EQ(std::filesystem::exists(base + ".ans"), GetParam().written);
    // Exactly one message is shown per export, on success as well as on refusal.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], GetParam().written ? "Exported " + base + ".ans"
                                           : "Image width must be 1 to 2500 to export .ans");
}

INSTANTIATE_TEST_SUITE_P(Table, AnsiExportWidth,
                         ::testing::Values(WidthCase{"Empty", 0, false}, WidthCase{"One", 1, true},
                                           WidthCase{"SeventyNine", 79, true}, WidthCase{"Eighty", 80, true},
                                           WidthCase{"Widest", 2500, true},
                                           WidthCase{"TooWide", 2501, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A folder that cannot be written (mounted read-only here, which holds for every user) and holds an
// earlier export: the export is refused on the message line and in the log, and the earlier file keeps
// its bytes. A folder that is missing is refused the same way.
TEST(AnsiExportFile, UnwritableFolderIsReportedAndOldFileKept) {
    ScopedLog log;
    TempFolder dir;
    const std::string out = dir.mkdir("out");
    const std::string base = out + "/pic";
    // The two images differ in glyph and in height, so an export that replaced the earlier file
    // would change its bytes and be noticed.
    const CellImage older(80, 1, CellImageCell{65, kWhite, kBlack});
    const CellImage newer(80, 2, CellImageCell{66, kWhite, kBlack});
    // Inside the callback each check returns a number of its own, 20 to 26, and 0 stands for
    // success. The number comes back as the result, so the comparison after the call tells which
    // step failed.
    const int code = doctest::inPrivateTmpfs(out, "size=1m", [&]() -> int {
        std::vector<std::string> shown;
        const auto show = [&](const std::string& t) { shown.push_back(t); };
        if (!exportAns(older, base, standardPalette(), show)) return 20;
        const std::string before = TempFolder::read(base + ".ans");
        // An empty read would make the later comparison pass for a file that was never written.
        if (before.empty()) return 21;
        // Remounting the same tmpfs keeps its contents, which is why the first export has to come
        // before this step: afterwards its file is still there to be compared.
        if (::mount(nullptr, out.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 22;
        // Drops the message of the first export; otherwise the list would hold two entries and the
        // comparison with the single refusal below would fail.
        shown.clear();
        if (exportAns(newer, base, standardPalette(), show)) return 23;
        if (TempFolder::read(base + ".ans") != before) return 24;
        if (shown != std::vector<std::string>{"Unable to write " + base + ".ans"}) return 25;
        if (!logContains(log.log(), "ERROR: Unable to open file for writing: " + base + ".ans - cannot create a "
                                    "temporary file in " + out + " (Read-only file system) | CArt::exportAns()")) {
            return 26;
        }
        return 0;
    });
    // GTEST_SKIP leaves the test at once, so the missing-folder checks below do not run in that
    // case either.
    if (code == doctest::kNoNamespace) GTEST_SKIP() << "no private mount namespace here to mount a read-only tmpfs";
    EXPECT_EQ(code, 0);

    std::vector<std::string> shown;
    const std::string missing = dir / "missing/pic";
    EXPECT_FALSE(exportAns(older, missing, standardPalette(), [&](const std::string& t) { shown.push_back(t); }));
    // The text stops at the dash because the reason that follows is not pinned for this case.
    EXPECT_TRUE(logContains(log.log(), "ERROR: Unable to open file for writing: " + missing + ".ans - "));
    EXPECT_EQ(shown, std::vector<std::string>{"Unable to write " + missing + ".ans"});
    // The export must not create the missing folder on its way to failing.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// ---- Round trip ----

TEST(AnsiRoundTrip, SixteenColourImageComesBackCellForCell) {
    ScopedLog log;
    const CellImage image = sixteenColourImage(40);
    // Blanks are encoded in two ways, as moves and as typed spaces, and both have to give the same
    // cells.
    for (const bool noCursorShift : {false, true}) {
        AnsiExportSettings settings = standardPalette();
        settings.noCursorShift = noCursorShift;
        AnsiImport back;
        ASSERT_EQ(parseAnsi(encodeAnsi(image, settings), "round.ans", 256, back), AnsiParse::Imported);
        // The heights have to agree before the loop, which indexes both images with the height of
        // the original.
        ASSERT_EQ(back.image.height, image.height);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < 80; ++x) {
                ASSERT_EQ(back.image.at(x, y), image.at(x, y))
                    << "cell " << x << "," << y << " " << noCursorShift;
            }
        }
    }
    // Covers both passes: no colour had to be replaced by a nearest one, and the import ignored
    // none of the codes that the export wrote.
    EXPECT_EQ(log->count(), 0u);
}

// Files as other programs write them: import, export with the default settings, import again gives
// the same cells, width and height.
struct RoundTripCase {
    const char* name;
    std::string bytes;
    // Expected of the first import. The second one is then measured against the first, not against
    // this field.
    int width;
    int height;
};

// Puts just the width and the iCE flag into the record. The height stays 0, so the import has to
// find it from the content, as the rows of the table with their own heights show.
std::string withSauce(const std::string& content, int width, bool ice) {
    SauceRecord r;
    r.tInfo = {static_cast<std::uint16_t>(width), 0, 0, 0};
    r.setIceColors(ice);
    return encodeSauce(content, r);
}

class AnsiRoundTripCases : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(AnsiRoundTripCases, ReadsBackCellForCell) {
    ScopedLog log;
    const RoundTripCase& c = GetParam();
    AnsiImport first;
    ASSERT_EQ(parseAnsi(c.bytes, "first.ans", 256, first), AnsiParse::Imported);
    EXPECT_EQ(first.image.width, c.width);
    EXPECT_EQ(first.image.height, c.height);
    // Default settings carry no palette, which is enough here: an imported picture holds the
    // sixteen standard colours, and these have codes of their own.
    const std::string written = encodeAnsi(first.image, AnsiExportSettings());
    AnsiImport second;
    ASSERT_EQ(parseAnsi(written, "second.ans", 256, second), AnsiParse::Imported);
    ASSERT_EQ(second.image.width, first.image.width);
    ASSERT_EQ(second.image.height, first.image.height) << printable(written);
    for (int y = 0; y < first.image.height; ++y) {
        for (int x = 0; x < first.image.width; ++x) {
            ASSERT_EQ(second.image.at(x, y), first.image.at(x, y)) << "cell " << x << "," << y << "\n"
                                                                   << printable(written);
        }
    }
}

// Heights follow from the wrap. With one column, a wraps to row 1, two line ends lead to b on row
// 3, it wraps to row 4, and three more lead to c on row 7: 8 rows. In WideFromSauce, 160 w fill
// row 0, v stands on row 1 and z at column 150 of row 2. In PictureTailReadsAsARecord, 7 + 119 =
// 126 bytes and a closing line end make 128, the length of a SAUCE record, so picture text itself
// starts like one and must still come back as cells.
INSTANTIATE_TEST_SUITE_P(
    Table, AnsiRoundTripCases,
    ::testing::Values(
        RoundTripCase{"TrailingBlankRows", "ab\r\n\r\n\r\n", 80, 3},
        RoundTripCase{"FullRowThenBlankRow", std::string(80, 'x') + "\r\n\r\ny", 80, 4},
        RoundTripCase{"ColouredSpacesOnBlack", "\x1b[1;33m   x\x1b[0;31m      \x1b[44m  \r\n", 80, 1},
        RoundTripCase{"BrightCodes", "\x1b[91;104mA\x1b[0;97;100mB", 80, 1},
        RoundTripCase{"IceBackgrounds", withSauce("\x1b[5;41mA\x1b[0;1;5;46mB\x1b[0mC\x1b[5m D", 80, true),
                      80, 1},
        RoundTripCase{"BrightBackgroundCodes", "\x1b[103mA\r\n\x1b[0mB", 80, 2},
        RoundTripCase{"WideFromSauce", withSauce(std::string(160, 'w') + "v\r\n\x1b[150Cz", 160, false), 160,
                      3},
        RoundTripCase{"OneColumnWithBlankRows", withSauce("a\r\n\r\nb\r\n\r\n\r\nc", 1, false), 1, 8},
        RoundTripCase{"PictureTailReadsAsARecord", "SAUCE00" + std::string(119, 'q'), 80, 2},
        RoundTripCase{"SubKeepsItsRow", "AB\r\nCD\x1a", 80, 2}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
