// The .vl reader and the library's check on arbitrary bytes, gzip-compressed or plain. The bytes go into
// an in-memory file that both open by its /proc path, so the real file-reading path runs. The full check
// must agree with the read (same verdict, shape and glyph-range flag); the header-only check of a large
// file may accept what the read refuses, never the other way round.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/document/VlFormat.h"
#include "fuzz/FuzzLog.h"

namespace {

int memoryFile() {
    static const int fd = ::memfd_create("fuzz.vl", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memoryFile();
    if (fd < 0 || ::ftruncate(fd, 0) != 0) return 0;
    if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    underFuzzLog([&] {
        VlReadResult result;
        const bool read = readVlFile(path, 256, result, "Fuzz::read()");
        VlReadResult checked;
        const bool check = checkVlFile(path, 256, checked, "Fuzz::check()", UINT64_MAX);
        if (check != read || !checked.layers.empty()) __builtin_trap();
        if (read && !result.layers.empty() && (checked.outOfRangeGlyphs != result.outOfRangeGlyphs ||
                     checked.layerCount != static_cast<int>(result.layers.size()) ||
                     checked.width != result.layers[0].width() || checked.height != result.layers[0].height()))
            __builtin_trap();
        VlReadResult headerOnly;
        if (read && !checkVlFile(path, 256, headerOnly, "Fuzz::check()", 0)) __builtin_trap();
        if (read) {
            // A read image is whole: every layer of the first one's size, within the largest image.
            for (const ImageLayer& layer : result.layers) {
                if (layer.width() != result.layers[0].width() ||
                    layer.height() != result.layers[0].height() || layer.width() > kMaxImageSide ||
                    layer.height() > kMaxImageSide ||
                    layer.size() != static_cast<std::size_t>(layer.width()) * layer.height())
                    __builtin_trap();
            }
        }
    });
    return 0;
}
