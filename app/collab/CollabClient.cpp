/*
 * Connects the editor to a shared drawing session over WebSocket and turns the host's messages
 * into checked events. start() launches a network thread that resolves, connects, shakes hands and
 * sends the join message; from then on one read loop and one write queue run as callbacks on that
 * thread. Incoming text passes through receive() and handle() into an event queue guarded by a
 * mutex, which the caller empties with drain(). In the other direction send() posts work to the
 * thread instead of touching the socket. Whatever ends the connection goes through end(), and
 * stop() must join the thread before the shared state is released.
 */
#include "app/collab/CollabClient.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "app/collab/CollabSession.h"
#include "app/collab/CollabWire.h"
#include "app/document/ImageCells.h"
#include "engine/JLog.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;
namespace M = CollabMessage;

namespace {

constexpr const char* kContext = "CollabClient";

// The limit of five characters keeps the sum at 99999 or less, so it cannot overflow before the
// range check. On failure port keeps its earlier value.
bool parsePort(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

}  // namespace

// An IPv6 host contains colons, so it gets its brackets back here; otherwise the port could not be
// told apart from the host. Host a::b with port 80 is written as [a::b]:80.
std::string CollabAddress::text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return "ws://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + path;
}

std::optional<CollabAddress> parseCollabAddress(std::string_view text, std::string& failure) {
    CollabAddress address;
    std::string_view rest = text;
    // The scheme is optional and matched in small letters only; other spellings that contain "://"
    // are refused below.
    if (rest.substr(0, 5) == "ws://") {
        rest.remove_prefix(5);
    } else if (rest.substr(0, 6) == "wss://") {
        failure = "\"" + std::string(text) + "\": encrypted connections (wss://) are not supported";
        return std::nullopt;
    } else if (rest.find("://") != std::string_view::npos) {
        failure = "\"" + std::string(text) + "\": not a ws:// address";
        return std::nullopt;
    }
    const std::size_t slash = rest.find('/');
    // Without a slash the count is npos, so the whole rest becomes the authority and address.path
    // keeps its default. "art:8080/room" splits into "art:8080" and "/room".
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) address.path = std::string(rest.substr(slash));
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            failure = "\"" + std::string(text) + "\": unclosed [ in the host";
            return std::nullopt;
        }
        // The brackets are left out: in "[a::b]" the closing one is at 5, so 4 characters are
        // taken from position 1.
        address.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                failure = "\"" + std::string(text) + "\": text after the host";
                return std::nullopt;
            }
            port = after.substr(1);
            // A colon with nothing after it must not pass for a missing port, which would silently
            // keep the default. The question mark makes parsePort() fail below.
            if (port.empty()) port = "?";
        }
    } else {
        // The last colon separates the port, which is why an IPv6 host has to be written in
        // brackets.
        const std::size_t colon = authority.rfind(':');
        address.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            if (port.empty()) port = "?";
        }
    }
    if (address.host.empty() || address.host.size() > 253) {
        failure = "\"" + std::string(text) + "\": no host";
        return std::nullopt;
    }
    // Host and path both go into the handshake request, where a space or line break would change
    // how the request is read.
    for (const char c : address.host + address.path) {
        if (static_cast<unsigned char>(c) <= 32 || c == 127) {
            failure = "\"" + std::string(text) + "\": a space or control character in the address";
            return std::nullopt;
        }
    }
    if (!port.empty() && !parsePort(port, address.port)) {
        failure = "\"" + std::string(text) + "\": port \"" + std::string(port) + "\" is not 1..65535";
        return std::nullopt;
    }
    return address;
}

// The network side. Everything but the event queue and its counters is touched on the client's
// thread only; the frame loop reaches it by posting to the io_context.
class CollabClient::Impl : public std::enable_shared_from_this<Impl> {
public:
    // The resolver, the stream and the timer are all bound to io_, so their callbacks run on the
    // one thread that runs it and need no lock among themselves.
    Impl() : resolver_(io_), ws_(io_), stopTimer_(io_) {}

