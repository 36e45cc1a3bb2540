// CLayers and CLayer: the layers panel of the sidebar, one row per layer of the edited image (higher
// layers listed above lower ones), with select, move down / up, hide, lock and delete buttons per row
// and the "E" (extended mode) and "+" (new layer) buttons on its bottom row. Clicks and the layer
// commands run the layer operations with their undo records, each as one undo action.
// The image's hidden and locked flags are held by CArt; the rows show them and are brought in step with
// the image every fixed step (undo replay and image switches change the image directly).
// Owns its rows and buttons (subconsoles); borrows the edited image, which outlives it.
// Coordinates: panel cells; 18 x 6 (compact) or 18 x 11 (extended) at (0, 48) of the sidebar.
// Errors: none; operations that do not apply do nothing. Threading: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/document/CArt.h"
#include "app/ui/CPanelButton.h"
#include "app/ui/LayerOperations.h"
#include "engine/Console.h"

class CLayers;

// What a button of the panel does.
enum class LayerButtonRole { Select, MoveDown, MoveUp, Hide, Lock, Delete, Mode, New };

// One row: the buttons of one layer.
class CLayer : public Console {
public:
    CLayer(CLayers& panel, int index);
    void setIndex(int index);  // renumbers the select button
    int index() const { return index_; }
    // The row's own cells in the panel's colours: the places of hidden arrow buttons show the panel.
    void draw() override;

    CPanelButton* select;
    CPanelButton* moveDown;
    CPanelButton* moveUp;
    CPanelButton* hide;
    CPanelButton* lock;
    CPanelButton* remove;

private:
    int index_;
};

class CLayers : public Console {
public:
    using FrameDrawer = PanelFrameDrawer;  // none: the plain panel frame
    using Message = std::function<void(const std::string& text)>;

    CLayers(XConsole* sidebar, CArt& art, FrameDrawer frame, Message message);

    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;

    void setExtended(bool extended);
    bool extended() const { return extended_; }
    int visibleRows() const { return extended_ ? 9 : 4; }
    // One fresh row per layer (after an image switch).
    void rebuild();
    const std::vector<CLayer*>& rows() const { return rows_; }
    // Setting called when the info panel should hide (extended) or show (compact).
    void setInfoPanelShown(std::function<void(bool)> shown) { infoPanelShown_ = std::move(shown); }
    // The text the top frame shows at 3 cells from its right end, or "" for none.
    std::string activeMark() const;

    // A click on a button of a row (or of the panel: row none); carried out once the command has been
    // delivered, since it may delete the very row the button sits on.
    void clicked(LayerButtonRole role, const CLayer* row);

private:
    struct Pending {
        LayerButtonRole role;
        int row;
    };
    int rowOf(const XConsole& row) const;
    void run(const Pending& pending);
    void sync();
    void placeRows();

    CArt& art_;
    LayerOperations ops_;
    FrameDrawer frame_;
    Message message_;
    std::function<void(bool)> infoPanelShown_;
    bool extended_ = false;
    std::vector<CLayer*> rows_;
    CPanelButton* modeButton_ = nullptr;
    CPanelButton* newButton_ = nullptr;
    std::vector<Pending> pending_;
};
