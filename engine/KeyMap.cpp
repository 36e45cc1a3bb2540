/*
 * Translates SDL2 key codes and mouse buttons into the numbers used by command bindings. Keys go
 * through two pass-through ranges first and then a linear search of a constant table; buttons go
 * through a switch. No state changes, and inputs without a number give 0.
 */
#include "engine/KeyMap.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Every SDL2 key code outside the printable range that has a number of its own. Printable keys
// (codes below 128) carry the same value in both numberings and need no entry.
const std::pair<SDL_Keycode, int> kKeyTable[] = {
    {SDLK_CLEAR, VOKK_CLEAR},
    {SDLK_PAUSE, VOKK_PAUSE},
    {SDLK_KP_0, VOKK_KP0 + 0},
    {SDLK_KP_1, VOKK_KP0 + 1},
    {SDLK_KP_2, VOKK_KP0 + 2},
    {SDLK_KP_3, VOKK_KP0 + 3},
    {SDLK_KP_4, VOKK_KP0 + 4},
    {SDLK_KP_5, VOKK_KP0 + 5},
    {SDLK_KP_6, VOKK_KP0 + 6},
    {SDLK_KP_7, VOKK_KP0 + 7},
    {SDLK_KP_8, VOKK_KP0 + 8},
    {SDLK_KP_9, VOKK_KP0 + 9},
    {SDLK_KP_PERIOD, VOKK_KP_PERIOD},
    {SDLK_KP_DIVIDE, VOKK_KP_DIVIDE},
    {SDLK_KP_MULTIPLY, VOKK_KP_MULTIPLY},
    {SDLK_KP_MINUS, VOKK_KP_MINUS},
    {SDLK_KP_PLUS, VOKK_KP_PLUS},
    {SDLK_KP_ENTER, VOKK_KP_ENTER},
    {SDLK_KP_EQUALS, VOKK_KP_EQUALS},
    {SDLK_UP, VOKK_UP},
    {SDLK_DOWN, VOKK_DOWN},
    {SDLK_RIGHT, VOKK_RIGHT},
    {SDLK_LEFT, VOKK_LEFT},
    {SDLK_INSERT, VOKK_INSERT},
    {SDLK_HOME, VOKK_HOME},
    {SDLK_END, VOKK_END},
    {SDLK_PAGEUP, VOKK_PAGEUP},
    {SDLK_PAGEDOWN, VOKK_PAGEDOWN},
    {SDLK_F1, VOKK_F1 + 0},
    {SDLK_F2, VOKK_F1 + 1},
    {SDLK_F3, VOKK_F1 + 2},
    {SDLK_F4, VOKK_F1 + 3},
    {SDLK_F5, VOKK_F1 + 4},
    {SDLK_F6, VOKK_F1 + 5},
    {SDLK_F7, VOKK_F1 + 6},
    {SDLK_F8, VOKK_F1 + 7},
    {SDLK_F9, VOKK_F1 + 8},
    {SDLK_F10, VOKK_F1 + 9},
    {SDLK_F11, VOKK_F1 + 10},
    {SDLK_F12, VOKK_F1 + 11},
    {SDLK_F13, VOKK_F1 + 12},
    {SDLK_F14, VOKK_F1 + 13},
    {SDLK_F15, VOKK_F1 + 14},
    {SDLK_NUMLOCKCLEAR, VOKK_NUMLOCK},
    {SDLK_CAPSLOCK, VOKK_CAPSLOCK},
    {SDLK_SCROLLLOCK, VOKK_SCROLLOCK},
    {SDLK_RSHIFT, VOKK_RSHIFT},
    {SDLK_LSHIFT, VOKK_LSHIFT},
    {SDLK_RCTRL, VOKK_RCTRL},
    {SDLK_LCTRL, VOKK_LCTRL},
    {SDLK_RALT, VOKK_RALT},
    {SDLK_LALT, VOKK_LALT},
    {SDLK_LGUI, VOKK_LSUPER},
    {SDLK_RGUI, VOKK_RSUPER},
    {SDLK_MODE, VOKK_MODE},
    {SDLK_HELP, VOKK_HELP},
    {SDLK_PRINTSCREEN, VOKK_PRINT},
    {SDLK_SYSREQ, VOKK_SYSREQ},
    {SDLK_APPLICATION, VOKK_MENU},
    {SDLK_MENU, VOKK_MENU},
    {SDLK_POWER, VOKK_POWER},
    {SDLK_UNDO, VOKK_UNDO},
    {SDLK_CURRENCYUNIT, VOKK_EURO},
};

}  // namespace

// 'a' (97) and Delete (127) return unchanged, and so does 233. F5 is found in the table and gives
// 282 + 4 = 286. Codes 128 to 159 fall between the ranges and, having no entry, give VOKK_UNKNOWN.
int mapKeyCode(SDL_Keycode key) {
    // Code 0 is SDLK_UNKNOWN; it is kept out here and misses the table too, so it ends as
    // VOKK_UNKNOWN.
    if (key > 0 && key < 128) return static_cast<int>(key);
    // Latin-1 letters of other layouts keep their code, as the classic world keys 160..255 did.
    if (key >= 160 && key <= 255) return static_cast<int>(key);
    // SDL sets a high bit in the codes of keys without a character, so table keys lie far above
    // 255 and the ranges above cannot swallow them. Two keys may share a number, as
    // SDLK_APPLICATION and SDLK_MENU do, but a key listed twice would use its first entry.
    const auto* end = std::end(kKeyTable);
    const auto* it =
        std::find_if(std::begin(kKeyTable), end, [key](const auto& e) { return e.first == key; });
    return it != end ? it->second : VOKK_UNKNOWN;
}

// SDL2 reports the wheel as separate events rather than buttons, so the wheel numbers 4 and 5 are
// not produced here.
int mapMouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return VOKB_LEFT;
        case SDL_BUTTON_MIDDLE:
            return VOKB_MIDDLE;
        case SDL_BUTTON_RIGHT:
            return VOKB_RIGHT;
        // SDL's own value for this button is 4, which would read as wheel up if passed through.
        case SDL_BUTTON_X1:
            return VOKB_X1;
        case SDL_BUTTON_X2:
            return VOKB_X2;
        default:
            return 0;
    }
}
