/*
 * Queues journal jobs from the main thread and carries them out one at a time on a worker thread.
 * append() and remove() add a job, run() takes it out and write() stores it, after which compact()
 * may rewrite a journal that has grown. The mutex guards the queue, the flags and the failure
 * reports but is released while a job touches the disk; sizes_ needs no lock because the worker
 * alone uses it.
 */
#include "app/document/JournalWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/AtomicFile.h"
#include "engine/JLog.h"

namespace {

const char* const kContext = "JournalWriter";

std::string errnoText(int error) { return std::strerror(error); }

// Appends with every step checked; on failure the file is cut back to its old length.
bool appendBytes(const std::string& path, const std::string& bytes, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot open " + path + " (" + errnoText(errno) + ")";
        return false;
    }
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes no bytes is treated as a full disk, so the loop cannot spin on
            // it.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fdatasync(fd) != 0) error = errno;
    if (error != 0) {
        // A frame cut short would hide every later frame from the reader: the file goes back to its
        // last whole frame, or goes altogether.
        if (::ftruncate(fd, before) != 0) ::unlink(path.c_str());
        why = "cannot write " + path + " (" + errnoText(error) + ")";
    }
    if (::close(fd) != 0 && error == 0) {
        why = "cannot close " + path + " (" + errnoText(errno) + ")";
        return false;
    }
    return error == 0;
}

bool makeFolder(const std::string& folder, std::string& why) {
    std::string path = folder;
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Only the last folder of the path is made, and one that already exists counts as success, so
    // this can run before every frame.
    if (path.empty() || ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    why = "cannot create " + path + " (" + errnoText(errno) + ")";
    return false;
}

}  // namespace

JournalWriter::JournalWriter(std::string folder) : folder_(std::move(folder)) {
    // Started in the body, when the members the worker reads have been constructed.
    worker_ = std::thread([this] { run(); });
}

JournalWriter::~JournalWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void JournalWriter::append(const std::string& key, JournalFrame frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({Job::APPEND, key, std::move(frame)});
    }
    wake_.notify_one();
}

void JournalWriter::remove(const std::string& key) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({Job::REMOVE, key, {}});
    }
    wake_.notify_one();
}

bool JournalWriter::idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The worker takes a job out of the queue before writing it, so an empty queue alone does not
    // mean idle.
    return jobs_.empty() && !busy_;
}

void JournalWriter::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

// Hands the keys over and leaves the list empty; a key stands in it once for each of its failed
// jobs.
std::vector<std::string> JournalWriter::takeFailedKeys() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> keys;
    keys.swap(failedKeys_);
    return keys;
}

std::optional<std::string> JournalWriter::takeProblem() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<std::string> problem;
    problem.swap(problem_);
    return problem;
}

void JournalWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) break;  // stopping with nothing left
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked during the disk work so that the main thread can go on queueing. write() and
        // failed() also take the mutex themselves, which would deadlock if it were still held
        // here.
        lock.unlock();
        write(job);
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) done_.notify_all();
    }
    done_.notify_all();
}

void JournalWriter::failed(const std::string& key, const std::string& why) {
    sizes_.erase(key);
    std::lock_guard<std::mutex> lock(mutex_);
    failedKeys_.push_back(key);
    // One message per run of failures: later ones add only their key until a successful write
    // clears the flag.
    if (!problemShown_) {
        problemShown_ = true;
        problem_ = why;
        VOK::log().error("Recovery journal not written: " + why, kContext);
    }
}

void JournalWriter::write(Job& job) {
    const std::string path = pathOf(folder_, job.key);
    if (job.kind == Job::REMOVE) {
        ::unlink(path.c_str());
        sizes_.erase(job.key);
        return;
    }
    const bool fresh = job.frame.fresh;
    const std::string bytes = encodeJournalFrame(job.frame);
    job.frame = {};
    std::string why;
    bool ok = makeFolder(folder_, why);
    if (ok && fresh) {
        ok = writeFileAtomically(path, bytes, &why);
    } else if (ok) {
        ok = appendBytes(path, bytes, why);
    }
    if (!ok) {
        failed(job.key, why);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        problemShown_ = false;
    }
    auto& [total, freshBytes] = sizes_[job.key];
    if (fresh) {
        total = bytes.size();
        freshBytes = bytes.size();
    } else {
        total += bytes.size();
    }
    // With a fresh frame of 1 MiB the 8 MiB floor decides; with one of 3 MiB the journal must
    // reach 12 MiB.
    if (total >= kCompactBytes && total >= 4 * freshBytes) compact(job.key);
}

void JournalWriter::compact(const std::string& key) {
    const std::string path = pathOf(folder_, key);
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    std::optional<JournalImage> image = readJournal(bytes);
    if (!image) return;  // left as it is: the reader says what it can
    const std::string compacted = encodeJournalFrame(compactedFrame(*image));
    std::string why;
    if (!writeFileAtomically(path, compacted, &why)) {
        // sizes_ stays as it was, so the next successful append tries to compact again.
        VOK::log().warning("Recovery journal not compacted: " + why, kContext);
        return;
    }
    // Both sizes restart from the compacted frame, so the file must grow at least fourfold before
    // the next compaction.
    sizes_[key] = {compacted.size(), compacted.size()};
}
