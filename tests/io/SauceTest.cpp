/*
 * Checks writing and reading of SAUCE records, the 128-byte trailer that describes a piece of text
 * art. encodeSauce() puts a SUB byte, an optional comment block and the record behind the content,
 * and parseSauce() works back from the end of the bytes to find where the content stops. Round
 * trips test the two against each other, and fixed offsets test the writer alone. Records
 * assembled by hand then give the parser input the writer would not produce, such as comment
 * counts that do not match the block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/io/Sauce.h"

namespace {

// Shared by the round trip, the offset test and the flag test. The last two spell out its values
// as bytes, so a change here has to be made there as well.
SauceRecord fullRecord() {
    SauceRecord r;
    r.title = "Harbour at dusk";
    r.author = "mira";
    r.group = "Lantern";
    r.date = "19961104";
    r.dataType = kSauceDataCharacter;
    r.fileType = kSauceFileAnsi;
    r.tInfo = {160, 52, 0, 0};
    r.flags = kSauceFlagIce | 0x04 | 0x08;  // nine-pixel letters, legacy aspect
    r.fontName = "IBM VGA";
    // A short line, an empty one and one that fills all 64 bytes, so padding is tested from none
    // to a whole line.
    r.comments = {"first line", "", std::string(64, 'c')};
    return r;
}

// ---- Round trips: what is written reads back, and the content before it is found again ----

struct RoundTripCase {
    const char* name;
    std::string content;
    SauceRecord record;
};

class SauceRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SauceRoundTrip, ReadsBackWhatWasWritten) {
    const RoundTripCase& c = GetParam();
    const std::string bytes = encodeSauce(c.content, c.record);
    const std::size_t comments = c.record.comments.size();
    // Content, one SUB, the block of 5 mark bytes and 64 per comment, then the record. With
    // fullRecord() and its 10 bytes of content that is 10 + 1 + 197 + 128 = 336. Without comments
    // the block is left out, mark included.
    EXPECT_EQ(bytes.size(), c.content.size() + 1 + (comments > 0 ? 5 + 64 * comments : 0) + 128);
    const std::optional<SauceParse> parse = parseSauce(bytes);
    ASSERT_TRUE(parse.has_value());
    EXPECT_EQ(parse->contentLength, c.content.size());
    EXPECT_FALSE(parse->commentsDropped);
    SauceRecord expected = c.record;
    // The encoder fills in the file size from the content, so the record passed in does not have
    // it yet.
    expected.fileSize = static_cast<std::uint32_t>(c.content.size());
    EXPECT_EQ(parse->record, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SauceRoundTrip,
    ::testing::Values(
        RoundTripCase{"EmptyRecordNoContent", "", SauceRecord()},
        RoundTripCase{"FullRecordWithComments", "\x1b[1;31mA\r\n", fullRecord()},
        // Content that itself ends in SUB keeps it: only the one written before the record goes.
        RoundTripCase{"ContentEndingInSub", "ab\x1a", SauceRecord()},
        RoundTripCase{"HighBytesInFields", "x",
                      [] {
                          SauceRecord r;
                          // Bytes above 0x7F have to come back unchanged. The space after \xb2
                          // also ends the escape, which would otherwise take in the "caf" as hex
                          // digits.
                          r.title = "\xb0\xb1\xb2 caf\x82";
                          r.fontName = "Amiga Topaz 1+";
                          return r;
                      }()}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(SauceEncode, FieldsSitAtTheirOffsets) {
    const std::string bytes = encodeSauce("hello", fullRecord());
    ASSERT_EQ(bytes.size(), 5u + 1 + 5 + 3 * 64 + 128);
    EXPECT_EQ(bytes[5], '\x1a');
    EXPECT_EQ(bytes.substr(6, 5), "COMNT");
    EXPECT_EQ(bytes.substr(11, 64), "first line" + std::string(54, ' '));
    // The record is the last 128 bytes, so the offsets below count from its start, here byte 203
    // of 331.
    const std::string r = bytes.substr(bytes.size() - 128);
    EXPECT_EQ(r.substr(0, 7), "SAUCE00");
    EXPECT_EQ(r.substr(7, 35), "Harbour at dusk" + std::string(20, ' '));
    EXPECT_EQ(r.substr(42, 20), "mira" + std::string(16, ' '));
    EXPECT_EQ(r.substr(62, 20), "Lantern" + std::string(13, ' '));
    EXPECT_EQ(r.substr(82, 8), "19961104");
    // The length is given because a string built from the bare literal would stop at the first
    // zero.
    EXPECT_EQ(r.substr(90, 4), std::string("\x05\x00\x00\x00", 4));  // file size, little-endian
    EXPECT_EQ(r[94], 1);                                             // character data
    EXPECT_EQ(r[95], 1);                                             // ANSI
    // Two bytes per number, low byte first: 0xa0 is 160 and 0x34 is 52.
    EXPECT_EQ(r.substr(96, 8), std::string("\xa0\x00\x34\x00\x00\x00\x00\x00", 8));  // 160 x 52
    EXPECT_EQ(r[104], 3);                                                            // comment lines
    // The ice flag 0x01 with 0x04 and 0x08 from fullRecord().
    EXPECT_EQ(r[105], 0x0d);
    // The font name is filled up with zeros, unlike the title, author and group, which get spaces.
    EXPECT_EQ(r.substr(106, 22), "IBM VGA" + std::string(15, '\0'));
}

TEST(SauceEncode, LongFieldsAreCutAndCommentsCapped) {
    SauceRecord r;
    r.title = std::string(50, 't');
    r.author = std::string(30, 'a');
    r.fontName = std::string(40, 'f');
    // The count is a single byte in the record, so 255 of these 300 lines are kept.
    r.comments.assign(300, "line");
    const std::optional<SauceParse> parse = parseSauce(encodeSauce("", r));
    ASSERT_TRUE(parse.has_value());
    EXPECT_EQ(parse->record.title, std::string(35, 't'));
    EXPECT_EQ(parse->record.author, std::string(20, 'a'));
    EXPECT_EQ(parse->record.fontName, std::string(22, 'f'));
    EXPECT_EQ(parse->record.comments.size(), 255u);
}

TEST(SauceRecordFlags, IceLetterSpacingAndAspect) {
    SauceRecord r = fullRecord();
    EXPECT_TRUE(r.iceColors());
    EXPECT_EQ(r.letterSpacing(), SauceLetterSpacing::NinePixels);
    EXPECT_EQ(r.aspect(), SauceAspect::Legacy);
    r.setIceColors(false);
    EXPECT_FALSE(r.iceColors());
    // Switching ice colours touches bit 0 alone: 0x0d becomes 0x0c and goes back, with the spacing
    // and aspect bits left as they were.
    EXPECT_EQ(r.flags, 0x0c);
    r.setIceColors(true);
    EXPECT_EQ(r.flags, 0x0d);
}

// ---- Parsing bytes made by hand, as other writers (and hostile files) make them ----

// A record of 128 bytes: "SAUCE00", spaces, the given comment count and flags.
std::string rawRecord(unsigned char comments, unsigned char flags = 0, const std::string& title = "") {
    // The title may have 35 bytes at most; a longer one would make the unsigned subtraction wrap.
    // The 48 spaces cover author, group and date, 20 + 20 + 8.
    std::string r = "SAUCE00" + title + std::string(35 - title.size(), ' ') + std::string(48, ' ');
    r += std::string(4, '\0');  // file size
    r += '\x01';
    r += '\x01';
    r += std::string("\x50\x00\x19\x00\x00\x00\x00\x00", 8);
    r += static_cast<char>(comments);
    r += static_cast<char>(flags);
    r += std::string(22, '\0');
    return r;
}

// Each line comes to 64 bytes: "note 7" gets 58 spaces, "note 12" gets 57. This holds up to 100
// lines, as a number of three digits would make a line too long.
std::string commentBlock(int lines) {
    std::string block = "COMNT";
    for (int i = 0; i < lines; ++i)
        block += "note " + std::to_string(i) + std::string(64 - 5 - (i > 9 ? 2 : 1), ' ');
    return block;
}

// comments is the number of lines read back, not the count byte in the record. When found is false
// the fields after it are not looked at.
struct ParseCase {
    const char* name;
    std::string bytes;
    bool found;
    std::size_t contentLength;
    std::size_t comments;
    bool commentsDropped;
};

class SauceParseCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SauceParseCases, RecordAndContent) {
    const ParseCase& c = GetParam();
    const std::optional<SauceParse> parse = parseSauce(c.bytes);
    ASSERT_EQ(parse.has_value(), c.found);
    if (!parse) return;
    EXPECT_EQ(parse->contentLength, c.contentLength);
    EXPECT_EQ(parse->record.comments.size(), c.comments);
    EXPECT_EQ(parse->commentsDropped, c.commentsDropped);
}

// A block is taken only if the count leads exactly to its mark. Otherwise no comments are read,
// commentsDropped is set and the block's bytes stay content: in CountOneLess the parser looks 69
// bytes before the record, meets the middle of a two-line block, and 3 + 1 + 5 + 128 = 137 bytes
// remain as content. In CountWithoutMark the SUB directly before the record is still removed,
// which leaves 200.
INSTANTIATE_TEST_SUITE_P(
    Table, SauceParseCases,
    ::testing::Values(
        ParseCase{"Empty", "", false, 0, 0, false},
        ParseCase{"ShorterThanARecord", "SAUCE00 short", false, 0, 0, false},
        ParseCase{"OtherVersion",
                  "art\x1a" +
                      [] {
                          std::string r = rawRecord(0);
                          // Last digit of the version, turning "SAUCE00" into "SAUCE01".
                          r[6] = '1';
                          return r;
                      }(),
                  false, 0, 0, false},
        ParseCase{"RecordInsideTheArtIsNotAtTheEnd", rawRecord(0) + "more art", false, 0, 0, false},
        ParseCase{"RecordAlone", rawRecord(0), true, 0, 0, false},
        ParseCase{"WithoutSub", "art" + rawRecord(0), true, 3, 0, false},
        ParseCase{"WithSub", "art\x1a" + rawRecord(0), true, 3, 0, false},
        ParseCase{"TwoComments", "art\x1a" + commentBlock(2) + rawRecord(2), true, 3, 2, false},
        // The count says more lines than the file holds before the record.
        ParseCase{"CountBeyondTheFile", "art\x1a" + commentBlock(1) + rawRecord(255), true,
                  3 + 1 + 5 + 64 - 0, 0, true},
        // The count fits, but no "COMNT" stands where the block would begin.
        ParseCase{"CountWithoutMark", std::string(200, 'x') + "\x1a" + rawRecord(2), true, 200, 0, true},
        ParseCase{"CountOneLess", "art\x1a" + commentBlock(2) + rawRecord(1), true, 3 + 1 + 5 + 64 + 64, 0,
                  true},
        ParseCase{"MarkAtStartOfFile", commentBlock(1) + rawRecord(1), true, 0, 1, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(SauceParse, FieldsLoseTheirPaddingAndKeepTheirBytes) {
    std::string r = rawRecord(0, 0x01, "Ship \xdb\xdb");
    // The explicit lengths carry the zeros along, and each replacement is as long as what it
    // replaces, so the record stays at 128 bytes and later offsets hold.
    r.replace(42, 6, "ab\0\0\0 ", 6);  // author: zeros then a space
    r.replace(82, 8, "2024    ");
    r.replace(106, 9, "IBM EGA\0x", 9);  // text after a zero is an older value's rest
    const std::optional<SauceParse> parse = parseSauce(r);
    ASSERT_TRUE(parse.has_value());
    EXPECT_EQ(parse->record.title, "Ship \xdb\xdb");
    EXPECT_EQ(parse->record.author, "ab");
    EXPECT_EQ(parse->record.date, "2024");
    EXPECT_EQ(parse->record.fontName, "IBM EGA");
    EXPECT_EQ(parse->record.tInfo[0], 80);
    EXPECT_EQ(parse->record.tInfo[1], 25);
    EXPECT_TRUE(parse->record.iceColors());
}

}  // namespace
