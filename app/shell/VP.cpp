#include "app/shell/VP.h"

#include <vector>

#include "app/shell/CCommands.h"
#include "app/shell/CMessage.h"
#include "app/shell/CProgram.h"
#include "app/shell/CSkinList.h"
#include "app/shell/CommandLine.h"
#include "app/shell/Config.h"
#include "app/shell/HelpTable.h"
#include "engine/JLog.h"
#include "engine/XEngine.h"
#include "engine/XGlyphLayout.h"

namespace {
VP* gProgramObject = nullptr;

// The six code ranges of the alternate art layout: first code, last code, starting sheet cell.
struct CodeRange {
    int first, last, column, row;
};
constexpr CodeRange kKestrineRanges[] = {{128, 139, 0, 4},  {140, 151, 12, 4}, {152, 169, 0, 5},
                                         {170, 174, 18, 5}, {175, 177, 11, 1}, {178, 179, 30, 2}};
}  // namespace

VP::VP() { gProgramObject = this; }

VP::~VP() {
    if (gProgramObject == this) gProgramObject = nullptr;
    // The hooks reach this object; the engine may outlive it in tests.
    if (XEngine* engine = XEngine::instance()) {
        engine->setFontSetChangedHook({});
        engine->setQuitHook({});
    }
    CSkinList::instance().clear();
}

VP* VP::instance() { return gProgramObject; }

void VP::mapGlyphs() {
    std::vector<XGlyphLayout>& layouts = XGlyphLayout::layouts();
    if (layouts.size() < 2) return;
    layouts[0].mapCodes(0, 255, 0, 0);
    XGlyphLayout& art = layouts[1];
    if (CommandLine::instance().kestrine) {
        for (const CodeRange& r : kKestrineRanges) art.mapCodes(r.first, r.last, r.column, r.row);
    } else {
        art.mapCodes(0, 16 * art.rows - 1, 0, 0);
    }
}

bool VP::initialize() {
    JLog& log = VOK::log();
    log.taskStart("Initializing program", "VP::initialize()");
    log.info("Mapping font glyphs");
    mapGlyphs();

    log.info("Creating game consoles");
    XRoot& root = VOK::root();
    program_ = new CProgram(&root);
    const int w = program_->getWidth();
    const int h = program_->getHeight();
    const int canvasX = CProgram::kSidebarWidth;
    const int canvasWidth = w - CProgram::kSidebarWidth;

    log.info("Creating top-level consoles");
    log.info("...CCommands");
    help_ = new CCommands(&root, w, h, [this] { program_->toggleHelpOverlay(); });
    help_->setRows(helpTable());
    log.info("...CMessage");
    message_ = new CMessage(&root, canvasX, 0, canvasWidth, h, CMessage::Placement::Top);
    log.info("...CMessage 2");
    message2_ = new CMessage(&root, canvasX, 0, canvasWidth, h, CMessage::Placement::Bottom);

    CProgram::Consoles consoles;
    consoles.help = help_;
    program_->setConsoles(consoles);
    program_->makeTransparent();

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
    if (program_ != nullptr && program_->helpOpen()) program_->toggleHelpOverlay();
    return false;
}
