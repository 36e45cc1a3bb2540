/*
 * Accepts TCP clients, upgrades them to WebSocket and carries text between them and one shared
 * session, all from handlers on a single io_context. A client's text goes from its read handler
 * through message() to the session, and dispatch() puts the returned texts on the queues of the
 * clients they are addressed to. A result marked as changed sets dirty_, which the autosave tick
 * and the shutdown read to decide whether to save. listen() must succeed before run(), which
 * blocks until shutDown() has stopped the loop or a handler throws.
 */
#include "app/server/CollabServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <map>

#include "engine/JLog.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kContext = "CollabServer";

// The log helpers do nothing until JLog::setInstance() has been called, so the server also runs
// without a log.
void logInfo(const std::string& text) {
    if (JLog::instance() != nullptr) JLog::instance()->info(text, kContext);
}
void logWarning(const std::string& text) {
    if (JLog::instance() != nullptr) JLog::instance()->warning(text, kContext);
}
void logError(const std::string& text) {
    if (JLog::instance() != nullptr) JLog::instance()->error(text, kContext);
}

}  // namespace

class CollabServer::Impl {
public:
    class Connection;

    // The session and the store are kept by reference and must outlive the server; the options are
    // copied. The path is normalised once here, so each request only has to normalise its own
    // side.
    Impl(CollabSession& session, ServerDocument& store, const ServerOptions& options)
        : session_(session),
          store_(store),
          options_(options),
          path_(normalisedPath(options.path)),
          acceptor_(io_),
          autosave_(io_),
          signals_(io_, SIGINT, SIGTERM) {}

    bool listen(std::string& failure);
    int run();
    void stop() {
        // Posting moves the work to the thread inside run(), so the caller touches no other
        // member. A stop() made before run() waits in io_ and takes effect when the loop starts.
        asio::post(io_, [this] { shutDown(); });
    }
    unsigned short port() const { return port_; }

    // Called by connections, on the network thread.
    void opened(std::uint64_t id, const std::shared_ptr<Connection>& connection);
    void message(std::uint64_t id, std::string text);
    void closed(std::uint64_t id);
    const std::string& path() const { return path_; }

private:
    void accept();
    void scheduleAutosave();
    bool save(bool datedCopy);
    void dispatch(const CollabSession::Result& result, std::uint64_t from);
    void shutDown();

    CollabSession& session_;
    ServerDocument& store_;
    ServerOptions options_;
    std::string path_;
    // Declared ahead of the acceptor, timer and signal set, which are built on it and have to be
    // destroyed before it.
    asio::io_context io_;
    tcp::acceptor acceptor_;
    asio::steady_timer autosave_;
    asio::signal_set signals_;
    // Weak, because the pending handlers own a connection through shared_from_this(). An entry can
    // outlast its object, so the pointer is locked before a call.
    std::map<std::uint64_t, std::weak_ptr<Connection>> connections_;
    std::uint64_t nextId_ = 1;
    unsigned short port_ = 0;
    // Set by dispatch() and cleared only by a successful save, so a failed autosave is tried again
    // on the next tick even without new edits.
    bool dirty_ = false;
    bool stopping_ = false;
    bool lastSaveFailed_ = false;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// One client: the HTTP upgrade request, then WebSocket text messages both ways. Writes are queued, one
// in flight at a time, as the WebSocket stream allows.
class CollabServer::Impl::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Impl& host, std::uint64_t id, tcp::socket socket) : host_(host), id_(id), ws_(std::move(socket)) {}

    void start() {
        parser_.emplace();
        parser_->header_limit(8 * 1024);
        // No body is accepted: the upgrade is a bare request head. The expiry below is set once
        // for the whole read, so sending the head byte by byte does not extend it.
        parser_->body_limit(0);
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
        http::async_read(ws_.next_layer(), buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRequest(ec); });
    }

    void send(std::string text) {
        if (closing_) return;
        queuedBytes_ += text.size();
        // The total includes the message now being written. With 60 MiB waiting, a 5 MiB text
        // makes 65 MiB and ends the connection; a total of exactly 64 MiB still passes.
        if (queuedBytes_ > kMaxQueuedBytes) {
            logWarning("Closing connection " + std::to_string(id_) + ": more than " + std::to_string(kMaxQueuedBytes) +
                       " bytes wait unread");
            queue_.clear();
            closeNow();
            return;
        }
        queue_.push_back(std::move(text));
        // Only the text that enters an empty queue starts a write. A second one makes the size 2
        // and waits for the completion handler in writeNext(), which keeps a single write in
        // flight.
        if (queue_.size() == 1) writeNext();
    }

    // Ends the connection once what is queued has gone out.
    void closeAfterSends() {
        closeAfterSends_ = true;
        if (queue_.empty()) closeNow();
    }

    void closeNow() {
        if (closing_) return;
        closing_ = true;
        // Before the upgrade there is no WebSocket session to take a close frame, so the TCP
        // socket is shut directly. The pending request read or handshake then fails and its
        // handler reaches finish().
        if (!upgraded_) {
            beast::error_code ec;
            beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
            beast::get_lowest_layer(ws_).close();
            return;
        }
        ws_.async_close(websocket::close_code::policy_error, [self = shared_from_this()](beast::error_code) {});
    }

