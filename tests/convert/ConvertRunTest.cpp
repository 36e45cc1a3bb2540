// The converter as its users run it: the real executable, started without any display or video driver,
// against the editor's own exports of the same images, on hostile inputs, through standard input and
// output, on several threads, and installed under a prefix.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/browser/ArtHost.h"
#include "app/convert/Converter.h"
#include "app/document/CArt.h"
#include "app/document/VlFormat.h"
#include "app/io/AnsiFormat.h"
#include "app/io/Conversions.h"
#include "app/io/Sauce.h"
#include "app/io/TextModeColors.h"
#include "app/ui/Palette.h"
#include "engine/Console.h"
#include "engine/XFonts.h"
#include "engine/XSurface.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/HostilePng.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Given with --data because the runs start in temporary folders. The installed programs in the
// last test have to find their data without it.
const std::string kData = std::string(VELMORA_SOURCE_DIR) + "/data";

// The converter with every display and video variable removed from its environment.
ProcessResult convert(const std::vector<std::string>& args, const std::string& dir, int timeout = 60) {
    // Each -u takes one variable out of the environment. The first word that is no option of env
    // is the program to start, so the converter's own arguments have to follow its path.
    std::vector<std::string> all{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                 "-u", "SDL_AUDIODRIVER", VELMORA_CONVERT_EXE};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess("/usr/bin/env", all, dir, timeout);
}

