// CollabClient: our end of a shared canvas. It connects to a host over WebSocket on a thread of its
// own, sends the join request, and turns every message the host sends into a checked CollabEvent in a
// queue that the frame loop drains; what the frame loop sends is queued to that thread the same way.
// Received text is untrusted: every message is bounded in size and nesting before it is parsed, and
// every coordinate, colour, glyph, id and text length is checked before it becomes an event; a message
// that fails is dropped and counted (dropped()). Messages that arrive before the join answer are kept
// (up to kMaxEarlyBytes) and read after it, as the host may relay edits before it answers.
// A lost or refused connection, and a connection the frame loop stops draining (more than
// kMaxPendingEvents waiting), end with a Lost or Refused event; nothing is thrown.
// Threading: start(), send(), drain() and stop() from one thread (the frame loop); the network runs on
// the client's own thread, which ends with the connection.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/collab/CollabDocument.h"

inline constexpr std::size_t kMaxPendingEvents = 1u << 20;
inline constexpr std::size_t kMaxEarlyBytes = 16u << 20;
inline constexpr int kDefaultCollabPort = 8000;

// Where to join: "ws://HOST:PORT/PATH", or "HOST[:PORT][/PATH]"; the port is 8000 when missing and
// the path "/".
struct CollabAddress {
    std::string host;
    int port = kDefaultCollabPort;
    std::string path = "/";
    std::string text() const;  // the address as "ws://HOST:PORT/PATH"
};
std::optional<CollabAddress> parseCollabAddress(std::string_view text, std::string& failure);

struct CollabCredentials {
    std::string nick;      // at most kMaxNickBytes; empty joins as a viewer
    std::string group;
    std::string password;  // empty when the host has none
};

struct CollabUser {
    int id = -1;
    std::string nick;  // empty for a viewer
    std::string group;
    int status = 0;    // CollabStatus
};

struct CollabEvent {
    enum class Kind {
        Joined,      // id, document: the host accepted us (followed by UserJoined and Chat for who is there)
        Refused,     // text: the host refused the password
        Lost,        // text: the connection is gone (or could not be made)
        Draw,        // id, x, y, block
        Cursor,      // id, x, y
        HideCursor,  // id
        UserJoined,  // user
        UserLeft,    // id
        Status,      // id, status
        Chat,        // id, user (nick, group), text
        CanvasSize,  // x = columns, y = rows
    };
    Kind kind = Kind::Lost;
    int id = -1;
    int x = 0;
    int y = 0;
    int status = 0;
    CollabBlock block;
    CollabUser user;
    std::string text;
    bool fromJoinAnswer = false;  // UserJoined and Chat: who was there and what was said before we came
    std::shared_ptr<const CollabDocument> document;
};

class CollabClient {
public:
    CollabClient();
    ~CollabClient();  // closes the connection, waiting at most a second for the close to go out
    CollabClient(const CollabClient&) = delete;
    CollabClient& operator=(const CollabClient&) = delete;

    // Starts connecting on the client's thread; the outcome arrives as Joined, Refused or Lost.
    void start(const CollabAddress& address, const CollabCredentials& credentials);
    // One message of ours; "id" is added once the host has given us one. Dropped after the end.
    void send(int type, const nlohmann::json& data);
    std::vector<CollabEvent> drain();
    void stop();

    // Received messages dropped by the checks, by reason.
    std::size_t droppedCount() const;

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::thread thread_;
};
