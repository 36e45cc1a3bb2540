/*
 * Shows the brush's apply toggles and colours and turns clicks and commands into changes of that
 * brush. The brush belongs to the canvas, and draw() reads it afresh each time, so a change made
 * by a button, a command or other code appears without notifying the panel. Clicks on the two
 * colour boxes leave the brush alone and go out through the services, which may each be unset.
 */
#include "app/ui/CApply.h"

#include <utility>

#include "app/commands/CommandTable.h"

namespace {
constexpr int kSlotPanel = 0, kSlotGlyphOn = 6, kSlotMarkFore = 11;
}  // namespace

CApply::CApply(XConsole* sidebar, CCanvas& canvas, ApplyServices services, FrameDrawer frame)
    : Console(sidebar, 9, 6, 9, 32),
      canvas_(canvas),
      services_(std::move(services)),
      frame_(panelFrameOr(std::move(frame))) {
    // The toggle buttons' actions keep this reference, so it must stay valid for as long as they
    // can run.
    Brush& brush = canvas.brush();
    glyph = new CPanelButton(this, {1, 1}, 7, "Glyph", true, 32, Cmd::lmb,
                             [&brush] { brush.flip(Brush::Channel::Glyph); });
    fore = new CPanelButton(this, {1, 2}, 6, "Fore", true, 32, Cmd::lmb,
                            [&brush] { brush.flip(Brush::Channel::Fore); });
    back = new CPanelButton(this, {1, 3}, 6, "Back", true, 32, Cmd::lmb,
                            [&brush] { brush.flip(Brush::Channel::Back); });
    brushFore = new CPanelButton(
        this, {7, 2}, 1, "", false, 32, Cmd::lmb, [this] { brushButton(true, false); }, Cmd::rmb,
        [this] { brushButton(true, true); });
    brushBack = new CPanelButton(
        this, {7, 3}, 1, "", false, 32, Cmd::lmb, [this] { brushButton(false, false); }, Cmd::rmb,
        [this] { brushButton(false, true); });
    // A brush colour may be the key colour (a transparent back); the box shows it as it is.
    brushFore->keyTransparent = brushBack->keyTransparent = false;
}

// In ANSI mode both mouse buttons are ignored. Otherwise a left click asks for the picker and a
// right click for the palette, with foreColour telling which brush colour is meant.
void CApply::brushButton(bool foreColour, bool right) {
    if (services_.ansiMode && services_.ansiMode()) return;
    const auto& action = right ? services_.addToPalette : services_.openPicker;
    if (action) action(foreColour);
}

std::string CApply::glyphLabel() const {
    if (!services_.selectedGlyphId || !services_.selectedGlyphId()) return "Glyph";
    // Padding to three places keeps the label at five characters, the length of "Glyph": glyph 7
    // gives "G  7 " and glyph 219 gives "G219 ". Longer numbers are not cut.
    std::string number = std::to_string(canvas_.brush().glyph);
    if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
    return "G" + number + " ";
}

bool CApply::input(const XCommand& command) {
    if (isHidden()) return false;
    // The base class goes first, and a command it handles stops here, so it cannot also act on the
    // brush below.
    if (Console::input(command)) return true;
    Brush& brush = canvas_.brush();
    const int id = command.id;
    using Channel = Brush::Channel;
    switch (id) {
        case Cmd::apply_glyph:
            brush.flip(Channel::Glyph);
            return true;
        case Cmd::apply_fgd:
            brush.flip(Channel::Fore);
            return true;
        case Cmd::apply_bkg:
            brush.flip(Channel::Back);
            return true;
        case Cmd::apply_o_glyph:
            brush.setOnly(Channel::Glyph);
            return true;
        case Cmd::apply_o_fgd:
            brush.setOnly(Channel::Fore);
            return true;
        case Cmd::apply_o_bkg:
            brush.setOnly(Channel::Back);
            return true;
        case Cmd::apply_swap:
            // Only the colours trade places; toggles and channel filters stay with their side. The
            // callback runs afterwards and so finds the new colours in the brush.
            std::swap(brush.fore, brush.back);
            if (services_.brushSwapped) services_.brushSwapped();
            return true;
        default:
            break;
    }
    // Any command outside the six channel commands returns false in the switch, so component is
    // never null when it is flipped. The message is built after the flip and tells the new state.
    bool* component = nullptr;
    switch (id) {
        case Cmd::channel_f_r: component = &brush.foreChannels.red; break;
        case Cmd::channel_f_g: component = &brush.foreChannels.green; break;
        case Cmd::channel_f_b: component = &brush.foreChannels.blue; break;
        case Cmd::channel_b_r: component = &brush.backChannels.red; break;
        case Cmd::channel_b_g: component = &brush.backChannels.green; break;
        case Cmd::channel_b_b: component = &brush.backChannels.blue; break;
        default: return false;
    }
    *component = !*component;
    if (services_.message) services_.message(channelMessage(brush));
    return true;
}

void CApply::draw() {
    if (isHidden()) return;
    const Brush& brush = canvas_.brush();
    fillBack(CTextButton::skinColor(kSlotPanel));
    clearGlyphs();
    frame_(*this, "Apply", 0);
    // Label and on states are set before Console::draw() so that the buttons appear with the
    // current brush; the cell writes after it go on top.
    glyph->setText(glyphLabel());
    glyph->setOn(brush.applyGlyph);
    fore->setOn(brush.applyFore);
    back->setOn(brush.applyBack);
    Console::draw();
    // The selected glyph in the Glyph button's last cell (the button is drawn over the panel's own
    // cells), lit while glyphs are applied; the brush colours below.
    glyph->putGlyph(glyph->getWidth() - 1, 0, brush.glyph, CTextButton::skinColor(3),
                    CTextButton::skinColor(brush.applyGlyph ? kSlotGlyphOn : kSlotPanel), BLEND_SET);
    // A hovered box shows glyph 250 in the mark colour, otherwise glyph 32. The back is set
    // straight from the brush, so a swap shows at the next draw.
    for (CPanelButton* b : {brushFore, brushBack}) {
        b->setGlyph(0, 0, b->isHovered() ? 250 : 32);
        b->setFore(0, 0, CTextButton::skinColor(kSlotMarkFore));
        b->setBack(0, 0, b == brushFore ? brush.fore : brush.back, BLEND_SET);
    }
}
