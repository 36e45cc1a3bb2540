/*
 * Loads, limits and writes the program's settings, driven by one table that ties each key name to
 * a member pointer and a help text. Reading runs from init() to read(), which splits a line, looks
 * the key up by name and lets store() convert and limit the value. Writing runs from save()
 * through write() to writeValue(), which prints the fields in table order in a form the reader
 * takes back. Defaults are set before the file is read, so a key missing from it keeps its
 * default. Code that assigns a field directly bypasses the limits in store().
 */
#include "app/shell/Config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <type_traits>
#include <variant>

#include "engine/FileLayout.h"
#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/TextData.h"

namespace {

using Field = std::variant<int Config::*, unsigned Config::*, bool Config::*, XColor Config::*,
                           std::string Config::*, std::vector<std::string> Config::*>;

// One row of the key table; its position is the key number. The file itself identifies settings by
// name, so moving a row leaves existing files readable, but the numbered constants here and in the
// class must move with it. A new key also needs kKeyCount raised: with more places than rows, the
// last name would be null and the comparison in findKey() would be undefined.
struct KeyInfo {
    const char* name;
    Field field;
    const char* help;
};

// The key table in file order; the variant's alternative is the key's type (KeyType order).
const KeyInfo kKeys[Config::kKeyCount] = {
    {"canvasWidth", &Config::canvasWidth,
     "Width of canvas view area, in cells, which in turn determines application width (+18 cells for "
     "sidebar). Minimum value is 42. Does not take effect until Velmora is restarted."},
    {"canvasHeight", &Config::canvasHeight,
     "Height of canvas view area, in cells, which in turn determines application height (same). Minimum "
     "value is 60. Does not take effect until Velmora is restarted."},
    {"defaultImageWidth", &Config::defaultImageWidth,
     "Width of the first blank image created on startup, and that of any newly created images. Images can, "
     "however, be resized after creation. Set to 0 to automatically match canvas view width."},
    {"defaultImageHeight", &Config::defaultImageHeight,
     "Height of the first blank image created on startup, and that of any newly created images. Images "
     "can, however, be resized after creation. Set to 0 to automatically match canvas view height."},
    {"defaultImageBackground", &Config::defaultImageBackground,
     "Background color for new images, expanded areas of resized images, and also used to fill any areas "
     "where content is cut from layer 1. Defaults to transparent (255,0,255)."},
    {"startSkin", &Config::startSkin,
     "Determines the color scheme of Velmora itself. Define new skins in data/skins.zt."},
    {"startFont", &Config::startFont,
     "Font set used to currently display the GUI and images. Get new fonts from the Velmora resources page "
     "online, or make your own and add them to data/fonts/_config.zt."},
    {"startPalette", &Config::startPalette,
     "Palette currently used to edit images. Get new palettes from the Velmora resources page online, or "
     "make your own and add them to data/palettes."},
    {"canvasScrollRate", &Config::canvasScrollRate,
     "Number of rows to scroll up/down when wheel-scrolling an image."},
    {"canvasGridResolution", &Config::canvasGridResolution, "Interval at which to place grid markers."},
    {"canvasGridGlyph", &Config::canvasGridGlyph, "Glyph used to represent a grid marker."},
    {"canvasGridOverlay", &Config::canvasGridOverlay,
     "Whether to overlay the grid on top of an image, rather than below it in undrawn areas only. (Only "
     "matters when working with higher layers and bottom layer hidden.)"},
    {"shiftIntervalH", &Config::shiftIntervalH, "Hue shift interval when color shifting."},
    {"shiftIntervalS", &Config::shiftIntervalS, "Saturation shift interval when color shifting."},
    {"shiftIntervalV", &Config::shiftIntervalV, "Brightness shift interval when color shifting."},
    {"ovalFromCenter", &Config::ovalFromCenter,
     "Whether to draw ellipses centered on the point selected (the origin), rather than from a corner as a "
     "rectangle."},
    {"pasteFlipAscii", &Config::pasteFlipAscii,
     "Whether to automatically convert ASCII to its mirror image when flip-pasting, when applicable."},
    {"undoHistory", &Config::undoHistory,
     "Maximum number of changes to store in the undo history of each image."},
    {"autosaveFrequency", &Config::autosaveFrequency,
     "Number of minutes at which to autosave the current image if it has changed since the last save. Set "
     "to 0 to never autosave."},
    {"selectedGlyphId", &Config::selectedGlyphId,
     "Whether to display the ID of the currently selected glyph in the Apply window."},
    {"glyphHoverIdDuration", &Config::glyphHoverIdDuration,
     "Number of milliseconds the ID for a selectable glyph under cursor remains visible. Set to 0 to not "
     "show ID."},
    {"messageDuration", &Config::messageDuration,
     "Number of milliseconds messages remain at the top of the interface before disappearing."},
    {"confirmUnsavedChanges", &Config::confirmUnsavedChanges,
     "Whether to ask for confirmation when trying to reload or exit with unsaved changes to an image."},
    {"browserScrollRate", &Config::browserScrollRate,
     "Number of rows to scroll up/down when wheel-scrolling in the image browser."},
    {"newsUpdates", &Config::newsUpdates,
     "Checks for a newer version of Velmora on startup and shows a notification."},
    {"fpsCap", &Config::fpsCap, "Feel free to raise the FPS cap, though the minimum value is 30."},
    {"ansiMode", &Config::ansiMode, ""},
    {"selectedGlyph", &Config::selectedGlyph, ""},
    {"brushColorFgd", &Config::brushColorFgd, ""},
    {"brushColorBkg", &Config::brushColorBkg, ""},
    {"highlightUsedGlyphs", &Config::highlightUsedGlyphs, ""},
    {"glyphScrollRowCount", &Config::glyphScrollRowCount, ""},
    {"glyphSelectAlwaysAutoscrolls", &Config::glyphSelectAlwaysAutoscrolls, ""},
    {"showRectDimensions", &Config::showRectDimensions, ""},
    {"unlimitedFontSize", &Config::unlimitedFontSize, ""},
    {"fontKeyColorOverride", &Config::fontKeyColorOverride, ""},
    {"explicitTransparentAlternate", &Config::explicitTransparentAlternate, ""},
    {"txtOutputUTF8", &Config::txtOutputUTF8, ""},
    {"ansOutputNoCursorShift", &Config::ansOutputNoCursorShift, ""},
    {"noSaveForOutOfBoundsGlyphs", &Config::noSaveForOutOfBoundsGlyphs, ""},
    {"baseImagePath", &Config::baseImagePath,
     "The folder of the image library, relative to the working folder. Used from the next reload of the "
     "library; a folder that does not exist falls back to images."},
    {"exportsToBase", &Config::exportsToBase, ""},
    {"ignorePath", &Config::ignorePath, ""},
    {"halfBlockMode", &Config::halfBlockMode,
     "Whether the Cell, Line, Rect, Oval and Fill tools draw half-cell pixels in the foreground color, "
     "each cell holding an upper and a lower pixel. Toggled with h in paint mode."},
    {"symmetryMode", &Config::symmetryMode,
     "Draw mirrored about the image's center lines: 0 off, 1 left-right, 2 top-bottom, 3 both. Mirrored "
     "glyphs are replaced by their mirror images. Cycled with m in paint mode."},
    {"recoveryDelay", &Config::recoveryDelay,
     "Seconds within which every edit reaches the recovery journal, from which unsaved images are recovered "
     "after a crash. Set to 0 to keep no journal."},
    {"collabNick", &Config::collabNick, ""},
    {"collabGroup", &Config::collabGroup, ""},
    {"collabAddress", &Config::collabAddress, ""},
    {"ansOutputColors", &Config::ansOutputColors,
     "Colours of the ANSI export (Ctrl+a): 16 for the classic PC bytes, 256 for the xterm codes, 24 for "
     "24-bit colour. Colours the choice cannot hold are written as the nearest it holds."},
    {"ansOutputUTF8", &Config::ansOutputUTF8,
     "Whether the ANSI export is for today's terminals: glyphs as UTF-8, rows of any width ending in a "
     "reset, transparent backgrounds left to the terminal."},
};

// These two minimums serve both store() and clampCanvas(), so a size limited at save time is not
// raised again, with an error, at the next start.
constexpr int kMinCanvasWidth = 42;
constexpr int kMinCanvasHeight = 60;
// The window is the canvas plus the sidebar, and the window is what has to fit on the desktop.
constexpr int kSidebarWidth = 18;
// New images are at most this large on a side (0 stands for the canvas size): a larger image could be
// saved but never read back.
constexpr int kMaxDefaultImageSide = 2500;
// Positions of the rows in kKeys that need special treatment when read or written. Nothing checks
// them against the table, so a row inserted above one of them would silently move its limit to
// another setting.
constexpr int kCanvasWidth = 0;
constexpr int kCanvasHeight = 1;
constexpr int kDefaultImageWidth = 2;
constexpr int kDefaultImageHeight = 3;
constexpr int kCanvasScrollRate = 8;
constexpr int kCanvasGridResolution = 9;
constexpr int kCanvasGridGlyph = 10;
constexpr int kUndoHistory = 17;
constexpr int kBrowserScrollRate = 23;
constexpr int kBrushColorBkg = 29;
constexpr int kBaseImagePath = 40;
constexpr int kSymmetryMode = 44;

const char* const kContext = "Config::init()";

// The public lookups and fieldOf() go through this check. store() and writeValue() index the table
// without it and rely on their callers, which pass a key found by findKey() or one counted up to
// kKeyCount.
bool validKey(int key) { return key >= 0 && key < Config::kKeyCount; }

// Gives a pointer into config when the row's member pointer has exactly type T, and nullptr for
// another type or an invalid key. The typed accessors below are this function with T fixed, so a
// caller has to know the key's type, or test the result, before dereferencing it.
template <typename T>
T* fieldOf(Config& config, int key) {
    if (!validKey(key)) return nullptr;
    auto* member = std::get_if<T Config::*>(&kKeys[key].field);
    return member != nullptr ? &(config.**member) : nullptr;
}

// toInt and friends read 0 from a text without digits; a setting must not silently become 0 from that.
bool beginsWithNumber(const std::string& text) {
    // Accepts optional white space, one optional sign and then at least one digit. Whatever
    // follows that digit is not examined: " -5x" passes, while "-", "" and "abc" do not.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// True when the line's first value is a name and "=" followed by a pair of double quotes.
bool writtenAsEmptyText(const std::string& line, const std::string& firstValue) {
    // For the line collabNick="" the split leaves collabNick= as the first value. The comparison
    // then goes back to the raw line and looks for those 11 characters plus the two quotes, which
    // tells a deliberate empty text from a line whose value was forgotten.
    if (firstValue.size() < 2 || firstValue.back() != '=' || firstValue.front() == '=') return false;
    const std::size_t at = line.find_first_not_of(" \t");
    return at != std::string::npos && line.compare(at, firstValue.size() + 2, firstValue + "\"\"") == 0;
}

// A lone "/" is a folder too (the root); dropping its slash would leave an empty text, which the next
// save writes as a path of its own meaning.
void dropOneTrailingSlash(std::string& text) {
    // Removes a single slash only: "art/" becomes "art" and "art//" becomes "art/".
    if (text.size() > 1 && text.back() == '/') text.pop_back();
}

// A value in the form the line reader turns back into it, so every value survives a save and the next
// start. Double quotes and line breaks become the reader's escapes. The reader has no escape for a
// backslash, and one before the closing quote would escape that quote, so trailing backslashes follow
// the closing quote instead, where they are plain characters of the same value. "//" and "/*" would start
// a comment even inside quotes; an empty pair of quotes between their two characters keeps them apart
// and vanishes in the split. Files written before read as they always did: nothing new is read.
std::string quoted(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\\') --end;
    std::string out = "\"";
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
            // Looks one character ahead, so a//b is written as "a/""/b" and a run of three slashes
            // gets a pair of quotes in both gaps. The test stops at end, because the backslashes
            // after it cannot complete a comment mark.
            if (c == '/' && i + 1 < end && (text[i + 1] == '/' || text[i + 1] == '*')) out += "\"\"";
        }
    }
    return out + "\"" + text.substr(end);
}

}  // namespace

