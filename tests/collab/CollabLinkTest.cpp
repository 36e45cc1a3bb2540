// The edited image joined to a scripted host: the document adopted, remote edits shown and kept out
// of the undo history, local edits, undo and redo sent as the golden DRAW messages.
#include "app/collab/CollabLink.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/collab/CollabSession.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;
namespace M = CollabMessage;

namespace {

// Joins an edited image to a scripted host process. SetUp makes the image and the link only; a
// test then calls startHost, which starts the host and joins it, and runs frames through runUntil
// until the exchange has gone far enough. What the link announces lands in messages_, and what the
// host received is read back from a file in the temporary folder.
class CollabLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas_ = std::make_unique<Console>(nullptr, 40, 20, 0, 0);
        // The starting size of 6 x 3 differs from the host's 4 x 2, so finding 4 x 2 later shows
        // that the host's document was adopted.
        settings_.defaultImageWidth = 6;
        settings_.defaultImageHeight = 3;
        art_ = new CArt(canvas_.get(), settings_, 0);
        link_ = std::make_unique<CollabLink>(*art_, [this](const std::string& text) { messages_.push_back(text); });
    }
    void TearDown() override {
        // The link must go first, while messages_ still exists: its callback appends there, and
        // plain member destruction runs in reverse order of declaration, which would take
        // messages_ away before link_.
        link_.reset();
        host_.reset();
    }

    // Starts the scripted host with a 4 x 2 document of blank cells and `after` sent after the answer.
    void startHost(const json& after) {
        CollabDocument doc;
        doc.resize(4, 2);
        doc.at(0, 0) = {65, 7, 0};
        // The host gives us id 7, so that id is expected in what the link sends. Bob, id 1, is
        // already present and has said one line.
        const json answer{{"id", 7}, {"doc", encodeDocument(doc)},
                          {"users", json::array({{{"id", 1}, {"nick", "bob"}, {"group", "g"}, {"status", 0}}})},
                          {"chat_history", json::array({{{"id", 1}, {"nick", "bob"}, {"group", "g"}, {"text", "hi"}}})},
                          {"status", 0}};
        folder_.write("script.json", json{{"answer", answer}, {"after", after}}.dump());
        host_ = std::make_unique<ServerProcess>(
            VELMORA_PYTHON, std::vector<std::string>{std::string(VELMORA_SOURCE_DIR) + "/tests/collab/fake_host.py",
                                                     folder_ / "script.json", received()});
        ASSERT_GT(host_->port(), 0) << host_->output();
        CollabAddress address;
        address.host = "127.0.0.1";
        address.port = host_->port();
        link_->join(address, {"alice", "grp", ""});
    }
    std::string received() const { return folder_ / "received.txt"; }

    // Runs frames until `done` or five seconds.
    bool runUntil(const std::function<bool()>& done) {
        // Two clocks run here: the deadline is real time, while now_ is made up and moves 16 per
        // frame. With a pause of 5 ms per frame, at most about 1000 frames fit into five seconds,
        // so one wait adds no more than about 16,000 to now_, well short of the 60,000 or so at
        // which the status test expects IDLE.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            link_->frame(now_ += 16);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The messages the host received after the join request.
    std::vector<json> sent() const {
        std::vector<json> out;
        std::ifstream in(received());
        std::string line;
        while (std::getline(in, line)) {
            // The host may still be writing the file. With exceptions turned off, a half-written
            // line parses to a discarded value and is skipped; the next call reads the file again
            // from the start and finds it whole.
            const json m = json::parse(line, nullptr, false);
            if (!m.is_discarded() && m.value("type", -1) != M::CONNECTED) out.push_back(m);
        }
        return out;
    }
    // This waits for a lower bound only. A test that wants no extra messages has to compare the
    // size itself.
    bool sentAtLeast(std::size_t n) {
        return runUntil([&] { return sent().size() >= n; });
    }
    // A stroke of one cell as the tools record it.
    void paint(int x, int y, int glyph, const XColor& fore, const XColor& back) {
        // The record is built before the cell changes, because it has to carry the old content
        // that undo brings back; actionComplete then closes the stroke as one step.
        art_->history().actionChangedCell({XPoint(x, y), art_->layer(0)->cells(x, y), 0});
        XCell& cell = art_->layer(0)->cells(x, y);
        cell.glyph = glyph;
        cell.fore = fore;
        cell.back = back;
        art_->history().actionComplete();
    }
    static json draw(int x, int y, int code, int fg, int bg) {
        return json{{"type", M::DRAW}, {"data", {{"id", 7}, {"x", x}, {"y", y}, {"block", {{"code", code}, {"fg", fg}, {"bg", bg}}}}}};
    }

    TempFolder folder_;
    std::unique_ptr<Console> canvas_;
    DocumentSettings settings_;
    CArt* art_ = nullptr;
    std::unique_ptr<CollabLink> link_;
    std::unique_ptr<ServerProcess> host_;
    std::vector<std::string> messages_;
    std::uint32_t now_ = 1000;
};

}  // namespace

