// An independent reader of ANSI art (the "ansilove" renderer) draws our files and pieces made here with
// traits of real-world files; every cell of its picture must show the colours of our cell: only the
// cell's fore and back colour, and only the back colour for a space.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/io/AnsiFormat.h"
#include "app/io/Sauce.h"
#include "tests/io/AnsiTestSupport.h"
#include "tests/support/PngImage.h"
#include "tests/support/RunProcess.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"

using namespace ansitest;

namespace {

constexpr int kCellW = 8;  // the renderer's default font, drawn 8 pixels wide
constexpr int kCellH = 16;

const char* const kRenderer = "/usr/bin/ansilove";

class AnsiPeer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kRenderer)) GTEST_SKIP() << "ansilove is not installed";
    }
    // Renders the bytes; false with the renderer's output on failure. `options` go before the file.
    bool render(const std::string& bytes, PngImage& picture, const std::vector<std::string>& options = {}) {
        const std::string input = dir_.write("piece.ans", bytes);
        std::vector<std::string> args{"-q", "-b", "8", "-o", dir_ / "piece.png"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(input);
        const ProcessResult r = runProcess(kRenderer, args, dir_.path().string(), 60);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.exitCode == 0 && picture.load(dir_ / "piece.png");
    }
    // Every cell of image against its block of the picture; rows the picture has beyond the image
    // must be empty (black), and so must rows of the image below the picture (the renderer stops at
    // the last row that holds a glyph).
    void expectSameCells(const CellImage& image, const PngImage& picture) {
        ASSERT_EQ(picture.width, image.width * kCellW);
        const CellImageCell blankCell{32, colorBlack, colorBlack};
        for (int y = picture.height / kCellH; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                ASSERT_EQ(image.at(x, y), blankCell) << "cell " << x << "," << y << " below the picture";
            }
        }
        int faults = 0;
        for (int y = 0; y < picture.height / kCellH && faults < 5; ++y) {
            for (int x = 0; x < image.width && faults < 5; ++x) {
                const CellImageCell blank{32, colorBlack, colorBlack};
                const CellImageCell& c = y < image.height ? image.at(x, y) : blank;
                for (int py = 0; py < kCellH; ++py) {
                    for (int px = 0; px < kCellW; ++px) {
                        const std::uint8_t* p = picture.at(x * kCellW + px, y * kCellH + py);
                        const XColor got(p[0], p[1], p[2]);
                        const bool ok = got == c.back || (c.glyph != 32 && got == c.fore);
                        if (ok) continue;
                        ADD_FAILURE() << "cell " << x << "," << y << " glyph " << c.glyph << " pixel " << px
                                      << "," << py << " is " << got.toBraceText() << ", ours "
                                      << c.fore.toBraceText() << " on " << c.back.toBraceText();
                        ++faults;
                        py = kCellH;
                        break;
                    }
                }
            }
        }
    }

    TempFolder dir_;
};

TEST_F(AnsiPeer, DrawsOurExports) {
    ScopedLog log;
    const std::vector<CellImage> images{
        sixteenColourImage(30),
        blankImage(1, {{0, 0, 'H', XColor(170, 170, 170), colorBlack},
                       {1, 0, 'i', XColor(170, 170, 170), colorBlack}}),
        blankImage(2, {{0, 0, 'A', XColor(170, 170, 170), colorBlack},
                       {1, 0, 'B', XColor(255, 255, 255), colorBlack},
                       {2, 0, 'C', XColor(170, 170, 170), colorBlack},
                       {79, 1, 'z', XColor(85, 85, 85), XColor(0, 0, 170)}}),
        blankImage(3, {{0, 0, 'A', XColor(85, 85, 85), XColor(0, 0, 170)},
                       {1, 0, 'B', colorBlack, XColor(0, 0, 170)},
                       {79, 0, '#', XColor(255, 255, 85), colorBlack},
                       {40, 2, 'q', XColor(0, 170, 170), XColor(170, 0, 0)}}),
    };
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        PngImage picture;
        ASSERT_TRUE(render(encodeAnsi(images[i], standardPalette()), picture));
        expectSameCells(images[i], picture);
    }
}

