// CCanvas: the canvas view right of the sidebar, in which the edited image (CArt, its child) sits at a
// movable offset. It handles navigation, the space-bar drag mode, routes mouse presses, releases and
// cancels on the image to the paint tools (every fixed step also the drag step), and composes the
// image's visible part each frame: grid under or over, layers with the tool preview on the active one,
// explicit transparency, the drag marker and the usage highlight. Nothing of the image or its overlays
// is ever shown outside the canvas: the canvas clips its subconsoles.
// Commands are told apart by the program's command identifiers (Cmd).
// Owns CArt and the Text tool's entry field (subconsoles) and the paint tools; everything of the program it
// needs — skin colours, message line, mouse cursor, pointer position and settings — is handed in by the
// program, which builds the canvas (the interface never reaches up to the shell).
// Coordinates: canvas cells, origin top-left; CArt's offset is the canvas cell of the image's (0,0).
// Errors: none; commands that do not apply are passed on. Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/document/CArt.h"
#include "app/document/DocumentSettings.h"
#include "app/ui/BoundSetting.h"
#include "app/ui/Brush.h"
#include "app/ui/ColorShift.h"
#include "app/ui/PaintTools.h"
#include "engine/CTextInput.h"
#include "engine/Console.h"
#include "engine/XPoint.h"

// The program binds every value to its configuration: what the canvas toggles is what is saved.
struct CanvasSettings {
    BoundSetting<int> canvasScrollRate = 10;                  // rows per wheel step; at least 1
    BoundSetting<int> canvasGridResolution = 10;              // cells between grid marks; at least 1
    BoundSetting<int> canvasGridGlyph = 43;                   // "+"
    BoundSetting<bool> canvasGridOverlay = true;              // grid drawn over the image (else under it)
    BoundSetting<bool> explicitTransparentAlternate = false;  // second checkerboard colour set
    ShiftIntervals shift;                       // shiftIntervalH / S / V
    PaintSettings paint;
};

struct CanvasServices {
    std::function<XColor(int slot)> skinColor;           // current skin colour of a slot 0..23
    std::function<void(const std::string&)> message;     // the message line
    std::function<void(bool visible)> setCursorVisible;  // the mouse cursor
    std::function<std::optional<XPoint>()> pointerCell;  // base cell under the pointer, none outside
    // The pointer's pixel row inside its cell and the cell height in pixels: which half it points at.
    std::function<std::pair<int, int>()> pointerRowInCell;
    std::function<bool()> sidebarShown;                  // paint-mode panels shown
    std::function<bool()> browserShown;                  // the image browser shown
    std::function<void(int steps)> scrollBrowser;        // scroll the browser list by wheel steps

    std::function<std::optional<int>()> hoveredGlyph;     // glyph panel hover (usage highlight)
    std::function<std::optional<XColor>()> hoveredColor;  // palette hover (usage highlight)
    // The palette's colour before (next = false) or after k, or none (colour shift mode 0).
    std::function<std::optional<XColor>(const XColor& k, bool next)> paletteStep;
    // A brush colour was set from the image; mark: the palette marks it as the current fore / back.
    std::function<void(bool fore, bool mark)> brushColorSet;
    // A glyph was picked from the image: the glyph panel selects it (and with it the brush glyph).
    std::function<void(int glyph)> glyphPicked;
    // The commands on the whole image (cell shifts, fore/back exchange, palette remapping); true = taken.
    std::function<bool(const XCommand& command)> imageCommand;
};

class CCanvas : public Console, private ToolHost {
public:
    static constexpr int kSidebarWidth = 18;

    // canvasWidth x canvasHeight cells at (18, 0) of `root`, font slot 0, z-level 1, with a new CArt.
    CCanvas(XConsole* root, int width, int height, const DocumentSettings& documentSettings,
            std::uint32_t now, CanvasServices services);

    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;

    CArt& art() { return *art_; }
    CTextInput& textInput() { return *textInput_; }
    PaintTools& tools() { return tools_; }
    Brush& brush() { return brush_; }
    CanvasSettings& settings() { return settings_; }

    // What the Text tool's entry reports: Enter (ctrl false) or Ctrl+Enter with its text, or Escape.
    void textEntered(const std::string& text, bool ctrl);
    void textEscaped() { tools_.textEscape(*art_); }

    // The window lost mouse or input focus or was minimised: a tool drag on the image ends without
    // drawing (a Cell drag keeps what it drew) and the space-bar drag mode ends. The Text tool's
    // entry stays open: it is typing, not a drag, and loses nothing by waiting.
    void focusLost();

    // Moves the image by delta, keeping a column and a row of it inside the canvas.
    void moveImage(XPoint delta);
    bool dragMode() const { return dragMode_; }
    XPoint dragAnchor() const { return dragAnchor_; }
    bool gridShown() const { return grid_; }
    void setGridShown(bool shown) { grid_ = shown; }
    // The image cell under the pointer, or none when the pointer is off the image.
    std::optional<XPoint> imageCellUnderPointer() const;
    // The point the current tool works on under the pointer: the image cell, or its half cell when the
    // tool draws half-block pixels.
    std::optional<XPoint> toolPointUnderPointer() const;
    // The draw modes the settings and the current font set give now.
    DrawModes drawModes() const;

private:
    // ToolHost
    void captureInput() override;
    void releaseInput() override;
    void showMessage(const std::string& text) override;
    void setCursorVisible(bool visible) override;
    void beginTextEntry() override;
    void endTextEntry() override;

    bool handleCanvasCommand(const XCommand& command);
    void endDragMode();
    bool handleToolCommand(const XCommand& command);
    bool handleColorCommand(const XCommand& command);
    bool cancelOrPick(const XCommand& command);  // Escape, right clicks: cancel a drag or pick a cell
    void copyPixelCoord();
    std::optional<XPoint> canvasCellUnderPointer() const;
    std::optional<XPoint> imageCellAt(XPoint base) const;
    std::optional<XPoint> toolPointAt(XPoint base) const;
    void syncModes() { tools_.setModes(drawModes()); }
    XColor skin(int slot) const;
    void drawBorder();
    void composeArt();
    void putGrid(const XRect& visible);
    // Cells of the image that no visible layer covers, as a faint checkerboard of the surround colour.
    void showUncovered(const XRect& visible);

    CArt* art_ = nullptr;
    CTextInput* textInput_ = nullptr;  // the Text tool's entry: a hidden field, the preview shows its text
    const DocumentSettings* documentSettings_;  // the program's; outlives the canvas
    CanvasServices services_;
    CanvasSettings settings_;
    Brush brush_;
    PaintTools tools_;
    bool dragMode_ = false;
    XPoint dragAnchor_{-1, -1};  // canvas cell where the drag button went down; x = -1: not held
    bool grid_ = false;          // the Grid toggle
};
