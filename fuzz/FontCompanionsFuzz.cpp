// The font sets' companion files on arbitrary text: the UTF-8 table and the mirror pairs.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/XFonts.h"
#include "fuzz/FuzzLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    underFuzzLog([&] {
        XFonts fonts;
        XFontSet set(fonts);
        std::istringstream utf8(text);
        set.readUtf8Table(utf8, "data/fonts/fuzz_utf8.txt");
        std::istringstream mirror(text);
        set.readMirrorPairs(mirror, "data/fonts/fuzz_mirror.txt");
        // A file may address only so many glyphs, however large the numbers it names.
        if (set.utf8.size() > XFontSet::kMaxGlyphEntries) __builtin_trap();
    });
    return 0;
}
