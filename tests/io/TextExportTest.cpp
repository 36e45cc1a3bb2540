// The text formats byte for byte on small images built in code.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/io/CddaExport.h"
#include "app/io/TextExport.h"
#include "engine/TextData.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

const XColor kWhite(255, 255, 255);
const XColor kRed(255, 0, 0);
const XColor kBlue(0, 0, 255);
// The blue that comes out as "blue" in the CDDA tags; kBlue serves the BBCode case only.
const XColor kCddaBlue(0, 0, 200);

// A row-major image from rows of cells.
CellImage imageOf(const std::vector<std::vector<CellImageCell>>& rows, const std::string& name = "pic") {
    // The width is taken from the first row, so there has to be at least one row and none may be
    // longer than the first.
    CellImage image(static_cast<std::int32_t>(rows.front().size()), static_cast<std::int32_t>(rows.size()));
    image.name = name;
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            image.at(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) = rows[y][x];
    return image;
}

CellImageCell cell(std::int32_t glyph, XColor fore = kWhite, XColor back = colorBlack) {
    return CellImageCell{glyph, fore, back};
}

// An identity table for the first 256 glyphs, with glyph 1 as a smiling face.
TextExportSettings cp437Like(bool utf8 = true) {
    TextExportSettings s;
    s.fontSetName = "8x12";
    s.txtOutputUTF8 = utf8;
    // The index is the glyph number, so glyphs from 256 on have no entry and are spelled as a
    // question mark.
    for (std::uint32_t i = 0; i < 256; ++i) s.codePoints.push_back(i);
    s.codePoints[1] = 0x263A;
    return s;
}

// One row, a white A and a red B. It uses the colours above in its initializer, so it has to stay
// below them.
const CellImage kAB = imageOf({{cell('A'), cell('B', kRed)}});

struct TextCase {
    const char* name;
    // Called in the test body, so the export runs there and not while the table is being built.
    std::function<ExportText()> run;
    std::string bytes;
    std::string refusal;
};

class TextFormats : public ::testing::TestWithParam<TextCase> {};

// Both parts are compared, so a refused export also has to leave its bytes empty.
TEST_P(TextFormats, WritesExactBytes) {
    const ExportText got = GetParam().run();
    EXPECT_EQ(got.refusal, GetParam().refusal);
    EXPECT_EQ(got.bytes, GetParam().bytes);
}

// CSV and XML come back as a bare string; this wraps them with an empty refusal so they fit the
// same table.
ExportText asText(std::string bytes) { return ExportText{std::move(bytes), {}}; }

// The quoted name is the fontSetName set by cp437Like().
const std::string kNoTable = "Current font set \"8x12\" has not defined UTF8 code points";

TextExportSettings noTable(bool utf8) {
    TextExportSettings s = cp437Like(utf8);
    s.codePoints.clear();
    return s;
}

