/*
 * Builds the program's consoles under the engine's root and ties them together with callbacks, so
 * that panels, canvas, library and dialogs reach each other through one program object.
 * startProgram() creates that object, runProgram() opens the given files, starts the journal and
 * enters the main loop, and destroyProgramObject() ends it. The state they share is the Config
 * singleton, to which settings are bound by address, and the canvas's art, which the library, the
 * journal and the shared canvas link also work on. Creation order matters: later consoles and
 * their callbacks lean on earlier ones. Dialogs open and close through toggles, so callers test
 * the open state first.
 */
#include "app/shell/VP.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app/browser/ArtHost.h"
#include "app/collab/CollabLink.h"
#include "app/collab/CollabSession.h"
#include "app/browser/CImages.h"
#include "app/browser/LibraryImport.h"
#include "app/commands/CommandTable.h"
#include "app/document/ImageOps.h"
#include "app/net/NewsCheck.h"
#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/document/GlyphMapping.h"
#include "app/shell/ImageLibrary.h"
#include "app/shell/RecoveryJournal.h"
#include "app/shell/OptionsBinding.h"
#include "app/ui/CCanvas.h"
#include "app/ui/LayerOperations.h"
#include "app/ui/CCommands.h"
#include "app/ui/CConfirm.h"
#include "app/ui/CFilename.h"
#include "app/ui/CFont.h"
#include "app/ui/CGlyphs.h"
#include "app/ui/CMessage.h"
#include "app/ui/CPaint.h"
#include "app/ui/CButtonOptionColor.h"
#include "app/ui/CButtonOptionGlyph.h"
#include "app/ui/CButtonOptionText.h"
#include "app/ui/COptions.h"
#include "app/ui/CPalette.h"
#include "app/ui/CPicker.h"
#include "app/ui/CResize.h"
#include "app/ui/CSkinList.h"
#include "app/ui/HelpTable.h"
#include "app/ui/ImageCommands.h"
#include "app/ui/PanelFrame.h"
#include "app/ui/PanelContext.h"
#include "app/ui/Version.h"
#include "engine/CTextButton.h"
#include "engine/JLog.h"
#include "engine/XFonts.h"
#include "engine/XCursor.h"
#include "engine/XEngine.h"

namespace {
// Set by the constructor and cleared by the destructor; the free functions at the end of the code
// find the program through it, and get nullptr before and after its life.
VP* gProgramObject = nullptr;
// The browse container sits below the mode buttons of the left panel.
constexpr int kBrowseTop = 3;
// The narrowest canvas view Velmora.cfg allows.
constexpr int kMinCanvasWidth = 42;
}  // namespace

// Builds no console yet: it registers the object and binds what the panels need. The consoles come
// with initialize(), which has to run before the object is used.
VP::VP(bool kestrineGlyphs, bool exportAll) : kestrineGlyphs_(kestrineGlyphs), exportAll_(exportAll) {
    gProgramObject = this;
    // The engine's buttons draw with the current skin of the program.
    CTextButton::setSkinSource([](int slot) { return CSkinList::color(slot); });
    // The panels read and write these settings while they are built, so they are bound first.
    bindPanelSettings(panels_);
}

// Takes the object apart in the order of its dependencies: first what works on the library and the
// art, then the engine's hooks, then the options binding, and the library and the skins last.
VP::~VP() {
    // A later program object may have registered itself meanwhile; its entry must not be wiped by
    // the end of an older one.
    if (gProgramObject == this) gProgramObject = nullptr;
    // Only an orderly exit gets here, and it leaves the unsaved images behind on purpose.
    if (journal_) journal_->discardAll();
    // The hook calls journal_->flushEdited() without testing the pointer, so it has to come off
    // before the journal is released. The art is null when no canvas was created.
    if (library_ != nullptr && library_->art() != nullptr) library_->art()->setBeforeSwap({});
    // The journal borrows the library and the link works on the canvas's art, so both end before
    // the library can be deleted below.
    journal_.reset();
    collab_.reset();
    // The hooks reach this object; the engine may outlive it in tests.
    if (XEngine* engine = XEngine::instance()) {
        engine->setFontSetChangedHook({});
        engine->setQuitHook({});
        engine->setFocusHook({});
        engine->setAfterFrameHook({});
        engine->setDropHook({});
        // The smallest size and the callback travel in one call, so the size is given again
        // unchanged and just the callback is emptied.
        engine->setResizable(CProgram::kSidebarWidth + kMinCanvasWidth, CProgram::kSidebarPanelRows, {});
        engine->setEventHandler({});
    }
    // The skin source reads CSkinList, whose entries are cleared at the end of this destructor.
    CTextButton::setSkinSource({});
    // The menu borrows the binding: it goes with the program console's children first.
    if (program_ != nullptr && program_->optionsOpen()) program_->toggleOptionsMenu();
    // The program console may outlive the binding, so it lets go of the pointer before the binding
    // is deleted.
    if (program_ != nullptr) program_->setOptionsHost(nullptr);
    delete options_;
    // A library that existed before initialize() belongs to whoever made it and is left alone.
    if (ownsLibrary_) delete library_;
    CSkinList::instance().clear();
}

