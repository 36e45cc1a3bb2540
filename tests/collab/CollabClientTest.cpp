/*
 * Checks address parsing from a table, then drives CollabClient against hosts that run as child
 * processes on loopback. Each live test starts a host, takes the port it reports, calls start()
 * and follows the session through waitFor, which polls drain() and hands back the events seen so
 * far. The fixture gives its tests a fresh server with one small document and a password. The
 * tests outside it need hosts that behave differently: a port nobody listens on and a scripted
 * host that sends malformed messages.
 */
#include "app/collab/CollabClient.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "app/collab/CollabSession.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;
namespace M = CollabMessage;
using Kind = CollabEvent::Kind;

namespace {

// One table row. With ok false the test returns before it reads host, port and path, so refused
// rows leave them empty or zero.
struct AddressCase {
    const char* name;
    const char* text;
    bool ok;
    const char* host;
    int port;
    const char* path;
};

class CollabAddressParse : public ::testing::TestWithParam<AddressCase> {};

TEST_P(CollabAddressParse, ReadsHostPortAndPath) {
    const AddressCase& c = GetParam();
    std::string failure;
    const auto address = parseCollabAddress(c.text, failure);
    ASSERT_EQ(address.has_value(), c.ok) << failure;
    if (!c.ok) {
        // A refusal has to quote the rejected text, so the user can tell which address was meant.
        EXPECT_NE(failure.find(c.text), std::string::npos) << failure;
        return;
    }
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->path, c.path);
}

