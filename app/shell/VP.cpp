#include "app/shell/VP.h"

#include "app/browser/CImages.h"
#include "app/shell/CCommands.h"
#include "app/shell/CConfirm.h"
#include "app/shell/CMessage.h"
#include "app/shell/CProgram.h"
#include "app/shell/CSkinList.h"
#include "app/shell/CommandLine.h"
#include "app/shell/Config.h"
#include "app/shell/GlyphMapping.h"
#include "app/shell/HelpTable.h"
#include "app/shell/ImageLibrary.h"
#include "engine/CTextButton.h"
#include "engine/JLog.h"
#include "engine/XEngine.h"

namespace {
VP* gProgramObject = nullptr;
}  // namespace

VP::VP() {
    gProgramObject = this;
    // The engine's buttons draw with the current skin of the program.
    CTextButton::setSkinSource([](int slot) { return CSkinList::color(slot); });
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
    CSkinList::instance().clear();
}

VP* VP::instance() { return gProgramObject; }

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
    log.info("...CBrowse");
    ownsLibrary_ = ImageLibrary::instance() == nullptr;
    library_ = ownsLibrary_ ? new ImageLibrary(&root, 0, 1) : ImageLibrary::instance();
    BrowserHost& host = library_->host();
    host.confirmReload = [this] { program_->confirmReload(); };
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
