#include "app/ui/PaintTools.h"

#include <algorithm>
#include <cstdlib>

#include "app/ui/ToolShapes.h"

void PaintTools::selectTool(int tool, const PaintSettings& settings) {
    if (selection_.select(tool) && tool == ToolSelection::PASTE) {
        copyBuffer_.applyFlip(selection_.option(ToolSelection::PASTE), true, settings.mirrors);
    }
}

void PaintTools::selectCopy(bool cut, const PaintSettings& settings) {
    selectTool(ToolSelection::COPY, settings);
    selection_.setOption(ToolSelection::COPY, cut ? 1 : 0);
}

void PaintTools::closeAction(EditedImage& image) {
    if (image.history().isCellActionPending()) image.history().actionComplete();
}

void PaintTools::endDrag() {
    host_.releaseInput();
    lastDragCell_ = XPoint{};
    host_.endTextEntry();
    host_.setCursorVisible(true);
}

bool PaintTools::press(EditedImage& image, const Brush& brush, XPoint cell) {
    const int tool = selection_.tool();
    if (image.isLayerLocked(image.activeLayer()) && tool != ToolSelection::COPY) {
        host_.showMessage("Layer " + std::to_string(image.activeLayer() + 1) + " locked");
        return false;
    }
    if (isDragging()) return true;  // one drag at a time; the press belongs to it
    const int layer = image.activeLayer();
    BrushTarget target{image.layer(layer), &image.history(), layer};
    switch (tool) {
        case ToolSelection::CELL:
            host_.captureInput();
            lastDragCell_ = cell;
            drawCell(brush, target, cell, selection_.option(ToolSelection::CELL) == 1);
            break;
        case ToolSelection::FILL:
            if (fill_.fill(brush, target, cell, selection_.option(ToolSelection::FILL) == 1)) closeAction(image);
            break;
        case ToolSelection::TEXT:
            host_.captureInput();
            lastDragCell_ = cell;
            host_.beginTextEntry();
            host_.setCursorVisible(false);
            break;
        case ToolSelection::PASTE: copyBuffer_.paste(image, cell, brush); break;
        default:  // Line, Rect, Oval, Copy: the shape is made on release
            host_.captureInput();
            lastDragCell_ = cell;
            break;
    }
    return true;
}

void PaintTools::dragStep(EditedImage& image, const Brush& brush, std::optional<XPoint> mouse) {
    if (!isDragging()) return;
    const int tool = selection_.tool();
    if (tool == ToolSelection::TEXT) return;
    if (!mouse) {
        if (tool == ToolSelection::CELL) closeAction(image);
        endDrag();
        return;
    }
    if (tool != ToolSelection::CELL || *mouse == lastDragCell_) return;
    const int layer = image.activeLayer();
    BrushTarget target{image.layer(layer), &image.history(), layer};
    dragCell(brush, target, lastDragCell_, *mouse, selection_.option(ToolSelection::CELL) == 1);
    lastDragCell_ = *mouse;
}

void PaintTools::release(EditedImage& image, const Brush& brush, std::optional<XPoint> mouse,
                         const PaintSettings& settings) {
    if (!isDragging()) return;
    const int tool = selection_.tool();
    if (tool == ToolSelection::TEXT) return;
    if (!mouse) {
        // Off the image the next drag step would end it the same way: nothing is drawn.
        if (tool == ToolSelection::CELL) closeAction(image);
        endDrag();
        return;
    }
    const XPoint s = lastDragCell_, e = *mouse;
    const int layer = image.activeLayer();
    BrushTarget target{image.layer(layer), &image.history(), layer};
    switch (tool) {
        case ToolSelection::LINE: drawLine(brush, target, s, e); break;
        case ToolSelection::RECT: drawRect(brush, target, s, e, selection_.option(ToolSelection::RECT) == 1); break;
        case ToolSelection::OVAL: {
            const auto [p, q] = ovalBox(s, e, settings.ovalFromCenter);
            drawOval(brush, target, p, q, selection_.option(ToolSelection::OVAL) == 1);
            break;
        }
        case ToolSelection::COPY:
            copyBuffer_.copy(image, s, e, selection_.option(ToolSelection::COPY) == 1,
                             selection_.option(ToolSelection::PASTE), settings.mirrors,
                             settings.defaultImageBackground);
            endDrag();
            return;
        default: break;
    }
    endDrag();
    closeAction(image);
}

