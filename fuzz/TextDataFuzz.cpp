// The line reader every data file shares, its value splitters, the number and hexadecimal
// conversions and the colour texts (XColor::set), on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/TextData.h"
#include "engine/XColor.h"
#include "fuzz/FuzzLog.h"

// Splits the text into lines, breaks each line both ways and passes the values of the first
// splitter through the converters. Results are dropped, so only a crash, an escaped exception or a
// sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    underFuzzLog([&] {
        std::istringstream in(text);
        std::string line;
        std::vector<std::string> values;
        std::vector<std::string> plain;
        while (readLine(in, line)) {
            values.clear();
            plain.clear();
            breakLine(line, values);
            breakLinePlain(line, plain);
            for (const std::string& value : values) {
                toInt(value);
                toUnsigned(value);
                toFloat(value);
                std::uint8_t r = 0, g = 0, b = 0;
                parseHexColor(value, r, g, b);
                parseHexByte(value, r);
                XColor color;
                color.set(value);
                // The second argument is half the value's length: 7 bytes give 3, an empty or
                // one-byte value gives 0.
                truncateWithDots(value, value.size() / 2);
            }
        }
        // Unsplit, so the line breaks that readLine() splits at reach set() too.
        XColor whole;
        whole.set(text);
    });
    return 0;
}
