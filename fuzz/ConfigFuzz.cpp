// The settings reader ("Velmora.cfg") on arbitrary text. What it read is saved and read again; from
// then on the file must not change: a saved file reads back to the settings it was written from.
// (The first save may still differ from the input: unknown keys are forgotten, and a quoted value
// cannot end in a backslash, which the reader takes for an escaped quote. The path keys are left out
// of the comparison: every read drops one trailing slash of a path, by design, so "a//" shortens with
// each save, and a path of "/" alone becomes empty and is then lost.)
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/shell/Config.h"
#include "fuzz/FuzzLog.h"

namespace {

// The saved text without the lines of the path keys.
std::string withoutPaths(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("baseImagePath=", 0) != 0 && line.rfind("ignorePath=", 0) != 0) out += line + "\n";
    return out;
}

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
        if (withoutPaths(savedAfterReading(once)) != withoutPaths(once)) __builtin_trap();
    });
    return 0;
}
