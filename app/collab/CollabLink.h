// CollabLink: the edited image joined to a shared canvas. It owns the CollabClient and, once per
// frame (frame(), called after the frame's local edits), applies what the host sent and sends what
// changed here.
// The joined document replaces the edited image: one layer of its blocks in its palette's colours,
// a fresh undo history, and the image marked unsaved (it exists nowhere on this machine).
// Remote edits are written straight into the bottom layer and never enter the undo history. Local
// edits travel by comparison rather than by hooking every tool: the composed visible cells are
// compared with the last state shared with the host, and every cell that differs goes out as one
// DRAW (the nearest of the 16 colours); undo and redo travel the same way. The comparison runs only
// in frames where something may have been edited (the history changed or a tool drag is under way).
// While joined the image keeps one layer of the shared size (CArt::setShapeFixed). Another image may
// be opened meanwhile: nothing is compared or sent then, and remote edits wait for the shared one.
// Who joins and leaves and what they say is shown on the message line (the chat history of the join
// answer is kept but not shown).
// A lost connection leaves the image as it is, an unsaved local copy, and says so on the message line.
// Errors: reported on the message line and in the log (JLog context "CollabLink").
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/collab/CollabClient.h"
#include "app/document/CArt.h"
#include "engine/XPoint.h"

class CollabLink {
public:
    using MessageLine = std::function<void(const std::string& text)>;
    static constexpr std::size_t kChatLines = 32;  // chat lines kept for display

    struct Peer {
        std::string nick;  // empty for a viewer
        std::string group;
        int status = 0;                // CollabStatus
        std::optional<XPoint> cursor;  // image cell of the peer's cursor, none when hidden
    };
    struct ChatLine {
        std::string nick;
        std::string text;
    };

    CollabLink(CArt& art, MessageLine message);

    void join(const CollabAddress& address, const CollabCredentials& credentials);
    void leave();
    // Drains the client, applies its events, then sends the local changes; nowMs on the engine clock.
    void frame(std::uint32_t nowMs);

    bool joining() const { return state_ == State::Joining; }
    bool connected() const { return state_ == State::Joined; }
    int ownId() const { return ownId_; }
    const std::map<int, Peer>& peers() const { return peers_; }
    const std::deque<ChatLine>& chat() const { return chat_; }
    const CollabAddress& address() const { return address_; }

    // The image cell under our pointer; a CURSOR goes out when it changes, HIDE_CURSOR when it leaves.
    void setHoveredCell(std::optional<XPoint> cell);
    // A chat line of ours: sent and shown here (the host relays it to the others only).
    void say(const std::string& text);
    // Our status from how long we have not sent anything: idle after a minute, away after five.
    int ownStatus() const { return ownStatus_; }

private:
    enum class State { Idle, Joining, Joined, Ended };

    void apply(const CollabEvent& event);
    void adopt(const CollabDocument& document);
    void sendLocalChanges();
    void send(int type, const nlohmann::json& data);
    void updateStatus(std::uint32_t nowMs);
    CollabBlock composedBlock(int x, int y) const;
    // The shared image is the edited one (not parked in the browser while another image is open).
    bool sharedImageEdited() const;
    // Writes the shared state into the image after remote edits that arrived while it was parked.
    void catchUp();
    void paintBlock(int x, int y, const CollabBlock& block);

    CArt& art_;
    MessageLine message_;
    CollabClient client_;
    CollabAddress address_;
    CollabCredentials credentials_;
    State state_ = State::Idle;
    int ownId_ = -1;
    std::array<XColor, 16> palette_ = pcPalette();
    std::vector<CollabBlock> shared_;  // the last state shared with the host, row by row
    int columns_ = 0;
    int rows_ = 0;
    std::map<int, Peer> peers_;
    std::deque<ChatLine> chat_;
    std::optional<XPoint> hovered_;
    // What the last frame saw of the history, to tell frames with edits from idle ones.
    std::uint64_t historySerial_ = 0;
    int historyPosition_ = -1;
    int historyRecords_ = -1;
    std::size_t lastRecordCells_ = 0;
    std::uint64_t sharedSerial_ = 0;  // the history of the shared image, which travels with it
    bool resync_ = false;
    bool sentThisFrame_ = false;
    std::uint32_t lastSentMs_ = 0;
    bool clockStarted_ = false;
    int ownStatus_ = 0;
};
