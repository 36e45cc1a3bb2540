/*
 * Runs the palette list against real files in a temporary folder: what init() loads, skips,
 * converts and logs, and which palette it makes current. One folder serves as both the resource
 * manager's base and the working folder, since palettes are found through the first and saved
 * through the second. The folder cases write their files, call init(), and then compare the names,
 * the disk and the messages logged since set-up. The stepping case fills the list by hand and
 * needs no files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/PaletteList.h"
#include "engine/JLog.h"
#include "engine/XResourceMgr.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PaletteTestSupport.h"

namespace fs = std::filesystem;

namespace {

using palettetest::distinctPalette;
using palettetest::ScopedWorkingFolder;
using tabletest::caseName;
using tabletest::PrintTo;

// Red equals k for the first 192 colours, so a misplaced entry is noticed. The name inside the
// text differs from the file names used, so a palette named from its content would fail the cases.
std::string gimpText(int colors) {
    std::string text = "GIMP Palette\nName: Something else\nColumns: 16\n#\n";
    for (int k = 0; k < colors; ++k) {
        text += std::to_string(k % 256) + " " + std::to_string(k % 7) + " " + std::to_string(k / 2) + "\tc\n";
    }
    return text;
}

// A program folder with "data/palettes" that is both the virtual file system's base folder and the
// working folder, as when the editor runs from its own folder.
class PaletteFolder : public ::testing::Test {
protected:
    // The order counts: the folders must exist before the working folder changes, and the resource
    // manager starts only when both are ready.
    void SetUp() override {
        base_ = folder_.mkdir("base");
        folder_.mkdir("base/data/palettes");
        cwd_ = std::make_unique<ScopedWorkingFolder>(base_);
        const std::string baseSwitch = "-basedir:" + base_;
        // argv only points into baseSwitch, so that string has to stay alive until the constructor
        // below has returned.
        const char* argv[] = {"velmora", baseSwitch.c_str()};
        files_ = std::make_unique<XResourceMgr>(2, argv, "", "");
        // Taken last, so that whatever the resource manager logs while starting stays out of
        // logged().
        firstMessage_ = capture_.log().count();
    }
    // Undoes SetUp() backwards: the resource manager goes first, then the working folder, both
    // while folder_ still exists.
    void TearDown() override {
        files_.reset();
        cwd_.reset();
    }

    void writePalette(const std::string& fileName, const std::string& text) {
        folder_.write("base/data/palettes/" + fileName, text);
    }
    // Built on base_ and not on the working folder, so it still points at the right file when a
    // case moves the working folder elsewhere.
    fs::path palettePath(const std::string& fileName) const {
        return fs::path(base_) / "data/palettes" / fileName;
    }

    // The messages logged since the resource manager was set up.
    std::vector<std::string> logged() {
        std::vector<std::string> out;
        for (std::size_t i = firstMessage_; i < capture_.log().count(); ++i) {
            out.push_back(capture_.log().get(static_cast<int>(i)));
        }
        return out;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Palette& p : list_.palettes) out.push_back(p.name);
        return out;
    }

    TempFolder folder_;
    ScopedLog capture_;
    std::string base_;
    std::unique_ptr<ScopedWorkingFolder> cwd_;
    std::unique_ptr<XResourceMgr> files_;
    std::size_t firstMessage_ = 0;
    PaletteList list_;
};

TEST_F(PaletteFolder, NoPaletteFilesGivesOneBlackUnnamedPalette) {
    // The log expected below has no line about this file: another extension is passed over
    // silently, not refused.
    writePalette("readme.md", "not a palette");
    list_.init("DEFAULT");
    ASSERT_EQ(list_.size(), 1);
    EXPECT_EQ(list_.current, 0);
    EXPECT_EQ(list_.currentPalette(), Palette());
    EXPECT_EQ(list_.currentPalette().title(), "Unnamed");
    EXPECT_EQ(logged(), std::vector<std::string>{"INFO: No palettes loaded, creating empty palette"});
}

TEST_F(PaletteFolder, MissingFolderGivesOneBlackUnnamedPalette) {
    // Removed after the resource manager has started, so init() meets a missing directory and not
    // just an empty one. The fallback palette is the same.
    fs::remove_all(fs::path(base_) / "data");
    list_.init("DEFAULT");
    ASSERT_EQ(list_.size(), 1);
    EXPECT_EQ(list_.currentPalette(), Palette());
}

TEST_F(PaletteFolder, LoadsEveryPaletteFileInListingOrderSkippingBadOnes) {
    const Palette a = distinctPalette("a");
    // b is written before a, yet a comes first in the list, so the order is not that of creation.
    writePalette("b.txt", Palette("b").fileText());
    writePalette("a.txt", a.fileText());
    writePalette("bad.txt", "{1,2,3}\n");
    // The content is a valid palette, so only the extension can keep this file out.
    writePalette("c.txt.bak", a.fileText());
    list_.init("DEFAULT");
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list_.palettes[0], a);
    EXPECT_EQ(logged(),
              (std::vector<std::string>{
                  "INFO: Loading palette: a",
                  "INFO: Loading palette: b",
                  "INFO: Loading palette: bad",
                  "ERROR: Palette \"bad\" has incorrect number of data entries in line 1 (expected 16) | "
                  "CColors::init()",
                  "ERROR: Palette \"bad\" has incorrect number of data lines (expected 12) | CColors::init()",
                  "ERROR: Unable to load palette | CColors::init()",
              }));
}

TEST_F(PaletteFolder, UnopenableEntryIsLoggedAndSkipped) {
    folder_.mkdir("base/data/palettes/folder.txt");  // listed like a file, but cannot be read as one
    writePalette("good.txt", Palette("good").fileText());
    list_.init("DEFAULT");
    EXPECT_EQ(names(), std::vector<std::string>{"good"});
    // There is no loading message for folder.txt: that line is logged only once a file has been
    // opened.
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"ERROR: Unable to open palette: folder.txt | CColors::init()",
                                        "INFO: Loading palette: good"}));
}

TEST_F(PaletteFolder, GimpFileIsConvertedToAPaletteFileAndRemoved) {
    writePalette("Own.txt", Palette("Own").fileText());
    writePalette("Big.gpl", gimpText(300));
    list_.init("DEFAULT");
    EXPECT_EQ(names(), (std::vector<std::string>{"Own", "Big"}));  // palette files come first
    // The reference stays valid because list_ is not changed again; the second start below works
    // on a list of its own.
    const Palette& big = list_.palettes[1];
    // Colour 100 is (100, 2, 50) and sits at (4, 6), since 100 % 16 = 4 and 100 / 16 = 6.
    for (int k = 0; k < 192; ++k) EXPECT_EQ(big.at(k % 16, k / 16), XColor(k, k % 7, k / 2)) << k;
    EXPECT_EQ(TempFolder::read(palettePath("Big.txt")), big.fileText());
    EXPECT_FALSE(fs::exists(palettePath("Big.gpl")));
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "INFO: Loading palette: Own",
                            "INFO: Converting GIMP palette: Big",
                            "INFO: ...palette reached color limit192, quitting",
                            "INFO: Saving palette: Big.txt",
                        }));

    // The next start finds the converted palette as a palette file of its own.
    PaletteList next;
    // Two palettes, not three: had the GIMP file stayed, Big would be there both as a palette file
    // and as a file to convert.
    next.init("Big");
    EXPECT_EQ(next.palettes.size(), 2u);
    EXPECT_EQ(next.currentPalette(), big);
}

TEST_F(PaletteFolder, GimpFileWithoutColoursStaysAndAddsNothing) {
    writePalette("Empty.gpl", "GIMP Palette\nName: Empty\n#\n");
    list_.init("DEFAULT");
    // A failed conversion neither deletes the source nor leaves a new file behind.
    EXPECT_TRUE(fs::exists(palettePath("Empty.gpl")));
    EXPECT_FALSE(fs::exists(palettePath("Empty.txt")));
    EXPECT_EQ(list_.currentPalette(), Palette());  // the empty fallback
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "INFO: Converting GIMP palette: Empty",
                            "ERROR: Unable to load palette, no colors found | CColors::init()",
                            "INFO: No palettes loaded, creating empty palette",
                        }));
}

TEST_F(PaletteFolder, GimpFileIsKeptWhenItsPaletteCannotBeWritten) {
    writePalette("Kept.gpl", gimpText(3));
    // A working folder without "data/palettes": the converted palette has nowhere to go.
    ScopedWorkingFolder elsewhere(folder_.mkdir("elsewhere"));
    // Kept.gpl is still found, because the listing goes through the resource manager's base
    // folder; only the save follows the working folder. The local object ends before TearDown(),
    // so the nested folder changes unwind in order.
    list_.init("DEFAULT");
    EXPECT_EQ(names(), std::vector<std::string>{"Kept"});  // usable for this session all the same
    // The source may go only after its replacement has been written. Deleting it earlier would
    // lose the colours in this case.
    EXPECT_TRUE(fs::exists(palettePath("Kept.gpl")));
    EXPECT_EQ(logged().back(), "ERROR: Unable to open palette file for writing: Kept.txt | Palette::save()");
}

// ---- The start palette ----

struct StartCase {
    const char* name;
    std::string startPalette;
    int current;
    // Whether the last message is the one about the start palette not being found.
    bool error;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StartPalette : public PaletteFolder, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartPalette, PicksTheFirstExactNameOrTheFirstPalette) {
    writePalette("Alpha.txt", Palette("Alpha").fileText());
    writePalette("Beta.txt", Palette("Beta").fileText());
    list_.init(GetParam().startPalette);
    EXPECT_EQ(list_.current, GetParam().current);
    const std::string error = "ERROR: startPalette \"" + GetParam().startPalette +
                              "\" not found, loading first available | CColors::init()";
    // Comparing two booleans covers both outcomes: without the error, the last message is some
    // other line, such as the one for loading Beta.
    EXPECT_EQ(logged().back() == error, GetParam().error);
}

// Alpha is at index 0 and Beta at 1. "DEFAULT" takes the first palette without complaint, whereas
// "beta" is an unknown name because case counts.
INSTANTIATE_TEST_SUITE_P(Table, StartPalette,
                         ::testing::Values(StartCase{"Default", "DEFAULT", 0, false},
                                           StartCase{"Named", "Beta", 1, false},
                                           StartCase{"Missing", "Gamma", 0, true},
                                           StartCase{"CaseMatters", "beta", 0, true},
                                           StartCase{"Empty", "", 0, true}),
                         caseName<StartCase>);

// ---- Stepping through the list ----

TEST(PaletteListStepping, NextAndPreviousWrapSetAndNewPalette) {
    PaletteList list;
    list.palettes = {Palette("one"), Palette("two"), Palette("three")};
    // With three palettes and current at 0, one step back wraps to 2, and one step forward returns
    // to 0.
    list.previousPalette();
    EXPECT_EQ(list.current, 2);
    list.nextPalette();
    EXPECT_EQ(list.current, 0);
    list.nextPalette();
    EXPECT_EQ(list.currentPaletteName(), "two");
    EXPECT_TRUE(list.setPalette("three"));
    EXPECT_EQ(list.current, 2);
    // A failed search must leave the current palette alone, so the index stays 2.
    EXPECT_FALSE(list.setPalette("four"));
    EXPECT_EQ(list.current, 2);

    // The new palette goes to the end and becomes current at once, so the rename below applies to
    // it.
    list.newPalette();
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list.current, 3);
    EXPECT_EQ(list.currentPalette(), Palette());
    list.renameCurrentPalette("four");
    // Renaming happens in place: the name that setPalette() could not find above is now found at
    // index 3.
    EXPECT_EQ(list.indexOf("four"), 3);
}

}  // namespace
