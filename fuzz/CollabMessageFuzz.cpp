// The host's session on arbitrary messages: the input is split at line ends into text messages from
// two connections (the first byte of a line picks the sender), one of them joined as an editor up front.
// Whatever arrives, every message the session sends must be a JSON object with an integer type, the
// document must keep a size within the limits and exactly columns * rows blocks with values in range,
// and the document it sends must decode again (checked for canvases of up to 4096 blocks, to keep the
// harness fast). The input is also read as a whole document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/collab/CollabSession.h"
#include "app/document/ImageCells.h"
#include "fuzz/FuzzLog.h"

namespace {

void checkSends(const CollabSession::Result& result) {
    for (const auto& out : result.sends) {
        const auto message = nlohmann::json::parse(out.text, nullptr, false);
        if (message.is_discarded() || !message.is_object() || !message["type"].is_number_integer()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    underFuzzLog([&] {
        CollabLimits limits;
        limits.burst = 1e9;
        // A small canvas keeps the join answer cheap; a message may still grow it to the largest size.
        CollabDocument canvas;
        canvas.resize(8, 4);
        CollabSession session(std::move(canvas), "pw", limits);
        session.open(1);
        session.open(2);
        checkSends(session.receive(1, R"({"type":0,"data":{"nick":"a","pass":"pw"}})", 0, 0));
        std::size_t start = 0;
        while (start < input.size()) {
            std::size_t end = input.find('\n', start);
            if (end == std::string_view::npos) end = input.size();
            const std::string_view line = input.substr(start, end - start);
            if (!line.empty()) checkSends(session.receive((line[0] & 1) + 1, line.substr(1), 0, 0));
            start = end + 1;
        }
        const CollabDocument& d = session.document();
        if (d.columns < 1 || d.rows < 1 || d.columns > kMaxImageSide || d.rows > kMaxImageSide ||
            d.blocks.size() != static_cast<std::size_t>(d.columns) * static_cast<std::size_t>(d.rows))
            __builtin_trap();
        for (const CollabBlock& b : d.blocks) {
            if (b.code < 0 || b.code > 255 || b.fg < 0 || b.fg > 15 || b.bg < 0 || b.bg > 15) __builtin_trap();
        }
        CollabDocument back;
        std::string failure;
        if (d.blocks.size() <= 4096 && (!decodeDocument(encodeDocument(d), back, failure) || back.blocks != d.blocks))
            __builtin_trap();
        const auto whole = nlohmann::json::parse(input, nullptr, false);
        if (!whole.is_discarded()) decodeDocument(whole, back, failure);
    });
    return 0;
}