// Returns nullptr while no program object exists, so callers test the result.
VP* VP::instance() { return gProgramObject; }

// Hands out the addresses of Config's fields, not copies: what a panel writes through such a
// pointer is in the configuration at once, with no step to store it.
void bindPanelSettings(PanelContext& links) {
    Config& config = Config::instance();
    links.settings.startPalette = &config.startPalette;
    links.settings.ansiMode = &config.ansiMode;
    links.settings.selectedGlyph = &config.selectedGlyph;
    links.settings.highlightUsedGlyphs = &config.highlightUsedGlyphs;
    links.settings.glyphScrollRowCount = &config.glyphScrollRowCount;
    links.settings.glyphHoverIdDuration = &config.glyphHoverIdDuration;
    links.settings.canvasGridGlyph = &config.canvasGridGlyph;
    links.settings.defaultImageBackground = &config.defaultImageBackground;
    bindProgramFrame(links);
}

// Creates the consoles in the order in which they need one another: program_ gives the window
// size, paint_ comes before the canvas whose services ask its panels, and the canvas before the
// panels that show its brush. Then it hands them to program_, binds the options and installs the
// engine's hooks last, when what they call exists. There is no failing branch; the result is true.
bool VP::initialize() {
    JLog& log = VOK::log();
    log.taskStart("Initializing program", "VP::initialize()");
    log.info("Mapping font glyphs");
    mapFontGlyphs(kestrineGlyphs_);

    log.info("Creating game consoles");
    XRoot& root = VOK::root();
    program_ = new CProgram(&root);
    const int w = program_->getWidth();
    const int h = program_->getHeight();
    const int canvasX = CProgram::kSidebarWidth;
    const int canvasWidth = w - CProgram::kSidebarWidth;

    log.info("Creating top-level consoles");
    log.info("...CPaint");
    paint_ = new CPaint(&root, panels_, h);
    log.info("...CBrowse");
    // Asked before a library is created, because the answer decides two things: whether one is
    // made here and whether the destructor deletes it.
    ownsLibrary_ = ImageLibrary::instance() == nullptr;
    library_ = ownsLibrary_ ? new ImageLibrary(&root, 0, kBrowseTop) : ImageLibrary::instance();
    BrowserHost& host = library_->host();
    host.confirmReload = [this] { program_->confirmReload(); };
    host.confirmReplace = [this](const std::string& file, std::function<void()> write) {
        program_->confirmReplace(file, std::move(write));
    };
    // The dialog call is a toggle: without the test, a request made while the dialog is open would
    // close it.
    host.openFilenameDialog = [this](const std::string& text, bool byDuplication) {
        if (!program_->filenameOpen()) program_->toggleFilenameDialog(false, byDuplication, text);
    };
    host.closeFilenameDialog = [this] {
        if (program_->filenameOpen()) program_->toggleFilenameDialog(false, false);
    };
    // The ANSI export reads the current palette's ANSI rows and the configuration at each export.
    bindAnsiExport(
        host, [this] { return library_->art(); }, library_->settings(),
        [this] { return library_->images().rootPath; },
        [this] {
            AnsiExportSettings ansi;
            ansi.ansiCode = [this](const XColor& color, bool fore, int& code, const XPoint& cell) {
                return paint_->palette().colors().getAnsiCode(color, fore, code, cell);
            };
            ansi.noCursorShift = Config::instance().ansOutputNoCursorShift;
            return ansi;
        },
        [] {
            const Config& config = Config::instance();
            AnsiDialectSettings dialect;
            ansiColorsOf(config.ansOutputColors, dialect.colors);
            dialect.utf8 = config.ansOutputUTF8;
            const XFonts* fonts = XFonts::instance();
            // Without a font engine or a current set, the code points and the set's name keep
            // their defaults and the export still gets its colours and encoding.
            if (const XFontSet* set = fonts != nullptr ? fonts->currentSet() : nullptr) {
                dialect.codePoints = set->utf8;
                dialect.fontSetName = set->name;
            }
            return dialect;
        });
    log.info("...CCanvas");
    createCanvas(canvasWidth, h);
    log.info("...CPicker");
    picker_ = new CPicker(&root, panels_);
    // Needs the canvas and the palette to exist, and runs before createPaintPanels() builds the
    // panels that work through these links.
    bindPanelContext();
    createPaintPanels();
    log.info("...CFilename");
    createFilename(w, h);
    log.info("...CResize");
    createResize(w, h);
    log.info("...CConfirm");
    confirm_ = new CConfirm(&root, canvasX, canvasWidth, h);
    // The options menu is built when it is first opened.
    log.info("...COptions");
    log.info("...CCommands");
    help_ = new CCommands(&root, w, h, [this] { program_->toggleHelpOverlay(); });
    help_->setRows(helpTable());
    log.info("...CMessage");
    message_ = new CMessage(&root, canvasX, 0, canvasWidth, h, CMessage::Placement::Top,
                            &Config::instance().messageDuration);
    log.info("...CMessage 2");
    message2_ = new CMessage(&root, canvasX, 0, canvasWidth, h, CMessage::Placement::Bottom);

    CProgram::Consoles consoles;
    consoles.help = help_;
    consoles.confirm = confirm_;
    consoles.browse = &library_->browse();
    consoles.canvas = canvas_;
    consoles.paint = paint_;
    consoles.picker = picker_;
    consoles.filename = filename_;
    consoles.resize = resize_;
    program_->setConsoles(consoles);
    // The callbacks go through library_ at the moment of the call, so program_ sees the present
    // count of unsaved images and not the one at start-up.
    program_->setImages({[this] { return library_->images().unsavedCount(); },
                         [this] { return library_->images().currentHasUnsavedChanges(); },
                         [this] { library_->reload(); }});
    // A reload builds a new browse container; the controller shows and hides that one from then on.
    library_->setReloaded([this, consoles](CBrowse& browse) mutable {
        // The lambda is mutable and keeps its own copy of the console set: a reload replaces the
        // browse pointer in it, and the other consoles stay those created above.
        consoles.browse = &browse;
        program_->setConsoles(consoles);
    });
    bindOptions();
    program_->createModeButtons();
    program_->makeTransparent();
    CTextButton::setSkinSource([](int slot) { return CSkinList::color(slot); });

    XEngine& engine = VOK::engine();
    // A font change ends up in three places: the configuration's startFont, the message line and
    // the options menu. The menu is built on first opening, hence the tests for a missing menu or
    // entry.
    engine.setFontSetChangedHook([](bool) {
        const XFontSet* set = VOK::engine().fonts().currentSet();
        if (set == nullptr) return;
        Config::instance().startFont = set->name;
        CMessage::post("Font set: " + set->name);
        if (const COptions* menu = COptions::instance(); menu != nullptr && menu->fontEntry != nullptr)
            menu->fontEntry->valueText = set->name;
    });
    engine.setQuitHook([this] { return quitRequested(); });
    engine.setDropHook([this](const std::string& path) { openFile(path); });
    // The smallest window shows the whole sidebar beside the narrowest canvas the settings allow.
    engine.setResizable(CProgram::kSidebarWidth + kMinCanvasWidth, CProgram::kSidebarPanelRows,
                        [this](int columns, int rows) { windowResized(columns, rows); });
    // Gaining the focus needs no action; losing it lets the canvas end what the pointer had begun
    // there.
    engine.setFocusHook([this](int, bool gained) {
        if (!gained && canvas_ != nullptr) canvas_->focusLost();
    });
    // The news check's worker draws nothing: its notice reaches the message line here, between frames.
    engine.setAfterFrameHook([this] {
        if (std::optional<std::string> notice = takeNewsNotice()) CMessage::post(*notice);
        // Stays null until startJournal() has run, so frames drawn before that keep no journal.
        if (journal_) journal_->frame(VOK::engine().now());
        // After the frame's own edits, so that what it drew goes out in the same frame.
        if (collab_ != nullptr && canvas_ != nullptr) {
            // Set before the link's frame() so that it works with the pointer's cell of this frame
            // and not of the last one.
            collab_->setHoveredCell(canvas_->imageCellUnderPointer());
            collab_->frame(VOK::engine().now());
        }
    });
    // A run started to export the images asks for no news, whatever the configuration says.
    if (Config::instance().newsUpdates && !exportAll_) startNewsCheck(kVersionText);
    showStartHint();

    log.taskEnd();
    return true;
}

