// CSkinList: the skins of "data/skins.zt" in file order and the current one.
// One process-wide list (instance()) is filled once at start-up, before the program object exists, and
// cleared when the program object is destroyed; tests may build private lists.
// Before anything is loaded the current skin is an unnamed all-black skin, so drawing never reads
// outside the list.
// Errors: a missing file and a file without one valid skin are FATAL (the process ends with code 1);
// a line with the wrong number of values is logged as an ERROR and skipped; bad colour texts are
// logged by the colour reader and leave that slot as the reader leaves it.
// Threading: main thread only.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/CSkin.h"

class CSkinList {
public:
    static constexpr const char* kFileName = "data/skins.zt";

    static CSkinList& instance();
    // Colour of a slot of the process-wide current skin.
    static const XColor& color(int slot) { return instance().current()[slot]; }

    // Opens "data/skins.zt" through the virtual file system and reads it (readSkins).
    bool loadSkins();
    // Reads skin lines from an open stream, replacing the list; the first skin becomes current.
    bool readSkins(std::istream& in);

    // The start-up choice: the first skin named startSkin, or skin 0 for "DEFAULT". An unknown name is
    // logged, emptied (so the saved configuration forgets it) and skin 0 is used.
    void selectStartSkin(std::string& startSkin);

    int count() const { return static_cast<int>(skins_.size()); }
    const CSkin& at(int index) const { return skins_[static_cast<std::size_t>(index)]; }
    // Index of the first skin whose name equals name exactly.
    std::optional<int> find(const std::string& name) const;

    const CSkin& current() const { return skins_.empty() ? kNoSkin : at(currentIndex_); }
    int currentIndex() const { return currentIndex_; }
    // Makes skin index current; false and no change for an index outside the list.
    bool setCurrent(int index);
    // The next skin in list order, wrapping to the first; with one skin it stays current.
    const CSkin& next();

    void clear();

private:
    static const CSkin kNoSkin;

    std::vector<CSkin> skins_;
    int currentIndex_ = 0;
};
