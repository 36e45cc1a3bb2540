// PaletteList: every palette of the session in load order and which one is current; the data the palette
// panel shows and steps through. Loading reads every palette file of "data/palettes" through the virtual
// file system, converts the GIMP palettes found there into palette files of their own (written with
// ordinary file operations relative to the working folder) and removes the converted GIMP files.
// Ownership: owns its palettes; current always indexes one of them once init() has run (the list is
// never empty then). Selections and pending marks of the panel are not kept here.
// Errors: unreadable and malformed files are logged (ERROR, context "CColors::init()") and skipped;
// loading never fails as a whole. A GIMP file is removed only once its palette file has been written.
// Threading: main thread only (the virtual file system and the log).
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "app/ui/Palette.h"

class PaletteList {
public:
    std::vector<Palette> palettes;  // load order: palette files, then converted GIMP files, then new ones
    int current = 0;                // index into palettes

    // Loads every palette, falls back to one unnamed black palette when none loads, and makes the first
    // palette named startPalette current ("DEFAULT", the configured default, keeps the first one; a
    // missing name logs an ERROR and keeps the first one). Replaces whatever the list held.
    void init(const std::string& startPalette);

    Palette& currentPalette() { return palettes[static_cast<std::size_t>(current)]; }
    const Palette& currentPalette() const { return palettes[static_cast<std::size_t>(current)]; }
    const std::string& currentPaletteName() const { return currentPalette().name; }
    void renameCurrentPalette(const std::string& text) { currentPalette().name = text; }
    int size() const { return static_cast<int>(palettes.size()); }

    // Make the next / previous palette current, wrapping at either end.
    void nextPalette();
    void previousPalette();
    // Makes the first palette with exactly that name current; false and no change when there is none.
    bool setPalette(const std::string& name);
    // Appends an unnamed, all-black palette (in memory only) and makes it current.
    void newPalette();

    // The index of the first palette named name, or -1.
    int indexOf(const std::string& name) const;

private:
    // Opens every file of "data/palettes" with the extension in listing order, logs announce + its palette
    // name and hands file name, palette name and stream to read; files that cannot be opened are logged and
    // skipped. Without a resource manager there is nothing to list.
    static void forEachFile(
        const std::string& extension, const std::string& announce,
        const std::function<void(const std::string&, const std::string&, std::istream&)>& read);
    void loadPaletteFiles();
    // Appends the converted palettes and returns the GIMP files (working-folder paths) to remove.
    std::vector<std::string> convertGimpFiles();
};
