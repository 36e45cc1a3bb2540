#include "app/ui/CCanvas.h"

#include <algorithm>

#include "app/ui/CanvasView.h"
#include "app/ui/LayerOperations.h"
#include "app/ui/ToolShapes.h"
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

std::uint32_t clockNow() { return XEngine::instance() != nullptr ? XEngine::instance()->now() : 0; }

bool modifierHeld() {
    const XCommandMgr* mgr = XCommandMgr::instance();
    return mgr != nullptr && (mgr->shift() || mgr->alt());
}

bool altHeld() {
    const XCommandMgr* mgr = XCommandMgr::instance();
    return mgr != nullptr && mgr->alt();
}

XColor blend(const XColor& a, const XColor& b, float w) {
    const auto mix = [w](int x, int y) {
        return static_cast<int>(static_cast<float>(x) + static_cast<float>(y - x) * w);
    };
    return XColor(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

}  // namespace

CCanvas::CCanvas(XConsole* root, int width, int height, const DocumentSettings& documentSettings,
                 std::uint32_t now, const CanvasCommandIds& ids, CanvasServices services)
    : Console(root, width, height, kSidebarWidth, 0, 0, false, kCanvasZLevel),
      documentSettings_(&documentSettings),
      ids_(ids),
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
    if (!services_.skinColor) services_.skinColor = CTextButton::skinColor;
    art_ = new CArt(this, documentSettings, now);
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
        if (mgr->activeTextInput() == textInput_) mgr->setActiveTextInput(nullptr);
        mgr->setTextInputMode(false);
    }
    textInput_->reset();
    textInput_->state = CTextInput::STATE_IDLE;
}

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
    if (!contains(canvasCell.x, canvasCell.y) || !art_->contains(local.x, local.y)) return std::nullopt;
    return local;
}

std::optional<XPoint> CCanvas::imageCellUnderPointer() const {
    if (!services_.pointerCell) return std::nullopt;
    const auto base = services_.pointerCell();
    return base ? imageCellAt(*base) : std::nullopt;
}

void CCanvas::textEntered(const std::string& text, bool ctrl) {
    tools_.textEnter(*art_, brush_, text, ctrl, art_->getOffset().y, getHeight());
}

void CCanvas::moveImage(XPoint delta) {
    const XPoint moved = movedOffset(art_->getOffset(), delta, {art_->getWidth(), art_->getHeight()},
                                     {getWidth(), getHeight()});
    art_->moveTo(moved.x, moved.y);
}

bool CCanvas::input(const XCommand& command) {
    if (isHidden()) return false;
    if (services_.imageCommand && services_.imageCommand(command)) return true;
    if (handleCanvasCommand(command)) return true;
    if (Console::input(command)) return true;
    return handleColorCommand(command) || handleToolCommand(command);
}

