// The converter's whole path for one named file: the input's kind from its name, the regular-file
// check and size limits, the editor's readers and imports, the flattening and the writers of every
// format that needs no font. The first byte picks the input extension and the output format, the rest
// is the file. A conversion either succeeds with bytes or fails with a reason; it never ends the run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/convert/Converter.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzLog.h"

namespace {

const std::string& folder() {
    static const std::string path = fuzzFolder("convert");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char* const kInputs[] = {".vl", ".ans", ".txt", ".png"};
    static const ConvertFormat kOutputs[] = {ConvertFormat::Vl,  ConvertFormat::Txt,    ConvertFormat::Csv,
                                             ConvertFormat::Xml, ConvertFormat::BBCode, ConvertFormat::Ans,
                                             ConvertFormat::Cdda, ConvertFormat::Txt};
    const std::string input = folder() + "/in" + kInputs[data[0] & 3];
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    }
    underFuzzLog([&] {
        ConvertSettings settings;
        for (std::uint32_t i = 0; i < 256; ++i) settings.text.codePoints.push_back(i < 128 ? i : 0x2500 + i);
        settings.text.fontSetName = "fuzz";
        settings.uniqueGlyphs = (data[0] & 32) != 0;
        LoadedImage image;
        std::string failure;
        if (!loadInput(input, settings, image, failure)) {
            if (failure.empty()) __builtin_trap();
            return;
        }
        if (image.layers.empty()) __builtin_trap();
        std::string bytes;
        failure.clear();
        if (!encodeOutput(kOutputs[(data[0] >> 2) & 7], image, settings, bytes, failure) && failure.empty())
            __builtin_trap();
    });
    std::filesystem::remove(input);
    return 0;
}
