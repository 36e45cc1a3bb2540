// CButtonHsvRgbHex: one value field of the picker: H, S or V (0..360, 0..100, 0..100), R, G or B
// (0..255), three digits at most, or the colour as six hexadecimal digits. Idle, it shows the picker's
// current value; clicked (or through its picker key) it takes the keyboard, and Enter hands the typed
// text to the picker, which takes it only when it is in range. Escape ends the editing unchanged.
// Ownership: a child of the picker's controls column; borrows the picker.
// Coordinates: the column's cells. Errors: none. Threading: main thread only.
#pragma once

#include "engine/CTextInput.h"

class CPicker;

class CButtonHsvRgbHex : public CTextInput {
public:
    enum Kind : int { H = 0, S, V, R, G, B, HEX };
    static constexpr int kBlinkPeriod = 300;  // ms of each phase of the typing cursor

    CButtonHsvRgbHex(XConsole* controls, CPicker& picker, int kind, int x, int y);

    // Starts typing. The key that started it types nothing into the field (the command manager keeps
    // a key's character from a field it opens).
    void startEditing();
    bool isEditing() const { return state != STATE_IDLE; }
    // What the field shows while idle.
    std::string valueText() const;

    bool gainHoverFocus() override;
    void loseHoverFocus() override;
    bool input(const XCommand& command) override;
    void draw() override;

    int kind;

private:
    void finish(bool cancelled);

    CPicker& picker_;
    bool hovered_ = false;
};
