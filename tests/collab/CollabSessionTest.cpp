/*
 * Drives a CollabSession directly, without any network: message text goes in for a numbered
 * connection, and the result lists the texts to send, whether the document changed and whether to
 * close the connection. SessionDriver sorts those texts into one inbox per connection, which the
 * tests empty with take(). A connection has to be opened and then joined before its edits count.
 * Connection numbers are chosen by the tests, while user ids come from the session in order of
 * joining, so after joinAliceAndBob() connection 1 is user 0 and connection 2 is user 1.
 */
#include "app/collab/CollabSession.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using nlohmann::json;
namespace M = CollabMessage;

namespace {

// A session with a few connections and the messages each received, decoded.
class SessionDriver {
public:
    explicit SessionDriver(std::string password = "", CollabLimits limits = {})
        : session(CollabDocument{}, std::move(password), limits) {}

    void open(CollabSession::ConnectionId c) { session.open(c); }
    // The time defaults to 0 and stands still unless a test moves it, so the message budget does
    // not refill by itself. The last argument of receive is the separate time stamp that chat
    // history entries carry.
    CollabSession::Result send(CollabSession::ConnectionId c, const json& message, double now = 0) {
        return collect(session.receive(c, message.dump(), now, 1700000000000));
    }
    // Takes raw text, so that input which is not valid JSON can reach the session; a json value
    // could not express it.
    CollabSession::Result sendText(CollabSession::ConnectionId c, const std::string& text) {
        return collect(session.receive(c, text, 0, 0));
    }
    CollabSession::Result close(CollabSession::ConnectionId c) { return collect(session.close(c)); }
    // Opens the connection and sends the join, but leaves the answer in the inbox. With a wrong
    // password the connection stays open without having joined.
    CollabSession::Result join(CollabSession::ConnectionId c, const std::string& nick, const std::string& pass = "") {
        open(c);
        return send(c, json{{"type", M::CONNECTED}, {"data", {{"nick", nick}, {"group", "grp"}, {"pass", pass}}}});
    }
    // Alice on connection 1 and Bob on 2, their join messages taken.
    void joinAliceAndBob() {
        join(1, "alice");
        join(2, "bob");
        // Emptied only after both joins, because Bob's join also puts an announcement into Alice's
        // inbox.
        take(1);
        take(2);
    }
    // Every message received by `c` since the last call, in order.
    std::vector<json> take(CollabSession::ConnectionId c) {
        std::vector<json> out;
        // The swap hands over the messages and leaves the inbox empty. For a connection that has
        // received nothing, the index operator creates an empty entry, so the result is an empty
        // list.
        out.swap(inbox[c]);
        return out;
    }

    CollabSession session;
    std::map<CollabSession::ConnectionId, std::vector<json>> inbox;

private:
    CollabSession::Result collect(CollabSession::Result r) {
        // The parse throws on malformed text, so a broken message from the session fails the test
        // at this point.
        for (const auto& s : r.sends) inbox[s.to].push_back(json::parse(s.text));
        return r;
    }
};

// Carries no id, since the session supplies the sender's. The coordinates are long long so that
// out-of-range values fit.
json draw(long long x, long long y, int code, int fg = 7, int bg = 0) {
    return json{{"type", M::DRAW}, {"data", {{"x", x}, {"y", y}, {"block", {{"code", code}, {"fg", fg}, {"bg", bg}}}}}};
}

}  // namespace

TEST(CollabSession, JoinAnswersWithTheDocumentAndAnnouncesTheNewcomer) {
    SessionDriver s;
    s.join(10, "alice");
    auto answer = s.take(10);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0]["type"], M::CONNECTED);
    // The first to join gets id 0 although the connection is number 10, and the user list names
    // only those already present.
    EXPECT_EQ(answer[0]["data"]["id"], 0);
    EXPECT_EQ(answer[0]["data"]["users"], json::array());
    EXPECT_EQ(answer[0]["data"]["doc"]["columns"], 80);
    EXPECT_EQ(answer[0]["data"]["status"], 0);

    s.join(11, "bob");
    answer = s.take(11);
    EXPECT_EQ(answer[0]["data"]["id"], 1);
    EXPECT_EQ(answer[0]["data"]["users"], json::parse(R"([{"nick":"alice","group":"grp","id":0,"status":0}])"));
    const auto announced = s.take(10);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], json::parse(R"({"type":2,"data":{"id":1,"nick":"bob","group":"grp","status":0}})"));
}

