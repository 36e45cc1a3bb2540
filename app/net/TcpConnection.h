// TcpConnection: one client TCP connection over IPv4 whose connect and receive wait no longer than a
// deadline the caller gives, so a server that never answers cannot hold a network thread for good.
// Owns its socket and closes it on destruction. The address comes from SDL_net's resolver (host and
// port in network byte order); the socket itself is the system's, because SDL_net's connect and
// receive block without a time limit.
// Errors: reported through the return values only; the caller logs them. Sending never raises
// SIGPIPE.
// Threading: one thread at a time per object.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

class TcpConnection {
public:
    using Clock = std::chrono::steady_clock;
    enum class Received { Data, Closed, TimedOut, Failed };

    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Connects to host:port (network byte order) unless the deadline passes first.
    bool open(std::uint32_t host, std::uint16_t port, Clock::time_point deadline);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // One send call; the number of bytes the system took, -1 on failure.
    long send(const char* data, std::size_t size);

    // Waits until the deadline for bytes and stores at most capacity of them into buffer; got is the
    // count stored (0 unless Data).
    Received receive(char* buffer, std::size_t capacity, std::size_t& got, Clock::time_point deadline);

private:
    // Waits for events on the socket; false when the deadline passed or the wait failed.
    bool waitFor(short events, Clock::time_point deadline);

    int fd_ = -1;
};
