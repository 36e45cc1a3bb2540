/*
 * Turns presses, drags, releases and text entry into writes on the active layer, and draws the
 * same tools' previews into a separate grid. A press either acts at once (Fill, Paste) or starts a
 * drag by capturing input and storing the cell in the image's lastDragCell. dragStep(), release()
 * and the text calls work from that cell, and endDrag() gives the input back. Real and preview
 * writes both get their target from targetOn(), which fits the draw modes to the selected tool.
 */
#include "app/ui/PaintTools.h"

#include <algorithm>
#include <cstdlib>

#include "app/ui/ToolShapes.h"

bool PaintTools::addressesHalfCells() const {
    if (!modes_.halfBlocks) return false;
    const int tool = selection_.tool();
    return tool == ToolSelection::CELL || tool == ToolSelection::LINE || tool == ToolSelection::RECT ||
           tool == ToolSelection::OVAL || tool == ToolSelection::FILL;
}

BrushTarget PaintTools::targetOn(ImageLayer& grid, UndoHistory* history, int layer) const {
    BrushTarget t{grid, history, layer};
    t.modes = modes_;
    // Replaces the raw setting by the answer for the selected tool, so target.modes.halfBlocks
    // tells the unit of y: half rows when true, whole rows when false.
    t.modes.halfBlocks = addressesHalfCells();
    // A Copy selects and a Cut clears exactly the box dragged; neither is mirrored.
    if (selection_.tool() == ToolSelection::COPY) t.modes.symmetry = Symmetry::Off;
    return t;
}

BrushTarget PaintTools::activeTarget(CArt& image) const {
    return targetOn(image.activeLayerConsole()->cells, &image.history(), image.activeLayer);
}

void PaintTools::selectTool(CArt& image, int tool, const PaintSettings& settings) {
    // The flip uses the option as it stands after select(), so the selection must change first;
    // when select() returns false the buffer stays as it is.
    if (selection_.select(tool) && tool == ToolSelection::PASTE) {
        CopyBuffer::applyFlip(image, selection_.option(ToolSelection::PASTE), true, settings.mirrors);
    }
}

void PaintTools::selectCopy(CArt& image, bool cut, const PaintSettings& settings) {
    selectTool(image, ToolSelection::COPY, settings);
    // Set after selectTool(), so the option ends as 1 for Cut or 0 for Copy whatever select() did
    // to it.
    selection_.setOption(ToolSelection::COPY, cut ? 1 : 0);
}

void PaintTools::closeAction(CArt& image) {
    if (image.history().isCellActionPending()) image.history().actionComplete();
}

// Ends a drag of any tool, so it also closes the text entry and shows the cursor when the tool was
// not Text. Callers test isDragging() first and press() starts no second drag, which keeps
// releaseInput() paired with captureInput(). The start cell is lost here.
void PaintTools::endDrag(CArt& image) {
    image.selectionFrame->setHidden(true);
    image.dimensionLabel->setHidden(true);
    host_.releaseInput();
    image.lastDragCell = XPoint(-1, -1);
    host_.endTextEntry();
    host_.setCursorVisible(true);
}

bool PaintTools::press(CArt& image, const Brush& brush, XPoint cell) {
    const int tool = selection_.tool();
    if (image.isLayerLocked(image.activeLayer) && tool != ToolSelection::COPY) {
        host_.showMessage("Layer " + std::to_string(image.activeLayer + 1) + " locked");
        return false;
    }
    if (image.isDragging()) return true;  // one drag at a time; the press belongs to it
    BrushTarget target = activeTarget(image);
    switch (tool) {
        case ToolSelection::CELL:
            host_.captureInput();
            image.lastDragCell = cell;
            // The action stays open; release(), or dragStep() once the mouse is off the image,
            // closes it, so a whole stroke is one action.
            drawCell(brush, target, cell, selection_.option(ToolSelection::CELL) == 1);
            break;
        case ToolSelection::FILL:
            if (!target.contains(cell)) break;
            // Read before the fill overwrites it. The grid holds whole cells, so a half-cell y of
            // 7 reads row 3.
            image.fillOrigin = target.grid(cell.x, target.modes.halfBlocks ? cell.y / 2 : cell.y);
            if (fill_.fill(brush, target, cell, selection_.option(ToolSelection::FILL) == 1))
                closeAction(image);
            break;
        case ToolSelection::TEXT:
            // Text counts as a drag until its entry ends: lastDragCell keeps the cell where the
            // text starts, and moving or releasing the mouse does not change it.
            host_.captureInput();
            image.lastDragCell = cell;
            host_.beginTextEntry();
            host_.setCursorVisible(false);
            break;
        case ToolSelection::PASTE:
            CopyBuffer::paste(image, cell, brush, target.modes);
            break;
        default:  // Line, Rect, Oval, Copy: the shape is made on release
            host_.captureInput();
            image.lastDragCell = cell;
            break;
    }
    return true;
}

