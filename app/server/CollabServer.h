// CollabServer: the network side of velmora-server. It listens for WebSocket connections on one
// address and port, upgrades those that ask for the document's path (compared percent-decoded and
// without letter case; any other path, or a plain HTTP request, gets an HTTP error and is closed), and
// hands every text message to the CollabSession, sending what the session returns.
// Everything runs on one thread: the network, the session, the autosave timer and the signals, so the
// session needs no lock and edits are applied in the order they arrive.
// Bounds: messages above kMaxMessageBytes end the connection; the request head is limited to 8 KiB and
// 10 s, the WebSocket handshake to 30 s; at most kMaxConnections at once; a connection that does not
// read what it is sent (more than kMaxQueuedBytes waiting) is closed.
// Saving: on every --autosave tick when something changed (with a dated copy), and on SIGTERM/SIGINT.
// Errors: listen() returns false with a reason; everything else is logged (JLog, "CollabServer").
// Threading: construct, listen and run on one thread; stop() from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "app/collab/CollabSession.h"
#include "app/server/ServerDocument.h"
#include "app/server/ServerOptions.h"

inline constexpr std::size_t kMaxConnections = 256;
inline constexpr std::size_t kMaxQueuedBytes = 64u << 20;

class CollabServer {
public:
    CollabServer(CollabSession& session, ServerDocument& store, const ServerOptions& options);
    ~CollabServer();
    CollabServer(const CollabServer&) = delete;
    CollabServer& operator=(const CollabServer&) = delete;

    bool listen(std::string& failure);
    unsigned short port() const;
    // Serves until a signal or stop(); saves a changed document before it returns. Returns the exit
    // code: 0, or 1 when the last save failed.
    int run();
    void stop();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
