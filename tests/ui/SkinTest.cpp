// Skins: the loading rules of "data/skins.zt", the start-up choice and cycling, and the readability of
// the skins we ship.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/CSkinList.h"
#include "engine/JLog.h"
#include "engine/XColor.h"
#include "engine/XResourceMgr.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"

namespace {

// 25 values: a name and 24 colours, slot i holding {i,i,i}.
std::string skinLine(const std::string& name, int colours = CSkin::kSlotCount) {
    std::string line = name;
    for (int i = 0; i < colours; ++i) {
        const std::string n = std::to_string(i);
        line += " {" + n + "," + n + "," + n + "}";
    }
    return line;
}

class SkinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { XColor::initNamedColors(); }

    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A fatal message is echoed so death tests can match it; the process then ends with code 1.
        log_->setCallback([this](int level) {
            if (level == JLog::FATAL_ERROR) std::cerr << log_->get() << std::endl;
        });
    }

    // "message | context" of every record at or above a level.
    std::vector<std::string> logged(int minLevel) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < log_->count(); ++i) {
            if (log_->message(i).level >= minLevel) lines.push_back(log_->message(i).text);
        }
        return lines;
    }

    // The virtual file system over one base folder, as the program builds it.
    static std::unique_ptr<XResourceMgr> fileSystemOn(const std::string& folder) {
        const std::string base = "-basedir:" + folder;
        const char* argv[] = {"velmora", base.c_str()};
        return std::make_unique<XResourceMgr>(2, argv, "", "");
    }

    static bool read(CSkinList& list, const std::string& text) {
        std::istringstream in(text);
        return list.readSkins(in);
    }

    ScopedLog log_;
};

TEST_F(SkinTest, LinesWithTheWrongNumberOfValuesAreSkippedByLineNumber) {
    CSkinList list;
    ASSERT_TRUE(read(list, "// two skins and two broken lines\n" + skinLine("First") + "\n" +
                               skinLine("Short", 23) + "\n\n" + skinLine("\"Two Words\"") + "\r\n" +
                               skinLine("Long", 25) + " /* trailing */ // note\n"));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0).name, "First");
    EXPECT_EQ(list.at(1).name, "Two Words");
    EXPECT_EQ(list.at(1)[23], XColor(23, 23, 23));
    EXPECT_EQ(logged(JLog::WARNING),
              (std::vector<std::string>{
                  "data/skins.zt contains skin without required number of colors (24) in line 3, skipping | "
                  "loadSkins()",
                  "data/skins.zt contains skin without required number of colors (24) in line 6, skipping | "
                  "loadSkins()"}));
    EXPECT_EQ(list.currentIndex(), 0);
}

TEST_F(SkinTest, BadColourTextsKeepTheSkinWithTheColourReadersResult) {
    std::string line = "Odd {10,20} Nothing_5 blue_5 [120,100,100] #ff8000";
    for (int i = 5; i < CSkin::kSlotCount; ++i) line += " white";
    CSkinList list;
    ASSERT_TRUE(read(list, line));
    ASSERT_EQ(list.count(), 1);
    const CSkin& skin = list.at(0);
    EXPECT_EQ(skin[0], XColor(10, 0, 0));  // the red component was read before the format error
    EXPECT_EQ(skin[1], XColor(255, 204, 255));
    EXPECT_EQ(skin[2], XColor(0, 0, 255));
    EXPECT_EQ(skin[3], XColor(0, 255, 0));
    EXPECT_EQ(skin[4], XColor(255, 128, 0));
    EXPECT_EQ(skin[23], XColor(255, 255, 255));
    EXPECT_EQ(logged(JLog::WARNING).size(), 2u);  // the colour reader's own messages, nothing from loadSkins
}

TEST_F(SkinTest, AFileWithoutAValidSkinIsFatal) {
    EXPECT_EXIT(
        {
            CSkinList list;
            read(list, "// only comments\n\n/* and a block */\n" + skinLine("Short", 3) + "\n");
        },
        ::testing::ExitedWithCode(1), "No skins loaded, unable to display program \\| loadSkins\\(\\)");
}

TEST_F(SkinTest, AMissingFileIsFatal) {
    TempFolder empty;
    EXPECT_EXIT(
        {
            auto files = fileSystemOn(empty.path().string());
            CSkinList().loadSkins();
        },
        ::testing::ExitedWithCode(1), "Unable to open data/skins.zt \\| loadSkins\\(\\)");
}

struct StartCase {
    const char* name;
    const char* startSkin;
    int index;
    const char* startSkinAfter;
    bool logsError;
};
using tabletest::caseName;
using tabletest::PrintTo;

