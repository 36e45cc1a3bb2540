/*
 * Lets the options menu read and write configuration fields by key number, without knowing their
 * types. Each accessor asks Config for a field of the matching type and gets null when the key has
 * none; getters then return a neutral value and setters do nothing. After a store, the changed
 * callback lets holders of copies catch up. Palette, message, picker and menu requests are passed
 * on to their owners.
 */
#include "app/shell/OptionsBinding.h"

#include <algorithm>

#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/ui/CColors.h"
#include "app/ui/CPicker.h"
#include "app/ui/OptionRows.h"
#include "app/ui/PanelContext.h"

OptionsBinding::OptionsBinding(Config& config, CProgram& program, PanelContext& context, CColors& colors,
                               std::function<void()> changed)
    : config_(config), program_(program), context_(context), colors_(colors), changed_(std::move(changed)) {}

// Serves signed and unsigned fields alike. An unsigned value above the int range is capped:
// 3000000000 reads as 2147483647 rather than as a negative number.
int OptionsBinding::number(int key) const {
    if (const int* signedField = config_.intField(key)) return *signedField;
    if (const unsigned* unsignedField = config_.unsignedField(key))
        return static_cast<int>(std::min<unsigned>(*unsignedField, 2147483647u));
    return 0;
}

// A negative value for an unsigned field is stored as 0, since a plain cast would turn -1 into a
// huge number. The callback runs even if the value is the same as before.
void OptionsBinding::setNumber(int key, int value) {
    if (int* signedField = config_.intField(key)) {
        *signedField = value;
    } else if (unsigned* unsignedField = config_.unsignedField(key)) {
        *unsignedField = static_cast<unsigned>(std::max(0, value));
    } else {
        // Unknown key: nothing was stored, so changed_ is not called.
        return;
    }
    if (changed_) changed_();
}

bool OptionsBinding::flag(int key) const {
    const bool* field = config_.boolField(key);
    return field != nullptr && *field;
}

void OptionsBinding::setFlag(int key, bool value) {
    bool* field = config_.boolField(key);
    if (field == nullptr) return;
    *field = value;
    if (changed_) changed_();
}

XColor OptionsBinding::color(int key) const {
    const XColor* field = config_.colorField(key);
    return field != nullptr ? *field : colorBlack;
}

std::string OptionsBinding::name(int key) const {
    const std::string* field = config_.stringField(key);
    return field != nullptr ? *field : std::string();
}

void OptionsBinding::setName(int key, const std::string& value) {
    std::string* field = config_.stringField(key);
    if (field == nullptr) return;
    *field = value;
    // The library keeps its own copy of the folder for the next scan; the names of skin, font and
    // palette are read back only when the file is written.
    if (key == OptionRows::kImageFolder && changed_) changed_();
}

std::string OptionsBinding::helpText(int key) const { return Config::helpText(key); }

std::vector<std::string> OptionsBinding::paletteNames() const {
    std::vector<std::string> names;
    for (const Palette& palette : colors_.list.palettes) names.push_back(palette.name);
    return names;
}

std::string OptionsBinding::currentPaletteName() const { return colors_.currentPaletteName(); }

void OptionsBinding::selectPalette(const std::string& name) { colors_.setPalette(name); }

void OptionsBinding::message(const std::string& text) { context_.show(text); }

void OptionsBinding::openBackgroundPicker() {
    if (context_.openPicker) context_.openPicker({-1, -1}, true, false, CPicker::kOriginBackground);
}

void OptionsBinding::closeMenu() {
    // The program offers a toggle, so the check is needed: toggling a closed menu would open it.
    if (program_.optionsOpen()) program_.toggleOptionsMenu();
}
