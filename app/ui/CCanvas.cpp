/*
 * Shows the image in a scrolling view and turns commands into scrolling, colour steps, tool
 * strokes and colour picks. input() offers a command to the image-command service, the view
 * commands, the child consoles, the colour commands and the tool commands in that order, and stops
 * at the first that takes it. update() carries a drag scroll or a stroke along with the pointer,
 * and draw() paints the surround before it composes the visible part of the layers into the
 * image's cells. Brush, settings and tool state are shared by these paths, so syncModes() runs
 * before the tools are asked to act or preview.
 */
#include "app/ui/CCanvas.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/ui/CanvasView.h"
#include "app/ui/LayerOperations.h"
#include "app/ui/ToolShapes.h"
#include "app/ui/UndoMessage.h"
#include "engine/CTextButton.h"
#include "engine/XCommandMgr.h"
#include "engine/XCursor.h"
#include "engine/XEngine.h"
#include "engine/XFonts.h"
#include "engine/XSystemClipboard.h"

namespace {

constexpr int kCanvasZLevel = 1;
// Skin slots the canvas draws with.
constexpr int kSlotCanvasFore = 8, kSlotCanvasBack = 9, kSlotGrid = 10, kSlotMarkFore = 11,
              kSlotMarkBack = 12, kSlotCheckA = 13, kSlotCheckB = 14, kSlotCheckAltA = 15,
              kSlotCheckAltB = 16;
constexpr std::uint32_t kHighlightPeriod = 1500;  // ms of the triangle wave of the usage highlight
// How far the uncovered cells' checkerboard moves from the surround colour towards the canvas text colour.
constexpr float kUncoveredTint = 0.07f;

// Without an engine the time stays 0, which holds the usage highlight at the start of its wave.
std::uint32_t clockNow() { return XEngine::instance() != nullptr ? XEngine::instance()->now() : 0; }

bool modifierHeld() {
    const XCommandMgr* mgr = XCommandMgr::instance();
    return mgr != nullptr && (mgr->shift() || mgr->alt());
}

bool altHeld() {
    const XCommandMgr* mgr = XCommandMgr::instance();
    return mgr != nullptr && mgr->alt();
}

// The step a canvas_* shift command moves the image by; none for other commands.
std::optional<XPoint> imageMove(int id, int rate) {
    // The image moves against the named direction, so the view seems to travel that way: canvas_n
    // gives (0, 1), the image goes down one row and the rows above it come into view. Only the
    // canvas_image_* commands use the rate.
    switch (id) {
        case Cmd::canvas_n: return XPoint(0, 1);
        case Cmd::canvas_ne: return XPoint(-1, 1);
        case Cmd::canvas_e: return XPoint(-1, 0);
        case Cmd::canvas_se: return XPoint(-1, -1);
        case Cmd::canvas_s: return XPoint(0, -1);
        case Cmd::canvas_sw: return XPoint(1, -1);
        case Cmd::canvas_w: return XPoint(1, 0);
        case Cmd::canvas_nw: return XPoint(1, 1);
        case Cmd::canvas_image_plus: return XPoint(0, -rate);
        case Cmd::canvas_image_minus: return XPoint(0, rate);
        default: return std::nullopt;
    }
}

// The tool a mode_* command selects (copy and cut aside); none for other commands.
std::optional<int> toolOf(int id) {
    switch (id) {
        case Cmd::mode_cell: return ToolSelection::CELL;
        case Cmd::mode_line: return ToolSelection::LINE;
        case Cmd::mode_rect: return ToolSelection::RECT;
        case Cmd::mode_oval: return ToolSelection::OVAL;
        case Cmd::mode_fill: return ToolSelection::FILL;
        case Cmd::mode_text: return ToolSelection::TEXT;
        case Cmd::mode_paste: return ToolSelection::PASTE;
        default: return std::nullopt;
    }
}

// A weight of 0 gives a and 1 gives b; fractions are cut off, so 100 and 201 at 0.5 give 150.
// Nothing is clamped here, so callers keep w within 0..1.
XColor blend(const XColor& a, const XColor& b, float w) {
    const auto mix = [w](int x, int y) {
        return static_cast<int>(static_cast<float>(x) + static_cast<float>(y - x) * w);
    };
    return XColor(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

}  // namespace

// tools_ gets a reference to the canvas before the body below has created art_ and textInput_, so
// the constructor of tools_ must not reach for either through it.
CCanvas::CCanvas(XConsole* root, int width, int height, const DocumentSettings& documentSettings,
                 std::uint32_t now, CanvasServices services)
    : Console(root, width, height, kSidebarWidth, 0, 0, false, kCanvasZLevel),
      documentSettings_(&documentSettings),
      services_(std::move(services)),
      tools_(*this) {
    // Without the program's own services the engine's cursor and the buttons' skin source serve.
    if (!services_.pointerCell) {
        services_.pointerCell = []() -> std::optional<XPoint> {
            if (XCursor* cursor = XCursor::instance()) return cursor->cellPosition();
            return std::nullopt;
        };
    }
    if (!services_.setCursorVisible) {
        services_.setCursorVisible = [](bool visible) {
            if (XCursor* cursor = XCursor::instance()) cursor->setHidden(!visible);
        };
    }
    // toolPointAt() and cancelOrPick() call this service without testing it, so it must be set to
    // something callable; without a cursor it answers row 0 of height 0.
    if (!services_.pointerRowInCell) {
        services_.pointerRowInCell = []() -> std::pair<int, int> {
            if (const XCursor* cursor = XCursor::instance())
                return {cursor->pixelInCell().y, cursor->cellSize().y};
            return {0, 0};
        };
    }
    if (!services_.skinColor) services_.skinColor = CTextButton::skinColor;
    // The image is usually larger than the view and scrolled past its edges; the panels beside the
    // view lie in lower z-levels, so only the clip keeps the image's outer cells off them.
    clipsSubconsoles = true;
    art_ = new CArt(this, documentSettings, now);
    art_->setComposedByView(true);  // composeArt() composes the visible part, the only part shown
    // The first callback ends an entry, by escape or with the text and whether it was confirmed
    // with Ctrl. The second walks the text history.
    textInput_ = new CTextInput(
        this, 0, 0, 1, 0, true, false,
        [this](bool cancelled) {
            if (cancelled) {
                textEscaped();
            } else {
                textEntered(textInput_->getText(),
                            textInput_->getState() == CTextInput::STATE_CTRL_CONFIRMED);
            }
        },
        [this](bool up) {
            // Going up leaves the field as typed when previous() returns false; going down puts
            // the entry back into the field whatever next() finds.
            std::string entry = textInput_->getText();
            if (up) {
                if (!tools_.textHistory().previous(entry)) return;
            } else {
                tools_.textHistory().next(entry);
            }
            textInput_->setText(entry);
        });
}

XColor CCanvas::skin(int slot) const { return services_.skinColor ? services_.skinColor(slot) : colorBlack; }

void CCanvas::showMessage(const std::string& text) {
    if (services_.message) services_.message(text);
}

void CCanvas::setCursorVisible(bool visible) {
    if (services_.setCursorVisible) services_.setCursorVisible(visible);
}

// The command state is pushed before everything is disabled, so that releaseInput() can bring back
// the state from before the capture. Each capture needs exactly one release, or the state stack
// gets out of step.
void CCanvas::captureInput() {
    if (XCommandMgr* mgr = XCommandMgr::instance()) {
        mgr->pushState();
        mgr->disableAll(true);
    }
}

void CCanvas::releaseInput() {
    if (XCommandMgr* mgr = XCommandMgr::instance()) mgr->popState();
}

void CCanvas::beginTextEntry() {
    textInput_->reset();
    textInput_->activate();
    if (XCommandMgr* mgr = XCommandMgr::instance()) {
        mgr->setActiveTextInput(textInput_);
        mgr->setTextInputMode(true);
    }
}

void CCanvas::endTextEntry() {
    if (XCommandMgr* mgr = XCommandMgr::instance()) {
        // Another field may have become the active one in the meantime; it is not unhooked here.
        if (mgr->activeTextInput() == textInput_) mgr->setActiveTextInput(nullptr);
        mgr->setTextInputMode(false);
    }
    textInput_->reset();
    textInput_->state = CTextInput::STATE_IDLE;
}

// The result is a cell of the view, valid beside the image too, which lets a drag scroll go on
// while the pointer is over the surround.
std::optional<XPoint> CCanvas::canvasCellUnderPointer() const {
    if (!services_.pointerCell) return std::nullopt;
    const auto base = services_.pointerCell();
    if (!base) return std::nullopt;
    const XPoint local = screenToLocal(*base);
    if (!contains(local.x, local.y)) return std::nullopt;
    return local;
}

std::optional<XPoint> CCanvas::imageCellAt(XPoint base) const {
    const XPoint local = art_->screenToLocal(base);
    const XPoint canvasCell = screenToLocal(base);
    // Both tests are needed: a scrolled image reaches beyond the view, so without the first one a
    // pointer over a neighbouring panel would address an image cell that is not shown there. With
    // the image at offset (-10, 0), the view's cell (0, 0) is image cell (10, 0).
    if (!contains(canvasCell.x, canvasCell.y) || !art_->contains(local.x, local.y)) return std::nullopt;
    return local;
}

std::optional<XPoint> CCanvas::imageCellUnderPointer() const {
    if (!services_.pointerCell) return std::nullopt;
    const auto base = services_.pointerCell();
    return base ? imageCellAt(*base) : std::nullopt;
}

// For a tool that addresses half cells the point is no longer a cell position: the parity of its y
// tells the half. Use imageCellAt() where cells are to be indexed.
std::optional<XPoint> CCanvas::toolPointAt(XPoint base) const {
    const auto cell = imageCellAt(base);
    if (!cell || !tools_.addressesHalfCells()) return cell;
    const auto [row, height] = services_.pointerRowInCell();
    return halfCellAt(*cell, row, height);
}

std::optional<XPoint> CCanvas::toolPointUnderPointer() const {
    if (!services_.pointerCell) return std::nullopt;
    const auto base = services_.pointerCell();
    return base ? toolPointAt(*base) : std::nullopt;
}

// Built afresh on each call, so a changed setting or font set counts at once. The mirrors are
// filled in before halfBlockGlyphs() reads them; without fonts they keep their default.
DrawModes CCanvas::drawModes() const {
    DrawModes modes;
    modes.halfBlocks = settings_.paint.halfBlockMode;
    modes.symmetry = symmetryFrom(settings_.paint.symmetryMode);
    if (const XFonts* fonts = XFonts::instance()) modes.mirrors = fonts->currentSet();
    modes.glyphs = halfBlockGlyphs(modes.mirrors);
    return modes;
}

void CCanvas::textEntered(const std::string& text, bool ctrl) {
    tools_.textEnter(*art_, brush_, text, ctrl, art_->getOffset().y, getHeight());
}

// Scrolling by commands and by dragging both pass through movedOffset(), which gets the image and
// view sizes, while canvas_resloc and canvas_center set the offset directly.
void CCanvas::moveImage(XPoint delta) {
    const XPoint moved = movedOffset(art_->getOffset(), delta, {art_->getWidth(), art_->getHeight()},
                                     {getWidth(), getHeight()});
    art_->moveTo(moved.x, moved.y);
}

bool CCanvas::input(const XCommand& command) {
    if (isHidden()) return false;
    syncModes();
    if (services_.imageCommand && services_.imageCommand(command)) return true;
    // View commands go ahead of the child consoles and the tools, so in drag mode a button press
    // inside the view sets the scroll anchor and starts no stroke.
    if (handleCanvasCommand(command)) return true;
    if (Console::input(command)) return true;
    return handleColorCommand(command) || handleToolCommand(command);
}

bool CCanvas::handleColorCommand(const XCommand& command) {
    const int id = command.id;
    switch (id) {
        case Cmd::canvas_hsv_h:
        case Cmd::canvas_hsv_s:
        case Cmd::canvas_hsv_v: {
            const int mode = id == Cmd::canvas_hsv_h ? 1 : id == Cmd::canvas_hsv_s ? 2 : 3;
            // Repeating a component's command switches back to 0, stepping through the palette:
            // canvas_hsv_s sets 2, a second one sets 0, while canvas_hsv_v in between would set 3.
            art_->colorShiftMode = art_->colorShiftMode == mode ? 0 : mode;
            return true;
        }
        case Cmd::pixel_coord:
            copyPixelCoord();
            return true;
        case Cmd::canvas_fgd_p:
        case Cmd::canvas_fgd_n:
        case Cmd::canvas_bkg_p:
        case Cmd::canvas_bkg_n:
            break;
        default:
            return false;
    }
    const bool foreCommand = id == Cmd::canvas_fgd_p || id == Cmd::canvas_fgd_n;
    const auto cell = imageCellUnderPointer();
    if (!cell) return false;
    // The lock is tested before the cell is touched, so a locked layer gets neither a new colour
    // nor an undo entry.
    if (art_->isLayerLocked(art_->activeLayer)) {
        showMessage("Layer " + std::to_string(art_->activeLayer + 1) + " locked");
        return false;
    }
    const bool up = id == Cmd::canvas_fgd_n || id == Cmd::canvas_bkg_n;
    XCell& target = art_->activeLayerConsole()->cells(cell->x, cell->y);
    const XColor k = foreCommand ? target.fore : target.back;
    std::optional<XColor> n;
    const bool palette = art_->colorShiftMode == 0;
    if (palette) {
        if (services_.paletteStep) n = services_.paletteStep(k, up);
        // A palette that offers no next colour still takes the command; cell, brush and history
        // stay as they are.
        if (!n) return true;
    } else {
        n = shiftedColor(k, art_->colorShiftMode, up, settings_.shift);
        // A shift that yields the same colour is reported and ends here, so it leaves no empty
        // step in the undo history.
        if (*n == k) {
            showMessage(foreCommand ? "Foreground unchanged" : "Background unchanged");
            return true;
        }
    }
    // The history must receive the cell while it still holds its old colour, because target refers
    // to the layer's own cell and the next statement overwrites it. The brush takes the new colour
    // as well, so painting goes on with it.
    art_->history().actionChangedCell({*cell, target, art_->activeLayer});
    (foreCommand ? target.fore : target.back) = *n;
    (foreCommand ? brush_.fore : brush_.back) = *n;
    if (services_.brushColorSet) services_.brushColorSet(foreCommand, palette);
    art_->history().actionComplete();
    return true;
}

void CCanvas::copyPixelCoord() {
    const auto cell = imageCellUnderPointer();
    if (!cell) {
        showMessage("Cursor not hovering over art");
        return;
    }
    const XFonts* fonts = XFonts::instance();
    const std::string text = pixelCoordText(*cell, fonts != nullptr ? fonts->glyphWidth() : 0,
                                            fonts != nullptr ? fonts->glyphHeight() : 0);
    XSystemClipboard* clipboard = XSystemClipboard::instance();
    if (clipboard != nullptr && clipboard->putText(text)) {
        showMessage("Pixel coord copied to clipboard: " + text);
    } else {
        showMessage("Unable to load clipboard");
    }
}

// A stroke under way is finished without a point, since the pointer may no longer be over the
// image. The text tool is left out, so losing the focus does not release it. A drag scroll ends in
// either case.
void CCanvas::focusLost() {
    if (art_->isDragging() && tools_.selection().tool() != ToolSelection::TEXT)
        tools_.release(*art_, brush_, std::nullopt, settings_.paint);
    endDragMode();
}

void CCanvas::endDragMode() {
    // This guard pairs the release with the capture made by drag_start: both focusLost() and
    // drag_stop come here, and a second release would pop a command state that drag mode never
    // pushed.
    if (!dragMode_) return;
    releaseInput();
    dragMode_ = false;
    dragAnchor_ = XPoint(-1, -1);
    setCursorVisible(true);
}

bool CCanvas::handleCanvasCommand(const XCommand& command) {
    const int id = command.id;
    // In drag mode the button only grabs and lets go of the image. An anchor x of -1 means that
    // nothing is held; the release clears just x, the part update() and composeArt() test. The
    // anchor is a view cell, because image cells move along with the image.
    if (dragMode_ && (id == Cmd::lmb || id == Cmd::lmb_released)) {
        if (id == Cmd::lmb_released) {
            dragAnchor_.x = -1;
            return true;
        }
        const XPoint local = screenToLocal({command.x, command.y});
        if (!contains(local.x, local.y)) return false;
        dragAnchor_ = local;
        return true;
    }
    // The lower limit of 1 keeps a rate of 0 from stopping the scroll commands and a negative one
    // from reversing them.
    if (const auto delta = imageMove(id, std::max(1, settings_.canvasScrollRate.get()))) {
        moveImage(*delta);
        return true;
    }
    switch (id) {
        case Cmd::drag_start:
            // Refused while a stroke is in progress, so that the pointer does not scroll the image
            // and draw on it at the same time.
            if (dragMode_ || art_->isDragging()) return false;
            captureInput();
            dragMode_ = true;
            setCursorVisible(false);
            return true;
        case Cmd::drag_stop:
            if (!dragMode_) return false;
            endDragMode();
            return true;
        case Cmd::canvas_resloc:
            art_->moveTo(0, 0);
            return true;
        case Cmd::canvas_center: {
            const XPoint c = centredOffset({art_->getWidth(), art_->getHeight()}, {getWidth(), getHeight()});
            art_->moveTo(c.x, c.y);
            return true;
        }
        case Cmd::layer_prev:
        case Cmd::layer_next:
            // With the sidebar hidden the command is taken but does nothing, so the active layer
            // does not change out of sight.
            if (services_.sidebarShown && services_.sidebarShown()) {
                art_->history().beginAction();
                LayerOperations(*art_).activate(art_->activeLayer + (id == Cmd::layer_next ? 1 : -1), true,
                                                false);
            }
            return true;
        case Cmd::browse_scrolu:
        case Cmd::browse_scrold:
            // Without a shown browser the command is declined and goes on to the later handlers in
            // input().
            if (!services_.browserShown || !services_.browserShown() || !services_.scrollBrowser) {
                return false;
            }
            // The same direction as the wheel over the browser list itself.
            services_.scrollBrowser(id == Cmd::browse_scrolu ? 1 : -1);
            return true;
        default:
            return false;
    }
}

// The font set and the image background are refreshed before the command is looked at, since
// selecting a tool already uses these settings. Commands that need no position are handled first;
// what remains needs the pointer's cell.
bool CCanvas::handleToolCommand(const XCommand& command) {
    const int id = command.id;
    PaintSettings& paint = settings_.paint;
    // Flipped pastes mirror glyphs through the font set in use now.
    if (const XFonts* fonts = XFonts::instance()) paint.mirrors.font = fonts->currentSet();
    // Cut leaves layer 1 in the configured image background, which the document settings carry.
    paint.defaultImageBackground = documentSettings_->defaultImageBackground;
    if (const auto tool = toolOf(id)) {
        tools_.selectTool(*art_, *tool, paint);
        return true;
    }
    switch (id) {
        case Cmd::mode_copy:
        case Cmd::mode_cut:
            tools_.selectCopy(*art_, id == Cmd::mode_cut, paint);
            return true;
        case Cmd::undo:
        case Cmd::redo: {
            const bool redo = id == Cmd::redo;
            // The action is looked up before it is undone or redone, because afterwards the
            // history's next action is a different one. The message is built after the change and
            // so describes the image as it is now.
            const UndoHistory::ActionView next = art_->history().nextAction(redo);
            if (redo) {
                art_->history().redo(*art_);
            } else {
                art_->history().undo(*art_);
            }
            showMessage(undoMessage(next, *art_, redo));
            return true;
        }
        case Cmd::tog_grid:
            grid_ = !grid_;
            return true;
        case Cmd::tog_halfblock:
            paint.halfBlockMode = !paint.halfBlockMode;
            showMessage(paint.halfBlockMode ? "Half-block mode on" : "Half-block mode off");
            return true;
        case Cmd::cycle_symmetry:
            // Steps by one and wraps to 0 after kSymmetryCount - 1.
            paint.symmetryMode = (static_cast<int>(symmetryFrom(paint.symmetryMode)) + 1) % kSymmetryCount;
            showMessage(std::string("Symmetry: ") + symmetryName(symmetryFrom(paint.symmetryMode)));
            return true;
        case Cmd::tog_rectdim:
            paint.showRectDimensions = !paint.showRectDimensions;
            return true;
        case Cmd::tog_grid_over:
            settings_.canvasGridOverlay = !settings_.canvasGridOverlay;
            return true;
        case Cmd::canvas_grid_plus:
        case Cmd::canvas_grid_minus:
            // The resolution does not go below 1: from 2 the minus command gives 1, and at 1 it is
            // taken without effect, not even switching the grid on. A step that does change it
            // also shows the grid.
            if (id == Cmd::canvas_grid_minus && settings_.canvasGridResolution < 2) return true;
            grid_ = true;
            settings_.canvasGridResolution += id == Cmd::canvas_grid_plus ? 1 : -1;
            showMessage("Grid resolution: " + std::to_string(settings_.canvasGridResolution.get()));
            return true;
        case Cmd::canvas_trans:
            art_->explicitTransparency = !art_->explicitTransparency;
            showMessage(art_->explicitTransparency ? "Explicit transparency on"
                                                   : "Explicit transparency off");
            return true;
        case Cmd::canvas_transX:
            // The second colour set matters only while explicit transparency is shown; otherwise
            // the command is left for others.
            if (!art_->explicitTransparency) return false;
            settings_.explicitTransparentAlternate = !settings_.explicitTransparentAlternate;
            showMessage(settings_.explicitTransparentAlternate ? "Using transparency color set 2"
                                                               : "Using transparency color set 1");
            return true;
        case Cmd::canvas_clip_plus:
            showMessage(CopyBuffer::depthUp(*art_));
            return true;
        case Cmd::canvas_clip_minus:
            showMessage(CopyBuffer::depthDown(*art_));
            return true;
        case Cmd::esc:
        case Cmd::rmb:
        case Cmd::ctrl_rmb:
            return cancelOrPick(command);
        default:
            break;
    }
    // From here on the command's x and y are read as the pointer position, which rules out keys.
    // Drag mode is ruled out so that its button presses do not draw.
    if (command.isKey() || dragMode_) return false;
    // toolPointAt() asks the tools whether they address half cells, so the modes must be up to
    // date before it.
    syncModes();
    const auto cell = toolPointAt({command.x, command.y});
    if (id == Cmd::lmb) {
        if (!cell) return false;
        return tools_.press(*art_, brush_, *cell);
    }
    if (id == Cmd::lmb_released) {
        // A release without a stroke, such as one whose press was outside the image, is not taken.
        // With a stroke the release is passed on even when the pointer has left the image and cell
        // is empty, so the stroke still ends.
        if (!art_->isDragging()) return false;
        tools_.release(*art_, brush_, cell, paint);
        return true;
    }
    return false;
}

// During a stroke all three commands cancel it and pick nothing. Otherwise Escape is taken without
// effect, and the right button picks from the cell under the pointer.
bool CCanvas::cancelOrPick(const XCommand& command) {
    if (art_->isDragging()) {
        tools_.cancel(*art_);
        return true;
    }
    if (command.id == Cmd::esc) return true;
    const auto cell = imageCellAt({command.x, command.y});
    if (!cell) return false;
    const XCell picked = PaintTools::pickSource(*art_, *cell, command.id == Cmd::ctrl_rmb);
    if (settings_.paint.halfBlockMode) {
        // Half-block drawing paints in the fore colour alone, so the pick takes the half's colour.
        const auto [row, height] = services_.pointerRowInCell();
        const XPoint half = halfCellAt(*cell, row, height);
        brush_.fore = halfColor(picked, half.y % 2 == 1, drawModes().glyphs);
        if (services_.brushColorSet) services_.brushColorSet(true, true);
        return true;
    }
    // Only the parts the brush applies are replaced, so a brush that paints just the fore colour
    // keeps its glyph and back colour. The half-block pick above ignores these flags.
    if (brush_.applyGlyph) {
        brush_.glyph = picked.glyph;
        if (services_.glyphPicked) services_.glyphPicked(picked.glyph);
    }
    if (brush_.applyFore) brush_.fore = picked.fore;
    if (brush_.applyBack) brush_.back = picked.back;
    // Reported once both colours are in place, so a listener that reads the brush finds the
    // finished pick.
    if (services_.brushColorSet) {
        if (brush_.applyFore) services_.brushColorSet(true, true);
        if (brush_.applyBack) services_.brushColorSet(false, true);
    }
    return true;
}

void CCanvas::update() {
    if (isHidden()) return;
    Console::update();
    // Moves the image by the pointer's way since the last step and lets the anchor follow: anchor
    // (10, 5) and pointer (12, 4) move it by (2, -1). While the pointer is outside the view the
    // anchor waits, and on its return the whole distance is made up in one step.
    if (dragMode_ && dragAnchor_.x != -1) {
        if (const auto mouse = canvasCellUnderPointer(); mouse && *mouse != dragAnchor_) {
            moveImage(*mouse - dragAnchor_);
            dragAnchor_ = *mouse;
        }
    }
    if (art_->isDragging()) {
        syncModes();
        // The point is empty while the pointer is off the image; the step is passed on all the
        // same and the tool decides what to do with it.
        tools_.dragStep(*art_, brush_, toolPointUnderPointer());
    }
}

// The frame lies one cell outside the image, in the canvas's own cells, and put() drops what falls
// outside the view. With the image at offset (0, 0) the top row and the left column are at -1 and
// do not show.
void CCanvas::drawBorder() {
    const XPoint o = art_->getOffset();
    const int w = art_->getWidth(), h = art_->getHeight();
    const auto put = [this](int x, int y, int g) {
        if (contains(x, y)) setGlyph(x, y, g);
    };
    for (int x = 0; x < w; ++x) {
        put(o.x + x, o.y - 1, 220);
        put(o.x + x, o.y + h, 223);
    }
    for (int y = 0; y < h; ++y) {
        put(o.x - 1, o.y + y, 222);
        put(o.x + w, o.y + y, 221);
    }
    put(o.x - 1, o.y - 1, 92);
    put(o.x + w, o.y - 1, 47);
    put(o.x - 1, o.y + h, 47);
    put(o.x + w, o.y + h, 92);
}

void CCanvas::draw() {
    if (isHidden()) return;
    const XColor fore = skin(kSlotCanvasFore), back = skin(kSlotCanvasBack);
    // The whole view is repainted each time, which removes the frame drawn at an earlier offset;
    // the frame therefore has to come after this loop.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        XCell& c = cells.at(i);
        c.setGlyph(32);
        c.fore = fore;
        c.back = back;
    }
    drawBorder();
    Console::draw();  // CArt leaves its cells to the composition below
    composeArt();
}

// Marks the cells whose x and y are both multiples of the resolution: with 4 these are (0, 0), (4,
// 0), (0, 4) and so on. The positions are image cells, so the grid scrolls with the image. The
// back colour is left alone and shows what lies beneath.
void CCanvas::putGrid(const XRect& visible) {
    const int res = std::max(1, settings_.canvasGridResolution.get());
    const XColor fore = skin(kSlotGrid);
    for (int x = visible.x; x < visible.x + visible.width; ++x) {
        if (x % res != 0) continue;
        for (int y = visible.y; y < visible.y + visible.height; ++y) {
            if (y % res != 0) continue;
            XCell& c = art_->cells(x, y);
            c.setGlyph(settings_.canvasGridGlyph);
            c.fore = fore;
        }
    }
}

void CCanvas::composeArt() {
    CArt& art = *art_;
    const XPoint o = art.getOffset();
    // The visible part in image cells: a view 60 wide over an image 100 wide at offset -30 gives
    // columns 30 up to, but not including, 90. Only these cells are composed; those outside keep
    // what an earlier composition left.
    const int x0 = std::max(0, -o.x), y0 = std::max(0, -o.y);
    const int x1 = std::min(art.getWidth(), getWidth() - o.x),
              y1 = std::min(art.getHeight(), getHeight() - o.y);
    if (x1 <= x0 || y1 <= y0) return;
    const XRect visible(x0, y0, x1 - x0, y1 - y0);
    // Cells no visible layer covers keep the key colour through the composition and are shown as a
    // faint checkerboard at the end, so the image's extent shows against the surround.
    const XCell blank = blankImageCell(colorKey);
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) art.cells(x, y) = blank;
    }
    // A grid that is not an overlay is laid before the layers, so their opaque cells cover it.
    if (grid_ && !settings_.canvasGridOverlay) putGrid(visible);

    syncModes();
    const auto mouse = imageCellUnderPointer();
    const auto toolPoint = toolPointUnderPointer();
    // A paste reaches layers below the active one only with a depth above 1 and more than one
    // copied entry; Shift or Alt suppresses this part of the preview. mouse is included in the
    // test, which is why it can be dereferenced further down.
    const bool depthPreview = tools_.selection().tool() == ToolSelection::PASTE && art.copyLayerDepth > 1 &&
                              art.copyBuffer.size() > 1 && mouse.has_value() && !modifierHeld();
    XConsole& preview = *art.previewConsole;
    // Layers are composed in index order, so a higher index covers a lower one.
    for (int i = 0; i < art.layerCount(); ++i) {
        if (art.isLayerHidden(i)) continue;
        XConsole& layer = *art.layer(i);
        if (i == art.activeLayer) {
            for (int x = x0; x < x1; ++x) {
                // The active layer is copied and the tool preview, text cursor and highlight are
                // drawn into the copy, so the layer itself never holds unfinished work.
                for (int y = y0; y < y1; ++y) preview.cells(x, y) = layer.cells(x, y);
            }
            const auto extras =
                tools_.preview(preview.cells, art, brush_, toolPoint, settings_.paint, modifierHeld(),
                               textInput_->getText(), textInput_->getCursor(), clockNow());
            if (extras.selectionFrame) {
                const XRect f = *extras.selectionFrame;
                // The console gets its new size before drawFrame() runs, so that the frame is
                // drawn for the current selection.
                art.selectionFrame->resize(f.width, f.height);
                art.selectionFrame->moveTo(f.x, f.y);
                art.selectionFrame->makeTransparent();
                art.selectionFrame->drawFrame(skin(kSlotMarkFore), skin(kSlotMarkBack), 218, 191, 192, 217,
                                              179, 179, 196, 196);
                art.selectionFrame->setHidden(false);
            }
            if (extras.label) {
                XConsole& label = *art.dimensionLabel;
                label.resize(static_cast<int>(extras.label->size()), 1);
                label.setForeColor(skin(kSlotMarkFore));
                label.setBackColor(skin(kSlotMarkBack));
                label.fillBack(skin(kSlotMarkBack));
                label.print(0, 0, *extras.label);
                // Without labelX the label stays where it was last put.
                if (extras.labelX) label.moveTo(*extras.labelX, extras.labelY);
                label.setHidden(false);
            }
            if (extras.textCursor) {
                // Written after the tool's preview, so the cursor shows on top of it.
                XCell& c = preview.cells(extras.textCursor->x, extras.textCursor->y);
                c.setGlyph(95);
                c.fore = skin(kSlotMarkFore);
                c.back = skin(kSlotMarkBack);
            }
            if (altHeld()) {
                // t runs from 0 to 2 over one period and is folded at 1, so w rises and falls
                // evenly: 375 ms gives 0.5, 750 ms gives 1 and 1125 ms gives 0.5 again.
                const float t = static_cast<float>(clockNow() % kHighlightPeriod) / (kHighlightPeriod / 2.0f);
                const float w = t <= 1.0f ? t : 2.0f - t;
                const auto glyph = services_.hoveredGlyph ? services_.hoveredGlyph() : std::nullopt;
                const auto colour = services_.hoveredColor ? services_.hoveredColor() : std::nullopt;
                for (int x = x0; x < x1; ++x) {
                    for (int y = y0; y < y1; ++y) {
                        XCell& c = preview.cells(x, y);
                        // A hovered glyph takes precedence over a hovered colour. Cells using it
                        // pulse towards white while the fore colours of the others drop to a
                        // fifth. Transparent cells keep their back colour, as the steps below must
                        // still recognise them as transparent.
                        if (glyph) {
                            c.fore = c.glyph == *glyph ? blend(namedColor(ColorName::gray, 5), colorWhite, w)
                                                       : c.fore.scaled(0.2f);
                            if (!isTransparent(c)) c.back = c.back.scaled(0.2f);
                        } else if (colour) {
                            // Fore and back are compared separately, so a cell using the colour in
                            // both pulses in both.
                            if (c.fore == *colour) c.fore = blend(*colour, colorBlack, w);
                            if (c.back == *colour) c.back = blend(*colour, colorBlack, w);
                        }
                    }
                }
            }
            preview.blit(art.cells, x0, y0, visible);
        } else if (!art.explicitTransparency) {
            // With explicit transparency this branch is skipped and the active layer is the only
            // one shown.
            layer.blit(art.cells, x0, y0, visible);
            // Copied entries count downwards from the active layer: with layer 3 active, layer 1
            // gets entry 2. Layers above give a negative number and are left out, and entry 0
            // belongs to the active layer itself.
            const int entry = art.activeLayer - i;
            // The preview shows what a paste writes: entries below the depth only.
            if (depthPreview && entry > 0 && entry < art.copyLayerDepth && !art.isLayerLocked(i) &&
                entry < static_cast<int>(art.copyBuffer.size())) {
                // The paste goes into the composed image right after its layer, so later layers
                // cover it as they would after a real paste, and the layer itself is not changed.
                BrushTarget target{art.cells};
                target.modes.symmetry = tools_.modes().symmetry;
                target.modes.mirrors = tools_.modes().mirrors;
                CopyBuffer::pasteEntry(*art.copyBuffer[entry], target, *mouse, brush_);
            }
        }
    }
    // The mark stands in for the cursor hidden in drag mode, and its glyph tells whether the image
    // is held. It appears only while the pointer is over the image.
    if (dragMode_ && mouse) {
        XCell& c = art.cells(mouse->x, mouse->y);
        c.setGlyph(dragAnchor_.x != -1 ? 42 : 43);
        c.fore = skin(kSlotMarkFore);
        c.back = skin(kSlotMarkBack);
    }
    if (art.explicitTransparency) {
        const XColor a = skin(settings_.explicitTransparentAlternate ? kSlotCheckAltA : kSlotCheckA);
        const XColor b = skin(settings_.explicitTransparentAlternate ? kSlotCheckAltB : kSlotCheckB);
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) {
                // Transparency is judged by the preview copy, so a cell the current stroke would
                // fill already counts as filled.
                if (!isTransparent(preview.cells(x, y))) continue;
                XCell& c = art.cells(x, y);
                c.setGlyph(219);
                c.back = colorBlack;
                c.fore = (x + y) % 2 == 0 ? a : b;
            }
        }
    }
    // This must follow the last layer, since only then does a remaining key colour mean that
    // nothing covers the cell. An overlay grid comes after it and lies on top of everything
    // composed.
    showUncovered(visible);
    if (grid_ && settings_.canvasGridOverlay) putGrid(visible);
}

// Only the back colour is replaced, so grid marks laid under the layers stay visible on uncovered
// cells. With a surround channel of 0 and a text channel of 200 the two shades are 14 and 28. The
// pattern follows image cells and scrolls with the image.
void CCanvas::showUncovered(const XRect& visible) {
    const XColor surround = skin(kSlotCanvasBack), text = skin(kSlotCanvasFore);
    const XColor even = blend(surround, text, kUncoveredTint), odd = blend(surround, text, 2 * kUncoveredTint);
    for (int x = visible.x; x < visible.x + visible.width; ++x) {
        for (int y = visible.y; y < visible.y + visible.height; ++y) {
            XCell& c = art_->cells(x, y);
            if (c.back == colorKey) c.back = (x + y) % 2 == 0 ? even : odd;
        }
    }
}
