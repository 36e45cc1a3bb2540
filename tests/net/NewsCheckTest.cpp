// The news check against a scripted server on 127.0.0.1: the request's exact bytes, the replies a
// server may give (good, malformed, split, slow, huge, silent), the version comparison, the server
// setting and the network layer's thread limit. Every check runs on a real network thread and is
// waited for with a limit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/net/Http.h"
#include "app/net/Network.h"
#include "app/net/NewsCheck.h"
#include "tests/net/NewsServer.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"

using namespace std::chrono_literals;
namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// The version the client reports and against which every scripted reply is compared.
const char* const kVersion = "v1.70";
// There is no Content-Length, so nothing in these headers tells the client how much body follows.
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
// A well-formed news text: the mark "version_", the number, a colon, the news and the closing tag.
// The malformed replies in the table each break one of these parts.
const std::string kNews171 = "version_1.71:New fonts.</END>";

// Waits up to limit until no network thread runs.
bool networkIdle(std::chrono::milliseconds limit = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The count is tested before the deadline, so threads that end during the last sleep still
    // give true.
    while (Network::runningThreads() != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class NewsCheckTest : public ::testing::Test {
protected:
    // The network is started again for each test, because one of them leaves it unavailable. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(Network::init());
        ASSERT_TRUE(networkIdle());
        takeNewsNotice();  // nothing left over from an earlier test
    }
    // Runs while the fixture's members still exist, so log_ is alive until the last worker has
    // ended. The init call afterwards undoes a start that a test made fail.
    void TearDown() override {
        // A worker must not outlive the log it writes to.
        EXPECT_TRUE(networkIdle());
        Network::init();
    }

    // Runs one check against 127.0.0.1:port to its end; the notice it handed over, if any.
    std::optional<std::string> check(int port, std::chrono::milliseconds timeout = Http::kDefaultTimeout) {
        Http server("127.0.0.1", Http::kNewsPath, port);
        server.timeout = timeout;
        // The order matters: the worker leaves its notice behind when it finishes, so the notice
        // is taken only once no thread runs. Taking it also clears it for the next check.
        EXPECT_TRUE(startNewsCheck(server, kVersion));
        EXPECT_TRUE(networkIdle());
        return takeNewsNotice();
    }
    // Collects the texts of one level in log order, leaving out records whose result is zero or
    // above. The tests call it when no worker runs, so the log does not grow during the loop.
    std::vector<std::string> messages(int level) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < log_->count(); ++i) {
            if (log_->message(i).level == level && log_->message(i).result < 0)
                out.push_back(log_->message(i).text);
        }
        return out;
    }
    // The byte count of the "Got N bytes: " line, -1 without one.
    long gotBytes() {
        for (const std::string& m : messages(JLog::INFO)) {
            // rfind with position 0 tests only the start of the text. stol then reads the digits
            // after "Got " and stops at the space.
            if (m.rfind("Got ", 0) == 0) return std::stol(m.substr(4));
        }
        return -1;
    }

    ScopedLog log_;
};

// The whole conversation is pinned down byte by byte. The Content-length of 13 is the length of
// "version=v1.70", so it has to change whenever kVersion gets longer or shorter.
TEST_F(NewsCheckTest, SendsTheExactRequestAndLogsEveryStep) {
    NewsServer server({NewsServer::send(kOk + "version_1.70:Nothing new.</END>")});
    ASSERT_TRUE(server.ok());
    // The server names the client's own version, so a successful check still hands over nothing.
    EXPECT_EQ(check(server.port()), std::nullopt);
    EXPECT_EQ(server.request(),
              "POST /velmora/news.php HTTP/1.1\r\n"
              "Host: 127.0.0.1\r\n"
              "User-Agent: Velmora - v1.70\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content-length: 13\r\n\r\n"
              "version=v1.70");
    EXPECT_EQ(server.connections(), 1);
    const std::string reply = kOk + "version_1.70:Nothing new.</END>";
    // Comparing the whole list checks the order of the steps as well as their texts. The reply is
    // logged with its control characters escaped, but the count is that of the raw bytes.
    EXPECT_EQ(messages(JLog::INFO),
              (std::vector<std::string>{"Checking version and retrieving news | Http::newsCheck()",
                                        "Resolving address...", "Connecting...", "Sending content...",
                                        "Waiting for ACK...",
                                        "Got " + std::to_string(reply.size()) + " bytes: " + JLog::escapeControls(reply),
                                        "POST succeeded", "Closing socket..."}));
    EXPECT_TRUE(messages(JLog::ERROR).empty());
    // The task is closed.
    EXPECT_EQ(log_->depth(), 0);
}

// Deterministic bytes of every value, none of which make a status line.
std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 1771;
    for (char& c : bytes) {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on every
        // run. The bytes come from bits 16 to 23 because the low bits of such a generator repeat
        // after short periods.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    // A fixed first byte other than 'H' rules out a chance "HTTP/" at the start.
    bytes[0] = 'G';
    return bytes;
}

