/*
 * Keeps the edited colour as three percentages and derives component values, the colour, markers,
 * gradients and field texts from them. Which percentage stands for hue, saturation or value
 * depends on mode, so component() and setComponent() choose the control through it. Clicks write
 * percentages directly, while accepted typed values end in setFromColor(), which sets all three
 * controls again from the resulting colour.
 */
#include "app/ui/PickerModel.h"

#include <algorithm>
#include <cmath>

#include "engine/TextData.h"

namespace {

// A value from its percentage of the range, and back.
float fromPercent(int c, float percent) { return percent / 100.0f * PickerModel::range(c); }
// The range is 360 or 1, so the division is defined; a hue of 90 gives 25.
float toPercent(int c, float value) { return value / PickerModel::range(c) * 100.0f; }

// A marker position: round(size x percent) div 100, kept inside the control.
int markerCell(int size, float percent) {
    // For size 20 and 37.5 percent, 750 / 100 gives cell 7. Rounding before the integer division
    // absorbs float error, so a product just under 300 still gives cell 3. At 100 percent the
    // result equals size, and the clamp brings it back to the last cell.
    const long scaled = std::lround(static_cast<double>(size) * percent);
    return std::clamp(static_cast<int>(scaled / 100), 0, std::max(0, size - 1));
}

// The limit of three characters keeps the later conversion far from overflow. Signs and spaces are
// refused, leading zeros are accepted.
bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 3 &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

float PickerModel::range(int component) { return component == H ? 360.0f : 1.0f; }

float PickerModel::percentOf(int c) const {
    if (c == mode) return sliderPercent;
    return c == xComponent(mode) ? matrixXPercent : matrixYPercent;
}

float PickerModel::component(int c) const { return fromPercent(c, percentOf(c)); }

void PickerModel::setComponent(int c, float value) {
    const float percent = std::clamp(toPercent(c, value), 0.0f, 100.0f);
    if (c == mode) {
        sliderPercent = percent;
    } else if (c == xComponent(mode)) {
        matrixXPercent = percent;
    } else {
        matrixYPercent = percent;
    }
}

XColor PickerModel::color() const { return XColor::fromHSV(component(H), component(S), component(V)); }

void PickerModel::setFromColor(const XColor& color) {
    float hsv[3];
    color.getHSV(hsv[H], hsv[S], hsv[V]);
    for (int c = H; c <= V; ++c) setComponent(c, hsv[c]);
}

void PickerModel::setMode(int m) {
    // The components are kept as they are rather than read back from the colour, so a grey keeps the
    // hue it was given.
    const float hsv[3] = {component(H), component(S), component(V)};
    // From here on the percentages are read through the new mode, so the three values had to be
    // taken before this line.
    mode = std::clamp(m, static_cast<int>(H), static_cast<int>(V));
    for (int c = H; c <= V; ++c) setComponent(c, hsv[c]);
}

XColor PickerModel::matrixCellColor(int x, int y, int width, int height) const {
    float hsv[3];
    hsv[mode] = component(mode);
    // Columns step up from 0, so the last of 10 columns shows 0.9 of the range.
    hsv[xComponent(mode)] = static_cast<float>(x) * (range(xComponent(mode)) / static_cast<float>(width));
    hsv[yComponent(mode)] =
        static_cast<float>(height - 1 - y) * (range(yComponent(mode)) / static_cast<float>(height));
    return XColor::fromHSV(hsv[H], hsv[S], hsv[V]);
}

XPoint PickerModel::matrixMarker(int width, int height) const {
    // Percentages grow upwards but rows grow downwards, hence the inversion: 75 percent in a
    // height of 20 gives row 5.
    return {markerCell(width, matrixXPercent), markerCell(height, 100.0f - matrixYPercent)};
}

void PickerModel::setMatrixFromCell(int x, int y, int width, int height) {
    // Both sizes must be positive, as they are divisors. Row 5 of 20 gives 75 percent, which
    // matrixMarker() turns back into row 5.
    matrixXPercent = std::clamp(static_cast<float>(x) * 100.0f / static_cast<float>(width), 0.0f, 100.0f);
    matrixYPercent =
        std::clamp(100.0f - static_cast<float>(y) * 100.0f / static_cast<float>(height), 0.0f, 100.0f);
}

XColor PickerModel::sliderRowColor(int row, int height) const {
    float hsv[3];
    // A hue slider ignores the matrix, so its hues stay distinguishable even when the edited
    // colour is grey or black.
    if (mode == H) {
        hsv[S] = 1.0f;
        hsv[V] = 1.0f;
    } else {
        hsv[xComponent(mode)] = component(xComponent(mode));
        hsv[yComponent(mode)] = component(yComponent(mode));
    }
    // For hue and 10 rows the step is 36: the bottom row gives 0 and the top row 324.
    hsv[mode] = static_cast<float>(height - 1 - row) * (range(mode) / static_cast<float>(height));
    return XColor::fromHSV(hsv[H], hsv[S], hsv[V]);
}

int PickerModel::sliderMarker(int height) const { return markerCell(height, 100.0f - sliderPercent); }

void PickerModel::setSliderFromRow(int row, int height) {
    sliderPercent =
        std::clamp(100.0f - static_cast<float>(row) * 100.0f / static_cast<float>(height), 0.0f, 100.0f);
}

bool PickerModel::acceptHsv(int c, const std::string& text) {
    if (!allDigits(text)) return false;
    const int n = toInt(text);
    if (n > (c == H ? 360 : 100)) return false;
    setComponent(c, c == H ? static_cast<float>(n) : static_cast<float>(n) / 100.0f);
    // Unlike setMode(), this goes through the colour, so the other components can change too: at
    // value 0 the colour is black, and hue and saturation become whatever getHSV() reports for it.
    setFromColor(color());
    return true;
}

bool PickerModel::acceptRgb(int c, const std::string& text) {
    if (!allDigits(text)) return false;
    const int n = toInt(text);
    if (n > 255) return false;
    // Starting from the current colour keeps the two channels that were not typed.
    XColor next = color();
    (c == 0 ? next.r : c == 1 ? next.g : next.b) = static_cast<std::uint8_t>(n);
    setFromColor(next);
    return true;
}

bool PickerModel::acceptHex(const std::string& text) {
    XColor next;
    // Parsing into a local colour leaves the controls untouched when the text is refused.
    if (!next.setFromHex(text)) return false;
    setFromColor(next);
    return true;
}

std::string PickerModel::hsvText(int c) const {
    const float shown = c == H ? component(H) : component(c) * 100.0f;
    // Rounding keeps a float product just under 29 from showing as 28.
    return toText(std::lround(shown));
}

std::string PickerModel::rgbText(int c) const {
    const XColor now = color();
    return toText(c == 0 ? now.r : c == 1 ? now.g : now.b);
}

std::string PickerModel::hexText() const {
    const XColor now = color();
    // The leading character is dropped, which leaves text in the form acceptHex() takes.
    return toHexColor(now.r, now.g, now.b).substr(1);
}
