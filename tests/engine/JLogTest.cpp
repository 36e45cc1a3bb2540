/*
 * Writes real log files into a temporary folder and reads them back, mostly while the log is still
 * open, so the tests rely on each message being in the file when its call returns. The fixture
 * gives each test its own folder and file name, and bodies() strips the header and the line
 * prefixes so that the text can be compared without thread and time. Tests that use info() first
 * lower the threshold to VERBOSE, since the default drops such messages. Beside the file, the
 * messages kept in memory are checked through get(), count() and message().
 */
#include "engine/JLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends and zero bytes as they are in the file, which the tests for the
// final line end and for gaps depend on.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class JLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("jlog_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        file_ = (dir_ / "run.log").string();
    }
    // Runs after the test body has ended, so the logs declared there are already destroyed when
    // their folder goes.
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string file_;
};

// Text after "[tid] X=ttttttt " of every message line.
std::vector<std::string> bodies(const std::string& content) {
    // The cut skips "] ", then two characters for "I=", then eight for seven digits and a space:
    // "[  1234] I=0000056 x" gives "x". A time of more than seven digits would leave its last ones
    // in the text.
    std::vector<std::string> out;
    std::stringstream s(content);
    std::string line;
    std::getline(s, line);  // header
    std::getline(s, line);  // empty line
    while (std::getline(s, line)) out.push_back(line.substr(line.find("] ") + 2 + 2 + 8));
    return out;
}

}  // namespace

TEST_F(JLogTest, FileStartsWithHeaderAndEmptyLineAndHasNoFinalLineEnd) {
    JLog log(file_, "Velmora v1.70");
    log.setThreshold(JLog::VERBOSE);
    log.setCallback([](int) {});
    log.info("Initializing resources");
    log.error("Bad thing", "X::y()");
    std::string content = readFile(file_);
    // rfind with position 0 can only match at the start, so this asks whether the file begins with
    // the text.
    EXPECT_EQ(content.rfind("Velmora v1.70\n\n[", 0), 0u) << content;
    // The line end comes before a message, not after it. That is why the first message leaves an
    // empty line below the header and the file ends without a line end.
    EXPECT_NE(content.back(), '\n');
    EXPECT_NE(content.find("] I=0000000 Initializing resources\n"), std::string::npos);
    EXPECT_NE(content.find("] E=0000000 Bad thing | X::y()"), std::string::npos);
}

// Two programs in one folder (the editor and a batch run beside it) share "run.log": the second start
// must neither empty the file under the first nor leave the first writing into a hole of zero bytes.
TEST_F(JLogTest, ASecondLogOnTheSameFileKeepsBothAndLeavesNoGap) {
    {
        std::ofstream old(file_);
        old << "an earlier run\n";
    }
    JLog editor(file_, "editor");
    editor.setCallback([](int) {});
    editor.error(std::string(200, 'e'), "Editor::first()");
    {
        JLog batch(file_, "batch");
        batch.setCallback([](int) {});
        batch.error("batch line", "Batch::run()");
        editor.error("editor again", "Editor::second()");
    }
    // Once the batch run is gone, the editor writes on at the end.
    editor.error("editor last", "Editor::third()");
    const std::string content = readFile(file_);
    EXPECT_EQ(content.find('\0'), std::string::npos);
    EXPECT_EQ(content.find("an earlier run"), std::string::npos);  // the first start empties the file
    // The line end in "editor\n" and "batch\n" makes these match the header lines and not a
    // message such as "editor again".
    for (const char* text : {"editor\n", "Editor::first()", "batch\n", "batch line", "Editor::second()",
                             "Editor::third()"}) {
        EXPECT_NE(content.find(text), std::string::npos) << text << " in:\n" << content;
    }
    EXPECT_LT(content.find("Editor::second()"), content.find("Editor::third()"));
}

TEST_F(JLogTest, BelowThresholdIsDroppedWithoutCallback) {
    JLog log(file_);
    int calls = 0;
    log.setCallback([&](int) { ++calls; });
    // The threshold is left at its default, which holds back info() but lets error() through, as
    // the test above needs.
    EXPECT_EQ(log.info("hidden"), 0);
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(calls, 0);
    // Only the default header is there; the empty line below it would come with the first message.
    EXPECT_EQ(readFile(file_), "VOK v0\n");
}

TEST_F(JLogTest, TaskTreeNestsAndCloses) {
    JLog log(file_);
    log.setThreshold(JLog::VERBOSE);
    log.setCallback([](int) {});
    log.taskStart("Task", "A()");
    log.info("inner");
    log.taskEnd();
    EXPECT_EQ(log.depth(), 0);
    // The start line stands at the outer level, a message inside gets one "|   ", and the closing
    // line returns to the outer level.
    EXPECT_EQ(bodies(readFile(file_)), (std::vector<std::string>{"Task | A()", "|   inner", "\\---DONE"}));
}