// Three layers with transparent holes, colours inside and outside the game's table, the glyphs the
// text formats escape (backslash, quote, line feed, no-break space) and glyphs beyond ASCII.
std::vector<ImageLayer> sampleImage() {
    const int w = 12;
    const int h = 4;
    // Twelve glyphs and seven colours: the indexes below wrap with % 12 and % 7, so a list that
    // changes its length needs its divisor changed too.
    const std::int32_t glyphs[] = {'A', 92, 34, 10, 160, 200, 255, 0, 'z', 176, 219, ' '};
    const XColor colors[] = {XColor(255, 255, 255), XColor(255, 0, 0),   XColor(0, 0, 200), XColor(12, 34, 56),
                             XColor(0, 110, 0),     XColor(254, 0, 254), colorBlack};
    std::vector<ImageLayer> layers;
    for (int l = 0; l < 3; ++l) {
        // The bottom layer starts in black and the upper ones in the key colour, so a cell that
        // the loop skips in an upper layer is a hole.
        ImageLayer layer(w, h, blankImageCell(l == 0 ? colorBlack : colorKey));
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                // The bottom layer is written in full, the upper ones in every third cell. In
                // layer 1 the cell (1, 1) has the sum 3 and is written, while (0, 0) has the sum 1
                // and stays a hole.
                if (l > 0 && (x + y + l) % 3 != 0) continue;  // holes show the layers below
                const XColor& fore = colors[(x + 2 * y + l) % 7];
                // The bottom layer gets key-coloured backgrounds too, for instance at (0, 0),
                // where both upper layers have holes. That leaves cells whose background no layer
                // covers, which the test of the ANSI dialects counts on.
                const XColor& back = (x * y + l) % 4 == 0 ? colorKey : colors[(x + y + 3 * l) % 7];
                layer(x, y) = imageCell(glyphs[(x + y + l) % 12], fore, back);
            }
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

// The editor's side runs inside the test process on the fixture's engine, the converter as a
// process of its own. The two meet in the files they write, which are compared as bytes.
class ConverterMatchesTheEditor : public EngineFixture {};

TEST_F(ConverterMatchesTheEditor, EveryOutputFormatIsByteForByteTheEditorsExport) {
    struct Run {
        std::string font;  // empty: the set the editor starts with
        bool utf8;
    };
    const XFonts* fonts = XFonts::instance();
    ASSERT_NE(fonts, nullptr);
    const std::string startFont = fonts->currentSet()->name;
    // Guards the index 2 below, which needs at least three font sets.
    ASSERT_GE(fonts->sets.size(), 3u);
    const std::string otherFont = fonts->sets[2]->name;
    // The second round changes the font set and the text encoding together: a set other than the
    // starting one, and text without UTF-8.
    for (const Run& run : {Run{startFont, true}, Run{otherFont, false}}) {
        SCOPED_TRACE(run.font);
        // Sets the font for the editor's exports in this process. The converter is told the same
        // set with --font, or the pictures made of glyphs would differ.
        ASSERT_TRUE(engine().selectFontSet(run.font, false));
        const TempFolder dir;
        const std::string image = dir / "art.vl";
        ASSERT_TRUE(writeVlFile(image, sampleImage(), "Test::write()"));

        const std::vector<std::string> formats{"vl", "png", "xpm", "txt", "csv", "xml", "bbcode", "json", "xb", "bin"};
        // One process for each format, all writing into conv, so that the editor's exports beside
        // the image do not meet files of the same names.
        for (const std::string& format : formats) {
            std::vector<std::string> args{"--quiet", "--data", kData, "--font", run.font, "--out-dir", dir / "conv",
                                          "--to", format, image};
            // UTF-8 text is the converter's default: the first round passes no flag and must still
            // match an editor with txtOutputUTF8 set.
            if (!run.utf8) args.insert(args.begin(), "--no-utf8");
            const ProcessResult r = convert(args, dir.path().string());
            EXPECT_EQ(r.exitCode, 0) << format << ": " << r.output;
            // With --quiet a successful run prints nothing, so a stray warning fails the test even
            // if the file is right.
            EXPECT_EQ(r.output, "") << format;
        }

        // The editor: the image opened into the canvas, exported through the program's hooks, saved.
        DocumentSettings documentSettings;
        BrowserSettings browserSettings;
        browserSettings.txtOutputUTF8 = run.utf8;
        auto canvas = std::make_unique<Console>(nullptr, 40, 20, 0, 0);
        CArt* art = new CArt(canvas.get(), documentSettings, 0);
        ImageEntry startup(dir / "unnamed.vl", documentSettings, false);
        ImageEntry entry(image, documentSettings);
        // The entry has to be initialised and its cells loaded before swap puts it into the canvas
        // in place of the unnamed startup entry.
        ASSERT_TRUE(entry.init());
        ASSERT_TRUE(entry.loadParkedCells());
        art->swap(startup, entry);
        BrowserHost host;
        // The last callback names the folder for the exports, so they land beside art.vl. It holds
        // dir by reference, which works because dir is declared before host and outlives it.
        bindArt(host, [art] { return art; }, browserSettings, documentSettings, [&dir] { return dir / ""; });
        for (ExportFormat f : {ExportFormat::Txt, ExportFormat::Csv, ExportFormat::Xml, ExportFormat::BBCode,
                               ExportFormat::Cdda, ExportFormat::Xpm, ExportFormat::XBin, ExportFormat::Bin}) {
            host.exportImage(entry, f);
        }
        host.exportPng(entry);
        // This writes art.vl, the file the converter runs above have read, so it has to stay
        // behind them.
        ASSERT_TRUE(art->save(entry, true));

        for (const char* name : {"art.vl", "art.png", "art.xpm", "art.txt", "art.csv", "art.xml", "art-BBCode.txt",
                                 "art-CDDA.txt", "art.xb", "art.bin"}) {
            const std::string editor = TempFolder::read(dir / name);
            // Two empty texts would compare equal below, so the editor's file must hold something
            // before a match means anything.
            EXPECT_FALSE(editor.empty()) << name;
            EXPECT_EQ(TempFolder::read(dir / (std::string("conv/") + name)), editor) << name;
        }
    }
}

// A PNG of w x h pixels, every pixel from `pixel`, written without any image library.
std::string pngFile(int w, int h, const std::function<XColor(int, int)>& pixel);

TEST_F(ConverterMatchesTheEditor, ImportsAndTheAnsiExportAreTheEditorsToo) {
    // Sources of the editor's own conversions, in the images folder they read from.
    std::string ansi = "\x1b[0m";
    // Row y has foreground 30 + y on background 47 - y, so row 0 is 30 on 47 and row 5 is 35 on
    // 42. Odd rows switch to bold and reset. Even rows move the cursor 12 columns on and then
    // write shades, a block, a backslash and a quote.
    for (int y = 0; y < 6; ++y) {
        ansi += "\x1b[" + std::to_string(30 + y) + ";" + std::to_string(47 - y) + "m" + "Row " + std::to_string(y);
        ansi += y % 2 ? "\x1b[1m bright\x1b[0m" : "\x1b[12C\xb0\xb1\xdb\\\"";
        ansi += "\r\n";
    }
    folder().write("images/art.ans", ansi);
    folder().write("images/note.txt", "Hi\r\n\xb0 there\n\nend");
    // The 16 x 12 pixels make 4 x 2 cells of the 4x6 size in the file name. Cells with an odd x /
    // 4 + y / 6 are one solid colour, the others mix two, so no cell holds more than two colours.
    folder().write("images/sheet_4x6.png", pngFile(16, 12, [](int x, int y) {
        return (x / 4 + y / 6) % 2 ? XColor(0, 0, 200) : ((x * y) % 3 ? XColor(255, 255, 255) : XColor(0, 0, 200));
    }));
    const std::string images = folder() / "images";
    const std::string conv = folder() / "conv";
    for (const char* source : {"art.ans", "note.txt", "sheet_4x6.png"}) {
        const ProcessResult r = convert({"--quiet", "--data", kData, "--to", "vl", "--out-dir", conv, images + "/" + source},
                                        folder().path().string());
        EXPECT_EQ(r.exitCode, 0) << source << ": " << r.output;
    }
    const ProcessResult ans = convert({"--quiet", "--data", kData, "--to", "ans", "-o", conv + "/art.ans",
                                       images + "/art.ans"}, folder().path().string());
    EXPECT_EQ(ans.exitCode, 0) << ans.output;

    // The editor: the two command-line conversions, and the ANSI import of the library scan.
    ASSERT_TRUE(txt2vl("note"));
    ASSERT_TRUE(png2vl("sheet_4x6", false));
    AnsiImport imported;
    ASSERT_EQ(parseAnsi(ansi, images + "/art.ans", 256, imported), AnsiParse::Imported);
    // The ANSI import yields one flat picture, so it is wrapped as a single layer before it can be
    // written as an image file.
    ASSERT_TRUE(writeVlFile(images + "/art.vl", std::vector<ImageLayer>{layerOf(imported.image)}, "Test::write()"));
    for (const char* name : {"art.vl", "note.vl", "sheet_4x6.vl"}) {
        EXPECT_EQ(TempFolder::read(conv + "/" + name), TempFolder::read(images + "/" + name)) << name;
    }

    // The ANSI export of the imported picture with a palette whose ANSI rows are the standard colours.
    Palette palette;
    // The exporter asks the palette for the code of each colour. With normal colours in row 0 and
    // bright ones in row 1 at their standard places, it gives the codes the converter uses without
    // any palette.
    for (int i = 0; i < Palette::kAnsiColors; ++i) {
        palette.setColorAt({i, 0}, kAnsiNormalColors[static_cast<std::size_t>(i)]);
        palette.setColorAt({i, 1}, kAnsiBrightColors[static_cast<std::size_t>(i)]);
    }
    AnsiExportSettings settings;
    // The callback refers to the local palette, which has to live until exportAns has returned.
    settings.ansiCode = [&palette](const XColor& c, bool fore, int& code, const XPoint& cell) {
        return palette.getAnsiCode(c, fore, code, cell);
    };
    // The name is given without an extension, as exportAns adds .ans itself: the result is read
    // back as editor.ans.
    ASSERT_TRUE(exportAns(imported.image, folder() / "editor", settings, {}));
    EXPECT_EQ(TempFolder::read(conv + "/art.ans"), TempFolder::read(folder() / "editor.ans"));

    // With --sauce the ANSI output ends with the input's SAUCE record, here a new one named after it,
    // and the picture before it is the same.
    const ProcessResult withSauce = convert({"--quiet", "--data", kData, "--sauce", "--to", "ans", "-o",
                                             conv + "/art-sauce.ans", images + "/art.ans"},
                                            folder().path().string());
    EXPECT_EQ(withSauce.exitCode, 0) << withSauce.output;
    const std::string sauced = TempFolder::read(conv + "/art-sauce.ans");
    const std::optional<SauceParse> sauce = parseSauce(sauced);
    ASSERT_TRUE(sauce.has_value());
    // The title comes from the input art.ans, not from the output name art-sauce.ans.
    EXPECT_EQ(sauce->record.title, "art");
    // The first tInfo value is the width in columns: 80 for this ANSI picture, 12 for the sample
    // image in a later test.
    EXPECT_EQ(sauce->record.tInfo[0], 80);
    EXPECT_EQ(sauced.substr(0, sauce->contentLength), TempFolder::read(conv + "/art.ans"));
}

// Starts the converter on files in a temporary folder. GoogleTest builds a new fixture for each
// test, so no test sees the files of another.
class ConverterRun : public ::testing::Test {
protected:
    // Makes missing parent folders first, so a name such as in/good.vl needs no mkdir before. The
    // check is an EXPECT because the fatal ASSERT macros cannot be used in a function that returns
    // a value.
    std::string writeImage(const std::string& name) {
        const std::string path = dir / name;
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(writeVlFile(path, sampleImage(), "Test::write()"));
        return path;
    }
    // The files of a folder, sorted.
    std::vector<std::string> filesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        // A directory iterator gives names in no fixed order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    ProcessResult run(std::vector<std::string> args) {
        // The source data folder goes in front, so a test can still pass its own --data later on
        // the line and have that one count.
        args.insert(args.begin(), {"--data", kData});
        return convert(args, dir.path().string());
    }
    TempFolder dir;
};

