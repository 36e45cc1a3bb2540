// Config: every user setting of "Velmora.cfg", one field per key, read once at start-up and written back
// at a normal exit. Other parts read and write the fields directly; the options menu also reaches them by
// key number (0-46, the file order) through the key table.
// Ownership: one process-wide instance (instance()), created before main() and never destroyed, so the
// exit routine can still save it. Plain values; XColor fields are copied.
// Errors: nothing here stops the program. Bad lines, unknown keys and out-of-range values are logged
// (context "Config::init()") and skipped or limited; a value that is no number leaves a numeric key as
// it was. An unwritable file is an ERROR at save.
// Threading: main thread only.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/XColor.h"

class Config {
public:
    static constexpr int kKeyCount = 51;
    static constexpr int kMenuKeyCount = 26;  // keys 0-25 have help texts and sit in the options menu
    static constexpr int kImageFolderKey = 40;    // baseImagePath also has help and a row
    // Keys 43-45 (the draw modes and recoveryDelay) and 49-50 (the ANSI export keys), written after the
    // other/auto ones, also have help and a row; the shared-canvas keys between them (46-48) have neither.
    static constexpr int kFirstDrawModeKey = 43;
    static constexpr int kDrawModeKeyCount = 3;
    static constexpr int kAnsOutputColors = 49;
    static constexpr int kAnsOutputUTF8 = 50;
    static bool hasHelp(int key) {
        return key < kMenuKeyCount || key == kImageFolderKey ||
               (key >= kFirstDrawModeKey && key < kFirstDrawModeKey + kDrawModeKeyCount) ||
               key == kAnsOutputColors || key == kAnsOutputUTF8;
    }
    static constexpr const char* kFileName = "Velmora.cfg";
    // The folder "Velmora.cfg" is written to, with its final "/"; "" is the working folder. Whatever
    // else the program keeps beside its settings (the recovery journal) goes there too.
    static std::string folder();

    enum class KeyType { Int, Unsigned, Bool, Color, String, StringList };

    // What the save clamp needs from the engine: the desktop in pixels and the current font's cell size.
    struct ScreenSize {
        int desktopWidth = 0;
        int desktopHeight = 0;
        int cellWidth = 0;
        int cellHeight = 0;
    };

    // Every field at its default.
    Config();

    static Config& instance();

    // Key table lookups, in file order.
    static const char* keyName(int key);
    static KeyType keyType(int key);
    // Help text of the options menu; empty for keys 26-42 but baseImagePath, and numbers that are no key.
    static const char* helpText(int key);
    // Exact, case-sensitive; -1 when the name is no key.
    static int findKey(const std::string& name);

    // "Velmora.cfg" in the user's configuration folder of the file layout (the working folder when
    // portable).
    static std::string filePath();
    // Sets every default, then reads "Velmora.cfg": through the virtual file system when portable, from
    // filePath() when installed. True when the file could not be opened and a default file was written
    // instead.
    bool init();
    // Writes filePath(). Unless fromInit, canvasWidth and canvasHeight are first
    // limited to what fits on the desktop with the current font (when the engine reports a screen size).
    void save(bool fromInit);
    // The one desktop limit of the canvas size, shared by reading and saving: the window (the canvas and
    // the 18 sidebar columns) at most as many cells as the desktop shows at the screen's cell size,
    // never below the reading minimums. A screen size with
    // a zero field limits nothing. True when a value changed.
    bool clampCanvas(const ScreenSize& screen);
    // The limit applied to the values just read (cells of the smallest font, as the window is sized
    // before any font is chosen), with an ERROR naming the file, the key and the values.
    void clampCanvasOnRead(const ScreenSize& screen);
    // Splits "name=value" at the first "="; false (and an ERROR naming the line) without "=" or with
    // "=" as the last character.
    bool breakConfigVar(const std::string& text, std::string& name, std::string& value, int lineNumber);

    // Every field to its default.
    void setDefaults();
    // The reading part of init(): every settings line of the stream into the fields.
    void read(std::istream& in);
    // The file text that save() writes, without the desktop clamp.
    void write(std::ostream& out) const;

    // Fields by key number; nullptr when the key has another type.
    int* intField(int key);
    unsigned* unsignedField(int key);
    bool* boolField(int key);
    XColor* colorField(int key);
    std::string* stringField(int key);
    std::vector<std::string>* listField(int key);