// Parses the address, gathers the credentials and replaces the link. A bad address or an
// unreadable password file returns false before anything is changed, so a link already running and
// the stored address survive a failed attempt. True means that join() was called; it says nothing
// of how the joining went. The canvas must exist, as the link is built on its art.
bool VP::joinSharedCanvas(const std::string& text) {
    std::string failure;
    const std::optional<CollabAddress> address = parseCollabAddress(text, failure);
    if (!address) {
        VOK::log().error("Cannot join " + failure, "VP::joinSharedCanvas()");
        CMessage::post("Cannot join " + failure);
        return false;
    }
    Config& config = Config::instance();
    CollabCredentials credentials;
    credentials.nick = config.collabNick;
    // The nick is taken from the first source that has one: the configuration, then USER, then a
    // fixed word. An unset USER and an empty one are treated alike.
    if (credentials.nick.empty()) {
        const char* user = std::getenv("USER");
        credentials.nick = user != nullptr && *user != '\0' ? user : "velmora";
    }
    // The limit counts bytes, and substr() leaves a shorter text as it is. The group is held to
    // the same limit as the nick.
    credentials.nick = credentials.nick.substr(0, kMaxNickBytes);
    credentials.group = config.collabGroup.substr(0, kMaxNickBytes);
    // The password never reaches the configuration file or the command line.
    if (const char* pass = std::getenv("VELMORA_COLLAB_PASSWORD")) {
        // The variable with the password itself goes before the one naming a file; when neither is
        // set, the password stays empty and the joining goes on.
        credentials.password = pass;
    } else if (const char* file = std::getenv("VELMORA_COLLAB_PASSWORD_FILE")) {
        std::ifstream in(file);
        // Just the first line is the password. std::getline() also fails on a file without a
        // single byte, so that is refused like a missing one.
        if (!in || !std::getline(in, credentials.password)) {
            VOK::log().error(std::string("Cannot read the password file \"") + file + "\"", "VP::joinSharedCanvas()");
            CMessage::post(std::string("Cannot read the password file ") + file);
            return false;
        }
        // getline() drops the line feed but not the carriage return of a file with Windows line
        // ends: "abc\r\n" arrives as "abc\r" and leaves here as "abc".
        if (!credentials.password.empty() && credentials.password.back() == '\r') credentials.password.pop_back();
    }
    config.collabAddress = address->text();
    // The old link is gone before the new one is built on the same art; assigning alone would
    // construct the new one while the old still existed.
    collab_.reset();
    collab_ = std::make_unique<CollabLink>(canvas_->art(), [](const std::string& line) { CMessage::post(line); });
    collab_->join(*address, credentials);
    return true;
}

