/*
 * Parses the skin file into a list and tracks which entry is current by index. loadSkins opens the
 * file and passes the stream to readSkins, which replaces the whole list; selectStartSkin,
 * setCurrent and next then only move the index. They keep it inside the list, which current relies
 * on because it checks for an empty list but not for the range.
 */
#include "app/ui/CSkinList.h"

#include <utility>

#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/TextData.h"

const CSkin CSkinList::kNoSkin{};

CSkinList& CSkinList::instance() {
    // Never destroyed: the exit routine runs after function-local statics are gone.
    static CSkinList* list = new CSkinList;
    return *list;
}

bool CSkinList::loadSkins() {
    PhysFScpp::ifstream in(kFileName);
    if (!in.is_open()) VOK::log().fatal(std::string("Unable to open ") + kFileName, "loadSkins()");
    return readSkins(in);
}

bool CSkinList::readSkins(std::istream& in) {
    // Filled apart from skins_, so the old list stays in place until the whole stream has been
    // parsed.
    std::vector<CSkin> skins;
    std::string line;
    std::vector<std::string> values;
    int lineNumber = 0;
    while (readLine(in, line)) {
        ++lineNumber;  // blank and comment lines count too, so the number matches an editor's
        values.clear();
        breakLine(line, values);
        if (values.empty()) continue;
        // A valid line holds 25 values, the name and 24 colours; values[1] goes to slot 0 and
        // values[24] to slot 23.
        if (values.size() != CSkin::kSlotCount + 1) {
            VOK::log().error(std::string(kFileName) + " contains skin without required number of colors (" +
                                 std::to_string(CSkin::kSlotCount) + ") in line " +
                                 std::to_string(lineNumber) + ", skipping",
                             "loadSkins()");
            continue;
        }
        CSkin& skin = skins.emplace_back();
        skin.name = values[0];
        for (int slot = 0; slot < CSkin::kSlotCount; ++slot) {
            skin.colors[static_cast<std::size_t>(slot)].set(values[static_cast<std::size_t>(slot) + 1]);
        }
    }
    if (skins.empty()) VOK::log().fatal("No skins loaded, unable to display program", "loadSkins()");
    skins_ = std::move(skins);
    currentIndex_ = 0;
    return true;
}

void CSkinList::selectStartSkin(std::string& startSkin) {
    currentIndex_ = 0;
    // Tested before the search, so a skin that is itself named "DEFAULT" is not looked up here.
    if (startSkin == "DEFAULT") return;
    if (std::optional<int> index = find(startSkin)) {
        currentIndex_ = *index;
        return;
    }
    VOK::log().error("Velmora.cfg specifies unknown skin for [startSkin]", "main()");
    startSkin.clear();
}

std::optional<int> CSkinList::find(const std::string& name) const {
    for (std::size_t i = 0; i < skins_.size(); ++i) {
        if (skins_[i].name == name) return static_cast<int>(i);
    }
    return std::nullopt;
}

bool CSkinList::setCurrent(int index) {
    if (index < 0 || index >= count()) return false;
    currentIndex_ = index;
    return true;
}

const CSkin& CSkinList::next() {
    // The empty check prevents a modulo by zero. With three skins, index 2 goes to 3 % 3 = 0.
    if (!skins_.empty()) currentIndex_ = (currentIndex_ + 1) % count();
    return current();
}

void CSkinList::clear() {
    skins_.clear();
    currentIndex_ = 0;
}
