#include "app/shell/OptionsBinding.h"

#include <algorithm>

#include "app/ui/CMessage.h"
#include "app/shell/CProgram.h"
#include "app/ui/CSkinList.h"
#include "app/shell/Config.h"
#include "app/ui/PanelFrame.h"
#include "app/ui/CColors.h"
#include "app/ui/CPicker.h"

OptionsBinding::OptionsBinding(Config& config, CProgram& program, CColors& colors, std::function<void()> changed)
    : config_(config), program_(program), colors_(colors), changed_(std::move(changed)) {}

int OptionsBinding::number(int key) const {
    if (const int* signedField = config_.intField(key)) return *signedField;
    if (const unsigned* unsignedField = config_.unsignedField(key))
        return static_cast<int>(std::min<unsigned>(*unsignedField, 2147483647u));
    return 0;
}

void OptionsBinding::setNumber(int key, int value) {
    if (int* signedField = config_.intField(key)) {
        *signedField = value;
    } else if (unsigned* unsignedField = config_.unsignedField(key)) {
        *unsignedField = static_cast<unsigned>(std::max(0, value));
    } else {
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

void OptionsBinding::setName(int key, const std::string& value) {
    if (std::string* field = config_.stringField(key)) *field = value;
}

std::string OptionsBinding::helpText(int key) const { return Config::helpText(key); }

XColor OptionsBinding::skin(int slot) const { return CSkinList::color(slot); }

std::vector<std::string> OptionsBinding::skinNames() const {
    const CSkinList& skins = CSkinList::instance();
    std::vector<std::string> names;
    for (int i = 0; i < skins.count(); ++i) names.push_back(skins.at(i).name);
    return names;
}

std::string OptionsBinding::currentSkinName() const { return CSkinList::instance().current().name; }

void OptionsBinding::selectSkin(const std::string& name) {
    CSkinList& skins = CSkinList::instance();
    if (const std::optional<int> index = skins.find(name)) {
        skins.setCurrent(*index);
        config_.startSkin = name;
    }
}

std::vector<std::string> OptionsBinding::paletteNames() const {
    std::vector<std::string> names;
    for (const Palette& palette : colors_.list.palettes) names.push_back(palette.name);
    return names;
}

std::string OptionsBinding::currentPaletteName() const { return colors_.currentPaletteName(); }

void OptionsBinding::selectPalette(const std::string& name) { colors_.setPalette(name); }

void OptionsBinding::message(const std::string& text) { CMessage::post(text); }

void OptionsBinding::drawFrame(XConsole& console, const std::string& title, int titleSlot, int frameSlot) {
    drawPanelFrame(console, title, 0, titleSlot, frameSlot);
}

void OptionsBinding::openBackgroundPicker() {
    program_.openPicker({-1, -1}, true, false, CPicker::kOriginBackground);
}

void OptionsBinding::closeMenu() {
    if (program_.optionsOpen()) program_.toggleOptionsMenu();
}