TEST_F(ConverterRun, HostileInputsFailAloneWithTheirReasonAndLeaveNothingBehind) {
    const std::string good = writeImage("in/good.vl");
    const std::string whole = TempFolder::read(good);
    // Half of a valid file begins as an image should and breaks off inside its data, unlike the
    // noise file, which is wrong from its first byte.
    dir.write("in/cut.vl", whole.substr(0, whole.size() / 2));
    dir.write("in/noise.vl", "this is no image at all");
    // A header that promises a picture of 100000 x 100000 cells and brings none of them.
    std::string forged(16, '\0');
    // Four 32-bit values fill the 16 bytes exactly. 100000 x 100000 is 10000000000 cells, more
    // than a 32-bit count can hold, so the promised size has to be refused before it is used.
    const std::int32_t header[4] = {-1, 1, 100000, 100000};
    std::memcpy(forged.data(), header, sizeof header);
    dir.write("in/forged.vl", forged);
    dir.mkdir("in/folder.vl");
    dir.write("in/notes.doc", "words");

    // The good image stands between the bad ones, so a failure that stopped the run would cost it
    // its picture. With three workers the order of the messages is open, and each is searched for
    // on its own.
    const ProcessResult r = run({"--to", "png", "-j", "3", dir / "in/cut.vl", good, dir / "in/noise.vl",
                                 dir / "in/forged.vl", dir / "in/folder.vl", dir / "in/none.vl", dir / "in/notes.doc"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    for (const std::string& line :
         {"velmora-convert: " + (dir / "in/cut.vl") + ": Unable to read image file, it ends early\n",
          "velmora-convert: " + (dir / "in/folder.vl") + ": is a folder, not an image file\n",
          "velmora-convert: " + (dir / "in/none.vl") + ": No such file or directory\n",
          "velmora-convert: " + (dir / "in/notes.doc") + ": unknown input format (the converter reads .vl, .ans, .xb, .bin, .txt and .png files)\n"}) {
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "in:\n" << r.output;
    }
    // For these two just the file name before the message is fixed, the reason is left open.
    EXPECT_NE(r.output.find("velmora-convert: " + (dir / "in/noise.vl") + ": "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("velmora-convert: " + (dir / "in/forged.vl") + ": "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("FATAL"), std::string::npos) << r.output;
    // Only the good image got its picture; no temporary file is left anywhere.
    EXPECT_EQ(filesIn(dir / "in"), (std::vector<std::string>{"cut.vl", "folder.vl", "forged.vl", "good.png",
                                                              "good.vl", "noise.vl", "notes.doc"}));
}

TEST_F(ConverterRun, HostileImportsAreRefusedWithTheirLimits) {
    // An ANSI file of one 100 MB line (sparse, so the test writes nothing of it).
    dir.write("huge.ans", "");
    // 100ull << 20 is 104857600, the size in the expected message. The limit in it, 16777216, is
    // 16 << 20.
    fs::resize_file(dir / "huge.ans", 100ull << 20);
    // The sequence between the two texts clears the screen, and a clear after text has been
    // written is what makes the file look animated.
    dir.write("animated.ans", "frame one\r\n\x1b[2Jframe two\r\n");
    // Neither the name nor an option gives a cell size, so each pixel counts as a cell: 1 x 100000
    // cells against a limit of 2500 a side.
    dir.write("tall.png", pngFile(1, 100000, [](int, int y) { return y % 2 ? colorWhite : colorBlack; }));
    ProcessResult r = run({"--to", "png", "-j", "2", "--out-dir", dir / "out", dir / "huge.ans", dir / "animated.ans", dir / "tall.png"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    for (const std::string& line :
         {"velmora-convert: " + (dir / "huge.ans") + ": the file holds 104857600 bytes, more than the 16777216 an ANSI file may have\n",
          "velmora-convert: " + (dir / "animated.ans") + ": Suspected animated .ans file, aborting\n",
          // Taller than the largest image the editor opens: refused by the import, whatever the output.
          "velmora-convert: " + (dir / "tall.png") + ": Image too large to convert: " + (dir / "tall.png") +
              " (1x100000 cells, at most 2500 a side)\n"}) {
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "in:\n" << r.output;
    }
    // A cell size that does not divide the picture is the import's own refusal.
    r = run({"--to", "txt", "--cell", "8x12", dir / "tall.png"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "velmora-convert: " + (dir / "tall.png") +
                            ": \"tall.png\" image dimensions are not a multiple of filename-specified character size (8x12)\n");
    // One pixel a cell, the tall picture is still refused, and nothing is written.
    r = run({"--to", "txt", "--no-utf8", dir / "tall.png"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // The folder out is there although each input failed: the first run made it and put nothing
    // into it.
    EXPECT_EQ(filesIn(dir.path().string()), (std::vector<std::string>{"animated.ans", "huge.ans", "out", "tall.png"}));
    EXPECT_TRUE(filesIn(dir / "out").empty());
}

TEST_F(ConverterRun, EndlessAndTruncatedInputsFailAtOnceWithOneLineEach) {
    // A PNG that ends after a complete text chunk: a decoder that retries its read at the end of the
    // data never returns and writes a warning per try.
    dir.write("text.png", hostilepng::endsAfterText());
    // Fixes the length of the sample, so a change in its builder shows here and not as an odd
    // message further down.
    ASSERT_EQ(TempFolder::read(dir / "text.png").size(), 58u);
    // Names of devices that deliver without end, under every imported extension.
    std::vector<std::string> endless;
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        // device + 5 skips "/dev/" and extension + 1 skips the dot, so /dev/zero with .txt becomes
        // zero_txt.txt. Two devices and four extensions make eight links.
        for (const char* extension : {".txt", ".ans", ".png", ".vl"}) {
            // Each its own stem, so that no two share an output.
            const std::string name = dir / (std::string(device + 5) + "_" + (extension + 1) + extension);
            // The link has a known extension, so its name gives nothing away. The converter has to
            // look at what the link leads to before reading, because a read to the end of such a
            // device would not finish.
            ASSERT_EQ(::symlink(device, name.c_str()), 0) << name;
            endless.push_back(name);
        }
    }
    for (const char* format : {"vl", "png"}) {
        std::vector<std::string> args{"--to", format, "--out-dir", dir / "out", dir / "text.png"};
        args.insert(args.end(), endless.begin(), endless.end());
        const ProcessResult r = run(args);
        // A converter that hangs is ended by the time limit of convert and fails here, before its
        // cut-off output is compared.
        ASSERT_FALSE(r.timedOut) << format;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        // One line per input and nothing else, in whatever order the workers finish.
        std::vector<std::string> expected{"velmora-convert: " + (dir / "text.png") + ": Unable to decode " +
                                          (dir / "text.png") + " as PNG (the data ends inside a chunk)"};
        for (const std::string& name : endless) expected.push_back("velmora-convert: " + name + ": is not a regular file");
        std::vector<std::string> lines;
        // Each step takes the text up to the next line feed and goes on one past it. A last line
        // without a line feed is kept as well, and an empty line stays in the list, so a stray one
        // breaks the comparison.
        for (std::size_t at = 0, end = 0; at < r.output.size(); at = end + 1) {
            end = r.output.find('\n', at);
            if (end == std::string::npos) end = r.output.size();
            lines.push_back(r.output.substr(at, end - at));
        }
        std::sort(expected.begin(), expected.end());
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, expected);
        // The folder may be missing or empty, but must hold no file. The test for existence comes
        // first because a directory iterator throws on a folder that is not there.
        EXPECT_FALSE(fs::exists(dir / "out") && !filesIn(dir / "out").empty());
    }
}

TEST_F(ConverterRun, AnUnwritableOutputIsAFailureOfThatFile) {
    const std::string good = writeImage("good.vl");
    // /proc takes no new files, not even from root, so this fails for any user. The message names
    // a temporary file because the output is first written under another name in the target
    // folder.
    ProcessResult r = run({"--to", "txt", "-o", "/proc/velmora-art.txt", good});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // rfind with position 0 can match nowhere but at the start, so a result of 0 means "begins
    // with". The system's own reason after this prefix is left open.
    EXPECT_EQ(r.output.rfind("velmora-convert: " + good + ": cannot create a temporary file in /proc", 0), 0u)
        << r.output;
    // An output folder that is a file cannot be made.
    dir.write("plain", "x");
    // A folder cannot be made below a plain file. This message names the folder and not the input,
    // as the fault is not in the image.
    r = run({"--to", "txt", "--out-dir", dir / "plain/sub", good});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(r.output.rfind("velmora-convert: " + (dir / "plain/sub") + ": cannot create the folder", 0), 0u)
        << r.output;
    // Root may write into a folder whatever its mode says, so the check would fail for that user
    // and is left out.
    if (::geteuid() != 0) {
        // Mode 0555 lets the folder be entered and listed but takes no new file. The write
        // permission is given back before the folder is looked at.
        dir.mkdir("locked");
        ::chmod((dir / "locked").c_str(), 0555);
        r = run({"--to", "txt", "--out-dir", dir / "locked", good});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        ::chmod((dir / "locked").c_str(), 0755);
        EXPECT_TRUE(filesIn(dir / "locked").empty());
    }
}

TEST_F(ConverterRun, AnExistingOutputIsKeptWithoutForce) {
    const std::string good = writeImage("good.vl");
    dir.write("good.csv", "mine");
    ProcessResult r = run({"--to", "csv", good});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "velmora-convert: " + good + ": output " + (dir / "good.csv") + " exists (--force replaces it)\n");
    EXPECT_EQ(TempFolder::read(dir / "good.csv"), "mine");
    r = run({"--to", "csv", "--force", good});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The beginning is enough to show that the old content is gone: the column names, then the
    // cell at column 0, row 0.
    EXPECT_EQ(TempFolder::read(dir / "good.csv").rfind("X,Y,ASCII,Foreground,Background\r\n0,0,", 0), 0u);
}

TEST_F(ConverterRun, UsageErrorsExitWithTwo) {
    struct UsageRun {
        std::vector<std::string> args;
        std::string firstLine;
    };
    // No row creates its a.vl, and still the code is 2 and not the 1 of a failed file: the command
    // line, the data folder and the font are settled before an input is looked at. In the third
    // row the --data given here overrides the one that run puts in front.
    for (const UsageRun& u : {
             UsageRun{{"--bogus", "a.vl"}, "velmora-convert: unknown option --bogus"},
             UsageRun{{"a.vl"}, "velmora-convert: no output format: give --to FORMAT or -o FILE"},
             UsageRun{{"--data", dir / "nowhere", "--to", "png", "a.vl"},
                      "velmora-convert: no font configuration (fonts/_config.zt) in " + (dir / "nowhere")},
             UsageRun{{"--font", "Gothic", "--to", "png", "a.vl"}, "velmora-convert: unknown font set Gothic (the sets are: "},
         }) {
        const ProcessResult r = run(u.args);
        EXPECT_EQ(r.exitCode, 2) << u.firstLine;
        EXPECT_EQ(r.output.rfind(u.firstLine, 0), 0u) << r.output;
    }
    const ProcessResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.rfind("Usage: velmora-convert [options] INPUT...\n", 0), 0u);
    const ProcessResult version = run({"--version"});
    // The whole output is compared, so a new version number has to be entered here as well.
    EXPECT_EQ(version.output, "velmora-convert 1.70\n");
}

TEST_F(ConverterRun, XBinAndBinComeBackAsTheImageTheyWereWrittenFrom) {
    // One layer in the sixteen standard colours: both formats hold it exactly.
    ImageLayer layer(160, 3, blankImageCell(colorBlack));
    for (int x = 0; x < 160; ++x) {
        // Glyphs wrap around at 256, so x = 37 in row 0 gives 259 % 256 = 3. Control codes and
        // glyph 0 are among them, and both formats must carry them like any other.
        for (int y = 0; y < 3; ++y) {
            layer(x, y) = imageCell((x * 7 + y) % 256, kPcColors[static_cast<std::size_t>((x + y) % 16)],
                                    kPcColors[static_cast<std::size_t>((x / 3 + 2 * y) % 16)]);
        }
    }
    // The image is 160 columns wide, the customary width of a raw .bin picture, which is a bare
    // run of character and attribute pairs. The colours reach the bright backgrounds as well,
    // which readers of such attributes may take for blinking.
    ASSERT_TRUE(writeVlFile(dir / "pic.vl", {layer}, "Test::write()"));
    for (const char* format : {"xb", "bin"}) {
        SCOPED_TRACE(format);
        const std::string picture = dir / (std::string("pic.") + format);
        ProcessResult r = run({"--force", "--to", format, dir / "pic.vl"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // Both rounds write the same back.vl, so the second one needs --force.
        r = run({"--to", "vl", "-o", dir / "back.vl", "--force", picture});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        VlReadResult back;
        ASSERT_TRUE(readVlFile(dir / "back.vl", 256, back, "Test::read()"));
        ASSERT_EQ(back.layers.size(), 1u);
        ASSERT_EQ(back.layers[0].width(), 160);
        ASSERT_EQ(back.layers[0].height(), 3);
        // The cells are compared field by field, which leaves the way the two .vl files are packed
        // out of the comparison.
        for (int x = 0; x < 160; ++x) {
            for (int y = 0; y < 3; ++y) {
                EXPECT_EQ(back.layers[0](x, y).glyph, layer(x, y).glyph);
                EXPECT_EQ(back.layers[0](x, y).fore, layer(x, y).fore);
                EXPECT_EQ(back.layers[0](x, y).back, layer(x, y).back);
            }
        }
    }
    // Standard input is told an XBin picture by its header.
    const std::string command = std::string("env -u DISPLAY -u SDL_VIDEODRIVER ") + VELMORA_CONVERT_EXE + " --data " +
                                kData + " --to xb - < pic.xb > piped.xb";
    // The shell opens pic.xb and piped.xb in the folder it is started in. No -o is given: input
    // from - goes to standard output by default.
    const ProcessResult piped = runProcess("/bin/sh", {"-c", command}, dir.path().string());
    EXPECT_EQ(piped.exitCode, 0) << piped.output;
    EXPECT_EQ(TempFolder::read(dir / "piped.xb"), TempFolder::read(dir / "pic.xb"));
}

TEST_F(ConverterRun, AnsiDialectsForTerminalsAndTheSixteenColourDefault) {
    const std::string image = writeImage("art.vl");
    // The code points of the default font set, read from the data the converter reads.
    std::vector<std::uint32_t> codePoints(256, 63);
    std::istringstream table(TempFolder::read(kData + "/fonts/cp437_utf8.txt"));
    // Each useful line holds a glyph number and its code point. Lines that do not begin with two
    // numbers are skipped, as are glyphs past 255, which would write outside the table. A glyph
    // without a line keeps 63, the question mark.
    for (std::string line; std::getline(table, line);) {
        unsigned glyph = 0;
        unsigned cp = 0;
        if (std::sscanf(line.c_str(), "%u %u", &glyph, &cp) == 2 && glyph < 256) codePoints[glyph] = cp;
    }
    struct Run {
        std::vector<std::string> flags;
        AnsiColors colors;
        bool utf8;
    };
    for (const Run& r : {Run{{"--colors", "24bit", "--utf8"}, AnsiColors::TrueColor, true},
                         Run{{"--colors", "256"}, AnsiColors::Xterm256, false},
                         Run{{"--colors", "16", "--utf8"}, AnsiColors::Sixteen, true}}) {
        std::vector<std::string> args{"--to", "ans", "-o", "-"};
        args.insert(args.end(), r.flags.begin(), r.flags.end());
        args.push_back(image);
        const ProcessResult out = run(args);
        // The picture itself arrives in out.output, so any message the converter printed there
        // would spoil the comparison below.
        ASSERT_EQ(out.exitCode, 0);
        VlReadResult read;
        ASSERT_TRUE(readVlFile(image, 256, read, "Test::read()"));
        AnsiDialectSettings dialect;
        dialect.colors = r.colors;
        dialect.utf8 = r.utf8;
        dialect.codePoints = codePoints;
        // Cells no layer covers stay transparent: the terminal's own background.
        const ExportText want = encodeAnsiDialect(flattenLayers(read.layers, "art", true), dialect);
        // The expected bytes come from calling the encoder directly on the same image. flags[1],
        // the colour count, labels a failure, so each row needs at least two flags.
        EXPECT_EQ(out.output, want.bytes) << r.flags[1];
        // 49 sets the terminal's default background. It has to occur, because the sample image has
        // cells such as (0, 0) whose background is the key colour in the bottom layer.
        EXPECT_NE(out.output.find("49m"), std::string::npos);
    }
    // Without the flags, --to ans keeps the sixteen-colour bytes; a SAUCE record gives their width.
    const ProcessResult plain = run({"--to", "ans", "-o", "-", image});
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    // 38; opens an extended foreground colour, of 256 or 24 bit, so its absence shows that just
    // the sixteen basic codes were used.
    EXPECT_EQ(plain.output.find("\x1b[38;"), std::string::npos);
    const std::optional<SauceParse> plainSauce = parseSauce(plain.output);
    ASSERT_TRUE(plainSauce.has_value());
    EXPECT_EQ(plainSauce->record.tInfo[0], 12);
    // --sauce ends the terminal export too, with a record of its size after the same bytes.
    const ProcessResult terminal = run({"--to", "ans", "-o", "-", "--colors", "256", image});
    const ProcessResult sauced = run({"--to", "ans", "-o", "-", "--colors", "256", "--sauce", image});
    EXPECT_EQ(sauced.exitCode, 0) << sauced.output;
    const std::optional<SauceParse> sauce = parseSauce(sauced.output);
    ASSERT_TRUE(sauce.has_value());
    EXPECT_EQ(sauce->record.title, "art");
    EXPECT_EQ(sauce->record.tInfo[0], 12);
    EXPECT_EQ(sauced.output.substr(0, sauce->contentLength), terminal.output);
    EXPECT_FALSE(parseSauce(terminal.output).has_value());
}

TEST_F(ConverterRun, StandardInputAndOutputGiveTheFilesBytes) {
    const std::string good = writeImage("good.vl");
    // Writes good.csv beside the input. This file made by name is what the piped ones are compared
    // with.
    ASSERT_EQ(run({"--to", "csv", good}).exitCode, 0);
    // The && hands a failure of the first conversion on as the exit code of the whole command. The
    // first run reads and writes through the shell's redirections, the second reads a named file
    // and writes to standard output.
    const std::string command = std::string("env -u DISPLAY -u SDL_VIDEODRIVER ") + VELMORA_CONVERT_EXE +
                                " --data " + kData + " --to csv - < good.vl > piped.csv && " + VELMORA_CONVERT_EXE +
                                " --data " + kData + " --to csv -o - good.vl > named.csv";
    const ProcessResult r = runProcess("/bin/sh", {"-c", command}, dir.path().string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string want = TempFolder::read(dir / "good.csv");
    // The lengths are compared first, so a lost or translated byte shows as two numbers before the
    // long texts are printed.
    EXPECT_EQ(TempFolder::read(dir / "piped.csv").size(), want.size());
    EXPECT_EQ(TempFolder::read(dir / "piped.csv"), want);
    EXPECT_EQ(TempFolder::read(dir / "named.csv"), want);
    // Other bytes are told by their content: plain text comes back as it went in; nothing is refused.
    const ProcessResult text = runProcess(
        "/bin/sh", {"-c", std::string("printf 'Hi\\nyou' | ") + VELMORA_CONVERT_EXE + " --data " + kData + " --to txt -"},
        dir.path().string());
    EXPECT_EQ(text.exitCode, 0);
    // The text becomes a picture of 3 x 2 cells, as wide as "you". So "Hi" is filled up with one
    // blank, the rows are parted by CR LF, and nothing follows the last row.
    EXPECT_EQ(text.output, "Hi \r\nyou");
    const ProcessResult empty = runProcess(
        "/bin/sh", {"-c", std::string(VELMORA_CONVERT_EXE) + " --data " + kData + " --to txt - < /dev/null"},
        dir.path().string());
    EXPECT_EQ(empty.exitCode, 1);
    // Without bytes there is no content to tell a format from. This counts as a failed file with
    // code 1, not as a usage error, and the message writes the name - out in words.
    EXPECT_EQ(empty.output, "velmora-convert: (standard input/output): standard input is empty\n");
}

TEST_F(ConverterRun, ThreadsGiveTheSameFilesAsOneThread) {
    std::vector<std::string> inputs;
    // There are three times as many images as the eight threads of the second run. They hold the
    // same cells, so the files differ in name alone.
    for (int i = 0; i < 24; ++i) inputs.push_back(writeImage("in/img" + std::to_string(i) + ".vl"));
    std::vector<std::string> one{"--to", "png", "-j", "1", "--out-dir", dir / "one"};
    std::vector<std::string> many{"--to", "png", "-j", "8", "--out-dir", dir / "many", "--verbose"};
    one.insert(one.end(), inputs.begin(), inputs.end());
    many.insert(many.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(run(one).exitCode, 0);
    const ProcessResult r = run(many);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // With --verbose each file is reported as input and output. The order depends on the threads,
    // so the line is searched for. The / binds tighter than the +, so each path is complete before
    // the texts are joined.
    EXPECT_NE(r.output.find(dir / "in/img7.vl" + " -> " + (dir / "many/img7.png") + "\n"), std::string::npos);
    // The loop below walks the files of the single-thread run and would not notice extra ones
    // here, such as a temporary file left behind, so they are counted first.
    ASSERT_EQ(filesIn(dir / "many").size(), 24u);
    for (const std::string& name : filesIn(dir / "one")) {
        EXPECT_EQ(TempFolder::read(dir / ("many/" + name)), TempFolder::read(dir / ("one/" + name))) << name;
    }
}

TEST_F(ConverterRun, ADisplayOrVideoDriverInTheEnvironmentChangesNothing) {
    const std::string good = writeImage("good.vl");
    const std::string exe = VELMORA_CONVERT_EXE;
    // -i starts the converter with an empty environment, where the second run gets the three
    // display settings and nothing else. The relative output names land in the folder the
    // processes start in.
    ProcessResult bare = runProcess("/usr/bin/env", {"-i", exe, "--data", kData, "--to", "png", "-o", "bare.png", good},
                                    dir.path().string());
    ProcessResult set = runProcess("/usr/bin/env", {"-i", "DISPLAY=:97", "WAYLAND_DISPLAY=wayland-9",
                                                    "SDL_VIDEODRIVER=x11", exe, "--data", kData, "--to", "png", "-o",
                                                    "set.png", good},
                                   dir.path().string());
    EXPECT_EQ(bare.exitCode, 0) << bare.output;
    EXPECT_EQ(set.exitCode, 0) << set.output;
    // Makes sure there is a picture at all, as two empty texts would also be equal.
    EXPECT_FALSE(TempFolder::read(dir / "bare.png").empty());
    EXPECT_EQ(TempFolder::read(dir / "bare.png"), TempFolder::read(dir / "set.png"));
}

TEST_F(ConverterRun, InstalledUnderAPrefixBothProgramsFindTheData) {
    const std::string prefix = dir / "prefix";
    // Installs from the build folder as it stands and builds nothing, so both programs have to be
    // built before this test runs. Copying gets a longer time limit of 120 seconds.
    const ProcessResult install =
        runProcess(CMAKE_COMMAND, {"--install", VELMORA_BUILD_DIR, "--prefix", prefix}, dir.path().string(), 120);
    ASSERT_EQ(install.exitCode, 0) << install.output;
    EXPECT_TRUE(fs::is_regular_file(prefix + "/lib/velmora/data/fonts/_config.zt"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/lib/velmora/vok/icon.png"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/man/man1/velmora-convert.1.gz"));
    // The link target is relative, so it does not depend on where the prefix lies.
    EXPECT_EQ(fs::read_symlink(prefix + "/bin/velmora"), fs::path("../lib/velmora/velmora"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/bin/velmora"));  // the link leads to the editor

    // Both started by their installed names from a folder that holds no data, with an empty environment.
    const std::string good = writeImage("good.vl");
    // The helper convert would start the program from the build folder, so env is called directly.
    // No --data is passed: the program has to find the data from its own place under the prefix.
    const ProcessResult r = runProcess("/usr/bin/env", {"-i", prefix + "/bin/velmora-convert", "--to", "txt", good},
                                       dir.mkdir("elsewhere"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(TempFolder::read(dir / "good.txt").empty());

    // The editor's batch run loads the font sets and palettes from the installed data (a missing font
    // configuration would end it at once) and writes the image it was asked to create; installed, it
    // keeps its log and the image library in the user's folders of HOME.
    const std::string editorRun = dir.mkdir("editor-run");
    const std::string home = dir.mkdir("home");
    // HOME points into the temporary folder, which keeps the log and images out of the real user's
    // folders. The dummy drivers spare the run a screen and a sound device, and the news server is
    // set to this machine itself.
    const ProcessResult e = runProcess(
        "/usr/bin/env",
        {"-i", "HOME=" + home, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "VELMORA_NEWS_SERVER=127.0.0.1:9",
         prefix + "/bin/velmora", "-create:probe"},
        editorRun, 60);
    EXPECT_EQ(e.exitCode, 0) << e.output;
    // The exit code does not tell what was loaded, so the log has to show the font sets and the
    // default palette.
    const std::string log = TempFolder::read(home + "/.local/state/velmora/run.log");
    EXPECT_NE(log.find("|   |   [font set: "), std::string::npos) << log;
    EXPECT_NE(log.find("Loading palette: Default"), std::string::npos) << log;
    EXPECT_EQ(log.find(" F="), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(home + "/.local/share/velmora/images/probe.vl"));
    EXPECT_TRUE(fs::is_empty(editorRun)) << "the installed editor wrote into the folder it was started in";
}

// Fills a surface pixel by pixel, saves it and returns the bytes of the file, so a test can put
// the picture under a name of its choice.
std::string pngFile(int w, int h, const std::function<XColor(int, int)>& pixel) {
    XSurface surface;
    EXPECT_TRUE(surface.create(w, h, false));
    auto* bytes = static_cast<std::uint8_t*>(surface.get()->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const XColor c = pixel(x, y);
            // Rows lie pitch bytes apart, which can be more than 3 * w where rows are padded. The
            // wider type keeps the product from overflowing an int in large pictures.
            std::uint8_t* p = bytes + static_cast<std::ptrdiff_t>(y) * surface.get()->pitch + 3 * x;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    const TempFolder scratch;
    EXPECT_EQ(surface.save(scratch / "p.png"), 0);
    // The bytes are read into the returned string before scratch goes out of scope.
    return TempFolder::read(scratch / "p.png");
}

}  // namespace