// Gives the canvas its view of the rest of the program as a set of callbacks, then creates it and
// shares its art with the library. program_, library_ and paint_ have to exist by now. Services
// that go through canvas_ work once the constructor has returned, since the pointer is set only
// then.
void VP::createCanvas(int canvasWidth, int height) {
    CanvasServices services;
    services.skinColor = [](int slot) { return CSkinList::color(slot); };
    services.message = [](const std::string& text) { CMessage::post(text); };
    services.setCursorVisible = [](bool visible) {
        if (XCursor* cursor = XCursor::instance()) cursor->setHidden(!visible);
    };
    services.pointerCell = []() -> std::optional<XPoint> {
        if (XCursor* cursor = XCursor::instance()) return cursor->cellPosition();
        return std::nullopt;
    };
    services.sidebarShown = [this] { return program_->paintMode() && !program_->helpOpen(); };
    services.browserShown = [this] { return !program_->paintMode() && !program_->helpOpen(); };
    services.scrollBrowser = [this](int steps) {
        // A scroll rate of 0 or less counts as 1, so the wheel keeps working: 3 steps at rate 0
        // scroll by 3, and -2 steps at rate 4 by -8.
        library_->images().scrollBy(steps * std::max(1, library_->settings().browserScrollRate));
    };
    // The sidebar exists before the canvas: its panels answer through paint_.
    services.hoveredGlyph = [this]() -> std::optional<int> {
        const CGlyphs& glyphs = paint_->font().glyphs();
        const XPoint pointer = panels_.pointer();
        // A hidden sidebar or a pointer outside the glyph panel gives no glyph. The negative
        // column is what the pointerCell link answers when there is no cursor.
        if (paint_->isHidden() || pointer.x < 0 || !glyphs.containsScreenPoint(pointer)) return std::nullopt;
        return glyphs.hoveredGlyph();
    };
    services.hoveredColor = [this]() -> std::optional<XColor> {
        XColor color;
        if (!paint_->palette().colors().hoveredColor(color)) return std::nullopt;
        return color;
    };
    services.paletteStep = [this](const XColor& k, bool next) {
        CColors& colors = paint_->palette().colors();
        return next ? colors.nextColor(k) : colors.previousColor(k);
    };
    services.imageCommand = [this](const XCommand& command) {
        // Built anew for each command, so it carries the mode and the brush's switches of that
        // moment.
        ImageCommands::Context context;
        context.browserShown = !program_->paintMode();
        context.applyFore = canvas_->brush().applyFore;
        context.applyBack = canvas_->brush().applyBack;
        context.palette = &paint_->palette().colors();
        context.message = [](const std::string& text) { CMessage::post(text); };
        return ImageCommands::run(command, canvas_->art(), context);
    };
    services.brushColorSet = [this](bool fore, bool mark) {
        // Without the mark the brush colour has changed but the palette's selection is to stay
        // where it is.
        if (!mark) return;
        CColors& colors = paint_->palette().colors();
        if (fore) {
            colors.selectForeColor(canvas_->brush().fore);
        } else {
            colors.selectBackColor(canvas_->brush().back);
        }
    };

    services.glyphPicked = [this](int glyph) {
        paint_->font().glyphs().select(glyph, Config::instance().glyphSelectAlwaysAutoscrolls);
    };

    canvas_ = new CCanvas(&VOK::root(), canvasWidth, height, library_->documentSettings(),
                          VOK::engine().now(), std::move(services));
    bindCanvasSettings();
    program_->setConfigChanged([this] { settingsChanged(); });
    // startJournal() does nothing while the library has no art, so this has to come first.
    library_->setArt(&canvas_->art());
    // The layer keys of browse mode act as the layers panel's: a hidden layer is shown, and the step
    // can be undone.
    library_->host().activateLayer = [this](int layer) {
        CArt& art = canvas_->art();
        art.history().beginAction();
        LayerOperations(art).activate(layer, true, false);
    };
}

