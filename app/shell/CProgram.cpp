/*
 * Routes program-wide commands and opens or closes the dialogs, the help overlay and the options
 * menu. A command goes to the child consoles first, then to quit, the program commands and last
 * the image commands, which act through the image library. Opening a dialog, help or the menu
 * saves the command manager's state and closing it pops that state, so openings and closings must
 * pair up and nest. A dialog counts as open while its console is not hidden, whereas the options
 * menu exists only while it is open. Dialogs stay unavailable until setConsoles has supplied their
 * pointers, because their openers return early on null.
 */
#include "app/shell/CProgram.h"

#include <cstdlib>
#include <string>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/commands/CommandTable.h"
#include "app/io/ImageExport.h"
#include "app/shell/Config.h"
#include "app/shell/ImageLibrary.h"
#include "app/ui/CCommands.h"
#include "app/ui/CConfirm.h"
#include "app/ui/CFilename.h"
#include "app/ui/CMessage.h"
#include "app/ui/CModeButton.h"
#include "app/ui/CButtonOptionText.h"
#include "app/ui/COptions.h"
#include "app/ui/CPicker.h"
#include "app/ui/CResize.h"
#include "app/ui/CSkinList.h"
#include "app/ui/Version.h"
#include "engine/JLog.h"
#include "engine/XCursor.h"
#include "engine/XEngine.h"

namespace {
CProgram* gProgram = nullptr;

// Maps an export command to its file format. The default branch serves export_XPM, the one command
// in handleImageCommand's shared export group that has no case here, so a new export command added
// to that group needs its own case or it writes XPM.
ExportFormat exportFormatOf(int command) {
    switch (command) {
        case Cmd::export_TXT: return ExportFormat::Txt;
        case Cmd::export_CSV: return ExportFormat::Csv;
        case Cmd::export_XML: return ExportFormat::Xml;
        case Cmd::export_BBCode: return ExportFormat::BBCode;
        case Cmd::export_CDDA: return ExportFormat::Cdda;
        case Cmd::export_XB: return ExportFormat::XBin;
        case Cmd::export_BIN: return ExportFormat::Bin;
        default: return ExportFormat::Xpm;
    }
}
}  // namespace

// The default exit_ is std::exit, which runs static destructors and atexit handlers but does not
// unwind the stack, so code after a call to exit_ runs only when setExit has installed a function
// that returns.
CProgram::CProgram(XConsole* root)
    : Console(root, Config::instance().canvasWidth + kSidebarWidth, Config::instance().canvasHeight, 0, 0, 0,
              false, 10),
      exit_([](int code) { std::exit(code); }) {
    gProgram = this;
    VOK::log().taskStart("Creating CProgram", "CProgram()");
    VOK::log().info("Initializing input domains and commands");
    if (XCommandMgr* mgr = XCommandMgr::instance()) registerProgramCommands(*mgr);
    VOK::log().info("Loading inline colors");
    for (XColor& c : XConsole::inlineColors) c = colorBlack;
    VOK::log().taskEnd();
}

CProgram::~CProgram() {
    // The comparison keeps a program object created later registered when an earlier one is
    // destroyed after it.
    if (gProgram == this) gProgram = nullptr;
}

CProgram* CProgram::instance() { return gProgram; }

// Keeps the borrowed pointers, brings the two sidebars in line with the current mode and wires the
// picker and confirmation dialog back to this object. The handlers capture this, so they must not
// be called once the program console is gone.
void CProgram::setConsoles(const Consoles& consoles) {
    consoles_ = consoles;
    if (consoles_.paint != nullptr) consoles_.paint->setHidden(!paintMode_);
    if (consoles_.browse != nullptr) consoles_.browse->setHidden(paintMode_);
    if (consoles_.picker != nullptr) consoles_.picker->setCloseHandler([this] { pickerClosed(); });
    if (consoles_.confirm != nullptr) {
        consoles_.confirm->setActions(
            [this](CConfirm::Mode mode) {
                // Confirming an exit discards the unsaved images only: the orderly exit saves no image,
                // and the session's settings (skin, font, brush) are kept as on any other exit.
                if (mode == CConfirm::EXIT) {
                    // The discard has to come before exit_, which by default does not return.
                    if (journal_.discardAll) journal_.discardAll();
                    exit_(0);
                    return;
                }
                // The dialog closes before the answer is acted on, so the action runs with the
                // earlier command state restored and can itself ask a new question; confirmReplace
                // ignores requests while the dialog is open.
                toggleConfirmDialog(mode);
                if (mode == CConfirm::RELOAD && images_.reload) images_.reload();
                if (mode == CConfirm::RECOVER && journal_.answer) journal_.answer(true);
                if (mode == CConfirm::REPLACE) {
                    // The export is moved out and the member cleared before the call, so a write
                    // that leads to another confirmReplace can store its own pending export
                    // without it being wiped afterwards.
                    const std::function<void()> write = std::move(pendingReplace_);
                    pendingReplace_ = nullptr;
                    if (write) write();
                }
            },
            [this] {
                // Declining an exit or a reload only closes the dialog; the recovery and replace
                // questions also need their refusal carried out, so the mode is noted before
                // closing.
                const CConfirm::Mode mode = consoles_.confirm->mode();
                toggleConfirmDialog(mode);
                if (mode == CConfirm::RECOVER && journal_.answer) journal_.answer(false);
                if (mode == CConfirm::REPLACE) {
                    pendingReplace_ = nullptr;
                    CMessage::post("Not exported, kept " + replaceFile_);
                }
            });
    }
}

