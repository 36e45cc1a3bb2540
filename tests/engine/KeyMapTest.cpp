/*
 * Checks the translation of SDL key codes and mouse buttons into the engine's own numbers, one
 * table row per key. Character keys keep their character code, the other listed keys get fixed
 * numbers, and a key without a number gives 0.
 */
#include <gtest/gtest.h>

#include "engine/KeyMap.h"

namespace {

struct KeyCase {
    const char* name;
    SDL_Keycode key;
    int code;
};

// GoogleTest finds this overload through the namespace of KeyCase and prints the row's name in
// place of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyMapping : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapping, GivesClassicNumber) { EXPECT_EQ(mapKeyCode(GetParam().key), GetParam().code); }

// Function keys run without a gap: F1 is 282, so F12 is 293 and F15 is 296.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyMapping,
    ::testing::Values(KeyCase{"LetterLowerCase", SDLK_g, 'g'}, KeyCase{"Digit", SDLK_1, '1'},
                      KeyCase{"Backquote", SDLK_BACKQUOTE, '`'}, KeyCase{"Return", SDLK_RETURN, 13},
                      KeyCase{"Delete", SDLK_DELETE, 127}, KeyCase{"PageUp", SDLK_PAGEUP, 280},
                      KeyCase{"PageDown", SDLK_PAGEDOWN, 281}, KeyCase{"F1", SDLK_F1, 282},
                      KeyCase{"F12", SDLK_F12, 293}, KeyCase{"F15", SDLK_F15, 296},
                      KeyCase{"Up", SDLK_UP, 273}, KeyCase{"Left", SDLK_LEFT, 276},
                      KeyCase{"Home", SDLK_HOME, 278}, KeyCase{"KeypadZero", SDLK_KP_0, 256},
                      KeyCase{"KeypadEnter", SDLK_KP_ENTER, 271},
                      KeyCase{"PrintScreen", SDLK_PRINTSCREEN, 316}, KeyCase{"Pause", SDLK_PAUSE, 19},
                      KeyCase{"LeftCtrl", SDLK_LCTRL, 306}, KeyCase{"Latin1Letter", 0xe4, 0xe4},
                      KeyCase{"NoNumber", SDLK_AUDIOPLAY, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(MouseButtonMapping, SideButtonsLeaveRoomForTheWheel) {
    EXPECT_EQ(mapMouseButton(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(mapMouseButton(SDL_BUTTON_MIDDLE), 2);
    EXPECT_EQ(mapMouseButton(SDL_BUTTON_RIGHT), 3);
    // SDL numbers the side buttons 4 and 5; moving them to 6 and 7 keeps 4 and 5 free.
    EXPECT_EQ(mapMouseButton(SDL_BUTTON_X1), 6);
    EXPECT_EQ(mapMouseButton(SDL_BUTTON_X2), 7);
}

}  // namespace