void PaintTools::cancel() {
    if (!isDragging()) return;
    switch (selection_.tool()) {
        case ToolSelection::TEXT: textEscape(); break;
        case ToolSelection::LINE:
        case ToolSelection::RECT:
        case ToolSelection::OVAL:
        case ToolSelection::COPY: endDrag(); break;
        default: break;
    }
}

void PaintTools::textEnter(EditedImage& image, const Brush& brush, const std::string& text, bool ctrl, int offsetY,
                           int canvasHeight) {
    if (!isDragging() || selection_.tool() != ToolSelection::TEXT) return;
    const int layer = image.activeLayer();
    BrushTarget target{image.layer(layer), &image.history(), layer};
    if (writeText(brush, target, lastDragCell_, text)) closeAction(image);
    textHistory_.add(text);
    if (ctrl) {
        if (const auto below = textRowBelow(lastDragCell_, image.height(), offsetY, canvasHeight)) {
            lastDragCell_ = *below;
            host_.beginTextEntry();
            return;
        }
    }
    endDrag();
}

void PaintTools::textEscape() {
    if (!isDragging() || selection_.tool() != ToolSelection::TEXT) return;
    textHistory_.resetBrowse();
    endDrag();
}

ImageCell PaintTools::pickSource(const EditedImage& image, XPoint cell, bool ctrl) {
    if (!ctrl) return image.layer(image.activeLayer()).at(cell.x, cell.y);
    for (int i = image.layerCount() - 1; i >= 1; --i) {
        if (!image.isLayerHidden(i) && !image.layer(i).at(cell.x, cell.y).isTransparent()) {
            return image.layer(i).at(cell.x, cell.y);
        }
    }
    return image.layer(0).at(cell.x, cell.y);
}

PreviewExtras PaintTools::preview(ImageGrid& preview, const EditedImage& image, const Brush& brush,
                                  std::optional<XPoint> mouse, const PaintSettings& settings, bool modifiers,
                                  const std::string& entryText, int textCursor, std::uint32_t clock) {
    PreviewExtras extras;
    const int tool = selection_.tool();
    BrushTarget target{preview};
    if (tool == ToolSelection::TEXT) {
        if (!isDragging()) return extras;
        writeText(brush, target, lastDragCell_, entryText);
        const XPoint cursor{lastDragCell_.x + textCursor, lastDragCell_.y};
        if ((clock / 300) % 2 == 1 && target.contains(cursor)) extras.textCursor = cursor;
        return extras;
    }
    if (modifiers || !mouse || !target.contains(*mouse)) return extras;
    const XPoint m = *mouse, s = lastDragCell_;
    switch (tool) {
        case ToolSelection::CELL: drawCell(brush, target, m, selection_.option(ToolSelection::CELL) == 1); break;
        case ToolSelection::FILL: previewFill_.fill(brush, target, m, selection_.option(ToolSelection::FILL) == 1); break;
        case ToolSelection::PASTE: copyBuffer_.pasteEntry(0, target, m, brush); break;
        case ToolSelection::LINE:
            if (isDragging()) drawLine(brush, target, s, m);
            break;
        case ToolSelection::OVAL:
            if (isDragging()) {
                const auto [p, q] = ovalBox(s, m, settings.ovalFromCenter);
                drawOval(brush, target, p, q, selection_.option(ToolSelection::OVAL) == 1);
            }
            break;
        case ToolSelection::RECT:
        case ToolSelection::COPY: {
            if (!isDragging()) break;
            const bool copy = tool == ToolSelection::COPY;
            if (copy) {
                const XPoint lo{std::min(s.x, m.x), std::min(s.y, m.y)};
                extras.selectionFrame =
                    XRect{lo.x - 1, lo.y - 1, std::abs(m.x - s.x) + 3, std::abs(m.y - s.y) + 3};
            } else {
                drawRect(brush, target, s, m, selection_.option(ToolSelection::RECT) == 1);
            }
            if (settings.showRectDimensions) {
                extras.label = dimensionText(s, m);
                extras.labelX = dimensionLabelX(copy, std::min(s.x, m.x), m, static_cast<int>(extras.label->size()),
                                                image.width());
                extras.labelY = m.y;
            }
            break;
        }
        default: break;
    }
    return extras;
}
