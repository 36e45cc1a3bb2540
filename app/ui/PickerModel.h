// PickerModel: the arithmetic of the colour picker's controls. The slider shows one HSV component (the
// slider mode), the matrix the other two (x axis first: mode H -> S by V, mode S -> H by V, mode V -> H by
// S); each control keeps its position as a percentage 0..100 of its component's range (H 0..360 degrees,
// S and V 0..1), y percentages running from the bottom (0) to the top (100). The edited colour is always
// the one the controls give; the console classes only draw and forward clicks and typed values.
// Ownership: a plain value.
// Coordinates: matrix and slider cells of the control's own console, origin top-left, so row 0 is the top
// (the largest value).
// Errors: none; typed values are checked by the accept* functions, which report false and change nothing.
// Threading: any.
#pragma once

#include <string>

#include "engine/XColor.h"
#include "engine/XPoint.h"

class PickerModel {
public:
    enum Component : int { H = 0, S = 1, V = 2 };

    // The range size of a component: 360 for H, 1 for S and V.
    static float range(int component);
    // The matrix components of a slider mode: x axis, then y axis.
    static int xComponent(int mode) { return mode == H ? S : H; }
    static int yComponent(int mode) { return mode == V ? S : V; }

    int mode = H;              // the slider's component
    float sliderPercent = 0;   // 0..100
    float matrixXPercent = 0;  // 0..100, left to right
    float matrixYPercent = 0;  // 0..100, bottom to top

    // The colour the controls give.
    XColor color() const;
    // The value of a component as the controls give it (H in degrees, S and V 0..1).
    float component(int c) const;
    // Sets the control that shows component c to value (in its range).
    void setComponent(int c, float value);
    // Every control from color's H, S and V.
    void setFromColor(const XColor& color);
    // A new slider mode; the controls then show the same colour in the new layout.
    void setMode(int m);

    // The colour of matrix cell (x, y) of a width x height matrix: the slider's component at the slider's
    // value, the x component x * (range / width), the y component (height - 1 - y) * (range / height).
    XColor matrixCellColor(int x, int y, int width, int height) const;
    // The marked matrix cell.
    XPoint matrixMarker(int width, int height) const;
    // Both matrix percentages from a clicked cell, so that the marker lands on it.
    void setMatrixFromCell(int x, int y, int width, int height);

    // The colour of slider row (from the top) of a slider of height rows: the slider's component stepping
    // by range / height from the bottom row up, the others from the matrix (for mode H: full saturation
    // and value).
    XColor sliderRowColor(int row, int height) const;
    // The marked slider row.
    int sliderMarker(int height) const;
    // The slider percentage from a clicked row, so that the marker lands on it.
    void setSliderFromRow(int row, int height);

    // Typed values, confirmed with Enter: a hue 0..360, a saturation or value typed as 0..100, a channel
    // 0..255 (c = 0 red, 1 green, 2 blue), or exactly six hexadecimal digits. Anything else is refused.
    // An accepted value then sets every control from the colour it gives.
    bool acceptHsv(int c, const std::string& text);
    bool acceptRgb(int c, const std::string& text);
    bool acceptHex(const std::string& text);

    // What a field shows while not being edited: H in degrees, S and V times 100, the channels, or six
    // upper-case hexadecimal digits.
    std::string hsvText(int c) const;
    std::string rgbText(int c) const;
    std::string hexText() const;

private:
    // A control's position, component index c.
    float percentOf(int c) const;
};
