// The GIMP palette reader (".gpl") on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ui/Palette.h"
#include "fuzz/FuzzLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    underFuzzLog([&] {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        Palette::readGimp(in, "fuzz");
    });
    return 0;
}