void PaintTools::dragStep(CArt& image, const Brush& brush, std::optional<XPoint> mouse) {
    if (!image.isDragging()) return;
    const int tool = selection_.tool();
    if (tool == ToolSelection::TEXT) return;
    if (!mouse) {
        // The part of the stroke already drawn is kept as one action; a shape has written nothing
        // yet and needs only endDrag().
        if (tool == ToolSelection::CELL) closeAction(image);
        endDrag(image);
        return;
    }
    if (tool != ToolSelection::CELL || *mouse == image.lastDragCell) return;
    BrushTarget target = activeTarget(image);
    // Takes both the previous and the current cell, because the mouse can cross several cells
    // between two steps.
    dragCell(brush, target, image.lastDragCell, *mouse, selection_.option(ToolSelection::CELL) == 1);
    image.lastDragCell = *mouse;
}

void PaintTools::release(CArt& image, const Brush& brush, std::optional<XPoint> mouse,
                         const PaintSettings& settings) {
    if (!image.isDragging()) return;
    const int tool = selection_.tool();
    if (tool == ToolSelection::TEXT) return;
    if (!mouse) {
        // Off the image the next drag step would end it the same way: nothing is drawn.
        if (tool == ToolSelection::CELL) closeAction(image);
        endDrag(image);
        return;
    }
    const XPoint s = image.lastDragCell, e = *mouse;
    BrushTarget target = activeTarget(image);
    switch (tool) {
        case ToolSelection::LINE:
            drawLine(brush, target, s, e);
            break;
        case ToolSelection::RECT:
            drawRect(brush, target, s, e, selection_.option(ToolSelection::RECT) == 1);
            break;
        case ToolSelection::OVAL: {
            const auto [p, q] = ovalBox(s, e, settings.ovalFromCenter);
            drawOval(brush, target, p, q, selection_.option(ToolSelection::OVAL) == 1);
            break;
        }
        case ToolSelection::COPY:
            CopyBuffer::copy(image, s, e, selection_.option(ToolSelection::COPY) == 1,
                             selection_.option(ToolSelection::PASTE), settings.mirrors,
                             settings.defaultImageBackground);
            endDrag(image);
            return;
        // Cell arrives here: press() and dragStep() have already written its cells, so only the
        // closing steps remain.
        default:
            break;
    }
    endDrag(image);
    closeAction(image);
}

void PaintTools::cancel(CArt& image) {
    if (!image.isDragging()) return;
    // Line, Rect, Oval and Copy write nothing before release(), so ending the drag is enough to
    // drop them. A Cell stroke is already on the layer and carries on until it is released.
    switch (selection_.tool()) {
        case ToolSelection::TEXT:
            textEscape(image);
            break;
        case ToolSelection::LINE:
        case ToolSelection::RECT:
        case ToolSelection::OVAL:
        case ToolSelection::COPY:
            endDrag(image);
            break;
        default:
            break;
    }
}

void PaintTools::textEnter(CArt& image, const Brush& brush, const std::string& text, bool ctrl, int offsetY,
                           int canvasHeight) {
    if (!image.isDragging() || selection_.tool() != ToolSelection::TEXT) return;
    BrushTarget target = activeTarget(image);
    if (writeText(brush, target, image.lastDragCell, text)) closeAction(image);
    textHistory_.add(text);
    if (ctrl) {
        // Continues the same drag one row down: input is still captured from the press, so
        // captureInput() must not run again. Without such a row Ctrl+Enter ends the entry as Enter
        // does.
        if (const auto below = textRowBelow(image.lastDragCell, image.getHeight(), offsetY, canvasHeight)) {
            image.lastDragCell = *below;
            host_.beginTextEntry();
            return;
        }
    }
    endDrag(image);
}

