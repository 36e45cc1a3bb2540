// JLog: the process-wide logger. Every message is kept in memory and appended at once to "run.log"
// (flushed per message, so the file is complete when the process dies), drawn as an indented task tree.
// Message texts are one line each: control bytes in them are stored and written escaped ("\x1b").
// Programs sharing a working folder share the file: the first empties it, later ones append.
// Owns its stream and its message list; one instance per process, created by VOK::initJLog() and never
// destroyed. Tests may construct private instances with their own file name.
// Errors: opening the file is not reported; messages are then kept in memory only.
// Threading: any thread. One recursive lock covers record creation, the file write and the level
// callback, so lines never interleave and the callback may log again on the same thread.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class JLog {
public:
    enum Level : int { VERBOSE = 0, INFO = 1, NOTICE = 2, WARNING = 3, ERROR = 4, FATAL_ERROR = 5 };
    using LevelCallback = std::function<void(int level)>;
    // Shows the fatal text in the window until a key or button is pressed, then exits with 1.
    // Installed by the engine once the root console exists; never returns.
    using FatalDisplay = std::function<void(const std::string& text)>;

    struct Message {
        std::string text;      // already joined: message + " | " + context; empty for a task end
        std::uint32_t time;    // ms since SDL was initialised, 0 before
        std::int32_t result;   // -1, or the result-text index (2) for a task end
        std::int32_t level;    // 0..5
        std::int32_t depth;    // nesting depth before this message's own change
    };

    explicit JLog(std::string fileName = "run.log", const std::string& header = "VOK v0");
    ~JLog();
    JLog(const JLog&) = delete;
    JLog& operator=(const JLog&) = delete;

    // The process-wide logger, or nullptr before VOK::initJLog().
    static JLog* instance();
    static void setInstance(JLog* log);

    int info(const std::string& message);
    int info(const std::string& message, const std::string& context);
    int notice(const std::string& message, const std::string& context);
    int warning(const std::string& message, const std::string& context);
    int error(const std::string& message, const std::string& context);
    [[noreturn]] void fatal(const std::string& message, const std::string& context);
    int taskStart(const std::string& message);
    int taskStart(const std::string& message, const std::string& context);
    int taskEnd();

    // Level name, ": " and text of record index (-1 = the last one).
    std::string get(int index = -1);
    bool lastIsFatal() const;
    void closeStream();

    std::size_t count() const { return messages_.size(); }
    const Message& message(std::size_t index) const { return messages_[index]; }
    const std::string& fileName() const { return fileName_; }
    // "crash.log" in the folder of the log file.
    const std::string& crashFileName() const { return crashFileName_; }
    int depth() const { return depth_; }
    int threshold() const { return threshold_; }
    bool showFatal() const { return showFatal_; }
    void setThreshold(int threshold) { threshold_ = threshold; }
    void setCallback(LevelCallback callback);
    void setShowFatal(bool show) { showFatal_ = show; }

    static void setFatalDisplay(FatalDisplay display);
    static const FatalDisplay& fatalDisplay();

    // The text with every control byte (below 32, and 127) written as "\x" and two hex digits; every
    // message is stored and written this way.
    static std::string escapeControls(std::string_view text);
    static const char* levelName(int level);
    // The file line of a message without its leading "\n", as written for the given thread id.
    static std::string formatLine(long threadId, int level, std::uint32_t time, int depth, bool taskEnd,
                                  const std::string& text);
    // Renames "run.log" to "crash.log" unless "crash.log" exists already; quiet on failure.
    static void renameToCrashLog(const std::string& from, const std::string& to = "crash.log");
    // The same without allocation, safe inside a signal handler. Returns whether the file was renamed.
    static bool renameNoReplace(const char* from, const char* to);
    static long currentThreadId();

private:
    int write(int level, int result, int depthChange, const std::string& text);

    std::string fileName_;
    std::string crashFileName_;
    std::ofstream out_;
    int lockFd_ = -1;  // holds the lock of the program that emptied the file; -1 when not opened
    int depth_ = 0;
    int threshold_ = ERROR;
    std::vector<Message> messages_;
    LevelCallback callback_;
    bool showFatal_ = false;
    mutable std::recursive_mutex lock_;
};

// The default level callback: levels 0-4 do nothing visible; level 5 renames the log to its crash file
// and either exits with 1 (no window yet) or hands the text to the fatal display.
void defaultLevelCallback(int level);

namespace VOK {
// Creates the process-wide logger writing fileName; a second call is fatal through the existing one.
void initJLog(int threshold, const std::string& header = "", JLog::LevelCallback callback = {},
              bool showFatal = false, const std::string& fileName = "run.log");
// The process-wide logger; creates a default one (threshold ERROR) when none exists yet.
JLog& log();
}  // namespace VOK