// What we write with a SAUCE record: the renderer reads the record back field by field, and draws a
// picture of its width with bright backgrounds when told to use the record (-S) or iCE colours (-i).
TEST_F(AnsiPeer, ReadsOurSauceWidthAndIceColours) {
    ScopedLog log;
    CellImage image(160, 3, CellImageCell{32, colorBlack, colorBlack});
    for (int x = 0; x < 160; ++x) {
        image.at(x, 0) = CellImageCell{x % 2 ? 'a' : 0xdb, kAnsiNormalColors[static_cast<std::size_t>(x % 8)],
                                       kAnsiBrightColors[static_cast<std::size_t>((x / 8) % 8)]};
    }
    image.at(150, 2) = CellImageCell{'z', kAnsiBrightColors[3], kAnsiNormalColors[4]};
    AnsiExportSettings settings = standardPalette();
    SauceRecord record;
    record.title = "Harbour at dusk";
    record.author = "mira";
    record.group = "Lantern";
    record.date = "19961104";
    record.fontName = "IBM VGA";
    record.comments = {"drawn for the test"};
    settings.sauce = record;
    const std::string bytes = encodeAnsi(image, settings);

    const std::string input = dir_.write("sauce.ans", bytes);
    const ProcessResult info = runProcess(kRenderer, {"-s", input}, dir_.path().string(), 60);
    ASSERT_EQ(info.exitCode, 0) << info.output;
    for (const char* line :
         {"Title: Harbour at dusk", "Author: mira", "Group: Lantern", "Date: 19961104", "Datatype: 1",
          "Filetype: 1", "Flags: 0b00000001", "Tinfo1: 160", "Tinfo2: 3", "Tinfos: IBM VGA"}) {
        EXPECT_NE(info.output.find(line), std::string::npos) << line << " in\n" << info.output;
    }
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-S"}, std::vector<std::string>{"-c", "160", "-i"}}) {
        PngImage picture;
        ASSERT_TRUE(render(bytes, picture, options));
        expectSameCells(image, picture);
    }
}

// A SAUCE record of the renderer's ANSi type: 80 columns, `rows` rows.
std::string sauce(int rows) {
    // The fields must add up to the fixed 128 bytes of a SAUCE record: 7 + 35 + 20 + 20 + 8 + 4 +
    // 1 + 1 + 2 + 2 + 4 + 1 + 1 + 22.
    std::string s = "SAUCE00";
    s += std::string("Test piece").append(25, ' ');  // title, 35
    s += std::string("maker").append(15, ' ');       // author, 20
    s += std::string(20, ' ');                       // group
    s += "20260101";
    s += std::string(4, '\0');  // file size: unknown
    s += '\x01';                // character data
    s += '\x01';                // ANSi
    // The length is passed because a plain C string would end at the zero byte. 0x50 0x00 is 80,
    // low byte first.
    s += std::string("\x50\x00", 2);
    // One byte holds the row count and the high byte stays zero, so rows must lie below 256.
    s += std::string(1, static_cast<char>(rows)) + '\0';
    s += std::string(4, '\0');
    s += '\0';  // no comments
    s += '\0';  // flags
    s += std::string(22, '\0');
    return s;
}

struct PieceCase {
    const char* name;
    std::string bytes;
};

class AnsiPeerPieces : public AnsiPeer, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(AnsiPeerPieces, OurImportMatchesThePeer) {
    ScopedLog log;
    AnsiImport ours;
    ASSERT_EQ(parseAnsi(GetParam().bytes, "piece.ans", 256, ours), AnsiParse::Imported);
    PngImage picture;
    ASSERT_TRUE(render(GetParam().bytes, picture));
    expectSameCells(ours.image, picture);
}

