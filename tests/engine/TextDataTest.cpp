/*
 * Checks the text helpers that split lines, read and write numbers, handle colours and paths, and
 * list the cells of a line, together with the small point and rectangle types. Most groups pair a
 * table of inputs and expected results with one parameterised test, so a new case is a new row.
 * Tests of functions that fill a container often put an entry in it beforehand, to show whether
 * the function clears or appends. The last test feeds random bytes through the readers and
 * splitters.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <random>
#include <sstream>

#include "engine/TextData.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

using Values = std::vector<std::string>;

// ---- readLine ----

struct ReadCase {
    const char* name;
    // A std::string and not a C string, because one row holds a NUL byte in the middle.
    std::string bytes;
    Values lines;
};

class ReadLineTable : public ::testing::TestWithParam<ReadCase> {};

// The loop ends when readLine returns false, so a last line without a line end must still return
// true once, and an empty input must return false at once.
TEST_P(ReadLineTable, GivesEveryLine) {
    std::istringstream in(GetParam().bytes);
    Values got;
    std::string line;
    while (readLine(in, line)) got.push_back(line);
    EXPECT_EQ(got, GetParam().lines);
}

// One carriage return is dropped from the end of a line, even when no line feed follows: "a\r\r\n"
// keeps its first one, and a lone "\r" gives one empty line. The NUL row passes its lengths, as
// the literals would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadLineTable,
    ::testing::Values(ReadCase{"UnixEnds", "a b\nc\n", {"a b", "c"}},
                      ReadCase{"DosEnds", "a b\r\nc\r\n", {"a b", "c"}},
                      ReadCase{"LastLineWithoutEnd", "a\nlast", {"a", "last"}},
                      ReadCase{"InnerCarriageReturnKept", "a\rb\r\n", {"a\rb"}},
                      ReadCase{"OnlyOneCarriageReturnDropped", "a\r\r\n", {"a\r"}},
                      ReadCase{"EmptyLinesKept", "\n\r\nx\n", {"", "", "x"}},
                      ReadCase{"LoneCarriageReturn", "\r", {""}}, ReadCase{"Empty", "", {}},
                      ReadCase{"NulBytes", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}}),
    caseName<ReadCase>);

TEST(ReadLine, FailedStreamGivesNothing) {
    std::istringstream in("abc\n");
    in.setstate(std::ios::badbit);
    std::string line = "old";
    // Only the return value is checked; what line holds after a failed read is left open.
    EXPECT_FALSE(readLine(in, line));
}

// ---- breakLine / breakLinePlain ----

struct BreakCase {
    const char* name;
    std::string line;
    Values values;  // breakLine
    Values plain;   // breakLinePlain
};

class BreakLineTable : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakLineTable, DataSplitter) {
    // The old entry must be gone afterwards, even for lines that give no values at all.
    Values got{"stale"};
    breakLine(GetParam().line, got);
    EXPECT_EQ(got, GetParam().values);
}

// Comments, blanks and quotes follow the same rules as in breakLine, but a backslash is an
// ordinary character here, so the expected values differ only in the two rows that contain one.
TEST_P(BreakLineTable, PlainSplitter) {
    Values got{"stale"};
    breakLinePlain(GetParam().line, got);
    EXPECT_EQ(got, GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BreakLineTable,
    ::testing::Values(
        BreakCase{"QuotedValueWithSpace",
                  "word \"two words\" 5",
                  {"word", "two words", "5"},
                  {"word", "two words", "5"}},
        BreakCase{"RunsOfBlanksAndTabs", "  a   b\t\tc \t", {"a", "b", "c"}, {"a", "b", "c"}},
        BreakCase{"KeyEqualsValue", "canvasWidth=60", {"canvasWidth=60"}, {"canvasWidth=60"}},
        BreakCase{"LineComment", "a b // a note", {"a", "b"}, {"a", "b"}},
        BreakCase{"SlashesInsideQuotes", "a \"b // c\" d", {"a", "b"}, {"a", "b"}},
        BreakCase{"BlockCommentBetween", "a /* note */ b", {"a", "b"}, {"a", "b"}},
        BreakCase{"TwoBlockComments", "a /*x*/ b /* y */ c", {"a", "b", "c"}, {"a", "b", "c"}},
        BreakCase{"BlockCommentInsideValue", "ab/**/cd", {"abcd"}, {"abcd"}},
        BreakCase{"UnclosedBlockCommentKept", "a /* b c", {"a", "/*", "b", "c"}, {"a", "/*", "b", "c"}},
        BreakCase{"ClosedThenUnclosed", "a /*x*/ b /* c", {"a", "b", "/*", "c"}, {"a", "b", "/*", "c"}},
        BreakCase{"EscapedQuotes", "key \"say \\\"hi\\\"\"", {"key", "say \"hi\""}, {"key", "say \\hi\\"}},
        BreakCase{"BackslashN", "help \"a\\nb\"", {"help", "a\nb"}, {"help", "a\\nb"}},
        BreakCase{"QuotesInsideValue", "ab\"c d\"e", {"abc de"}, {"abc de"}},
        BreakCase{"EmptyQuotes", "a \"\" b", {"a", "", "b"}, {"a", "", "b"}},
        BreakCase{"UnclosedQuoteRunsToEnd", "a \"b  c", {"a", "b  c"}, {"a", "b  c"}},
        BreakCase{"Empty", "", {}, {}}, BreakCase{"OnlySpaces", "    ", {}, {}},
        BreakCase{"OnlyTabs", "\t\t", {}, {}}, BreakCase{"OnlyLineComment", "   // note", {}, {}},
        BreakCase{"OnlyBlockComment", "/* note */", {}, {}},
        BreakCase{"SpacesAroundBlockComment", " \t/* note */  ", {}, {}}),
    caseName<BreakCase>);

