/*
 * Turns button clicks and layer commands into layer operations, then makes the rows match the
 * image. A click only queues its role and row index; input lets the subconsoles handle the
 * command, empties the queue, and looks at the command itself if nobody consumed it. Operations on
 * the image start with beginAction, so each can be undone alone. The rows hold no layer state of
 * their own: sync adds or drops rows to fit the layer count and rewrites their buttons.
 */
#include "app/ui/CLayers.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/ui/CopyBuffer.h"
#include "engine/JLog.h"
#include "engine/XCursor.h"

namespace {

constexpr int kPanelWidth = 18;
constexpr int kRowWidth = 16;
constexpr int kTextSlot = 22;  // panel text
constexpr int kBackSlot = 0;

// Nine or four layer rows, plus the frame's top line and the bottom line with the buttons.
int panelHeight(bool extended) { return extended ? 11 : 6; }

}  // namespace

CLayer::CLayer(CLayers& panel, int index) : Console(&panel, kRowWidth, 1, 1, 0), index_(index) {
    using Role = LayerButtonRole;
    const auto button = [this, &panel](Role role, int x, int width, const std::string& label, bool toggle,
                                       int symbol = 32) {
        // The click runs long after this helper has returned, so role is copied; panel refers to
        // the CLayers that owns this row.
        return new CPanelButton(this, {x, 0}, width, label, toggle, symbol, Cmd::lmb,
                                [this, &panel, role] { panel.clicked(role, this); });
    };
    select = button(Role::Select, 0, 1, std::to_string(index + 1), true);
    moveDown = button(Role::MoveDown, 2, 1, "", false, 25);
    moveUp = button(Role::MoveUp, 4, 1, "", false, 24);
    hide = button(Role::Hide, 6, 4, "Hide", true);
    lock = button(Role::Lock, 11, 3, "Lck", true);
    remove = button(Role::Delete, 15, 1, "X", false);
}

void CLayer::draw() {
    if (isHidden()) return;
    fillBack(CTextButton::skinColor(kBackSlot));
    clearGlyphs();
    Console::draw();
}

void CLayer::setIndex(int i) {
    index_ = i;
    select->setText(std::to_string(i + 1));
}

CLayers::CLayers(XConsole* sidebar, CArt& art, FrameDrawer frame, Message message)
    : Console(sidebar, kPanelWidth, panelHeight(false), 0, 48),
      art_(art),
      ops_(art),
      frame_(panelFrameOr(std::move(frame))),
      message_(std::move(message)) {
    modeButton_ = new CPanelButton(this, {14, getHeight() - 1}, 1, "E", true, 32, Cmd::lmb,
                                   [this] { clicked(LayerButtonRole::Mode, nullptr); });
    newButton_ = new CPanelButton(this, {15, getHeight() - 1}, 1, "+", false, 32, Cmd::lmb,
                                  [this] { clicked(LayerButtonRole::New, nullptr); });
    rebuild();
}

int CLayers::rowOf(const XConsole& row) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i] == &row) return static_cast<int>(i);
    }
    // No value is returned after this call, so it relies on fatal not coming back.
    VOK::log().fatal("layer not found", "CLayers::getLayerIndex()");
}

void CLayers::clicked(LayerButtonRole role, const CLayer* row) {
    // An index is kept rather than the row pointer, because an operation queued earlier may remove
    // that row before this entry runs. Panel buttons store -1.
    pending_.push_back({role, row == nullptr ? -1 : rowOf(*row)});
}

bool CLayers::input(const XCommand& command) {
    if (isHidden()) return false;
    const bool consumed = Console::input(command);
    std::vector<Pending> todo;
    // Emptying the member first means that a click queued while these run waits for the next input
    // instead of changing the list being walked. The queue runs before the consumed test, since a
    // consumed click would otherwise return with its action still waiting.
    todo.swap(pending_);
    for (const Pending& p : todo) run(p);
    if (consumed) return true;

    const int id = command.id;
    // The act / togH / togL commands come in runs of nine, one per layer.
    const auto nth = [id](int first) { return id - first; };
    switch (id) {
        case Cmd::new_layer:
            art_.history().beginAction();
            ops_.newLayer(art_.layerCount(), true);
            break;
        case Cmd::layer_act1: case Cmd::layer_act2: case Cmd::layer_act3: case Cmd::layer_act4:
        case Cmd::layer_act5: case Cmd::layer_act6: case Cmd::layer_act7: case Cmd::layer_act8:
        case Cmd::layer_act9:
            art_.history().beginAction();
            // layer_act3 gives index 2, so the nine ids must stay consecutive; the same holds for
            // the two runs below.
            ops_.activate(nth(Cmd::layer_act1), true, false);
            break;
        case Cmd::layer_togH1: case Cmd::layer_togH2: case Cmd::layer_togH3: case Cmd::layer_togH4:
        case Cmd::layer_togH5: case Cmd::layer_togH6: case Cmd::layer_togH7: case Cmd::layer_togH8:
        case Cmd::layer_togH9:
            art_.history().beginAction();
            ops_.toggleHide(nth(Cmd::layer_togH1), true, false);
            break;
        case Cmd::layer_togL1: case Cmd::layer_togL2: case Cmd::layer_togL3: case Cmd::layer_togL4:
        case Cmd::layer_togL5: case Cmd::layer_togL6: case Cmd::layer_togL7: case Cmd::layer_togL8:
        case Cmd::layer_togL9:
            art_.history().beginAction();
            ops_.toggleLock(nth(Cmd::layer_togL1), true);
            break;
        case Cmd::layer_merge:
            art_.history().beginAction();
            ops_.merge();
            break;
        case Cmd::layer_extend:
            setExtended(!extended_);
            break;
        case Cmd::layer_copy:
            if (message_) message_(CopyBuffer::copyLayers(art_));
            break;
        default:
            return false;
    }
    sync();
    return true;
}

