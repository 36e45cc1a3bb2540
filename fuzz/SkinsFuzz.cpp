// The skins reader ("data/skins.zt") on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ui/CSkinList.h"
#include "fuzz/FuzzLog.h"

// Reads each input into the one shared skin list, cleared first so that no input sees an earlier
// one's skins, then looks up every name the list holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    underFuzzLog([&] {
        CSkinList& skins = CSkinList::instance();
        skins.clear();
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        skins.readSkins(in);
        for (int i = 0; i < skins.count(); ++i) skins.find(skins.at(i).name);
    });
    return 0;
}
