// The palettes shipped in data/palettes, read the way the editor reads them at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ui/PaletteList.h"
#include "engine/JLog.h"
#include "engine/XResourceMgr.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PaletteTestSupport.h"

namespace fs = std::filesystem;

namespace {

using palettetest::logLinesFrom;
using palettetest::ScopedWorkingFolder;

// Built from the source folder because the tests run with a temporary folder as the working
// folder.
const fs::path kShipped = fs::path(VELMORA_SOURCE_DIR) / "data/palettes";

class ShippedPalettes : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading writes and removes only for GIMP files; an empty working folder keeps the source tree
        // untouched even if one were shipped by mistake.
        const std::string baseSwitch = std::string("-basedir:") + VELMORA_SOURCE_DIR;
        // The array points into baseSwitch, which therefore has to be a named local that is still
        // alive when the constructor reads it.
        const char* argv[] = {"velmora", baseSwitch.c_str()};
        files_ = std::make_unique<XResourceMgr>(2, argv, "", "");
        list_.init("DEFAULT");
    }
    void TearDown() override { files_.reset(); }

    // Declaration order matters: cwd_ needs the folder's path, and members are destroyed in
    // reverse, so the previous working folder is restored before cwdFolder_ goes. capture_ exists
    // before SetUp runs, so messages from loading the palettes are caught too.
    TempFolder cwdFolder_;
    ScopedWorkingFolder cwd_{cwdFolder_.path()};
    ScopedLog capture_;
    std::unique_ptr<XResourceMgr> files_;
    PaletteList list_;
};

TEST_F(ShippedPalettes, AllLoadWithoutComplaintDefaultFirst) {
    std::vector<std::string> names;
    for (const Palette& p : list_.palettes) names.push_back(p.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Default", "Earth", "Frost", "Greyscale", "Pastel", "Standard_16", "Terminal_16"}));
    EXPECT_EQ(list_.currentPaletteName(), "Default");
    EXPECT_TRUE(logLinesFrom(capture_.log(), JLog::WARNING).empty());
    for (const auto& entry : fs::directory_iterator(kShipped)) {
        EXPECT_EQ(entry.path().extension(), ".txt") << entry.path().filename() << ": only palette files ship";
    }
}

TEST_F(ShippedPalettes, FilesAreInTheWrittenFormByteForByte) {
    for (const Palette& p : list_.palettes) {
        // Reads the file raw and compares it with the text the loaded palette would write, so a
        // difference in spacing or line ends fails even if the colours match.
        EXPECT_EQ(TempFolder::read((kShipped / p.fileName()).string()), p.fileText()) << p.name;
    }
}

TEST_F(ShippedPalettes, AnsiRowsHoldSixteenDistinctColoursWithBlackAndWhite) {
    for (const char* name : {"Default", "Standard_16", "Terminal_16"}) {
        const Palette& p = list_.palettes[static_cast<std::size_t>(list_.indexOf(name))];
        std::set<std::uint32_t> ansi;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < Palette::kAnsiColors; ++x) ansi.insert(p.at(x, y).packed());
        }
        EXPECT_EQ(ansi.size(), 16u) << name;
        int code = 0;
        // The export's blank cells and plain white text need no correction.
        EXPECT_FALSE(p.getAnsiCode(colorBlack, false, code, {-1, -1}));
        EXPECT_EQ(code, 40) << name;
        EXPECT_TRUE(p.getAnsiCode(colorWhite, true, code, {0, 0}));
        EXPECT_EQ(code, 37) << name;
    }
    EXPECT_TRUE(logLinesFrom(capture_.log(), JLog::WARNING).empty());
}

// The colours the ANSI import reads, in the rows and columns of their codes: art drawn with it is
// written without a single correction.
TEST_F(ShippedPalettes, StandardSixteenHoldsTheImportedColoursInTheirCodes) {
    const Palette& p = list_.palettes[static_cast<std::size_t>(list_.indexOf("Standard_16"))];
    for (int x = 0; x < Palette::kAnsiColors; ++x) {
        EXPECT_EQ(p.at(x, 0), XColor(x & 1 ? 170 : 0, x & 2 ? (x == 3 ? 85 : 170) : 0, x & 4 ? 170 : 0)) << x;
        const XColor bright(x & 1 ? 255 : 85, x & 2 ? 255 : 85, x & 4 ? 255 : 85);
        EXPECT_EQ(p.at(x, 1), bright) << x;
    }
}

TEST_F(ShippedPalettes, ColourfulPalettesUseEveryEntry) {
    for (const Palette& p : list_.palettes) {
        // Sixteen colours; the rest is free for the user.
        if (p.name == "Terminal_16" || p.name == "Standard_16") continue;
        std::set<std::uint32_t> distinct;
        for (const XColor& c : p.colors) distinct.insert(c.packed());
        EXPECT_GE(distinct.size(), 150u) << p.name;
    }
}

}  // namespace
