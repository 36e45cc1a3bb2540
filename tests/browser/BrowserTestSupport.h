// BrowserTestSupport: the image panel under test in a headless engine with the program's command
// table, over a library folder made in the test, and an edited image of its own standing in for the
// editor's canvas: it swaps parked images in and out exactly as the editor does, writes ".vl" files,
// and records exports, messages and the file-name dialog.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/browser/BrowserHost.h"
#include "app/browser/BrowserSettings.h"
#include "app/browser/CBrowse.h"
#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/commands/CommandTable.h"
#include "app/document/DocumentSettings.h"
#include "app/document/VlFormat.h"
#include "tests/support/EngineFixture.h"

namespace browsertest {

using Layers = decltype(ImageEntry::parkedLayers);

// One layer of w x h cells, every cell holding `glyph`.
inline Layers makeImage(int w, int h, int glyph, int layerCount = 1) {
    Layers layers;
    for (int i = 0; i < layerCount; ++i) {
        layers.emplace_back(w, h, imageCell(glyph + i, XColor(200, 10, 10), XColor(10, 10, 200)));
    }
    return layers;
}

inline int firstGlyph(const Layers& layers) { return layers.front()(0, 0).glyph; }

// The editor's side of the library: the one edited image.
struct EditedStandIn {
    Layers layers = makeImage(4, 3, 32);
    std::unique_ptr<UndoHistory> history = std::make_unique<UndoHistory>();
    XPoint offset{0, 0};
    std::vector<std::string> exported;  // imagePath of each exported image
    std::vector<std::string> shown;     // message line
    bool dialogOpen = false;
    std::string dialogText;
    bool dialogByDuplication = false;
    int confirmations = 0;
    int reloads = 0;
    std::vector<int> activatedLayers;

    void bind(BrowserHost& host) {
        host.swapImages = [this](ImageEntry& old, ImageEntry& next) {
            if (&old == &next) return;
            old.parkedLayers = std::move(layers);
            old.parkedUndo = std::move(history);
            layers = std::move(next.parkedLayers);
            next.parkedLayers.clear();
            history = next.parkedUndo ? std::move(next.parkedUndo) : std::make_unique<UndoHistory>();
        };
        host.saveImage = [this](ImageEntry& current, bool quiet) {
            const bool ok = writeVlFile(current.imagePath, layers, "CArt::save()");
            if (ok) history->markSaved();
            if (ok && !quiet) shown.push_back("Saved " + current.imagePath);
            return ok;
        };
        host.copyEditedImage = [this](ImageEntry& copy) { copy.parkedLayers = layers; };
        host.editedHistory = [this] { return history.get(); };
        host.artOffset = [this] { return offset; };
        host.moveArt = [this](XPoint p) { offset = p; };
        host.blankImageSize = [] { return XPoint{5, 2}; };
        host.exportPng = [this](const ImageEntry& current) { exported.push_back(current.imagePath); };
        host.activateLayer = [this](int layer) { activatedLayers.push_back(layer); };
        host.showMessage = [this](const std::string& text) { shown.push_back(text); };
        host.openFilenameDialog = [this](const std::string& text, bool byDuplication) {
            dialogOpen = true;
            dialogText = text;
            dialogByDuplication = byDuplication;
        };
        host.closeFilenameDialog = [this] { dialogOpen = false; };
        host.confirmReload = [this] { ++confirmations; };
        host.reload = [this] { ++reloads; };
    }
    // Marks the edited image changed, as a drawing action would.
    void edit() {
        history->beginAction();
        history->actionChangedCell(UndoCellEntry{XPoint{0, 0}, blankImageCell(), 0});
        history->actionComplete();
    }
};

class BrowserUi : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(registerProgramCommands(*engine().commandMgr()));
        // Browse mode: the paint panels' keys are off, the browser's on.
        engine().commandMgr()->enableDomain(DOMAIN_PAINT, false);
        engine().commandMgr()->enableDomain(DOMAIN_CANVAS, false);
        settings.panelHeight = 12;  // ten list rows
        art.bind(host);
    }
    void TearDown() override {
        delete browse_;
        browse_ = nullptr;
        EngineFixture::TearDown();
    }
    // An image file of the library, relative to the working folder.
    void writeImage(const std::string& path, int glyph = 65, int layerCount = 1) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(writeVlFile(path, makeImage(4, 3, glyph, layerCount), "test"));
    }
    CImages& scan() {
        delete browse_;
        browse_ = new CBrowse(&root(), 0, 0, settings, documentSettings, host);
        return browse_->images();
    }
    CImages& panel() { return browse_->images(); }
    // The names of the listed entries, folders with their "/", in list order.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (CPathButton* e : panel().entries) out.push_back(e->imageName());
        return out;
    }
    std::vector<std::string> shownNames() {
        std::vector<std::string> out;
        for (CPathButton* e : panel().entries) {
            if (!e->isHidden()) out.push_back(e->imageName());
        }
        return out;
    }
    int indexOfName(const std::string& name) {
        for (int i = 0; i < panel().entryCount(); ++i) {
            if (panel().entryAt(i)->imageName() == name) return i;
        }
        return -1;
    }
    CPathButton* entry(const std::string& name) { return panel().entryAt(indexOfName(name)); }
    std::string currentName() { return panel().current()->imageName(); }

    // A real click on an entry row: button press (and release) at the row's cell.
    void click(CPathButton* e, Uint16 mods = KMOD_NONE, Uint8 button = SDL_BUTTON_LEFT) {
        ASSERT_FALSE(e->isHidden()) << e->imageName() << " is not on a row";
        clickCell(e->getPosition().x + 2, e->getPosition().y, mods, button);
    }
    void clickCell(int cellX, int cellY, Uint16 mods = KMOD_NONE, Uint8 button = SDL_BUTTON_LEFT) {
        const int px = cellX * engine().glyphWidth() + 1;
        const int py = cellY * engine().glyphHeight() + 1;
        mouseMove(px, py);
        runFrames(1);
        pressModifiers(mods, true);
        mouseButton(px, py, button, true);
        runFrames(1);
        mouseButton(px, py, button, false);
        runFrames(1);
        pressModifiers(mods, false);
    }
    void key(SDL_Keycode k, Uint16 mods = KMOD_NONE) {
        pressModifiers(mods, true);
        pressKey(k);
        releaseKey(k);
        runFrames(1);
        pressModifiers(mods, false);
    }

    BrowserSettings settings;
    DocumentSettings documentSettings;
    BrowserHost host;
    EditedStandIn art;

private:
    // Held modifier keys for mouse clicks: our own keyboard-state array tells the command manager
    // which are down, since pushed events do not change SDL's.
    void pressModifiers(Uint16 mods, bool down) {
        engine().commandMgr()->setKeyboardState(heldKeys_.data());
        const std::pair<Uint16, SDL_Keycode> table[] = {
            {KMOD_SHIFT, SDLK_LSHIFT}, {KMOD_CTRL, SDLK_LCTRL}, {KMOD_ALT, SDLK_LALT}};
        for (const auto& [mod, sym] : table) {
            if ((mods & mod) == 0) continue;
            heldKeys_[SDL_GetScancodeFromKey(sym)] = down ? 1 : 0;
            down ? pressKey(sym) : releaseKey(sym);
        }
        runFrames(1);
    }

    std::array<Uint8, SDL_NUM_SCANCODES> heldKeys_{};

    CBrowse* browse_ = nullptr;
};

}  // namespace browsertest
