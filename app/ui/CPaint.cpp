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

CPaint::CPaint(XConsole* root, int height) : Console(root, kWidth, height, 0, 1) {
    font_ = new CFont(this, 0, 0);
    palette_ = new CPalette(this, 0, CFont::kHeight);
    palette_->colors().init();
}

void CPaint::createPanels(CCanvas& canvas, const Hooks& hooks) {
    if (draw_ != nullptr) return;
    const auto message = [](const std::string& text) { CMessage::post(text); };
    draw_ = new CDraw(this, canvas, Cmd::lmb, {});
    file_ = new CFile(this, hooks.sendCommand);
    tools_ = new CTools(this, canvas, Cmd::lmb, {});

    ApplyCommandIds applyIds;
    applyIds.lmb = Cmd::lmb;
    applyIds.rmb = Cmd::rmb;
    applyIds.applyGlyph = Cmd::apply_glyph;
    applyIds.applyFgd = Cmd::apply_fgd;
    applyIds.applyBkg = Cmd::apply_bkg;
    applyIds.applyOGlyph = Cmd::apply_o_glyph;
    applyIds.applyOFgd = Cmd::apply_o_fgd;
    applyIds.applyOBkg = Cmd::apply_o_bkg;
    applyIds.applySwap = Cmd::apply_swap;
    applyIds.channelFR = Cmd::channel_f_r;
    applyIds.channelFG = Cmd::channel_f_g;
    applyIds.channelFB = Cmd::channel_f_b;
    applyIds.channelBR = Cmd::channel_b_r;
    applyIds.channelBG = Cmd::channel_b_g;
    applyIds.channelBB = Cmd::channel_b_b;
    CColors& colors = palette_->colors();
    ApplyServices applyServices;
    applyServices.message = message;
    applyServices.openPicker = hooks.openBrushPicker;
    applyServices.addToPalette = [&canvas, &colors](bool fore) {
        colors.appendColor(fore ? canvas.brush().fore : canvas.brush().back);
    };
    // The marks follow the brush colours they stand for.
    applyServices.brushSwapped = [&colors] { std::swap(colors.foreSelection, colors.backSelection); };
    applyServices.ansiMode = hooks.ansiMode;
    applyServices.selectedGlyphId = hooks.selectedGlyphId;
    apply_ = new CApply(this, canvas, applyIds, std::move(applyServices), {});

    LayerCommandIds layerIds;
    layerIds.lmb = Cmd::lmb;
    layerIds.newLayer = Cmd::new_layer;
    layerIds.layerAct1 = Cmd::layer_act1;
    layerIds.layerTogH1 = Cmd::layer_togH1;
    layerIds.layerTogL1 = Cmd::layer_togL1;
    layerIds.layerMerge = Cmd::layer_merge;
    layerIds.layerExtend = Cmd::layer_extend;
    layerIds.layerCopy = Cmd::layer_copy;
    layers_ = new CLayers(this, canvas.art(), layerIds, {}, message);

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
