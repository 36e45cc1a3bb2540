// The XBin import (".xb") on arbitrary bytes, and the export's round trip on what it reads: a picture
// read from a file has at most sixteen colours, each a 6-bit palette colour, so writing it and reading
// it back must give the same cells.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/document/ImageCells.h"
#include "app/io/Sauce.h"
#include "app/io/XBinFormat.h"
#include "fuzz/FuzzLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    underFuzzLog([&] {
        XBinImport import;
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        if (!parseXBin(bytes, "fuzz.xb", 256, import)) return;
        const CellImage& image = import.image;
        if (image.width < 1 || image.height < 1 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
            image.cells.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
            __builtin_trap();
        if (image.cells.size() > (1u << 16)) return;
        const std::string again = encodeXBin(image);
        // Cells whose bytes end like a SAUCE record are read as one, as every reader does.
        if (parseSauce(again)) return;
        XBinImport back;
        if (!parseXBin(again, "again.xb", 256, back) || !(back.image.cells == image.cells)) __builtin_trap();
    });
    return 0;
}
