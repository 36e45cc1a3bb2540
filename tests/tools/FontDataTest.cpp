// The shipped font sets and window icon, checked as the engine will read them: the set list, every sheet
// it names, the UTF-8 and mirror companions, and vok/icon.png.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/TextData.h"

namespace {

const std::string kFontFolder = std::string(VELMORA_SOURCE_DIR) + "/data/fonts/";
constexpr int kWindowRows = 60;  // the default window height in cells

using Values = std::vector<std::string>;

// The value lists of a data file as the engine reads it: the font configuration with breakLinePlain and
// its lines beginning with "/" skipped, the companion files with breakLine.
enum class Syntax { FontConfig, Companion };
std::vector<Values> readValueLines(const std::string& path, Syntax syntax) {
    std::vector<Values> lines;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    while (readLine(in, line)) {
        Values values;
        if (syntax == Syntax::FontConfig) {
            if (line.empty() || line[0] == '/') continue;
            breakLinePlain(line, values);
        } else {
            breakLine(line, values);
        }
        if (!values.empty()) lines.push_back(values);
    }
    return lines;
}

struct Image {
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> rgba;  // always decoded to RGBA
    const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

bool readPng(const std::string& path, Image& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// The number right after the last "x" of a name, as the loader reads a sheet's glyph height.
int heightInName(const std::string& name) { return std::atoi(name.c_str() + name.rfind('x') + 1); }

struct FontSet {
    std::string name;
    int glyphWidth = 0, glyphHeight = 0;
    bool scaled = false;
};

// Every set of _config.zt with its glyph size, failing the test on anything the loader would refuse.
std::vector<FontSet> loadSetList() {
    std::vector<FontSet> sets;
    const auto lines = readValueLines(kFontFolder + "_config.zt", Syntax::FontConfig);
    EXPECT_FALSE(lines.empty());
    for (const Values& v : lines) {
        SCOPED_TRACE(v[0]);
        FontSet set{v[0]};
        EXPECT_TRUE(v.size() == 2 || v.size() == 10) << v.size() << " values";
        if (v.size() == 2) {
            // (source*N): an earlier set scaled by one digit.
            EXPECT_FALSE(sets.empty()) << "the default set cannot be a scaled set";
            const std::string source = v[1].substr(1, v[1].size() - 4);
            const int factor = v[1][v[1].size() - 2] - '0';
            EXPECT_EQ(v[1].front(), '(');
            EXPECT_EQ(v[1].back(), ')');
            bool found = false;
            for (const FontSet& earlier : sets) {
                if (earlier.name != source) continue;
                found = true;
                set.glyphWidth = earlier.glyphWidth * factor;
                set.glyphHeight = earlier.glyphHeight * factor;
            }
            EXPECT_TRUE(found) << "no earlier set " << source;
            set.scaled = true;
        } else if (v.size() == 10) {
            EXPECT_EQ(v[1], v[4]) << "both glyph layouts use one sheet";
            EXPECT_EQ(v[2] + v[3] + v[5] + v[6], "16161616");
            EXPECT_EQ(v[9], "1");
            std::string file = v[1];
            int factor = 1;
            if (file.front() == '<') {
                // <file*N>: a sheet scaled by one digit.
                factor = file[file.size() - 2] - '0';
                file = file.substr(1, file.size() - 4);
                set.scaled = true;
            }
            Image sheet;
            EXPECT_TRUE(readPng(kFontFolder + file + ".png", sheet)) << file;
            set.glyphWidth = sheet.width / 16 * factor;
            set.glyphHeight = sheet.height / 16 * factor;
            if (factor == 1) {
                EXPECT_EQ(heightInName(file), set.glyphHeight) << file;
            }
            EXPECT_TRUE(std::ifstream(kFontFolder + v[7] + ".txt").good()) << v[7];
            EXPECT_TRUE(std::ifstream(kFontFolder + v[8] + ".txt").good()) << v[8];
        }
        sets.push_back(set);
    }
    return sets;
}

TEST(FontData, SetListOffersSizesForCommonDesktops) {
    const auto sets = loadSetList();
    std::set<std::pair<int, int>> sizes;
    std::set<std::string> names;
    bool fits768 = false, fits1080 = false, anyScaled = false;
    for (const FontSet& set : sets) {
        EXPECT_TRUE(names.insert(set.name).second) << "duplicate set " << set.name;
        sizes.insert({set.glyphWidth, set.glyphHeight});
        fits768 |= set.glyphHeight * kWindowRows <= 768;
        fits1080 |= set.glyphHeight * kWindowRows > 768 && set.glyphHeight * kWindowRows <= 1080;
        anyScaled |= set.scaled;
    }
    EXPECT_GE(sizes.size(), 5u);
    EXPECT_TRUE(fits768);
    EXPECT_TRUE(fits1080);
    EXPECT_TRUE(anyScaled);
    ASSERT_FALSE(sets.empty());
    EXPECT_LE(sets.front().glyphHeight * kWindowRows, 768) << "the default set must fit the smallest desktop";
}

// Every sheet: 16 x 16 glyphs, white on a black key (so the engine makes it an alpha mask), code page 437
// order (blank glyphs exactly at 0, 32 and 255).
TEST(FontData, SheetsAreWhiteOnBlackInCodePageOrder) {
    int checked = 0;
    for (const Values& v : readValueLines(kFontFolder + "_config.zt", Syntax::FontConfig)) {
        if (v.size() != 10 || v[1].front() == '<') continue;
        SCOPED_TRACE(v[1]);
        Image sheet;
        ASSERT_TRUE(readPng(kFontFolder + v[1] + ".png", sheet));
        ASSERT_EQ(sheet.width % 16, 0);
        ASSERT_EQ(sheet.height % 16, 0);
        EXPECT_FALSE(sheet.hasAlpha);
        const int w = sheet.width / 16, h = sheet.height / 16;
        for (int glyph = 0; glyph < 256; ++glyph) {
            int ink = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = sheet.at(glyph % 16 * w + x, glyph / 16 * h + y);
                    ASSERT_TRUE((p[0] == 0 || p[0] == 255) && p[1] == p[0] && p[2] == p[0])
                        << "glyph " << glyph;
                    ink += p[0] != 0;
                }
            }
            const bool blank = glyph == 0 || glyph == 32 || glyph == 255;
            EXPECT_EQ(ink == 0, blank) << "glyph " << glyph << " has " << ink << " pixels";
        }
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

TEST(FontData, Utf8TableCoversEveryGlyph) {
    std::map<unsigned long, unsigned long> table;
    for (const Values& v : readValueLines(kFontFolder + "cp437_utf8.txt", Syntax::Companion)) {
        ASSERT_EQ(v.size(), 2u);
        const unsigned long glyph = std::stoul(v[0]), codePoint = std::stoul(v[1]);
        EXPECT_TRUE(table.emplace(glyph, codePoint).second) << "glyph " << glyph << " twice";
        EXPECT_TRUE(codePoint >= 32 && codePoint < 0x110000 && (codePoint < 0xD800 || codePoint > 0xDFFF))
            << "glyph " << glyph << " -> " << codePoint;
    }
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table.rbegin()->first, 255u);
    const std::map<unsigned long, unsigned long> samples = {
        {1, 0x263A},   {16, 0x25BA},  {65, 'A'},     {92, '\\'},  {127, 0x2302}, {128, 0xC7},
        {176, 0x2591}, {201, 0x2554}, {219, 0x2588}, {225, 0xDF}, {249, 0x2219}, {255, 0xA0}};
    for (const auto& [glyph, codePoint] : samples) EXPECT_EQ(table[glyph], codePoint) << "glyph " << glyph;
}

// Pairs are stored both ways, so within one direction a glyph may belong to one pair only.
TEST(FontData, MirrorPairsAreSymmetric) {
    std::map<std::string, std::map<int, int>> partner;  // direction -> glyph -> mirror image
    for (const Values& v : readValueLines(kFontFolder + "cp437_mirror.txt", Syntax::Companion)) {
        ASSERT_EQ(v.size(), 3u);
        ASSERT_TRUE(v[0] == "h" || v[0] == "v") << v[0];
        const int a = std::stoi(v[1]), b = std::stoi(v[2]);
        EXPECT_NE(a, b);
        EXPECT_TRUE(a >= 0 && a < 256 && b >= 0 && b < 256);
        auto& map = partner[v[0]];
        EXPECT_TRUE(map.emplace(a, b).second && map.emplace(b, a).second)
            << v[0] << " " << a << " " << b << " conflicts with an earlier pair";
    }
    auto& h = partner["h"];
    auto& vert = partner["v"];
    EXPECT_EQ(h['('], ')');
    EXPECT_EQ(h['/'], '\\');
    EXPECT_EQ(h[218], 191);  // single corners
    EXPECT_EQ(h[204], 185);  // double tees
    EXPECT_EQ(vert[218], 192);
    EXPECT_EQ(vert[203], 202);
}

TEST(FontData, IconIs32By32WithTransparency) {
    Image icon;
    ASSERT_TRUE(readPng(std::string(VELMORA_SOURCE_DIR) + "/vok/icon.png", icon));
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    EXPECT_TRUE(icon.hasAlpha);
    EXPECT_EQ(icon.at(0, 0)[3], 0);
    EXPECT_EQ(icon.at(16, 16)[3], 255);
}

}  // namespace
