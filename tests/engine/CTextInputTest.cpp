/*
 * Drives a CTextInput with simulated key events and checks its text, cursor, state and callbacks.
 * The fixture puts one field under the root and records what its two callbacks receive; a table of
 * editing cases then sets the field's rules, types keys and compares the result. Further tests
 * follow the handover of the keyboard between the field and the command manager, from beginEntry()
 * to endEntry(), and the manager's handling of a field that is destroyed. Since beginEntry() acts
 * only on an idle field and empties it, tests that need a starting text set it afterwards.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CTextInput.h"
#include "engine/XCommandMgr.h"
#include "engine/XSystemClipboard.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

struct Key {
    SDL_Keycode key;
    Uint16 mods = KMOD_NONE;
};

// A field opened by the engine's own path: beginEntry(), then real key events through the frames.
class TextInputTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        mgr_ = engine().commandMgr();
        ASSERT_NE(mgr_, nullptr);
        // Both callbacks only append to vectors, so a test can check the number and order of calls
        // as well as their values.
        field_ = new CTextInput(
            &root(), 0, 0, 20, 0, false, false, [this](bool c) { finished_.push_back(c); },
            [this](bool up) { upDown_.push_back(up); });
    }
    void type(const std::vector<Key>& keys) {
        for (const Key& k : keys) tapKey(k.key, k.mods);
    }
    // A failed ASSERT leaves only this helper; the calling test still goes on to its own checks.
    void putClipboard(const std::string& text) {
        ASSERT_NE(XSystemClipboard::instance(), nullptr);
        ASSERT_TRUE(XSystemClipboard::instance()->putText(text));
    }
    XCommandMgr* mgr_ = nullptr;
    CTextInput* field_ = nullptr;
    std::vector<bool> finished_;
    std::vector<bool> upDown_;
};

struct EditCase {
    const char* name;
    // 0 means no limit: the case that pastes ten file-name letters keeps all of them.
    int maxLength;
    bool digitsOnly;
    bool rejectFileChars;
    // setText() leaves the cursor behind the last character, so the keys of each case start from
    // the end of this text.
    std::string start;
    std::string clipboard;  // put on the clipboard first when not empty
    std::vector<Key> keys;
    std::string text;
    int cursor;
};

class TextEditing : public TextInputTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TextEditing, AppliesTheFieldRules) {
    const EditCase& c = GetParam();
    // This has to come before setText(), because opening an idle field clears its text and the
    // starting text would be lost.
    field_->beginEntry();
    field_->setMaxLength(c.maxLength);
    field_->setDigitsOnly(c.digitsOnly);
    field_->rejectFileChars = c.rejectFileChars;
    field_->setText(c.start);
    // With an empty entry the clipboard keeps whatever it held before, so only cases that fill it
    // may press Ctrl+V.
    if (!c.clipboard.empty()) putClipboard(c.clipboard);
    type(c.keys);
    EXPECT_EQ(field_->getText(), c.text);
    EXPECT_EQ(field_->getCursor(), c.cursor);
}

constexpr Uint16 kCtrl = KMOD_LCTRL;
constexpr Uint16 kShift = KMOD_LSHIFT;

// A paste replaces the whole text wherever the cursor is, and is filtered before it is cut to
// length: "ab12345" with digits only and a limit of 4 becomes "12345", then "1234"; cutting first
// would leave just "12". In FileCharsRefused the shifted semicolon and backslash stand for ':' and
// '|'. In CtrlDeleteDeletesToTheEnd three steps left move the cursor from 5 to 2, so "he" remains.
INSTANTIATE_TEST_SUITE_P(
    Table, TextEditing,
    ::testing::Values(
        EditCase{"TypingAppends",
                 0,
                 false,
                 false,
                 "",
                 "",
                 {{SDLK_h}, {SDLK_i}, {SDLK_SPACE}, {SDLK_1}},
                 "hi 1",
                 4},
        EditCase{"ShiftGivesUpperCaseAndSymbols",
                 0,
                 false,
                 false,
                 "",
                 "",
                 {{SDLK_a, kShift}, {SDLK_1, kShift}},
                 "A!",
                 2},
        EditCase{"LengthLimitRefusesTyping", 3, false, false, "abc", "", {{SDLK_d}}, "abc", 3},
        EditCase{"LengthLimitCutsPaste", 3, false, false, "abc", "wxyz", {{SDLK_v, kCtrl}}, "wxy", 3},
        EditCase{"PasteReplacesTheWholeText",
                 0,
                 false,
                 false,
                 "hello",
                 "ab",
                 {{SDLK_LEFT}, {SDLK_v, kCtrl}},
                 "ab",
                 2},
        EditCase{"DigitsOnlyPasteKeepsDigits", 0, true, false, "", "a1b2c3", {{SDLK_v, kCtrl}}, "123", 3},
        EditCase{
            "DigitsOnlyRefusesLetters", 0, true, false, "", "", {{SDLK_x}, {SDLK_7}, {SDLK_MINUS}}, "7", 1},
        EditCase{"DigitsOnlyLimitKeepsTheFirstDigits",
                 4,
                 true,
                 false,
                 "",
                 "ab12345",
                 {{SDLK_v, kCtrl}},
                 "1234",
                 4},
        EditCase{"BackquoteIsNeverTyped", 0, false, false, "", "", {{SDLK_BACKQUOTE}, {SDLK_a}}, "a", 1},
        EditCase{"FileCharsRefused",
                 0,
                 false,
                 true,
                 "",
                 "",
                 {{SDLK_a}, {SDLK_SLASH}, {SDLK_SEMICOLON, kShift}, {SDLK_BACKSLASH, kShift}, {SDLK_b}},
                 "ab",
                 2},
        EditCase{"FileCharsRemovedFromPaste",
                 0,
                 false,
                 true,
                 "",
                 "a/b:c*d?e\"f<g>h|i\\j",
                 {{SDLK_v, kCtrl}},
                 "abcdefghij",
                 10},
        EditCase{"FileCharsAllowedElsewhere", 0, false, false, "", "", {{SDLK_a}, {SDLK_SLASH}}, "a/", 2},
        EditCase{"PasteDropsLineBreaksAndBackquotes",
                 0,
                 false,
                 false,
                 "",
                 "one\rtwo`x",
                 {{SDLK_v, kCtrl}},
                 "onetwox",
                 7},
        EditCase{"OtherCtrlLettersDoNothing",
                 0,
                 false,
                 false,
                 "ab",
                 "zz",
                 {{SDLK_a, kCtrl}, {SDLK_c, kCtrl}},
                 "ab",
                 2},
        EditCase{"InsertAtTheCursor", 0, false, false, "ac", "", {{SDLK_LEFT}, {SDLK_b}}, "abc", 2},
        EditCase{"Backspace", 0, false, false, "hello", "", {{SDLK_LEFT}, {SDLK_BACKSPACE}}, "helo", 3},
        EditCase{"BackspaceAtStartDoesNothing",
                 0,
                 false,
                 false,
                 "ab",
                 "",
                 {{SDLK_HOME}, {SDLK_BACKSPACE}},
                 "ab",
                 0},
        EditCase{"CtrlBackspaceDeletesAllBeforeTheCursor",
                 0,
                 false,
                 false,
                 "hello",
                 "",
                 {{SDLK_LEFT}, {SDLK_LEFT}, {SDLK_BACKSPACE, kCtrl}},
                 "lo",
                 0},
        EditCase{"Delete", 0, false, false, "hello", "", {{SDLK_HOME}, {SDLK_DELETE}}, "ello", 0},
        EditCase{"DeleteAtEndDoesNothing", 0, false, false, "ab", "", {{SDLK_DELETE}}, "ab", 2},
        EditCase{"CtrlDeleteDeletesToTheEnd",
                 0,
                 false,
                 false,
                 "hello",
                 "",
                 {{SDLK_LEFT}, {SDLK_LEFT}, {SDLK_LEFT}, {SDLK_DELETE, kCtrl}},
                 "he",
                 2},
        EditCase{"LeftRightStopAtTheEnds",
                 0,
                 false,
                 false,
                 "ab",
                 "",
                 {{SDLK_RIGHT}, {SDLK_LEFT}, {SDLK_LEFT}, {SDLK_LEFT}, {SDLK_x}},
                 "xab",
                 1},
        EditCase{"CtrlLeftAndCtrlRightJump",
                 0,
                 false,
                 false,
                 "abc",
                 "",
                 {{SDLK_LEFT, kCtrl}, {SDLK_x}, {SDLK_RIGHT, kCtrl}, {SDLK_y}},
                 "xabcy",
                 5},
        EditCase{"HomeAndEnd",
                 0,
                 false,
                 false,
                 "abc",
                 "",
                 {{SDLK_HOME}, {SDLK_x}, {SDLK_END}, {SDLK_y}},
                 "xabcy",
                 5},
        EditCase{"TabDoesNothing", 0, false, false, "ab", "", {{SDLK_TAB}}, "ab", 2}),
    caseName<EditCase>);

TEST_F(TextInputTest, BeginEntryTakesTheKeyboardAndEndEntryGivesItBack) {
    const int domain = mgr_->addDomain();
    std::vector<int> fired;
    // Stands for the rest of the program: it records the id of each command that gets past the
    // text field.
    struct Listener : Console {
        Listener(XConsole* owner, std::vector<int>& out) : Console(owner, 1, 1, 0, 0), ids(out) {}
        bool input(const XCommand& c) override {
            ids.push_back(c.id);
            return true;
        }
        std::vector<int>& ids;
    };
    new Listener(&root(), fired);
    // The command is bound to the same key that is typed into the field later, so one tap shows
    // which side owns the keyboard.
    mgr_->addCommand(domain, XCommandDef{77, "letter_a", true, 'a'});
    mgr_->enableDomain(domain, true);
    // Text set on the idle field makes the clearing by beginEntry() visible.
    field_->setText("old");

    field_->beginEntry();
    EXPECT_EQ(field_->getState(), CTextInput::STATE_ACTIVE);
    EXPECT_EQ(field_->getText(), "");
    EXPECT_EQ(mgr_->activeTextInput(), field_);
    EXPECT_TRUE(mgr_->textInputMode());
    // Domain 0 stays enabled during entry; the added domain is switched off.
    EXPECT_TRUE(mgr_->isDomainEnabled(0));
    EXPECT_FALSE(mgr_->isDomainEnabled(domain));
    EXPECT_TRUE(engine().cursor()->isHidden());
    tapKey(SDLK_a);
    EXPECT_EQ(field_->getText(), "a");
    // The tap went into the field alone; had the added domain stayed enabled, 77 could be in the
    // list.
    EXPECT_TRUE(fired.empty());

    field_->beginEntry();  // not idle: nothing happens, the text stays
    EXPECT_EQ(field_->getText(), "a");

    field_->endEntry();
    EXPECT_EQ(field_->getState(), CTextInput::STATE_IDLE);
    EXPECT_EQ(mgr_->activeTextInput(), nullptr);
    EXPECT_FALSE(mgr_->textInputMode());
    // The domain was enabled before the entry, and endEntry() brings that setting back without
    // another enableDomain() call.
    EXPECT_TRUE(mgr_->isDomainEnabled(domain));
    EXPECT_FALSE(engine().cursor()->isHidden());
    // The same key now fires the command, and the text from the finished entry stays readable as
    // "a".
    tapKey(SDLK_a);
    EXPECT_EQ(field_->getText(), "a");
    EXPECT_EQ(fired, (std::vector<int>{77}));
}

TEST_F(TextInputTest, EnterOnAnIdleFieldFinishesButKeepsStateCtrlEnterConfirms) {
    // Makes the field receive keys without beginEntry(), so it is active for the manager while its
    // own state is still idle.
    mgr_->setActiveTextInput(field_);
    tapKey(SDLK_RETURN);
    EXPECT_EQ(field_->getState(), CTextInput::STATE_IDLE);
    // The callback's argument tells whether the entry was cancelled: Enter passes false, Escape
    // true.
    EXPECT_EQ(finished_, (std::vector<bool>{false}));
    tapKey(SDLK_RETURN, kCtrl);
    EXPECT_EQ(field_->getState(), CTextInput::STATE_CTRL_CONFIRMED);
    EXPECT_EQ(finished_, (std::vector<bool>{false, false}));
}

TEST_F(TextInputTest, EnterAndEscapeOnAnActiveField) {
    field_->beginEntry();
    tapKey(SDLK_RETURN);
    EXPECT_EQ(field_->getState(), CTextInput::STATE_CONFIRMED);
    tapKey(SDLK_RETURN, kCtrl);  // only an idle or active field becomes Ctrl-confirmed
    EXPECT_EQ(field_->getState(), CTextInput::STATE_CONFIRMED);
    // A confirmed field is not idle, so beginEntry() would do nothing without this endEntry().
    field_->endEntry();
    field_->beginEntry();
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(field_->getState(), CTextInput::STATE_CANCELLED);
    // The middle false comes from Ctrl+Enter on the confirmed field: the state did not change, but
    // the callback still ran.
    EXPECT_EQ(finished_, (std::vector<bool>{false, false, true}));
}

TEST_F(TextInputTest, UpAndDownGoToTheCallback) {
    field_->beginEntry();
    type({{SDLK_UP}, {SDLK_DOWN}, {SDLK_DOWN}});
    // Up arrives as true and Down as false, one call for each tap, and neither changes the text.
    EXPECT_EQ(upDown_, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(field_->getText(), "");
}

TEST_F(TextInputTest, DroppedCharacterIsSkippedOnce) {
    field_->beginEntry();
    // The request covers one character only: 'a' uses it up and 'b' is typed as usual.
    field_->dropNextChar();
    type({{SDLK_a}, {SDLK_b}});
    EXPECT_EQ(field_->getText(), "b");
}

TEST_F(TextInputTest, HeldKeyRepeatsIntoTheField) {
    engine().frameRate().setCap(0);
    field_->beginEntry();
    pressKey(SDLK_x);
    // Frames of 1 ms make the repeat times exact: 'x' appears in the first frame, its first repeat
    // 500 ms later, and two more within the next 60 ms.
    runFrames(1, 1);
    EXPECT_EQ(field_->getText(), "x");
    runFrames(499, 1);
    EXPECT_EQ(field_->getText(), "x");  // 1 ms short of the first repeat
    runFrames(1, 1);
    EXPECT_EQ(field_->getText(), "xx");
    runFrames(60, 1);
    EXPECT_EQ(field_->getText(), "xxxx");
    releaseKey(SDLK_x);
    // At the pace seen above, 100 ms would hold several repeats, so unchanged text shows that the
    // release stopped them.
    runFrames(100, 1);
    EXPECT_EQ(field_->getText(), "xxxx");
}

TEST_F(TextInputTest, FreeFieldHangsHiddenUnderTheRoot) {
    // No owner is passed, yet the field ends up as a child of the root, hidden and one cell wide.
    auto* free = new CTextInput(true);
    EXPECT_TRUE(free->isHidden());
    EXPECT_EQ(free->getWidth(), 1);
    EXPECT_EQ(free->getParent(), &root());
    EXPECT_TRUE(free->rejectFileChars);
}

TEST_F(TextInputTest, ADestroyedFieldIsNoLongerTheActiveInput) {
    field_->beginEntry();
    // Saves a state in which this field is the active input, so the manager now refers to it in
    // two places.
    mgr_->pushState();
    // This destroys the field, so field_ must not be used from here on.
    root().removeSubconsole(field_);
    EXPECT_EQ(mgr_->activeTextInput(), nullptr);
    // The saved state must have forgotten the field too; otherwise popping it would bring back a
    // dangling pointer and the next key would go there.
    mgr_->popState();
    EXPECT_EQ(mgr_->activeTextInput(), nullptr);
    tapKey(SDLK_a);  // nothing to deliver to, nothing breaks
}

}  // namespace