// Binds the canvas's settings to the configuration's fields. It is run once for a new canvas and
// again from settingsChanged(), so whatever is added here must bear being repeated.
void VP::bindCanvasSettings() {
    Config& config = Config::instance();
    CanvasSettings& settings = canvas_->settings();
    settings.canvasScrollRate.bind(config.canvasScrollRate);
    settings.canvasGridResolution.bind(config.canvasGridResolution);
    settings.canvasGridGlyph.bind(config.canvasGridGlyph);
    settings.canvasGridOverlay.bind(config.canvasGridOverlay);
    settings.explicitTransparentAlternate.bind(config.explicitTransparentAlternate);
    settings.paint.ovalFromCenter.bind(config.ovalFromCenter);
    settings.paint.showRectDimensions.bind(config.showRectDimensions);
    settings.paint.halfBlockMode.bind(config.halfBlockMode);
    settings.paint.symmetryMode.bind(config.symmetryMode);
    settings.paint.mirrors.pasteFlipAscii.bind(config.pasteFlipAscii);
    // Assigned and not bound: a later change in the configuration reaches the canvas only when
    // this function runs again.
    settings.paint.defaultImageBackground = config.defaultImageBackground;
    settings.shift.hue.bind(config.shiftIntervalH);
    settings.shift.saturation.bind(config.shiftIntervalS);
    settings.shift.value.bind(config.shiftIntervalV);
}

// The common path for a changed setting, reached from program_, from the options binding and from
// the links for the background and the grid glyph.
void VP::settingsChanged() {
    bindCanvasSettings();  // the bound settings follow by themselves; this renews the copied ones
    library_->followConfig();
}

