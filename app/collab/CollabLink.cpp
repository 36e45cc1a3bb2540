/*
 * Keeps the edited image and the host's canvas equal through a third copy, shared_, which holds
 * the last blocks both sides agreed on. Each frame() first applies the events drained from the
 * client, which change shared_ and the bottom layer together, and then compares the composed image
 * with shared_ and sends what differs. The Joined event must come first: it adopts the document
 * and sets the size, palette and history serial on which the later steps rely. That serial tells
 * whether the shared image is the one being edited; while it is not, only shared_ follows the
 * host.
 */
#include "app/collab/CollabLink.h"

#include <nlohmann/json.hpp>

#include "app/collab/CollabSession.h"
#include "engine/JLog.h"

using nlohmann::json;
namespace M = CollabMessage;
using Kind = CollabEvent::Kind;

namespace {

// The two times are in milliseconds, like the nowMs handed to frame(): 60000 for a minute and
// 300000 for five.
constexpr const char* kContext = "CollabLink";
constexpr std::uint32_t kIdleMs = 60 * 1000;
constexpr std::uint32_t kAwayMs = 5 * 60 * 1000;

// Text from the network on the message line: control bytes become spaces, so no line is forged.
std::string printableLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    }
    return text;
}

std::string displayName(const std::string& nick) { return nick.empty() ? "A viewer" : printableLine(nick); }

}  // namespace

// An empty message function is allowed, since each call tests it first. The image is held by
// reference and must outlive the link.
CollabLink::CollabLink(CArt& art, MessageLine message) : art_(art), message_(std::move(message)) {}

// Only starts the attempt; the image stays as it is until a later frame() drains the Joined event.
// The credentials are kept because say() sends their nick and group with each line.
void CollabLink::join(const CollabAddress& address, const CollabCredentials& credentials) {
    address_ = address;
    credentials_ = credentials;
    state_ = State::Joining;
    client_.start(address, credentials);
    if (message_) message_("Joining " + address.text() + "...");
}

void CollabLink::leave() {
    client_.stop();
    art_.setShapeFixed("");
    // A link that was Idle stays Idle, so frame() goes on returning at once.
    if (state_ == State::Joined || state_ == State::Joining) state_ = State::Ended;
}

void CollabLink::send(int type, const json& data) {
    client_.send(type, data);
    sentThisFrame_ = true;
}

void CollabLink::frame(std::uint32_t nowMs) {
    if (state_ == State::Idle) return;
    // Remote events go in before the comparison, so that a block from the host is already in both
    // shared_ and the image and is not sent back as a local edit.
    for (const CollabEvent& event : client_.drain()) apply(event);
    // The state is read again here because an event just applied may have ended the session.
    if (state_ != State::Joined) return;
    sendLocalChanges();
    updateStatus(nowMs);
}

