/*
 * Drives the command manager with made-up SDL events and checks which bindings fire, what position
 * they carry and which characters reach the active text field. Bindings live in numbered domains
 * that can be switched on and off, and an event is offered to the enabled domains in number order.
 * Most tests talk to a manager held by the fixture and set its clock and keyboard state by hand;
 * the last group sends input through the engine's frames and watches what arrives at a console in
 * the tree.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/Console.h"
#include "engine/KeyMap.h"
#include "engine/XCommandMgr.h"
#include "tests/support/CommandMgrFixture.h"
#include "tests/support/Glyph8x12Fixture.h"
#include "tests/support/ScopedLog.h"

namespace {

// Records every character the manager hands to the active field.
struct RecordingField : Console {
    // Without an owner the field is outside the console tree, so a test can keep it on its stack.
    RecordingField() : Console(nullptr, 1, 1, 0, 0) {}
    std::vector<std::pair<int, int>> chars;
    void inputChar(int code, int charClass) override { chars.emplace_back(code, charClass); }
};

// Shorthand for a key binding that fires on press unless told otherwise. The name is derived from
// the id, so the tests can compare ids alone.
XCommandDef k(int id, int code, bool shift = false, bool ctrl = false, bool alt = false,
              bool onPress = true) {
    return XCommandDef{id, "cmd" + std::to_string(id), true, code, shift, ctrl, alt, onPress};
}
// The mouse counterpart, where b is the manager's button number and not always SDL's. It has no
// Alt parameter and passes false.
XCommandDef m(int id, int b, bool shift = false, bool ctrl = false, bool onPress = true) {
    return XCommandDef{id, "cmd" + std::to_string(id), false, b, shift, ctrl, false, onPress};
}

// The manager with ten domains, domain 0 switched on.
class CommandMgrTest : public CommandMgrFixture {
protected:
    void SetUp() override {
        CommandMgrFixture::SetUp();
        // Domains are numbered in the order they are added, here 0 to 9. A test that needs one
        // other than 0 must enable it itself.
        for (int i = 0; i < 10; ++i) mgr_.addDomain();
        mgr_.enableDomain(0, true);
    }
};

// ---- matching: one binding table, one input sequence, the ids that fire ----

struct Step {
    enum Kind { KeyDown, KeyUp, ButtonDown, ButtonUp } kind;
    int value;  // SDL key code or SDL button
};

struct MatchCase {
    const char* name;
    std::vector<XCommandDef> bindings;
    std::vector<Step> steps;
    std::vector<int> fired;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

// CommandMgrTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CommandMatching : public CommandMgrTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(CommandMatching, FiresExactlyTheMatchingBindings) {
    // A refused binding ends the test here, so a faulty table row is not mistaken for a matching
    // error.
    for (const auto& def : GetParam().bindings) ASSERT_TRUE(mgr_.addCommand(0, def));
    for (const Step& s : GetParam().steps) {
        switch (s.kind) {
            case Step::KeyDown:
                key(s.value, true);
                break;
            case Step::KeyUp:
                key(s.value, false);
                break;
            case Step::ButtonDown:
                button(static_cast<Uint8>(s.value), true);
                break;
            case Step::ButtonUp:
                button(static_cast<Uint8>(s.value), false);
                break;
        }
    }
    // The order of firing counts as well as the ids.
    EXPECT_EQ(firedIds(), GetParam().fired);
}

using S = Step;
// Shift is applied to digits and punctuation as on a US keyboard and is then used up: Shift+1
// matches '!' without the shift flag, and not '1' with it. Letters work the other way round,
// keeping the lower-case code and the flag, so neither 'G' binding fires. The other modifiers must
// match exactly, so Ctrl+Shift does not fire a Ctrl binding. SDL's first side button is number 4,
// but 4 and 5 stand for the wheel here, so it is bound as 6.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandMatching,
    ::testing::Values(
        MatchCase{"ShiftOneIsBangWithoutShift",
                  {k(1, '!'), k(2, '1', true)},
                  {{S::KeyDown, SDLK_LSHIFT}, {S::KeyDown, SDLK_1}},
                  {1}},
        MatchCase{"ShiftQuoteIsDoubleQuote",
                  {k(1, '"'), k(2, '\'')},
                  {{S::KeyDown, SDLK_RSHIFT}, {S::KeyDown, SDLK_QUOTE}},
                  {1}},
        MatchCase{"ShiftBackquoteIsTilde",
                  {k(1, '~')},
                  {{S::KeyDown, SDLK_LSHIFT}, {S::KeyDown, SDLK_BACKQUOTE}},
                  {1}},
        MatchCase{"ShiftGKeepsLowerCaseWithShift",
                  {k(1, 'g'), k(2, 'G', true), k(3, 'g', true), k(4, 'G')},
                  {{S::KeyDown, SDLK_LSHIFT}, {S::KeyDown, SDLK_g}},
                  {3}},
        MatchCase{"PlainMinus", {k(1, '_'), k(2, '-')}, {{S::KeyDown, SDLK_MINUS}}, {2}},
        MatchCase{"CtrlPageUp",
                  {k(1, VOKK_PAGEUP), k(0, VOKK_PAGEUP, false, true)},
                  {{S::KeyDown, SDLK_LCTRL}, {S::KeyDown, SDLK_PAGEUP}},
                  {0}},
        MatchCase{"F1", {k(7, VOKK_F1)}, {{S::KeyDown, SDLK_F1}, {S::KeyUp, SDLK_F1}}, {7}},
        MatchCase{
            "CtrlLeftButton", {m(1, 1, false, true)}, {{S::KeyDown, SDLK_LCTRL}, {S::ButtonDown, 1}}, {1}},
        MatchCase{"CtrlLeftButtonNotForCtrlShift",
                  {m(1, 1, false, true)},
                  {{S::KeyDown, SDLK_LCTRL}, {S::KeyDown, SDLK_LSHIFT}, {S::ButtonDown, 1}},
                  {}},
        MatchCase{"ModifierReleasedAgain",
                  {k(1, 'a', false, true), k(2, 'a')},
                  {{S::KeyDown, SDLK_RCTRL}, {S::KeyUp, SDLK_RCTRL}, {S::KeyDown, SDLK_a}},
                  {2}},
        MatchCase{"AltEnterOnRelease",
                  {k(4, VOKK_RETURN, false, false, true, false)},
                  {{S::KeyDown, SDLK_LALT}, {S::KeyDown, SDLK_RETURN}, {S::KeyUp, SDLK_RETURN}},
                  {4}},
        MatchCase{"PressAndReleaseBindingsBothFire",
                  {m(1, 3), m(2, 3, false, false, false)},
                  {{S::ButtonDown, SDL_BUTTON_RIGHT}, {S::ButtonUp, SDL_BUTTON_RIGHT}},
                  {1, 2}},
        MatchCase{"SideButtonIsSix", {m(1, 6), m(2, 4)}, {{S::ButtonDown, SDL_BUTTON_X1}}, {1}},
        MatchCase{"CapsLockFiresNothing", {k(1, VOKK_CAPSLOCK)}, {{S::KeyDown, SDLK_CAPSLOCK}}, {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---- delivery ----

TEST_F(CommandMgrTest, MouseCommandsCarryTheCellUnderThePointerAndKeysNone) {
    mgr_.addCommand(0, m(1, 1));
    mgr_.addCommand(0, k(2, 'x'));
    // Cells are 8 by 12 pixels, so 31 / 8 gives column 3 and 35 / 12 gives row 2.
    button(SDL_BUTTON_LEFT, true, 31, 35);
    tap(SDLK_x);
    ASSERT_EQ(fired_.size(), 2u);
    EXPECT_EQ(fired_[0].x, 3);
    EXPECT_EQ(fired_[0].y, 2);
    // A key press has no cell, so both coordinates hold the marker value.
    EXPECT_EQ(fired_[1].x, XCommand::kKeyPosition);
    EXPECT_EQ(fired_[1].y, XCommand::kKeyPosition);
}

TEST_F(CommandMgrTest, FullScreenOffsetIsTakenOffBeforeDividing) {
    mgr_.setGeometrySource([] { return XCellGeometry{100, 40, 8, 12}; });
    mgr_.addCommand(0, m(1, 1));
    // (117 - 100) / 8 is 2 and (51 - 40) / 12 is 0. Dividing before taking off the offset would
    // give column 14 instead.
    button(SDL_BUTTON_LEFT, true, 100 + 17, 40 + 11);
    ASSERT_EQ(fired_.size(), 1u);
    EXPECT_EQ(fired_[0].x, 2);
    EXPECT_EQ(fired_[0].y, 0);
}

TEST_F(CommandMgrTest, WheelIsButtonFourOrFivePressedAndReleasedWhereThePointerIs) {
    mgr_.addCommand(0, m(4, 4));
    mgr_.addCommand(0, m(40, 4, false, false, false));
    mgr_.addCommand(0, m(5, 5));
    // The wheel events below are sent without a position, so the cell has to come from this
    // earlier motion.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 20;
    motion.motion.y = 30;
    send(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    send(wheel);
    // Flipped reverses the sign, so the same y of 1 now counts as button 5.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    send(wheel);
    // One wheel step fires both the press binding 4 and the release binding 40.
    EXPECT_EQ(firedIds(), (std::vector<int>{4, 40, 5}));
    EXPECT_EQ(fired_[0].x, 2);
    EXPECT_EQ(fired_[0].y, 2);
}

TEST_F(CommandMgrTest, OneCommandPerDomainInDomainOrder) {
    mgr_.addCommand(0, m(10, 1));
    mgr_.addCommand(1, m(11, 1));
    mgr_.addCommand(2, m(12, 1));
    // This one needs Shift and stays silent, as does the binding in domain 1, which is not
    // enabled.
    mgr_.addCommand(2, m(13, 1, true));
    mgr_.enableDomain(2, true);
    button(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(firedIds(), (std::vector<int>{10, 12}));
}

TEST_F(CommandMgrTest, DuplicateInOneDomainIsRefusedAndLoggedButAllowedInAnother) {
    ScopedLog log;
    EXPECT_TRUE(mgr_.addCommand(1, XCommandDef{1, "save", true, 's', false, true}));
    // Only the key and its modifiers are compared, so a different id and name do not make the
    // binding distinct.
    EXPECT_FALSE(mgr_.addCommand(1, XCommandDef{2, "save_as", true, 's', false, true}));
    const std::string last = log->get();
    EXPECT_TRUE(mgr_.addCommand(2, XCommandDef{2, "save_as", true, 's', false, true}));

    EXPECT_EQ(
        last,
        "ERROR: Existing command (\"save\") has same definition as \"save_as\" | XCommandMgr::addCommand()");
    // The first binding stays in place and the refused one leaves no trace.
    ASSERT_EQ(mgr_.commands(1).size(), 1u);
    EXPECT_EQ(mgr_.commands(1)[0].id, 1);
}

TEST_F(CommandMgrTest, DomainEnabledDuringAnEventWaitsForTheNextEvent) {
    // F1 in domain 1 opens a window whose own F1 (domain 8) closes it again.
    mgr_.addCommand(1, k(1, VOKK_F1));
    mgr_.addCommand(8, k(8, VOKK_F1));
    mgr_.enableDomain(1, true);
    tap(SDLK_a);  // any event clears the just-enabled mark of domain 1
    onCommand_ = [this](const XCommand& c) {
        // This runs while the F1 press is still being handed out, and domain 8 comes after domain
        // 1. Without the just-enabled mark the same press would go on to fire command 8.
        if (c.id == 1) mgr_.enableDomain(8, true);
    };
    key(SDLK_F1, true);
    EXPECT_EQ(firedIds(), (std::vector<int>{1}));
    // The release is an event too, so it clears the mark of domain 8.
    key(SDLK_F1, false);
    fired_.clear();
    // Removed so that the second F1 does not switch domain 8 on again.
    onCommand_ = nullptr;
    key(SDLK_F1, true);
    EXPECT_EQ(firedIds(), (std::vector<int>{1, 8}));
}

TEST_F(CommandMgrTest, PushDisablePopRestoresFlagsAndTextInput) {
    RecordingField field;
    mgr_.enableDomain(3, true);
    mgr_.setActiveTextInput(&field);
    // Saves the domain flags together with the active field.
    mgr_.pushState();
    // True spares domain 0, while false, used at the end, switches that off too.
    mgr_.disableAll(true);
    mgr_.setActiveTextInput(nullptr);
    // Changes made after the push are dropped by the pop, so domain 7 ends up off.
    mgr_.enableDomain(7, true);
    EXPECT_TRUE(mgr_.isDomainEnabled(0));
    EXPECT_FALSE(mgr_.isDomainEnabled(3));
    mgr_.popState();
    EXPECT_TRUE(mgr_.isDomainEnabled(0));
    EXPECT_TRUE(mgr_.isDomainEnabled(3));
    EXPECT_FALSE(mgr_.isDomainEnabled(7));
    EXPECT_EQ(mgr_.activeTextInput(), &field);
    EXPECT_EQ(mgr_.stateDepth(), 0u);

    mgr_.disableAll(false);
    EXPECT_FALSE(mgr_.isDomainEnabled(0));
}

TEST_F(CommandMgrTest, PopWithoutSavedFieldKeepsTheActiveOne) {
    RecordingField field;
    mgr_.pushState();
    mgr_.setActiveTextInput(&field);
    // The saved field is null here, and a null one does not replace the field that is active now.
    mgr_.popState();
    EXPECT_EQ(mgr_.activeTextInput(), &field);
}

TEST_F(CommandMgrTest, ForgottenFieldIsNeitherActiveNorRestored) {
    RecordingField field;
    mgr_.setActiveTextInput(&field);
    mgr_.pushState();
    // The field has to be dropped from the saved states as well as from the active slot, or the
    // later pop would bring the pointer back.
    mgr_.forgetTextInput(&field);
    EXPECT_EQ(mgr_.activeTextInput(), nullptr);
    mgr_.popState();
    EXPECT_EQ(mgr_.activeTextInput(), nullptr);
}

TEST_F(CommandMgrTest, DomainRestoredByPopWhileClosingDoesNotFireForTheClosingKey) {
    mgr_.addCommand(1, k(1, VOKK_ESCAPE));
    mgr_.addCommand(8, k(8, VOKK_ESCAPE));
    mgr_.enableDomain(1, true);
    mgr_.pushState();
    mgr_.disableAll(true);
    mgr_.enableDomain(8, true);
    // Clears the just-enabled mark of domain 8, which would otherwise ignore the Escape below.
    tap(SDLK_a);
    onCommand_ = [this](const XCommand& c) {
        // The pop switches domain 1 back on in the middle of the Escape event. Both domains bind
        // that key, yet the whole tap must yield one command.
        if (c.id == 8) mgr_.popState();
    };
    tap(SDLK_ESCAPE);
    EXPECT_EQ(firedIds(), (std::vector<int>{8}));
    EXPECT_TRUE(mgr_.isDomainEnabled(1));
}

TEST_F(CommandMgrTest, TextInputModeSuppressesMouseCommandsButNotCtrlEnter) {
    RecordingField field;
    mgr_.addCommand(0, m(1, 3));
    mgr_.addCommand(0, k(2, VOKK_RETURN, false, true));
    mgr_.setActiveTextInput(&field);
    // In this mode the right button is swallowed although a binding for it exists.
    mgr_.setTextInputMode(true);
    button(SDL_BUTTON_RIGHT, true);
    key(SDLK_LCTRL, true);
    key(SDLK_RETURN, true);
    EXPECT_EQ(firedIds(), (std::vector<int>{2}));
    // Ctrl+Enter goes both ways: the command fires and the field also receives code 134 with class
    // 5.
    EXPECT_EQ(field.chars, (std::vector<std::pair<int, int>>{{134, 5}}));
}

TEST_F(CommandMgrTest, LostCtrlReleaseIsCorrectedFromTheKeyboardState) {
    mgr_.addCommand(0, k(1, 'a', false, true));
    mgr_.addCommand(0, k(2, 'a'));
    key(SDLK_LCTRL, true);
    EXPECT_TRUE(mgr_.ctrl());
    // The window lost focus; Ctrl went up elsewhere and no release arrived.
    keys_[SDL_SCANCODE_LCTRL] = 0;
    // The correction comes after matching, so this press still fires the Ctrl binding, and ctrl()
    // is false only afterwards. The next press then fires the plain one.
    key(SDLK_a, true);
    EXPECT_FALSE(mgr_.ctrl());
    key(SDLK_a, false);
    key(SDLK_a, true);
    EXPECT_EQ(firedIds(), (std::vector<int>{1, 2}));
}

TEST_F(CommandMgrTest, HeldRightCtrlSurvivesCorrection) {
    key(SDLK_RCTRL, true);
    // The correction has to look at both Ctrl keys; testing the left one alone would clear a Ctrl
    // held on the right.
    tap(SDLK_a);
    EXPECT_TRUE(mgr_.ctrl());
}

// ---- characters for the active field ----

struct CharCase {
    const char* name;
    std::vector<Step> steps;
    // Pairs of character code and class, in order of delivery.
    std::vector<std::pair<int, int>> chars;
};

void PrintTo(const CharCase& c, std::ostream* os) { *os << c.name; }

class CharDelivery : public CommandMgrTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(CharDelivery, ClassifiesTheKey) {
    RecordingField field;
    mgr_.setActiveTextInput(&field);
    // A step that is not KeyDown is sent as a key release, so button steps have no place in these
    // cases.
    for (const Step& s : GetParam().steps) key(s.value, s.kind == Step::KeyDown);
    EXPECT_EQ(field.chars, GetParam().chars);
}

// The classes are 0 for lower case, 1 for upper case, 2 for digits, 3 for characters such as slash
// and colon, 4 for other printable ones and 5 for editing keys. Backspace, Enter, Escape and
// Delete keep their ASCII codes 8, 13, 27 and 127. Keys without one get codes from 128: cursor
// keys, Home and End take 128 to 133, and Ctrl+Enter takes 134. Tab is 135 and not 9. Unlike
// command matching, Shift turns a letter into its upper-case code here.
INSTANTIATE_TEST_SUITE_P(
    Table, CharDelivery,
    ::testing::Values(
        CharCase{"ShiftAIsUpperCase", {{S::KeyDown, SDLK_LSHIFT}, {S::KeyDown, SDLK_a}}, {{65, 1}}},
        CharCase{"LowerCase", {{S::KeyDown, SDLK_z}}, {{'z', 0}}},
        CharCase{"Digit", {{S::KeyDown, SDLK_5}}, {{'5', 2}}},
        CharCase{"SlashIsFileChar", {{S::KeyDown, SDLK_SLASH}}, {{47, 3}}},
        CharCase{"MinusIsOther", {{S::KeyDown, SDLK_MINUS}}, {{45, 4}}},
        CharCase{"SpaceIsOther", {{S::KeyDown, SDLK_SPACE}}, {{32, 4}}},
        CharCase{
            "ShiftSemicolonIsColon", {{S::KeyDown, SDLK_LSHIFT}, {S::KeyDown, SDLK_SEMICOLON}}, {{':', 3}}},
        CharCase{"ShiftFiveIsPercent", {{S::KeyDown, SDLK_RSHIFT}, {S::KeyDown, SDLK_5}}, {{'%', 4}}},
        CharCase{"BackquoteIsFileChar", {{S::KeyDown, SDLK_BACKQUOTE}}, {{'`', 3}}},
        CharCase{"Editing",
                 {{S::KeyDown, SDLK_LEFT},
                  {S::KeyDown, SDLK_RIGHT},
                  {S::KeyDown, SDLK_UP},
                  {S::KeyDown, SDLK_DOWN},
                  {S::KeyDown, SDLK_HOME},
                  {S::KeyDown, SDLK_END},
                  {S::KeyDown, SDLK_BACKSPACE},
                  {S::KeyDown, SDLK_TAB},
                  {S::KeyDown, SDLK_RETURN},
                  {S::KeyDown, SDLK_ESCAPE},
                  {S::KeyDown, SDLK_DELETE}},
                 {{128, 5},
                  {129, 5},
                  {130, 5},
                  {131, 5},
                  {132, 5},
                  {133, 5},
                  {8, 5},
                  {135, 5},
                  {13, 5},
                  {27, 5},
                  {127, 5}}},
        CharCase{"CtrlEnter", {{S::KeyDown, SDLK_RCTRL}, {S::KeyDown, SDLK_RETURN}}, {{134, 5}}},
        CharCase{"CtrlLetterStillDelivered", {{S::KeyDown, SDLK_LCTRL}, {S::KeyDown, SDLK_v}}, {{'v', 0}}},
        CharCase{"OtherKeysNothing",
                 {{S::KeyDown, SDLK_F1},
                  {S::KeyDown, SDLK_KP_ENTER},
                  {S::KeyDown, SDLK_PAGEUP},
                  {S::KeyDown, SDLK_LSHIFT}},
                 {}},
        CharCase{"ReleaseNothing", {{S::KeyUp, SDLK_a}}, {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CommandMgrTest, NoFieldNoCharacters) {
    // The field exists but is not made active, so nothing may reach it.
    RecordingField field;
    tap(SDLK_a);
    EXPECT_TRUE(field.chars.empty());
}

// ---- key repeat from the loop's clock ----

TEST_F(CommandMgrTest, HeldKeyRepeatsAfter500msThenEvery30ms) {
    RecordingField field;
    mgr_.setActiveTextInput(&field);
    mgr_.addCommand(0, k(1, VOKK_DOWN));
    // The clock is set before the press, because the repeat delay counts from the time of the
    // press.
    now_ = 1000;
    key(SDLK_DOWN, true);
    std::vector<std::uint32_t> fireTimes;
    std::size_t seen = fired_.size();
    if (seen == 1) fireTimes.push_back(now_);
    // Frames every 2 ms, fine enough to see each repeat at its due time.
    for (std::uint32_t t = 1000; t <= 1600; t += 2) {
        mgr_.update(t);
        if (fired_.size() != seen) fireTimes.push_back(t);
        seen = fired_.size();
    }
    // The first repeat comes 500 ms after the press and the others 30 ms apart; the next would be
    // due at 1620, after the loop ends.
    EXPECT_EQ(fireTimes, (std::vector<std::uint32_t>{1000, 1500, 1530, 1560, 1590}));
    EXPECT_EQ(field.chars.size(), fireTimes.size());  // the field repeats too

    key(SDLK_DOWN, false);
    // Long past the next due time, so a repeat that outlived the release would show up here.
    mgr_.update(3000);
    EXPECT_EQ(fired_.size(), fireTimes.size());
}

TEST_F(CommandMgrTest, StallFiresOneRepeatNotABurst) {
    mgr_.addCommand(0, k(1, 'x'));
    now_ = 0;
    key(SDLK_x, true);
    // Many repeats would have been due by now, but a single one fires and the next is counted from
    // 5000, not from 530. Hence nothing happens at 5029 and one more fires at 5030.
    mgr_.update(5000);
    EXPECT_EQ(fired_.size(), 2u);
    mgr_.update(5029);
    EXPECT_EQ(fired_.size(), 2u);
    mgr_.update(5030);
    EXPECT_EQ(fired_.size(), 3u);
}

TEST_F(CommandMgrTest, SystemRepeatsAreIgnored) {
    mgr_.addCommand(0, k(1, 'x'));
    key(SDLK_x, true);
    // The last argument marks the event as SDL's own repeat. Counting those too would double the
    // repeats the manager makes from its clock.
    key(SDLK_x, true, 1);
    key(SDLK_x, true, 1);
    EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(CommandMgrTest, OnlyTheLastPressedKeyRepeatsAndModifiersDoNot) {
    mgr_.addCommand(0, k(1, 'x'));
    mgr_.addCommand(0, k(2, 'y'));
    now_ = 0;
    key(SDLK_x, true);
    key(SDLK_y, true);
    // A modifier does not take over as the repeating key, but it does change what the repeat of y
    // matches.
    key(SDLK_LSHIFT, true);
    mgr_.update(500);
    EXPECT_EQ(firedIds(), (std::vector<int>{1, 2}));  // y now carries Shift: no binding
    // The unmatched repeat at 500 still moved the timer on, so the next one is due at 530.
    key(SDLK_LSHIFT, false);
    mgr_.update(530);
    EXPECT_EQ(firedIds(), (std::vector<int>{1, 2, 2}));
    key(SDLK_x, false);  // releasing another key keeps y repeating
    mgr_.update(560);
    EXPECT_EQ(firedIds(), (std::vector<int>{1, 2, 2, 2}));
}

// ---- through the engine's frames ----

// Records the commands the tree offers it, with the engine's clock at delivery.
class CommandProbe : public Console {
public:
    explicit CommandProbe(XConsole* owner) : Console(owner, 1, 1, 0, 0) {}
    bool input(const XCommand& c) override {
        got.push_back(c);
        // The time is taken at delivery, so the repeat test can measure when each command really
        // arrived.
        times.push_back(XEngine::instance()->now());
        // Returning false leaves the command unhandled, so the probe only watches.
        return false;
    }
    std::vector<XCommand> got;
    std::vector<std::uint32_t> times;
};

class CommandMgrEngineTest : public Glyph8x12Fixture {
protected:
    void SetUp() override {
        Glyph8x12Fixture::SetUp();
        mgr_ = engine().commandMgr();
        // Created under the root console and not deleted by this fixture, which keeps the pointer
        // just for reading.
        probe_ = new CommandProbe(&root());
        while (mgr_->domainCount() < 3) mgr_->addDomain();
    }
    XCommandMgr* mgr_ = nullptr;
    CommandProbe* probe_ = nullptr;
};

TEST_F(CommandMgrEngineTest, OneClickFiresInEveryEnabledDomainInOrderWithTheCell) {
    mgr_->addCommand(1, m(101, 1));
    mgr_->addCommand(2, m(102, 1));
    mgr_->enableDomain(1, true);
    mgr_->enableDomain(2, true);
    mouseButton(31, 35, SDL_BUTTON_LEFT, true);
    // The click takes effect when a frame runs, so nothing can be checked before this.
    runFrames(1);
    ASSERT_EQ(probe_->got.size(), 2u);
    EXPECT_EQ(probe_->got[0].id, 101);
    EXPECT_EQ(probe_->got[1].id, 102);
    EXPECT_EQ(probe_->got[0].x, 3);
    EXPECT_EQ(probe_->got[0].y, 2);
}

TEST_F(CommandMgrEngineTest, HeldKeyFiresAtPressAfter500msThenEvery30ms) {
    engine().frameRate().setCap(0);
    mgr_->addCommand(1, k(201, VOKK_DOWN));
    mgr_->enableDomain(1, true);
    runFrames(1, 1);
    pressKey(SDLK_DOWN);
    runFrames(1, 1);
    // Read after the frame that handled the press, so the first offset is 0.
    const std::uint32_t pressed = now();
    // Steps of 1 ms show each repeat at its exact due time. 600 of them take in the repeat at 590
    // but not the one at 620.
    runFrames(600, 1);
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t t : probe_->times) offsets.push_back(t - pressed);
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 500, 530, 560, 590}));
    releaseKey(SDLK_DOWN);
    // These frames pass the 620 mark, so a repeat still running after the release would be
    // counted.
    runFrames(100, 1);
    EXPECT_EQ(probe_->times.size(), 5u);
}

}  // namespace