void PaintTools::textEscape(CArt& image) {
    if (!image.isDragging() || selection_.tool() != ToolSelection::TEXT) return;
    textHistory_.resetBrowse();
    endDrag(image);
}

XCell PaintTools::pickSource(const CArt& image, XPoint cell, bool ctrl) {
    if (!ctrl) return image.activeLayerConsole()->getCell(cell.x, cell.y);
    // Searches from the top layer down to index 1; index 0 is the fallback, returned even when
    // hidden or transparent. With three layers, index 2 hidden and index 1 transparent at this
    // cell, the answer comes from index 0.
    for (int i = image.layerCount() - 1; i >= 1; --i) {
        if (!image.isLayerHidden(i) && !isTransparent(image.layer(i)->getCell(cell.x, cell.y))) {
            return image.layer(i)->getCell(cell.x, cell.y);
        }
    }
    return image.layer(0)->getCell(cell.x, cell.y);
}

PreviewExtras PaintTools::preview(ImageLayer& preview, const CArt& image, const Brush& brush,
                                  std::optional<XPoint> mouse, const PaintSettings& settings, bool modifiers,
                                  const std::string& entryText, int textCursor, std::uint32_t clock) {
    PreviewExtras extras;
    const int tool = selection_.tool();
    // Without a history the preview leaves nothing to undo, while the modes stay those of the real
    // write.
    BrushTarget target = targetOn(preview, nullptr, 0);
    const XPoint s = image.lastDragCell;
    // A locked layer takes nothing from the drawing tools, so they preview nothing on it either; the
    // Copy tool only reads and keeps its frame.
    if (image.isLayerLocked(image.activeLayer) && tool != ToolSelection::COPY) return extras;
    if (tool == ToolSelection::TEXT) {
        if (!image.isDragging()) return extras;
        writeText(brush, target, s, entryText);
        const XPoint cursor{s.x + textCursor, s.y};
        // Blinks in a 600 ms cycle: absent at clock 0 to 299, present at 300 to 599.
        if ((clock / 300) % 2 == 1 && target.contains(cursor)) extras.textCursor = cursor;
        return extras;
    }
    // Tested after the Text branch, so held modifiers or a mouse off the image do not hide the
    // typed text.
    if (modifiers || !mouse || !target.contains(*mouse)) return extras;
    const XPoint m = *mouse;
    const bool dragging = image.isDragging();
    switch (tool) {
        case ToolSelection::CELL:
            drawCell(brush, target, m, selection_.option(ToolSelection::CELL) == 1);
            break;
        case ToolSelection::FILL:
            previewFill_.fill(brush, target, m, selection_.option(ToolSelection::FILL) == 1);
            break;
        case ToolSelection::PASTE:
            if (!image.copyBuffer.empty())
                CopyBuffer::pasteEntry(*image.copyBuffer.front(), target, m, brush);
            break;
        case ToolSelection::LINE:
            if (dragging) drawLine(brush, target, s, m);
            break;
        case ToolSelection::OVAL:
            if (dragging) {
                const auto [p, q] = ovalBox(s, m, settings.ovalFromCenter);
                drawOval(brush, target, p, q, selection_.option(ToolSelection::OVAL) == 1);
            }
            break;
        case ToolSelection::RECT:
        case ToolSelection::COPY: {
            if (!dragging) break;
            const bool copy = tool == ToolSelection::COPY;
            if (copy) {
                const XPoint lo{std::min(s.x, m.x), std::min(s.y, m.y)};
                // One cell of margin on each side: a drag from (5,4) to (2,6) covers 4 by 3 cells
                // from (2,4), so the frame starts at (1,3) and measures 6 by 5.
                extras.selectionFrame =
                    XRect{lo.x - 1, lo.y - 1, std::abs(m.x - s.x) + 3, std::abs(m.y - s.y) + 3};
            } else {
                drawRect(brush, target, s, m, selection_.option(ToolSelection::RECT) == 1);
            }
            if (settings.showRectDimensions) {
                extras.label = dimensionText(s, m);
                extras.labelX = dimensionLabelX(copy, std::min(s.x, m.x), m,
                                                static_cast<int>(extras.label->size()), image.getWidth());
                extras.labelY = target.modes.halfBlocks ? m.y / 2 : m.y;  // the label sits on cells
            }
            break;
        }
        default:
            break;
    }
    return extras;
}
