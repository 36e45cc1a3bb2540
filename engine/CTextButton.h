// CTextButton: a one-row clickable label that lights up under the mouse and can show an on/off state.
// Program buttons derive it and act on their commands in input(). Draws with the current skin's
// colours: background slot 6 while hovered, else slot 0; label slot 3, or for a toggle slot 4 (on)
// and slot 5 (off).
// Owned by its parent console. Coordinates: the parent's cells; one row of width cells.
// Errors: none. Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Console.h"
#include "engine/XColor.h"
#include "engine/XPoint.h"

class CTextButton : public Console {
public:
    // The program's skin colours by slot; without one installed every slot is black, label slots white.
    using SkinSource = std::function<XColor(int slot)>;
    static void setSkinSource(SkinSource source);
    static XColor skinColor(int slot);

    // glyph 32 draws text; any other value draws that single glyph.
    CTextButton(XConsole* parent, XPoint position, int width, int textX, const std::string& text,
                int fontSlot = 0, bool isToggle = false, bool on = false, int glyph = 32);

    bool gainHoverFocus() override;
    void loseHoverFocus() override;
    void draw() override;

    bool isOn() const { return on; }
    void setOn(bool b) { on = b; }
    void toggle() { on = !on; }
    void setText(const std::string& t) { text = t; }
    const std::string& getText() const { return text; }
    bool isHovered() const { return hovered; }

    bool isToggle;
    std::string text;
    std::int32_t textX;  // column of the label or glyph
    std::int32_t glyph;  // 32: draw text
    bool hovered = false;
    bool on;
};
