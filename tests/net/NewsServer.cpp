/*
 * Plays a fixed list of steps to the first TCP client that connects on loopback, from a background
 * thread. The constructor opens the listener and starts the thread, whose loop accepts clients and
 * hands the first to the code that reads its request, publishes it under the mutex and then runs
 * the steps. A step that reports false ends the script. The stop flag ties it all together:
 * condition waits wake on it at once, and the socket loops look at it between short polls, so the
 * destructor can join.
 */
#include "tests/net/NewsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// No script waits longer than this for its client.
constexpr auto kLimit = 20s;
// A client that sends nothing for this long has finished its request.
constexpr auto kQuiet = 1s;

// Binds without listening, which is left to the caller. Returns -1 on failure and leaves port as
// it was.
int loopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A timeout and a poll error both give false. A hang-up counts as ready, so the next recv gets to
// report it.
bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// The body length a header block announces, 0 when it announces none.
std::size_t announcedLength(std::string headers) {
    std::transform(headers.begin(), headers.end(), headers.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t at = headers.find("content-length:");
    if (at == std::string::npos) return 0;
    // 15 is the length of "content-length:". strtoul skips the blank and stops at the line end, so
    // "content-length: 42\r\n" gives 42.
    return static_cast<std::size_t>(std::strtoul(headers.c_str() + at + 15, nullptr, 10));
}

}  // namespace

NewsServer::NewsServer(std::vector<Step> script) : script_(std::move(script)) {
    int port = 0;
    listener_ = loopbackSocket(port);
    if (listener_ < 0 || ::listen(listener_, 16) != 0) return;
    port_ = port;
    // Started last, so port_ and listener_ are set before the thread runs.
    thread_ = std::thread([this] { run(); });
}

NewsServer::~NewsServer() {
    {
        // Setting the flag under the lock keeps a waiter from testing it, missing the notify and
        // sleeping on.
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    // Join before closing, because the thread still polls listener_.
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

int NewsServer::closedPort() {
    int port = 0;
    const int fd = loopbackSocket(port);
    if (fd >= 0) ::close(fd);
    return port;
}

bool NewsServer::waitForRequest(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, limit, [this] { return requestDone_; });
}

std::string NewsServer::request() {
    std::lock_guard<std::mutex> guard(lock_);
    return request_;
}

void NewsServer::run() {
    while (!stop_) {
        if (!readable(listener_, 20)) continue;
        // Non-blocking, so recv and send return EAGAIN and their loops can look at stop_ again.
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Clients arriving during serve() stay in the backlog and are counted only after it
        // returns.
        if (connections_++ == 0) serve(fd);
        ::close(fd);
    }
}

void NewsServer::serve(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::string request = readRequest(fd);
    {
        std::lock_guard<std::mutex> guard(lock_);
        request_ = std::move(request);
        requestDone_ = true;
    }
    changed_.notify_all();
    for (const Step& step : script_) {
        bool goOn = true;
        switch (step.kind) {
            case Step::Kind::Send:
                goOn = sendAll(fd, step.bytes);
                break;
            case Step::Kind::SendBytewise:
                for (char c : step.bytes) {
                    // The break leaves only the byte loop; goOn, now false, ends the script below.
                    if (!(goOn = sendAll(fd, std::string(1, c)) && pauseFor(1ms))) break;
                }
                break;
            case Step::Kind::Pause:
                goOn = pauseFor(std::chrono::milliseconds(step.ms));
                break;
            case Step::Kind::Hang: {
                std::unique_lock<std::mutex> guard(lock_);
                changed_.wait(guard, [this] { return stop_.load(); });
                goOn = false;
                break;
            }
        }
        if (!goOn) break;
    }
    ::shutdown(fd, SHUT_WR);
}

std::string NewsServer::readRequest(int fd) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
        const std::size_t headerEnd = got.find("\r\n\r\n");
        // The 4 covers the blank line: 100 header bytes announcing 20 are complete at 124.
        if (headerEnd != std::string::npos &&
            got.size() >= headerEnd + 4 + announcedLength(got.substr(0, headerEnd)))
            break;
        if (!readable(fd, static_cast<int>(std::chrono::milliseconds(kQuiet).count()))) break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

bool NewsServer::sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (done < bytes.size()) {
        if (stop_ || std::chrono::steady_clock::now() > deadline) return false;
        // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that
        // would kill the test process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;  // the client has gone
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 20);
    }
    return true;
}

bool NewsServer::pauseFor(std::chrono::milliseconds ms) {
    std::unique_lock<std::mutex> guard(lock_);
    // wait_for returns the predicate's value, so a full pause gives true and a stop gives false.
    return !changed_.wait_for(guard, ms, [this] { return stop_.load(); });
}