Config::Config() { setDefaults(); }

// The first call builds the object, and later calls return the same one. At that point it holds
// defaults only; the values of the file arrive with init().
Config& Config::instance() {
    // Never destroyed: the exit routine saves it after static objects may already be gone.
    static Config* config = new Config;
    return *config;
}

const char* Config::keyName(int key) { return validKey(key) ? kKeys[key].name : ""; }

// Casts the variant's index straight to KeyType, so the alternatives of Field and the enumerators
// must stay in the same order. An invalid key reports Int, yet intField() still returns nullptr
// for it.
Config::KeyType Config::keyType(int key) {
    return validKey(key) ? static_cast<KeyType>(kKeys[key].field.index()) : KeyType::Int;
}

const char* Config::helpText(int key) { return validKey(key) ? kKeys[key].help : ""; }

// A linear search in table order. An empty name matches no row, so a line such as "=5" ends up
// reported as an unrecognized variable.
int Config::findKey(const std::string& name) {
    for (int key = 0; key < kKeyCount; ++key) {
        if (name == kKeys[key].name) return key;
    }
    return -1;
}

// These pointers lead to the live fields, so a write through them takes effect at once and without
// the range limits that store() applies to values from the file.
int* Config::intField(int key) { return fieldOf<int>(*this, key); }
unsigned* Config::unsignedField(int key) { return fieldOf<unsigned>(*this, key); }
bool* Config::boolField(int key) { return fieldOf<bool>(*this, key); }
XColor* Config::colorField(int key) { return fieldOf<XColor>(*this, key); }
std::string* Config::stringField(int key) { return fieldOf<std::string>(*this, key); }
std::vector<std::string>* Config::listField(int key) { return fieldOf<std::vector<std::string>>(*this, key); }

