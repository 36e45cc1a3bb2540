// XColor: the engine's colour value, three 8-bit channels red, green, blue, no alpha, copied by value.
// Also the named-colour table (23 names x 10 shades) with the fixed engine colours that refer into
// it, the HSV conversions, the background blend modes and the colour texts of the data files.
// Ownership: the table is process-wide static storage. It already holds its final values at
// program load (built at compile time), so colorBlack, colorWhite and colorKey are valid even
// during static initialisation; initNamedColors() rebuilds it through setHSV at start-up.
// Errors: set() logs malformed texts through JLog (context "XColor::set()") and always leaves a
// usable colour; setFromHex() returns false. Nothing throws.
// Threading: values on any thread; initNamedColors() on the main thread before other threads start.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Background blend modes, applied channel by channel to a back colour. A mode value may carry an
// alpha 0..255 in its bits above the lowest 8 (see blendWithAlpha), read by BLEND_ALPHA and
// BLEND_ADD_ALPHA; the low 8 bits select the mode.
constexpr int BLEND_NONE = 0;
constexpr int BLEND_SET = 1;
constexpr int BLEND_ADD = 2;
constexpr int BLEND_SUBTRACT = 3;
constexpr int BLEND_MULTIPLY = 4;
constexpr int BLEND_ALPHA = 5;
constexpr int BLEND_ADD_ALPHA = 6;
constexpr int BLEND_SCREEN = 7;
constexpr int BLEND_DODGE = 8;
constexpr int BLEND_BURN_COLOR = 9;
constexpr int BLEND_BURN = 10;
constexpr int BLEND_OVERLAY = 11;
// Stands for a console's own default mode; consoles resolve it before blending, and a colour that
// receives it unresolved does not change.
constexpr int BLEND_DEFAULT = 12;

// A mode value with its alpha (0..255, a = alpha / 255) in the upper bits.
constexpr int blendWithAlpha(int mode, int alpha) { return (mode & 0xFF) | (alpha << 8); }

class XColor {
public:
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr XColor() = default;
    // Each channel keeps the low byte of its argument.
    constexpr XColor(int red, int green, int blue)
        : r(static_cast<std::uint8_t>(red)),
          g(static_cast<std::uint8_t>(green)),
          b(static_cast<std::uint8_t>(blue)) {}
    // The HSV counterpart of the constructor (a named function keeps mixed int/float calls
    // unambiguous).
    static XColor fromHSV(float h, float s, float v);

    constexpr bool operator==(const XColor& o) const = default;

    void setRGB(int red, int green, int blue) { *this = XColor(red, green, blue); }
    // The packed form r | g << 8 | b << 16, red in the lowest byte.
    void setPacked(std::uint32_t n) {
        *this = XColor(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                       static_cast<int>((n >> 16) & 0xFF));
    }
    constexpr std::uint32_t packed() const { return r | g << 8 | static_cast<std::uint32_t>(b) << 16; }

    // Hue in degrees (any value, wrapped into 0..360), saturation and value 0..1; channels are
    // rounded and clamped to 0..255, a NaN hue counts as 0.
    void setHSV(float h, float s, float v);
    // Hue 0 to below 360 degrees, saturation and value 0..1; grays give hue and saturation 0.
    void getHSV(float& h, float& s, float& v) const;
    // Perceived brightness 0..255.
    float brightness() const;

    // Every channel times f, truncated and clamped to 0..255.
    void scale(float f);
    XColor scaled(float f) const;
    // Every channel moved the fraction t towards c, truncated and clamped to 0..255.
    void lerp(const XColor& c, float t);
    XColor lerped(const XColor& c, float t) const;
    // Blends c into this colour by a BLEND_ mode value; unknown modes change nothing.
    void blend(const XColor& c, int mode);

    std::string toBraceText() const;  // "{r,g,b}", the form the configuration file writes
    std::string toParenText() const;  // "(r,g,b)"
    std::string toHexText() const;    // "#RRGGBB", upper case

    // Exactly six hexadecimal digits without "#"; false and no change otherwise.
    bool setFromHex(const std::string& text);
    // Reads any colour text of the data files: "{r,g,b}", "[h,s%,v%]", "#rrggbb", "black", "white"
    // or a name, one separator character and a shade digit ("blue_5"). Never fails the caller:
    // problems are logged and a usable colour results.
    void set(const std::string& text);

    // Rebuilds the named-colour table from its HSV definitions.
    static void initNamedColors();
};

// ---- Named colours ----

constexpr int kNamedColorCount = 23;
constexpr int kShadeCount = 10;

// Index order of the table; entry (name, shade) sits at name * 10 + shade.
enum class ColorName : int {
    red,
    flame,
    orange,
    amber,
    yellow,
    lime,
    chartreuse,
    green,
    sea,
    turqoise,
    cyan,
    sky,
    azure,
    blue,
    han,
    violet,
    purple,
    fuchsia,
    magenta,
    pink,
    crimson,
    gray,
    sepia
};

// The names as colour texts spell them, in table order.
inline constexpr std::array<std::string_view, kNamedColorCount> kColorNames = {
    "red",    "flame",    "orange",  "amber", "yellow",  "lime", "chartreuse", "green",
    "sea",    "turqoise", "cyan",    "sky",   "azure",   "blue", "han",        "violet",
    "purple", "fuchsia",  "magenta", "pink",  "crimson", "gray", "sepia"};

// The whole table, 230 entries.
extern const std::array<XColor, kNamedColorCount * kShadeCount>& namedColors;

// A table entry as a constant; the shade is clamped to 0..9.
const XColor& namedColor(ColorName name, int shade);

extern const XColor& colorBlack;     // gray 0: 0, 0, 0
extern const XColor& colorWhite;     // gray 9: 255, 255, 255
extern const XColor& colorKey;       // fuchsia 5: 255, 0, 255, the transparent key of cells
extern const XColor& colorNotFound;  // fuchsia 9: 255, 204, 255, what an unknown name gives