TEST_F(CollabLinkTest, TheDocumentBecomesTheImageAndRemoteEditsStayOutOfTheHistory) {
    const json remote{{"type", M::DRAW}, {"data", {{"id", 1}, {"x", 3}, {"y", 1}, {"block", {{"code", 219}, {"fg", 14}, {"bg", 1}}}}}};
    // The script runs in order: a draw on the last cell of the 4 x 2 grid, then cy joins, talks
    // and leaves.
    startHost(json::array({remote,
                           {{"type", M::JOIN}, {"data", {{"id", 2}, {"nick", "cy"}, {"group", ""}, {"status", 0}}}},
                           {{"type", M::CHAT}, {"data", {{"id", 2}, {"nick", "cy"}, {"group", ""}, {"text", "yo\nforged"}}}},
                           {{"type", M::LEAVE}, {"data", {{"id", 2}}}}}));
    // "cy left" comes from the last scripted event, so once it shows, the earlier ones have been
    // handled and the checks below need no further waiting. The line break in cy's chat text is
    // expected as a space, which keeps one chat message on one line.
    ASSERT_TRUE(runUntil([&] { return art_->layer(0)->cells(3, 1).glyph == 219 && !messages_.empty() &&
                                      messages_.back() == "cy left"; }));
    // Who was there and what was said before are kept, not announced; what happens afterwards is.
    EXPECT_EQ(std::vector<std::string>(messages_.end() - 3, messages_.end()),
              (std::vector<std::string>{"cy joined", "cy: yo forged", "cy left"}));
    EXPECT_EQ(art_->layerCount(), 1);
    EXPECT_EQ(art_->layer(0)->getWidth(), 4);
    EXPECT_EQ(art_->layer(0)->getHeight(), 2);
    EXPECT_EQ(art_->layer(0)->cells(0, 0).glyph, 65);
    EXPECT_EQ(art_->layer(0)->cells(3, 1).fore, pcPalette()[14]);
    EXPECT_EQ(art_->layer(0)->cells(3, 1).back, pcPalette()[1]);
    // The remote edit leaves no record, so a local undo cannot take back someone else's work, yet
    // the image still counts as unsaved.
    EXPECT_EQ(art_->history().recordCount(), 0);
    EXPECT_TRUE(art_->history().hasUnsavedProgress());
    ASSERT_EQ(link_->peers().count(1), 1u);
    EXPECT_EQ(link_->peers().at(1).nick, "bob");
    ASSERT_EQ(link_->chat().size(), 2u);
    EXPECT_EQ(link_->chat().front().text, "hi");
    // Applying the remote edit sent nothing back.
    link_->frame(now_ += 16);
    // Silence cannot be awaited by a condition, so a fixed pause gives a wrongly sent echo time to
    // reach the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The text after << is evaluated only when the check fails, that is, when the list has a first
    // element for front() to return.
    EXPECT_TRUE(sent().empty()) << sent().front().dump();
}

