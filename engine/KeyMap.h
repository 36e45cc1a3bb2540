// KeyMap: the key numbering of command definitions and its translation from SDL2 key codes.
// Command bindings use the classic numbering: printable keys are their unshifted ASCII code (letters
// lower case), the rest are the numbers below (Page Up 280, F1 282, ...). Mouse buttons are numbered
// 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down, 6 and 7 the side buttons.
// Errors: a key without a number maps to VOKK_UNKNOWN (0), which no command binds.
// Threading: pure functions, any thread.
#pragma once

#include <SDL.h>

enum VOKKey : int {
    VOKK_UNKNOWN = 0,
    VOKK_BACKSPACE = 8,
    VOKK_TAB = 9,
    VOKK_CLEAR = 12,
    VOKK_RETURN = 13,
    VOKK_PAUSE = 19,
    VOKK_ESCAPE = 27,
    VOKK_SPACE = 32,
    VOKK_DELETE = 127,
    VOKK_KP0 = 256,  // keypad digits 256..265
    VOKK_KP_PERIOD = 266,
    VOKK_KP_DIVIDE = 267,
    VOKK_KP_MULTIPLY = 268,
    VOKK_KP_MINUS = 269,
    VOKK_KP_PLUS = 270,
    VOKK_KP_ENTER = 271,
    VOKK_KP_EQUALS = 272,
    VOKK_UP = 273,
    VOKK_DOWN = 274,
    VOKK_RIGHT = 275,
    VOKK_LEFT = 276,
    VOKK_INSERT = 277,
    VOKK_HOME = 278,
    VOKK_END = 279,
    VOKK_PAGEUP = 280,
    VOKK_PAGEDOWN = 281,
    VOKK_F1 = 282,  // F1..F15 are 282..296
    VOKK_F12 = 293,
    VOKK_F15 = 296,
    VOKK_NUMLOCK = 300,
    VOKK_CAPSLOCK = 301,
    VOKK_SCROLLOCK = 302,
    VOKK_RSHIFT = 303,
    VOKK_LSHIFT = 304,
    VOKK_RCTRL = 305,
    VOKK_LCTRL = 306,
    VOKK_RALT = 307,
    VOKK_LALT = 308,
    VOKK_RMETA = 309,
    VOKK_LMETA = 310,
    VOKK_LSUPER = 311,
    VOKK_RSUPER = 312,
    VOKK_MODE = 313,
    VOKK_COMPOSE = 314,
    VOKK_HELP = 315,
    VOKK_PRINT = 316,
    VOKK_SYSREQ = 317,
    VOKK_BREAK = 318,
    VOKK_MENU = 319,
    VOKK_POWER = 320,
    VOKK_EURO = 321,
    VOKK_UNDO = 322,
};

enum VOKButton : int {
    VOKB_LEFT = 1,
    VOKB_MIDDLE = 2,
    VOKB_RIGHT = 3,
    VOKB_WHEELUP = 4,
    VOKB_WHEELDOWN = 5,
    VOKB_X1 = 6,
    VOKB_X2 = 7,
};

// The command-definition number of an SDL2 key code (VOKK_UNKNOWN if it has none).
int mapKeyCode(SDL_Keycode key);

// The command-definition number of an SDL2 mouse button (0 if it has none). The side buttons
// move to 6 and 7 because 4 and 5 are the wheel.
int mapMouseButton(Uint8 button);