void CProgram::createModeButtons() {
    if (paintButton_ != nullptr) return;
    paintButton_ = new CButtonPaint(this, [this] { toggleMode(); });
    browseButton_ = new CButtonBrowse(this, [this] { toggleMode(); });
    paintButton_->setOn(paintMode_);
    browseButton_->setOn(!paintMode_);
}

// Returns true when the command was consumed. Quit is tested ahead of the open-dialog check, so it
// still works while help, the picker or the name dialog is open; the other program and image
// commands are held back then.
bool CProgram::input(const XCommand& command) {
    if (isHidden()) return false;
    if (Console::input(command)) return true;
    if (command.id == Cmd::quit) {
        // A refused quit is consumed too, since the confirmation dialog has taken over the
        // decision.
        if (!refuseQuit()) exit_(0);
        return true;
    }
    if (helpOpen() || pickerOpen() || filenameOpen()) return false;
    return handleProgramCommand(command.id) || handleImageCommand(command.id);
}

bool CProgram::handleProgramCommand(int id) {
    Config& config = Config::instance();
    switch (id) {
        case Cmd::swap_mode:
            toggleMode();
            return true;
        case Cmd::next_skin:
            nextSkin();
            return true;
        case Cmd::help:
            // Reached when no info panel took it first, as in browse mode: help stays one key away.
            toggleHelpOverlay();
            return true;
        case Cmd::options:
            toggleOptionsMenu();
            return true;
        case Cmd::tog_fps: {
            XFrameRate& rate = VOK::engine().frameRate();
            rate.showRate = !rate.showRate;
            if (!rate.showRate) VOK::engine().restoreCaption();
            return true;
        }
        case Cmd::tog_fps_cap:
            VOK::engine().frameRate().toggleCap();
            return true;
        case Cmd::tog_oval_meth: {
            // Holds the value from before the flip, which is why the message reads reversed: an
            // old value of true means the setting is now false, and "corner" is announced.
            const bool wasFromCenter = config.ovalFromCenter;
            config.ovalFromCenter = !wasFromCenter;
            if (configChanged_) configChanged_();
            CMessage::post(std::string("Ovals now drawn from ") + (wasFromCenter ? "corner" : "center"));
            return true;
        }
        case Cmd::font_prev:
            VOK::engine().prevFontSet();
            return true;
        case Cmd::font_next:
            VOK::engine().nextFontSet();
            return true;
        default:
            return false;
    }
}

// Without an image library the command is reported as not consumed. With one, an export command
// counts as consumed even when the host has no function for it.
bool CProgram::handleImageCommand(int id) {
    ImageLibrary* library = ImageLibrary::instance();
    if (library == nullptr) return false;
    CImages& images = library->images();
    switch (id) {
        case Cmd::new_image:
            images.files().newImage(nullptr);
            return true;
        case Cmd::save:
            save();
            return true;
        case Cmd::resize:
            toggleResizeDialog();
            return true;
        case Cmd::export_PNG:
            if (library->host().exportPng) library->host().exportPng(images.current()->entry);
            return true;
        case Cmd::export_ANS:
            if (library->host().exportAns) library->host().exportAns(images.current()->entry);
            return true;
        case Cmd::export_TXT:
        case Cmd::export_CSV:
        case Cmd::export_XML:
        case Cmd::export_XPM:
        case Cmd::export_BBCode:
        case Cmd::export_CDDA:
        case Cmd::export_XB:
        case Cmd::export_BIN:
            if (library->host().exportImage) library->host().exportImage(images.current()->entry, exportFormatOf(id));
            return true;
        case Cmd::latest_image:
            images.files().latestImage();
            return true;
        case Cmd::prev_image:
            stepImage(-1);
            return true;
        case Cmd::next_image:
            stepImage(1);
            return true;
        default:
            return false;
    }
}