// Connects both directions: the binding carries the menu's changes into the program, and the links
// let the panels update what an existing menu shows. Each link looks the menu up when called,
// because it may not have been built yet.
void VP::bindOptions() {
    options_ = new OptionsBinding(Config::instance(), *program_, panels_, paint_->palette().colors(),
                                  [this] { settingsChanged(); });
    program_->setOptionsHost(options_);
    PanelContext& links = panels_;
    links.optionsOpen = [this] { return program_->optionsOpen(); };
    links.optionsShowPalette = [this](const std::string& name) {
        if (COptions* menu = program_->options(); menu != nullptr && menu->paletteEntry != nullptr)
            menu->paletteEntry->valueText = name;
    };
    links.optionsShowFont = [this](const std::string& name) {
        if (COptions* menu = program_->options(); menu != nullptr && menu->fontEntry != nullptr)
            menu->fontEntry->valueText = name;
    };
    links.optionsShowBackground = [this] {
        // Comes before the menu is looked up, so the canvas and the library follow the new
        // background even when there is no menu to update.
        settingsChanged();
        if (COptions* menu = program_->options(); menu != nullptr && menu->backgroundButton != nullptr)
            menu->backgroundButton->color = Config::instance().defaultImageBackground;
    };
    links.optionsShowGridGlyph = [this](int glyph) {
        settingsChanged();
        if (COptions* menu = program_->options(); menu != nullptr && menu->gridGlyphButton != nullptr)
            menu->gridGlyphButton->glyph = glyph;
    };
}

// Builds the sidebar's panels and then brings brush and palette into line with the configuration.
// The canvas must exist, because the panels are created on it and its brush is filled in here.
void VP::createPaintPanels() {
    CPaint::Hooks hooks;
    hooks.sendCommand = [this](int id) {
        // A button has no canvas cell to offer, so the command goes out with the key position in
        // both coordinates, like one from the keyboard.
        program_->input(XCommand{id, XCommand::kKeyPosition, XCommand::kKeyPosition});
    };
    hooks.openBrushPicker = [this](bool fore) {
        // The colour is asked for the brush and not for a palette cell, hence the cell (-1, -1).
        program_->openPicker({-1, -1}, fore, false, CPicker::kOriginBrushOrPalette);
    };
    hooks.toggleHelp = [this] { program_->toggleHelpOverlay(); };
    hooks.toggleOptions = [this] { program_->toggleOptionsMenu(); };
    hooks.ansiMode = [] { return Config::instance().ansiMode; };
    hooks.selectedGlyphId = [] { return Config::instance().selectedGlyphId; };
    paint_->createPanels(*canvas_, hooks);
    // The brush starts as the configuration left it; the glyph panel has just selected selectedGlyph.
    const Config& config = Config::instance();
    Brush& brush = canvas_->brush();
    // Read back from the panel and not from the configuration, so that the brush and the marked
    // glyph agree.
    brush.glyph = paint_->font().glyphs().selectedGlyph();
    brush.fore = config.brushColorFgd;
    brush.back = config.brushColorBkg;
    // The palette marks the brush colours from the start, not only after the first click.
    CColors& colors = paint_->palette().colors();
    colors.selectForeColor(brush.fore);
    colors.selectBackColor(brush.back);
}

// Copies the brush colours back into the Config object, the reverse of what createPaintPanels()
// does at the start; writing the file is not done here. The glyph needs no copy, as the panels
// hold a pointer to selectedGlyph. Without a canvas the configured colours stay untouched.
void VP::storeSettings() {
    if (canvas_ == nullptr) return;
    Config& config = Config::instance();
    config.brushColorFgd = canvas_->brush().fore;
    config.brushColorBkg = canvas_->brush().back;
}

// One dialog serves two purposes, naming an image and naming a palette, so it gets an action for
// each.
void VP::createFilename(int windowWidth, int windowHeight) {
    CFilename::Actions actions;
    actions.nameImage = [this](const std::string& name, bool byDuplication) {
        return library_->images().files().nameCurrentImage(name, byDuplication);
    };
    actions.namePalette = [this](const std::string& name) {
        CColors& colors = paint_->palette().colors();
        // Renamed first, so that the palette is saved under its new name.
        colors.renameCurrentPalette(name);
        colors.saveCurrentPalette();
    };
    actions.close = [this] {
        if (program_->filenameOpen()) program_->toggleFilenameDialog(false, false);
    };
    actions.now = [] { return VOK::engine().now(); };
    filename_ = new CFilename(&VOK::root(), windowWidth, windowHeight, std::move(actions));
}

void VP::createResize(int windowWidth, int windowHeight) {
    CResize::Actions actions;
    actions.resize = [this](int width, int height) { ImageOps::resize(canvas_->art(), width, height, true); };
    actions.close = [this] {
        if (program_->resizeOpen()) program_->toggleResizeDialog();
    };
    actions.now = [] { return VOK::engine().now(); };
    resize_ = new CResize(&VOK::root(), windowWidth, windowHeight, std::move(actions));
}