    // Runs on the caller's thread before the network thread exists. The 15 seconds count from
    // here, so the time spent on finding the host is taken from the time left for connecting.
    void begin(CollabAddress address, CollabCredentials credentials) {
        address_ = std::move(address);
        credentials_ = std::move(credentials);
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(15));
        resolver_.async_resolve(address_.host, std::to_string(address_.port),
                                [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                                    self->onResolve(ec, std::move(results));
                                });
    }

    void post(std::function<void()> work) { asio::post(io_, std::move(work)); }

    // The front of queue_ is the message being written. A new message starts a write only if it is
    // alone and the handshake is done; otherwise it waits for onHandshake() or for the write in
    // progress to reach it, since the stream allows one write at a time.
    void write(std::string text) {
        if (ended_) return;
        queue_.push_back(std::move(text));
        if (queue_.size() == 1 && open_) writeNext();
    }

    // The data must be a JSON object or null for the id to be added. Before the join answer there
    // is no id yet, and the message goes out without one.
    void sendTyped(int type, json data) {
        if (ended_) return;
        if (joinedId_ >= 0) data["id"] = joinedId_;
        write(collabMessage(type, data));
    }

    // Our own end: the close handshake gets a second, then the thread stops whatever the host does.
    void shutDown() {
        // Set before anything else so that end() reports no Lost event for a stop we asked for.
        closing_ = true;
        if (ended_) return;
        stopTimer_.expires_after(std::chrono::seconds(1));
        stopTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            // An error here means that end() cancelled the timer: the connection is already
            // finished and run() returns by itself once no work is left.
            if (!ec) self->io_.stop();
        });
        closeGracefully();
    }

    void closeGracefully() {
        // Without a finished handshake there is no WebSocket to close, so the socket is dropped at
        // once, which also breaks off a pending connect.
        if (ended_ || !open_) {
            end("");
            return;
        }
        closing_ = true;
        // One close handshake at a time: a refusal starts one, and stop() may ask again meanwhile.
        if (closeStarted_) return;
        closeStarted_ = true;
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
            self->end("");
        });
    }

    // Moves the events out in their order of arrival and holds the lock only for that, so the
    // network thread is barely delayed.
    std::vector<CollabEvent> take() {
        std::lock_guard lock(mutex_);
        std::vector<CollabEvent> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
        events_.clear();
        return out;
    }

    // Declared ahead of the resolver, stream and timer so that it is destroyed after them; they
    // are built on it.
    asio::io_context io_;
    // Atomic because droppedCount() reads it from the caller's thread while the network thread
    // counts.
    std::atomic<std::size_t> dropped_{0};

