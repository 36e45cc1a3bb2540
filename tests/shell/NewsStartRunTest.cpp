// The real executable with its news check pointed at a scripted server on 127.0.0.1: quitting while
// the check hangs on a silent server ends the program at once and cleanly, and newsUpdates=0 in
// Velmora.cfg makes no connection and is saved back as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "app/net/Http.h"
#include "tests/net/NewsServer.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Shorter than the check's own time limit: a quit that waited for the worker would overrun it.
constexpr auto kQuitLimit = 8s;

class NewsStartRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"data", "vok"})
            fs::copy(fs::path(VELMORA_SOURCE_DIR) / folder, dir_.path() / folder,
                     fs::copy_options::recursive);
    }
    void TearDown() override {
        if (run_.valid() && run_.wait_for(0s) != std::future_status::ready && pid_ > 0) ::kill(pid_, SIGKILL);
        if (run_.valid()) run_.wait();
    }

    // Starts the editor (no batch action: it runs until asked to quit) against server.
    void start(const NewsServer& server) {
        ScopedEnv env(Http::kServerVariable, server.address());
        // Shared with the runner, which may outlive this call when the start is slow.
        auto started = std::make_shared<std::promise<pid_t>>();
        std::future<pid_t> pid = started->get_future();
        const std::string dir = dir_.path().string();
        run_ = std::async(std::launch::async, [dir, started] {
            return runProcess(VELMORA_EXE, {"-basedir:" + dir}, dir, 60,
                              [started](pid_t child) { started->set_value(child); });
        });
        ASSERT_EQ(pid.wait_for(10s), std::future_status::ready);
        pid_ = pid.get();
    }
    bool logShows(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        do {
            if (TempFolder::read(dir_ / "run.log").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // Asks the program to quit as a window close would (SDL turns SIGTERM into a quit request).
    ProcessResult quit() {
        // kill() with 0 or -1 would reach far more than the program.
        if (pid_ <= 0) {
            ADD_FAILURE() << "the program did not start";
            return {};
        }
        ::kill(pid_, SIGTERM);
        if (run_.wait_for(kQuitLimit) != std::future_status::ready) {
            ADD_FAILURE() << "the program did not quit within " << kQuitLimit.count() << " s";
            ::kill(pid_, SIGKILL);
        }
        return run_.get();
    }

    TempFolder dir_;
    std::future<ProcessResult> run_;
    pid_t pid_ = -1;
};

TEST_F(NewsStartRun, QuitsAtOnceWhileTheCheckWaitsForASilentServer) {
    NewsServer server({NewsServer::hang()});
    ASSERT_TRUE(server.ok());
    start(server);
    ASSERT_TRUE(server.waitForRequest(30s));
    EXPECT_EQ(server.request().rfind("POST /velmora/news.php HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0), 0u);
    ASSERT_TRUE(logShows("Waiting for ACK...", 5s));
    const ProcessResult result = quit();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
    const std::string log = TempFolder::read(dir_ / "run.log");
    EXPECT_NE(log.find("Cleaning up program before exit | exitVelmora()"), std::string::npos) << log;
    EXPECT_EQ(log.find("Got "), std::string::npos) << "the worker was still waiting";
    EXPECT_FALSE(fs::exists(dir_.path() / "crash.log"));
}

TEST_F(NewsStartRun, NewsUpdatesOffMakesNoConnectionAndIsSavedBack) {
    NewsServer server({NewsServer::send("HTTP/1.1 200 OK\r\n\r\nversion_1.71:New fonts.</END>")});
    ASSERT_TRUE(server.ok());
    dir_.write("Velmora.cfg", "newsUpdates=0\n");
    start(server);
    ASSERT_TRUE(logShows("...CMessage 2", 30s));
    // A started check connects within milliseconds of this point.
    std::this_thread::sleep_for(500ms);
    const ProcessResult result = quit();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(TempFolder::read(dir_ / "run.log").find("Checking version"), std::string::npos);
    EXPECT_NE(TempFolder::read(dir_ / "Velmora.cfg").find("\nnewsUpdates=0\n"), std::string::npos);
}

}  // namespace