// One scripted reply and its outcome. The script's steps are played in order, and notice tells
// whether the user should hear of a newer version.
struct ReplyCase {
    std::string name;
    std::vector<NewsServer::Step> script;
    bool notice;
    std::vector<std::string> errors;  // every ERROR line, in order
    // The default differs from the -1 that gotBytes returns when there is no such line, so a case
    // could still ask for a missing line.
    long got = -2;                    // the "Got N bytes" count; -2: the length of the sent bytes
    std::chrono::milliseconds timeout = Http::kDefaultTimeout;
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the fixture's own.
class Replies : public NewsCheckTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Replies, ShowTheNoticeOnlyForANewerVersion) {
    const ReplyCase& c = GetParam();
    NewsServer server(c.script);
    ASSERT_TRUE(server.ok());
    const std::optional<std::string> notice = check(server.port(), c.timeout);
    EXPECT_EQ(notice, c.notice ? std::optional<std::string>(kNewsNotice) : std::nullopt);
    // The first take has emptied the notice, so it cannot be shown twice.
    EXPECT_EQ(takeNewsNotice(), std::nullopt) << "handed over once";
    // The full list is compared, so an unexpected extra error fails the case just as a missing one
    // does.
    EXPECT_EQ(messages(JLog::ERROR), c.errors);
    long sent = 0;
    // Adds up what the server sends over all steps, so a reply sent in parts must be counted as a
    // whole.
    for (const NewsServer::Step& step : c.script) sent += static_cast<long>(step.bytes.size());
    EXPECT_EQ(gotBytes(), c.got == -2 ? sent : c.got);
    EXPECT_EQ(log_->depth(), 0);
}

// The task suffix that the log adds to messages of the request itself. Errors found while
// comparing the news carry "checkNews()" instead.
const std::string kHttp = " | Http::newsCheck()";

// A notice and an error can go together: the version stands at the front, so a reply without its
// closing tag is still compared. That also covers the long reply, cut at 5000 bytes before its
// tag. A zero byte ends the text but not the byte count: before the mark it makes the news
// invalid, after the number it only hides the tag. A colon counts as separator only before the
// closing tag. The silent server gives two errors, the timeout and then the empty reply of 0
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, Replies,
    ::testing::Values(
        ReplyCase{"Newer", {NewsServer::send(kOk + kNews171)}, true, {}},
        ReplyCase{"SameVersion", {NewsServer::send(kOk + "version_1.70:Nothing new.</END>")}, false, {}},
        ReplyCase{
            "NewerMajorWithFewerDigits", {NewsServer::send(kOk + "version_2.0:Rewritten.</END>")}, true, {}},
        ReplyCase{"OlderMinor", {NewsServer::send(kOk + "version_1.8:Old.</END>")}, false, {}},
        ReplyCase{"VersionWithoutDigits", {NewsServer::send(kOk + "version_beta:Soon.</END>")}, false, {}},
        ReplyCase{"NotFound",
                  {NewsServer::send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")},
                  false,
                  {"POST failed" + kHttp}},
        ReplyCase{"Http2",
                  {NewsServer::send("HTTP/2 200\r\n\r\n" + kNews171)},
                  false,
                  {"Wrong HTTP version" + kHttp}},
        ReplyCase{"NineBytes", {NewsServer::send("HTTP/1.1 ")}, false, {"Too few bytes received" + kHttp}},
        ReplyCase{"NoVersionMark",
                  {NewsServer::send(kOk + "Nothing to report.</END>")},
                  false,
                  {"Invalid news format" + kHttp}},
        ReplyCase{"NoSeparator",
                  {NewsServer::send(kOk + "version_1.71 New fonts.</END>")},
                  false,
                  {"Invalid news format, missing separator | checkNews()"}},
        ReplyCase{"SeparatorAfterTheEndTag",
                  {NewsServer::send(kOk + "version_1.71 New fonts.</END>:")},
                  false,
                  {"Invalid news format, missing separator | checkNews()"}},
        ReplyCase{"NoEndTagIsStillCompared",
                  {NewsServer::send(kOk + "version_1.71:New fonts.")},
                  true,
                  {"Invalid news syntax, missing closing tag" + kHttp}},
        ReplyCase{"HeadersAndBodySentApart",
                  {NewsServer::send(kOk), NewsServer::pause(200), NewsServer::send(kNews171)},
                  true,
                  {}},
        ReplyCase{"OneByteAtATime", {NewsServer::sendBytewise(kOk + kNews171)}, true, {}},
        ReplyCase{"TenMegabytesOfGarbage",
                  {NewsServer::send(garbage(10'000'000))},
                  false,
                  {"Wrong HTTP version" + kHttp},
                  5000},
        ReplyCase{"LongerThanTheLimitIsCut",
                  {NewsServer::send(kOk + "version_1.71:" + std::string(6000, 'x') + "</END>")},
                  true,
                  {"Invalid news syntax, missing closing tag" + kHttp},
                  5000},
        ReplyCase{"ZeroByteEndsTheText",
                  {NewsServer::send(kOk + std::string(1, '\0') + kNews171)},
                  false,
                  {"Invalid news format" + kHttp}},
        ReplyCase{"ZeroByteInsideTheNews",
                  {NewsServer::send(kOk + "version_1.71:New" + std::string(1, '\0') + " fonts.</END>")},
                  true,
                  {"Invalid news syntax, missing closing tag" + kHttp}},
        ReplyCase{"SilentServerTimesOut",
                  {NewsServer::hang()},
                  false,
                  {"No complete reply within 300 ms" + kHttp, "Too few bytes received" + kHttp},
                  0,
                  300ms}),
    caseName<ReplyCase>);

