// One hostile file of the image library as the scan meets it: as a native image, the entry's check
// (what the scan lists) against the full read; as ANSI art, the import and the twin it writes, which
// the next scan must be able to read back with the same shape. Files go to a private folder of the
// process, rewritten for every input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/DocumentSettings.h"
#include "app/document/ImageEntry.h"
#include "app/document/VlFormat.h"
#include "app/io/AnsiFormat.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzLog.h"

namespace {

const std::string& folder() {
    static const std::string path = fuzzFolder("scan");
    return path;
}

void put(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string image = folder() + "/in.vl";
    const std::string twin = folder() + "/art.vl";
    underFuzzLog([&] {
        put(image, bytes);
        DocumentSettings settings;
        ImageEntry entry(image, settings, false);
        const bool listed = entry.init();
        VlReadResult read;
        const bool readable = readVlFile(image, settings.glyphCount, read, "Fuzz::read()");
        // The scan never refuses what the reader accepts; what it lists opens.
        if (readable && !listed) __builtin_trap();
        if (listed && readable && !entry.loadParkedCells()) __builtin_trap();

        std::error_code ignored;
        std::filesystem::remove(twin, ignored);
        AnsiImport imported;
        if (parseAnsi(bytes, "art.ans", settings.glyphCount, imported) != AnsiParse::Imported) return;
        const std::vector<ImageLayer> layers{layerOf(imported.image)};
        if (!writeVlFile(twin, layers, "Fuzz::import()")) {
            // A picture no reader accepts is refused for its size, and nothing is written.
            if (vlShapeRefusal(layers) && std::filesystem::exists(twin)) __builtin_trap();
            return;
        }
        VlReadResult back;
        if (!readVlFile(twin, settings.glyphCount, back, "Fuzz::reread()") || back.layers.size() != 1 ||
            back.layers[0].width() != imported.image.width || back.layers[0].height() != imported.image.height)
            __builtin_trap();
    });
    return 0;
}
