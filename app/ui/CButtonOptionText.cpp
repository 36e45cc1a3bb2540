#include "app/ui/CButtonOptionText.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/ui/COptions.h"
#include "app/ui/CSkinList.h"
#include "app/ui/OptionRows.h"
#include "engine/JLog.h"
#include "engine/TextData.h"
#include "engine/XEngine.h"

namespace {
constexpr int kCursorGlyph = 95;         // "_"
constexpr std::uint32_t kBlinkMs = 300;  // half the cursor's period
constexpr int kMaxPathLength = 255;      // characters of a typed folder
}  // namespace

CButtonOptionText::CButtonOptionText(COptions& menu, int key, int y, int width, const std::string& value)
    : CTextInput(&menu, OptionRows::kWidgetColumn, y, width, 0, false, true),
      configKey(key),
      valueText(value),
      menu_(menu) {
    digitsOnly = !editsPath();
    // A folder is a path: the separator and the other characters file names refuse are allowed.
    rejectFileChars = !editsPath();
    maxLength = editsPath() ? kMaxPathLength : width;
}

bool CButtonOptionText::opensList() const {
    return configKey == OptionRows::kSkin || configKey == OptionRows::kFont ||
           configKey == OptionRows::kPalette;
}

bool CButtonOptionText::editsPath() const { return configKey == OptionRows::kImageFolder; }

bool CButtonOptionText::gainHoverFocus() {
    hovered = true;
    menu_.hoveredKey = configKey;
    return true;
}

void CButtonOptionText::loseHoverFocus() {
    hovered = false;
    menu_.hoveredKey = OptionRows::kNoKey;
}

bool CButtonOptionText::input(const XCommand& command) {
    if (isHidden()) return false;
    if (Console::input(command)) return true;
    if (command.id != Cmd::lmb) return false;
    if (opensList()) {
        menu_.openList(*this);
    } else {
        beginEntry();
        if (editsPath()) setText(valueText);
    }
    return true;
}

void CButtonOptionText::update() {
    Console::update();
    switch (state) {
        case STATE_CONFIRMED:
        case STATE_CTRL_CONFIRMED:
            // The order matters: confirmEntry() reads the typed text, so it has to run before the
            // entry is ended.
            confirmEntry();
            endEntry();
            break;
        case STATE_CANCELLED:
            endEntry();
            break;
        default:
            break;
    }
}

void CButtonOptionText::confirmPath() {
    std::string folder = text;
    if (folder.ends_with("/")) folder.pop_back();
    // Nothing typed asks for nothing, as in a number row; the library falls back to "images" itself
    // when the folder does not exist at its next scan.
    if (folder.empty() || folder == valueText) return;
    menu_.host().setName(configKey, folder);
    valueText = folder;
    menu_.host().message("Image folder " + folder + ": used from the next reload of the library");
}

void CButtonOptionText::confirmEntry() {
    if (editsPath()) {
        confirmPath();
        return;
    }
    OptionsHost& host = menu_.host();
    // An entry confirmed without a digit asks for nothing: the setting stays as it was.
    const int read = text.empty() ? host.number(configKey) : toInt(text);
    const std::optional<int> value = OptionRows::limitValue(configKey, read, menu_.limits());
    if (!value) {
        VOK::log().error("Unknown type: " + toText(configKey), "CButtonOptionText::update()");
        return;
    }
    host.setNumber(configKey, *value);
    valueText = toText(*value);
    if (configKey == OptionRows::kFpsCap) {
        if (XEngine* engine = XEngine::instance()) engine->frameRate().setCap(*value);
    }
}

void CButtonOptionText::abandonEntry() {
    // The idle check makes this harmless to call on a row that is not being edited.
    if (state != STATE_IDLE) endEntry();
}

void CButtonOptionText::draw() {
    if (isHidden()) return;
    fillBack(CSkinList::color(hovered ? SKIN_FIELD_BACK : SKIN_BACK));
    clearGlyphs();
    setForeColor(CSkinList::color(SKIN_VALUE));
    if (state != STATE_IDLE) {
        // A text longer than the field shows the part that ends at the cursor.
        const int first = std::max(0, cursor - (getWidth() - 1));
        print(0, 0, text.substr(static_cast<std::size_t>(first)));
        const XEngine* engine = XEngine::instance();
        const std::uint32_t now = engine != nullptr ? engine->now() : 0;
        if ((now / kBlinkMs) % 2 == 1 && cursor - first < getWidth()) {
            putGlyph(cursor - first, 0, kCursorGlyph, CSkinList::color(SKIN_HIGHLIGHT_FORE));
        }
    } else {
        print(0, 0, truncateWithDots(valueText, static_cast<std::size_t>(getWidth())));
    }
    Console::draw();
}