private:
    void onRequest(beast::error_code ec) {
        if (ec) return finish();
        const auto& request = parser_->get();
        const std::string target(request.target());
        // The query is cut off before the comparison: "/Art%20A?x=1" becomes "/Art%20A" and then
        // "/art a". Without a '?', find() returns npos and substr() keeps the whole target.
        const std::string path = normalisedPath(target.substr(0, target.find('?')));
        if (!websocket::is_upgrade(request) || path != host_.path()) {
            // Held by a shared_ptr that the handler captures, since async_write only refers to the
            // response and it must live until the write is done.
            auto response = std::make_shared<http::response<http::string_body>>(
                websocket::is_upgrade(request) ? http::status::not_found : http::status::bad_request, request.version());
            response->set(http::field::content_type, "text/plain");
            response->body() = websocket::is_upgrade(request) ? "No document here\n" : "WebSocket only\n";
            response->keep_alive(false);
            response->prepare_payload();
            http::async_write(ws_.next_layer(), *response,
                              [self = shared_from_this(), response](beast::error_code, std::size_t) {
                                  beast::error_code ignored;
                                  beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both,
                                                                                        ignored);
                                  self->finish();
                              });
            return;
        }
        // The WebSocket stream runs its own handshake and idle timeouts, so the 10 s limit on the
        // TCP stream has to be lifted first; otherwise it would cut off an open client.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(kMaxMessageBytes);
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) { self->onAccept(error); });
    }

    void onAccept(beast::error_code ec) {
        if (ec) return finish();
        upgraded_ = true;
        buffer_.consume(buffer_.size());
        // The session learns of the client only now, after the handshake, and before read() can
        // deliver its first message.
        host_.opened(id_, shared_from_this());
        read();
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::message_too_big) {
                    logWarning("Closing connection " + std::to_string(self->id_) + ": a message above " +
                               std::to_string(kMaxMessageBytes) + " bytes");
                }
                return self->finish();
            }
            std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            self->host_.message(self->id_, std::move(text));
            // The message just handled may have led to closeNow(), so closing_ is tested again
            // before another read is started.
            if (!self->closing_) self->read();
        });
    }

    void writeNext() {
        ws_.text(true);
        // The buffer only points into the front string. push_back on a deque leaves references to
        // its elements valid, so send() can append while this write runs.
        ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->finish();
            self->queuedBytes_ -= self->queue_.front().size();
            self->queue_.pop_front();
            if (!self->queue_.empty()) {
                self->writeNext();
            } else if (self->closeAfterSends_) {
                self->closeNow();
            }
        });
    }

    // A failing read and a failing write can both end up here; the flag makes sure the host is
    // told once.
    void finish() {
        if (finished_) return;
        finished_ = true;
        closing_ = true;
        host_.closed(id_);
    }

    Impl& host_;
    std::uint64_t id_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::deque<std::string> queue_;
    std::size_t queuedBytes_ = 0;
    bool upgraded_ = false;
    bool closing_ = false;
    bool closeAfterSends_ = false;
    bool finished_ = false;
};

bool CollabServer::Impl::listen(std::string& failure) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(options_.bind, ec);
    if (ec) {
        failure = "--bind " + options_.bind + " is not an IP address";
        return false;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
    acceptor_.open(endpoint.protocol(), ec);
    // Each step runs only if the ones before it succeeded, so ec keeps the first error for the
    // message. Address reuse lets a restarted server bind while old connections still linger in
    // the system.
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        failure = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port) + ": " + ec.message();
        return false;
    }
    // Asked from the socket because option port 0 lets the system choose; port_ then holds the
    // real number.
    port_ = acceptor_.local_endpoint().port();
    logInfo("Listening on ws://" + options_.bind + ":" + std::to_string(port_) + path_);
    return true;
}

