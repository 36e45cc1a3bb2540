// The exports written to disk with the shipped fonts and read back by other people's parsers: the XML
// by libxml2, the game record by a JSON library, the XPM by SDL_image (against our own PNG export of
// the same image), the plain text by the C library's strict UTF-8 decoder. Also the atomic replacement
// of an older export when the folder cannot be written.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/io/ImageExport.h"
#include "app/io/PngExport.h"
#include "engine/Console.h"
#include "engine/TextData.h"
#include "engine/XFonts.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PngImage.h"

namespace {

namespace fs = std::filesystem;

// Tests pass an image to write() with a base name and then look at the file, at shown_ and at the
// log. settings_ holds the glyph spellings of the loaded font set, and shown_ gathers the messages
// that exportImage() hands to its callback.
class ExportReadBack : public EngineFixture {
protected:
    void SetUp() override {
        // The engine has to be up before XFonts is asked for its set, so the base class runs
        // first.
        EngineFixture::SetUp();
        const XFontSet* set = XFonts::instance()->currentSet();
        ASSERT_NE(set, nullptr);
        ASSERT_GE(set->utf8.size(), 256u) << "the shipped font set spells every glyph";
        settings_ = textExportSettings(set, true);
    }
    // The base name comes without a suffix; the format adds its own, such as .xml or -CDDA.txt.
    // Messages are appended, so a test that compares them after several exports has to clear
    // shown_ in between.
    bool write(ExportFormat format, const CellImage& image, const std::string& base) {
        return exportImage(format, image, settings_, base, [this](const std::string& t) { shown_.push_back(t); });
    }
    // Every glyph of the sheet once, in varied colours from the game's table and outside it.
    static CellImage sampleImage(int w, int h, const std::string& name) {
        CellImage image(w, h);
        image.name = name;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.at(x, y) = CellImageCell{(x + y * w) % 256, XColor(255 - 13 * x, 40 * y, 7 * (x + y)),
                                               XColor(11 * y, 255 - 9 * x, 100)};
        return image;
    }
    TextExportSettings settings_;
    std::vector<std::string> shown_;
};

// libxml2 hands out an allocated copy with entities resolved, which must go back through
// xmlFree(). The null test is needed because a std::string cannot be built from a null pointer.
std::string textOf(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// Looks at direct children alone and passes over the text nodes that white space between tags
// creates. The nodes belong to the document and become invalid with xmlFreeDoc(). Callers take the
// first with at(0), so a missing element throws instead of reading past the end.
std::vector<xmlNode*> elements(xmlNode* parent, const std::string& name) {
    std::vector<xmlNode*> out;
    for (xmlNode* n = parent->children; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(n->name)) out.push_back(n);
    return out;
}

TEST_F(ExportReadBack, XmlIsWellFormedAndGivesBackEveryCell) {
    // The name holds characters with a meaning in XML; it can come back unchanged only if the
    // export escapes them.
    const CellImage image = sampleImage(7, 4, "fish & <chips> \"to go\"");
    ASSERT_TRUE(write(ExportFormat::Xml, image, "pic"));
    EXPECT_EQ(shown_, std::vector<std::string>{"Exported pic.xml"});

    xmlDoc* doc = xmlReadFile("pic.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr) << "libxml2 rejects the file";
    xmlNode* root = xmlDocGetRootElement(doc);
    ASSERT_STREQ(reinterpret_cast<const char*>(root->name), "image");
    EXPECT_EQ(textOf(elements(root, "name").at(0)), image.name);
    EXPECT_EQ(textOf(elements(root, "width").at(0)), "7");
    EXPECT_EQ(textOf(elements(root, "height").at(0)), "4");
    const std::vector<xmlNode*> rows = elements(elements(root, "data").at(0), "row");
    ASSERT_EQ(rows.size(), 4u);
    for (int y = 0; y < 4; ++y) {
        const std::vector<xmlNode*> cells = elements(rows[static_cast<std::size_t>(y)], "cell");
        ASSERT_EQ(cells.size(), 7u);
        for (int x = 0; x < 7; ++x) {
            xmlNode* c = cells[static_cast<std::size_t>(x)];
            const CellImageCell& want = image.at(x, y);
            EXPECT_EQ(textOf(elements(c, "ascii").at(0)), std::to_string(want.glyph));
            EXPECT_EQ(textOf(elements(c, "fgd").at(0)), toHexColor(want.fore.r, want.fore.g, want.fore.b));
            EXPECT_EQ(textOf(elements(c, "bkg").at(0)), toHexColor(want.back.r, want.back.g, want.back.b));
        }
    }
    xmlFreeDoc(doc);
}

TEST_F(ExportReadBack, GameRecordParsesAsJsonInsideAList) {
    const XColor white(255, 255, 255);
    const XColor blue(0, 0, 200);
    CellImage image(3, 3);
    image.name = "quote \" back \\ tab \t";
    const int glyphs[3][3] = {{'a', '\\', 'b'}, {'"', 1, 'c'}, {219, ' ', 'd'}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image.at(x, y) = CellImageCell{glyphs[y][x], y == 1 ? white : XColor(255, 0, 0), y == 2 ? blue : colorKey};
    ASSERT_TRUE(write(ExportFormat::Cdda, image, "pic"));
    EXPECT_EQ(shown_, std::vector<std::string>{"Exported pic-CDDA.txt"});

    // The file holds a bare record, hence the brackets. The false turns off exceptions: bad JSON
    // gives a discarded value, which the next line reports with the file's text.
    const nlohmann::json list = nlohmann::json::parse("[" + TempFolder::read("pic-CDDA.txt") + "]", nullptr, false);
    ASSERT_FALSE(list.is_discarded()) << TempFolder::read("pic-CDDA.txt");
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 1u);
    const nlohmann::json& record = list[0];
    EXPECT_EQ(record.at("type"), "ascii_art");
    EXPECT_EQ(record.at("id"), image.name);
    const std::vector<std::string> picture = record.at("picture").get<std::vector<std::string>>();
    // A tag opens where the colours change and stays open across the row's end, so its closing tag
    // stands at the start of the next row, and the last tag is left open. Red on the key colour is
    // color_red, red on blue is color_red_blue. Glyph 1 is spelled U+263A and glyph 219 U+2588.
    const std::vector<std::string> want = {"<color_red>a\\b", "</color><color_white>\"\u263Ac",
                                           "</color><color_red_blue>\u2588 d"};
    EXPECT_EQ(picture, want);
}

// The file decoded by iconv, which refuses overlong forms, surrogates and truncated sequences.
std::optional<std::u32string> strictUtf8(const std::string& bytes) {
    // iconv_open() takes the target first. UTF-32LE writes no byte order mark and matches char32_t
    // in memory on a little-endian machine.
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // A code point takes at least one byte of UTF-8, so this many units suffice; the extra one
    // keeps the buffer from being empty.
    std::u32string out(bytes.size() + 1, U'\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = reinterpret_cast<char*>(out.data());
    std::size_t toLeft = out.size() * sizeof(char32_t);
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    // toLeft counts unwritten bytes. Three input bytes for one character give 4 units or 16 bytes,
    // 12 stay unwritten, and 4 - 12 / 4 = 1 unit remains.
    out.resize(out.size() - toLeft / sizeof(char32_t));
    return out;
}

TEST_F(ExportReadBack, TextIsStrictUtf8SpellingEveryGlyphThroughTheTable) {
    // The decoder is tried on bad input first: a lenient one would make the check of the export
    // meaningless.
    ASSERT_FALSE(strictUtf8("\xED\xA0\x80")) << "the decoder must refuse an encoded surrogate";
    ASSERT_FALSE(strictUtf8("\xC0\xAF")) << "the decoder must refuse an overlong form";

    // Every glyph of the sheet, plus glyphs beyond the table, and table entries that are no scalar values.
    CellImage image = sampleImage(16, 17, "all");
    image.at(0, 16).glyph = 300;
    image.at(1, 16).glyph = 1000;
    // The first two entries must come out as U+FFFD. The third is valid and above 0xFFFF, so it
    // needs four bytes in UTF-8. The change stays in this test, as gtest builds a new fixture for
    // each one.
    settings_.codePoints[2] = 0xD800;
    settings_.codePoints[3] = 0x1FFFF;
    settings_.codePoints[4] = 0x1F600;
    ASSERT_TRUE(write(ExportFormat::Txt, image, "pic"));
    const std::optional<std::u32string> text = strictUtf8(TempFolder::read("pic.txt"));
    ASSERT_TRUE(text) << "not valid UTF-8";
    std::u32string want;
    for (int y = 0; y < image.height; ++y) {
        if (y > 0) want += U"\r\n";
        for (int x = 0; x < image.width; ++x) {
            const int g = image.at(x, y).glyph;
            const std::uint32_t cp = g < static_cast<int>(settings_.codePoints.size())
                                         ? settings_.codePoints[static_cast<std::size_t>(g)]
                                         : 63;
            want += cp == 0xD800 || cp == 0x1FFFF ? U'\uFFFD' : static_cast<char32_t>(cp);
        }
    }
    EXPECT_EQ(*text, want);
}

// The picture of an SDL surface as RGB per pixel.
std::vector<std::uint8_t> rgbOf(SDL_Surface* surface) {
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    std::vector<std::uint8_t> out;
    if (rgb == nullptr) return out;
    for (int y = 0; y < rgb->h; ++y) {
        // A row may be padded, so rows start pitch bytes apart and just w * 3 bytes of each are
        // colour.
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
        out.insert(out.end(), row, row + rgb->w * 3);
    }
    SDL_FreeSurface(rgb);
    return out;
}

TEST_F(ExportReadBack, XpmReadBySdlImageEqualsOurPngPixelForPixel) {
    // Few colours (one key character) and many (two characters, keys with backslashes and slashes).
    for (const int size : {3, 9}) {
        SCOPED_TRACE("image of " + std::to_string(size) + " x " + std::to_string(size));
        CellImage image = sampleImage(size, size, "pic");
        if (size == 3)
            for (CellImageCell& c : image.cells) c.fore = XColor(255, 255, 0);
        ASSERT_TRUE(write(ExportFormat::Xpm, image, "pic"));
        ASSERT_TRUE(exportPng(image, "pic", {}));

        SDL_RWops* in = SDL_RWFromFile("pic.xpm", "rb");
        ASSERT_NE(in, nullptr);
        // IMG_isXPM() puts the stream back where it was, so the loader starts at the beginning.
        // The loader does not close the stream, which is why it is closed by hand.
        ASSERT_TRUE(IMG_isXPM(in));
        SDL_Surface* xpm = IMG_LoadXPM_RW(in);
        SDL_RWclose(in);
        ASSERT_NE(xpm, nullptr) << IMG_GetError();
        PngImage png;
        ASSERT_TRUE(png.load("pic.png"));
        ASSERT_EQ(xpm->w, png.width);
        ASSERT_EQ(xpm->h, png.height);
        const std::vector<std::uint8_t> got = rgbOf(xpm);
        SDL_FreeSurface(xpm);
        // Must hold before the loop, which indexes got by the size of the PNG. It also catches a
        // failed conversion, for which rgbOf() returns nothing.
        ASSERT_EQ(got.size(), static_cast<std::size_t>(png.width) * png.height * 3);
        int wrong = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                const std::uint8_t* p = &got[(static_cast<std::size_t>(y) * png.width + x) * 3];
                wrong += png.isColor(x, y, p[0], p[1], p[2]) ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);
        const std::string header = TempFolder::read("pic.xpm").substr(0, 200);
        EXPECT_NE(header.find(size == 3 ? " 1\",\r\n/* colors" : " 2\",\r\n/* colors"), std::string::npos) << header;
    }
}

TEST_F(ExportReadBack, XpmOfTooManyColoursKeepsTheOlderFile) {
    folder().write("pic.xpm", "older");
    CellImage image(20, 20);
    // Cell i carries its number in red and, shifted by 8, in green: cell 300 has 300 >> 8 = 1
    // there. The 400 cells are there to pass the limit of 336 colours.
    for (std::size_t i = 0; i < image.cells.size(); ++i)
        image.cells[i] = CellImageCell{32, colorBlack, XColor(static_cast<int>(i), static_cast<int>(i >> 8), 1)};
    EXPECT_FALSE(write(ExportFormat::Xpm, image, "pic"));
    EXPECT_EQ(TempFolder::read("pic.xpm"), "older");
    EXPECT_EQ(shown_, std::vector<std::string>{"Aborted export, color count exceeds 336"});
    EXPECT_TRUE(logged("Aborted export, color count exceeds 336 | CArt::exportXpm()"));
}

TEST_F(ExportReadBack, MissingCodePointsRefuseWithoutTouchingTheFile) {
    folder().write("pic-BBCode.txt", "older");
    // No font set means no code points. The test calls exportImage() itself because write() would
    // pass settings_, which has them.
    TextExportSettings none = textExportSettings(nullptr, true);
    none.fontSetName = "bare";
    EXPECT_FALSE(exportImage(ExportFormat::BBCode, sampleImage(2, 2, "pic"), none, "pic",
                             [this](const std::string& t) { shown_.push_back(t); }));
    EXPECT_EQ(shown_, std::vector<std::string>{"Current font set \"bare\" has not defined UTF8 code points"});
    EXPECT_EQ(TempFolder::read("pic-BBCode.txt"), "older");
}

TEST_F(ExportReadBack, ReadOnlyFolderKeepsEveryOlderExportAndSaysSo) {
    const fs::path out = folder().path() / "out";
    fs::create_directories(out);
    CellImage image(4, 2, CellImageCell{'A', XColor(255, 255, 255), colorBlack});
    image.name = "pic";
    const std::string base = (out / "pic").string();
    JLog& log = this->log();
    // Permission bits do not hold back root, a read-only mount does. The lambda tells its outcome
    // by number: 20 if an older file could not be written, 21 if the remount failed, 30 if a check
    // failed, 0 if they held.
    const int code = doctest::inPrivateTmpfs(out, "size=1m", [&]() -> int {
        struct Format {
            ExportFormat format;
            std::string suffix, context;
        };
        const std::vector<Format> formats = {
            {ExportFormat::Txt, ".txt", "CArt::exportTxt()"},    {ExportFormat::Csv, ".csv", "CArt::exportCsv()"},
            {ExportFormat::Xml, ".xml", "CArt::exportXml()"},    {ExportFormat::BBCode, "-BBCode.txt", "CArt::exportBBCode()"},
            {ExportFormat::Cdda, "-CDDA.txt", "CArt::exportCDDA()"}, {ExportFormat::Xpm, ".xpm", "CArt::exportXpm()"}};
        // The older files have to be written while the mount is still writable; the remount leaves
        // their contents in place.
        for (const Format& f : formats)
            if (!writeFileAtomically(base + f.suffix, "older " + f.suffix)) return 20;
        if (::mount(nullptr, out.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 21;
        int failures = 0;
        for (const Format& f : formats) {
            // The log is not cleared between formats, so its length beforehand marks where this
            // format's line must appear.
            const std::size_t before = log.count();
            shown_.clear();
            if (write(f.format, image, base)) ++failures;
            if (TempFolder::read(base + f.suffix) != "older " + f.suffix) ++failures;
            if (shown_ != std::vector<std::string>{"Unable to write " + base + f.suffix}) ++failures;
            const std::string want = "Unable to open file for writing: " + base + f.suffix +
                                     " - cannot create a temporary file in " + out.string() +
                                     " (Read-only file system) | " + f.context;
            // The count is tested first, so message(before) is read here only when exactly one
            // line was added.
            if (log.count() != before + 1 || log.message(before).text != want || log.message(before).level != JLog::ERROR) {
                ADD_FAILURE() << (log.count() > before ? log.message(before).text : "nothing logged");
                ++failures;
            }
        }
        return failures == 0 ? 0 : 30;
    });
    // Must come before the check for 0: a machine without such namespaces skips the test instead
    // of failing it.
    if (code == doctest::kNoNamespace) GTEST_SKIP() << "no private mount namespace here to mount a read-only tmpfs";
    EXPECT_EQ(code, 0);
}

}  // namespace
