// The settings reader ("Velmora.cfg") on arbitrary text. What it read is saved and read again; from
// then on the file must not change: a saved file reads back to the settings it was written from.
// (The first save may still differ from the input: one trailing slash of a path is dropped, unknown
// keys are forgotten, and a quoted value cannot end in a backslash, which the reader takes for an
// escaped quote.)
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/shell/Config.h"
#include "fuzz/FuzzLog.h"

namespace {

std::string savedAfterReading(const std::string& text) {
    Config config;
    std::istringstream in(text);
    config.read(in);
    std::ostringstream out;
    config.write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    underFuzzLog([&] {
        const std::string once =
            savedAfterReading(savedAfterReading(std::string(reinterpret_cast<const char*>(data), size)));
        if (savedAfterReading(once) != once) __builtin_trap();
    });
    return 0;
}
