// The export hook bound to the edited image: the composed visible layers, named by exportsToBase.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/browser/ArtHost.h"
#include "engine/Console.h"
#include "tests/support/TempFolder.h"

namespace {

// Binds a host to a small 3 x 1 image, exports it as CSV and compares the files written and the
// messages shown. The constructor sets the default image size before it creates the image, which
// takes its size from those settings.
class ArtHostExport : public ::testing::Test {
protected:
    ArtHostExport() {
        documentSettings.defaultImageWidth = 3;
        documentSettings.defaultImageHeight = 1;
        canvas = std::make_unique<Console>(nullptr, 40, 20, 0, 0);
        art = new CArt(canvas.get(), documentSettings, 0);
        host.showMessage = [this](const std::string& text) { shown.push_back(text); };
        // The test changes exportsToBase after this call, so the binding has to see the fixture's
        // settings as they are at export time, not as they were here.
        bindArt(host, [this] { return art; }, settings, documentSettings, [this] { return dir / "images"; });
    }
    DocumentSettings documentSettings;
    BrowserSettings settings;
    BrowserHost host;
    std::unique_ptr<Console> canvas;
    CArt* art = nullptr;
    TempFolder dir;
    std::vector<std::string> shown;
};

TEST_F(ArtHostExport, WritesTheVisibleLayersBesideTheImageOrIntoTheBaseFolder) {
    // Bottom layer: A, a transparent cell, B; a hidden top layer covering the first cell.
    art->layer(0)->cells(0, 0) = imageCell('A', XColor(255, 255, 255), colorBlack);
    // A transparent cell still gets its row in the file: glyph 32, black on black.
    art->layer(0)->cells(1, 0) = blankImageCell();
    art->layer(0)->cells(2, 0) = imageCell('B', XColor(255, 0, 0), XColor(0, 0, 200));
    art->insertLayer(1);
    art->layer(1)->cells(0, 0) = imageCell('Z', XColor(1, 2, 3), XColor(4, 5, 6));
    // If the hidden layer were composed, the first row would read 90,#010203,#040506 instead of
    // 65.
    art->setLayerHidden(1, true);
    dir.mkdir("images/sub");
    // No foo.vl is written: the entry only gives the export its folder and name, while the cells
    // come from the bound image.
    const ImageEntry entry(dir / "images/sub/foo.vl", documentSettings, false);
    const std::string want =
        "X,Y,ASCII,Foreground,Background\r\n0,0,65,#FFFFFF,#000000\r\n1,0,32,#000000,#000000\r\n"
        "2,0,66,#FF0000,#0000C8";

    settings.exportsToBase = false;
    host.exportImage(entry, ExportFormat::Csv);
    EXPECT_EQ(TempFolder::read(dir / "images/sub/foo.csv"), want);
    // The base folder drops the entry's subfolder: images/sub/foo becomes images/foo.
    settings.exportsToBase = true;
    host.exportImage(entry, ExportFormat::Csv);
    EXPECT_EQ(TempFolder::read(dir / "images/foo.csv"), want);
    EXPECT_EQ(shown, (std::vector<std::string>{"Exported " + dir / "images/sub/foo.csv",
                                               "Exported " + dir / "images/foo.csv"}));
}

}  // namespace
