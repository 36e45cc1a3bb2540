// JournalWriter: the thread that writes the recovery journals (JournalFormat.h) of the unsaved images,
// one file "<key>.vlj" per image in one folder, so that encoding, compressing and writing never cost
// the main thread a frame. Jobs run in the order they were queued: a frame appended to its image's
// file (a fresh frame replaces the file) or a file removed. Each append is
// flushed to disk before the next job; a journal that has grown to several times its fresh size is
// compacted to one fresh frame in a new file that is renamed over it.
// Errors: a failed write (a full disk, a folder that cannot be written) leaves the file as it was
// before the job (cut back, or removed when even that fails); the image's key is handed back by
// takeFailedKeys() so that its next frame starts afresh, and the first failure since the last
// success is handed back once by takeProblem(), logged there as an ERROR with context
// "JournalWriter".
// Threading: every public method is for the main thread; the worker owns the files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/document/JournalFormat.h"

class JournalWriter {
public:
    // `folder` ends in "/" and is made when the first frame is written.
    explicit JournalWriter(std::string folder);
    ~JournalWriter();  // finishes the queued jobs
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void append(const std::string& key, JournalFrame frame);
    void remove(const std::string& key);
    // No job queued or running.
    bool idle() const;
    // Waits until idle().
    void flush();

    std::vector<std::string> takeFailedKeys();
    std::optional<std::string> takeProblem();

    const std::string& folder() const { return folder_; }
    static std::string pathOf(const std::string& folder, const std::string& key) {
        return folder + key + ".vlj";
    }
    // A journal is compacted once it holds this many bytes and four times its last fresh frame.
    static constexpr std::uint64_t kCompactBytes = 8u << 20;

private:
    struct Job {
        enum Kind { APPEND, REMOVE } kind = APPEND;
        std::string key;
        JournalFrame frame;
    };
    void run();
    void write(Job& job);
    void compact(const std::string& key);
    void failed(const std::string& key, const std::string& why);

    std::string folder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::vector<std::string> failedKeys_;
    std::optional<std::string> problem_;
    bool problemShown_ = false;  // reported since the last success
    // Worker only: bytes of each journal and of its last fresh frame.
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> sizes_;
    std::thread worker_;
};
