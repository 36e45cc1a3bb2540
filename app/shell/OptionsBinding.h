// OptionsBinding: the program's side of the options menu: the configuration by key number, the
// palettes of the palette panel, the message line and the colour picker of the panels' context, and
// the program controller's options toggle. A stored setting is handed on at once (changed) to the
// consoles that keep a copy of it, so every change takes effect while the program runs.
// Ownership: owned by the program object; borrows the configuration, the program console, the panels'
// context and the palette grid, which live as long. Errors: none of its own. Threading: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ui/OptionsHost.h"

class CColors;
class Config;
class CProgram;
struct PanelContext;

class OptionsBinding : public OptionsHost {
public:
    OptionsBinding(Config& config, CProgram& program, PanelContext& context, CColors& colors,
                   std::function<void()> changed);

    int number(int key) const override;
    void setNumber(int key, int value) override;
    bool flag(int key) const override;
    void setFlag(int key, bool value) override;
    XColor color(int key) const override;
    std::string name(int key) const override;
    void setName(int key, const std::string& value) override;
    std::string helpText(int key) const override;

    std::vector<std::string> paletteNames() const override;
    std::string currentPaletteName() const override;
    void selectPalette(const std::string& name) override;

    void message(const std::string& text) override;
    void openBackgroundPicker() override;
    void closeMenu() override;

private:
    Config& config_;
    CProgram& program_;
    PanelContext& context_;
    CColors& colors_;
    std::function<void()> changed_;
};
