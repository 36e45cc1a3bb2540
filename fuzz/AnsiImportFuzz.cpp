// The ANSI art import (".ans") on arbitrary bytes: the parser the editor's import runs on a file's bytes,
// with and without iCE colours. An imported picture is as wide as its SAUCE record says (80 without
// one), no taller than the largest image, and (up to a size) reads back cell for cell from its own export
// when all its colours are among the 16 that export writes (the 256 and 24-bit codes read other colours,
// which the 16-colour export writes as the nearest).
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "app/io/AnsiFormat.h"
#include "fuzz/FuzzLog.h"

namespace {

bool isStandardColor(const XColor& c) {
    return std::find(kAnsiNormalColors.begin(), kAnsiNormalColors.end(), c) != kAnsiNormalColors.end() ||
           std::find(kAnsiBrightColors.begin(), kAnsiBrightColors.end(), c) != kAnsiBrightColors.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    underFuzzLog([&] {
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        AnsiImportOptions options;
        options.iceColors = size > 0 && (data[0] & 1) != 0;
        AnsiImport import;
        if (parseAnsi(bytes, "fuzz.ans", options, import) != AnsiParse::Imported) return;
        const std::int32_t declared = import.sauce ? sauceWidth(*import.sauce) : 0;
        if (import.image.width != (declared > 0 ? declared : kAnsiWidth)) __builtin_trap();
        if (import.image.height < 1 || import.image.height > kMaxAnsiRows) __builtin_trap();
        // The round trip of the largest pictures (up to 2500 x 2500 cells) would take most of the time.
        if (import.image.cells.size() > (1u << 17)) return;
        for (const CellImageCell& cell : import.image.cells) {
            if (!isStandardColor(cell.fore) || !isStandardColor(cell.back)) return;
        }
        AnsiImport again;
        if (parseAnsi(encodeAnsi(import.image, AnsiExportSettings()), "again.ans", 256, again) !=
                AnsiParse::Imported ||
            again.image.width != import.image.width || again.image.height != import.image.height ||
            again.image.cells != import.image.cells)
            __builtin_trap();
    });
    return 0;
}
