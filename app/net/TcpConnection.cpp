/*
 * Keeps one socket in fd_, which is negative whenever there is no connection. open() drops the
 * previous socket, connects a new one and closes it again if that fails, so isOpen() holds only
 * after success; send() and receive() report failure on a negative fd_. Connecting and receiving
 * share waitFor(), which is given a point in time, not a duration, so repeated waits never stretch
 * the limit.
 */
#include "app/net/TcpConnection.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

TcpConnection::~TcpConnection() { close(); }

void TcpConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TcpConnection::waitFor(short events, Clock::time_point deadline) {
    for (;;) {
        // Worked out afresh on each pass, so an interrupted poll() resumes with only the time
        // left. Rounding up turns 0.4 ms into 1; cutting it to 0 would give up before the
        // deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool TcpConnection::open(std::uint32_t host, std::uint16_t port, Clock::time_point deadline) {
    close();
    // Non-blocking from the start: connect and receive then wait in poll(), which has a time limit.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = host;
    address.sin_port = port;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return true;
    int error = errno;
    // POLLOUT says only that the connection attempt has ended; SO_ERROR holds its outcome, 0
    // meaning connected.
    if (error == EINPROGRESS && waitFor(POLLOUT, deadline)) {
        socklen_t length = sizeof(error);
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error == 0) return true;
    }
    close();
    return false;
}

long TcpConnection::send(const char* data, std::size_t size) {
    if (fd_ < 0) return -1;
    ssize_t sent;
    do {
        sent = ::send(fd_, data, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return static_cast<long>(sent);
}

TcpConnection::Received TcpConnection::receive(char* buffer, std::size_t capacity, std::size_t& got,
                                               Clock::time_point deadline) {
    got = 0;
    if (fd_ < 0) return Received::Failed;
    // Reads before it waits, so bytes already queued are returned even when the deadline has
    // passed. capacity must be above 0, because a zero-byte recv() returns 0, which here means
    // Closed.
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return Received::Data;
        }
        if (n == 0) return Received::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Received::Failed;
        if (!waitFor(POLLIN, deadline))
            return Clock::now() >= deadline ? Received::TimedOut : Received::Failed;
    }
}