TEST_F(CollabLinkTest, LocalEditsUndoRedoAndChatGoOutAsMessages) {
    startHost(json::array());
    ASSERT_TRUE(runUntil([&] { return link_->connected(); }));
    // A colour off the 16 goes out as the nearest: (250, 250, 90) is bright yellow, 14.
    paint(2, 1, 66, XColor(250, 250, 90), pcPalette()[1]);
    ASSERT_TRUE(sentAtLeast(1));
    EXPECT_EQ(sent()[0], draw(2, 1, 66, 14, 1));
    art_->history().undo(*art_);
    ASSERT_TRUE(sentAtLeast(2));
    // Undo goes out as an ordinary DRAW with the cell's former content, here the blank 32, 7, 0 of
    // the host's document.
    EXPECT_EQ(sent()[1], draw(2, 1, 32, 7, 0));
    art_->history().redo(*art_);
    ASSERT_TRUE(sentAtLeast(3));
    EXPECT_EQ(sent()[2], draw(2, 1, 66, 14, 1));
    // Paint, undo and redo make one message each, with no repeats from the frames run in between.
    EXPECT_EQ(sent().size(), 3u);
    // Our own chat line is shown here at once: the host relays it to the others only.
    link_->say("hello");
    ASSERT_TRUE(sentAtLeast(4));
    EXPECT_EQ(sent()[3], (json{{"type", M::CHAT},
                               {"data", {{"id", 7}, {"nick", "alice"}, {"group", "grp"}, {"text", "hello"}}}}));
    EXPECT_EQ(link_->chat().back().text, "hello");
}

TEST_F(CollabLinkTest, ALostConnectionKeepsTheImageAsAnUnsavedCopy) {
    startHost(json::array({"{\"type\": 0, \"data\": {}}"}));  // a second join answer: dropped
    ASSERT_TRUE(runUntil([&] { return link_->connected(); }));
    paint(1, 0, 66, pcPalette()[15], pcPalette()[0]);
    // That the stroke still arrives shows that the second join answer did not upset the session.
    ASSERT_TRUE(sentAtLeast(1));
    host_->stop();
    ASSERT_TRUE(runUntil([&] { return !link_->connected(); }));
    ASSERT_FALSE(messages_.empty());
    EXPECT_NE(messages_.back().find("unsaved local copy"), std::string::npos) << messages_.back();
    EXPECT_EQ(art_->layer(0)->cells(1, 0).glyph, 66);
    EXPECT_TRUE(art_->history().hasUnsavedProgress());
}

TEST_F(CollabLinkTest, CursorMovesAndStatusChangesGoOutOnlyWhenTheyChange) {
    startHost(json::array());
    ASSERT_TRUE(runUntil([&] { return link_->connected(); }));
    // Three calls before one frame are expected to give two messages: the repeated (1, 1) adds
    // nothing, and (9, 9) lies outside the 4 x 2 image.
    link_->setHoveredCell(XPoint(1, 1));
    link_->setHoveredCell(XPoint(1, 1));
    link_->setHoveredCell(XPoint(9, 9));  // off the image: hidden
    link_->frame(now_);
    ASSERT_TRUE(sentAtLeast(2));
    EXPECT_EQ(sent()[0], (json{{"type", M::CURSOR}, {"data", {{"id", 7}, {"x", 1}, {"y", 1}}}}));
    EXPECT_EQ(sent()[1], (json{{"type", M::HIDE_CURSOR}, {"data", {{"id", 7}}}}));
    // The jumps below count from this moment. Four frames are expected to give two messages, IDLE
    // and then AWAY: had the frame at 61,000 repeated the IDLE state, the fourth message would not
    // be AWAY.
    const std::uint32_t quietFrom = now_;
    // The frames below keep time moving forward from here on.
    for (const std::uint32_t later : {59'000u, 60'500u, 61'000u, 300'500u}) link_->frame(now_ = quietFrom + later);
    ASSERT_TRUE(sentAtLeast(4));
    EXPECT_EQ(sent()[2], (json{{"type", M::STATUS}, {"data", {{"id", 7}, {"status", CollabStatus::IDLE}}}}));
    EXPECT_EQ(sent()[3], (json{{"type", M::STATUS}, {"data", {{"id", 7}, {"status", CollabStatus::AWAY}}}}));
    link_->setHoveredCell(XPoint(0, 0));
    link_->frame(now_ = quietFrom + 301'000);
    ASSERT_TRUE(sentAtLeast(6));
    // The hover sends a cursor message of its own, so the return to ACTIVE is expected at index 5,
    // not 4.
    EXPECT_EQ(sent()[5], (json{{"type", M::STATUS}, {"data", {{"id", 7}, {"status", CollabStatus::ACTIVE}}}}));
    EXPECT_EQ(link_->ownStatus(), CollabStatus::ACTIVE);
}
