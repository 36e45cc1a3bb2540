#include "engine/JLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

namespace {

JLog* gLog = nullptr;
JLog::FatalDisplay gFatalDisplay;

// Indexed by Level, like the prefixes below, so both arrays must keep the order of the enum.
const char* const kLevelNames[] = {"VERBOSE", "INFO", "NOTICE", "WARNING", "ERROR", "FATAL ERROR"};
const char* const kLevelPrefixes[] = {"V=", "I=", "N=", "W=", "E=", "F="};
// Every caller closes a task with entry 2.
const char* const kResultTexts[] = {"DONE", "DONE", "DONE"};

std::string padded(const std::string& text, std::size_t width, char fill) {
    return text.size() >= width ? text : std::string(width - text.size(), fill) + text;
}

// SDL_WasInit() returns a mask, so one initialised subsystem is enough to get real ticks.
std::uint32_t ticks() { return SDL_WasInit(SDL_INIT_EVERYTHING) != 0 ? SDL_GetTicks() : 0; }

}  // namespace

JLog::JLog(std::string fileName, const std::string& header)
    : fileName_(std::move(fileName)),
      crashFileName_(fileName_.substr(0, fileName_.find_last_of('/') + 1) + "crash.log") {
    // Two programs may share the working folder (the editor and a batch run beside it). Every write
    // goes to the end of the file (append mode), so neither overwrites the other's lines nor leaves a
    // run of zero bytes where the other emptied the file. Only the first program to open the file
    // empties it: it holds a lock on the file for its life, and a later one that finds the lock taken
    // adds its lines after the first one's.
    lockFd_ = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        // A file that cannot be emptied keeps its old lines; the new ones follow them.
        [[maybe_unused]] const int emptied = ::ftruncate(lockFd_, 0);
    }
    out_.open(fileName_, std::ios::out | std::ios::app);
    if (out_) out_ << header << "\n" << std::flush;
}

JLog::~JLog() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

JLog* JLog::instance() { return gLog; }
void JLog::setInstance(JLog* log) { gLog = log; }

// An empty callback selects the default one, so passing {} restores the exit on fatal errors.
void JLog::setCallback(LevelCallback callback) {
    callback_ = callback ? std::move(callback) : LevelCallback(defaultLevelCallback);
}

void JLog::setFatalDisplay(FatalDisplay display) { gFatalDisplay = std::move(display); }
const JLog::FatalDisplay& JLog::fatalDisplay() { return gFatalDisplay; }

const char* JLog::levelName(int level) { return (level >= 0 && level <= 5) ? kLevelNames[level] : "?"; }

long JLog::currentThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

// Thread 42, INFO, time 1234, depth 2 and a task end give "[    42] I=0001234 |   \---DONE": the
// innermost level becomes the closing corner and the text is ignored.
std::string JLog::formatLine(long threadId, int level, std::uint32_t time, int depth, bool taskEnd,
                             const std::string& text) {
    std::string line = "[" + padded(std::to_string(threadId), 6, ' ') + "] ";
    line += (level >= 0 && level <= 5) ? kLevelPrefixes[level] : "?=";
    line += padded(std::to_string(time), 7, '0') + " ";
    for (int i = 0; i < depth; ++i) line += (taskEnd && i == depth - 1) ? "\\---" : "|   ";
    line += taskEnd ? kResultTexts[2] : text;
    return line;
}

void JLog::renameToCrashLog(const std::string& from, const std::string& to) {
    renameNoReplace(from.c_str(), to.c_str());
}

bool JLog::renameNoReplace(const char* from, const char* to) {
    // A plain rename() would replace an earlier crash report. renameat2() refuses in one step; file
    // systems without it get link() + unlink(), and those without hard links either (a FAT drive holding
    // a portable install) a rename() once the target is known to be absent.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    // A taken target or a missing path would fail the same way below; other errors go on to the
    // next method.
    if (errno == EEXIST || errno == ENOENT) return false;
    if (::link(from, to) == 0) {
        ::unlink(from);
        return true;
    }
    if (errno == EEXIST || errno == ENOENT) return false;
    struct stat st;
    // lstat() does not follow links, so even a dangling symlink counts as an existing target. An
    // error other than ENOENT leaves its absence unproven, so nothing is renamed.
    if (::lstat(to, &st) == 0 || errno != ENOENT) return false;
    return ::rename(from, to) == 0;
}

std::string JLog::escapeControls(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b != 127) {
            out += c;
            continue;
        }
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