bool CCanvas::handleColorCommand(const XCommand& command) {
    const int id = command.id;
    const std::pair<int, int> modes[] = {{ids_.hsvH, 1}, {ids_.hsvS, 2}, {ids_.hsvV, 3}};
    for (const auto& [modeId, mode] : modes) {
        if (modeId >= 0 && id == modeId) {
            art_->colorShiftMode = art_->colorShiftMode == mode ? 0 : mode;
            return true;
        }
    }
    if (id == ids_.pixelCoord && id >= 0) {
        copyPixelCoord();
        return true;
    }
    const bool foreCommand = id == ids_.fgdPrev || id == ids_.fgdNext;
    const bool backCommand = id == ids_.bkgPrev || id == ids_.bkgNext;
    if (id < 0 || (!foreCommand && !backCommand)) return false;
    const auto cell = imageCellUnderPointer();
    if (!cell) return false;
    if (art_->isLayerLocked(art_->activeLayer)) {
        showMessage("Layer " + std::to_string(art_->activeLayer + 1) + " locked");
        return false;
    }
    const bool up = id == ids_.fgdNext || id == ids_.bkgNext;
    XCell& target = art_->activeLayerConsole()->cells(cell->x, cell->y);
    const XColor k = foreCommand ? target.fore : target.back;
    std::optional<XColor> n;
    const bool palette = art_->colorShiftMode == 0;
    if (palette) {
        if (services_.paletteStep) n = services_.paletteStep(k, up);
        if (!n) return true;
    } else {
        n = shiftedColor(k, art_->colorShiftMode, up, settings_.shift);
        if (*n == k) {
            showMessage(foreCommand ? "Foreground unchanged" : "Background unchanged");
            return true;
        }
    }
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

void CCanvas::focusLost() {
    if (art_->isDragging() && tools_.selection().tool() != ToolSelection::TEXT)
        tools_.release(*art_, brush_, std::nullopt, settings_.paint);
    endDragMode();
}

void CCanvas::endDragMode() {
    if (!dragMode_) return;
    releaseInput();
    dragMode_ = false;
    dragAnchor_ = XPoint(-1, -1);
    setCursorVisible(true);
}

bool CCanvas::handleCanvasCommand(const XCommand& command) {
    const int id = command.id;
    if (id == ids_.dragStart) {
        if (dragMode_ || art_->isDragging()) return false;
        captureInput();
        dragMode_ = true;
        setCursorVisible(false);
        return true;
    }
    if (id == ids_.dragStop) {
        if (!dragMode_) return false;
        endDragMode();
        return true;
    }
    if (dragMode_ && (id == ids_.lmb || id == ids_.lmbReleased)) {
        if (id == ids_.lmbReleased) {
            dragAnchor_.x = -1;
            return true;
        }
        const XPoint local = screenToLocal({command.x, command.y});
        if (!contains(local.x, local.y)) return false;
        dragAnchor_ = local;
        return true;
    }
    const int rate = std::max(1, settings_.canvasScrollRate.get());
    const std::pair<int, XPoint> moves[] = {{ids_.canvasN, {0, 1}},       {ids_.canvasNe, {-1, 1}},
                                            {ids_.canvasE, {-1, 0}},      {ids_.canvasSe, {-1, -1}},
                                            {ids_.canvasS, {0, -1}},      {ids_.canvasSw, {1, -1}},
                                            {ids_.canvasW, {1, 0}},       {ids_.canvasNw, {1, 1}},
                                            {ids_.imagePlus, {0, -rate}}, {ids_.imageMinus, {0, rate}}};
    for (const auto& [moveId, delta] : moves) {
        if (moveId >= 0 && id == moveId) {
            moveImage(delta);
            return true;
        }
    }
    if (id == ids_.resloc) {
        art_->moveTo(0, 0);
        return true;
    }
    if (id == ids_.center) {
        const XPoint c = centredOffset({art_->getWidth(), art_->getHeight()}, {getWidth(), getHeight()});
        art_->moveTo(c.x, c.y);
        return true;
    }
    if (id == ids_.layerPrev || id == ids_.layerNext) {
        if (services_.sidebarShown && services_.sidebarShown()) {
            art_->history().beginAction();
            LayerOperations(*art_).activate(art_->activeLayer + (id == ids_.layerNext ? 1 : -1), true, false);
        }
        return true;
    }
    if ((id == ids_.browseScrollUp || id == ids_.browseScrollDown) && services_.browserShown &&
        services_.browserShown() && services_.scrollBrowser) {
        services_.scrollBrowser(id == ids_.browseScrollUp ? -1 : 1);
        return true;
    }
    return false;
}

bool CCanvas::handleToolCommand(const XCommand& command) {
    const int id = command.id;
    PaintSettings& paint = settings_.paint;
    // Flipped pastes mirror glyphs through the font set in use now.
    if (const XFonts* fonts = XFonts::instance()) paint.mirrors.font = fonts->currentSet();
    // Cut leaves layer 1 in the configured image background, which the document settings carry.
    paint.defaultImageBackground = documentSettings_->defaultImageBackground;
    const std::pair<int, int> modes[] = {
        {ids_.modeCell, ToolSelection::CELL},  {ids_.modeLine, ToolSelection::LINE},
        {ids_.modeRect, ToolSelection::RECT},  {ids_.modeOval, ToolSelection::OVAL},
        {ids_.modeFill, ToolSelection::FILL},  {ids_.modeText, ToolSelection::TEXT},
        {ids_.modePaste, ToolSelection::PASTE}};
    for (const auto& [modeId, tool] : modes) {
        if (modeId >= 0 && id == modeId) {
            tools_.selectTool(*art_, tool, paint);
            return true;
        }
    }
    if (id == ids_.modeCopy || id == ids_.modeCut) {
        tools_.selectCopy(*art_, id == ids_.modeCut, paint);
        return true;
    }
    if (id == ids_.undo || id == ids_.redo) {
        if (id == ids_.undo) {
            art_->history().undo(*art_);
        } else {
            art_->history().redo(*art_);
        }
        return true;
    }
    if (id == ids_.togGrid) {
        grid_ = !grid_;
        return true;
    }
    if (id == ids_.togRectDim) {
        paint.showRectDimensions = !paint.showRectDimensions;
        return true;
    }
    if (id == ids_.togGridOver) {
        settings_.canvasGridOverlay = !settings_.canvasGridOverlay;
        return true;
    }
    if (id == ids_.gridPlus || id == ids_.gridMinus) {
        if (id == ids_.gridMinus && settings_.canvasGridResolution < 2) return true;
        grid_ = true;
        settings_.canvasGridResolution += id == ids_.gridPlus ? 1 : -1;
        showMessage("Grid resolution: " + std::to_string(settings_.canvasGridResolution.get()));
        return true;
    }
    if (id == ids_.trans) {
        art_->explicitTransparency = !art_->explicitTransparency;
        showMessage(art_->explicitTransparency ? "Explicit transparency on" : "Explicit transparency off");
        return true;
    }
    if (id == ids_.transX) {
        if (!art_->explicitTransparency) return false;
        settings_.explicitTransparentAlternate = !settings_.explicitTransparentAlternate;
        showMessage(settings_.explicitTransparentAlternate ? "Using transparency color set 2"
                                                           : "Using transparency color set 1");
        return true;
    }
    if (id == ids_.clipPlus || id == ids_.clipMinus) {
        showMessage(id == ids_.clipPlus ? CopyBuffer::depthUp(*art_) : CopyBuffer::depthDown(*art_));
        return true;
    }
    if (id == ids_.esc || id == ids_.rmb || id == ids_.ctrlRmb) {
        if (art_->isDragging()) {
            tools_.cancel(*art_);
            return true;
        }
        if (id == ids_.esc) return true;
        const auto cell = imageCellAt({command.x, command.y});
        if (!cell) return false;
        const XCell picked = PaintTools::pickSource(*art_, *cell, id == ids_.ctrlRmb);
        if (brush_.applyGlyph) {
            brush_.glyph = picked.glyph;
            if (services_.glyphPicked) services_.glyphPicked(picked.glyph);
        }
        if (brush_.applyFore) brush_.fore = picked.fore;
        if (brush_.applyBack) brush_.back = picked.back;
        if (services_.brushColorSet) {
            if (brush_.applyFore) services_.brushColorSet(true, true);
            if (brush_.applyBack) services_.brushColorSet(false, true);
        }
        return true;
    }
    if (command.isKey() || dragMode_) return false;
    const auto cell = imageCellAt({command.x, command.y});
    if (id == ids_.lmb) {
        if (!cell) return false;
        return tools_.press(*art_, brush_, *cell);
    }
    if (id == ids_.lmbReleased) {
        if (!art_->isDragging()) return false;
        tools_.release(*art_, brush_, cell, paint);
        return true;
    }
    return false;
}

void CCanvas::update() {
    if (isHidden()) return;
    Console::update();
    if (dragMode_ && dragAnchor_.x != -1) {
        if (const auto mouse = canvasCellUnderPointer(); mouse && *mouse != dragAnchor_) {
            moveImage(*mouse - dragAnchor_);
            dragAnchor_ = *mouse;
        }
    }
    if (art_->isDragging()) tools_.dragStep(*art_, brush_, imageCellUnderPointer());
}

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
    for (std::size_t i = 0; i < cells.size(); ++i) {
        XCell& c = cells.at(i);
        c.setGlyph(32);
        c.fore = fore;
        c.back = back;
    }
    drawBorder();
    Console::draw();  // CArt composes its plain picture; the full composition below replaces it
    composeArt();
}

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
    const int x0 = std::max(0, -o.x), y0 = std::max(0, -o.y);
    const int x1 = std::min(art.getWidth(), getWidth() - o.x),
              y1 = std::min(art.getHeight(), getHeight() - o.y);
    if (x1 <= x0 || y1 <= y0) return;
    const XRect visible(x0, y0, x1 - x0, y1 - y0);
    const XCell blank = blankImageCell(colorBlack);
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) art.cells(x, y) = blank;
    }
    if (grid_ && !settings_.canvasGridOverlay) putGrid(visible);

    const auto mouse = imageCellUnderPointer();
    const bool depthPreview = tools_.selection().tool() == ToolSelection::PASTE && art.copyLayerDepth > 1 &&
                              art.copyBuffer.size() > 1 && mouse.has_value() && !modifierHeld();
    XConsole& preview = *art.previewConsole;
    for (int i = 0; i < art.layerCount(); ++i) {
        if (art.isLayerHidden(i)) continue;
        XConsole& layer = *art.layer(i);
        if (i == art.activeLayer) {
            for (int x = x0; x < x1; ++x) {
                for (int y = y0; y < y1; ++y) preview.cells(x, y) = layer.cells(x, y);
            }
            const auto extras =
                tools_.preview(preview.cells, art, brush_, mouse, settings_.paint, modifierHeld(),
                               textInput_->getText(), textInput_->getCursor(), clockNow());
            if (extras.selectionFrame) {
                const XRect f = *extras.selectionFrame;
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
                if (extras.labelX) label.moveTo(*extras.labelX, extras.labelY);
                label.setHidden(false);
            }
            if (extras.textCursor) {
                XCell& c = preview.cells(extras.textCursor->x, extras.textCursor->y);
                c.setGlyph(95);
                c.fore = skin(kSlotMarkFore);
                c.back = skin(kSlotMarkBack);
            }
            if (altHeld()) {
                const float t = static_cast<float>(clockNow() % kHighlightPeriod) / (kHighlightPeriod / 2.0f);
                const float w = t <= 1.0f ? t : 2.0f - t;
                const auto glyph = services_.hoveredGlyph ? services_.hoveredGlyph() : std::nullopt;
                const auto colour = services_.hoveredColor ? services_.hoveredColor() : std::nullopt;
                for (int x = x0; x < x1; ++x) {
                    for (int y = y0; y < y1; ++y) {
                        XCell& c = preview.cells(x, y);
                        if (glyph) {
                            c.fore = c.glyph == *glyph ? blend(namedColor(ColorName::gray, 5), colorWhite, w)
                                                       : c.fore.scaled(0.2f);
                            if (!isTransparent(c)) c.back = c.back.scaled(0.2f);
                        } else if (colour) {
                            if (c.fore == *colour) c.fore = blend(*colour, colorBlack, w);
                            if (c.back == *colour) c.back = blend(*colour, colorBlack, w);
                        }
                    }
                }
            }
            preview.blit(art.cells, x0, y0, visible);
        } else if (!art.explicitTransparency) {
            layer.blit(art.cells, x0, y0, visible);
            const int entry = art.activeLayer - i;
            if (depthPreview && entry > 0 && !art.isLayerLocked(i) &&
                entry < static_cast<int>(art.copyBuffer.size())) {
                BrushTarget target{art.cells};
                CopyBuffer::pasteEntry(*art.copyBuffer[entry], target, *mouse, brush_);
            }
        }
    }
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
                if (!isTransparent(preview.cells(x, y))) continue;
                XCell& c = art.cells(x, y);
                c.setGlyph(219);
                c.back = colorBlack;
                c.fore = (x + y) % 2 == 0 ? a : b;
            }
        }
    }
    if (grid_ && settings_.canvasGridOverlay) putGrid(visible);
}
