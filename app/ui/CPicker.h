// CPicker: the full-window modal colour picker. It edits one colour, a brush colour, a palette entry
// (optionally recolouring the image on confirmation) or the configured default image background, through
// a two-dimensional field (CColorMatrix) and a slider (CSlider) over HSV and the H, S, V, R, G, B and
// hexadecimal fields of its controls column (CPickerControls), showing the new colour beside the old.
// The program controller opens it (open) and is told when it closes (setCloseHandler), so it can restore
// its command state; the picker itself only hides.
// Ownership: owns its children; a child of the root console, the size of the window, hidden until opened.
// Coordinates: base cells of the window; children in the picker's cells.
// Errors: none; typed values outside their ranges are ignored. Threading: main thread only.
#pragma once

#include <functional>

#include "app/ui/PickerModel.h"
#include "engine/Console.h"

struct PanelContext;
class CColorMatrix;
class CSlider;
class CPickerControls;

class CPicker : public Console {
public:
    static constexpr int kOriginBrushOrPalette = 43;  // brush colour boxes and the palette
    static constexpr int kOriginBackground = 4;       // the options menu's default image background
    static constexpr int kMatrixMargin = 14;          // columns right of the matrix: slider and controls

    CPicker(XConsole* root, PanelContext& context);

    // Starts editing: a palette entry (cell) or a brush colour (cell (-1,-1), fore or back) for origin 43,
    // the default image background for origin 4; other origins keep the colours as they were.
    void open(const XPoint& cell, bool fore, bool recolour, int origin);
    // Applies the new colour as the origin asks, then closes.
    void confirm();
    // Closes without a change.
    void cancel();
    void setCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }

    // Every control from the new colour (after a typed value or a mode change).
    void setControlsFromColor(const XColor& color);
    void setSliderMode(int mode);
    // A field is being typed into; buttons and commands then leave it alone.
    bool isEditing() const;

    void resize(int width, int height) override;
    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;

    // Fields, in their documented order.
    XColor oldColor;
    XColor newColor;
    XPoint paletteCell{-1, -1};
    bool fore = true;
    bool recolour = false;
    int origin = 0;
    PickerModel model;

    PanelContext& context() const { return context_; }
    CColorMatrix& matrix() { return *matrix_; }
    CSlider& slider() { return *slider_; }
    CPickerControls& controls() { return *controls_; }

private:
    void close();

    PanelContext& context_;

    CColorMatrix* matrix_;
    CSlider* slider_;
    CPickerControls* controls_;
    std::function<void()> onClose_;
};