void CProgram::stepImage(int step) {
    CImages& images = ImageLibrary::instance()->images();
    // Walks in one direction past folders. With an image at 0, a folder at 1 and the edited image
    // at 2, a step of -1 skips 1 and opens 0. If no image lies that way, the loop runs out and the
    // message names the image still being edited. Callers must have checked that the library
    // exists.
    for (int i = images.list().currentEntry + step; i >= 0 && i < images.entryCount(); i += step) {
        if (images.entryAt(i)->isFolder()) continue;
        if (!images.openEntry(images.entryAt(i))) return;  // its message says why
        break;
    }
    CMessage::post("Showing " + images.current()->imageName());
}

void CProgram::save() {
    ImageLibrary* library = ImageLibrary::instance();
    if (library == nullptr) return;
    CImages& images = library->images();
    if (images.currentIsUnnamed()) {
        // The check matters because the toggle would close a dialog that is already open.
        if (!filenameOpen()) toggleFilenameDialog(false, false);
        return;
    }
    BrowserHost& host = library->host();
    // The image is marked as on disk only after the host reports a successful save.
    if (host.saveImage && host.saveImage(images.current()->entry, false)) images.current()->onDisk = true;
}

bool CProgram::filenameOpen() const {
    return consoles_.filename != nullptr && !consoles_.filename->isHidden();
}

// The arguments count only when opening; a call that closes the dialog ignores them.
void CProgram::toggleFilenameDialog(bool palette, bool byDuplication, const std::string& text) {
    XCommandMgr* mgr = XCommandMgr::instance();
    if (consoles_.filename == nullptr || mgr == nullptr) return;
    if (!filenameOpen()) {
        openDomains(*mgr, DOMAIN_ENGINE);
        consoles_.filename->open(palette, byDuplication, text);
    } else {
        // Undoes the push made by openDomains. The active text input, text mode, cursor and entry
        // state are reset as well, so that typing stops going to the hidden dialog.
        mgr->popState();
        mgr->setActiveTextInput(nullptr);
        mgr->setTextInputMode(false);
        if (XCursor* cursor = XCursor::instance()) cursor->setHidden(false);
        consoles_.filename->entry().state = CTextInput::STATE_IDLE;
        consoles_.filename->setHidden(true);
    }
}

bool CProgram::resizeOpen() const { return consoles_.resize != nullptr && !consoles_.resize->isHidden(); }

void CProgram::toggleResizeDialog() {
    XCommandMgr* mgr = XCommandMgr::instance();
    if (consoles_.resize == nullptr || mgr == nullptr) return;
    if (!resizeOpen()) {
        const ImageLibrary* library = ImageLibrary::instance();
        const CArt* art = library != nullptr ? library->art() : nullptr;
        // This test stands before openDomains so that a refusal leaves no saved command state
        // behind without a matching pop.
        if (art != nullptr && art->refusesShapeChange()) return;
        openDomains(*mgr, DOMAIN_RESIZE);
        // With no image the dialog starts from 0 by 0.
        consoles_.resize->start(art != nullptr ? art->getWidth() : 0, art != nullptr ? art->getHeight() : 0);
        consoles_.resize->setHidden(false);
    } else {
        mgr->popState();
        mgr->setActiveTextInput(nullptr);
        consoles_.resize->setHidden(true);
    }
}

// The options menu is closed first so that its saved command state is popped before the dialog
// pushes another. The file name must be stored before the toggle, which reads it to word the
// question.
void CProgram::confirmReplace(const std::string& file, std::function<void()> write) {
    if (consoles_.confirm == nullptr || confirmOpen()) return;
    if (optionsOpen()) toggleOptionsMenu();
    replaceFile_ = file;
    pendingReplace_ = std::move(write);
    toggleConfirmDialog(CConfirm::REPLACE);
}

void CProgram::confirmReload() {
    if (optionsOpen()) toggleOptionsMenu();
    if (!confirmOpen()) toggleConfirmDialog(CConfirm::RELOAD);
}

// Also records the skin as the start skin and rebuilds an open options menu. The skin entry is
// looked up after the rebuild and may be null.
void CProgram::nextSkin() {
    CSkinList& skins = CSkinList::instance();
    const CSkin& skin = skins.next();
    Config::instance().startSkin = skin.name;
    CMessage::post("Skin: " + skin.name);
    if (options_ != nullptr) {
        options_->build(false);
        if (options_->skinEntry != nullptr) options_->skinEntry->valueText = skin.name;
    }
}

