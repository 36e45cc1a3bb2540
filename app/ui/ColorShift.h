// ColorShift: the hue, saturation and value shifting of the hovered-cell colour commands (colour shift
// modes 1, 2 and 3; mode 0 steps through the palette instead).
// Errors: none. Threading: any; pure functions.
#pragma once

#include "app/ui/BoundSetting.h"
#include "engine/XColor.h"

struct ShiftIntervals {
    BoundSetting<int> hue = 5;         // degrees (shiftIntervalH)
    BoundSetting<int> saturation = 5;  // hundredths (shiftIntervalS)
    BoundSetting<int> value = 5;       // hundredths (shiftIntervalV)
};

// k shifted down (up = false) or up by one interval in `mode` 1 (hue), 2 (saturation) or 3 (value).
// Saturation and value stop exactly at 0 and 1; the hue wraps. Mode 0 or another mode returns k.
XColor shiftedColor(const XColor& k, int mode, bool up, const ShiftIntervals& intervals);
