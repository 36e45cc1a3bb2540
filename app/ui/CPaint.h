// CPaint: the paint-mode sidebar, the container of the panels left of the canvas: the glyph panel
// (Font) and the palette panel at the top, then the Draw, Image, Tools, Apply, Layers and Info panels.
// The glyph and palette panels are made with the container; the others act on the canvas and are
// made once it exists (createPanels). Shown exactly in paint mode.
// Ownership: owns its panels; a child of the root console.
// Coordinates: base cells; 18 columns from row 1 down.
// Errors: as the panels. Threading: main thread only.
#pragma once

#include <functional>

#include "engine/Console.h"

struct PanelContext;
class CApply;
class CCanvas;
class CDraw;
class CFile;
class CFont;
class CInfo;
class CLayers;
class CPalette;
class CTools;

class CPaint : public Console {
public:
    static constexpr int kWidth = 18;

    // The panels borrow from the program through context, which outlives them.
    CPaint(XConsole* root, PanelContext& context, int height);

    // What the canvas panels borrow from the program.
    struct Hooks {
        std::function<void(int commandId)> sendCommand;  // the Image panel's buttons
        std::function<void(bool fore)> openBrushPicker;  // the Apply panel's brush colour buttons
        std::function<void()> toggleOptions;             // the Info panel's "O"; none: no options menu
        std::function<void()> toggleHelp;                // the Info panel's "?"
        std::function<bool()> ansiMode;
        std::function<bool()> selectedGlyphId;
    };
    // The panels that act on the canvas, in their order below the palette; once.
    void createPanels(CCanvas& canvas, const Hooks& hooks);

    CFont& font() const { return *font_; }
    CPalette& palette() const { return *palette_; }
    CDraw* drawPanel() const { return draw_; }
    CFile* file() const { return file_; }
    CTools* tools() const { return tools_; }
    CApply* apply() const { return apply_; }
    CLayers* layers() const { return layers_; }
    CInfo* info() const { return info_; }

    void draw() override;

private:
    PanelContext& context_;
    CFont* font_ = nullptr;
    CPalette* palette_ = nullptr;
    CDraw* draw_ = nullptr;
    CFile* file_ = nullptr;
    CTools* tools_ = nullptr;
    CApply* apply_ = nullptr;
    CLayers* layers_ = nullptr;
    CInfo* info_ = nullptr;
};
