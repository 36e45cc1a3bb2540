/*
 * Checks how a CollabDocument turns into JSON and back, and into a CellImage and back. One small
 * document, worked(), is the base of the encoding, refusal and resize cases: it is compared with
 * hand-written JSON, decoded again, or spoiled by one patch and then expected to be refused.
 * Decoding answers with a bool, an output document and a failure text, so the refusal cases look
 * at all three.
 */
#include "app/collab/CollabDocument.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// 3 x 2: row 0 "A" 7 on 0, "A" 15 on 1, a full block 15 on 1; row 1 three spaces 7 on 0.
CollabDocument worked() {
    CollabDocument d;
    d.columns = 3;
    d.rows = 2;
    // Cells lie row by row, index = y * columns + x: the 219 at index 2 is column 2 of row 0, and
    // index 3 starts row 1.
    d.blocks = {{65, 7, 0}, {65, 15, 1}, {219, 15, 1}, {32, 7, 0}, {32, 7, 0}, {32, 7, 0}};
    d.title = "T";
    d.author = "A";
    d.group = "G";
    d.date = "20240101";
    return d;
}

}  // namespace

TEST(CollabDocument, EncodesTheWorkedExampleRunByRun) {
    const json doc = encodeDocument(worked());
    // A run is [value, extra repeats], so it covers one cell more than its second number: 65 twice
    // gives [65,1], one 219 gives [219,0], three spaces give [32,2], and 2 + 1 + 3 fills the six
    // cells.
    EXPECT_EQ(doc["compressed_data"]["code"], json::parse("[[65,1],[219,0],[32,2]]"));
    EXPECT_EQ(doc["compressed_data"]["fg"], json::parse("[[7,0],[15,1],[7,2]]"));
    EXPECT_EQ(doc["compressed_data"]["bg"], json::parse("[[0,0],[1,1],[0,2]]"));
    EXPECT_EQ(doc["palette"][1], json::parse(R"({"r":0,"g":0,"b":42})"));  // six bits per channel
    EXPECT_EQ(doc["palette"][15], json::parse(R"({"r":63,"g":63,"b":63})"));
    EXPECT_EQ(doc["font_name"], "IBM VGA");
    EXPECT_EQ(doc["date"], "20240101");

    CollabDocument back;
    std::string failure;
    ASSERT_TRUE(decodeDocument(doc, back, failure)) << failure;
    EXPECT_EQ(back.blocks, worked().blocks);
    EXPECT_EQ(back.palette, pcPalette());
    EXPECT_EQ(back.title, "T");
}

TEST(CollabDocument, ADocumentWithoutRecordHasNoDate) {
    CollabDocument d;
    EXPECT_FALSE(encodeDocument(d).contains("date"));
}

TEST(CollabDocument, ReadsEightBitPalettesAndPlainBlockArrays) {
    json doc = encodeDocument(worked());
    for (auto& c : doc["palette"]) {
        // Scales six bits to eight: 42 * 255 / 63 = 170 and 63 becomes 255, the values expected
        // back below.
        for (const char* k : {"r", "g", "b"}) c[k] = c[k].get<int>() * 255 / 63;
    }
    doc.erase("compressed_data");
    doc["data"] = json::array();
    for (const CollabBlock& b : worked().blocks) doc["data"].push_back(encodeBlock(b));
    CollabDocument back;
    std::string failure;
    ASSERT_TRUE(decodeDocument(doc, back, failure)) << failure;
    EXPECT_EQ(back.blocks, worked().blocks);
    EXPECT_EQ(back.palette[15], XColor(255, 255, 255));
    EXPECT_EQ(back.palette[1], XColor(0, 0, 170));
}

struct BadDocument {
    const char* name;
    const char* edit;  // a JSON merge patch applied to the worked example
};

class CollabDocumentRefuses : public ::testing::TestWithParam<BadDocument> {};

TEST_P(CollabDocumentRefuses, ForgedSizesAndValues) {
    json doc = encodeDocument(worked());
    doc.merge_patch(json::parse(GetParam().edit));
    CollabDocument back;
    // Marks the output, to show that a refusal leaves the caller's document as it was.
    back.title = "untouched";
    std::string failure;
    EXPECT_FALSE(decodeDocument(doc, back, failure));
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(back.title, "untouched");
}

// A merge patch replaces an array whole and leaves the other keys alone, so each entry spoils one
// thing. [65,6] covers 7 cells of 6 and [7,1] only 2, while [16,5] and [256,5] cover exactly 6,
// which leaves the value as the only reason to refuse. The huge repeat is the largest signed
// 64-bit number, so adding one for the run length would overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, CollabDocumentRefuses,
    ::testing::Values(BadDocument{"RunsPastTheGrid", R"({"compressed_data":{"code":[[65,6]]}})"},
                      BadDocument{"RunsShortOfTheGrid", R"({"compressed_data":{"fg":[[7,1]]}})"},
                      BadDocument{"HugeRepeat", R"({"compressed_data":{"bg":[[0,9223372036854775807]]}})"},
                      BadDocument{"NegativeRepeat", R"({"compressed_data":{"bg":[[0,-1],[0,6]]}})"},
                      BadDocument{"ColourBeyond15", R"({"compressed_data":{"fg":[[16,5]]}})"},
                      BadDocument{"GlyphBeyond255", R"({"compressed_data":{"code":[[256,5]]}})"},
                      BadDocument{"ZeroColumns", R"({"columns":0})"},
                      BadDocument{"TooManyRows", R"({"rows":100000})"},
                      BadDocument{"SizeAsText", R"({"columns":"3"})"},
                      BadDocument{"ShortPalette", R"({"palette":[{"r":0,"g":0,"b":0}]})"},
                      BadDocument{"TitleNotText", R"({"title":7})"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(CollabDocument, ImagesMapToTheNearestOfTheSixteenColours) {
    CellImage image(2, 1);
    // Both colours are exact palette entries, 12 and 1, so this cell survives the trip back
    // unchanged.
    image.at(0, 0) = CellImageCell{65, XColor(255, 85, 85), XColor(0, 0, 170)};
    image.at(1, 0) = CellImageCell{300, XColor(250, 250, 250), colorKey};
    const CollabDocument d = documentOfImage(image, "test");
    EXPECT_EQ(d.at(0, 0), (CollabBlock{65, 12, 1}));
    EXPECT_EQ(d.at(1, 0), (CollabBlock{32, 15, 0}));  // glyph beyond 255: a space; transparent: colour 0
    const CellImage back = imageOfDocument(d);
    EXPECT_EQ(back.at(0, 0), image.at(0, 0));
}

TEST(CollabDocument, ResizeKeepsTheTopLeftAndFillsWithSpaces) {
    CollabDocument d = worked();
    d.resize(4, 1);
    ASSERT_EQ(d.blocks.size(), 4u);
    EXPECT_EQ(d.at(2, 0), (CollabBlock{219, 15, 1}));
    EXPECT_EQ(d.at(3, 0), (CollabBlock{32, 7, 0}));
}
