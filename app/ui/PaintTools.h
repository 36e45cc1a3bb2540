// PaintTools: what the mouse does on the edited image — tool press, the drag of every fixed step,
// release, cancel, pick, the Text tool's entry results, the previews drawn into the preview layer,
// and the tool and option selection of the Draw panel. The editing surface forwards its canvas
// commands here and provides the services of ToolHost (input capture, message line, mouse cursor,
// text entry); the brush (Apply panel and configuration) is passed with each call.
// Owns the tool selection, the fill visit grids and the text history, all living for the whole run;
// the drag state (lastDragCell), the fill origin and the copy buffer are the edited image's own fields,
// so the image (one for the whole run) is passed with each call.
// Coordinates: image cells; a mouse cell given as none means the mouse is off the image (or over the
// sidebar). In half-block mode the tools that draw pixels (Cell, Line, Rect, Oval, Fill) take half
// cells instead (addressesHalfCells()); Text, Copy and Paste keep whole cells.
// Errors: none; a locked active layer refuses presses with a message. Threading: main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/document/CArt.h"
#include "app/ui/BoundSetting.h"
#include "app/ui/Brush.h"
#include "app/ui/CopyBuffer.h"
#include "app/ui/FloodFill.h"
#include "app/ui/TextHistory.h"
#include "app/ui/ToolSelection.h"
#include "engine/XPoint.h"

class ToolHost {
public:
    virtual ~ToolHost() = default;
    // Push the command state with only domain 0 on, so key commands are inert during a drag; and back.
    virtual void captureInput() = 0;
    virtual void releaseInput() = 0;
    virtual void showMessage(const std::string& text) = 0;
    virtual void setCursorVisible(bool visible) = 0;
    // Clear and activate the text entry with text input mode on; deactivate it with the mode off.
    virtual void beginTextEntry() = 0;
    virtual void endTextEntry() = 0;
};

struct PaintSettings {
    BoundSetting<bool> ovalFromCenter = true;      // ovals dragged from their centre
    BoundSetting<bool> showRectDimensions = true;  // the RDim toggle
    BoundSetting<bool> halfBlockMode = false;      // pixel tools draw half cells (the "Half" toggle)
    BoundSetting<int> symmetryMode = 0;            // Symmetry: 0 off, 1 left-right, 2 top-bottom, 3 both
    CopyBuffer::Mirrors mirrors;                   // glyph mirrors for flipped pastes
    XColor defaultImageBackground = colorKey;      // what Cut leaves on layer 1
};

// What a preview shows besides the preview layer's cells.
struct PreviewExtras {
    std::optional<std::string> label;  // dimension label text, shown at labelAt
    std::optional<int> labelX;         // column; none: the label keeps its previous column
    int labelY = 0;
    std::optional<XRect> selectionFrame;  // Copy: the frame one cell around the box
    std::optional<XPoint> textCursor;     // Text: where the blinking "_" is drawn this frame
};

class PaintTools {
public:
    explicit PaintTools(ToolHost& host) : host_(host) {}

    // Tool selection (button click or mode_ command); advancing the Paste option flips the buffer.
    void selectTool(CArt& image, int tool, const PaintSettings& settings);
    // mode_copy / mode_cut: the Copy tool with that option.
    void selectCopy(CArt& image, bool cut, const PaintSettings& settings);
    const ToolSelection& selection() const { return selection_; }

    // Half-block drawing and symmetry for every following write; the canvas sets them from its settings.
    void setModes(const DrawModes& modes) { modes_ = modes; }
    const DrawModes& modes() const { return modes_; }
    // Whether the points handed to the tool calls are half cells (half-block mode and a pixel tool).
    bool addressesHalfCells() const;

    // lmb on the image. False when the event is passed on (a locked active layer, not Copy).
    bool press(CArt& image, const Brush& brush, XPoint cell);
    // Every fixed step while a drag is in progress.
    void dragStep(CArt& image, const Brush& brush, std::optional<XPoint> mouse);
    // lmb_released; outside the image a shape drag ends without drawing.
    void release(CArt& image, const Brush& brush, std::optional<XPoint> mouse, const PaintSettings& settings);
    // esc, rmb or ctrl+rmb during a drag: shapes and Copy end without drawing, Text ends without
    // writing; Cell, Fill and Paste go on.
    void cancel(CArt& image);

    // Text entry results. Enter writes and ends; Ctrl+Enter writes and continues one row down when
    // that row is inside the image and the canvas view (image row y at canvas row y + offsetY).
    void textEnter(CArt& image, const Brush& brush, const std::string& text, bool ctrl, int offsetY,
                   int canvasHeight);
    void textEscape(CArt& image);
    TextHistory& textHistory() { return textHistory_; }

    // rmb without a drag: the cell the brush picks from — the active layer's, or (ctrl) that of the
    // topmost shown layer whose cell is opaque, down to layer 2, else layer 1's.
    static XCell pickSource(const CArt& image, XPoint cell, bool ctrl);

    // Draws the current tool's preview into `preview` (the active layer's copy). modifiers: Shift or
    // Alt held, which hides every preview but the Text tool's. textCursor: cursor position in the
    // entry; clock: engine milliseconds for the cursor blink.
    PreviewExtras preview(ImageLayer& preview, const CArt& image, const Brush& brush,
                          std::optional<XPoint> mouse, const PaintSettings& settings, bool modifiers,
                          const std::string& entryText, int textCursor, std::uint32_t clock);

private:
    void endDrag(CArt& image);
    static void closeAction(CArt& image);
    // The active layer (or a preview grid) as the current tool writes to it under the draw modes.
    BrushTarget targetOn(ImageLayer& grid, UndoHistory* history, int layer) const;
    BrushTarget activeTarget(CArt& image) const;

    ToolHost& host_;
    ToolSelection selection_;
    FloodFill fill_;
    FloodFill previewFill_;  // its own visit grid: the preview layer may differ in size mid-swap
    TextHistory textHistory_;
    DrawModes modes_;
};
