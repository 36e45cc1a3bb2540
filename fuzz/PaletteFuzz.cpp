// The palette text reader (12 lines of 16 colours) on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ui/Palette.h"
#include "fuzz/FuzzLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    underFuzzLog([&] {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        if (std::optional<Palette> palette = Palette::read(in, "fuzz")) {
            // A palette read back from its own text is the same palette.
            std::istringstream again(palette->fileText());
            std::optional<Palette> reread = Palette::read(again, "fuzz");
            if (!reread || !(*reread == *palette)) __builtin_trap();
        }
    });
    return 0;
}