void CProgram::toggleOptionsMenu() {
    XCommandMgr* mgr = XCommandMgr::instance();
    if (mgr == nullptr) return;
    if (options_ == nullptr) {
        if (optionsHost_ == nullptr) return;
        if (helpOpen()) toggleHelpOverlay();
        // Unlike the dialogs, the menu does not switch all domains off: only canvas and paint go
        // off and help goes on, while the others keep their state.
        mgr->pushState();
        mgr->enableDomain(DOMAIN_CANVAS, false);
        mgr->enableDomain(DOMAIN_PAINT, false);
        mgr->enableDomain(DOMAIN_HELP, true);
        XConsole* root = getParent() != nullptr ? getParent() : this;
        // Taking off the 18 sidebar columns leaves the menu as wide as the canvas.
        options_ = new COptions(root, getWidth() - kSidebarWidth, getHeight(), *optionsHost_);
        options_->build(true);
        if (consoles_.canvas != nullptr) {
            consoles_.canvas->setHidden(true);
            // In the canvas's place among the root's children: the dialogs after it still take the
            // commands and the pointer first, the level-0 sidebar before it no longer takes the hover.
            if (consoles_.canvas->getParent() == root)
                root->moveSubconsole(options_, root->indexOfSubconsole(consoles_.canvas) + 1);
        }
        return;
    }
    COptions* menu = options_;
    // Cleared first, so that anything asking during the teardown finds the menu closed; the local
    // pointer keeps it alive until the delete.
    options_ = nullptr;
    // An entry or a list in progress saved a command state of its own; it goes first.
    menu->finishModal();
    mgr->popState();
    if (consoles_.canvas != nullptr) consoles_.canvas->setHidden(false);
    delete menu;
}

// Flips the mode and mirrors it in the buttons and the two sidebars. The canvas and the command
// domains are left alone.
void CProgram::toggleMode() {
    paintMode_ = !paintMode_;
    if (paintButton_ != nullptr) paintButton_->setOn(paintMode_);
    if (browseButton_ != nullptr) browseButton_->setOn(!paintMode_);
    if (consoles_.paint != nullptr) consoles_.paint->setHidden(!paintMode_);
    if (consoles_.browse != nullptr) consoles_.browse->setHidden(paintMode_);
}

// A second quit while the dialog is open is refused again without toggling, which would otherwise
// close the question.
bool CProgram::refuseQuit() {
    // Without a confirmation dialog there is nothing to ask, and the quit goes ahead.
    if (consoles_.confirm == nullptr || !Config::instance().confirmUnsavedChanges || unsavedCount() == 0) {
        return false;
    }
    if (!confirmOpen()) toggleConfirmDialog(CConfirm::EXIT);
    return true;
}

bool CProgram::pickerOpen() const { return consoles_.picker != nullptr && !consoles_.picker->isHidden(); }

// A repeated call while the picker is open is ignored, because it would push a second command
// state that the single pop in pickerClosed could not balance.
void CProgram::openPicker(const XPoint& cell, bool fore, bool recolour, int origin) {
    XCommandMgr* mgr = XCommandMgr::instance();
    if (consoles_.picker == nullptr || mgr == nullptr || pickerOpen()) return;
    openDomains(*mgr, DOMAIN_PICKER);
    // The picker covers the window: the sidebar and whatever stands right of it (the canvas, or the
    // options menu it was opened from) go away.
    showModeConsoles(false);
    consoles_.picker->open(cell, fore, recolour, origin);
}

void CProgram::pickerClosed() {
    if (XCommandMgr* mgr = XCommandMgr::instance()) mgr->popState();
    showModeConsoles(true);
}

bool CProgram::confirmOpen() const { return consoles_.confirm != nullptr && !consoles_.confirm->isHidden(); }

// Opening a dialog saves the command state and leaves only domain 0 and the dialog's own domain on;
// closing it restores the saved state exactly.
void CProgram::openDomains(XCommandMgr& mgr, int domain) {
    // The push has to come first: it captures the domains as they were before disableAll, and that
    // is what the later popState brings back.
    mgr.pushState();
    mgr.disableAll(true);
    mgr.enableDomain(domain, true);
}

