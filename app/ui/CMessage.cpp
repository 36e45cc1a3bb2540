/*
 * Shows a text by unhiding the console, and hides it again from update() once the loop clock
 * reaches a stored deadline. show() goes through showUntilHidden(), which clears the deadline, and
 * then sets a new one. Static callers reach the top line through a file-level pointer that the
 * constructor sets and the destructor clears.
 */
#include "app/ui/CMessage.h"

#include "app/ui/CSkinList.h"
#include "engine/XLoopTimer.h"

namespace {
CMessage* gMainLine = nullptr;
}

CMessage::CMessage(XConsole* owner, int canvasX, int canvasY, int canvasWidth, int canvasHeight,
                   Placement placement, const unsigned* duration)
    : Console(owner, canvasWidth, 1, canvasX,
              placement == Placement::Top ? canvasY : canvasY + canvasHeight - 1, 0, true, 20),
      placement_(placement),
      duration_(duration),
      canvasX_(canvasX),
      canvasY_(canvasY),
      canvasHeight_(canvasHeight) {
    if (placement == Placement::Top) gMainLine = this;
}

CMessage::~CMessage() {
    // Destroying the bottom line, or a top line that has since been replaced, must not unregister
    // the current main line.
    if (gMainLine == this) gMainLine = nullptr;
}

CMessage* CMessage::instance() { return gMainLine; }

void CMessage::post(const std::string& text) {
    if (gMainLine != nullptr) gMainLine->show(text);
}

void CMessage::show(const std::string& text) {
    const unsigned topDuration = duration_ != nullptr ? *duration_ : kDefaultDuration;
    const std::uint32_t duration = placement_ == Placement::Top ? topDuration : kBottomDuration;
    // Returns before anything is touched, so a text already on display keeps its own deadline.
    if (duration == 0) return;
    showUntilHidden(text);
    // Must follow showUntilHidden(), which resets the deadline to 0. Shown at 10000 with a
    // duration of 3000, the text goes at the first update at 13000 or later.
    hideTime_ = XLoopTimer::currentStepTime + duration;
}

void CMessage::showUntilHidden(const std::string& text) {
    text_ = text;
    // A long text takes a second row; the bottom line grows upwards so it stays on the canvas.
    const int rows = static_cast<int>(text_.size()) > getWidth() ? 2 : 1;
    if (rows != getHeight()) resize(getWidth(), rows);
    // Placed after the resize because the bottom line's row depends on its height: on a canvas at
    // y 2, 40 high, one row sits at 41 and two rows start at 40.
    place();
    hideTime_ = 0;
    setHidden(false);
}

void CMessage::hide() {
    hideTime_ = 0;
    setHidden(true);
}

void CMessage::followCanvas(int canvasX, int canvasY, int canvasWidth, int canvasHeight) {
    canvasX_ = canvasX;
    canvasY_ = canvasY;
    canvasHeight_ = canvasHeight;
    const int rows = static_cast<int>(text_.size()) > canvasWidth ? 2 : 1;
    resize(canvasWidth, rows);
    place();
}

void CMessage::place() {
    const int y = placement_ == Placement::Top ? canvasY_ : canvasY_ + canvasHeight_ - getHeight();
    moveTo(canvasX_, y);
}

bool CMessage::input(const XCommand& /*command*/) { return false; }

void CMessage::update() {
    if (hideTime_ != 0 && XLoopTimer::currentStepTime >= hideTime_) {
        hideTime_ = 0;
        setHidden(true);
    }
}

void CMessage::draw() {
    if (isHidden()) return;
    fillBack(CSkinList::color(SKIN_BACK));
    clearGlyphs();
    setForeColor(CSkinList::color(SKIN_TEXT));
    printWrapped(getWidth() / 2, 0, getWidth(), getHeight(), ALIGN_CENTER, text_);
}
