// BrowserSettings: the configuration values the image library reads. The program fills one object from
// its configuration before the library is scanned and copies baseImagePath back afterwards (the scan
// empties an invalid one), so the library never depends on the configuration code above it.
// Threading: main thread only.
#pragma once

#include <string>
#include <vector>

struct BrowserSettings {
    std::string baseImagePath = "images";  // folder of the library, no trailing "/"; empty = "images"
    std::vector<std::string> ignorePath;   // folder names left out at every level, compared exactly
    int browserScrollRate = 3;             // entries per wheel step; at least 1
    bool confirmUnsavedChanges = true;     // ask before a reload drops unsaved changes
    bool exportsToBase = false;            // exports go into the base image folder
    bool txtOutputUTF8 = true;             // text exports spell glyphs as UTF-8 through the font's table
    int panelHeight = 57;                  // rows of the panel: canvasHeight - 3
};