// In byte mode a glyph from 0 to 255 is written as one byte and others, such as 300 and -1, as a
// question mark. Glyph 10 is the exception: it becomes CR LF, while 13 stays a lone CR. The table
// matters only where code points are written: TXT and CDDA refuse without it when UTF-8 is on,
// BBCode in both modes. TXT, CSV and XML end without a line break, CDDA ends with one.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFormats,
    ::testing::Values(
        TextCase{"TxtTwoCellsNoLineBreak", [] { return txtOf(kAB, cp437Like()); }, "AB", ""},
        TextCase{"TxtRowsSeparatedByCrLf",
                 [] { return txtOf(imageOf({{cell('A')}, {cell('B')}, {cell('C')}}), cp437Like()); },
                 "A\r\nB\r\nC", ""},
        TextCase{"TxtBytesGlyph300AsQuestionMark200AsOneByte",
                 [] { return txtOf(imageOf({{cell(300), cell(200), cell(-1), cell(255)}}), cp437Like(false)); },
                 "?\xC8?\xFF", ""},
        TextCase{"TxtByteTenIsALineBreak",
                 [] { return txtOf(imageOf({{cell('a'), cell(10), cell(13), cell('b')}}), cp437Like(false)); },
                 "a\r\n\rb", ""},
        TextCase{"TxtUtf8ThroughTheTable",
                 [] { return txtOf(imageOf({{cell(1), cell(65), cell(300)}}), cp437Like()); },
                 "\xE2\x98\xBA" "A?", ""},
        TextCase{"TxtWithoutTableRefusesOnlyForUtf8", [] { return txtOf(kAB, noTable(true)); }, "", kNoTable},
        TextCase{"TxtBytesNeedNoTable", [] { return txtOf(kAB, noTable(false)); }, "AB", ""},
        TextCase{"CsvHeaderAndOneLinePerCell", [] { return asText(csvOf(kAB)); },
                 "X,Y,ASCII,Foreground,Background\r\n0,0,65,#FFFFFF,#000000\r\n1,0,66,#FF0000,#000000", ""},
        TextCase{"CsvRowsTopToBottom",
                 [] { return asText(csvOf(imageOf({{cell(7)}, {cell(300, XColor(1, 2, 171), colorKey)}}))); },
                 "X,Y,ASCII,Foreground,Background\r\n0,0,7,#FFFFFF,#000000\r\n0,1,300,#0102AB,#FF00FF", ""},
        TextCase{"XmlEveryRowAndCell",
                 [] { return asText(xmlOf(imageOf({{cell('A'), cell('B', kRed)}, {cell(0), cell(999)}}))); },
                 "<image>\r\n  <name>pic</name>\r\n  <width>2</width>\r\n  <height>2</height>\r\n  <data>\r\n"
                 "    <row>\r\n"
                 "      <cell><ascii>65</ascii><fgd>#FFFFFF</fgd><bkg>#000000</bkg></cell>\r\n"
                 "      <cell><ascii>66</ascii><fgd>#FF0000</fgd><bkg>#000000</bkg></cell>\r\n"
                 "    </row>\r\n"
                 "    <row>\r\n"
                 "      <cell><ascii>0</ascii><fgd>#FFFFFF</fgd><bkg>#000000</bkg></cell>\r\n"
                 "      <cell><ascii>999</ascii><fgd>#FFFFFF</fgd><bkg>#000000</bkg></cell>\r\n"
                 "    </row>\r\n"
                 "  </data>\r\n</image>",
                 ""},
        TextCase{"XmlNameEscaped",
                 [] { return asText(xmlOf(imageOf({{cell(' ')}}, "a&b<c>\"d'")).substr(0, 64)); },
                 "<image>\r\n  <name>a&amp;b&lt;c&gt;&quot;d&apos;</name>\r\n  <width>", ""},
        TextCase{"BBCodeOneRunPerForeColour",
                 [] {
                     // A new tag opens only when the fore colour changes, so A and B share one.
                     // The line break of the row is written before the last tag is closed.
                     return bbcodeOf(imageOf({{cell('A', kRed), cell('B', kRed), cell('C', kBlue)}}), cp437Like());
                 },
                 "[tt]\r\n[color=#FF0000]AB[/color][color=#0000FF]C\r\n[/color][/tt]", ""},
        TextCase{"BBCodeTagStaysOpenAcrossRows",
                 [] { return bbcodeOf(imageOf({{cell('A', kRed)}, {cell('B', kRed)}, {cell(1)}}), cp437Like()); },
                 "[tt]\r\n[color=#FF0000]A\r\nB\r\n[/color][color=#FFFFFF]\xE2\x98\xBA\r\n[/color][/tt]", ""},
        TextCase{"BBCodeKeyColouredGlyphsGetABalancedTag",
                 [] { return bbcodeOf(imageOf({{cell('A', colorKey), cell('B', kRed), cell('C', colorKey)}}),
                                      cp437Like()); },
                 "[tt]\r\n[color=#FF00FF]A[/color][color=#FF0000]B[/color][color=#FF00FF]C\r\n[/color][/tt]", ""},
        TextCase{"BBCodeAlwaysNeedsTheTable", [] { return bbcodeOf(kAB, noTable(false)); }, "", kNoTable},
        TextCase{"CddaWhiteOnTransparentIsTheForeTag",
                 [] { return cddaOf(imageOf({{cell('A', kWhite, colorKey)}}), cp437Like()); },
                 "  {\r\n    \"type\": \"ascii_art\",\r\n    \"id\": \"pic\",\r\n    \"picture\": [\r\n"
                 "      \"<color_white>A\"\r\n    ]\r\n  }\r\n",
                 ""},
        TextCase{"CddaRowsTagsAndEscapes",
                 [] {
                     // Black on black takes no tag, so the leading space stands bare and x closes
                     // the open tag first. White on blue stays open across the row break without
                     // being repeated. Glyph 160 is red but comes out as a no-break space under
                     // the white tag, with no tag of its own. Backslash, quote and line feed are
                     // escaped in the id, and the tag still open at the end of the record is not
                     // closed.
                     return cddaOf(imageOf({{cell(' ', colorBlack), cell('\\', kWhite, kCddaBlue)},
                                            {cell('"', kWhite, kCddaBlue), cell(160, kRed, kCddaBlue)},
                                            {cell('x', colorBlack), cell('y', kRed)}},
                                           "say \"hi\"\\\n"),
                                   cp437Like());
                 },
                 "  {\r\n    \"type\": \"ascii_art\",\r\n    \"id\": \"say \\\"hi\\\"\\\\\\n\",\r\n"
                 "    \"picture\": [\r\n"
                 "      \" <color_white_blue>\\\\\",\r\n"
                 "      \"\\\"\xC2\xA0\",\r\n"
                 "      \"</color>x<color_red>y\"\r\n    ]\r\n  }\r\n",
                 ""},
        TextCase{"CddaUtf8OffSpellsQuestionMarksWithoutTable",
                 [] { return cddaOf(imageOf({{cell(1, colorBlack)}}), noTable(false)); },
                 "  {\r\n    \"type\": \"ascii_art\",\r\n    \"id\": \"pic\",\r\n    \"picture\": [\r\n"
                 "      \"?\"\r\n    ]\r\n  }\r\n",
                 ""},
        TextCase{"CddaUtf8OnRefusesWithoutTable", [] { return cddaOf(kAB, noTable(true)); }, "", kNoTable}),
    caseName<TextCase>);

