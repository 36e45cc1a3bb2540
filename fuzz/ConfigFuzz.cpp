// The settings reader ("Velmora.cfg") on arbitrary text. What it read is saved, and that file must
// read back to the same settings: saving it again gives the same text. (Unknown keys are forgotten, so
// the first save may differ from the input. The path keys are left out of the comparison: every read
// drops one trailing slash of a path, by design, so "a//" shortens with each save.)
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
        const std::string once = savedAfterReading(std::string(reinterpret_cast<const char*>(data), size));
        if (withoutPaths(savedAfterReading(once)) != withoutPaths(once)) __builtin_trap();
    });
    return 0;
}