// ---- stripComments, splitQuoted, splitOn ----

struct StripCase {
    const char* name;
    std::string line, kept;
};

class StripCommentsTable : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripCommentsTable, Keeps) {
    // stripComments changes its argument, and the table row is const, so it works on a copy.
    std::string line = GetParam().line;
    stripComments(line);
    EXPECT_EQ(line, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Table, StripCommentsTable,
                         ::testing::Values(StripCase{"TrailingBlanks", "a b \t ", "a b"},
                                           StripCase{"LineCommentFirst", "a // b /* c", "a"},
                                           StripCase{"BlockLeavesItsBlanks", "a /* b */ c", "a  c"},
                                           StripCase{"CloserMustFollowOpener", "a /*/ b", "a /*/ b"},
                                           StripCase{"CloserBeforeOpener", "*/ a /* b */", "*/ a "},
                                           StripCase{"OnlyUnclosed", "/*", "/*"}),
                         caseName<StripCase>);

TEST(SplitQuoted, OtherSeparatorAndQuote) {
    Values got;
    // Separators at the ends or in a row give no values, and the one inside quotes is kept as
    // text. The second call reuses the vector and must empty it.
    splitQuoted(",,a,,'b,c',d,,", ',', '\'', got, false);
    EXPECT_EQ(got, (Values{"a", "b,c", "d"}));
    splitQuoted(",,,", ',', '\'', got, false);
    EXPECT_TRUE(got.empty());
}

TEST(SplitQuoted, EscapedQuoteAtStartOfValue) {
    Values got;
    // The text is a backslash, a quote and x. With escapes on, the quote becomes part of the value
    // and opens no quoted part.
    splitQuoted("\\\"x", ' ', '"', got, true);
    EXPECT_EQ(got, (Values{"\"x"}));
}

struct SplitOnCase {
    const char* name;
    std::string text;
    Values pieces;
};

class SplitOnTable : public ::testing::TestWithParam<SplitOnCase> {};

TEST_P(SplitOnTable, DropsEmptyPieces) {
    Values got{"stale"};
    splitOn(GetParam().text, ';', got);
    EXPECT_EQ(got, GetParam().pieces);
}

// Quotes and blanks mean nothing to splitOn, so 1\"2 3 stays one piece. Pieces are kept only when
// they have text: \";1;;2;\" gives two.
INSTANTIATE_TEST_SUITE_P(Table, SplitOnTable,
                         ::testing::Values(SplitOnCase{"Plain", "0;40;30", {"0", "40", "30"}},
                                           SplitOnCase{"EmptyPieces", ";1;;2;", {"1", "2"}},
                                           SplitOnCase{"OnlySeparators", ";;;", {}},
                                           SplitOnCase{"Empty", "", {}},
                                           SplitOnCase{"NoSeparator", "1\"2 3", {"1\"2 3"}}),
                         caseName<SplitOnCase>);

// ---- Numbers ----

struct IntCase {
    const char* name;
    std::string text;
    int value;
};

class ToIntTable : public ::testing::TestWithParam<IntCase> {};

TEST_P(ToIntTable, ReadsLeadingNumber) { EXPECT_EQ(toInt(GetParam().text), GetParam().value); }

// Reading stops at the first character that can't continue the number, so 3.9 gives 3 without
// rounding. A sign counts only when a digit follows directly, which makes \"- 5\" zero. Values
// outside the range of int stop at its ends: -2147483649 is one too low and gives INT_MIN.
INSTANTIATE_TEST_SUITE_P(Table, ToIntTable,
                         ::testing::Values(IntCase{"Plain", "60", 60},
                                           IntCase{"FollowedByLetters", "12abc", 12},
                                           IntCase{"LeadingWhiteSpace", " \t\r\n-7", -7},
                                           IntCase{"PlusSign", "+5", 5}, IntCase{"StopsAtPoint", "3.9", 3},
                                           IntCase{"NotANumber", "abc", 0}, IntCase{"Empty", "", 0},
                                           IntCase{"SignAlone", "-", 0}, IntCase{"SpaceAfterSign", "- 5", 0},
                                           IntCase{"Largest", "2147483647", INT_MAX},
                                           IntCase{"Smallest", "-2147483648", INT_MIN},
                                           IntCase{"TooLarge", "99999999999999999999999", INT_MAX},
                                           IntCase{"TooSmall", "-2147483649", INT_MIN}),
                         caseName<IntCase>);

TEST(ToUnsigned, RangeAndSign) {
    // This value is above INT_MAX, so the number can't pass through an int on its way.
    EXPECT_EQ(toUnsigned("4000000000x"), 4000000000u);
    EXPECT_EQ(toUnsigned(" +17"), 17u);
    EXPECT_EQ(toUnsigned("99999999999"), UINT_MAX);
    // A negative number gives 0 and does not wrap round to a large value, as strtoul would make it
    // do.
    EXPECT_EQ(toUnsigned("-3"), 0u);
    EXPECT_EQ(toUnsigned("z"), 0u);
}

struct FloatCase {
    const char* name;
    std::string text;
    float value;
};

class ToFloatTable : public ::testing::TestWithParam<FloatCase> {};

// EXPECT_FLOAT_EQ allows a few units in the last place, so decimal fractions need not match bit
// for bit.
TEST_P(ToFloatTable, ReadsLeadingNumber) { EXPECT_FLOAT_EQ(toFloat(GetParam().text), GetParam().value); }

// An exponent counts only when it has digits, so \"3e\" and \"3e+x\" both give 3. Unlike strtof,
// the function knows no \"inf\" and no hexadecimal: \"0x10\" ends after its first zero. Results
// too large for a float become FLT_MAX with their sign, also when a double could not hold them,
// and results too small become 0. The last row's exponent would not fit in an int, so it must not
// be added up in one without a limit.
INSTANTIATE_TEST_SUITE_P(
    Table, ToFloatTable,
    ::testing::Values(FloatCase{"Plain", "1.5", 1.5f}, FloatCase{"FollowedByLetters", "2.25px", 2.25f},
                      FloatCase{"Exponent", " -2.5e2", -250.0f}, FloatCase{"NegativeExponent", "5E-1", 0.5f},
                      FloatCase{"ExponentWithoutDigits", "3e", 3.0f},
                      FloatCase{"ExponentSignWithoutDigits", "3e+x", 3.0f},
                      FloatCase{"LeadingPoint", ".5", 0.5f}, FloatCase{"TrailingPoint", "+5.", 5.0f},
                      FloatCase{"PointAlone", ".", 0.0f}, FloatCase{"NotANumber", "x1", 0.0f},
                      FloatCase{"NoInfinityWord", "inf", 0.0f}, FloatCase{"NoHex", "0x10", 0.0f},
                      FloatCase{"BeyondFloat", "1e39", FLT_MAX},
                      FloatCase{"BeyondDouble", "-1e999", -FLT_MAX},
                      FloatCase{"TinyBeyondDouble", "1e-999", 0.0f},
                      FloatCase{"LongZeroFraction", "0." + std::string(400, '0') + "1", 0.0f},
                      FloatCase{"HugeExponentOfFraction", "0.001e99999999999", FLT_MAX}),
    caseName<FloatCase>);

TEST(Numbers, DecimalTexts) {
    EXPECT_EQ(toText(-42), "-42");
    EXPECT_EQ(toText(0), "0");
    // Zero counts as positive here and gets a plus sign.
    EXPECT_EQ(toSignedText(0), "+0");
    EXPECT_EQ(toSignedText(7), "+7");
    EXPECT_EQ(toSignedText(-7), "-7");
    EXPECT_EQ(pointText(-1, 20), "(-1,20)");
    EXPECT_EQ(digitValue('7'), 7);
    // digitValue only subtracts the code of '0' and does no range check, so a caller must pass a
    // digit; 'a' gives 49.
    EXPECT_EQ(digitValue('a'), 'a' - '0');
}

TEST(Numbers, OddAndNearest) {
    EXPECT_TRUE(isOdd(3));
    // The remainder of -3 by 2 is -1 in C++, so a test for a remainder of exactly 1 would miss
    // negative odd numbers.
    EXPECT_TRUE(isOdd(-3));
    EXPECT_FALSE(isOdd(-4));
    EXPECT_FALSE(isOdd(0));
    EXPECT_EQ(nearestInt(2.5), 3);
    // Halves go away from zero on both sides, so -2.5 gives -3; adding 0.5 and rounding down would
    // give -2.
    EXPECT_EQ(nearestInt(-2.5), -3);
    EXPECT_EQ(nearestInt(2.49), 2);
    EXPECT_EQ(nearestInt(-0.4), 0);
    // Converting NaN or a value outside the range of int is undefined in C++, so these inputs need
    // an answer before the conversion: 0 for NaN and the nearest end of the range for the others.
    EXPECT_EQ(nearestInt(NAN), 0);
    EXPECT_EQ(nearestInt(1e20), INT_MAX);
    EXPECT_EQ(nearestInt(-1e20), INT_MIN);
}

// ---- Hexadecimal colours ----

TEST(Hex, ColorTexts) {
    EXPECT_EQ(toHexColor(255, 128, 0), "#FF8000");
    EXPECT_EQ(toHexColor(0, 0, 0), "#000000");
    // The packed form uses the lower three bytes; the top byte, 0x12 here, is left out.
    EXPECT_EQ(toHexColor(0x12ABCDEFu), "#ABCDEF");
}

struct HexCase {
    const char* name;
    std::string text;
    bool ok;
    // Looked at only when ok is true; the refused rows just fill them with zeros.
    std::uint8_t r, g, b;
};

class ParseHexColorTable : public ::testing::TestWithParam<HexCase> {};

TEST_P(ParseHexColorTable, ExactlySixDigits) {
    // No accepted row expects these start values, so a component that was not written would show
    // up.
    std::uint8_t r = 1, g = 2, b = 3;
    ASSERT_EQ(parseHexColor(GetParam().text, r, g, b), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(r, GetParam().r);
        EXPECT_EQ(g, GetParam().g);
        EXPECT_EQ(b, GetParam().b);
    }
}

// The text must be exactly six hexadecimal digits of either case. A leading hash is refused, so
// text made by toHexColor has to lose its first character before it can be read back here.
INSTANTIATE_TEST_SUITE_P(Table, ParseHexColorTable,
                         ::testing::Values(HexCase{"Lower", "ff8000", true, 255, 128, 0},
                                           HexCase{"MixedCase", "aBcDeF", true, 0xAB, 0xCD, 0xEF},
                                           HexCase{"LeadingHash", "#ff8000", false, 0, 0, 0},
                                           HexCase{"TooShort", "ff80", false, 0, 0, 0},
                                           HexCase{"TooLong", "ff80000", false, 0, 0, 0},
                                           HexCase{"BadDigit", "ff80g0", false, 0, 0, 0},
                                           HexCase{"Empty", "", false, 0, 0, 0}),
                         caseName<HexCase>);

TEST(Hex, ByteAccumulatesModulo256) {
    std::uint8_t byte = 9;
    // No digits at all count as success and set the byte to 0.
    EXPECT_TRUE(parseHexByte("", byte));
    EXPECT_EQ(byte, 0);
    // The digits build 1, 31 and then 511, and the low eight bits of 511 are 255; longer text is
    // thus accepted and keeps its last two digits.
    EXPECT_TRUE(parseHexByte("1ff", byte));
    EXPECT_EQ(byte, 0xFF);
    EXPECT_TRUE(parseHexByte("A", byte));
    EXPECT_EQ(byte, 10);
    // A blank is no digit, not even at the end, so the call fails; the byte's value afterwards is
    // not checked.
    EXPECT_FALSE(parseHexByte("1 ", byte));
}

// ---- Strings ----

TEST(Strings, PaddingCaseAndTrimming) {
    EXPECT_EQ(padLeft("7", 3, ' '), "  7");
    // The width is a minimum, so longer text comes back uncut.
    EXPECT_EQ(padLeft("1234", 3, ' '), "1234");
    // Only the letters a to z change; the byte 0xe9 stays, whatever letter it may be in some
    // encoding.
    EXPECT_EQ(toUpper("abZ9_\xe9"), "ABZ9_\xe9");
    EXPECT_EQ(trimTrailing("path///", '/'), "path");
    EXPECT_EQ(trimTrailing("///", '/'), "");
    EXPECT_EQ(replaceChar("a\\b\\c", '\\', '/'), "a/b/c");
}

TEST(Strings, TruncateWithDots) {
    // The limit includes the dots: six places leave three for text.
    EXPECT_EQ(truncateWithDots("abcdefgh", 6), "abc...");
    EXPECT_EQ(truncateWithDots("abcdef", 6), "abcdef");
    EXPECT_EQ(truncateWithDots("abcd", 3), "...");
    // The three dots are written even when the limit is smaller, so the result can be longer than
    // the limit.
    EXPECT_EQ(truncateWithDots("abcd", 0), "...");
}

TEST(Strings, ReplaceAll) {
    EXPECT_EQ(replaceAll("a\\nb\\n", "\\n", "\n"), "a\nb\n");
    // Matches are taken from the left and don't overlap: the first two letters become b and the
    // third is left over.
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("aXbX", "X", "XX"), "aXXbXX");  // must not loop on its own output
    // An empty search text would match everywhere without moving on, so the text is returned
    // unchanged.
    EXPECT_EQ(replaceAll("abc", "", "z"), "abc");
}