// Without a port the address gets 8000, without a path "/", and the brackets of "[::1]" are not
// part of the host. 65536 is one above the largest TCP port. The names become parts of test names,
// so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, CollabAddressParse,
    ::testing::Values(AddressCase{"Full", "ws://example.org:9001/art", true, "example.org", 9001, "/art"},
                      AddressCase{"NoScheme", "example.org:9001/art/x", true, "example.org", 9001, "/art/x"},
                      AddressCase{"DefaultPort", "ws://10.0.0.1/x", true, "10.0.0.1", 8000, "/x"},
                      AddressCase{"HostOnly", "localhost", true, "localhost", 8000, "/"},
                      AddressCase{"Bracketed", "ws://[::1]:8001/", true, "::1", 8001, "/"},
                      AddressCase{"PortZero", "ws://h:0/", false, "", 0, ""},
                      AddressCase{"PortTooLarge", "h:65536", false, "", 0, ""},
                      AddressCase{"PortNotNumber", "h:80a/", false, "", 0, ""},
                      AddressCase{"EmptyPort", "h:/p", false, "", 0, ""},
                      AddressCase{"NoHost", "ws://:8000/", false, "", 0, ""},
                      AddressCase{"Encrypted", "wss://h/", false, "", 0, ""},
                      AddressCase{"OtherScheme", "http://h/", false, "", 0, ""},
                      AddressCase{"Space", "ws://h/a b", false, "", 0, ""}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Drains `client` until `until` holds for one event or five seconds pass; returns everything drained.
std::vector<CollabEvent> waitFor(CollabClient& client, const std::function<bool(const CollabEvent&)>& until) {
    // Collects across all polls; on success the awaited event is the last element, which is why
    // callers read back().
    std::vector<CollabEvent> all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        for (CollabEvent& e : client.drain()) {
            // Moved into the list before the predicate runs, so the predicate has to look at
            // all.back(), not at the emptied e.
            all.push_back(std::move(e));
            if (until(all.back())) return all;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A non-fatal failure, because the function returns a value and ASSERT macros need a void one.
    // The test goes on after a timeout, so callers guard what they dereference.
    ADD_FAILURE() << "no awaited event within 5 s after " << all.size() << " events";
    return all;
}

auto kindIs(Kind kind) {
    return [kind](const CollabEvent& e) { return e.kind == kind; };
}

CollabAddress local(int port, const std::string& path = "/") {
    CollabAddress a;
    a.host = "127.0.0.1";
    a.port = port;
    a.path = path;
    return a;
}

class CollabClientHost : public ::testing::Test {
protected:
    void SetUp() override {
        // "AB\r\nC" puts A and B on row 0 and C at the start of row 1. Port 0 lets the system pick
        // a free one, so the tests must ask port() for the real number.
        server_ = std::make_unique<ServerProcess>(
            VELMORA_SERVER_EXE,
            std::vector<std::string>{folder_.write("art.ans", "AB\r\nC"), "--port", "0", "--password", "pw", "--log",
                                     folder_ / "velmora-server.log"});
        ASSERT_GT(server_->port(), 0) << server_->output();
    }
    // Declared before server_ and so destroyed after it: the folder holds the document and the log
    // the server was given.
    TempFolder folder_;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace

TEST_F(CollabClientHost, JoinsWithTheDocumentAndHearsTheOthersEditsChatsAndLeaves) {
    CollabClient alice, bob;
    alice.start(local(server_->port()), {"alice", "grp", "pw"});
    auto events = waitFor(alice, kindIs(Kind::Joined));
    // Stops the test after a timeout, since only a Joined event is known here to carry the
    // document dereferenced next.
    ASSERT_EQ(events.back().kind, Kind::Joined);
    // Refers to data reached through `events`, so every check on it comes before `events` is
    // assigned again.
    const CollabDocument& doc = *events.back().document;
    EXPECT_EQ(doc.columns, 80);
    EXPECT_EQ(doc.at(0, 0).code, 'A');
    EXPECT_EQ(doc.at(1, 0).code, 'B');
    EXPECT_EQ(doc.at(0, 1).code, 'C');

    // Joining second shows both directions: bob is told of alice, who was already there, and alice
    // of bob.
    bob.start(local(server_->port()), {"bob", "grp", "pw"});
    events = waitFor(bob, kindIs(Kind::UserJoined));
    EXPECT_EQ(events.back().user.nick, "alice");
    events = waitFor(alice, kindIs(Kind::UserJoined));
    EXPECT_EQ(events.back().user.nick, "bob");
    // The id alice sees for bob; the draw and the leave below must carry the same one.
    const int bobId = events.back().id;

    bob.send(M::DRAW, json{{"x", 3}, {"y", 1}, {"block", {{"code", 219}, {"fg", 14}, {"bg", 1}}}});
    events = waitFor(alice, kindIs(Kind::Draw));
    EXPECT_EQ(events.back().id, bobId);
    EXPECT_EQ(events.back().x, 3);
    EXPECT_EQ(events.back().y, 1);
    EXPECT_EQ(events.back().block, (CollabBlock{219, 14, 1}));
    // The host echoes edits to their sender too.
    events = waitFor(bob, kindIs(Kind::Draw));
    EXPECT_EQ(events.back().block.code, 219);

    bob.send(M::CURSOR, json{{"x", 4}, {"y", 0}});
    events = waitFor(alice, kindIs(Kind::Cursor));
    EXPECT_EQ(events.back().x, 4);
    bob.send(M::CHAT, json{{"nick", "bob"}, {"group", "grp"}, {"text", "hello"}});
    events = waitFor(alice, kindIs(Kind::Chat));
    EXPECT_EQ(events.back().text, "hello");
    EXPECT_EQ(events.back().user.nick, "bob");

    bob.stop();
    events = waitFor(alice, kindIs(Kind::UserLeft));
    EXPECT_EQ(events.back().id, bobId);
}

TEST_F(CollabClientHost, AWrongPasswordIsRefused) {
    CollabClient client;
    client.start(local(server_->port()), {"mallory", "", "wrong"});
    // Ends at the first event other than UserJoined, so a wrongly accepted login fails on its kind
    // at once instead of after the timeout.
    const auto events = waitFor(client, [](const CollabEvent& e) { return e.kind != Kind::UserJoined; });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Kind::Refused);
    EXPECT_NE(events.back().text.find("refused the password"), std::string::npos);
}

TEST_F(CollabClientHost, AHostThatGoesAwayEndsWithLost) {
    CollabClient client;
    client.start(local(server_->port()), {"alice", "", "pw"});
    // Waits until the session stands, so that the Lost below comes from the host stopping and not
    // from a failed connection.
    waitFor(client, kindIs(Kind::Joined));
    server_->stop();
    const auto events = waitFor(client, kindIs(Kind::Lost));
    EXPECT_EQ(events.back().kind, Kind::Lost);
}

TEST(CollabClient, NoHostListeningEndsWithLost) {
    // The script binds a free port without listening, prints it in the form of a server's greeting
    // and exits. That yields a port number on which a connection finds no listener.
    ServerProcess probe(VELMORA_PYTHON, {"-c", "import socket;s=socket.socket();s.bind(('127.0.0.1',0));"
                                                 "print('Listening on ws://127.0.0.1:%d/'%s.getsockname()[1])"});
    ASSERT_GT(probe.port(), 0);
    probe.stop();
    CollabClient client;
    client.start(local(probe.port()), {"alice", "", ""});
    const auto events = waitFor(client, kindIs(Kind::Lost));
    EXPECT_NE(events.back().text.find("cannot connect"), std::string::npos) << events.back().text;
}

// A hostile host: every malformed or out-of-range message is dropped and the good ones around it arrive.
TEST(CollabClient, MessagesOutOfRangeFromTheHostAreDropped) {
    TempFolder folder;
    // Four columns by two rows, so x may be 0 to 3 and y 0 to 1.
    CollabDocument small;
    small.resize(4, 2);
    const json answer{{"id", 7}, {"doc", encodeDocument(small)}, {"users", json::array()},
                      {"chat_history", json::array()}, {"status", 0}};
    // Takes json rather than int, so a case can pass a value of the wrong type, such as the string
    // "1".
    auto draw = [](json x, json y, json block) {
        return json{{"type", M::DRAW}, {"data", {{"id", 1}, {"x", x}, {"y", y}, {"block", block}}}};
    };
    const json good{{"code", 65}, {"fg", 1}, {"bg", 2}};
    // Twelve messages to drop, then one to keep. The good one must stay last, because its Draw
    // event ends the wait below.
    const json after = json::array({
        draw(4, 0, good),                                          // beyond the columns
        draw(0, 2, good),                                          // beyond the rows
        draw(-1, 0, good),                                         // negative
        draw(0, 0, {{"code", 256}, {"fg", 1}, {"bg", 2}}),         // glyph too large
        draw(0, 0, {{"code", 65}, {"fg", 16}, {"bg", 2}}),         // colour too large
        draw(0, 0, {{"code", 65}, {"fg", 1}}),                     // no back
        draw("1", 0, good),                                        // not a number
        json{{"type", M::CURSOR}, {"data", {{"id", 1}, {"x", 9}, {"y", 0}}}},
        json{{"type", M::CHAT}, {"data", {{"id", 1}, {"nick", "n"}, {"text", std::string(kMaxChatBytes + 1, 'x')}}}},
        json{{"type", M::SET_CANVAS_SIZE}, {"data", {{"columns", 0}, {"rows", 5}}}},
        "not json",
        std::string(100, '[') + std::string(100, ']'),
        draw(3, 1, good),                                          // the last cell: kept
    });
    folder.write("script.json", json{{"answer", answer}, {"after", after}}.dump());
    ServerProcess host(VELMORA_PYTHON, {std::string(VELMORA_SOURCE_DIR) + "/tests/collab/fake_host.py",
                                        folder / "script.json", folder / "received.txt"});
    ASSERT_GT(host.port(), 0) << host.output();
    CollabClient client;
    client.start(local(host.port()), {"alice", "", ""});
    // A bad draw that slipped through would end this wait early and fail the position checks.
    const auto events = waitFor(client, kindIs(Kind::Draw));
    // Just Joined and the one good draw: an accepted cursor, chat or resize event would raise the
    // count.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Joined);
    EXPECT_EQ(events[1].x, 3);
    EXPECT_EQ(events[1].y, 1);
    EXPECT_EQ(events[1].block, (CollabBlock{65, 1, 2}));
    // Seven draws, a cursor, a chat, a canvas size and two plain strings make twelve.
    EXPECT_EQ(client.droppedCount(), 12u);
}
