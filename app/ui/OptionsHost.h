// OptionsHost: what the options menu needs from the program around it: the settings by configuration
// key number, the help texts, the skins, the palettes, the message line, the panel frame, the colour
// picker and the way the menu is closed. The menu and its rows know nothing else of the program, so
// the program can hand the menu any implementation (the shell's binding, or a recording one in tests).
// Font sets are the engine's and the menu reads them there.
// Ownership: the menu borrows the host for its whole life; the host outlives every menu it is given to.
// Errors: a setter for a key of another type does nothing. Threading: main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/XColor.h"

class XConsole;

// The skin slots the menu draws with.
namespace OptionsSlot {
inline constexpr int kBack = 0;           // menu and list background
inline constexpr int kFrame = 1;          // list frame
inline constexpr int kFrameTitle = 2;     // list frame title
inline constexpr int kValue = 3;          // widget values
inline constexpr int kTitle = 4;          // section titles, the current name of a list
inline constexpr int kLabel = 5;          // labels, help text, the other names of a list
inline constexpr int kLine = 6;           // section brackets and lines; hovered widget background
inline constexpr int kCursor = 11;        // the text cursor of an edited row
}  // namespace OptionsSlot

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
    virtual void setName(int key, const std::string& value) = 0;
    // Help text of a key; empty for a key without one.
    virtual std::string helpText(int key) const = 0;

    // The current skin's colour of a slot; the skins in list order; the current one by name.
    virtual XColor skin(int slot) const = 0;
    virtual std::vector<std::string> skinNames() const = 0;
    virtual std::string currentSkinName() const = 0;
    // Makes the first skin of that name current (and the configured start skin).
    virtual void selectSkin(const std::string& name) = 0;

    virtual std::vector<std::string> paletteNames() const = 0;
    virtual std::string currentPaletteName() const = 0;
    // Makes the first palette of that name current; the palette panel and the configuration follow.
    virtual void selectPalette(const std::string& name) = 0;

    virtual void message(const std::string& text) = 0;
    // The panel frame around the console with its title, in the two slots.
    virtual void drawFrame(XConsole& console, const std::string& title, int titleSlot, int frameSlot) = 0;
    // Opens the colour picker on the default image background (its confirmation stores it).
    virtual void openBackgroundPicker() = 0;
    // Closes the menu the way the program closes it (restoring the command state).
    virtual void closeMenu() = 0;
};