private:
    void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (ec) return end("cannot find host \"" + address_.host + "\": " + ec.message());
        beast::get_lowest_layer(ws_).async_connect(
            results, [self = shared_from_this()](beast::error_code e, const tcp::endpoint&) { self->onConnect(e); });
    }

    void onConnect(beast::error_code ec) {
        if (ec) return end("cannot connect to " + address_.text() + ": " + ec.message());
        // The WebSocket layer brings its own timeouts, set on the next line; the 15-second limit
        // of the TCP stream would otherwise cut off a working connection.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        // A longer message makes the read fail, which ends the connection instead of filling the
        // memory.
        ws_.read_message_max(kMaxMessageBytes);
        const std::string hostHeader = address_.host + ":" + std::to_string(address_.port);
        ws_.async_handshake(hostHeader, address_.path,
                            [self = shared_from_this()](beast::error_code e) { self->onHandshake(e); });
    }

    void onHandshake(beast::error_code ec) {
        if (ec) return end("the host at " + address_.text() + " refused the WebSocket connection: " + ec.message());
        open_ = true;
        ws_.text(true);
        json join{{"pass", credentials_.password}};
        if (!credentials_.nick.empty()) {
            join["nick"] = credentials_.nick;
            join["group"] = credentials_.group;
        }
        // The join message has to be the first one the host sees, so it goes in front of whatever
        // was queued while connecting. writeNext() is called directly because write() would start
        // nothing with more than one message waiting.
        queue_.push_front(collabMessage(M::CONNECTED, join));
        writeNext();
        read();
    }

    void writeNext() {
        if (queue_.empty() || ended_) return;
        // The buffer only refers to the string, so the message stays in the queue until its write
        // has finished. Appending to a deque leaves the front element where it is.
        ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->end("the connection to " + self->address_.text() + " broke: " + ec.message());
            self->queue_.pop_front();
            self->writeNext();
        });
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::closed) return self->end("the host closed the connection");
                return self->end("the connection to " + self->address_.text() + " broke: " + ec.message());
            }
            const bool text = self->ws_.got_text();
            std::string message = beast::buffers_to_string(self->buffer_.data());
            // async_read appends to the buffer, so without this the next message would begin with
            // the text of the last one. Binary messages are removed here too and go no further.
            self->buffer_.consume(self->buffer_.size());
            if (text) self->receive(std::move(message));
            // receive() may have ended the connection, and then no new read may start.
            if (!self->ended_) self->read();
        });
    }

    void drop(const std::string& why, long long type) {
        // Only the first drop is logged, so a host that keeps sending unusable messages cannot
        // flood the log; the counter goes on.
        if (dropped_++ == 0 && JLog::instance() != nullptr) {
            JLog::instance()->warning("Dropped a message of type " + std::to_string(type) + " from the host: " + why +
                                          " (further ones are counted only)",
                                      kContext);
        }
    }

    void receive(std::string text) {
        std::string failure;
        long long type = -1;
        std::optional<CollabWireMessage> message = parseCollabMessage(text, failure, type);
        if (!message) return drop(failure, type);
        // Messages that overtake the join answer cannot be checked yet, because the canvas size is
        // still 0 by 0 and point() would refuse every position. They wait in early_. The byte
        // total is not reduced after a drop, so once the limit is passed, all later ones are
        // dropped until the join.
        if (joinedId_ < 0 && type != M::CONNECTED && type != M::REFUSED) {
            earlyBytes_ += text.size();
            if (earlyBytes_ > kMaxEarlyBytes) return drop("more than " + std::to_string(kMaxEarlyBytes) + " bytes before the join answer", type);
            early_.push_back(std::move(*message));
            return;
        }
        handle(*message);
        if (type == M::CONNECTED && joinedId_ >= 0) {
            // Replayed in order of arrival, after the Joined event that handle() has just pushed.
            for (CollabWireMessage& m : early_) handle(m);
            early_.clear();
        }
    }

    // Checks against the network side's own copy of the canvas size: with 80 columns, x may be 0
    // to 79. The test is made on the wide integer, before the conversion to int could change the
    // value.
    bool point(const json& data, CollabEvent& event) {
        long long x = 0, y = 0;
        if (!intField(data, "x", x) || !intField(data, "y", y) || x < 0 || y < 0 || x >= columns_ || y >= rows_) {
            return false;
        }
        event.x = static_cast<int>(x);
        event.y = static_cast<int>(y);
        return true;
    }

    // The upper limit is 2147483647, the largest value a 32-bit int holds. Negative ids are
    // refused, which keeps -1 free to mean not joined in joinedId_.
    static bool userId(const json& data, CollabEvent& event) {
        long long id = -1;
        if (!intField(data, "id", id) || id < 0 || id > (1ll << 31) - 1) return false;
        event.id = static_cast<int>(id);
        return true;
    }

    // Only the id is required. A nick or group that is missing or null stays empty and a missing
    // status counts as ACTIVE, but a field that is present with a bad value refuses the whole
    // user.
    static bool user(const json& data, CollabUser& out) {
        CollabEvent event;
        long long status = CollabStatus::ACTIVE;
        if (!userId(data, event)) return false;
        out.id = event.id;
        if (data.contains("nick") && !data["nick"].is_null() && !textField(data, "nick", kMaxNickBytes, out.nick)) return false;
        if (data.contains("group") && !data["group"].is_null() && !textField(data, "group", kMaxNickBytes, out.group)) {
            return false;
        }
        if (data.contains("status") && (!intField(data, "status", status) || status < 0 || status > CollabStatus::WEB)) {
            return false;
        }
        out.status = static_cast<int>(status);
        return true;
    }

    // The sender's details are read from the same object as the text, so a bad nick or status
    // refuses the line as well.
    static bool chat(const json& data, CollabEvent& event) {
        if (!userId(data, event) || !textField(data, "text", kMaxChatBytes, event.text)) return false;
        return user(data, event.user);
    }

    void handle(CollabWireMessage& message) {
        const json& data = message.data;
        CollabEvent event;
        auto bad = [&] { drop("a field is missing or out of range", message.type); };
        switch (message.type) {
            case M::CONNECTED: {
                if (joinedId_ >= 0) return drop("a second join answer", message.type);
                auto document = std::make_shared<CollabDocument>();
                std::string failure;
                if (!userId(data, event) || !data.contains("doc")) return end("the host's join answer has no id or document");
                if (!decodeDocument(data["doc"], *document, failure)) return end("the host's document is unusable: " + failure);
                // Set only after the id and the document have passed, since receive() takes it as
                // the sign to replay the early messages. Joined is pushed before the users and the
                // chat, so the reader has the document first.
                joinedId_ = event.id;
                columns_ = document->columns;
                rows_ = document->rows;
                event.kind = CollabEvent::Kind::Joined;
                event.document = std::move(document);
                push(std::move(event));
                if (const auto users = data.find("users"); users != data.end() && users->is_array()) {
                    for (const json& u : *users) {
                        CollabEvent joined;
                        joined.kind = CollabEvent::Kind::UserJoined;
                        joined.fromJoinAnswer = true;
                        if (!u.is_object() || !user(u, joined.user)) {
                            drop("a malformed user in the join answer", message.type);
                            continue;
                        }
                        joined.id = joined.user.id;
                        push(std::move(joined));
                    }
                }
                if (const auto history = data.find("chat_history"); history != data.end() && history->is_array()) {
                    std::size_t kept = 0;
                    for (const json& line : *history) {
                        CollabEvent said;
                        said.kind = CollabEvent::Kind::Chat;
                        said.fromJoinAnswer = true;
                        // A malformed line is skipped before it is counted, so kMaxChatHistory
                        // limits the usable lines and the first ones in the array are kept.
                        if (!line.is_object() || !chat(line, said) || ++kept > kMaxChatHistory) {
                            drop("a malformed chat line in the join answer", message.type);
                            continue;
                        }
                        push(std::move(said));
                    }
                }
                return;
            }
            case M::REFUSED:
                // Makes end() leave out the Lost event, so the refusal is the last thing the
                // reader hears.
                refused_ = true;
                event.kind = CollabEvent::Kind::Refused;
                event.text = "the host at " + address_.text() + " refused the password";
                push(std::move(event));
                return closeGracefully();
            case M::DRAW: {
                event.kind = CollabEvent::Kind::Draw;
                const auto block = data.find("block");
                if (!point(data, event) || block == data.end() || !decodeBlock(*block, event.block)) return bad();
                // A missing layer is accepted like layer 0; any other layer is refused.
                if (const auto layer = data.find("layer"); layer != data.end() && *layer != 0) return bad();
                // The sender is optional for drawing, so the result is ignored and event.id keeps
                // its default when there is no valid id.
                userId(data, event);
                return push(std::move(event));
            }
            case M::CURSOR:
                event.kind = CollabEvent::Kind::Cursor;
                if (!userId(data, event) || !point(data, event)) return bad();
                return push(std::move(event));
            case M::HIDE_CURSOR:
                event.kind = CollabEvent::Kind::HideCursor;
                if (!userId(data, event)) return bad();
                return push(std::move(event));
            case M::JOIN:
                event.kind = CollabEvent::Kind::UserJoined;
                if (!user(data, event.user)) return bad();
                event.id = event.user.id;
                return push(std::move(event));
            case M::LEAVE:
                event.kind = CollabEvent::Kind::UserLeft;
                if (!userId(data, event)) return bad();
                return push(std::move(event));
            case M::STATUS: {
                long long status = 0;
                event.kind = CollabEvent::Kind::Status;
                if (!userId(data, event) || !intField(data, "status", status) || status < 0 || status > CollabStatus::WEB) {
                    return bad();
                }
                event.status = static_cast<int>(status);
                return push(std::move(event));
            }
            case M::CHAT:
                event.kind = CollabEvent::Kind::Chat;
                if (!chat(data, event) || event.text.empty()) return bad();
                return push(std::move(event));
            case M::SET_CANVAS_SIZE: {
                long long columns = 0, rows = 0;
                event.kind = CollabEvent::Kind::CanvasSize;
                if (!intField(data, "columns", columns) || !intField(data, "rows", rows) || columns < 1 || rows < 1 ||
                    columns > kMaxImageSide || rows > kMaxImageSide) {
                    return bad();
                }
                // Updated at once, not when the reader takes the event, so that the positions in
                // the messages that follow are checked against the new size. The event carries the
                // size in x and y.
                columns_ = static_cast<int>(columns);
                rows_ = static_cast<int>(rows);
                event.x = columns_;
                event.y = rows_;
                return push(std::move(event));
            }
            default:
                // Selections, floating blocks and record changes have no counterpart in this editor yet.
                return drop("not handled by this editor", message.type);
        }
    }

    // When the queue is full the event is discarded and the connection given up, because the
    // reader would otherwise go on with a gap in the changes.
    void push(CollabEvent event) {
        std::lock_guard lock(mutex_);
        if (events_.size() >= kMaxPendingEvents) {
            overflow_ = true;
        } else {
            events_.push_back(std::move(event));
        }
        if (overflow_) {
            // Posted instead of called: end() locks the same mutex, which is still held here, and
            // would block forever.
            asio::post(io_, [self = shared_from_this()] {
                self->end("more than " + std::to_string(kMaxPendingEvents) + " messages waited unread");
            });
        }
    }

    // The last event of a connection: Lost with the reason, unless a refusal or our own stop said it.
    void end(const std::string& reason) {
        // Several callbacks can fail for the same cause; only the first gets through and gives the
        // reason.
        if (ended_) return;
        ended_ = true;
        beast::error_code ignored;
        // Closing the socket and cancelling the rest makes the pending operations complete with an
        // error. Their callbacks call end() again, which returns at once, and run() comes to its
        // end for lack of work.
        beast::get_lowest_layer(ws_).socket().close(ignored);
        resolver_.cancel();
        stopTimer_.cancel();
        if (refused_ || closing_) return;
        CollabEvent event;
        event.kind = CollabEvent::Kind::Lost;
        event.text = reason.empty() ? "the connection ended" : reason;
        if (JLog::instance() != nullptr) JLog::instance()->notice("Left " + address_.text() + ": " + event.text, kContext);
        std::lock_guard lock(mutex_);
        // Pushed without the limit of push(), so the reason still arrives when the queue is full.
        events_.push_back(std::move(event));
    }

    tcp::resolver resolver_;
    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer stopTimer_;
    beast::flat_buffer buffer_;
    CollabAddress address_;
    CollabCredentials credentials_;
    std::deque<std::string> queue_;
    std::vector<CollabWireMessage> early_;
    std::size_t earlyBytes_ = 0;
    // The id the host gave us; -1 until a valid join answer has arrived.
    int joinedId_ = -1;
    int columns_ = 0;
    int rows_ = 0;
    bool open_ = false;
    bool ended_ = false;
    bool refused_ = false;
    bool closing_ = false;
    bool closeStarted_ = false;
    bool overflow_ = false;
    std::mutex mutex_;
    std::deque<CollabEvent> events_;
};

