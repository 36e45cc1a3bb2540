// OptionsHost: what the options menu needs from the program around it: the settings by configuration
// key number, the help texts, the palettes, the message line, the colour picker and the way the menu
// is closed. The menu and its rows know nothing else of the program, so the program can hand the menu
// any implementation. Skins and font sets the menu reads where the rest of the interface does (the
// skin list, the engine's font sets).
// Ownership: the menu borrows the host for its whole life; the host outlives every menu it is given to.
// Errors: a setter for a key of another type does nothing. Threading: main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/XColor.h"

class OptionsHost {
public:
    virtual ~OptionsHost() = default;

    // Settings by key number. number() reads integer and unsigned keys; setNumber() stores into them
    // (a negative value into an unsigned key stores 0).
    virtual int number(int key) const = 0;
    virtual void setNumber(int key, int value) = 0;
    virtual bool flag(int key) const = 0;
    virtual void setFlag(int key, bool value) = 0;
    virtual XColor color(int key) const = 0;
    // Text settings: names and the image folder.
    virtual std::string name(int key) const = 0;
    virtual void setName(int key, const std::string& value) = 0;
    // Help text of a key; empty for a key without one.
    virtual std::string helpText(int key) const = 0;

    virtual std::vector<std::string> paletteNames() const = 0;
    virtual std::string currentPaletteName() const = 0;
    // Makes the first palette of that name current; the palette panel and the configuration follow.
    virtual void selectPalette(const std::string& name) = 0;

    virtual void message(const std::string& text) = 0;
    // Opens the colour picker on the default image background (its confirmation stores it).
    virtual void openBackgroundPicker() = 0;
    // Closes the menu the way the program closes it (restoring the command state).
    virtual void closeMenu() = 0;
};
