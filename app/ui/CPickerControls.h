// CPickerControls: the picker's column of controls, 8 cells wide: OK and Cancel, the new and the old
// colour, the three slider mode toggles with their labels, and the H, S, V, R, G, B and hexadecimal
// fields.
// Ownership: owns its buttons and fields; a child of the picker, which it borrows.
// Coordinates: its own cells. Errors: none. Threading: main thread only.
#pragma once

#include <array>

#include "engine/Console.h"

class CPicker;
class CButtonHsvRgbHex;
class CButtonSliderMode;

class CPickerControls : public Console {
public:
    static constexpr int kWidth = 8;
    static constexpr int kFieldCount = 7;  // H S V R G B hexadecimal

    CPickerControls(CPicker& picker, int x, int height);

    CButtonHsvRgbHex& field(int kind) { return *fields_[static_cast<std::size_t>(kind)]; }
    const CButtonHsvRgbHex& field(int kind) const { return *fields_[static_cast<std::size_t>(kind)]; }
    CButtonSliderMode& modeButton(int mode) { return *modes_[static_cast<std::size_t>(mode)]; }

    void draw() override;

private:
    CPicker& picker_;
    std::array<CButtonHsvRgbHex*, kFieldCount> fields_{};
    std::array<CButtonSliderMode*, 3> modes_{};
};