void CollabServer::Impl::accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
        // shutDown() sets stopping_ before it closes the acceptor, so the aborted accept ends here
        // instead of starting another.
        if (stopping_) return;
        if (!ec) {
            if (connections_.size() >= kMaxConnections) {
                logWarning("Refused a connection: " + std::to_string(kMaxConnections) + " are open");
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                const std::uint64_t id = nextId_++;
                auto connection = std::make_shared<Connection>(*this, id, std::move(socket));
                connections_[id] = connection;  // counted from the first byte, joined or not
                connection->start();
            }
        }
        accept();
    });
}

void CollabServer::Impl::opened(std::uint64_t id, const std::shared_ptr<Connection>&) { session_.open(id); }

void CollabServer::Impl::message(std::uint64_t id, std::string text) {
    // The session gets two clocks: seconds since the server was built, which never jump back, and
    // wall-clock milliseconds since the epoch.
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const auto epochMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    dispatch(session_.receive(id, text, now, epochMs), id);
}

// Also runs for clients turned away before the upgrade, so the session can be asked to close an id
// it never opened. The entry is erased first, so dispatch() sends nothing back to the client that
// left.
void CollabServer::Impl::closed(std::uint64_t id) {
    connections_.erase(id);
    dispatch(session_.close(id), id);
}

void CollabServer::Impl::dispatch(const CollabSession::Result& result, std::uint64_t from) {
    if (result.changed) dirty_ = true;
    for (const auto& out : result.sends) {
        const auto it = connections_.find(out.to);
        if (it == connections_.end()) continue;
        if (auto connection = it->second.lock()) connection->send(out.text);
    }
    // Handled after the sends, so a final text to this client is queued before closeAfterSends()
    // looks at the queue.
    if (result.close) {
        const auto it = connections_.find(from);
        if (it != connections_.end()) {
            if (auto connection = it->second.lock()) connection->closeAfterSends();
        }
    }
}

bool CollabServer::Impl::save(bool datedCopy) {
    std::string failure;
    // Holds the result of the latest attempt only: a failed autosave followed by a good save gives
    // exit code 0. A failed dated copy counts as a failure too, and leaves dirty_ set.
    lastSaveFailed_ = !store_.save(session_.document(), datedCopy, std::time(nullptr), failure);
    if (!lastSaveFailed_) {
        dirty_ = false;
        logInfo("Saved " + store_.target());
    }
    return !lastSaveFailed_;
}

void CollabServer::Impl::scheduleAutosave() {
    if (options_.autosaveSeconds <= 0) return;
    autosave_.expires_after(std::chrono::seconds(options_.autosaveSeconds));
    autosave_.async_wait([this](beast::error_code ec) {
        if (ec || stopping_) return;
        if (dirty_) save(true);
        // The timer is armed again after the save, so the interval counts from its end: 60 s with
        // a 2 s save gives ticks about 62 s apart.
        scheduleAutosave();
    });
}

void CollabServer::Impl::shutDown() {
    if (stopping_) return;
    stopping_ = true;
    beast::error_code ignored;
    acceptor_.close(ignored);
    autosave_.cancel();
    signals_.cancel();
    if (dirty_) save(false);
    // closeNow() only starts the close. The entries are erased later from handlers, so the map
    // does not change during this loop.
    for (auto& [id, weak] : connections_) {
        if (auto connection = weak.lock()) connection->closeNow();
    }
    // Connections get a moment to close cleanly; then the loop ends whatever is left.
    auto deadline = std::make_shared<asio::steady_timer>(io_, std::chrono::seconds(2));
    // The handler captures its own timer to keep it alive. The pending wait also holds the loop
    // open, so run() returns about two seconds after shutdown began, even with no clients.
    deadline->async_wait([this, deadline](beast::error_code) { io_.stop(); });
}

int CollabServer::Impl::run() {
    signals_.async_wait([this](beast::error_code ec, int signal) {
        if (ec) return;
        logInfo("Signal " + std::to_string(signal) + ": saving and stopping");
        shutDown();
    });
    accept();
    scheduleAutosave();
    try {
        io_.run();
    } catch (const std::exception& e) {
        // An exception from a handler leaves io_.run(), and no further handler runs. Unsaved edits
        // are still written, but the exit code is 1 whatever that save gives.
        logError(std::string("The network loop ended: ") + e.what());
        if (dirty_) save(false);
        return 1;
    }
    return lastSaveFailed_ ? 1 : 0;
}

CollabServer::CollabServer(CollabSession& session, ServerDocument& store, const ServerOptions& options)
    : impl_(std::make_unique<Impl>(session, store, options)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
CollabServer::~CollabServer() = default;
bool CollabServer::listen(std::string& failure) { return impl_->listen(failure); }
unsigned short CollabServer::port() const { return impl_->port(); }
int CollabServer::run() { return impl_->run(); }
void CollabServer::stop() { impl_->stop(); }