TEST_F(NewsCheckTest, RefusedConnectionIsAnError) {
    const int port = NewsServer::closedPort();
    ASSERT_GT(port, 0);
    EXPECT_EQ(check(port), std::nullopt);
    EXPECT_EQ(messages(JLog::ERROR), std::vector<std::string>{"Unable to connect." + kHttp});
    // No connection means no "Got" line at all, unlike the silent server, where the line says 0
    // bytes.
    EXPECT_EQ(gotBytes(), -1);
    EXPECT_EQ(log_->depth(), 0);
}

TEST_F(NewsCheckTest, UnresolvableHostIsAnError) {
    // A name of digits and dots that is no address fails in the resolver itself, without a query.
    Http server("999.999.999.999", Http::kNewsPath, 80);
    // Started directly, since check() always connects to 127.0.0.1.
    ASSERT_TRUE(startNewsCheck(server, kVersion));
    ASSERT_TRUE(networkIdle());
    EXPECT_EQ(takeNewsNotice(), std::nullopt);
    const std::vector<std::string> errors = messages(JLog::ERROR);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Unable to resolve address:999.999.999.999:80" + kHttp);
    // Only the prefix is compared, because the rest of the line is the library's own error text.
    EXPECT_EQ(errors[1].rfind("SDL_net error:", 0), 0u) << errors[1];
    EXPECT_EQ(messages(JLog::INFO).back(), "Resolving address...");
    EXPECT_EQ(log_->depth(), 0);
}

TEST_F(NewsCheckTest, FailedNetworkStartMakesNoConnection) {
    NewsServer server({NewsServer::send(kOk + kNews171)});
    ASSERT_TRUE(server.ok());
    // The function passed in takes the place of the library's start and reports failure, which
    // marks the network unavailable until the next successful init, the one in TearDown.
    EXPECT_FALSE(Network::init([] { return -1; }));
    EXPECT_FALSE(Network::available());
    EXPECT_EQ(messages(JLog::ERROR),
              std::vector<std::string>{"SDLNet_Init() failed, network unavailable | Network::init()"});
    EXPECT_FALSE(startNewsCheck(Http("127.0.0.1", Http::kNewsPath, server.port()), kVersion));
    EXPECT_EQ(Network::runningThreads(), 0);
    // Waiting a moment gives a wrongly started check the time to connect; looking at the count at
    // once could miss it.
    EXPECT_FALSE(server.waitForRequest(300ms));
    EXPECT_EQ(server.connections(), 0);
}

// Thread body that holds its slot until the flag is set. The flag belongs to the caller and must
// outlive the thread.
int waitForRelease(void* release) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The 10 s limit is shorter than the 15 s of networkIdle, so a flag that is never set does not
    // leave threads running past that wait.
    while (!static_cast<std::atomic<bool>*>(release)->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Each thread reports its own end; without this call the slot would stay taken and networkIdle
    // would run into its limit.
    Network::threadEnded();
    return 0;
}

TEST_F(NewsCheckTest, AtMostTenNetworkThreadsRun) {
    std::atomic<bool> release{false};
    // Fills every slot with threads that cannot end yet, so the refusals below do not depend on
    // timing.
    for (int i = 0; i < Network::kMaxThreads; ++i)
        EXPECT_TRUE(startNetworkThread(waitForRelease, &release, "t"));
    EXPECT_EQ(Network::runningThreads(), Network::kMaxThreads);
    EXPECT_FALSE(startNetworkThread(waitForRelease, &release, "t"));
    // A refused news check hands its job back instead of leaking or running it.
    EXPECT_FALSE(startNewsCheck(Http("127.0.0.1", Http::kNewsPath, 9), kVersion));
    release = true;
    // The threads read release, a local of this test, so they have to end before it goes out of
    // scope.
    ASSERT_TRUE(networkIdle());
    // Already set, so this thread ends at once; that it starts at all shows that ended threads
    // free their slots.
    std::atomic<bool> released{true};
    EXPECT_TRUE(startNetworkThread(waitForRelease, &released, "t"));
    EXPECT_TRUE(networkIdle());
}

