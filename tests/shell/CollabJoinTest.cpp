// The program joined to a scripted host through its real frame loop: a stroke on the canvas goes
// out as the golden DRAW messages, a remote edit shows in the image and stays out of its history.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/collab/CollabLink.h"
#include "app/collab/CollabSession.h"
#include "app/ui/CCanvas.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/ServerProcess.h"

using nlohmann::json;
namespace M = CollabMessage;

namespace {

class CollabJoinTest : public ProgramFixture {
protected:
    // The host goes first, so ProgramFixture's own teardown runs with no ServerProcess left.
    void TearDown() override {
        host_.reset();
        ProgramFixture::TearDown();
    }
    std::string file(const std::string& name) const { return (folder().path() / name).string(); }
    // Writes the script, then starts the Python host with the paths of the script and of its
    // record. `answer` gives the program user id 7 and a 4 by 2 document. ASSERT_GT needs a void
    // function, so the process is kept in host_ rather than returned.
    void startHost(const json& after) {
        CollabDocument doc;
        doc.resize(4, 2);
        const json answer{{"id", 7}, {"doc", encodeDocument(doc)}, {"users", json::array()},
                          {"chat_history", json::array()}, {"status", 0}};
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before the host starts.
        std::ofstream(file("script.json")) << json{{"answer", answer}, {"after", after}}.dump();
        host_ = std::make_unique<ServerProcess>(
            VELMORA_PYTHON, std::vector<std::string>{std::string(VELMORA_SOURCE_DIR) + "/tests/collab/fake_host.py",
                                                     file("script.json"), file("received.txt")});
        ASSERT_GT(host_->port(), 0) << host_->output();
    }
    // Frames, with real time between them for the network, until `done` or five seconds.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            // A frame runs before `done` is asked, so the condition sees that frame's work and is
            // tested at least once.
            runFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Reads the record from its start on each call, so it can be polled while the host still
    // writes. A half-written message fails to parse and is skipped rather than thrown on, and the
    // next call sees it whole.
    std::vector<json> draws() const {
        std::vector<json> out;
        std::ifstream in(file("received.txt"));
        std::string line;
        while (std::getline(in, line)) {
            const json m = json::parse(line, nullptr, false);
            if (!m.is_discarded() && m.value("type", -1) == M::DRAW) out.push_back(m);
        }
        return out;
    }
    std::unique_ptr<ServerProcess> host_;
};

// The expected outgoing message. Its id is the 7 handed out in startHost(), while the scripted
// remote edit carries id 1.
json draw(int x, int y, int code, int fg, int bg) {
    return json{{"type", M::DRAW},
                {"data", {{"id", 7}, {"x", x}, {"y", y}, {"block", {{"code", code}, {"fg", fg}, {"bg", bg}}}}}};
}

}  // namespace

TEST_F(CollabJoinTest, AStrokeGoesOutAsDrawMessagesAndARemoteEditStaysOutOfTheHistory) {
    const json remote{{"type", M::DRAW},
                      {"data", {{"id", 1}, {"x", 3}, {"y", 1}, {"block", {{"code", 219}, {"fg", 12}, {"bg", 1}}}}}};
    startHost(json::array({remote}));
    ASSERT_TRUE(vp_->joinSharedCanvas("ws://127.0.0.1:" + std::to_string(host_->port()) + "/"));
    CArt& art = vp_->canvas()->art();
    ASSERT_TRUE(runUntil([&] { return art.layer(0)->cells(3, 1).glyph == 219; }));
    EXPECT_EQ(art.layerCount(), 1);
    EXPECT_EQ(art.layer(0)->getWidth(), 4);
    // Colours travel as palette indices: the message's fg 12 must land in the cell as entry 12 of
    // pcPalette().
    EXPECT_EQ(art.layer(0)->cells(3, 1).fore, pcPalette()[12]);
    runFrames(1);
    EXPECT_EQ(art.cells(3, 1).glyph, 219) << "the canvas shows the remote edit";
    EXPECT_EQ(art.history().recordCount(), 0);
    EXPECT_EQ(Config::instance().collabAddress, "ws://127.0.0.1:" + std::to_string(host_->port()) + "/");

    Brush& brush = vp_->canvas()->brush();
    brush.glyph = 66;
    // Both brush colours are taken from the palette so that they can go out as the indices 14 and
    // 1.
    brush.fore = pcPalette()[14];
    brush.back = pcPalette()[1];
    const XPoint origin = art.getOffset();
    // Screen cell of canvas cell (1, 0): past the sidebar and the canvas offset, then one column
    // to the right.
    clickCell({CProgram::kSidebarWidth + origin.x + 1, origin.y + 0});
    ASSERT_EQ(art.layer(0)->cells(1, 0).glyph, 66);
    ASSERT_TRUE(runUntil([&] { return !draws().empty(); }));
    // Further frames give a surplus DRAW the chance to show up, since the whole list is compared
    // next.
    runFrames(3);
    EXPECT_EQ(draws(), (std::vector<json>{draw(1, 0, 66, 14, 1)}));
}