// Fills in the links through which the panels reach the brush, the art, the picker and the
// palette. They look the canvas up at each call, so they show the brush as it is then.
void VP::bindPanelContext() {
    PanelContext& links = panels_;
    links.askPaletteName = [this] {
        // The first argument chooses the palette's name; the image dialogs pass false there.
        if (!program_->filenameOpen()) program_->toggleFilenameDialog(true, false);
    };
    links.art = [this]() -> CArt* { return &canvas_->art(); };
    links.brushColor = [this](bool fore) { return fore ? canvas_->brush().fore : canvas_->brush().back; };
    links.setBrushColor = [this](bool fore, const XColor& color) {
        (fore ? canvas_->brush().fore : canvas_->brush().back) = color;
    };
    links.appliesColor = [this](bool fore) {
        return fore ? canvas_->brush().applyFore : canvas_->brush().applyBack;
    };
    links.glyphSelected = [this](int glyph) { canvas_->brush().glyph = glyph; };
    links.openPicker = [this](const XPoint& cell, bool fore, bool replace, int origin) {
        program_->openPicker(cell, fore, replace, origin);
    };
    // The palette lambdas capture this by reference, which binds them to the CColors object itself
    // and not to the local name. They stay valid after the return for as long as the palette panel
    // lives.
    CColors& colors = paint_->palette().colors();
    links.paletteColor = [&colors](const XPoint& cell) { return colors.colorAt(cell); };
    links.setPaletteColor = [&colors](const XPoint& cell, const XColor& color) {
        colors.setColorAt(cell, color);
    };
    links.pointerCell = []() {
        XCursor* cursor = XCursor::instance();
        return cursor != nullptr ? cursor->cellPosition() : XPoint(-1, -1);
    };
}

// Closes what lies over the canvas and leaves the decision to refuseQuit(), whose answer goes back
// to the engine. Without a program console there is nothing to ask, and the answer is false.
bool VP::quitRequested() {
    if (program_ == nullptr) return false;
    // Every overlay goes first, so the confirmation (or the exit) is what the user sees next.
    if (program_->pickerOpen()) picker_->cancel();
    if (program_->optionsOpen()) program_->toggleOptionsMenu();
    if (program_->filenameOpen()) program_->toggleFilenameDialog(false, false);
    if (program_->resizeOpen()) program_->toggleResizeDialog();
    if (program_->helpOpen()) program_->toggleHelpOverlay();
    return program_->refuseQuit();
}

// Shows the hint until the first key, mouse button or wheel event; merely moving the pointer
// leaves it. The handler stays installed afterwards, and the flag makes it return at once.
// message2_ has to exist, so initialize() calls this near its end.
void VP::showStartHint() {
    message2_->showUntilHidden(kStartHint);
    startHintShown_ = true;
    VOK::engine().setEventHandler([this](const SDL_Event& e) {
        if (!startHintShown_) return;
        if (e.type != SDL_KEYDOWN && e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_MOUSEWHEEL) return;
        startHintShown_ = false;
        // Unless a later text took the line over, which then runs its own course.
        if (message2_->text() == kStartHint) message2_->hide();
    });
}

// Passes a new window size on to the consoles. The canvas gets what the sidebar leaves: at the
// smallest width allowed, kSidebarWidth + 42 columns, canvasWidth is 42. The configuration stores
// that canvas width, without the sidebar, and the full number of rows.
void VP::windowResized(int columns, int rows) {
    Config& config = Config::instance();
    const int canvasX = CProgram::kSidebarWidth;
    const int canvasWidth = columns - CProgram::kSidebarWidth;
    config.canvasWidth = canvasWidth;
    config.canvasHeight = rows;
    program_->resize(columns, rows);
    paint_->resize(paint_->getWidth(), rows);
    canvas_->resize(canvasWidth, rows);
    canvas_->moveImage({0, 0});  // a column and a row of the image stay in the smaller view
    // Asked from the library each time, because a reload puts a new browse container in the place
    // of the old one.
    library_->browse().setRows(CProgram::browserRows(rows));
    message_->followCanvas(canvasX, 0, canvasWidth, rows);
    message2_->followCanvas(canvasX, 0, canvasWidth, rows);
    help_->resize(columns, rows);
    picker_->resize(columns, rows);
    // Centred on the canvas, while the two dialogs below are centred on the whole window. A dialog
    // 30 wide over a canvas of 42 would start (42 - 30) / 2 = 6 columns right of the sidebar.
    confirm_->moveTo(canvasX + (canvasWidth - CConfirm::kWidth) / 2, (rows - CConfirm::kHeight) / 2);
    filename_->moveTo((columns - CFilename::kWidth) / 2, (rows - CFilename::kHeight) / 2);
    resize_->moveTo((columns - CResize::kWidth) / 2, (rows - CResize::kHeight) / 2);
    // The options menu lays its rows out once, for the view it was opened on: it is laid out again.
    if (program_->optionsOpen()) {
        program_->toggleOptionsMenu();
        program_->toggleOptionsMenu();
    }
}

