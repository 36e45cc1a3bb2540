// The options menu on its own, with a recording host in place of the program: what a key without a
// rule does in a number row, a list and a choice, and that closing in the middle of an entry or a
// list gives every saved command state back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "app/ui/CButtonList.h"
#include "app/ui/CButtonOptionText.h"
#include "app/ui/COptions.h"
#include "tests/support/EngineFixture.h"

namespace {

// Every setter writes into a public map, string or counter, so a test can tell "never set" from
// "set to the default". The getters are const and use count() before at(), so reading a missing
// key neither throws nor adds an entry.
class RecordingHost : public OptionsHost {
public:
    // A key that was never set reads as 7. An assertion that nothing was stored therefore has to
    // look at numbers.count(key), not at this value.
    int number(int key) const override { return numbers.count(key) != 0 ? numbers.at(key) : 7; }
    void setNumber(int key, int value) override { numbers[key] = value; }
    bool flag(int key) const override { return flags.count(key) != 0 && flags.at(key); }
    void setFlag(int key, bool value) override { flags[key] = value; }
    XColor color(int) const override { return XColor(1, 2, 3); }
    std::string name(int key) const override { return names.count(key) != 0 ? names.at(key) : "images"; }
    void setName(int key, const std::string& value) override { names[key] = value; }
    std::string helpText(int key) const override { return "help of " + std::to_string(key); }
    std::vector<std::string> paletteNames() const override { return {"One", "Two"}; }
    std::string currentPaletteName() const override { return "One"; }
    void selectPalette(const std::string& name) override { selected = name; }
    void message(const std::string& text) override { messages.push_back(text); }
    void openBackgroundPicker() override { ++pickers; }
    // Only counts the request. The menu stays alive, and deleting it remains the fixture's job.
    void closeMenu() override { ++closes; }

    std::map<int, int> numbers;
    std::map<int, bool> flags;
    std::map<int, std::string> names;
    std::string selected;
    std::vector<std::string> messages;
    int pickers = 0;
    int closes = 0;
};

class COptionsTest : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.columns = 78;
        o.rows = 60;
        o.fixtureFonts = true;
        return o;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        // If this fails, SetUp returns with menu_ still null and the test body is skipped.
        // TearDown still runs, and deleting null is harmless.
        ASSERT_TRUE(registerProgramCommands(*engine().commandMgr()));
        menu_ = new COptions(&root(), 60, 60, host_);
        menu_->build(true);
        runFrames(1);
    }
    void TearDown() override {
        // The menu goes before the engine because closing it gives saved states back to the
        // engine's command manager.
        delete menu_;
        EngineFixture::TearDown();
    }
    // Number of command states saved and not yet given back. The tests expect 0 whenever no entry
    // or list is open.
    std::size_t depth() { return engine().commandMgr()->stateDepth(); }

    RecordingHost host_;
    COptions* menu_ = nullptr;
};

TEST_F(COptionsTest, ARowOfAKeyWithoutARuleLogsAndStoresNothing) {
    auto* row = new CButtonOptionText(*menu_, 4, 51, 4, "x");
    row->beginEntry();
    row->text = "12";
    // Setting text and state directly stands in for typing 12 and confirming it. The row only
    // reacts in its update(), so a frame has to run before the checks.
    row->state = CTextInput::STATE_CONFIRMED;
    runFrames(1);
    EXPECT_TRUE(logged("Unknown type: 4 | CButtonOptionText::update()"));
    EXPECT_EQ(host_.numbers.count(4), 0u);
    EXPECT_EQ(row->valueText, "x");
    EXPECT_FALSE(row->editing());
    EXPECT_EQ(depth(), 0u);
}

TEST_F(COptionsTest, AListOrAChoiceForAKeyWithoutNamesLogsAndChangesNothing) {
    auto* row = new CButtonOptionText(*menu_, 3, 51, 15, "x");
    menu_->openList(*row);
    ASSERT_NE(menu_->openListConsole(), nullptr);
    EXPECT_TRUE(logged("Unknown configType: 3 | CButtonList()"));
    EXPECT_TRUE(menu_->openListConsole()->entries().empty());
    // The list for key 3 is empty, so there is no entry to choose and the choice is made by a
    // direct call.
    menu_->chooseName(3, "name");
    EXPECT_TRUE(logged("Unknown configType: 3 | CButtonListOption::input()"));
    EXPECT_TRUE(host_.names.empty());
    menu_->finishModal();
    EXPECT_EQ(depth(), 0u);
}

TEST_F(COptionsTest, FinishingInTheMiddleGivesEverySavedStateBack) {
    // The cast is unchecked, so row 0 as laid out by build() must be a CButtonOptionText.
    CButtonOptionText& width = *static_cast<CButtonOptionText*>(menu_->row(0));
    width.beginEntry();
    EXPECT_EQ(depth(), 1u);
    menu_->finishModal();
    EXPECT_FALSE(width.editing());
    EXPECT_EQ(depth(), 0u);
    menu_->openList(*menu_->paletteEntry);
    EXPECT_EQ(depth(), 1u);
    EXPECT_TRUE(engine().commandMgr()->isDomainEnabled(DOMAIN_MODAL));
    delete menu_;  // closing with the list open
    // TearDown deletes menu_ again, so it must be null by then.
    menu_ = nullptr;
    EXPECT_EQ(depth(), 0u);
    EXPECT_TRUE(engine().commandMgr()->isDomainEnabled(DOMAIN_ENGINE));
    EXPECT_EQ(COptions::instance(), nullptr);
}

TEST_F(COptionsTest, ThePaletteListComesFromTheHost) {
    menu_->openList(*menu_->paletteEntry);
    CButtonList* list = menu_->openListConsole();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries().size(), 2u);
    // Entry 1 is "Two", the host's second palette name. Choosing it stores the name under key 7,
    // selects the palette, updates the row's text and closes the list, so the depth is 0 without
    // finishModal().
    list->choose(*list->entries()[1]);
    EXPECT_EQ(host_.names[7], "Two");
    EXPECT_EQ(host_.selected, "Two");
    EXPECT_EQ(menu_->paletteEntry->valueText, "Two");
    EXPECT_EQ(depth(), 0u);
}

}  // namespace
