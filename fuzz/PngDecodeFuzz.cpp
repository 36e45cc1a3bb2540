// PNG files as the programs decode them: the engine's reader with the font sheets' limits, as the
// font loader calls it, and the whole PNG conversion (header check, decode, laying translucent pixels
// on black, cells), as -png2vl: and the converter call it. The first byte picks the cell size and the
// glyph mode, the rest is the file. A decode must end (no read past the data), and a picture it
// accepts must have the size it states.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/io/Conversions.h"
#include "engine/PngReader.h"
#include "engine/XFontData.h"
#include "fuzz/FuzzLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    underFuzzLog([&] {
        PngPixels sheet;
        std::string error;
        if (readPng(file, static_cast<std::uint64_t>(XFontData::kMaxSheetPixels),
                    static_cast<std::uint32_t>(XFontData::kMaxSheetSide), sheet, error)) {
            if (sheet.rgba.size() != static_cast<std::size_t>(sheet.width) * sheet.height * 4) __builtin_trap();
        } else if (error.empty() || !sheet.rgba.empty()) {
            __builtin_trap();
        }
        if (sheet.warnings.size() > kMaxPngWarnings) __builtin_trap();

        const int cell = 1 + (data[0] & 7);
        std::string bytes = file;
        CellImage cells;
        if (pngToCells(bytes, "fuzz.png", "fuzz.png", XPoint(cell, cell), (data[0] & 8) != 0, cells)) {
            if (cells.cells.size() != static_cast<std::size_t>(cells.width) * static_cast<std::size_t>(cells.height))
                __builtin_trap();
        }
    });
    return 0;
}