// Opens an image file from the command line or dropped on the window and shows it in paint mode.
// An open confirmation is left standing and the file turned away, since the question still needs
// its answer; the other overlays are closed. A file that cannot be opened returns false and leaves
// the mode as it was, but the overlays are closed by then.
bool VP::openFile(const std::string& path) {
    if (program_ == nullptr || library_ == nullptr) return false;
    if (program_->confirmOpen()) {
        CMessage::post("Answer the dialog first, then open " + path);
        return false;
    }
    if (program_->pickerOpen()) picker_->cancel();
    if (program_->optionsOpen()) program_->toggleOptionsMenu();
    if (program_->filenameOpen()) program_->toggleFilenameDialog(false, false);
    if (program_->resizeOpen()) program_->toggleResizeDialog();
    if (program_->helpOpen()) program_->toggleHelpOverlay();
    // The image under a tool is about to be parked: the drag and a typed text end with it.
    if (canvas_ != nullptr) {
        canvas_->focusLost();
        // What is still dragging after focusLost() is a text being typed, which needs its own way
        // out.
        if (canvas_->art().isDragging()) canvas_->textEscaped();
    }
    if (!LibraryImport::open(library_->images(), path)) return false;
    // toggleMode() switches either way, so it is called only from browse mode.
    if (!program_->paintMode()) program_->toggleMode();
    return true;
}

// Loads the skins before the first console is built, so that colours are there to draw with. The
// new object is not returned: its constructor registers it, and destroyProgramObject() deletes it
// through instance().
void startProgram(bool kestrineGlyphs, bool exportAll) {
    CSkinList& skins = CSkinList::instance();
    skins.loadSkins();
    skins.selectStartSkin(Config::instance().startSkin);
    (new VP(kestrineGlyphs, exportAll))->initialize();
}

// Starts journaling and offers what an earlier run left. It needs the art that createCanvas()
// gives the library, and a second call returns at once, so the journal and its hooks are set up a
// single time.
void VP::startJournal() {
    if (journal_ || library_ == nullptr || library_->art() == nullptr) return;
    journal_ = std::make_unique<RecoveryJournal>(
        RecoveryJournal::folderBeside(Config::folder()), *library_, [] { return Config::instance().recoveryDelay; },
        [](const std::string& text) { CMessage::post(text); });
    // Before another image takes the edited one's place, its latest changes are taken into the
    // journal. The destructor removes this hook before it releases journal_.
    library_->art()->setBeforeSwap([this] { journal_->flushEdited(); });
    // Set before the dialog is opened below, because the user's answer to it comes back through
    // the first of these callbacks; the second drops the journals when the user leaves without
    // saving.
    program_->setJournal({[this](bool recover) {
                              if (recover) {
                                  journal_->recover();
                              } else {
                                  journal_->discard();
                              }
                          },
                          [this] { journal_->discardAll(); }});
    if (journal_->findLeftovers() > 0) program_->openRecoveryDialog(journal_->leftoverCount());
}

// Opens the files first, since openFile() turns files away while a confirmation is open and
// startJournal() may put up the recovery dialog. The first-run hint is posted after them, so their
// messages do not replace it. Without a program object the files are skipped and the main loop
// still runs.
void runProgram(bool newConfig, const std::vector<std::string>& files) {
    if (VP* program = VP::instance()) {
        for (const std::string& file : files) program->openFile(file);
    }
    if (newConfig) CMessage::post(VP::kFirstRunHint);
    if (VP* program = VP::instance()) program->startJournal();
    VOK::mainLoop();
}

// Deleting a null pointer does nothing, and the destructor clears the instance, so a second call
// is harmless. The destructor also discards the journals, so this belongs to an exit where the
// unsaved images are given up.
void destroyProgramObject() { delete VP::instance(); }
