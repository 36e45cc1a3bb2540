// The binding table registered into a real command manager and driven with SDL events: what a user's
// key press fires at start-up, with domains 0-4 on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "engine/XCommandMgr.h"
#include "tests/support/CaseName.h"
#include "tests/support/CommandMgrFixture.h"
#include "tests/support/ScopedLog.h"

namespace {

// Gives each test a manager holding exactly one enabled domain, the state registerProgramCommands
// accepts. With a second domain present it refuses, as the test further down shows.
class CommandRegistration : public CommandMgrFixture {
protected:
    void SetUp() override {
        CommandMgrFixture::SetUp();
        mgr_.enableDomain(mgr_.addDomain(), true);  // the engine's domain 0
    }

    // Collects what is logged during a test, so that the tests can check message levels as well as
    // results.
    ScopedLog log_;
};

TEST_F(CommandRegistration, FillsTenDomainsWithoutRefusalsAndEnablesTheFirstFive) {
    // An ASSERT, since the per-domain checks below index into the manager and mean nothing after a
    // failed registration.
    ASSERT_TRUE(registerProgramCommands(mgr_));
    ASSERT_EQ(mgr_.domainCount(), kProgramDomainCount);
    std::vector<std::size_t> rows(kProgramDomainCount, 0);
    // The expected sizes are counted from the table itself, so new bindings need no change here.
    for (const CommandBinding& b : programCommands()) ++rows[static_cast<std::size_t>(b.domain)];
    for (int d = 0; d < kProgramDomainCount; ++d) {
        EXPECT_EQ(mgr_.commands(d).size(), rows[static_cast<std::size_t>(d)]) << "domain " << d;
        EXPECT_EQ(mgr_.isDomainEnabled(d), kDomainEnabledAtStart[d]) << "domain " << d;
    }
    // Pins which command stands at the front of its domain; the size checks alone would not notice
    // a changed order.
    EXPECT_EQ(mgr_.commands(DOMAIN_PROGRAM).front().name, "swap_mode");
    // Levels below WARNING may occur; anything higher fails and prints its message.
    for (std::size_t i = 0; i < log_->count(); ++i)
        EXPECT_LT(log_->message(i).level, JLog::WARNING) << log_->get(int(i));
}

TEST_F(CommandRegistration, RefusesAManagerThatAlreadyHoldsOtherDomains) {
    // Together with the domain from SetUp this makes two, which is enough for a refusal.
    mgr_.addDomain();
    EXPECT_FALSE(registerProgramCommands(mgr_));
    EXPECT_EQ(mgr_.domainCount(), 2);
    // A refusal must leave the manager as it was: no domains added and no commands put into the
    // existing one.
    EXPECT_TRUE(mgr_.commands(0).empty());
    EXPECT_EQ(log_->message(log_->count() - 1).level, JLog::ERROR);
}

// One user action and the ids it must fire. The modifiers go down first and come up last, so the
// key or button is also released while they are held. That is why the row for Ctrl and Space can
// expect drag_stop from the release alone.
struct PressCase {
    const char* name;
    std::vector<SDL_Keycode> held;  // modifiers held around the press
    SDL_Keycode key;                // SDLK_UNKNOWN: press mouseButton instead
    Uint8 mouseButton;
    std::vector<int> fired;  // ids, in domain order
};
using tabletest::caseName;
using tabletest::PrintTo;

// CommandRegistration already brings in ::testing::Test through its fixture base, so only the
// parameter interface is added; TestWithParam would add a second Test base.
class UserPress : public CommandRegistration, public ::testing::WithParamInterface<PressCase> {};

TEST_P(UserPress, FiresTheBoundCommands) {
    ASSERT_TRUE(registerProgramCommands(mgr_));
    const PressCase& c = GetParam();
    for (SDL_Keycode mod : c.held) key(mod, true);
    if (c.key != SDLK_UNKNOWN) {
        key(c.key, true);
        key(c.key, false);
    } else {
        // A click is a press and a release, and a row lists the commands of both: the plain left
        // click expects lmb and then lmb_released.
        button(c.mouseButton, true);
        button(c.mouseButton, false);
    }
    for (SDL_Keycode mod : c.held) key(mod, false);
    // Compared only after the modifiers are up again, so a command set off by letting go of one
    // would also fail the row. Each enabled domain may answer the same press: the plain 1 key
    // expects layer_act1 twice, once from paint and once from browse.
    EXPECT_EQ(firedIds(), c.fired);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserPress,
    ::testing::Values(
        PressCase{"F1OpensHelp", {}, SDLK_F1, 0, {Cmd::help}},
        PressCase{"QuestionMarkOpensHelp", {SDLK_LSHIFT}, SDLK_SLASH, 0, {Cmd::help}},
        PressCase{"AltF4Quits", {SDLK_LALT}, SDLK_F4, 0, {Cmd::quit}},
        PressCase{"TabSwapsMode", {}, SDLK_TAB, 0, {Cmd::swap_mode}},
        PressCase{"CtrlTabLatestImage", {SDLK_RCTRL}, SDLK_TAB, 0, {Cmd::latest_image}},
        PressCase{"ShiftOneTogglesLayerLock", {SDLK_LSHIFT}, SDLK_1, 0, {Cmd::layer_togL1}},
        PressCase{"OneActivatesLayerInPaintAndBrowse", {}, SDLK_1, 0, {Cmd::layer_act1, Cmd::layer_act1}},
        PressCase{"ShiftGSolosGlyph", {SDLK_LSHIFT}, SDLK_g, 0, {Cmd::apply_o_glyph}},
        PressCase{
            "ShiftCtrlAltBChannel", {SDLK_LSHIFT, SDLK_LCTRL, SDLK_LALT}, SDLK_b, 0, {Cmd::channel_b_b}},
        PressCase{"ShiftKeypad8ShiftsOneCell", {SDLK_LSHIFT}, SDLK_KP_8, 0, {Cmd::canvas_cel1_n}},
        PressCase{"LessThanStepsFont", {SDLK_LSHIFT}, SDLK_COMMA, 0, {Cmd::font_prev}},
        PressCase{"CtrlUpStepsImageAndBrowserFolder",
                  {SDLK_LCTRL},
                  SDLK_UP,
                  0,
                  {Cmd::prev_image, Cmd::browse_updir}},
        PressCase{"SpaceDragsUntilRelease", {}, SDLK_SPACE, 0, {Cmd::drag_start, Cmd::drag_stop}},
        PressCase{"CtrlSpaceReleaseStillStopsDrag", {SDLK_LCTRL}, SDLK_SPACE, 0, {Cmd::drag_stop}},
        PressCase{"EnterRecentresOnlyTheCanvas", {}, SDLK_RETURN, 0, {Cmd::canvas_resloc}},
        PressCase{"LeftClick", {}, SDLK_UNKNOWN, SDL_BUTTON_LEFT, {Cmd::lmb, Cmd::lmb_released}},
        PressCase{"ShiftLeftClick",
                  {SDLK_LSHIFT},
                  SDLK_UNKNOWN,
                  SDL_BUTTON_LEFT,
                  {Cmd::pal_swap_col, Cmd::canvas_fgd_p, Cmd::browse_plus_dupe, Cmd::lmb_released}},
        PressCase{"MiddleClickCopiesPaletteColour", {}, SDLK_UNKNOWN, SDL_BUTTON_MIDDLE, {Cmd::pal_copy_col}},
        PressCase{"CtrlRightClick", {SDLK_LCTRL}, SDLK_UNKNOWN, SDL_BUTTON_RIGHT, {Cmd::ctrl_rmb}}),
    caseName<PressCase>);

}  // namespace
