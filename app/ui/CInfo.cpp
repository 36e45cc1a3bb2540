/*
 * Draws a read-out that is worked out afresh on each draw: sizes, cells and colours are asked from
 * the canvas, the palette and the brush buttons, and only the RGB or HSV choice is stored here.
 * Commands go to the base console first and then to the switch in input(), whose options and help
 * cases run the same callbacks as the two buttons. Either callback may be empty, so both paths
 * test it before calling.
 */
#include "app/ui/CInfo.h"

#include <cmath>
#include <cstdlib>

#include "app/commands/CommandTable.h"
#include "app/ui/CApply.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CColors.h"
#include "app/ui/CMessage.h"
#include "app/ui/CSkinList.h"
#include "app/ui/PanelFrame.h"
#include "app/ui/ToolSelection.h"

CInfo::CInfo(XConsole* sidebar, CCanvas& canvas, CColors& colors, CApply& apply, Actions actions)
    : Console(sidebar, kWidth, kHeight, 0, 54), canvas_(canvas), colors_(colors), apply_(apply),
      actions_(std::move(actions)) {
    new COptionsButton(this, [this] {
        if (actions_.toggleOptions) actions_.toggleOptions();
    });
    new CCommandsButton(this, [this] {
        if (actions_.toggleHelp) actions_.toggleHelp();
    });
}

// A hidden panel declines every command. With an empty callback the command is declined too, not
// swallowed, so it stays available to others.
bool CInfo::input(const XCommand& command) {
    if (isHidden()) return false;
    if (Console::input(command)) return true;
    switch (command.id) {
        case Cmd::options:
            if (!actions_.toggleOptions) return false;
            actions_.toggleOptions();
            return true;
        case Cmd::help:
            if (!actions_.toggleHelp) return false;
            actions_.toggleHelp();
            return true;
        case Cmd::tog_rgb_hsv:
            rgb_ = !rgb_;
            CMessage::post(std::string("Color info: ") + (rgb_ ? "RGB" : "HSV"));
            return true;
        default:
            return false;
    }
}

std::string CInfo::sizeText() const {
    CArt& art = canvas_.art();
    const int tool = canvas_.tools().selection().tool();
    const bool boxTool = tool == ToolSelection::RECT || tool == ToolSelection::OVAL || tool == ToolSelection::COPY;
    if (boxTool && art.isDragging()) {
        // The drag started where the tool points, so a half-block box is measured in half cells.
        if (const auto mouse = canvas_.toolPointUnderPointer()) {
            // Both end cells count, hence the + 1: a drag from x 3 to x 5, or back from 5 to 3, is
            // 3 wide. With no tool point under the pointer the image size is shown instead.
            const XPoint start = art.lastDragCell;
            return std::to_string(std::abs(mouse->x - start.x) + 1) + "x" +
                   std::to_string(std::abs(mouse->y - start.y) + 1);
        }
    }
    return std::to_string(art.getWidth()) + "x" + std::to_string(art.getHeight());
}

std::string CInfo::cellText() const {
    const auto cell = canvas_.imageCellUnderPointer();
    if (!cell) return "-,-";
    return std::to_string(cell->x) + "," + std::to_string(cell->y);
}

// The first source that applies wins: palette entry, fore button, back button, image cell. The
// first three fill one side only, so the other row shows "-"; over nothing both stay absent.
CInfo::Pair CInfo::shownColors() const {
    Pair pair;
    XColor color;
    if (colors_.hoveredColor(color)) {
        pair.fore = color;
        return pair;
    }
    const Brush& brush = canvas_.brush();
    if (apply_.brushFore != nullptr && apply_.brushFore->isHovered() && !apply_.brushFore->isHidden()) {
        pair.fore = brush.fore;
        return pair;
    }
    if (apply_.brushBack != nullptr && apply_.brushBack->isHovered() && !apply_.brushBack->isHidden()) {
        pair.back = brush.back;
        return pair;
    }
    if (const auto cell = canvas_.imageCellUnderPointer()) {
        const CArt& art = canvas_.art();
        // Read from the active layer alone, so the values can differ from what other layers make
        // visible at that cell.
        const XCell& c = art.activeLayerConsole()->cells(cell->x, cell->y);
        pair.fore = c.fore;
        pair.back = c.back;
    }
    return pair;
}

std::string CInfo::valueText(const XColor& color, int channel) const {
    if (rgb_) {
        const int v = channel == 0 ? color.r : channel == 1 ? color.g : color.b;
        return std::to_string(v);
    }
    float h = 0, s = 0, v = 0;
    color.getHSV(h, s, v);
    // Hue is shown unscaled, while saturation and value are scaled by 100 and rounded: 0.456
    // becomes 46.
    const float value = channel == 0 ? h : (channel == 1 ? s : v) * 100.0f;
    return std::to_string(static_cast<int>(std::lround(value)));
}

void CInfo::draw() {
    if (isHidden()) return;
    const XColor back = CSkinList::color(SKIN_BACK);
    fillBack(back);
    clearGlyphs();
    drawPanelFrame(*this, "Info", 2);
    const XColor text = CSkinList::color(SKIN_TEXT);
    setForeColor(text);
    print(1, 1, sizeText());
    const std::string cell = cellText();
    // Right-aligned inside the frame: "12,7" has 4 characters, so it starts at 18 - 1 - 4 = 13 and
    // ends at column 16.
    print(kWidth - 1 - static_cast<int>(cell.size()), 1, cell);
    setForeColor(text.scaled(0.5f));
    print(1, 2, "Fore");
    print(1, 3, "Back");
    setForeColor(text);
    const Pair pair = shownColors();
    const std::optional<XColor> rows[2] = {pair.fore, pair.back};
    for (int row = 0; row < 2; ++row) {
        for (int channel = 0; channel < 3; ++channel) {
            const std::string value = rows[row] ? valueText(*rows[row], channel) : "-";
            // Last column of the value: 8, 12 or 16. A value of 255 in the first channel fills
            // columns 6 to 8, which leaves one blank before the next three-digit value.
            const int end = 8 + 4 * channel;
            print(end - static_cast<int>(value.size()) + 1, 2 + row, value);
        }
    }
    // The draw modes stand on the bottom line, left of the two buttons.
    const PaintSettings& paint = canvas_.settings().paint;
    if (paint.halfBlockMode) print(1, 4, "Half");
    if (const Symmetry s = symmetryFrom(paint.symmetryMode); s != Symmetry::Off) print(6, 4, std::string("Sym:") + symmetryBrief(s));
    Console::draw();
}