struct ExtensionCase {
    const char* name;
    std::string path;
    bool ok;
    // The path after the call; in the refused rows it equals the input.
    std::string result;
};

class ReplaceExtensionTable : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ReplaceExtensionTable, LastDotOfFileName) {
    std::string path = GetParam().path;
    EXPECT_EQ(replaceExtension(path, ".vl"), GetParam().ok);
    EXPECT_EQ(path, GetParam().result);
}

// Only a dot after the last slash or backslash counts, so a dot in a folder name is no extension.
// A dot at the very end does count: \"logo.\" becomes \"logo.vl\". Of several dots the last one is
// used.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceExtensionTable,
    ::testing::Values(ExtensionCase{"Plain", "images/art/logo.ans", true, "images/art/logo.vl"},
                      ExtensionCase{"LastDotOnly", "x.tar.gz", true, "x.tar.vl"},
                      ExtensionCase{"TrailingDot", "logo.", true, "logo.vl"},
                      ExtensionCase{"NoDot", "images/logo", false, "images/logo"},
                      ExtensionCase{"DotOnlyInFolder", "images/a.b/logo", false, "images/a.b/logo"},
                      ExtensionCase{"DotOnlyInBackslashFolder", "a.b\\logo", false, "a.b\\logo"}),
    caseName<ExtensionCase>);