// The constructor and init() both depend on this to give the plain number and bool fields a value,
// as they have no initializers of their own; a new field has to be added here as well. The
// screenSize callback is no setting and stays installed.
void Config::setDefaults() {
    canvasWidth = 60;
    canvasHeight = 60;
    defaultImageWidth = 0;
    defaultImageHeight = 0;
    defaultImageBackground = XColor(255, 0, 255);
    startSkin = "DEFAULT";
    startFont = "DEFAULT";
    startPalette = "DEFAULT";
    canvasScrollRate = 10;
    canvasGridResolution = 10;
    canvasGridGlyph = 43;
    canvasGridOverlay = true;
    shiftIntervalH = 5;
    shiftIntervalS = 5;
    shiftIntervalV = 5;
    ovalFromCenter = true;
    pasteFlipAscii = true;
    undoHistory = 10000;
    autosaveFrequency = 0;
    selectedGlyphId = false;
    glyphHoverIdDuration = 0;
    messageDuration = 3000;
    confirmUnsavedChanges = true;
    browserScrollRate = 5;
    newsUpdates = true;
    fpsCap = 30;
    ansiMode = false;
    selectedGlyph = 32;
    brushColorFgd = XColor(255, 255, 255);
    brushColorBkg = ansiMode ? XColor(0, 0, 0) : XColor(51, 51, 51);
    highlightUsedGlyphs = false;
    glyphScrollRowCount = 5;
    glyphSelectAlwaysAutoscrolls = false;
    showRectDimensions = false;
    unlimitedFontSize = false;
    fontKeyColorOverride = XColor(1, 1, 1);
    explicitTransparentAlternate = false;
    txtOutputUTF8 = true;
    ansOutputNoCursorShift = false;
    noSaveForOutOfBoundsGlyphs = true;
    baseImagePath = "images";
    exportsToBase = true;
    // store() appends to this list rather than replacing it, so without the clearing a second
    // init() would collect the same folders twice.
    ignorePath.clear();
    halfBlockMode = false;
    symmetryMode = 0;
    recoveryDelay = 3;
    collabNick.clear();
    collabGroup.clear();
    collabAddress.clear();
    ansOutputColors = 16;
    ansOutputUTF8 = false;
}