struct Utf8Case {
    const char* name;
    std::uint32_t codePoint;
    std::string bytes;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

// Surrogates, noncharacters and values above 0x10FFFF come out as EF BF BD, the replacement
// character U+FFFD, so the output stays valid UTF-8.
TEST_P(Utf8, EncodesScalarValuesOnly) {
    std::string out;
    appendUtf8(out, GetParam().codePoint);
    EXPECT_EQ(out, GetParam().bytes);
}

// The values sit at the edges of each length: 0x7F is the last of one byte, 0x80 the first of two,
// 0x800 of three and 0x10000 of four. 0x80 splits into 0xC0 | 2 and 0x80 | 0, which gives C2 80.
// Nul needs the counted constructor, since a bare literal would give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8,
    ::testing::Values(Utf8Case{"Nul", 0, std::string(1, '\0')}, Utf8Case{"Ascii", 0x7F, "\x7F"},
                      Utf8Case{"TwoBytes", 0x80, "\xC2\x80"}, Utf8Case{"ThreeBytes", 0x800, "\xE0\xA0\x80"},
                      Utf8Case{"BeforeSurrogates", 0xD7FF, "\xED\x9F\xBF"},
                      Utf8Case{"LowSurrogate", 0xD800, "\xEF\xBF\xBD"},
                      Utf8Case{"HighSurrogate", 0xDFFF, "\xEF\xBF\xBD"},
                      Utf8Case{"NonCharacterFFFE", 0xFFFE, "\xEF\xBF\xBD"},
                      Utf8Case{"NonCharacterFFFF", 0xFFFF, "\xEF\xBF\xBD"},
                      Utf8Case{"FourBytes", 0x10000, "\xF0\x90\x80\x80"},
                      Utf8Case{"NonCharacterPlane1", 0x1FFFE, "\xEF\xBF\xBD"},
                      Utf8Case{"LastKept", 0x10FFFD, "\xF4\x8F\xBF\xBD"},
                      Utf8Case{"LastOfUnicode", 0x10FFFF, "\xEF\xBF\xBD"},
                      Utf8Case{"BeyondUnicode", 0x110000, "\xEF\xBF\xBD"},
                      Utf8Case{"Huge", 0xFFFFFFFF, "\xEF\xBF\xBD"}),
    caseName<Utf8Case>);

// A table of kTableSize entries whose storage runs on past its last entry (a table trimmed after it was
// read), holding a real code point there: a lookup one past the end finds it instead of failing
// quietly on whatever memory follows.
constexpr std::int32_t kTableSize = 200;

TextExportSettings trimmedTable() {
    TextExportSettings s = cp437Like();
    // Cuts the 256 entries to 201, one more than the table is meant to have.
    s.codePoints.resize(kTableSize + 1);
    s.codePoints[kTableSize - 1] = 0x2588;  // full block
    s.codePoints[kTableSize] = 0x263B;      // beyond the end once trimmed
    // Lowers the size to 200 but leaves the capacity, so the storage behind the last entry stays
    // allocated. Assigning a shorter table instead of trimming this one would not set up the case.
    s.codePoints.pop_back();
    return s;
}

struct TableEdgeCase {
    const char* name;
    std::int32_t glyph;
    std::string spelled;  // in every format that spells glyphs through the table
};

class CodePointTableEdge : public ::testing::TestWithParam<TableEdgeCase> {};

