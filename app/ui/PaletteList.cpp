/*
 * Fills the palette list from disk and moves the current index through it. init() clears the list,
 * reads the palette files and then appends the converted GIMP ones, so a start name found in both
 * groups resolves to the palette file. Both loaders are the same directory walk, forEachFile(),
 * with a different callback for the opened stream. Converted GIMP files are only collected during
 * the walk and deleted as the last step of init().
 */
#include "app/ui/PaletteList.h"

#include <filesystem>
#include <system_error>

#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/XResourceMgr.h"

namespace {

const char* const kLoadContext = "CColors::init()";
const char* const kDefaultPalette = "DEFAULT";

// The palette name of a listed file: the file name without its extension and dot.
std::string baseName(const std::string& fileName) { return fileName.substr(0, fileName.size() - 4); }

std::string folderPath(const std::string& fileName) { return std::string(Palette::kFolder) + "/" + fileName; }

}  // namespace

void PaletteList::forEachFile(
    const std::string& extension, const std::string& announce,
    const std::function<void(const std::string&, const std::string&, std::istream&)>& read) {
    std::vector<std::string> fileNames;
    if (const XResourceMgr* files = XResourceMgr::instance())
        files->list(Palette::kFolder, extension, fileNames);
    for (const std::string& fileName : fileNames) {
        // The stream lives for one pass of the loop, so read must finish with it and not keep the
        // reference.
        PhysFScpp::ifstream in(folderPath(fileName));
        if (!in.is_open()) {
            VOK::log().error("Unable to open palette: " + fileName, kLoadContext);
            continue;
        }
        // Four characters are cut whatever the extension is, so both extensions must be a dot and
        // three characters: "DAWN.abc" gives "DAWN".
        const std::string name = baseName(fileName);
        VOK::log().info(announce + name);
        read(fileName, name, in);
    }
}

void PaletteList::loadPaletteFiles() {
    forEachFile(Palette::kExtension,
                "Loading palette: ", [this](const std::string&, const std::string& name, std::istream& in) {
                    if (auto palette = Palette::read(in, name)) palettes.push_back(std::move(*palette));
                });
}

std::vector<std::string> PaletteList::convertGimpFiles() {
    std::vector<std::string> converted;
    forEachFile(Palette::kGimpExtension, "Converting GIMP palette: ",
                [&](const std::string& fileName, const std::string& name, std::istream& in) {
                    auto palette = Palette::readGimp(in, name);
                    // A file that gives no palette is neither listed nor reported as converted, so
                    // it stays on disk.
                    if (!palette) return;
                    // The GIMP file is the only copy of these colours until the palette file exists: it is
                    // removed only after a successful write, and kept (to be converted again next time)
                    // otherwise.
                    if (Palette::save(*palette, false)) converted.push_back(folderPath(fileName));
                    // Added even when saving failed, so the colours are usable in this session;
                    // the move comes last because save() still reads the palette.
                    palettes.push_back(std::move(*palette));
                });
    return converted;
}

void PaletteList::init(const std::string& startPalette) {
    palettes.clear();
    loadPaletteFiles();
    // Must follow loadPaletteFiles(): palette files written here could otherwise be listed by it
    // and appear twice.
    const std::vector<std::string> converted = convertGimpFiles();
    if (palettes.empty()) {
        VOK::log().info("No palettes loaded, creating empty palette");
        palettes.emplace_back();
    }
    // Reset before the lookup, because a failed setPalette() leaves current alone and an index
    // from an earlier load may lie past the new end.
    current = 0;
    if (startPalette != kDefaultPalette && !setPalette(startPalette)) {
        VOK::log().error(
            "startPalette " + std::string("\"") + startPalette + "\" not found, loading first available",
            kLoadContext);
    }
    for (const std::string& path : converted) {
        std::error_code ignored;  // a file that is gone already needs no removal
        // The error_code overload does not throw on a failed removal, so the remaining paths are
        // still tried.
        std::filesystem::remove(path, ignored);
    }
}

void PaletteList::nextPalette() {
    // With three palettes, index 2 gives 3 % 3 = 0. The empty check also prevents a modulo by
    // zero.
    if (!palettes.empty()) current = (current + 1) % size();
}

void PaletteList::previousPalette() {
    // Adding size() first keeps the dividend from going negative, where % would give -1: from
    // index 0 of three, (0 + 3 - 1) % 3 = 2.
    if (!palettes.empty()) current = (current + size() - 1) % size();
}

int PaletteList::indexOf(const std::string& name) const {
    for (int i = 0; i < size(); ++i) {
        if (palettes[static_cast<std::size_t>(i)].name == name) return i;
    }
    return -1;
}

bool PaletteList::setPalette(const std::string& name) {
    const int index = indexOf(name);
    if (index < 0) return false;
    current = index;
    return true;
}

void PaletteList::newPalette() {
    // Growing the vector may move its elements, so references taken earlier from currentPalette()
    // must not be used afterwards.
    palettes.emplace_back();
    current = size() - 1;
}
