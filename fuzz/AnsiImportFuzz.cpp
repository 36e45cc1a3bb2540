// The ANSI art import (".ans") on arbitrary bytes: the parser the editor's import runs on a file's bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/io/AnsiFormat.h"
#include "fuzz/FuzzLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    underFuzzLog([&] {
        AnsiImport import;
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        if (parseAnsi(bytes, "fuzz.ans", 256, import) == AnsiParse::Imported &&
            import.image.width != kAnsiWidth)
            __builtin_trap();
    });
    return 0;
}
