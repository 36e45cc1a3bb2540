/*
 * Builds and scans the image panel, and keeps the container exactly as tall as the panel.
 */
#include "app/browser/CBrowse.h"

void CBrowse::setRows(int rows) {
    images_->setRows(rows);
    // The height is read back because the panel raises small values: setRows(2) gives 4 rows here
    // too.
    resize(CImages::kWidth, images_->getHeight());
}

CBrowse::CBrowse(XConsole* parentConsole, int x, int y, BrowserSettings& settings,
                 const DocumentSettings& documentSettings, BrowserHost& host)
    : Console(parentConsole, CImages::kWidth, settings.panelHeight, x, y) {
    images_ = new CImages(this, settings, documentSettings, host);
    if (images_->loadConfig()) {
        // The first scan wrote the imported images; the second one lists them.
        delete images_;
        images_ = new CImages(this, settings, documentSettings, host);
        images_->loadConfig();
    }
}