// init() and save() both take their path from here, so the file read at start-up in the installed
// layout is the one written back.
std::string Config::filePath() { return folder() + kFileName; }
std::string Config::folder() { return userFolder(UserFolder::Config); }

bool Config::init() {
    setDefaults();
    // The portable layout reads the file through the data search path (a "-customFilePath:" folder
    // first); the installed one keeps it in the user's configuration folder only.
    const std::string path = filePath();
    bool opened = false;
    // An empty folder() leaves just the bare file name, and that is how the portable layout is
    // recognized.
    if (path == kFileName) {
        PhysFScpp::ifstream in(kFileName);
        opened = in.is_open();
        if (opened) read(in);
    } else {
        std::ifstream in(path, std::ios::binary);
        opened = in.is_open();
        if (opened) read(in);
    }
    if (opened) return false;
    // Nothing has been read at this point, so the new file holds exactly the defaults. If writing
    // it fails too, save() logs that and the result is still true: it reports that no file could
    // be opened, not that one now exists.
    VOK::log().warning("Unable to open " + path + ", creating new default config", kContext);
    save(true);
    return true;
}

// Works line by line, and a bad line costs only itself: it is logged where there is something to
// report, then skipped. Only the first value of a line is used. When a single-valued key appears
// twice the later line wins, while ignorePath collects an entry from each.
void Config::read(std::istream& in) {
    std::string line;
    std::vector<std::string> values;
    // The brush default depends on ansiMode, and the two lines may come in either order in the
    // file, so the decision waits until all lines are read. This flag keeps a colour the file
    // names from being overwritten with black.
    bool backGiven = false;
    for (int lineNumber = 1; readLine(in, line); ++lineNumber) {
        breakLine(line, values);
        if (values.empty()) continue;
        std::string name;
        std::string value;
        if (writtenAsEmptyText(line, values[0])) {
            // What save() writes for an empty text (key=""): the quotes vanish in the split.
            name = values[0].substr(0, values[0].size() - 1);
        } else if (!breakConfigVar(values[0], name, value, lineNumber)) {
            continue;
        }
        int key = findKey(name);
        if (key < 0) {
            VOK::log().error("Unrecognized variable on line " + toText(lineNumber) + ": " + name, kContext);
            continue;
        }
        store(key, value, lineNumber);
        if (key == kBrushColorBkg) backGiven = true;
    }
    // The ANSI default of the brush back colour: black, the first of the eight colours ANSI mode allows,
    // unless the file names one.
    if (ansiMode && !backGiven) brushColorBkg = colorBlack;
}