int JLog::write(int level, int result, int depthChange, const std::string& text) {
    if (level < threshold_) return 0;
    std::unique_lock<std::recursive_mutex> guard(lock_, std::try_to_lock);
    if (!guard.owns_lock()) guard.lock();  // waits without limit; std::recursive_mutex cannot fail this
    // Messages carry outside text (file names and contents, network replies): a control byte among
    // them would start a forged line in the file or drive the terminal that shows it. The body is kept
    // and shown escaped; the line structure is the log's own.
    Message record{escapeControls(text), ticks(), result, level, depth_};
    if (out_.is_open()) {
        out_ << "\n" << formatLine(currentThreadId(), level, record.time, depth_, result >= 0, record.text);
    }
    depth_ += depthChange;
    messages_.push_back(std::move(record));
    if (out_.is_open()) out_.flush();
    int index = static_cast<int>(messages_.size()) - 1;
    if (callback_) {
        callback_(level);
    } else {
        defaultLevelCallback(level);
    }
    return index;
}

int JLog::info(const std::string& message) { return write(INFO, -1, 0, message); }
int JLog::info(const std::string& message, const std::string& context) {
    return write(INFO, -1, 0, message + " | " + context);
}
int JLog::notice(const std::string& message, const std::string& context) {
    return write(NOTICE, -1, 0, message + " | " + context);
}
int JLog::warning(const std::string& message, const std::string& context) {
    return write(WARNING, -1, 0, message + " | " + context);
}
int JLog::error(const std::string& message, const std::string& context) {
    return write(ERROR, -1, 0, message + " | " + context);
}
void JLog::fatal(const std::string& message, const std::string& context) {
    write(FATAL_ERROR, -1, 0, message + " | " + context);
    // A replaced callback (or a threshold above 5) may come back: a fatal error still ends the process.
    std::exit(1);
}
int JLog::taskStart(const std::string& message) { return write(INFO, -1, 1, message); }
int JLog::taskStart(const std::string& message, const std::string& context) {
    return write(INFO, -1, 1, message + " | " + context);
}
// Result 2 is what marks the record as a task end; other calls pass -1.
int JLog::taskEnd() { return write(INFO, 2, -1, ""); }

std::string JLog::get(int index) {
    // Under the lock: another thread's message may be growing the list at this moment.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (messages_.empty()) return "No messages logged.";
    if (index < -1 || index >= static_cast<int>(messages_.size())) {
        // The lock is recursive, so logging from here does not deadlock. With 3 messages, index 7
        // logs this error and then returns the newest record, which is the error itself unless the
        // threshold dropped it.
        write(ERROR, -1, 0,
              "JLog::get | Tried to retrieve a message with index " + std::to_string(index) +
                  ", but index does not exist.");
        index = -1;
    }
    const Message& m = index == -1 ? messages_.back() : messages_[index];
    return std::string(levelName(m.level)) + ": " + m.text;
}

bool JLog::lastIsFatal() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return !messages_.empty() && messages_.back().level == FATAL_ERROR;
}

// Later messages are still kept in memory, since write() checks that the stream is open.
void JLog::closeStream() {
    if (out_.is_open()) out_.close();
}

void defaultLevelCallback(int level) {
    if (level != JLog::FATAL_ERROR) return;
    JLog* log = JLog::instance();
    std::string text = log && log->showFatal()
                           ? log->get(-1)
                           : std::string("Encountered a fatal error and must close\n(see crash.log for details)");
    text += "\n\nPress any key to exit";
    if (log) {
        log->closeStream();
        JLog::renameToCrashLog(log->fileName(), log->crashFileName());
    }
    if (JLog::fatalDisplay()) JLog::fatalDisplay()(text);
    std::exit(1);
}

namespace VOK {

void initJLog(int threshold, const std::string& header, JLog::LevelCallback callback, bool showFatal,
              const std::string& fileName) {
    if (JLog::instance() != nullptr) {
        JLog::instance()->fatal("Log already initialized", "VOK::initJLog()");
    }
    auto* log = new JLog(fileName, header.empty() ? std::string("VOK v0") : header);
    log->setThreshold(threshold);
    log->setCallback(std::move(callback));
    log->setShowFatal(showFatal);
    JLog::setInstance(log);
}

JLog& log() {
    if (JLog::instance() == nullptr) JLog::setInstance(new JLog("run.log", "VOK v0"));
    return *JLog::instance();
}

}  // namespace VOK