// The first switch takes the events that begin or end a session, whatever the state; the second
// needs a joined canvas, so events still queued after a loss fall away between the two.
void CollabLink::apply(const CollabEvent& event) {
    switch (event.kind) {
        case Kind::Joined:
            ownId_ = event.id;
            adopt(*event.document);
            art_.setShapeFixed("Not while the canvas is shared: the others' copies have one layer of this size");
            state_ = State::Joined;
            if (message_) message_("Joined " + address_.text() + " as user " + std::to_string(ownId_));
            return;
        case Kind::Refused:
        case Kind::Lost:
            if (state_ == State::Joined) {
                if (message_) message_("Connection lost (" + event.text + "): the image is now an unsaved local copy");
            } else if (message_) {
                message_("Could not join: " + event.text);
            }
            state_ = State::Ended;
            peers_.clear();
            art_.setShapeFixed("");
            return;
        default:
            break;
    }
    if (state_ != State::Joined) return;
    switch (event.kind) {
        case Kind::Draw: {
            if (event.x >= columns_ || event.y >= rows_) return;
            // The shared copy takes the block even while its image is parked, which is what lets
            // catchUp() repaint everything from it later.
            shared_[static_cast<std::size_t>(event.y) * static_cast<std::size_t>(columns_) +
                    static_cast<std::size_t>(event.x)] = event.block;
            // While another image is edited the shared one waits in the browser; it catches up on return.
            if (!sharedImageEdited()) {
                resync_ = true;
                return;
            }
            paintBlock(event.x, event.y, event.block);
            return;
        }
        case Kind::Cursor:
            // The index operator creates the peer when the id is new, so a cursor may come before
            // the matching UserJoined event.
            if (event.id != ownId_) peers_[event.id].cursor = XPoint(event.x, event.y);
            return;
        case Kind::HideCursor:
            if (const auto it = peers_.find(event.id); it != peers_.end()) it->second.cursor.reset();
            return;
        case Kind::UserJoined: {
            if (event.id == ownId_) return;
            Peer& peer = peers_[event.id];
            peer.nick = event.user.nick;
            peer.group = event.user.group;
            peer.status = event.user.status;
            if (!event.fromJoinAnswer && message_) message_(displayName(peer.nick) + " joined");
            return;
        }
        case Kind::UserLeft:
            if (const auto it = peers_.find(event.id); it != peers_.end()) {
                if (message_) message_(displayName(it->second.nick) + " left");
                peers_.erase(it);
            }
            return;
        case Kind::Status:
            if (event.id == ownId_) return;
            if (const auto it = peers_.find(event.id); it != peers_.end()) it->second.status = event.status;
            return;
        case Kind::Chat:
            chat_.push_back({event.user.nick, event.text});
            if (chat_.size() > kChatLines) chat_.pop_front();
            if (!event.fromJoinAnswer && message_) message_(displayName(event.user.nick) + ": " + printableLine(event.text));
            return;
        case Kind::CanvasSize: {
            // Another editor resized the shared canvas: every copy follows, and the old history no
            // longer fits the image.
            CollabDocument resized;
            // A temporary document borrows the blocks for the sake of resize(), which keeps the
            // top-left overlap; they are moved in and out rather than copied.
            resized.columns = columns_;
            resized.rows = rows_;
            resized.blocks = std::move(shared_);
            resized.resize(event.x, event.y);
            shared_ = std::move(resized.blocks);
            columns_ = event.x;
            rows_ = event.y;
            if (!sharedImageEdited()) {
                resync_ = true;
                return;
            }
            art_.resizeImage(columns_, rows_);
            art_.history() = UndoHistory(art_.history().limit());
            art_.history().markUnsaved();
            // sharedImageEdited() recognises the image by this serial, so it has to be read again
            // once the history has been replaced.
            sharedSerial_ = art_.history().serial();
            catchUp();
            return;
        }
        default:
            return;
    }
}

void CollabLink::adopt(const CollabDocument& document) {
    while (art_.layerCount() > 1) art_.removeLayer(art_.layerCount() - 1);
    art_.setActiveLayer(0);
    // composedBlock() skips hidden layers, so a hidden bottom layer would compose as blanks and be
    // sent to the others as an erased canvas.
    art_.setLayerHidden(0, false);
    art_.resizeImage(document.columns, document.rows);
    // Palette, size and blocks must be in place before catchUp(), which paints from them.
    palette_ = document.palette;
    columns_ = document.columns;
    rows_ = document.rows;
    shared_ = document.blocks;
    catchUp();
    // The shared image exists nowhere on this machine until it is saved.
    art_.history() = UndoHistory(art_.history().limit());
    art_.history().markUnsaved();
    sharedSerial_ = art_.history().serial();
    // No history has -1 records, so the next sendLocalChanges() runs one full comparison.
    historyRecords_ = -1;
}

void CollabLink::paintBlock(int x, int y, const CollabBlock& block) {
    XCell& cell = art_.layer(0)->cells(x, y);
    cell.glyph = block.code;
    cell.fore = palette_[static_cast<std::size_t>(block.fg)];
    cell.back = palette_[static_cast<std::size_t>(block.bg)];
}

bool CollabLink::sharedImageEdited() const { return art_.history().serial() == sharedSerial_; }

void CollabLink::catchUp() {
    resync_ = false;
    // The loops below visit columns_ * rows_ cells, so an image of another size is left as it is.
    if (art_.layer(0)->getWidth() != columns_ || art_.layer(0)->getHeight() != rows_) return;
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < columns_; ++x) {
            paintBlock(x, y, shared_[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) +
                                     static_cast<std::size_t>(x)]);
        }
    }
}