CollabClient::CollabClient() = default;

CollabClient::~CollabClient() { stop(); }

// Ends an earlier connection first, and its unread events are lost with it. begin() must come
// before the thread, because run() returns at once when it finds no work.
void CollabClient::start(const CollabAddress& address, const CollabCredentials& credentials) {
    stop();
    impl_ = std::make_shared<Impl>();
    impl_->begin(address, credentials);
    std::shared_ptr<Impl> impl = impl_;
    thread_ = std::thread([impl] {
        try {
            impl->io_.run();
        } catch (const std::exception& e) {
            if (JLog::instance() != nullptr) JLog::instance()->error(std::string("Network thread ended: ") + e.what(), kContext);
        }
    });
}

void CollabClient::send(int type, const json& data) {
    if (!impl_) return;
    // The data is copied into the handler, so the caller may change its own afterwards. The plain
    // pointer is enough because handlers run only inside run(), and the thread holds its own
    // reference to the Impl meanwhile.
    impl_->post([impl = impl_.get(), type, data] { impl->sendTyped(type, data); });
}

std::vector<CollabEvent> CollabClient::drain() { return impl_ ? impl_->take() : std::vector<CollabEvent>{}; }

void CollabClient::stop() {
    if (!impl_) return;
    impl_->post([impl = impl_.get()] { impl->shutDown(); });
    // The close handshake gets two seconds; then the loop is stopped whatever is still pending, so
    // that no host, however slow or silent, can hold the caller here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // stopped() becomes true when run() has finished or the one-second timer has stopped it. After
    // a connection that had already ended it is true at once and the caller does not wait.
    while (!impl_->io_.stopped() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    impl_->io_.stop();
    // The thread must be gone before impl_ is released and before start() can assign a new one,
    // since assigning to a joinable std::thread terminates the program.
    if (thread_.joinable()) thread_.join();
    impl_.reset();
}

// The count belongs to the connection: it returns to 0 after stop() and with each new start().
std::size_t CollabClient::droppedCount() const { return impl_ ? impl_->dropped_.load() : 0; }