// Later equals signs stay in the value: "a=b=c" gives the name "a" and the value "b=c". On failure
// name and value are left untouched. Since "name=" counts as an error here, read() has to
// recognize an empty quoted text before calling this.
bool Config::breakConfigVar(const std::string& text, std::string& name, std::string& value, int lineNumber) {
    std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals + 1 == text.size()) {
        VOK::log().error(std::string("Syntax error in ") + kFileName + ", line " + toText(lineNumber),
                         "Config::breakConfigVar()");
        return false;
    }
    name = text.substr(0, equals);
    value = text.substr(equals + 1);
    return true;
}

// Converts the text by the key's type, limits the result and only then assigns it, so a field
// never holds an out-of-range number from the file, even briefly. Expects a valid key.
void Config::store(int key, const std::string& value, int lineNumber) {
    const std::string name = kKeys[key].name;
    const KeyType type = keyType(key);
    // Colours and texts are exempt from the number check. The value reported as kept is whatever
    // the field holds now: the default, or what an earlier line for the same key has set.
    if ((type == KeyType::Int || type == KeyType::Unsigned || type == KeyType::Bool) &&
        !beginsWithNumber(value)) {
        std::string kept = type == KeyType::Int        ? toText(*intField(key))
                           : type == KeyType::Unsigned ? toText(*unsignedField(key))
                                                       : toText(*boolField(key) ? 1 : 0);
        VOK::log().error(
            name + " on line " + toText(lineNumber) + " is not a number (" + value + "), keeping " + kept,
            kContext);
        return;
    }
    switch (type) {
        case KeyType::Int: {
            int number = toInt(value);
            // Raises number to the minimum before it is stored. With logged true the change is
            // reported, as for canvasWidth=30, which becomes 42; with false it happens silently,
            // as for canvasScrollRate=0, which becomes 1.
            auto atLeast = [&](int minimum, bool logged) {
                if (number >= minimum) return;
                if (logged) {
                    VOK::log().error(name + " cannot be set below " + toText(minimum) + ", using minimum",
                                     kContext);
                }
                number = minimum;
            };
            if (key == kCanvasWidth) atLeast(kMinCanvasWidth, true);
            if (key == kCanvasHeight) atLeast(kMinCanvasHeight, true);
            // For these four keys zero and negative numbers become 1 without a message.
            if (key == kCanvasScrollRate || key == kCanvasGridResolution || key == kUndoHistory ||
                key == kBrowserScrollRate) {
                atLeast(1, false);
            }
            // Zero has to pass, since it stands for the canvas size. Values outside the range go
            // to the nearer end: -5 becomes 0 and 3000 becomes 2500.
            if ((key == kDefaultImageWidth || key == kDefaultImageHeight) &&
                (number < 0 || number > kMaxDefaultImageSide)) {
                const int kept = std::clamp(number, 0, kMaxDefaultImageSide);
                VOK::log().error(std::string(kFileName) + ": " + name + " " + toText(number) +
                                     " is outside 0~" + toText(kMaxDefaultImageSide) + ", using " +
                                     toText(kept),
                                 kContext);
                number = kept;
            }
            if (key == kSymmetryMode && (number < 0 || number > 3)) {
                VOK::log().error(name + " out of bounds (0~3), using 0 (off)", kContext);
                number = 0;
            }
            // The three numbers are distinct choices rather than a range, so 17 or 255 falls back
            // to 16 instead of moving to the nearest one.
            if (key == kAnsOutputColors && number != 16 && number != 256 && number != 24) {
                VOK::log().error(name + " must be 16, 256 or 24, using 16 (" + value + ")", kContext);
                number = 16;
            }
            // Unlike the limits above, this one returns without storing, so the field keeps the
            // value it had, which is 43 when no earlier line has changed it.
            if (key == kCanvasGridGlyph && (number < 0 || number > 255)) {
                VOK::log().error(
                    name + " out of bounds (0~255), using default glyph (" + toText(canvasGridGlyph) + ")",
                    kContext);
                return;
            }
            *intField(key) = number;
            break;
        }
        case KeyType::Unsigned:
            *unsignedField(key) = toUnsigned(value);
            break;
        // Zero is false and every other number true, so a 2 in the file is read as true and
        // written back as 1.
        case KeyType::Bool:
            *boolField(key) = toInt(value) != 0;
            break;
        case KeyType::Color:
            colorField(key)->set(value);
            break;
        // Of the single texts only the image folder loses a trailing slash; the others are stored
        // exactly as read.
        case KeyType::String: {
            std::string text = value;
            if (key == kBaseImagePath) dropOneTrailingSlash(text);
            *stringField(key) = text;
            break;
        }
        // Each line with this key adds one entry, which is how a list of folders is held in a file
        // of one value per line.
        case KeyType::StringList: {
            std::string text = value;
            dropOneTrailingSlash(text);
            listField(key)->push_back(text);
            break;
        }
    }
}

