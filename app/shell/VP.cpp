#include "app/shell/VP.h"

#include "app/browser/CImages.h"
#include "app/shell/CCommands.h"
#include "app/shell/CConfirm.h"
#include "app/shell/CMessage.h"
#include "app/shell/CPaint.h"
#include "app/shell/CProgram.h"
#include "app/shell/CSkinList.h"
#include "app/shell/CommandLine.h"
#include "app/shell/CommandTable.h"
#include "app/shell/Config.h"
#include "app/shell/GlyphMapping.h"
#include "app/shell/HelpTable.h"
#include "app/shell/ImageLibrary.h"
#include "app/shell/PanelFrame.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CPalette.h"
#include "app/ui/CPicker.h"
#include "app/ui/PanelLinks.h"
#include "engine/CTextButton.h"
#include "engine/JLog.h"
#include "engine/XCursor.h"
#include "engine/XEngine.h"

namespace {
VP* gProgramObject = nullptr;
// The browse container sits below the mode buttons of the left panel.
constexpr int kBrowseTop = 3;
}  // namespace

VP::VP() {
    gProgramObject = this;
    // The engine's buttons draw with the current skin of the program.
    CTextButton::setSkinSource([](int slot) { return CSkinList::color(slot); });
    // The panels read and write these settings while they are built, so they are bound first.
    bindPanelSettings();
}

VP::~VP() {
    if (gProgramObject == this) gProgramObject = nullptr;
    // The hooks reach this object; the engine may outlive it in tests.
    if (XEngine* engine = XEngine::instance()) {
        engine->setFontSetChangedHook({});
        engine->setQuitHook({});
    }
    CTextButton::setSkinSource({});
    if (ownsLibrary_) delete library_;
    PanelLinks::instance().reset();
    CSkinList::instance().clear();
}

VP* VP::instance() { return gProgramObject; }

void bindPanelSettings() {
    PanelLinks& links = PanelLinks::instance();
    Config& config = Config::instance();
    links.settings.startPalette = &config.startPalette;
    links.settings.ansiMode = &config.ansiMode;
    links.settings.selectedGlyph = &config.selectedGlyph;
    links.settings.highlightUsedGlyphs = &config.highlightUsedGlyphs;
    links.settings.glyphScrollRowCount = &config.glyphScrollRowCount;
    links.settings.glyphHoverIdDuration = &config.glyphHoverIdDuration;
    links.settings.canvasGridGlyph = &config.canvasGridGlyph;
    links.settings.defaultImageBackground = &config.defaultImageBackground;
    links.skinColor = [](int slot) { return CSkinList::color(slot); };
    links.message = [](const std::string& text) { CMessage::post(text); };
    links.drawFrame = [](XConsole& console, const std::string& title, int gap) {
        drawPanelFrame(console, title, gap);
    };
}

bool VP::initialize() {
    JLog& log = VOK::log();
    log.taskStart("Initializing program", "VP::initialize()");
    log.info("Mapping font glyphs");
    mapFontGlyphs(CommandLine::instance().kestrine);

    log.info("Creating game consoles");
    XRoot& root = VOK::root();
    program_ = new CProgram(&root);
    const int w = program_->getWidth();
    const int h = program_->getHeight();
    const int canvasX = CProgram::kSidebarWidth;
    const int canvasWidth = w - CProgram::kSidebarWidth;

    log.info("Creating top-level consoles");
    log.info("...CPaint");
    paint_ = new CPaint(&root, h);
    log.info("...CBrowse");
    ownsLibrary_ = ImageLibrary::instance() == nullptr;
    library_ = ownsLibrary_ ? new ImageLibrary(&root, 0, kBrowseTop) : ImageLibrary::instance();
    BrowserHost& host = library_->host();
    host.confirmReload = [this] { program_->confirmReload(); };
    log.info("...CCanvas");
    createCanvas(canvasWidth, h);
    log.info("...CPicker");
    picker_ = new CPicker(&root);
    bindPanelLinks();
    log.info("...CConfirm");
    confirm_ = new CConfirm(&root, canvasX, canvasWidth, h);
    log.info("...CCommands");
    help_ = new CCommands(&root, w, h, [this] { program_->toggleHelpOverlay(); });
    help_->setRows(helpTable());
    log.info("...CMessage");
    message_ = new CMessage(&root, canvasX, 0, canvasWidth, h, CMessage::Placement::Top);
    log.info("...CMessage 2");
    message2_ = new CMessage(&root, canvasX, 0, canvasWidth, h, CMessage::Placement::Bottom);

    CProgram::Consoles consoles;
    consoles.help = help_;
    consoles.confirm = confirm_;
    consoles.browse = &library_->browse();
    consoles.canvas = canvas_;
    consoles.paint = paint_;
    consoles.picker = picker_;
    program_->setConsoles(consoles);
    program_->setImages({[this] { return library_->images().unsavedCount(); },
                         [this] { return library_->images().currentHasUnsavedChanges(); }});
    program_->createModeButtons();
    program_->makeTransparent();
    CTextButton::setSkinSource([](int slot) { return CSkinList::color(slot); });

    XEngine& engine = VOK::engine();
    engine.setFontSetChangedHook([](bool) {
        const XFontSet* set = VOK::engine().fonts().currentSet();
        if (set == nullptr) return;
        Config::instance().startFont = set->name;
        CMessage::post("Font set: " + set->name);
    });
    engine.setQuitHook([this] { return quitRequested(); });

    log.taskEnd();
    return true;
}

