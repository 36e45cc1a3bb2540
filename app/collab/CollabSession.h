// CollabSession: the host side of a shared canvas, independent of the transport. The server hands it
// every text message of every connection and sends what it returns; the session keeps the document,
// the users and the chat history.
// Message format: one JSON object {"type": int, "data": object} per text message (the older "action"
// key is read as "type"); the codes are CollabMessage below.
// What the session enforces, message by message:
//  - Nothing but the join request (CONNECTED) is accepted before a connection has joined; everything
//    else is dropped and counted. With a password set, every join needs it, viewers without a nickname
//    too; a refused connection gets REFUSED and may try again a few times before it is closed.
//  - A joined connection speaks under the id the session gave it: an "id" in the data is replaced.
//  - Every coordinate, size, colour, glyph and text length is checked; a message that fails is dropped.
//  - Edits (DRAW) are applied in arrival order and sent to every joined connection, the sender included,
//    so that two artists writing one cell both end with the value the host kept.
//  - Messages larger than kMaxMessageBytes, and more than the rate allows, are dropped; a connection
//    that keeps flooding is closed.
// Errors: a dropped message is counted per connection and logged once per kind (JLog context
// "CollabSession"), never thrown. Threading: one thread at a time (the server's network thread).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/collab/CollabDocument.h"

namespace CollabMessage {
inline constexpr int CONNECTED = 0;
inline constexpr int REFUSED = 1;
inline constexpr int JOIN = 2;
inline constexpr int LEAVE = 3;
inline constexpr int CURSOR = 4;
inline constexpr int SELECTION = 5;
inline constexpr int RESIZE_SELECTION = 6;
inline constexpr int OPERATION = 7;
inline constexpr int HIDE_CURSOR = 8;
inline constexpr int DRAW = 9;
inline constexpr int CHAT = 10;
inline constexpr int STATUS = 11;
inline constexpr int SAUCE = 12;
inline constexpr int ICE_COLORS = 13;
inline constexpr int USE_9PX_FONT = 14;
inline constexpr int CHANGE_FONT = 15;
inline constexpr int SET_CANVAS_SIZE = 16;
inline constexpr int PASTE_AS_SELECTION = 17;
inline constexpr int ROTATE = 18;
inline constexpr int FLIP_X = 19;
inline constexpr int FLIP_Y = 20;
inline constexpr int SET_BG = 21;
}  // namespace CollabMessage

namespace CollabStatus {
inline constexpr int ACTIVE = 0;
inline constexpr int IDLE = 1;
inline constexpr int AWAY = 2;
inline constexpr int WEB = 3;
}  // namespace CollabStatus

inline constexpr std::size_t kMaxMessageBytes = 8u << 20;  // a paste of the largest canvas fits
inline constexpr std::size_t kMaxChatHistory = 32;
inline constexpr std::size_t kMaxChatBytes = 4096;
inline constexpr std::size_t kMaxNickBytes = 64;
inline constexpr int kMaxJoinAttempts = 5;

struct CollabLimits {
    double messagesPerSecond = 20000;  // a fill arrives as one DRAW per cell
    double burst = 40000;              // messages a connection may send at once
    int floodDrops = 100000;           // dropped for rate before the connection is closed
};

class CollabSession {
public:
    using ConnectionId = std::uint64_t;  // the transport's own handle, never shown to clients
    static constexpr ConnectionId kEveryone = ~ConnectionId{0};  // sendTo() without an exception
    struct Outgoing {
        ConnectionId to = 0;
        std::string text;
    };
    struct Result {
        std::vector<Outgoing> sends;  // in this order
        bool close = false;           // the sender's connection is to be closed after the sends
        bool changed = false;         // the document changed
    };

    CollabSession(CollabDocument document, std::string password, CollabLimits limits = {});

    // A new transport connection; it has not joined yet.
    void open(ConnectionId connection);
    // One text message of a connection. `nowSeconds` is a monotonic clock for the rate and chat times
    // (`epochMs` only stamps the chat history).
    Result receive(ConnectionId connection, std::string_view text, double nowSeconds, std::int64_t epochMs);
    // The connection is gone; the others learn it if it had joined.
    Result close(ConnectionId connection);

    const CollabDocument& document() const { return document_; }
    std::size_t joinedCount() const;
    // Messages of a connection dropped by the checks, by reason ("before join", "out of range", ...).
    const std::map<std::string, int>& dropped(ConnectionId connection) const;

private:
    struct User {
        bool joined = false;
        bool editor = false;  // joined with a nickname; viewers only watch
        int id = -1;          // the protocol id, given at join
        std::string nick;
        std::string group;
        int status = CollabStatus::ACTIVE;
        int refusals = 0;
        double tokens = 0;
        double lastRefill = -1;
        int floodDrops = 0;
        std::map<std::string, int> dropped;
    };

    Result join(ConnectionId connection, User& user, const nlohmann::json& data);
    Result handle(ConnectionId connection, User& user, int type, nlohmann::json& data, double nowSeconds,
                  std::int64_t epochMs);
    void drop(User& user, const std::string& why, int type);
    bool withinRate(User& user, double nowSeconds);
    // Adds a message to `result` for every joined connection that matches.
    void sendTo(Result& result, const nlohmann::json& message, ConnectionId except, bool editorsOnly) const;

    CollabDocument document_;
    std::string password_;
    CollabLimits limits_;
    std::map<ConnectionId, User> users_;
    nlohmann::json chatHistory_ = nlohmann::json::array();
    int nextId_ = 0;
};

// The message text for a type and its data.
std::string collabMessage(int type, const nlohmann::json& data);