TEST(CollabSession, AViewerGetsOnlyTheDocumentAndIsListedAsWeb) {
    SessionDriver s;
    s.join(1, "alice");
    s.take(1);
    s.open(2);
    // A join without a nick makes the sender a viewer.
    s.send(2, json{{"type", M::CONNECTED}, {"data", {{"pass", ""}}}});
    const auto answer = s.take(2);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_FALSE(answer[0]["data"].contains("users"));
    EXPECT_TRUE(answer[0]["data"].contains("doc"));
    // The whole object is compared, so the announcement of a viewer must carry neither nick nor
    // group, just the id and status 3.
    EXPECT_EQ(s.take(1)[0]["data"], json::parse(R"({"id":1,"status":3})"));
    // A viewer draws nothing.
    s.send(2, draw(0, 0, 65));
    EXPECT_EQ(s.session.document().at(0, 0).code, 32);
}

struct PasswordCase {
    const char* name;
    json join;
    bool accepted;
};

// Each case sends its own join data to a session that has a password. Exactly one reply is
// expected, either the document or a refusal, and the joined count shows whether the join took
// effect.
class CollabSessionPassword : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(CollabSessionPassword, EveryJoinNeedsItViewersToo) {
    SessionDriver s("secret");
    s.open(1);
    s.send(1, json{{"type", M::CONNECTED}, {"data", GetParam().join}});
    const auto got = s.take(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["type"], GetParam().accepted ? M::CONNECTED : M::REFUSED);
    EXPECT_EQ(s.session.joinedCount(), GetParam().accepted ? 1u : 0u);
}

