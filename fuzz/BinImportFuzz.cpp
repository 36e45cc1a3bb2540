// The BIN import (".bin") on arbitrary bytes, SAUCE record included, and the export's round trip on
// what it reads: sixteen colours and a width the record can say (or 160), so the cells come back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/document/ImageCells.h"
#include "app/io/BinFormat.h"
#include "app/io/Sauce.h"
#include "fuzz/FuzzLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    underFuzzLog([&] {
        BinImport import;
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        if (!parseBin(bytes, kBinDefaultWidth, "fuzz.bin", 256, import)) return;
        const CellImage& image = import.image;
        if (image.width < 1 || image.height < 1 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
            image.cells.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
            __builtin_trap();
        const std::string again = encodeBin(image);
        // Cells whose bytes end like a SAUCE record of their own are read as one, as every reader does.
        if (image.width == kBinDefaultWidth && parseSauce(again)) return;
        BinImport back;
        if (!parseBin(again, kBinDefaultWidth, "again.bin", 256, back) || !(back.image.cells == image.cells))
            __builtin_trap();
    });
    return 0;
}
