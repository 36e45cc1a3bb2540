// CBrowse: the browse-mode container. Holds the image panel (CImages) at its (0, 0) and builds it:
// the panel scans the library, and when that scan imported ANSI files the panel is built a second
// time so that the imported images are listed.
// Owns the panel as a subconsole; borrows the settings and host, which outlive it.
// Coordinates: the program console's cells; the panel is 18 columns by panelHeight rows.
// Errors: as CImages. Threading: main thread only.
#pragma once

#include "app/browser/BrowserHost.h"
#include "app/browser/BrowserSettings.h"
#include "app/browser/CImages.h"
#include "app/document/DocumentSettings.h"
#include "engine/Console.h"

class CBrowse : public Console {
public:
    CBrowse(XConsole* parent, int x, int y, BrowserSettings& settings,
            const DocumentSettings& documentSettings, BrowserHost& host);

    CImages& images() const { return *images_; }
    // The container and its panel take `rows` rows.
    void setRows(int rows);

private:
    CImages* images_ = nullptr;
};
