// The font configuration ("data/fonts/_config.zt") on arbitrary text: the program's early check of its
// lines, then the engine's loader with the two glyph layouts the program uses. A few tiny sheets
// (16 x 16 glyphs of 1 x 1, 2 x 2 and 2 x 3 pixels, white on black and black on magenta) and companion
// files are made once in a private folder that the virtual file system serves, so set lines naming
// them load, scale and share real sheets.
#include <SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/document/GlyphMapping.h"
#include "engine/PngWriter.h"
#include "engine/XFonts.h"
#include "engine/XResourceMgr.h"
#include "fuzz/FuzzLog.h"

namespace fs = std::filesystem;

namespace {

void writeSheet(const fs::path& path, int glyphW, int glyphH, bool keyed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, glyphW * 16, glyphH * 16, 24, SDL_PIXELFORMAT_RGB24);
    if (s == nullptr) std::abort();
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const bool ink = ((x / glyphW) + (y / glyphH) + x + y) % 3 == 0;
            const std::uint8_t paper[3] = {static_cast<std::uint8_t>(keyed ? 255 : 0), 0,
                                           static_cast<std::uint8_t>(keyed ? 255 : 0)};
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = ink ? static_cast<std::uint8_t>(keyed ? 0 : 255) : paper[c];
        }
    }
    if (savePng(s, path.string()) != 0) std::abort();
    SDL_FreeSurface(s);
}

std::unique_ptr<XResourceMgr> gResources;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string pattern = (fs::temp_directory_path() / "velmora-fuzz-fonts-XXXXXX").string();
    const char* root = ::mkdtemp(pattern.data());
    if (root == nullptr) std::abort();
    static const fs::path folder = root;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    const fs::path fonts = fs::path(root) / "data" / "fonts";
    fs::create_directories(fonts);
    writeSheet(fonts / "a1x1.png", 1, 1, false);
    writeSheet(fonts / "b2x2.png", 2, 2, true);
    writeSheet(fonts / "c2x3.png", 2, 3, false);
    std::ofstream(fonts / "u.txt") << "65 65\n219 9608\n";
    std::ofstream(fonts / "m.txt") << "h 40 41\nv 94 118\n";
    const std::string baseDir = std::string("-basedir:") + root + "/";
    const char* args[] = {"fuzz", baseDir.c_str()};
    underFuzzLog([&] { gResources = std::make_unique<XResourceMgr>(2, args, "", ""); });
    if (gResources == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    underFuzzLog([&] {
        std::istringstream early(text);
        const int artRows = checkFontConfigLines(early, "data/fonts/_config.zt", 16);
        XFonts fonts;
        fonts.desktopWidth = 1024;
        fonts.desktopHeight = 768;
        fonts.windowColumns = 78;
        fonts.windowRows = 60;
        fonts.filter = static_cast<int>(size % 3);
        XGlyphLayout::setLayouts({XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16),
                                  XGlyphLayout(XGlyphLayout::_STANDARD, 16, artRows)});
        fonts.fontFiles = {"a1x1.png", "b2x2.png", "c2x3.png"};
        std::istringstream in(text);
        fonts.readConfig(in, "data/fonts/_config.zt");
        // Every set that loaded can be made current: its scaled sheets are generated then.
        for (std::size_t i = 0; i < fonts.sets.size(); ++i) fonts.makeCurrent(static_cast<int>(i));
    });
    return 0;
}