std::string fullRows() {
    std::string s = "\x1b[0m";
    for (int y = 0; y < 3; ++y) {
        // Row y gets text colour y + 1 on background y: 31;40, then 32;41, then 33;42. No line end
        // follows the 80 cells, so both readers have to wrap by themselves.
        s += "\x1b[3" + std::to_string(y + 1) + ";4" + std::to_string(y) + "m";
        for (int x = 0; x < 80; ++x) s += static_cast<char>(x % 2 == 0 ? '\xdb' : 'a' + y);
    }
    return s + "\x1b[0m\r\nend\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnsiPeerPieces,
    ::testing::Values(
        PieceCase{
            "SauceAfterSub",
            "\x1b[0m\x1b[1;33mTitle\x1b[0m \x1b[36mline\r\n\x1b[44m  boxed  \x1b[0m\r\n\x1a" + sauce(2)},
        PieceCase{"LineFeedOnly", "\x1b[31mred\n\x1b[32mgreen\n\n\x1b[1;34mbright blue\n"},
        PieceCase{"FullRowsWithoutLineEnds", fullRows()},
        PieceCase{"LongCursorForwardRuns",
                  "\x1b[40C\x1b[1;35m*\r\n\x1b[0m\x1b[10Cx\x1b[60Cy\r\n\x1b[78C\x1b[42mzz\r\n"},
        PieceCase{"BrightAcrossLines",
                  "\x1b[1;32mbright\r\nstill bright\r\n\x1b[0;32mnormal\r\n\x1b[1m\x1b[43mon yellow\r\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The example art shipped with the renderer: every piece imports to the cells the renderer shows,
// SAUCE width and iCE flag included, and survives our export and import unchanged.
const char* const kExamples = "/usr/share/doc/ansilove/examples";

std::vector<std::string> examplePieces() {
    std::vector<std::string> pieces;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kExamples, error)) {
        if (entry.path().extension() == ".ans") pieces.push_back(entry.path().string());
    }
    std::sort(pieces.begin(), pieces.end());
    if (pieces.empty()) pieces.push_back("");  // one case that skips, so the suite is never empty
    return pieces;
}

class AnsiPeerExamples : public AnsiPeer, public ::testing::WithParamInterface<std::string> {
protected:
    std::string piece() {
        std::ifstream in(GetParam(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_P(AnsiPeerExamples, ImportMatchesThePeer) {
    if (GetParam().empty()) GTEST_SKIP() << "the renderer's examples are not installed";
    ScopedLog log;
    const std::string bytes = piece();
    AnsiImport ours;
    ASSERT_EQ(parseAnsi(bytes, GetParam(), 256, ours), AnsiParse::Imported) << lastLines(log.log());
    PngImage picture;
    ASSERT_TRUE(render(bytes, picture));
    expectSameCells(ours.image, picture);
}

TEST_P(AnsiPeerExamples, ExportAndImportAgainKeepEveryCell) {
    if (GetParam().empty()) GTEST_SKIP() << "the renderer's examples are not installed";
    ScopedLog log;
    AnsiImport first;
    ASSERT_EQ(parseAnsi(piece(), GetParam(), 256, first), AnsiParse::Imported);
    AnsiExportSettings settings = standardPalette();
    settings.sauce = first.sauce;
    AnsiImport second;
    ASSERT_EQ(parseAnsi(encodeAnsi(first.image, settings), "again.ans", 256, second), AnsiParse::Imported);
    EXPECT_EQ(second.image.width, first.image.width);
    ASSERT_EQ(second.image.height, first.image.height);
    for (std::size_t i = 0; i < first.image.cells.size(); ++i) {
        const CellImageCell& a = first.image.cells[i];
        const CellImageCell& b = second.image.cells[i];
        ASSERT_EQ(a, b) << "cell " << i % static_cast<std::size_t>(first.image.width) << ","
                        << i / static_cast<std::size_t>(first.image.width) << ": glyph " << a.glyph << " "
                        << a.fore.toBraceText() << " on " << a.back.toBraceText() << " became " << b.glyph
                        << " " << b.fore.toBraceText() << " on " << b.back.toBraceText();
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, AnsiPeerExamples, ::testing::ValuesIn(examplePieces()),
                         [](const auto& tc) {
                             std::string name = std::filesystem::path(tc.param).stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name.empty() ? std::string("None") : name;
                         });

}  // namespace