TEST(JLogFormat, PadsThreadIdAndTime) {
    // The thread id is filled with spaces to six places and the time with zeros to seven. Longer
    // numbers, as in the next check, are widened and not cut.
    EXPECT_EQ(JLog::formatLine(1234, JLog::INFO, 56, 0, false, "x"), "[  1234] I=0000056 x");
    EXPECT_EQ(JLog::formatLine(12345678, JLog::FATAL_ERROR, 123456789, 0, false, "x"),
              "[12345678] F=123456789 x");
    // At depth 3 a closing line has two bars, and "\---DONE" takes the place of the third.
    EXPECT_EQ(JLog::formatLine(1, JLog::INFO, 0, 3, true, ""), "[     1] I=0000000 |   |   \\---DONE");
}

TEST_F(JLogTest, GetAnswersLastAndReportsBadIndex) {
    JLog log(file_);
    log.setThreshold(JLog::VERBOSE);
    log.setCallback([](int) {});
    // Asking an empty log for its last message gives a fixed text and logs nothing, so the count
    // stays 0.
    EXPECT_EQ(log.get(-1), "No messages logged.");
    EXPECT_EQ(log.count(), 0u);
    log.info("a");
    log.info("b");
    log.warning("c", "W()");
    EXPECT_EQ(log.get(0), "INFO: a");
    // A bad index is itself logged as an error and that message is the answer, so the count rises
    // from 3 to 4.
    EXPECT_EQ(log.get(7),
              "ERROR: JLog::get | Tried to retrieve a message with index 7, but index does not exist.");
    EXPECT_EQ(log.count(), 4u);
    EXPECT_FALSE(log.lastIsFatal());
}

TEST_F(JLogTest, TwoThreadsNeverInterleaveLines) {
    JLog log(file_);
    log.setThreshold(JLog::VERBOSE);
    log.setCallback([](int) {});
    const std::string a(200, 'a'), b(200, 'b');
    auto spam = [&](const std::string& text) {
        for (int i = 0; i < 500; ++i) log.info(text);
    };
    std::thread t1(spam, a), t2(spam, b);
    t1.join();
    t2.join();
    auto lines = bodies(readFile(file_));
    // 2 threads with 500 messages each. A torn line would change either this count or the letters
    // of a line, since each line must be 200 times the same letter.
    ASSERT_EQ(lines.size(), 1000u);
    for (const auto& l : lines) EXPECT_TRUE(l == a || l == b) << l;
}

TEST_F(JLogTest, ReadingTheLastMessageWhileAnotherThreadLogs) {
    JLog log(file_);
    log.setThreshold(JLog::VERBOSE);
    log.setCallback([](int) {});
    // Without a first message the reader could be faster than the writer and get "No messages
    // logged.", which lacks the prefix checked below.
    log.info("first");
    std::thread writer([&] {
        for (int i = 0; i < 5000; ++i) log.info("message " + std::to_string(i));
    });
    for (int i = 0; i < 5000; ++i) {
        EXPECT_EQ(log.get(-1).rfind("INFO: ", 0), 0u);
        EXPECT_FALSE(log.lastIsFatal());
    }
    writer.join();
    EXPECT_EQ(log.get(-1), "INFO: message 4999");
}

TEST_F(JLogTest, CrashLogRenameKeepsAnExistingReport) {
    const std::string crash = (dir_ / "crash.log").string();
    { std::ofstream(file_) << "first"; }
    JLog::renameToCrashLog(file_, crash);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(readFile(crash), "first");
    { std::ofstream(file_) << "second"; }
    // The target exists now, so the rename must leave both files alone: the older report and the
    // newer run log.
    JLog::renameToCrashLog(file_, crash);
    EXPECT_EQ(readFile(crash), "first");
    EXPECT_EQ(readFile(file_), "second");
}

TEST_F(JLogTest, ControlBytesInMessagesAreWrittenEscapedOnTheirOwnLine) {
    JLog log(file_, "VOK v0");
    log.setThreshold(JLog::VERBOSE);
    log.setCallback([](int) {});
    // A reply that tries to start a line of its own, colour the terminal and erase with DEL.
    using namespace std::string_literals;
    // The s suffix makes a std::string of the full length; as a plain C string the text would end
    // at the zero byte and "end" would be lost.
    const std::string reply = "1.71\n[ 1] E=0000000 forged\r\x1b[31mred\x7f\0end"s;
    log.info("News reply: " + reply, "checkNews()");
    log.error(std::string("Unable to read images/a\tb\x07.vl"), "X::y()");
    const std::vector<std::string> lines = bodies(readFile(file_));
    // Two messages must give two lines; a raw line end from the reply would have made a third.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "News reply: 1.71\\x0a[ 1] E=0000000 forged\\x0d\\x1b[31mred\\x7f\\x00end | checkNews()");
    EXPECT_EQ(lines[1], "Unable to read images/a\\x09b\\x07.vl | X::y()");
    // What the program shows of a message (the converter's error line, the fatal screen) is escaped too;
    // bytes from 128 up (UTF-8) are text.
    EXPECT_EQ(log.message(1).text, "Unable to read images/a\\x09b\\x07.vl | X::y()");
    // Where char is signed these two bytes are negative, so a plain "less than 32" test would
    // wrongly escape them.
    log.info("caf\xc3\xa9");
    EXPECT_EQ(log.message(2).text, "caf\xc3\xa9");
}
