#include "app/shell/ImageLibrary.h"

#include "app/browser/ArtHost.h"
#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/shell/CMessage.h"
#include "app/shell/Config.h"
#include "engine/Console.h"
#include "engine/XEngine.h"
#include "engine/XGlyphLayout.h"

namespace {

ImageLibrary* gLibrary = nullptr;
// The top rows of the left panel hold the mode buttons; the image panel fills the rest.
constexpr int kPanelTopRows = 3;

}  // namespace

ImageLibrary::ImageLibrary(XConsole* parent, int x, int y) {
    gLibrary = this;
    Config& config = Config::instance();
    settings_.baseImagePath = config.baseImagePath;
    settings_.ignorePath = config.ignorePath;
    settings_.browserScrollRate = config.browserScrollRate;
    settings_.confirmUnsavedChanges = config.confirmUnsavedChanges;
    settings_.exportsToBase = config.exportsToBase;
    settings_.panelHeight = config.canvasHeight - kPanelTopRows;
    documentSettings_.defaultImageWidth = config.defaultImageWidth;
    documentSettings_.defaultImageHeight = config.defaultImageHeight;
    documentSettings_.defaultImageBackground = config.defaultImageBackground;
    documentSettings_.undoHistory = config.undoHistory;
    documentSettings_.autosaveFrequency = config.autosaveFrequency;
    documentSettings_.noSaveForOutOfBoundsGlyphs = config.noSaveForOutOfBoundsGlyphs;
    const std::vector<XGlyphLayout>& layouts = XGlyphLayout::layouts();
    if (layouts.size() > 1) documentSettings_.glyphCount = 16 * layouts[1].rows;

    host_.showMessage = [](const std::string& text) { CMessage::post(text); };
    bindArt(host_, [this] { return art_; }, settings_, documentSettings_,
            [this] { return browse_ != nullptr ? browse_->images().rootPath : std::string("images"); });
    browse_ = new CBrowse(parent, x, y, settings_, documentSettings_, host_);
    config.baseImagePath = settings_.baseImagePath;
}

ImageLibrary::~ImageLibrary() {
    if (gLibrary == this) gLibrary = nullptr;
}

ImageLibrary* ImageLibrary::instance() { return gLibrary; }

void ImageLibrary::setArt(CArt* art) {
    art_ = art;
    if (art_ != nullptr) {
        art_->setMessageLine(host_.showMessage);
        art_->setCurrentEntry([this]() -> ImageEntry* { return &images().current()->entry; });
    }
}

CArt& ImageLibrary::ensureArt() {
    if (art_ == nullptr) {
        const Config& config = Config::instance();
        ownView_ = new Console(&VOK::root(), config.canvasWidth, config.canvasHeight, CImages::kWidth, 0, 0, true);
        setArt(new CArt(ownView_, documentSettings_, VOK::engine().now()));
    }
    return *art_;
}
