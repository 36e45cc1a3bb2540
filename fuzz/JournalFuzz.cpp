// The recovery journal reader on arbitrary bytes. The first byte chooses what the rest is: a journal
// file as it lies on disk, or the records of frames, each framed (compressed and checked) here so that
// the record reader is reached past the checksum; frames are separated by the bytes "\n--\n". A journal
// that reads must rebuild its layers and history without a fault, and its compacted form must read
// back to the same image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/document/JournalFormat.h"
#include "fuzz/FuzzLog.h"

namespace {

std::string framed(std::string_view payloads) {
    std::string out;
    const std::string_view separator = "\n--\n";
    for (;;) {
        const std::size_t at = payloads.find(separator);
        out += frameJournalPayload(payloads.substr(0, at));
        if (at == std::string_view::npos) return out;
        payloads.remove_prefix(at + separator.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string bytes = (data[0] & 1) != 0 ? framed(rest) : std::string(rest);
    underFuzzLog([&] {
        std::optional<JournalImage> image = readJournal(bytes);
        if (!image) return;
        if (image->wholeBytes > bytes.size() || image->frames < 1) __builtin_trap();
        const std::vector<ImageLayer> layers = journalLayers(*image, {});
        if (layers.size() != image->layers.size()) __builtin_trap();
        for (const ImageLayer& layer : layers) {
            if (layer.width() != image->width || layer.height() != image->height) __builtin_trap();
        }
        const JournalHistory history = journalHistory(*image);
        if (history.position < 0 || history.position > static_cast<int>(history.records.size()))
            __builtin_trap();
        std::optional<JournalImage> again = readJournal(encodeJournalFrame(compactedFrame(*image)));
        if (!again || again->width != image->width || again->height != image->height ||
            again->layers.size() != image->layers.size() || again->records.size() != image->records.size() ||
            again->position != image->position)
            __builtin_trap();
        for (std::size_t i = 0; i < image->layers.size(); ++i) {
            if (again->layers[i].tiles != image->layers[i].tiles ||
                again->layers[i].fileLayer != image->layers[i].fileLayer)
                __builtin_trap();
        }
    });
    return 0;
}