// With a desktop of 1920 by 1080 pixels and cells of 10 by 10, the width may be 1920 / 10 - 18 =
// 174 and the height 1080 / 10 = 108, so a canvas of 200 by 60 becomes 174 by 60. The minimums win
// over the desktop: one 500 pixels wide leaves 32 columns, and the width still becomes 42.
bool Config::clampCanvas(const ScreenSize& screen) {
    // Besides meaning "unknown", a zero cell size would divide by zero below.
    if (screen.desktopWidth <= 0 || screen.desktopHeight <= 0 || screen.cellWidth <= 0 ||
        screen.cellHeight <= 0)
        return false;
    // Never below the reading minimums: the file must read back without a message.
    const int width = std::max(
        kMinCanvasWidth, std::min(canvasWidth, screen.desktopWidth / screen.cellWidth - kSidebarWidth));
    // The height has nothing to subtract, as the sidebar takes columns only.
    const int height =
        std::max(kMinCanvasHeight, std::min(canvasHeight, screen.desktopHeight / screen.cellHeight));
    // Reports any change, a raise included: a canvasWidth of 40 assigned directly to the field
    // comes out as 42 and returns true.
    const bool lowered = width != canvasWidth || height != canvasHeight;
    canvasWidth = width;
    canvasHeight = height;
    return lowered;
}