    // Installed by the start-up once the engine runs; save() asks it for the clamp. Without it, or when
    // it answers nothing, the canvas size is written as it is.
    std::function<std::optional<ScreenSize>()> screenSize;

    int canvasWidth;                      // cells; read as at least 42; window is this + 18 wide
    int canvasHeight;                     // cells; read as at least 60
    int defaultImageWidth;                // cells; 0 = canvas width; read as 0~2500
    int defaultImageHeight;               // cells; 0 = canvas height; read as 0~2500
    XColor defaultImageBackground;        // 255,0,255 (transparent)
    std::string startSkin;                // skin name; "DEFAULT" = the first skin
    std::string startFont;                // font set name; "DEFAULT" = the engine's choice
    std::string startPalette;             // palette name; "DEFAULT" = the built-in choice
    int canvasScrollRate;                 // rows per wheel step; read as at least 1
    int canvasGridResolution;             // cells between grid markers; read as at least 1
    int canvasGridGlyph;                  // glyph 0-255 of a grid marker; default 43
    bool canvasGridOverlay;               // grid over the image rather than under undrawn cells
    int shiftIntervalH;                   // hue step of colour shifting; 5
    int shiftIntervalS;                   // saturation step; 5
    int shiftIntervalV;                   // brightness step; 5
    bool ovalFromCenter;                  // ovals drawn from their centre
    bool pasteFlipAscii;                  // mirror glyphs when pasting flipped
    int undoHistory;                      // undo steps kept per image; read as at least 1
    int autosaveFrequency;                // minutes between autosaves; 0 = never
    bool selectedGlyphId;                 // show the selected glyph's number in the apply panel
    unsigned glyphHoverIdDuration;        // ms a hovered glyph's number stays; 0 = never shown
    unsigned messageDuration;             // ms a message stays visible; 3000
    bool confirmUnsavedChanges;           // ask before reloading or exiting with unsaved changes
    int browserScrollRate;                // rows per wheel step in the browser; read as at least 1
    bool newsUpdates;                     // run the start-up news and version check
    int fpsCap;                           // frames per second limit; 30
    bool ansiMode;                        // ANSI colour mode of palette and brush
    int selectedGlyph;                    // glyph selected for drawing; 32
    XColor brushColorFgd;                 // 255,255,255
    XColor brushColorBkg;                 // 51,51,51 (gray shade 2)
    bool highlightUsedGlyphs;             // glyph panel marks glyphs used by the image
    int glyphScrollRowCount;              // rows per scroll step in the glyph panel; 5
    bool glyphSelectAlwaysAutoscrolls;    // glyph panel scrolls to a glyph picked from the image
    bool showRectDimensions;              // show the size of the rectangle being drawn
    bool unlimitedFontSize;               // keep font sets whose window exceeds the desktop
    XColor fontKeyColorOverride;          // key colour of font images; 1,1,1 = no override
    bool explicitTransparentAlternate;    // transparent canvas cells in the skin's alternate pair
    bool txtOutputUTF8;                   // text export writes UTF-8 through the font's code points
    bool ansOutputNoCursorShift;          // ANSI export writes blank runs as spaces
    bool noSaveForOutOfBoundsGlyphs;      // refuse to save images holding glyphs outside the font
    std::string baseImagePath;            // folder of the image library, no trailing "/"; "images"
    bool exportsToBase;                   // exports go into the base image folder
    std::vector<std::string> ignorePath;  // folders the image library leaves out, in file order
    bool halfBlockMode;                   // pixel tools draw half cells; false
    int symmetryMode;                     // 0 off, 1 left-right, 2 top-bottom, 3 both; read as 0..3
    int recoveryDelay;                    // seconds an edit may wait for the recovery journal; 3; 0 = none
    std::string collabNick;               // nickname on shared canvases; empty: the login name
    std::string collabGroup;              // group shown beside the nickname; may be empty
    std::string collabAddress;            // the last shared canvas joined, "ws://HOST:PORT/PATH"
    int ansOutputColors;                  // ANSI export colours: 16 (the PC bytes), 256 or 24 (bit)
    bool ansOutputUTF8;                   // ANSI export for terminals: UTF-8 glyphs, rows of any width

private:
    // Stores one value by the key's type and applies the key's reading limit.
    void store(int key, const std::string& value, int lineNumber);
    void writeValue(std::ostream& out, int key) const;
};
