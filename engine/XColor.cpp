#include "engine/XColor.h"

#include <algorithm>
#include <cmath>

#include "engine/JLog.h"
#include "engine/TextData.h"

namespace {

constexpr int kTableSize = kNamedColorCount * kShadeCount;

// A channel from 0..1: rounded half up, then clamped so out-of-range saturation or value (a colour
// text may say 150 %) cannot wrap around. The rounding runs in double: in float, 0.7 * 255 already
// rounds up to 178.5 and the 70 % shades would come out one step too bright.
constexpr std::uint8_t channelOf(float x) {
    double scaled = static_cast<double>(x) * 255 + 0.5;
    if (!(scaled > 0)) return 0;  // also NaN
    if (scaled >= 255) return 255;
    return static_cast<std::uint8_t>(static_cast<int>(scaled));
}

// HSV to RGB for a hue already wrapped into 0..360; constexpr so the table can be built at compile
// time with exactly the arithmetic setHSV uses at run time.
constexpr XColor hsvToRgb(float h, float s, float v) {
    if (s == 0) {
        std::uint8_t c = channelOf(v);
        return XColor(c, c, c);
    }
    h /= 60;
    int i = static_cast<int>(h);  // h >= 0, so truncation is floor
    float f = h - static_cast<float>(i);
    float p = v * (1 - s);
    float q = v * (1 - s * f);
    float t = v * (1 - s * (1 - f));
    auto rgb = [](float red, float green, float blue) {
        return XColor(channelOf(red), channelOf(green), channelOf(blue));
    };
    switch (i) {
        case 0:
            return rgb(v, t, p);
        case 1:
            return rgb(q, v, p);
        case 2:
            return rgb(p, v, t);
        case 3:
            return rgb(p, q, v);
        case 4:
            return rgb(t, p, v);
        default:
            return rgb(v, p, q);
    }
}

struct ShadeDef {
    float h, s, v;
};

constexpr float kHuedSaturation[kShadeCount] = {1, 1, 1, 1, 1, 1, 0.8f, 0.6f, 0.4f, 0.2f};
constexpr float kHuedValue[kShadeCount] = {0.25f, 0.4f, 0.55f, 0.7f, 0.85f, 1, 1, 1, 1, 1};
constexpr float kGrayValue[kShadeCount] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.62f, 0.75f, 0.87f, 1.0f};
constexpr ShadeDef kSepia[kShadeCount] = {
    {0, 0, 0},        {36, 0.5f, 0.1f},   {36, 0.5f, 0.2f},   {36, 0.5f, 0.3f},   {36, 0.5f, 0.4f},
    {36, 0.5f, 0.5f}, {35, 0.37f, 0.62f}, {35, 0.25f, 0.75f}, {35, 0.12f, 0.87f}, {0, 0, 1}};
constexpr int kGray = static_cast<int>(ColorName::gray);
constexpr int kSepiaIndex = static_cast<int>(ColorName::sepia);

// The HSV definition of one table entry: 21 hues 15 or 30 degrees apart, then gray and sepia.
constexpr ShadeDef shadeDef(int name, int shade) {
    if (name == kGray) return {0, 0, kGrayValue[shade]};
    if (name == kSepiaIndex) return kSepia[shade];
    constexpr float kHues[kGray] = {0,   15,  30,  45,  60,  75,  90,  120, 150, 165, 180,
                                    195, 210, 240, 255, 270, 285, 300, 315, 330, 345};
    return {kHues[name], kHuedSaturation[shade], kHuedValue[shade]};
}

constexpr std::array<XColor, kTableSize> buildTable() {
    std::array<XColor, kTableSize> table{};
    for (int n = 0; n < kNamedColorCount; ++n) {
        for (int s = 0; s < kShadeCount; ++s) {
            ShadeDef d = shadeDef(n, s);
            table[n * kShadeCount + s] = hsvToRgb(d.h, d.s, d.v);
        }
    }
    return table;
}

constinit std::array<XColor, kTableSize> gTable = buildTable();

constexpr int entryIndex(ColorName name, int shade) { return static_cast<int>(name) * kShadeCount + shade; }