TEST_P(CodePointTableEdge, LastEntrySpelledNextOneIsAQuestionMark) {
    // Used as returned: a copy of the vector could get a buffer that ends with the last entry, and
    // the test would lose its point.
    const TextExportSettings table = trimmedTable();
    ASSERT_EQ(table.codePoints.size(), static_cast<std::size_t>(kTableSize));
    // Red on black makes both tagged formats open a tag directly before the glyph, so the expected
    // text can join the two.
    const CellImage image = imageOf({{cell(GetParam().glyph, kRed)}});
    EXPECT_EQ(txtOf(image, table).bytes, GetParam().spelled);
    EXPECT_EQ(bbcodeOf(image, table).bytes, "[tt]\r\n[color=#FF0000]" + GetParam().spelled + "\r\n[/color][/tt]");
    // Only the tag, the glyph and the closing quote are searched for; the quote shows that nothing
    // follows the glyph in the row.
    EXPECT_NE(cddaOf(image, table).bytes.find("<color_red>" + GetParam().spelled + "\""), std::string::npos)
        << cddaOf(image, table).bytes;
}

// Glyph 199 is the last entry and gives U+2588. Glyph 200 has to give a question mark; a bound
// that is off by one would find U+263B there instead.
INSTANTIATE_TEST_SUITE_P(Table, CodePointTableEdge,
                         ::testing::Values(TableEdgeCase{"LastEntry", kTableSize - 1, "\xE2\x96\x88"},
                                           TableEdgeCase{"OnePastTheEnd", kTableSize, "?"}),
                         caseName<TableEdgeCase>);

// The colours include parts below 16, which need a leading zero: (1,171,16) is #01AB10.
TEST(HexColor, SpellsAsToHexColor) {
    for (const XColor& c : {XColor(0, 0, 0), XColor(255, 255, 255), XColor(1, 171, 16), XColor(254, 9, 160)}) {
        std::string out;
        appendHexColor(out, c);
        EXPECT_EQ(out, toHexColor(c.r, c.g, c.b));
    }
}

struct CddaTagCase {
    const char* name;
    XColor fore, back;
    std::string tag;
    // The expected error texts in the order they are logged, fore before back.
    std::vector<std::string> errors;
};

class CddaTags : public ::testing::TestWithParam<CddaTagCase> {};

TEST_P(CddaTags, NamesTheCellAndLogsWhatTheGameLacks) {
    // Has to exist before the export runs, so that its errors land in this log.
    ScopedLog log;
    // The dot in front is black on black and takes no tag, so the tag under test directly follows
    // it. It also puts the tested cell at (1,0), the position the error texts quote.
    const std::string record = cddaOf(imageOf({{cell('.', colorBlack), cell('A', GetParam().fore, GetParam().back)}}),
                                      cp437Like())
                                   .bytes;
    // The row ends right after the A: the open tag is not closed, and a single row has no comma.
    const std::string row = "      \"." + GetParam().tag + "A\"\r\n";
    EXPECT_NE(record.find(row), std::string::npos) << record;
    std::vector<std::string> errors;
    // Messages of other levels are passed over, so only errors count.
    for (std::size_t i = 0; i < log->count(); ++i)
        if (log->message(i).level == JLog::ERROR) errors.push_back(log->message(i).text);
    EXPECT_EQ(errors, GetParam().errors);
}

// A black or transparent back adds no second name to the tag. An unknown fore falls back to white,
// while an unknown back leaves its name empty, which gives "<color_white_>". The export goes on in
// both cases and logs one error for each colour it does not know, so BothOutside expects two.
INSTANTIATE_TEST_SUITE_P(
    Table, CddaTags,
    ::testing::Values(
        CddaTagCase{"WhiteOnTransparent", kWhite, colorKey, "<color_white>", {}},
        CddaTagCase{"WhiteOnBlack", kWhite, colorBlack, "<color_white>", {}},
        CddaTagCase{"WhiteOnBlue", kWhite, kCddaBlue, "<color_white_blue>", {}},
        CddaTagCase{"BlackOnTransparent", colorBlack, colorKey, "<color_black>", {}},
        CddaTagCase{"LightGrayOnDarkGray", XColor(150, 150, 150), XColor(99, 99, 99),
                    "<color_light_gray_dark_gray>", {}},
        CddaTagCase{"BackOutsideTheTable", kWhite, XColor(1, 2, 3), "<color_white_>",
                    {"incompatible background color found at (1,0): (1,2,3) | getCddaCellColor()"}},
        CddaTagCase{"ForeOutsideTheTable", XColor(7, 7, 7), kCddaBlue, "<color_white_blue>",
                    {"incompatible foreground color found at (1,0): (7,7,7) | getCddaCellColor()"}},
        CddaTagCase{"BothOutside", XColor(7, 7, 7), XColor(8, 8, 8), "<color_white_>",
                    {"incompatible foreground color found at (1,0): (7,7,7) | getCddaCellColor()",
                     "incompatible background color found at (1,0): (8,8,8) | getCddaCellColor()"}}),
    caseName<CddaTagCase>);

}  // namespace