// The mode matters only when opening. Values other than REPLACE, RECOVER and RELOAD ask the exit
// question, and exit and reload both show the unsaved count.
void CProgram::toggleConfirmDialog(int mode) {
    XCommandMgr* mgr = XCommandMgr::instance();
    if (consoles_.confirm == nullptr || mgr == nullptr) return;
    if (!confirmOpen()) {
        openDomains(*mgr, DOMAIN_CONFIRM);
        if (mode == CConfirm::REPLACE) {
            consoles_.confirm->startReplace(replaceFile_);
        } else if (mode == CConfirm::RECOVER) {
            consoles_.confirm->start(CConfirm::RECOVER, recoverable_);
        } else {
            consoles_.confirm->start(mode == CConfirm::RELOAD ? CConfirm::RELOAD : CConfirm::EXIT,
                                     unsavedCount());
        }
        consoles_.confirm->setHidden(false);
    } else {
        mgr->popState();
        mgr->setActiveTextInput(nullptr);
        consoles_.confirm->setHidden(true);
    }
}

void CProgram::openRecoveryDialog(int images) {
    // Stored before the toggle, which passes this count to the dialog.
    recoverable_ = images;
    if (!confirmOpen()) toggleConfirmDialog(CConfirm::RECOVER);
}

bool CProgram::helpOpen() const { return consoles_.help != nullptr && !consoles_.help->isHidden(); }

// Touches only the current mode's sidebar, so showing again does not bring up the other mode's
// panels.
void CProgram::showModeConsoles(bool show) {
    if (paintButton_ != nullptr) paintButton_->setHidden(!show);
    if (browseButton_ != nullptr) browseButton_->setHidden(!show);
    XConsole* mode = paintMode_ ? consoles_.paint : consoles_.browse;
    if (mode != nullptr) mode->setHidden(!show);
    // An open options menu keeps the canvas's place.
    if (consoles_.canvas != nullptr) consoles_.canvas->setHidden(!show || options_ != nullptr);
    if (options_ != nullptr) options_->setHidden(!show);
}

void CProgram::toggleHelpOverlay() {
    XCommandMgr* mgr = XCommandMgr::instance();
    if (consoles_.help == nullptr || mgr == nullptr) return;
    if (!helpOpen()) {
        // Closing the menu pops its command state and shows the canvas again, so it must happen
        // before help pushes its own state and hides the consoles.
        if (optionsOpen()) toggleOptionsMenu();
        openDomains(*mgr, DOMAIN_HELP);
        showModeConsoles(false);
        consoles_.help->setHidden(false);
    } else {
        mgr->popState();
        showModeConsoles(true);
        consoles_.help->setHidden(true);
    }
}

void CProgram::draw() {
    if (isHidden()) return;
    const int h = getHeight();
    makeTransparent();
    // The colour picker covers the whole window, the left panel's rows included.
    if (pickerOpen()) {
        Console::draw();
        return;
    }
    const XColor& back = CSkinList::color(SKIN_BACK);
    // Every left-panel row that no panel of the current mode covers: row 0, the rows above the image
    // browser in browse mode, the band below the paint panels in paint mode, and the bottom lines.
    const int top = paintMode_ ? kSidebarPanelRows : 3;
    for (int y = 0; y < h; ++y) {
        // Skips rows that a panel covers. In browse mode at height 62 the browser has 57 rows, 3
        // to 59, so rows 0 to 2 and 60 to 61 are filled; at height 60 it reaches the bottom and
        // only rows 0 to 2 are. In paint mode row 0 and rows from 60 down are filled.
        if (y != 0 && !(paintMode_ ? y >= top : (y < top || y >= top + browserRows(h)))) continue;
        for (int x = 0; x < kSidebarWidth; ++x) putGlyph(x, y, ' ', colorBlack, back, BLEND_SET);
    }
    setForeColor(CSkinList::color(SKIN_LAYERS));
    if (paintMode_) {
        // Paint mode marks only the edited image with a star; browse mode shows how many images
        // are unsaved, and nothing for zero.
        if (images_.currentUnsaved && images_.currentUnsaved()) print(0, 0, "*");
    } else if (const int n = unsavedCount(); n != 0) {
        print(0, 0, std::to_string(n));
    }
    const XColor& frame = CSkinList::color(SKIN_TEXT);
    // The frame leaves columns 5 to 9 and 11 to 16 for the two mode buttons. It is drawn after the
    // unsaved count, so a count of more than four digits loses its fifth to the bracket.
    putGlyph(4, 0, '[', frame);
    putGlyph(10, 0, '|', frame);
    putGlyph(17, 0, ']', frame);
    if (versionLinesShown(h)) {
        setForeColor(CSkinList::color(SKIN_FRAME));
        print(0, h - 2, std::string(kProductName) + " " + kVersionText);
        print(0, h - 1, kCreditsText);
    }
    // Child consoles are drawn last so that they appear over the filled rows.
    Console::draw();
}