void VP::createCanvas(int canvasWidth, int height) {
    CanvasCommandIds ids;
    ids.lmb = Cmd::lmb;
    ids.lmbReleased = Cmd::lmb_released;
    ids.dragStart = Cmd::drag_start;
    ids.dragStop = Cmd::drag_stop;
    ids.esc = Cmd::esc;
    ids.rmb = Cmd::rmb;
    ids.ctrlRmb = Cmd::ctrl_rmb;
    ids.canvasN = Cmd::canvas_n;
    ids.canvasNe = Cmd::canvas_ne;
    ids.canvasE = Cmd::canvas_e;
    ids.canvasSe = Cmd::canvas_se;
    ids.canvasS = Cmd::canvas_s;
    ids.canvasSw = Cmd::canvas_sw;
    ids.canvasW = Cmd::canvas_w;
    ids.canvasNw = Cmd::canvas_nw;
    ids.imagePlus = Cmd::canvas_image_plus;
    ids.imageMinus = Cmd::canvas_image_minus;
    ids.resloc = Cmd::canvas_resloc;
    ids.center = Cmd::canvas_center;
    ids.layerPrev = Cmd::layer_prev;
    ids.layerNext = Cmd::layer_next;
    ids.browseScrollUp = Cmd::browse_scrolu;
    ids.browseScrollDown = Cmd::browse_scrold;
    ids.modeCell = Cmd::mode_cell;
    ids.modeLine = Cmd::mode_line;
    ids.modeRect = Cmd::mode_rect;
    ids.modeOval = Cmd::mode_oval;
    ids.modeFill = Cmd::mode_fill;
    ids.modeText = Cmd::mode_text;
    ids.modeCopy = Cmd::mode_copy;
    ids.modePaste = Cmd::mode_paste;
    ids.modeCut = Cmd::mode_cut;
    ids.undo = Cmd::undo;
    ids.redo = Cmd::redo;
    ids.togGrid = Cmd::tog_grid;
    ids.togGridOver = Cmd::tog_grid_over;
    ids.gridPlus = Cmd::canvas_grid_plus;
    ids.gridMinus = Cmd::canvas_grid_minus;
    ids.trans = Cmd::canvas_trans;
    ids.transX = Cmd::canvas_transX;
    ids.clipPlus = Cmd::canvas_clip_plus;
    ids.clipMinus = Cmd::canvas_clip_minus;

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
    services.scrollBrowser = [this](int rows) { library_->images().scrollBy(rows); };

    canvas_ = new CCanvas(&VOK::root(), canvasWidth, height, library_->documentSettings(),
                          VOK::engine().now(), ids, std::move(services));
    copyCanvasSettings();
    program_->setConfigChanged([this] { copyCanvasSettings(); });
    library_->setArt(&canvas_->art());
}

void VP::copyCanvasSettings() {
    const Config& config = Config::instance();
    CanvasSettings& settings = canvas_->settings();
    settings.canvasScrollRate = config.canvasScrollRate;
    settings.canvasGridResolution = config.canvasGridResolution;
    settings.canvasGridGlyph = config.canvasGridGlyph;
    settings.canvasGridOverlay = config.canvasGridOverlay;
    settings.explicitTransparentAlternate = config.explicitTransparentAlternate;
    settings.paint.ovalFromCenter = config.ovalFromCenter;
    settings.paint.showRectDimensions = config.showRectDimensions;
    settings.paint.defaultImageBackground = config.defaultImageBackground;
}

void VP::bindPanelLinks() {
    PanelLinks& links = PanelLinks::instance();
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

bool VP::quitRequested() {
    if (program_ == nullptr) return false;
    if (program_->helpOpen()) program_->toggleHelpOverlay();
    return program_->refuseQuit();
}

void startProgram() {
    CSkinList& skins = CSkinList::instance();
    skins.loadSkins();
    skins.selectStartSkin(Config::instance().startSkin);
    (new VP)->initialize();
}

void runProgram(bool newConfig) {
    if (newConfig) CMessage::post(VP::kFirstRunHint);
    VOK::mainLoop();
}

void destroyProgramObject() { delete VP::instance(); }
