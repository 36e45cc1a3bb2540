// VP: the program object. initialize() maps the glyph layouts, creates the program console and the
// top-level consoles in their fixed order, fills the help overlay's table, installs the engine
// hooks (font set changed, quit requested, the news notice between frames) and starts the news check
// unless newsUpdates is off or "-exportAll" was given. Destroying it clears the skin list and drops the image
// library it made; that happens only at exit, when no frame runs any more.
// Ownership: one per process (instance()), created after the skins are loaded; the consoles it creates
// belong to the root console.
// Errors: none of its own; the consoles report through the log and the message line.
// Threading: main thread only.
#pragma once

#include <string>
#include <vector>

#include "app/ui/PanelContext.h"

class CCanvas;
class CPaint;
class CPicker;
class CCommands;
class CConfirm;
class CFilename;
class CResize;
class CMessage;
class CProgram;
class ImageLibrary;
class OptionsBinding;

class VP {
public:
    // kestrineGlyphs: the command line asks for the 32 x 10 art glyph layout (its glyph mapping).
    // exportAll: the command line asks for the export of every image, which skips the news check.
    explicit VP(bool kestrineGlyphs = false, bool exportAll = false);
    ~VP();
    VP(const VP&) = delete;
    VP& operator=(const VP&) = delete;

    // The program object, or nullptr while none exists.
    static VP* instance();

    // Shown on the message line at a first start; it names only what this version has.
    static constexpr const char* kFirstRunHint = "Press F3 to open the options menu";
    // On the bottom line of the first screen until the first key, button or wheel.
    static constexpr const char* kStartHint = "F1 Help  F3 Options  Ctrl+N New Image";

    // Needs the running engine and the loaded skins.
    bool initialize();

    CProgram* program() const { return program_; }
    CCommands* help() const { return help_; }
    CConfirm* confirm() const { return confirm_; }
    ImageLibrary* library() const { return library_; }
    CCanvas* canvas() const { return canvas_; }
    CPaint* paint() const { return paint_; }
    CPicker* picker() const { return picker_; }
    CFilename* filename() const { return filename_; }
    CResize* resize() const { return resize_; }
    CMessage* message() const { return message_; }
    CMessage* message2() const { return message2_; }
    // What the sidebar panels and the picker were given.
    PanelContext& panels() { return panels_; }

    // The quit hook: closes the picker, the options menu, the file-name and resize dialogs and the help
    // overlay, then asks first when images are unsaved; true when the quit is refused.
    bool quitRequested();
    // The brush colours into the configuration, for the save at exit.
    void storeSettings();
    // A file named on the command line or dropped on the window: opened from the library, or imported
    // into it first (LibraryImport), in paint mode. A drop while the confirmation dialog asks is
    // refused; other overlays and a drag on the canvas end first. True when the image was opened.
    bool openFile(const std::string& path);
    // The window now holds columns x rows cells: the canvas view takes what the sidebar leaves, the
    // browser and the overlays follow, and the configuration keeps the size for the next start.
    void windowResized(int columns, int rows);

private:
    void createCanvas(int canvasWidth, int height);
    // The canvas reads and writes its settings in the configuration itself.
    void bindCanvasSettings();
    // A setting changed while the program runs (the options menu): every copy of it follows.
    void settingsChanged();
    // The options menu's side of the program, and the panels' links to an open menu.
    void bindOptions();
    // The sidebar panels that act on the canvas, once it exists.
    void createPaintPanels();
    void createFilename(int windowWidth, int windowHeight);
    void createResize(int windowWidth, int windowHeight);
    // What the sidebar panels and the picker borrow from the consoles around them.
    void bindPanelContext();

    // The start hint on the bottom line, hidden for good by the first key, button or wheel.
    void showStartHint();

    PanelContext panels_;  // handed to the sidebar panels and the picker, which it outlives

    bool kestrineGlyphs_;
    bool exportAll_;
    CProgram* program_ = nullptr;
    CCommands* help_ = nullptr;
    CConfirm* confirm_ = nullptr;
    ImageLibrary* library_ = nullptr;
    CCanvas* canvas_ = nullptr;
    CPaint* paint_ = nullptr;
    CPicker* picker_ = nullptr;
    CFilename* filename_ = nullptr;
    CResize* resize_ = nullptr;
    bool ownsLibrary_ = false;  // made here, not by an earlier batch action
    bool startHintShown_ = false;
    CMessage* message_ = nullptr;
    CMessage* message2_ = nullptr;
    OptionsBinding* options_ = nullptr;  // owned
};

// The start-up steps after the engine is up: load the skins (FATAL on failure), select the start skin,
// then create the program object and initialise it. The command line's batch actions come next.
void startProgram(bool kestrineGlyphs, bool exportAll);
// The last start-up steps: the files of the command line opened in order (the last one is edited), the
// first-run hint when a default configuration was just written, then the main loop, which never returns.
[[noreturn]] void runProgram(bool newConfig, const std::vector<std::string>& files = {});

// The exit routine's last step: destroys the program object if it exists (clearing the skin list).
void destroyProgramObject();

// Points a panel context's settings at the configuration and gives it the skin, the message line and the
// panel frame; the program object does it for its own context when it is made.
void bindPanelSettings(PanelContext& context);