int findColorName(const std::string& name) {
    for (int i = 0; i < kNamedColorCount; ++i)
        if (kColorNames[i] == name) return i;
    return -1;
}

std::uint8_t clampChannel(long long x) { return static_cast<std::uint8_t>(std::clamp(x, 0LL, 255LL)); }

// Truncates toward zero and clamps; NaN gives 0.
std::uint8_t truncChannel(double x) {
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return static_cast<std::uint8_t>(static_cast<int>(x));
}

// One channel of a blend: b the back channel, c the new one, a the mode's alpha.
std::uint8_t blendChannel(int mode, int b, int c, double a) {
    switch (mode) {
        case BLEND_SET:
            return static_cast<std::uint8_t>(c);
        case BLEND_ADD:
            return clampChannel(b + c);
        case BLEND_SUBTRACT:
            return clampChannel(b - c);
        case BLEND_MULTIPLY:
            return clampChannel(b * c / 255);
        case BLEND_ALPHA:
            return truncChannel(b + (c - b) * static_cast<float>(a));
        case BLEND_ADD_ALPHA:
            return clampChannel(b + truncChannel(c * a));
        case BLEND_SCREEN:
            return clampChannel(255 - (255 - b) * (255 - c) / 255);
        case BLEND_DODGE:
            return b == 255 ? 255 : clampChannel(c * 255 / (255 - b));
        case BLEND_BURN_COLOR:
            return c == 0 ? 0 : clampChannel(255 - (255 - b) * 255 / c);
        case BLEND_BURN:
            return clampChannel(b + c - 255);
        case BLEND_OVERLAY:
            return clampChannel(c <= 128 ? 2 * c * b / 255 : 255 - 2 * (255 - c) * (255 - b) / 255);
        default:
            return static_cast<std::uint8_t>(b);
    }
}

const char* const kSetContext = "XColor::set()";

void logFormatError(const std::string& text, const char* label) {
    VOK::log().error("Incorrect format found: " + text + "(" + label + ")", kSetContext);
}

// Reads the three numbers of "{a,b,c}" or "[a,b,c]" in order, handing each to store as soon as
// its closing delimiter is found; false (nothing more read) at the first missing delimiter.
template <typename Store>
bool readTriple(const std::string& text, char close, Store store) {
    const char ends[3] = {',', ',', close};
    std::size_t start = 1;
    for (int i = 0; i < 3; ++i) {
        std::size_t end = text.find(ends[i], start);
        if (end == std::string::npos) return false;
        store(i, toInt(text.substr(start, end - start)));
        start = end + 1;
    }
    return true;
}

}  // namespace

const std::array<XColor, kNamedColorCount* kShadeCount>& namedColors = gTable;
const XColor& colorBlack = gTable[entryIndex(ColorName::gray, 0)];
const XColor& colorWhite = gTable[entryIndex(ColorName::gray, 9)];
const XColor& colorKey = gTable[entryIndex(ColorName::fuchsia, 5)];
const XColor& colorNotFound = gTable[entryIndex(ColorName::fuchsia, 9)];

const XColor& namedColor(ColorName name, int shade) {
    return gTable[entryIndex(name, std::clamp(shade, 0, kShadeCount - 1))];
}

void XColor::initNamedColors() {
    for (int n = 0; n < kNamedColorCount; ++n) {
        for (int s = 0; s < kShadeCount; ++s) {
            ShadeDef d = shadeDef(n, s);
            gTable[n * kShadeCount + s].setHSV(d.h, d.s, d.v);
        }
    }
}

XColor XColor::fromHSV(float h, float s, float v) {
    XColor c;
    c.setHSV(h, s, v);
    return c;
}

void XColor::setHSV(float h, float s, float v) {
    if (std::isnan(h)) h = 0;
    // fmod gives exactly what repeated steps of 360 give, without looping on huge hues.
    if (h < 0 || h >= 360) {
        h = std::fmod(h, 360.0f);
        if (h < 0) h += 360;
        if (h >= 360) h -= 360;
    }
    *this = hsvToRgb(h, s, v);
}