// ---- lineCells ----

struct LineCase {
    const char* name;
    XPoint from, to;
    // In walking order, from the start point to the end point.
    std::vector<XPoint> cells;
};

class LineCellsTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineCellsTable, IncludesBothEnds) {
    std::vector<XPoint> got{{7, 7}};  // appended to, never cleared
    lineCells(GetParam().from, GetParam().to, got);
    std::vector<XPoint> want{{7, 7}};
    want.insert(want.end(), GetParam().cells.begin(), GetParam().cells.end());
    EXPECT_EQ(got, want);
}

// The longer axis moves one cell at a time, so a line has its larger distance plus one cells. The
// other axis is rounded, and exact halves go towards the end point: from (0,0) to (4,2), x = 3
// lies at 1.5 and gives 2, while on the way back it gives 1. The same line drawn in the other
// direction can therefore use other cells.
INSTANTIATE_TEST_SUITE_P(
    Table, LineCellsTable,
    ::testing::Values(LineCase{"Shallow", {0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
                      LineCase{"Steep", {0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
                      LineCase{"ShallowBackwards", {4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
                      LineCase{"Point", {3, 3}, {3, 3}, {{3, 3}}},
                      LineCase{"Diagonal", {2, 2}, {-1, 5}, {{2, 2}, {1, 3}, {0, 4}, {-1, 5}}},
                      LineCase{"Horizontal", {1, 0}, {-2, 0}, {{1, 0}, {0, 0}, {-1, 0}, {-2, 0}}},
                      LineCase{"Vertical", {0, 1}, {0, 3}, {{0, 1}, {0, 2}, {0, 3}}}),
    caseName<LineCase>);

TEST(LineCells, FarApartPointsDoNotOverflow) {
    std::vector<XPoint> got;
    // The larger distance is 3, which makes four cells, although the coordinates lie at the lowest
    // int value.
    lineCells({INT_MIN, 0}, {INT_MIN + 3, 1}, got);
    EXPECT_EQ(got.size(), 4u);
    got.clear();
    // The walk ends on INT_MAX, so stepping once more before the end test would overflow.
    lineCells({0, INT_MAX - 1}, {0, INT_MAX}, got);
    EXPECT_EQ(got, (std::vector<XPoint>{{0, INT_MAX - 1}, {0, INT_MAX}}));
}

// ---- XPoint / XRect ----

TEST(XPointTest, DefaultArithmeticAndOrder) {
    // A point made without values is (-1, -1) and not the origin.
    EXPECT_EQ(XPoint(), XPoint(-1, -1));
    EXPECT_EQ(XPoint(1, 2) + XPoint(3, 4), XPoint(4, 6));
    EXPECT_EQ(XPoint(1, 2) - XPoint(3, 4), XPoint(-2, -2));
    XPoint p(1, 1);
    p += {2, 3};
    p -= {1, 1};
    // (1,1) plus (2,3) is (3,4), and minus (1,1) leaves (2,3).
    EXPECT_EQ(p, XPoint(2, 3));
    EXPECT_LT(XPoint(0, 9), XPoint(1, 0));  // x decides first
    EXPECT_LT(XPoint(1, 0), XPoint(1, 1));
    EXPECT_NE(XPoint(1, 0), XPoint(0, 1));
}

TEST(XRectTest, ContainsIsHalfOpen) {
    // Starting at (2, 3) with size 4 by 5, the cells are x 2 to 5 and y 3 to 7; x = 6 and y = 8
    // are the first ones outside.
    XRect r(2, 3, 4, 5);
    EXPECT_TRUE(r.contains(2, 3));
    EXPECT_TRUE(r.contains(5, 7));
    EXPECT_FALSE(r.contains(6, 3));
    EXPECT_FALSE(r.contains(2, 8));
    EXPECT_FALSE(r.contains(1, 3));
    // The default point has negative coordinates, so it lies outside this rectangle.
    EXPECT_FALSE(r.contains(XPoint()));
    EXPECT_FALSE(XRect(0, 0, 0, 0).contains(0, 0));
    // Adding the width to the left edge would overflow an int here, so the test needs a form that
    // avoids that sum or uses a wider type.
    EXPECT_TRUE(XRect(INT_MAX - 1, 0, 10, 1).contains(INT_MAX, 0));
}

// ---- Garbage ----

TEST(Garbage, RandomBytesNeverStallTheReaders) {
    // The fixed seed repeats the same bytes in each run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    // Bias towards the syntax characters so comments, quotes and escapes meet in odd orders.
    const std::string alphabet("/*\"\\n \t\r\n\0ab", 12);
    std::string bytes;
    for (int i = 0; i < 200000; ++i) {
        // Half of the 24 picks choose one of the 12 listed characters and the other half take a
        // random byte. The listed NUL is why alphabet is built with an explicit length.
        unsigned pick = rng() % 24;
        bytes.push_back(pick < alphabet.size() ? alphabet[pick] : static_cast<char>(rng() & 0xFF));
    }
    std::istringstream in(bytes);
    std::string line;
    Values values;
    std::size_t lines = 0;
    while (readLine(in, line)) {
        ++lines;
        // The results are ignored on purpose: the calls only have to return for whatever line they
        // get.
        breakLine(line, values);
        breakLinePlain(line, values);
        splitOn(line, ';', values);
        toInt(line);
        toFloat(line);
        std::string copy = line;
        stripComments(copy);
        // Stripping may only take characters away, so the copy can't grow.
        EXPECT_LE(copy.size(), line.size());
    }
    // A line feed turns up about once in 23 bytes, which gives several thousand lines; far fewer
    // would mean that reading stopped early.
    EXPECT_GT(lines, 100u);
}

}  // namespace
