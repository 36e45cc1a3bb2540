// CProgram: the program's top console. It covers the whole window above the panels (z-level 10) and
// is transparent except for the left panel's frame rows, which it draws. It defines every command
// domain and command, switches between paint and browse mode, opens and closes the dialogs and the help
// overlay with the matching command-domain changes, and handles the program-wide commands it owns
// (save, resize, PNG export, image stepping, skin cycling, frame-rate and oval toggles, font-set
// stepping, quit).
// Ownership: a child of the root console, created once at start-up; it borrows the other top-level
// consoles (setConsoles), which the root owns, and the image library's answers (setImages).
// Coordinates: base cells; the window is canvasWidth + 18 by canvasHeight cells.
// Errors: refusals of the command manager are logged while the commands are registered; the
// commands themselves report through the message line.
// Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Console.h"

class CButtonBrowse;
class CButtonPaint;
class CCommands;
class COptions;
class OptionsHost;
class CConfirm;
class CFilename;
class CPicker;
class CResize;

class CProgram : public Console {
public:
    static constexpr int kSidebarWidth = 18;
    // Rows the left panel needs for the mode buttons (row 0) and the paint panels below them.
    static constexpr int kSidebarPanelRows = 60;
    // The version and credit lines take the two bottom rows only when the window is taller than the
    // panels need; at the default height they would cover the Info panel's last rows, so they are left
    // out there (the window caption and the help overlay still show the version).
    static bool versionLinesShown(int windowHeight) { return windowHeight >= kSidebarPanelRows + 2; }
    // Rows of the image browser, which starts at row 3 and ends above the version lines.
    static int browserRows(int windowHeight) {
        return windowHeight - 3 - (versionLinesShown(windowHeight) ? 2 : 0);
    }

    // Registers domains 0-9 and their commands with the engine's command manager.
    explicit CProgram(XConsole* root);
    ~CProgram() override;

    // The program console, or nullptr before it exists.
    static CProgram* instance();

    // The top-level consoles the controller shows and hides; any of them may still be absent.
    struct Consoles {
        XConsole* paint = nullptr;    // the sidebar panels of paint mode
        XConsole* browse = nullptr;   // the image browser of browse mode
        XConsole* canvas = nullptr;   // the canvas view
        CCommands* help = nullptr;    // the help overlay
        CConfirm* confirm = nullptr;  // the "Are you sure?" dialog
        CPicker* picker = nullptr;    // the colour picker
        CFilename* filename = nullptr;  // the "Enter Name" dialog
        CResize* resize = nullptr;      // the "Dimensions" dialog
    };
    void setConsoles(const Consoles& consoles);
    // The PAINT and BROWSE buttons of row 0, made once the top-level consoles exist.
    void createModeButtons();

    // What the image library answers; without it no image has unsaved changes.
    struct Images {
        std::function<int()> unsavedCount;     // open images with unsaved changes
        std::function<bool()> currentUnsaved;  // the edited image has unsaved changes
        std::function<void()> reload;          // reads the image files again
    };
    void setImages(Images images) { images_ = std::move(images); }
    // How a quit ends the process: the orderly exit (std::exit), which saves the configuration and no
    // image, also after a confirmed exit with unsaved images. Tests record the codes instead.
    void setExit(std::function<void(int)> exitFn) { exit_ = std::move(exitFn); }

    // Called after a command changed a configuration value that other consoles keep a copy of.
    void setConfigChanged(std::function<void()> hook) { configChanged_ = std::move(hook); }

    bool input(const XCommand& command) override;
    void draw() override;

    bool paintMode() const { return paintMode_; }
    void toggleMode();
    // What the options menu is given when it opens; without it the menu does not open.
    void setOptionsHost(OptionsHost* host) { optionsHost_ = host; }
    bool optionsOpen() const { return options_ != nullptr; }
    // The open options menu, or nullptr.
    COptions* options() const { return options_; }
    // Opens the options menu in place of the canvas, or closes and destroys it.
    void toggleOptionsMenu();
    bool helpOpen() const;
    void toggleHelpOverlay();
    bool pickerOpen() const;
    // Opens the colour picker on a palette entry or brush colour (cell (-1,-1)); origin 43 hides the
    // canvas while it is open. It closes itself and the program restores the command state.
    void openPicker(const XPoint& cell, bool fore, bool recolour, int origin);
    bool filenameOpen() const;
    // Opens the file-name dialog naming the edited image (palette false) or the current palette, with
    // text in its entry; closes it when open.
    void toggleFilenameDialog(bool palette, bool byDuplication, const std::string& text = "");
    bool resizeOpen() const;
    // Opens the resize dialog with the edited image's size, or closes it.
    void toggleResizeDialog();
    // The save command: an image that was never named asks for its name first.
    void save();
    bool confirmOpen() const;
    void toggleConfirmDialog(int mode);
    // The image browser's reload request while images are unsaved: asks first.
    void confirmReload();
    // An export that would replace `file`, which the program did not write: asks first; `write` runs
    // on the user's yes, and a no shows "Not exported, kept " + file. Ignored while the dialog is open.
    void confirmReplace(const std::string& file, std::function<void()> write);
    // A quit from the keyboard or the window: with unsaved images (and confirmUnsavedChanges on) it
    // opens the confirmation dialog and returns true (refused); otherwise it returns false.
    bool refuseQuit();
    // The next skin in list order becomes current and the configured start skin.
    void nextSkin();

private:
    bool handleProgramCommand(int id);
    bool handleImageCommand(int id);
    // Opens the nearest image entry before (step -1) or after (+1) the edited one and names it.
    void stepImage(int step);
    static void openDomains(XCommandMgr& mgr, int domain);
    void showModeConsoles(bool show);
    int unsavedCount() const { return images_.unsavedCount ? images_.unsavedCount() : 0; }

    void pickerClosed();

    bool paintMode_ = true;                  // true: paint mode, false: browse mode
    CButtonPaint* paintButton_ = nullptr;    // child console
    CButtonBrowse* browseButton_ = nullptr;  // child console
    Consoles consoles_;
    Images images_;
    std::function<void(int)> exit_;
    std::function<void()> configChanged_;
    std::string replaceFile_;                 // the file the open REPLACE question names
    std::function<void()> pendingReplace_;    // the export it holds back
    OptionsHost* optionsHost_ = nullptr;
    COptions* options_ = nullptr;  // a console of the root while the menu is open
};