class StartSkin : public SkinTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartSkin, SelectsTheFirstExactMatch) {
    CSkinList list;
    ASSERT_TRUE(read(list, skinLine("Dark") + "\n" + skinLine("Light") + "\n" + skinLine("Dark")));
    ASSERT_TRUE(list.setCurrent(2));
    std::string startSkin = GetParam().startSkin;
    list.selectStartSkin(startSkin);
    EXPECT_EQ(list.currentIndex(), GetParam().index);
    EXPECT_EQ(&list.current(), &list.at(GetParam().index));
    EXPECT_EQ(startSkin, GetParam().startSkinAfter);
    std::vector<std::string> errors = logged(JLog::WARNING);
    if (GetParam().logsError) {
        EXPECT_EQ(errors,
                  std::vector<std::string>{"Velmora.cfg specifies unknown skin for [startSkin] | main()"});
    } else {
        EXPECT_TRUE(errors.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StartSkin,
                         ::testing::Values(StartCase{"Default", "DEFAULT", 0, "DEFAULT", false},
                                           StartCase{"Named", "Light", 1, "Light", false},
                                           StartCase{"DuplicateTakesFirst", "Dark", 0, "Dark", false},
                                           StartCase{"CaseMatters", "light", 0, "", true},
                                           StartCase{"Unknown", "Neon", 0, "", true}),
                         caseName<StartCase>);

TEST_F(SkinTest, NextWrapsToTheFirstAndKeepsASingleSkin) {
    CSkinList three;
    ASSERT_TRUE(read(three, skinLine("A") + "\n" + skinLine("B") + "\n" + skinLine("C")));
    ASSERT_TRUE(three.setCurrent(2));
    EXPECT_EQ(three.next().name, "A");
    EXPECT_EQ(three.currentIndex(), 0);
    EXPECT_EQ(three.next().name, "B");
    EXPECT_FALSE(three.setCurrent(3));
    EXPECT_EQ(three.currentIndex(), 1);

    CSkinList one;
    ASSERT_TRUE(read(one, skinLine("Only")));
    EXPECT_EQ(one.next().name, "Only");
    EXPECT_EQ(one.currentIndex(), 0);
}

TEST_F(SkinTest, AnEmptyListDrawsWithAnUnnamedBlackSkin) {
    CSkinList list;
    EXPECT_EQ(list.current().name, "");
    EXPECT_EQ(list.current()[SKIN_TEXT], XColor(0, 0, 0));
    EXPECT_EQ(&list.next(), &list.current());
    ASSERT_TRUE(read(list, skinLine("A") + "\n" + skinLine("B")));
    list.next();
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(list.current().name, "");
}

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double linear(int channel) {
    const double s = channel / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}
double luminance(const XColor& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double contrast(const XColor& a, const XColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text (and text-cursor) slot with each background it is drawn on.
struct TextOn {
    int fore;
    std::vector<int> backs;
};
const std::vector<TextOn> kTextPairs = {
    {SKIN_FRAME, {SKIN_BACK}},
    {SKIN_TITLE, {SKIN_BACK}},
    {SKIN_VALUE, {SKIN_BACK, SKIN_FIELD_BACK}},
    {SKIN_HEADING, {SKIN_BACK, SKIN_FIELD_BACK}},
    {SKIN_LABEL, {SKIN_BACK, SKIN_FIELD_BACK}},
    {SKIN_TEXT, {SKIN_BACK}},
    {SKIN_CANVAS_TEXT, {SKIN_CANVAS_BACK}},
    {SKIN_HIGHLIGHT_FORE, {SKIN_HIGHLIGHT_BACK, SKIN_BACK, SKIN_FIELD_BACK}},
    {SKIN_GLYPH_SELECTED, {SKIN_BACK, SKIN_GLYPH_GUIDE}},
    {SKIN_GLYPH_MATRIX, {SKIN_BACK, SKIN_GLYPH_GUIDE}},
    {SKIN_GLYPH_USED, {SKIN_BACK, SKIN_GLYPH_GUIDE}},
    {SKIN_FOLDER, {SKIN_BACK, SKIN_FIELD_BACK}},
    {SKIN_LAYERS, {SKIN_BACK, SKIN_FIELD_BACK}},
    {SKIN_OUT_OF_RANGE, {SKIN_BACK, SKIN_FIELD_BACK}},
};
constexpr double kTextContrast = 4.5;
// The collapsed-folder "+" is a black symbol on the folder colour, an indicator rather than text, so
// it is held to the lower ratio for graphical objects. (A light skin cannot give the folder colour 4.5
// against both its pale background and black.)
constexpr double kSymbolContrast = 3.0;

// A state the interface shows by colour alone and the colour of its other state: toggles that are on
// and off (tools, apply channels, layer buttons, the tool-option indicators drawn in their labels'
// colours), on the panel background and on the hover background. The two must be told apart at a
// glance: at least 2:1 between them.
struct StatePair {
    const char* name;
    int selected;
    int unselected;
};
const std::vector<StatePair> kStatePairs = {
    {"toggle on / off", SKIN_HEADING, SKIN_LABEL},
};
constexpr double kStateContrast = 2.0;

TEST_F(SkinTest, ShippedSkinsLoadThroughTheFileSystemAndStayReadable) {
    auto files = fileSystemOn(VELMORA_SOURCE_DIR);
    CSkinList list;
    ASSERT_TRUE(list.loadSkins());
    EXPECT_TRUE(logged(JLog::WARNING).empty()) << logged(JLog::WARNING).front();
    ASSERT_GE(list.count(), 4);
    std::set<std::string> names;
    for (int i = 0; i < list.count(); ++i) {
        const CSkin& skin = list.at(i);
        SCOPED_TRACE("skin " + skin.name);
        EXPECT_TRUE(names.insert(skin.name).second) << "two skins share a name";
        for (const TextOn& pair : kTextPairs) {
            for (int back : pair.backs) {
                EXPECT_GE(contrast(skin[pair.fore], skin[back]), kTextContrast)
                    << "slot " << pair.fore << " on slot " << back;
            }
        }
        // The info panel's "Fore" and "Back" labels are slot 7 at half brightness.
        EXPECT_GE(contrast(skin[SKIN_TEXT].scaled(0.5f), skin[SKIN_BACK]), kTextContrast)
            << "half-bright slot 7 on slot 0";
        EXPECT_GE(contrast(XColor(0, 0, 0), skin[SKIN_FOLDER]), kSymbolContrast) << "black on slot 21";
        for (const StatePair& pair : kStatePairs) {
            EXPECT_GE(contrast(skin[pair.selected], skin[pair.unselected]), kStateContrast) << pair.name;
        }
    }
}

}  // namespace