// Walks from the bottom layer up. A cell with a transparent back gives way to what lies below it,
// otherwise it replaces glyph and both colours as a whole; the lowest visible cell is taken even
// when transparent. With no visible layer the result is a space, 7 on 0.
CollabBlock CollabLink::composedBlock(int x, int y) const {
    XCell top;
    bool any = false;
    for (int i = 0; i < art_.layerCount(); ++i) {
        if (art_.isLayerHidden(i)) continue;
        const XCell& c = art_.layer(i)->cells(x, y);
        if (c.back == colorKey && any) continue;
        top = c;
        any = true;
    }
    bool exact = true;
    if (!any) return CollabBlock{32, 7, 0};
    return blockOfCell(palette_, top.glyph, top.fore, top.back, exact);
}

void CollabLink::sendLocalChanges() {
    if (!sharedImageEdited()) return;
    // Must precede the comparison: cells not yet repainted would differ from shared_ and go out as
    // local edits, undoing what the others drew meanwhile.
    if (resync_) catchUp();
    const UndoHistory& history = art_.history();
    const std::size_t lastCells =
        history.recordCount() > 0 ? history.record(history.recordCount() - 1).cells.size() : 0;
    // The size of the last record is watched too, because cells may be added to it while serial,
    // position and count stay equal.
    const bool edited = art_.isDragging() || history.serial() != historySerial_ ||
                        history.position() != historyPosition_ || history.recordCount() != historyRecords_ ||
                        lastCells != lastRecordCells_;
    historySerial_ = history.serial();
    historyPosition_ = history.position();
    historyRecords_ = history.recordCount();
    lastRecordCells_ = lastCells;
    if (!edited) return;
    if (art_.layer(0)->getWidth() != columns_ || art_.layer(0)->getHeight() != rows_) return;
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < columns_; ++x) {
            CollabBlock& shared = shared_[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) +
                                          static_cast<std::size_t>(x)];
            const CollabBlock now = composedBlock(x, y);
            if (now == shared) continue;
            // Stored at once, without waiting for the host, so the next frame does not send the
            // same cell again. On 80 columns, cell (3, 2) is entry 2 * 80 + 3 = 163.
            shared = now;
            send(M::DRAW, json{{"x", x}, {"y", y}, {"block", encodeBlock(now)}});
        }
    }
}

void CollabLink::setHoveredCell(std::optional<XPoint> cell) {
    if (state_ != State::Joined || cell == hovered_) return;
    // A cell beyond the canvas counts as none; the second equality test then keeps HIDE_CURSOR
    // from being sent again while the pointer stays outside.
    if (cell && (cell->x >= columns_ || cell->y >= rows_)) cell.reset();
    if (cell == hovered_) return;
    hovered_ = cell;
    if (cell) {
        send(M::CURSOR, json{{"x", cell->x}, {"y", cell->y}});
    } else {
        send(M::HIDE_CURSOR, json::object());
    }
}

void CollabLink::say(const std::string& text) {
    if (state_ != State::Joined || text.empty()) return;
    // The host refuses a chat text longer than kMaxChatBytes outright, so a long line is cut here.
    const std::string line = text.substr(0, kMaxChatBytes);
    send(M::CHAT, json{{"nick", credentials_.nick}, {"group", credentials_.group}, {"text", line}});
    chat_.push_back({credentials_.nick, line});
    if (chat_.size() > kChatLines) chat_.pop_front();
}

void CollabLink::updateStatus(std::uint32_t nowMs) {
    if (!clockStarted_ || sentThisFrame_) {
        clockStarted_ = true;
        lastSentMs_ = nowMs;
    }
    const bool sent = sentThisFrame_;
    sentThisFrame_ = false;
    // Unsigned subtraction stays right when the clock wraps: 704 - 4294967000 gives 1000.
    const std::uint32_t quiet = nowMs - lastSentMs_;
    // Below one minute of quiet the status is kept, so only a send leads back from IDLE or AWAY to
    // ACTIVE.
    const int status = sent ? CollabStatus::ACTIVE
                            : quiet >= kAwayMs ? CollabStatus::AWAY
                            : quiet >= kIdleMs ? CollabStatus::IDLE
                                               : ownStatus_;
    if (status == ownStatus_) return;
    ownStatus_ = status;
    // Goes to the client directly: send() would mark the frame as active, and the report of IDLE
    // would itself turn the status back to ACTIVE.
    client_.send(M::STATUS, json{{"status", status}});
    if (JLog::instance() != nullptr) JLog::instance()->info("Status " + std::to_string(status), kContext);
}
