/*
 * Performs the news check as one blocking exchange: resolve the host, connect, send a POST with
 * the version, read the reply and cut the news out of it. exchange() runs these steps in order and
 * returns an empty string as soon as resolving, connecting or the status check fails.
 * replyAccepted() must pass before newsOfReply() looks for the text. One deadline, taken at the
 * start, is handed to both connecting and receiving.
 */
#include "app/net/Http.h"

#include <SDL_net.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/net/TcpConnection.h"
#include "app/net/Upload.h"
#include "engine/JLog.h"

namespace {

const char* const kContext = "Http::newsCheck()";
const char* const kEndTag = "</END>";
constexpr std::size_t kMinReply = 10;  // bytes: a status line's "HTTP/1.x 2"

// The length and digit checks come first so that std::stoi can neither throw nor overflow: at most
// it sees 99999, which the range check then rejects. port is overwritten even then, so use it only
// when the result is true.
bool validPort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

// Reads until the server closes, the end tag has arrived, the limit is reached or the deadline passes.
std::string receiveReply(TcpConnection& connection, TcpConnection::Clock::time_point deadline,
                         std::chrono::milliseconds timeout) {
    // The buffer has its full size from the start so receive() can write straight into it; the
    // resize at the end drops the part that was never filled.
    std::string reply(Http::kReplyLimit, '\0');
    std::size_t size = 0;
    while (size < Http::kReplyLimit) {
        std::size_t got = 0;
        const TcpConnection::Received result =
            connection.receive(reply.data() + size, Http::kReplyLimit - size, got, deadline);
        if (result == TcpConnection::Received::TimedOut) {
            VOK::log().error("No complete reply within " + std::to_string(timeout.count()) + " ms", kContext);
            break;
        }
        // Any result other than data ends the reading, and what arrived before it is still
        // returned for the caller to judge.
        if (result != TcpConnection::Received::Data) break;
        // The tag may straddle two reads.
        const std::size_t from = size >= 5 ? size - 5 : 0;
        // The tag has six characters, so at most five can belong to earlier reads. With 100 bytes
        // held and "</EN" at 96 to 99, the search starts at 95 and finds the tag once "D>"
        // arrives.
        size += got;
        if (std::string_view(reply.data() + from, size - from).find(kEndTag) != std::string_view::npos) break;
    }
    reply.resize(size);
    return reply;
}

}  // namespace

Http::Http(std::string serverHost, std::string serverPath, int serverPort)
    : host(std::move(serverHost)), path(std::move(serverPath)), port(serverPort) {}

std::optional<Http> Http::newsServer(const char* value) {
    if (value == nullptr || *value == '\0') return Http(kNewsHost, kNewsPath, kNewsPort);
    const std::string text(value);
    const std::size_t colon = text.rfind(':');
    // Without a colon, substr() gets npos as its length and takes the whole text, and the default
    // port stays. "localhost:8080" splits into "localhost" and 8080; ":80" is rejected for its
    // empty host and "localhost:" for its empty port.
    const std::string serverHost = text.substr(0, colon);
    int serverPort = kNewsPort;
    if (serverHost.empty() ||
        (colon != std::string::npos && !validPort(text.substr(colon + 1), serverPort))) {
        VOK::log().error(
            std::string(kServerVariable) + " is not host or host:port (1 to 65535): \"" + text + "\"",
            "Http::newsServer()");
        return std::nullopt;
    }
    return Http(serverHost, kNewsPath, serverPort);
}

// exchange() is separate so that each of its early returns still comes back here and taskEnd()
// closes the task begun above.
std::string Http::newsCheck(const std::string& version) const {
    JLog& log = VOK::log();
    log.taskStart("Checking version and retrieving news", kContext);
    std::string news = exchange(version);
    log.taskEnd();
    return news;
}

std::string Http::exchange(const std::string& version) const {
    JLog& log = VOK::log();
    // Taken before the address is resolved, so time spent resolving shortens what is left for
    // connecting and receiving.
    const auto deadline = TcpConnection::Clock::now() + timeout;
    // The header stops after its last field without the blank line, because the length field and
    // the blank line are sent as later pieces.
    const std::string header = "POST " + path + " HTTP/1.1\r\n" + "Host: " + host + "\r\n" +
                               "User-Agent: Velmora - " + version + "\r\n" +
                               "Content-Type: application/x-www-form-urlencoded\r\n";

    log.info("Resolving address...");
    IPaddress address;
    if (SDLNet_ResolveHost(&address, host.c_str(), static_cast<Uint16>(port)) != 0) {
        log.error("Unable to resolve address:" + host + ":" + std::to_string(port), kContext);
        log.error(std::string("SDL_net error:") + SDLNet_GetError(), kContext);
        return {};
    }

    log.info("Connecting...");
    TcpConnection connection;  // closed on every way out
    if (!connection.open(address.host, address.port, deadline)) {
        log.error("Unable to connect.", kContext);
        return {};
    }

    log.info("Sending content...");
    // The length is counted from this finished string: version 1.70 gives "version=1.70" and a
    // Content-length of 12.
    const std::string body = "version=" + version;
    for (const std::string& piece : {header, std::string("Content-length: "), std::to_string(body.size()),
                                     std::string("\r\n\r\n"), body}) {
        Upload::sendString(connection, piece);
    }

    log.info("Waiting for ACK...");
    const std::string reply = receiveReply(connection, deadline, timeout);
    // The size logged counts all bytes received, while the text shown stops at the first zero
    // byte.
    log.info("Got " + std::to_string(reply.size()) + " bytes: " + reply.substr(0, reply.find('\0')));
    if (!replyAccepted(reply)) return {};
    log.info("POST succeeded");
    log.info("Closing socket...");
    connection.close();
    return newsOfReply(reply);
}

bool Http::replyAccepted(const std::string& reply) {
    JLog& log = VOK::log();
    // Must stay the first test: the checks below read bytes 8 and 9, which exist only in a reply
    // of at least ten bytes.
    if (reply.size() < kMinReply) {
        log.error("Too few bytes received", kContext);
        return false;
    }
    // Compares seven characters and leaves the minor version open, so both "HTTP/1.0 200" and
    // "HTTP/1.1 200" pass.
    if (reply.compare(0, 7, "HTTP/1.") != 0) {
        log.error("Wrong HTTP version", kContext);
        return false;
    }
    // Only the first digit of the status code counts: 200 and 204 are accepted, 302 and 404 are
    // not.
    if (reply[8] != ' ' || reply[9] != '2') {
        log.error("POST failed", kContext);
        return false;
    }
    return true;
}

std::string Http::newsOfReply(const std::string& reply) {
    JLog& log = VOK::log();
    const std::string text = reply.substr(0, reply.find('\0'));
    const std::size_t start = text.find(Http::kReplySeparator);
    if (start == std::string::npos) {
        log.error("Invalid news format", kContext);
        return {};
    }
    // Dropping everything before the separator also removes the status line and the response
    // headers.
    std::string news = text.substr(start);
    news.erase(std::remove(news.begin(), news.end(), '\r'), news.end());
    // The last closing tag is the one that counts, and anything after it goes too:
    // "version_1.80:Hello</END>" becomes "version_1.80:Hello".
    const std::size_t end = news.rfind(kEndTag);
    if (end != std::string::npos) {
        news.erase(end);
    } else {
        log.error("Invalid news syntax, missing closing tag", kContext);
    }
    return news;
}