// Copies both sizes first, because clampCanvas() overwrites the fields and the messages need the
// old values too. A dimension that stayed the same is not reported.
void Config::clampCanvasOnRead(const ScreenSize& screen) {
    const int readWidth = canvasWidth;
    const int readHeight = canvasHeight;
    if (!clampCanvas(screen)) return;
    auto report = [&](const char* key, int read, int kept, int desktop, int cell) {
        if (read == kept) return;
        VOK::log().error(std::string(kFileName) + ": " + key + " " + toText(read) +
                             " does not fit the desktop (" + toText(desktop) + " pixels at " + toText(cell) +
                             " per cell), using " + toText(kept),
                         kContext);
    };
    report("canvasWidth", readWidth, canvasWidth, screen.desktopWidth, screen.cellWidth);
    report("canvasHeight", readHeight, canvasHeight, screen.desktopHeight, screen.cellHeight);
}

// Writes the fields as they are at the moment of the call. Failures are logged and not returned,
// so a caller cannot tell from the call whether the file was written.
void Config::save(bool fromInit) {
    // The clamp changes the live fields, not just the text written, so the program goes on with
    // the limited size after a save. It is skipped when no callback is installed or when the
    // callback gives no size.
    if (!fromInit && screenSize) {
        if (std::optional<ScreenSize> screen = screenSize()) clampCanvas(*screen);
    }
    const std::string path = filePath();
    // Opening empties the old file at once, so a write that fails later does not leave the
    // previous settings behind. Binary mode keeps the line ends as a plain "\n" on every platform.
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out) {
        VOK::log().error("Unable to open " + path + " for writing, config not saved", "Config::save()");
        return;
    }
    write(out);
    // Output is buffered, so a full disk may show only when the last part is flushed. Closing
    // before the test lets the stream's state include that flush.
    out.close();
    if (!out) {
        VOK::log().error("Unable to write " + path + ", config not saved completely", "Config::save()");
    }
}

// Writes every key, defaults included, in table order. The heading goes in front of key 26, the
// first one after the main block of the options menu; being a comment, it sets nothing when read
// back.
void Config::write(std::ostream& out) const {
    for (int key = 0; key < kKeyCount; ++key) {
        if (key == kMenuKeyCount) out << "// other/auto:\n";
        writeValue(out, key);
    }
}

// Applies the row's member pointer to this object and picks the output form at compile time from
// the field's type. The forms mirror store(): whatever is printed here must be text that store()
// can turn back into the same value.
void Config::writeValue(std::ostream& out, int key) const {
    const std::string prefix = std::string(kKeys[key].name) + "=";
    std::visit(
        [&](auto member) {
            // Stripping the reference and const lets T compare equal to the plain types below. The
            // last branch takes any type not named before it, at present the list, so a new
            // alternative in Field needs a branch of its own.
            const auto& value = this->*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, int>) {
                // Works on a copy, so the field keeps its number. With a canvasWidth of 60, a
                // defaultImageWidth of 60 is written as 0 and one of 80 as 80. During a normal
                // save the comparison sees the canvas size after the desktop clamp.
                int number = value;
                // 0 means "as large as the canvas", and stays so when the canvas size changes.
                if (key == kDefaultImageWidth && number == canvasWidth) number = 0;
                if (key == kDefaultImageHeight && number == canvasHeight) number = 0;
                out << prefix << number << "\n";
            } else if constexpr (std::is_same_v<T, unsigned>) {
                out << prefix << value << "\n";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << prefix << (value ? 1 : 0) << "\n";
            } else if constexpr (std::is_same_v<T, XColor>) {
                out << prefix << value.toBraceText() << "\n";
            } else if constexpr (std::is_same_v<T, std::string>) {
                out << prefix << quoted(value) << "\n";
            } else {
                // After the next start the two placeholders are ordinary entries of the list, so
                // the list is no longer empty and they are written again from the loop below.
                if (value.empty()) {
                    // Placeholders that show the form; they match no folder when read back.
                    out << prefix << quoted("pathnamehere1") << "\n"
                        << prefix << quoted("pathnamehere2") << "\n";
                }
                for (const std::string& entry : value) out << prefix << quoted(entry) << "\n";
            }
        },
        kKeys[key].field);
}
