// NewsServer: a scripted HTTP server on 127.0.0.1 for the news-check tests, run on its own thread with
// a listening socket on a free port the system picks. Every connection is accepted and counted; the
// first one's request is read (up to its header block plus the announced body, or until the client
// stops sending for a while) and kept, then the script is played to it: sends, pauses, byte-by-byte
// sends, or a hang that holds the connection open without a word until the server is destroyed.
// After the script the server closes the connection. Later connections are closed at once.
// Bounded: every wait has a limit, and the destructor wakes a hang, closes the sockets and joins.
// Threading: the test thread constructs, queries and destroys; the server thread does the rest.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class NewsServer {
public:
    struct Step {
        enum class Kind { Send, SendBytewise, Pause, Hang };
        Kind kind;
        std::string bytes;  // Send, SendBytewise
        int ms = 0;         // Pause
    };
    static Step send(std::string bytes) { return {Step::Kind::Send, std::move(bytes)}; }
    static Step sendBytewise(std::string bytes) { return {Step::Kind::SendBytewise, std::move(bytes)}; }
    static Step pause(int ms) { return {Step::Kind::Pause, {}, ms}; }
    static Step hang() { return {Step::Kind::Hang, {}}; }

    explicit NewsServer(std::vector<Step> script);
    ~NewsServer();
    NewsServer(const NewsServer&) = delete;
    NewsServer& operator=(const NewsServer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    int connections() const { return connections_; }
    // Waits up to limit until the first connection's request has been read; whether it has.
    bool waitForRequest(std::chrono::milliseconds limit);
    std::string request();

    // A port on 127.0.0.1 that was free a moment ago and has no listener.
    static int closedPort();

private:
    void run();
    void serve(int fd);
    std::string readRequest(int fd);
    bool sendAll(int fd, const std::string& bytes);
    // Sleeps up to ms; false when the server is stopping.
    bool pauseFor(std::chrono::milliseconds ms);

    std::vector<Step> script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::condition_variable changed_;
    bool requestDone_ = false;
    std::string request_;
    std::thread thread_;
};
