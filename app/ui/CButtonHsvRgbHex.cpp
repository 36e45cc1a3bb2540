/*
 * Ties a text input to the picker's model: idle, it prints the value the model formats for its
 * kind, and while typing it prints the raw text. The base input reports the end of an entry to
 * finish(), which hands the text to the model and refreshes the picker's controls if the model
 * accepts it. A click starts an entry while no field of the picker is being edited.
 */
#include "app/ui/CButtonHsvRgbHex.h"

#include "app/commands/CommandTable.h"
#include "app/ui/CPicker.h"
#include "app/ui/PanelContext.h"
#include "engine/XEngine.h"

CButtonHsvRgbHex::CButtonHsvRgbHex(XConsole* controls, CPicker& picker, int fieldKind, int x, int y)
    : CTextInput(controls, x, y, fieldKind == HEX ? 6 : 3, 0, false, false,
                 [this](bool cancelled) { finish(cancelled); }),
      kind(fieldKind),
      picker_(picker) {
    setMaxLength(kind == HEX ? 6 : 3);
    setDigitsOnly(kind != HEX);
    setText(kind == HEX ? "000000" : "");
}

void CButtonHsvRgbHex::startEditing(bool dropCommandKey) {
    if (isEditing()) return;
    beginEntry();
    if (dropCommandKey) dropNextChar();
}

void CButtonHsvRgbHex::finish(bool cancelled) {
    // Copied before endEntry(), so the typed text does not depend on what ending the entry leaves
    // in the field.
    const std::string typed = text;
    endEntry();
    if (cancelled) return;
    PickerModel& model = picker_.model;
    bool accepted = false;
    // HEX has to be tested first, and the other tests lean on the enum order: H, S, V are 0 to 2,
    // and kind - R turns R, G, B into 0 to 2, so G (4) gives 1.
    if (kind == HEX) {
        accepted = model.acceptHex(typed);
    } else if (kind <= V) {
        accepted = model.acceptHsv(kind, typed);
    } else {
        accepted = model.acceptRgb(kind - R, typed);
    }
    if (accepted) picker_.setControlsFromColor(model.color());
}

std::string CButtonHsvRgbHex::valueText() const {
    const PickerModel& model = picker_.model;
    if (kind == HEX) return model.hexText();
    return kind <= V ? model.hsvText(kind) : model.rgbText(kind - R);
}

bool CButtonHsvRgbHex::gainHoverFocus() {
    hovered_ = true;
    return true;
}

void CButtonHsvRgbHex::loseHoverFocus() { hovered_ = false; }

bool CButtonHsvRgbHex::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb || !command.isMouse() ||
        !containsScreenPoint({command.x, command.y})) {
        return false;
    }
    // The click is consumed even while another field is being edited; that entry goes on.
    if (!picker_.isEditing()) startEditing(false);
    return true;
}

void CButtonHsvRgbHex::draw() {
    fillBack(picker_.context().skin(hovered_ ? kSkinFieldBack : kSkinBack));
    clearGlyphs();
    setForeColor(picker_.context().skin(kSkinValue));
    const int last = getWidth() - 1;
    if (!isEditing()) {
        print(last, 0, ALIGN_RIGHT, valueText());
        return;
    }
    // The typed text ends left of the blinking cursor cell while there is room for both.
    const bool room = static_cast<int>(text.size()) < getWidth();
    // In a three-cell field "12" ends at cell 1 and leaves cell 2 to the cursor; "120" fills the
    // field and shows no cursor.
    print(room ? last - 1 : last, 0, ALIGN_RIGHT, text);
    const XEngine* engine = XEngine::instance();
    const std::uint32_t now = engine != nullptr ? engine->now() : 0;
    if (room && (now / kBlinkPeriod) % 2 == 1)
        putGlyph(last, 0, '_', picker_.context().skin(kSkinHighlightFore));
}
