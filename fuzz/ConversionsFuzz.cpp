// The text and PNG conversions' name and content handling on arbitrary bytes: the text-to-cells
// conversion on the whole input, the cell size read from a file name (the input's first line), and
// the pixel-to-cells conversion of a small picture made from the rest, in both glyph modes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/io/Conversions.h"
#include "fuzz/FuzzLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    underFuzzLog([&] {
        const CellImage text = textToCells(bytes, "fuzz");
        if (text.cells.size() != static_cast<std::size_t>(text.width) * static_cast<std::size_t>(text.height))
            __builtin_trap();

        const std::size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
        const std::string name(bytes.substr(0, lineEnd));
        const XPoint cell = pngCellSize(name);
        if (cell.x < 1 || cell.y < 1) __builtin_trap();

        // A picture of whole cells (at most 64 x 64 pixels) from the bytes after the name.
        const std::string_view rest = bytes.substr(std::min(lineEnd + 1, bytes.size()));
        const int cw = std::min(cell.x, 16);
        const int ch = std::min(cell.y, 16);
        PixelPicture picture;
        picture.width = cw * (1 + static_cast<int>(rest.size() % 4));
        picture.height = ch * (1 + static_cast<int>((rest.size() / 4) % 4));
        picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
        for (std::size_t i = 0; i < picture.pixels.size() && !rest.empty(); ++i) {
            const auto b = static_cast<std::uint8_t>(rest[i % rest.size()]);
            picture.pixels[i] = XColor(b & 0xE0, (b << 3) & 0xE0, (b << 6) & 0xC0);
        }
        for (bool unique : {false, true}) {
            const CellImage cells = pixelsToCells(picture, cw, ch, unique);
            if (cells.width != picture.width / cw || cells.height != picture.height / ch) __builtin_trap();
        }
    });
    return 0;
}