void CLayers::run(const Pending& p) {
    using Role = LayerButtonRole;
    // Handled before beginAction, as a change of panel size is not an undo step.
    if (p.role == Role::Mode) {
        setExtended(!extended_);
        return;
    }
    art_.history().beginAction();
    switch (p.role) {
        case Role::New:
            ops_.newLayer(art_.layerCount(), true);
            break;
        case Role::Select:
            ops_.activate(p.row, true, false);
            break;
        case Role::MoveDown:
        case Role::MoveUp: {
            const bool down = p.role == Role::MoveDown;
            // The pointer moves only when the layer did, so that repeated clicks keep acting on
            // the same layer. In the compact panel, index 3 is on row 1; moved down it becomes
            // index 2 on row 2, hence y + 1.
            if (down ? ops_.moveDown(p.row, true) : ops_.moveUp(p.row, true)) {
                // The pointer follows the moved row, which is listed one row lower (down) or higher.
                if (XCursor* cursor = XCursor::instance()) {
                    const XPoint c = cursor->cellPosition();
                    cursor->warpToCell(c.x, c.y + (down ? 1 : -1));
                }
            }
            break;
        }
        case Role::Hide:
            ops_.toggleHide(p.row, true, false);
            break;
        case Role::Lock:
            ops_.toggleLock(p.row, true);
            break;
        case Role::Delete:
            ops_.deleteLayer(p.row, true);
            break;
        default:
            break;
    }
    sync();
}

void CLayers::rebuild() {
    for (CLayer* row : rows_) removeSubconsole(row);
    rows_.clear();
    sync();
}

void CLayers::setExtended(bool extended) {
    extended_ = extended;
    // Has to come before the buttons move, because their row is read from the new height: 10 when
    // extended, 5 when compact.
    resize(kPanelWidth, panelHeight(extended));
    modeButton_->moveTo(14, getHeight() - 1);
    newButton_->moveTo(15, getHeight() - 1);
    modeButton_->setOn(extended);
    placeRows();
    // The compact panel ends at sidebar row 53, just above the info panel's rows 54 to 58. The
    // extended one reaches row 58 and covers exactly those, so the two cannot be shown together.
    if (infoPanelShown_) infoPanelShown_(!extended);
}

void CLayers::placeRows() {
    // The panel row of layer 0; higher layers go upwards from it. In compact mode index 3 lands on
    // row 1 and index 4 would land on the frame at row 0, so rows past the visible count are
    // hidden.
    const int top = extended_ ? 9 : 4;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int index = static_cast<int>(i);
        rows_[i]->moveTo(1, top - index);
        rows_[i]->setHidden(index >= visibleRows());
    }
}

void CLayers::sync() {
    const int count = art_.layerCount();
    // Trimming from the end is enough whichever layer was deleted, because the loop below rewrites
    // every remaining row from the image.
    while (static_cast<int>(rows_.size()) > count) {
        removeSubconsole(rows_.back());
        rows_.pop_back();
    }
    while (static_cast<int>(rows_.size()) < count)
        rows_.push_back(new CLayer(*this, static_cast<int>(rows_.size())));
    for (int i = 0; i < count; ++i) {
        CLayer& row = *rows_[static_cast<std::size_t>(i)];
        row.setIndex(i);
        row.select->setOn(i == art_.activeLayer);
        row.hide->setOn(art_.isLayerHidden(i));
        row.lock->setOn(art_.isLayerLocked(i));
        // The bottom layer cannot go down nor the top one up; a single layer shows neither arrow.
        row.moveDown->setHidden(i == 0);
        row.moveUp->setHidden(i == count - 1);
    }
    placeRows();
}

void CLayers::update() {
    // A hidden panel may fall behind the image; the first update after it is shown catches up.
    if (isHidden()) return;
    sync();
    Console::update();
}

std::string CLayers::activeMark() const {
    if (extended_ || art_.layerCount() <= 4) return "";
    // With six layers in compact mode, active index 2 gives "*" as its row is in view, while index
    // 5 gives "6" to name the layer that is not.
    return art_.activeLayer < 4 ? "*" : std::to_string(art_.activeLayer + 1);
}

void CLayers::draw() {
    if (isHidden()) return;
    fillBack(CTextButton::skinColor(kBackSlot));
    clearGlyphs();
    frame_(*this, "Layers", 2);
    const std::string mark = activeMark();
    if (!mark.empty()) {
        setForeColor(CTextButton::skinColor(kTextSlot));
        // Printed after the frame, since it sits on the frame's top line.
        print(getWidth() - 3, 0, mark);
    }
    Console::draw();
}
