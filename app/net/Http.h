// Http: the description of a server the news check talks to (host, path, port) and the check itself:
// one HTTP/1.1 POST carrying the program's version, answered with the news text.
// The reply is untrusted: at most kReplyLimit bytes are read, a zero byte ends its text, and only
// bytes that were received are looked at. Reading stops when the server closes, when "</END>" has
// arrived or when the limit is reached, so a reply split over many packets is read whole; connect and
// receive share one time limit (timeout), after which the check gives up with what it has.
// Errors: every failure is an ERROR with context "Http::newsCheck()" and makes the result empty; the
// whole check is one task in the log.
// Threading: newsCheck() runs on a network thread; the description is not changed while it runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

class Http {
public:
    static constexpr const char* kNewsHost = "news.velmora.org";
    static constexpr const char* kNewsPath = "/velmora/news.php";
    static constexpr int kNewsPort = 80;
    // "host" or "host:port" of a server used instead of the built-in one (a mirror, the tests).
    static constexpr const char* kServerVariable = "VELMORA_NEWS_SERVER";
    static constexpr std::size_t kReplyLimit = 5000;            // bytes
    static constexpr const char* kReplySeparator = "version_";  // the news begins with it
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    Http(std::string serverHost, std::string serverPath, int serverPort);

    // The news server: the built-in one when value is null or empty, else the host and optional port
    // it names. A malformed value is an ERROR naming it, and no server is given.
    static std::optional<Http> newsServer(const char* value);

    // Posts the version and returns the news: "version_", the server's version text, ":", the news
    // text, with carriage returns removed and the closing "</END>" cut off. Empty on any failure.
    std::string newsCheck(const std::string& version) const;

    // The two steps of reading a reply (at most kReplyLimit bytes as received), apart from the network
    // so they can be checked on any bytes. Whether the status line is an HTTP/1.x success; a failure is
    // an ERROR.
    static bool replyAccepted(const std::string& reply);
    // The news of an accepted reply as newsCheck() returns it; empty, with an ERROR, when it has none.
    static std::string newsOfReply(const std::string& reply);

    std::string host;
    std::string path;
    int port;                                             // 1 to 65535
    std::chrono::milliseconds timeout = kDefaultTimeout;  // connect and receive together

private:
    // Everything between the task start and its end.
    std::string exchange(const std::string& version) const;
};