// The wrong passwords are near misses: "secreT" has the right length and differs in its last
// letter, while "secretX" begins with the whole password, so a comparison that stops at the
// password's length would let it in. A missing password is refused like a wrong one.
INSTANTIATE_TEST_SUITE_P(
    Table, CollabSessionPassword,
    ::testing::Values(PasswordCase{"EditorRight", {{"nick", "a"}, {"pass", "secret"}}, true},
                      PasswordCase{"EditorWrong", {{"nick", "a"}, {"pass", "secreT"}}, false},
                      PasswordCase{"EditorPrefix", {{"nick", "a"}, {"pass", "secretX"}}, false},
                      PasswordCase{"EditorNone", {{"nick", "a"}}, false},
                      PasswordCase{"ViewerRight", {{"pass", "secret"}}, true},
                      PasswordCase{"ViewerEmpty", {{"pass", ""}}, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(CollabSession, RepeatedRefusalsCloseTheConnection) {
    SessionDriver s("secret");
    s.open(1);
    CollabSession::Result r;
    for (int i = 0; i < kMaxJoinAttempts; ++i) {
        // Looks at the result of the previous attempt, and on the first pass at an untouched one.
        // No attempt before the last may therefore close the connection; only number
        // kMaxJoinAttempts does.
        EXPECT_FALSE(r.close);
        r = s.send(1, json{{"type", M::CONNECTED}, {"data", {{"nick", "a"}, {"pass", "guess"}}}});
    }
    EXPECT_TRUE(r.close);
}

TEST(CollabSession, NothingButTheJoinIsTakenBeforeJoining) {
    SessionDriver s("secret");
    s.join(1, "alice", "secret");
    s.take(1);
    s.open(2);
    for (int type : {M::DRAW, M::CHAT, M::SET_CANVAS_SIZE, M::SAUCE}) {
        // The draw is well formed, so nothing but the missing join can be the reason to drop it.
        // The other types carry empty data and are still counted as sent too early, which means
        // that the join is checked before the content.
        json message = type == M::DRAW ? draw(0, 0, 65) : json{{"type", type}, {"data", json::object()}};
        s.send(2, message);
    }
    s.send(2, json{{"type", M::CONNECTED}, {"data", {{"nick", "mallory"}, {"pass", "wrong"}}}});
    s.send(2, draw(1, 1, 66));
    EXPECT_EQ(s.session.document().at(0, 0).code, 32);
    EXPECT_EQ(s.session.document().at(1, 1).code, 32);
    EXPECT_TRUE(s.take(1).empty());
    // Four messages from the loop and the draw after the failed join make 5; the refused join
    // itself is not counted here.
    EXPECT_EQ(s.session.dropped(2).at("sent before joining"), 5);
}

TEST(CollabSession, EditsAreEchoedToEveryoneInTheOrderAppliedSoCopiesConverge) {
    SessionDriver s;
    s.joinAliceAndBob();
    // Both write one cell; each applied its own edit locally first, as the clients do.
    int alice = 65, bob = 66;
    s.send(1, draw(5, 5, 65));
    s.send(2, draw(5, 5, 66));
    // Each copy takes the echoes in order and the last one stands. Bob shows why senders need
    // their own echo: he drew 66 locally, Alice's 65 then overwrites it, and only his echoed 66
    // brings his copy back in line with hers.
    for (const json& m : s.take(1)) alice = m["data"]["block"]["code"];
    for (const json& m : s.take(2)) bob = m["data"]["block"]["code"];
    EXPECT_EQ(alice, 66);
    EXPECT_EQ(bob, 66);
    EXPECT_EQ(s.session.document().at(5, 5).code, 66);
}

TEST(CollabSession, RelaysCarryTheSendersOwnId) {
    SessionDriver s;
    s.joinAliceAndBob();
    // Bob claims id 0, which is Alice's. The relay must carry his real id, 1, while nick, group
    // and text are expected as the message gave them, even with a group other than the "grp" he
    // joined with.
    s.send(2, json{{"type", M::CURSOR}, {"data", {{"id", 0}, {"x", 3}, {"y", 4}}}});
    s.send(2, json{{"type", M::CHAT}, {"data", {{"id", 0}, {"nick", "bob"}, {"group", ""}, {"text", "hi"}}}});
    const auto got = s.take(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["data"]["id"], 1);
    EXPECT_EQ(got[1], json::parse(R"({"type":10,"data":{"id":1,"nick":"bob","group":"","text":"hi"}})"));
    EXPECT_TRUE(s.take(2).empty());  // a cursor and a chat line are not echoed
    // The next editor finds the line in the history, stamped.
    s.join(3, "carol");
    const auto answer = s.take(3);
    ASSERT_EQ(answer[0]["data"]["chat_history"].size(), 1u);
    EXPECT_EQ(answer[0]["data"]["chat_history"][0]["time"], 1700000000000);
}

struct BadMessage {
    const char* name;
    const char* text;
};

class CollabSessionDrops : public ::testing::TestWithParam<BadMessage> {};

// Sends one bad message from Bob and checks from three sides that it had no effect: the result
// reports no change, Alice hears nothing, and the document is still 80 x 25 blank cells.
TEST_P(CollabSessionDrops, OutOfRangeOrMalformedMessagesChangeNothing) {
    SessionDriver s;
    s.joinAliceAndBob();
    const auto r = s.sendText(2, GetParam().text);
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(s.take(1).empty());
    EXPECT_EQ(s.session.document().columns, 80);
    EXPECT_EQ(s.session.document().rows, 25);
    for (const CollabBlock& b : s.session.document().blocks) ASSERT_EQ(b, CollabBlock{});
}

// The grid is 80 x 25, so x = 80 and y = 25 are the first values outside it. 1e300 fits no integer
// type, and 100000 x 100000 cells would overflow a 32-bit product. Status 3 is the one viewers are
// announced with and may not be claimed. The title has 37 characters, where a SAUCE record holds
// 35.
INSTANTIATE_TEST_SUITE_P(
    Table, CollabSessionDrops,
    ::testing::Values(
        BadMessage{"DrawPastTheRight", R"({"type":9,"data":{"x":80,"y":0,"block":{"code":65,"fg":7,"bg":0}}})"},
        BadMessage{"DrawPastTheBottom", R"({"type":9,"data":{"x":0,"y":25,"block":{"code":65,"fg":7,"bg":0}}})"},
        BadMessage{"DrawNegative", R"({"type":9,"data":{"x":-1,"y":0,"block":{"code":65,"fg":7,"bg":0}}})"},
        BadMessage{"DrawHugeCoordinate", R"({"type":9,"data":{"x":1e300,"y":0,"block":{"code":65,"fg":7,"bg":0}}})"},
        BadMessage{"DrawColour16", R"({"type":9,"data":{"x":0,"y":0,"block":{"code":65,"fg":16,"bg":0}}})"},
        BadMessage{"DrawGlyph256", R"({"type":9,"data":{"x":0,"y":0,"block":{"code":256,"fg":7,"bg":0}}})"},
        BadMessage{"DrawNoBlock", R"({"type":9,"data":{"x":0,"y":0}})"},
        BadMessage{"DrawOtherLayer", R"({"type":9,"data":{"x":0,"y":0,"layer":3,"block":{"code":65,"fg":7,"bg":0}}})"},
        BadMessage{"CursorOutside", R"({"type":4,"data":{"x":500,"y":0}})"},
        BadMessage{"CanvasZero", R"({"type":16,"data":{"columns":0,"rows":10}})"},
        BadMessage{"CanvasHuge", R"({"type":16,"data":{"columns":100000,"rows":100000}})"},
        BadMessage{"PasteCountMismatch", R"({"type":17,"data":{"blocks":{"columns":2,"rows":2,"data":[]}}})"},
        BadMessage{"StatusWeb", R"({"type":11,"data":{"status":3}})"},
        BadMessage{"SauceTitleTooLong", R"({"type":12,"data":{"title":"0123456789012345678901234567890123456","author":"","group":"","comments":""}})"},
        BadMessage{"ChatEmpty", R"({"type":10,"data":{"text":""}})"},
        BadMessage{"UnknownType", R"({"type":99,"data":{}})"},
        BadMessage{"NotJson", "{\"type\":9,"},
        BadMessage{"NotAnObject", "[9]"},
        BadMessage{"TypeAsText", R"({"type":"9","data":{}})"},
        BadMessage{"DeepNesting", "{\"type\":10,\"data\":{\"text\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}}"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(CollabSession, CanvasSizeAndRecordFieldsAreKeptAndRelayed) {
    SessionDriver s;
    s.joinAliceAndBob();
    EXPECT_TRUE(s.send(2, json{{"type", M::SET_CANVAS_SIZE}, {"data", {{"columns", 160}, {"rows", 50}}}}).changed);
    EXPECT_TRUE(s.send(2, json{{"type", M::ICE_COLORS}, {"data", {{"value", true}}}}).changed);
    EXPECT_EQ(s.session.document().columns, 160);
    EXPECT_TRUE(s.session.document().iceColors);
    const auto got = s.take(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["data"], json::parse(R"({"id":1,"columns":160,"rows":50})"));
    // (159, 49) is the last cell of the new 160 x 50 grid and lies outside the old 80 x 25, so
    // this draw lands only if the cells grew along with the size.
    s.send(2, draw(159, 49, 65));
    EXPECT_EQ(s.session.document().at(159, 49).code, 65);
}

TEST(CollabSession, StatusIsEchoedAndLeavingIsAnnounced) {
    SessionDriver s;
    s.joinAliceAndBob();
    s.send(2, json{{"type", M::STATUS}, {"data", {{"status", 1}}}});
    // A status change goes back to its sender as well, unlike a cursor move or a chat line.
    EXPECT_EQ(s.take(2).size(), 1u);
    EXPECT_EQ(s.take(1).size(), 1u);
    s.close(2);
    EXPECT_EQ(s.take(1), std::vector<json>{json::parse(R"({"type":3,"data":{"id":1}})")});
    EXPECT_EQ(s.session.joinedCount(), 1u);
}

TEST(CollabSession, AFloodIsCutToTheRateAndThenClosed) {
    CollabLimits limits;
    limits.messagesPerSecond = 10;
    limits.burst = 5;
    limits.floodDrops = 3;
    SessionDriver s("", limits);
    s.join(1, "alice");
    int applied = 0;
    bool closed = false;
    for (int i = 0; i < 20 && !closed; ++i) {
        // The clock stays at 0, so nothing refills: the join and four draws use up the burst of 5,
        // and the later draws are dropped until the session asks to close, which must happen
        // within the 20 tries.
        const auto r = s.send(1, draw(i, 0, 65), 0.0);
        applied += r.changed ? 1 : 0;
        closed = r.close;
    }
    EXPECT_EQ(applied, 4);  // the join took one of the five
    EXPECT_TRUE(closed);
    // A second later the budget is back.
    SessionDriver t("", limits);
    t.join(1, "alice");
    for (int i = 0; i < 4; ++i) t.send(1, draw(i, 0, 65), 0.0);
    EXPECT_FALSE(t.send(1, draw(10, 0, 65), 0.0).changed);
    // One second at 10 messages per second is more than enough for another draw. Only one message
    // was dropped before, fewer than floodDrops, so the connection has not been closed.
    EXPECT_TRUE(t.send(1, draw(11, 0, 65), 1.0).changed);
}
