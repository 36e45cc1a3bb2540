/*
 * Assembles the paint sidebar in two steps and wires its panels to each other. The constructor
 * makes the glyph and palette panels, which need only the context; createPanels() adds those that
 * work on the canvas. Small callbacks carry messages, frames and colour changes between panels, so
 * a panel need not know its siblings.
 */
#include "app/ui/CPaint.h"

#include <utility>

#include "app/commands/CommandTable.h"
#include "app/ui/CApply.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CDraw.h"
#include "app/ui/CFile.h"
#include "app/ui/CFont.h"
#include "app/ui/CInfo.h"
#include "app/ui/CLayers.h"
#include "app/ui/CMessage.h"
#include "app/ui/CPalette.h"
#include "app/ui/CSkinList.h"
#include "app/ui/CTools.h"
#include "app/ui/PanelContext.h"

CPaint::CPaint(XConsole* root, PanelContext& context, int height)
    : Console(root, kWidth, height, 0, 1), context_(context) {
    font_ = new CFont(this, context, 0, 0);
    palette_ = new CPalette(this, context, 0, CFont::kHeight);
    palette_->colors().init();
}

void CPaint::createPanels(CCanvas& canvas, const Hooks& hooks) {
    // A second call keeps the existing panels and ignores its arguments.
    if (draw_ != nullptr) return;
    const auto message = [](const std::string& text) { CMessage::post(text); };
    const auto frame = [this](XConsole& panel, const std::string& title, int bottomGap) {
        context_.frame(panel, title, bottomGap);
    };
    draw_ = new CDraw(this, canvas, Cmd::lmb, frame);
    file_ = new CFile(this, hooks.sendCommand);
    tools_ = new CTools(this, canvas, Cmd::lmb, frame);

    CColors& colors = palette_->colors();
    ApplyServices applyServices;
    applyServices.message = message;
    applyServices.openPicker = hooks.openBrushPicker;
    // Holds references to the canvas and the colour grid, so both must still exist whenever the
    // Apply panel calls it. The brush is read at the time of the call.
    applyServices.addToPalette = [&canvas, &colors](bool fore) {
        colors.appendColor(fore ? canvas.brush().fore : canvas.brush().back);
    };
    // The marks follow the brush colours they stand for.
    applyServices.brushSwapped = [&colors] { std::swap(colors.foreSelection, colors.backSelection); };
    applyServices.ansiMode = hooks.ansiMode;
    applyServices.selectedGlyphId = hooks.selectedGlyphId;
    apply_ = new CApply(this, canvas, std::move(applyServices), frame);

    layers_ = new CLayers(this, canvas.art(), frame, message);

    // Needs apply_ to be set already, and is itself made before the layers panel gets a callback
    // that uses info_.
    info_ = new CInfo(this, canvas, colors, *apply_, {hooks.toggleOptions, hooks.toggleHelp});
    // In extended mode the layers panel takes the info panel's rows.
    layers_->setInfoPanelShown([this](bool shown) { info_->setHidden(!shown); });
}

void CPaint::draw() {
    if (isHidden()) return;
    // The rows no panel covers (below the info panel) take the panel background.
    fillBack(CSkinList::color(SKIN_BACK));
    clearGlyphs();
    Console::draw();
}
