#include "app/ui/CApply.h"

#include <utility>

namespace {
constexpr int kSlotPanel = 0, kSlotGlyphOn = 6, kSlotMarkFore = 11;
}  // namespace

CApply::CApply(XConsole* sidebar, CCanvas& canvas, const ApplyCommandIds& ids, ApplyServices services,
               FrameDrawer frame)
    : Console(sidebar, 9, 6, 9, 32),
      canvas_(canvas),
      ids_(ids),
      services_(std::move(services)),
      frame_(panelFrameOr(std::move(frame))) {
    Brush& brush = canvas.brush();
    glyph = new CPanelButton(this, {1, 1}, 7, "Glyph", true, 32, ids.lmb,
                             [&brush] { brush.flip(Brush::Channel::Glyph); });
    fore = new CPanelButton(this, {1, 2}, 6, "Fore", true, 32, ids.lmb,
                            [&brush] { brush.flip(Brush::Channel::Fore); });
    back = new CPanelButton(this, {1, 3}, 6, "Back", true, 32, ids.lmb,
                            [&brush] { brush.flip(Brush::Channel::Back); });
    brushFore = new CPanelButton(
        this, {7, 2}, 1, "", false, 32, ids.lmb, [this] { brushButton(true, false); }, ids.rmb,
        [this] { brushButton(true, true); });
    brushBack = new CPanelButton(
        this, {7, 3}, 1, "", false, 32, ids.lmb, [this] { brushButton(false, false); }, ids.rmb,
        [this] { brushButton(false, true); });
    // A brush colour may be the key colour (a transparent back); the box shows it as it is.
    brushFore->keyTransparent = brushBack->keyTransparent = false;
}

void CApply::brushButton(bool foreColour, bool right) {
    if (services_.ansiMode && services_.ansiMode()) return;
    const auto& action = right ? services_.addToPalette : services_.openPicker;
    if (action) action(foreColour);
}

std::string CApply::glyphLabel() const {
    if (!services_.selectedGlyphId || !services_.selectedGlyphId()) return "Glyph";
    std::string number = std::to_string(canvas_.brush().glyph);
    if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
    return "G" + number + " ";
}

bool CApply::input(const XCommand& command) {
    if (isHidden()) return false;
    if (Console::input(command)) return true;
    Brush& brush = canvas_.brush();
    const int id = command.id;
    using Channel = Brush::Channel;
    const std::pair<int, Channel> flips[] = {
        {ids_.applyGlyph, Channel::Glyph}, {ids_.applyFgd, Channel::Fore}, {ids_.applyBkg, Channel::Back}};
    for (const auto& [flipId, channel] : flips) {
        if (flipId >= 0 && id == flipId) {
            brush.flip(channel);
            return true;
        }
    }
    const std::pair<int, Channel> onlies[] = {
        {ids_.applyOGlyph, Channel::Glyph}, {ids_.applyOFgd, Channel::Fore}, {ids_.applyOBkg, Channel::Back}};
    for (const auto& [onlyId, channel] : onlies) {
        if (onlyId >= 0 && id == onlyId) {
            brush.setOnly(channel);
            return true;
        }
    }
    if (id == ids_.applySwap && id >= 0) {
        std::swap(brush.fore, brush.back);
        if (services_.brushSwapped) services_.brushSwapped();
        return true;
    }
    const std::pair<int, bool*> channels[] = {
        {ids_.channelFR, &brush.foreChannels.red},   {ids_.channelFG, &brush.foreChannels.green},
        {ids_.channelFB, &brush.foreChannels.blue},  {ids_.channelBR, &brush.backChannels.red},
        {ids_.channelBG, &brush.backChannels.green}, {ids_.channelBB, &brush.backChannels.blue}};
    for (const auto& [channelId, component] : channels) {
        if (channelId >= 0 && id == channelId) {
            *component = !*component;
            if (services_.message) services_.message(channelMessage(brush));
            return true;
        }
    }
    return false;
}

void CApply::draw() {
    if (isHidden()) return;
    const Brush& brush = canvas_.brush();
    fillBack(CTextButton::skinColor(kSlotPanel));
    clearGlyphs();
    frame_(*this, "Apply", 0);
    glyph->setText(glyphLabel());
    glyph->setOn(brush.applyGlyph);
    fore->setOn(brush.applyFore);
    back->setOn(brush.applyBack);
    Console::draw();
    // The selected glyph in the Glyph button's last cell (the button is drawn over the panel's own
    // cells), lit while glyphs are applied; the brush colours below.
    glyph->putGlyph(glyph->getWidth() - 1, 0, brush.glyph, CTextButton::skinColor(3),
                    CTextButton::skinColor(brush.applyGlyph ? kSlotGlyphOn : kSlotPanel), BLEND_SET);
    for (CPanelButton* b : {brushFore, brushBack}) {
        b->setGlyph(0, 0, b->isHovered() ? 250 : 32);
        b->setFore(0, 0, CTextButton::skinColor(kSlotMarkFore));
        b->setBack(0, 0, b == brushFore ? brush.fore : brush.back, BLEND_SET);
    }
}