struct VersionCase {
    std::string name;
    std::string server;
    bool newer;  // than v1.70
};

class Versions : public ::testing::TestWithParam<VersionCase> {};

// The right-hand version is always v1.70; the "v" in front is skipped on either side.
TEST_P(Versions, CompareDottedNumbersPartByPart) {
    EXPECT_EQ(isNewerVersion(GetParam().server, "v1.70"), GetParam().newer);
}

// Parts are compared as whole numbers, not as decimals: 1.8 is older than 1.70 because 8 < 70. A
// missing part counts as zero, so 1.70.0 is the same and 1.70.1 newer. Leading zeros do not
// matter: 01.071 is 1.71, and the long minor ending in 69 is just 69. The 23-digit major exceeds
// 64 bits and must still compare as larger. Text without digits is never newer.
INSTANTIATE_TEST_SUITE_P(
    Table, Versions,
    ::testing::Values(VersionCase{"NextMinor", "1.71", true}, VersionCase{"Same", "1.70", false},
                      VersionCase{"SameWithMorePart", "1.70.0", false}, VersionCase{"Patch", "1.70.1", true},
                      VersionCase{"NextMajor", "2.0", true}, VersionCase{"ShortMinorIsSmaller", "1.8", false},
                      VersionCase{"Older", "1.69", false}, VersionCase{"LeadingZeros", "01.071", true},
                      VersionCase{"Prefixed", "v1.71", true},
                      VersionCase{"HugeDoesNotOverflow", "99999999999999999999999.0", true},
                      VersionCase{"HugeOlderMinor", "1.0000000000000000000000069", false},
                      VersionCase{"Empty", "", false}, VersionCase{"NoDigits", "beta", false},
                      VersionCase{"OnlyDots", "..", false}),
    caseName<VersionCase>);

TEST(VersionsWithoutDigits, AreNeverNewer) {
    // If the client's own version has no digits there is nothing to compare with, so even 1.71
    // gives no notice.
    EXPECT_FALSE(isNewerVersion("1.71", "vX"));
    EXPECT_FALSE(isNewerVersion("", ""));
}

struct ServerCase {
    std::string name;
    // Null and the empty text both mean that no server is set and give the default host and port.
    const char* value;
    std::optional<std::pair<std::string, int>> server;  // host and port; nothing: refused
};

class ServerSetting : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerSetting, NamesHostAndPort) {
    ScopedLog log;
    const ServerCase& c = GetParam();
    const std::optional<Http> server = Http::newsServer(c.value);
    // Must hold before the branch, which reads c.server whenever a server came back.
    ASSERT_EQ(server.has_value(), c.server.has_value());
    if (server) {
        EXPECT_EQ(server->host, c.server->first);
        EXPECT_EQ(server->port, c.server->second);
        // The setting changes only host and port; the path stays the same for every server.
        EXPECT_EQ(server->path, "/velmora/news.php");
        EXPECT_EQ(log->count(), 0u);
    } else {
        // A refused value leaves one message that quotes it in full. Null never gets here, as it
        // selects the default, so adding c.value to the text is valid.
        ASSERT_EQ(log->count(), 1u);
        EXPECT_EQ(log->message(0).text,
                  std::string("VELMORA_NEWS_SERVER is not host or host:port (1 to 65535): \"") + c.value +
                      "\" | Http::newsServer()");
    }
}

// Ports are accepted from 1 to 65535, with 0 and 65536 just outside. A missing colon gives port
// 80, but a colon with nothing behind it is refused rather than taken as the default.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerSetting,
    ::testing::Values(
        ServerCase{"Unset", nullptr, std::pair<std::string, int>{Http::kNewsHost, 80}},
        ServerCase{"Empty", "", std::pair<std::string, int>{Http::kNewsHost, 80}},
        ServerCase{"HostOnly", "mirror.example", std::pair<std::string, int>{"mirror.example", 80}},
        ServerCase{"HostAndPort", "127.0.0.1:8080", std::pair<std::string, int>{"127.0.0.1", 8080}},
        ServerCase{"HighestPort", "h:65535", std::pair<std::string, int>{"h", 65535}},
        ServerCase{"PortZero", "h:0", std::nullopt}, ServerCase{"PortTooLarge", "h:65536", std::nullopt},
        ServerCase{"PortNotANumber", "h:http", std::nullopt}, ServerCase{"EmptyPort", "h:", std::nullopt},
        ServerCase{"NoHost", ":80", std::nullopt}),
    caseName<ServerCase>);

}  // namespace
