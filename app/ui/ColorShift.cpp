/*
 * Shifts one HSV component of a colour up or down and converts the result back.
 */
#include "app/ui/ColorShift.h"

#include "engine/XColor.h"

namespace {

float stepped(float v, float step, bool up) {
    // Saturation and value stop at the ends: 0.98 plus 0.05 gives 1.
    if (up) return v + step >= 1.0f ? 1.0f : v + step;
    return v - step <= 0.0f ? 0.0f : v - step;
}

}  // namespace

XColor shiftedColor(const XColor& k, int mode, bool up, const ShiftIntervals& intervals) {
    // Mode 0 and unknown modes return the colour untouched, avoiding a round trip through HSV.
    if (mode < 1 || mode > 3) return k;
    float h = 0, s = 0, v = 0;
    k.getHSV(h, s, v);
    switch (mode) {
        case 1:
            h += up ? static_cast<float>(intervals.hue) : -static_cast<float>(intervals.hue);
            break;
        case 2:
            s = stepped(s, static_cast<float>(intervals.saturation) / 100.0f, up);
            break;
        default:
            v = stepped(v, static_cast<float>(intervals.value) / 100.0f, up);
            break;
    }
    return XColor::fromHSV(h, s, v);
}
