// The start-up call of the news check made by the program object, on a running headless engine with
// a scripted server on 127.0.0.1: when it is made, and how its notice reaches the message line.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/net/Http.h"
#include "app/net/Network.h"
#include "app/net/NewsCheck.h"
#include "app/shell/Config.h"
#include "app/shell/VP.h"
#include "app/ui/CMessage.h"
#include "app/ui/CSkinList.h"
#include "tests/net/NewsServer.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RunProcess.h"

using namespace std::chrono_literals;
namespace {

using tabletest::caseName;
using tabletest::PrintTo;

bool networkIdle() {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (Network::runningThreads() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return Network::runningThreads() == 0;
}

struct StartCase {
    std::string name;
    bool newsUpdates;
    bool exportAll;
    bool networkStarts;
    bool checks;  // a connection is made and the notice shown
};

class NewsStart : public EngineFixture, public ::testing::WithParamInterface<StartCase> {
protected:
    Options options() const override {
        Options o = programWindow();
        o.fixtureFonts = true;
        return o;
    }
    void SetUp() override {
        savedConfig_ = Config::instance();
        EngineFixture::SetUp();
        std::ifstream skins(std::string(VELMORA_SOURCE_DIR) + "/data/skins.zt");
        ASSERT_TRUE(CSkinList::instance().readSkins(skins));
        takeNewsNotice();
    }
    void TearDown() override {
        // The worker writes to this test's log: it ends first.
        EXPECT_TRUE(networkIdle());
        vp_.reset();
        EngineFixture::TearDown();
        Config::instance() = savedConfig_;
        Network::init();
    }

    Config savedConfig_;
    std::unique_ptr<VP> vp_;
};

TEST_P(NewsStart, RunsOnlyWhenWantedAndShowsTheNoticeOnTheMainThread) {
    const StartCase& c = GetParam();
    NewsServer server({NewsServer::send("HTTP/1.1 200 OK\r\n\r\nversion_1.71:New fonts.</END>")});
    ASSERT_TRUE(server.ok());
    ScopedEnv env(Http::kServerVariable, server.address());
    Config::instance().newsUpdates = c.newsUpdates;
    if (c.networkStarts) {
        ASSERT_TRUE(Network::init());
    } else {
        ASSERT_FALSE(Network::init([] { return -1; }));
    }
    vp_ = std::make_unique<VP>(false, c.exportAll);
    ASSERT_TRUE(vp_->initialize());
    if (!c.checks) {
        // The thread count is raised before initialize() returns: none was started.
        EXPECT_EQ(Network::runningThreads(), 0);
        EXPECT_FALSE(server.waitForRequest(300ms));
        EXPECT_EQ(server.connections(), 0);
        runFrames(2);
        EXPECT_NE(vp_->message()->text(), kNewsNotice);
        return;
    }
    ASSERT_TRUE(server.waitForRequest(10s));
    ASSERT_TRUE(networkIdle());
    // The worker has handed the notice over; the message line shows it after the next frame.
    EXPECT_NE(vp_->message()->text(), kNewsNotice);
    runFrames(1);
    EXPECT_EQ(vp_->message()->text(), kNewsNotice);
    EXPECT_FALSE(vp_->message()->isHidden());
    EXPECT_EQ(server.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, NewsStart,
                         ::testing::Values(StartCase{"NewsOn", true, false, true, true},
                                           StartCase{"NewsUpdatesOff", false, false, true, false},
                                           StartCase{"ExportAll", true, true, true, false},
                                           StartCase{"NetworkFailedToStart", true, false, false, false}),
                         caseName<StartCase>);

}  // namespace