void XColor::getHSV(float& h, float& s, float& v) const {
    float red = r / 255.0f, green = g / 255.0f, blue = b / 255.0f;
    float max = std::max({red, green, blue});
    float min = std::min({red, green, blue});
    if (max == min) {
        h = 0;
        s = 0;
        v = min;
        return;
    }
    float d = max - min;
    // Ties for the minimum go to red, then blue, then green.
    if (min == red)
        h = (3 - (green - blue) / d) * 60;
    else if (min != blue)
        h = (5 - (blue - red) / d) * 60;
    else
        h = (1 - (red - green) / d) * 60;
    s = d / max;
    v = max;
}

float XColor::brightness() const { return std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b); }

void XColor::scale(float f) {
    r = truncChannel(r * static_cast<double>(f));
    g = truncChannel(g * static_cast<double>(f));
    b = truncChannel(b * static_cast<double>(f));
}

XColor XColor::scaled(float f) const {
    XColor c = *this;
    c.scale(f);
    return c;
}

void XColor::lerp(const XColor& c, float t) {
    r = truncChannel(r + (c.r - r) * t);
    g = truncChannel(g + (c.g - g) * t);
    b = truncChannel(b + (c.b - b) * t);
}

XColor XColor::lerped(const XColor& c, float t) const {
    XColor result = *this;
    result.lerp(c, t);
    return result;
}

void XColor::blend(const XColor& c, int mode) {
    const int kind = mode & 0xFF;
    const double a = static_cast<double>(static_cast<std::uint32_t>(mode) >> 8) / 255.0;
    r = blendChannel(kind, r, c.r, a);
    g = blendChannel(kind, g, c.g, a);
    b = blendChannel(kind, b, c.b, a);
}

std::string XColor::toBraceText() const { return "{" + toText(r) + "," + toText(g) + "," + toText(b) + "}"; }

std::string XColor::toParenText() const { return "(" + toText(r) + "," + toText(g) + "," + toText(b) + ")"; }

std::string XColor::toHexText() const { return toHexColor(r, g, b); }

bool XColor::setFromHex(const std::string& text) {
    std::uint8_t red, green, blue;
    if (!parseHexColor(text, red, green, blue)) return false;
    r = red;
    g = green;
    b = blue;
    return true;
}

void XColor::set(const std::string& text) {
    if (text.empty()) return;
    switch (text[0]) {
        case '{': {
            // Channels take effect one by one, so a broken text keeps what was read before the break.
            auto store = [this](int i, int n) {
                (i == 0 ? r : i == 1 ? g : b) = static_cast<std::uint8_t>(n);
            };
            if (!readTriple(text, '}', store)) logFormatError(text, "RGB");
            return;
        }
        case '[': {
            int hsv[3] = {0, 0, 0};
            if (readTriple(text, ']', [&hsv](int i, int n) { hsv[i] = n; }))
                setHSV(static_cast<float>(hsv[0]), hsv[1] / 100.0f, hsv[2] / 100.0f);
            else
                logFormatError(text, "HSV");
            return;
        }
        case '#':
            if (!setFromHex(text.substr(1))) logFormatError(text, "HEX");
            return;
        default:
            break;
    }
    if (text == "black") {
        *this = colorBlack;
        return;
    }
    if (text == "white") {
        *this = colorWhite;
        return;
    }
    // A name, one separator character of any kind, and the shade digit. Texts too short for that
    // are looked up whole, so the warning names what was written.
    std::string name = text.size() >= 3 ? text.substr(0, text.size() - 2) : text;
    int index = findColorName(name);
    if (index < 0) {
        VOK::log().warning("Color \"" + name + "\" not found", kSetContext);
        *this = colorNotFound;
        return;
    }
    char shadeChar = text.back();
    int shade = 5;
    if (shadeChar >= '0' && shadeChar <= '9') {
        shade = digitValue(shadeChar);
    } else {
        VOK::log().warning("Invalid shade specified in \"" + text + "\"", kSetContext);
    }
    *this = gTable[index * kShadeCount + shade];
}
