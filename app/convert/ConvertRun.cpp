/*
 * Converts a list of jobs on one or more threads and reports progress to the given stream. Each
 * worker draws the next job index from a shared atomic counter, runs convertFile under its own log
 * capture and hands the result to one Reporter, whose mutex orders the counts and the terminal
 * output. When the workers are done, the Reporter writes its closing line and its failure count
 * gives the exit status. progressLine and summaryLine build their text without touching shared
 * state.
 */
#include "app/convert/ConvertRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "app/convert/ConvertLog.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Rounds before splitting, so 59.6 seconds give "1:00" and not "0:60"; 3725 seconds give
// "1:02:05".
std::string clockText(double seconds) {
    const long s = static_cast<long>(std::lround(seconds));
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    }
    return text;
}

// What the workers share: the next job, the counts and the terminal.
class Reporter {
public:
    Reporter(std::size_t total, const RunOptions& options, std::FILE* err)
        : total_(total), options_(options), err_(err), start_(Clock::now()) {}

    // Holding the lock for the whole report keeps one job's lines together, and the bar is erased
    // first so that they do not land on its line.
    void finished(const ConvertJob& job, const std::string& failure, const ConvertLog::Capture& capture) {
        std::lock_guard<std::mutex> guard(lock_);
        ++done_;
        if (!failure.empty()) {
            ++failed_;
            clearBar();
            std::fprintf(err_, "velmora-convert: %s: %s\n", nameOf(job.input).c_str(), failure.c_str());
        } else if (options_.verbose) {
            clearBar();
            std::fprintf(err_, "%s -> %s\n", nameOf(job.input).c_str(), nameOf(job.output).c_str());
        }
        if (options_.verbose) {
            // A job that went ahead despite an error (a colour outside a format's table) shows it too.
            std::vector<std::string> notes;
            if (failure.empty()) {
                const std::string first = capture.firstError("");
                if (!first.empty()) notes.push_back(first);
            }
            notes.insert(notes.end(), capture.notes().begin(), capture.notes().end());
            for (const std::string& n : notes) {
                std::fprintf(err_, "velmora-convert: %s: note: %s\n", nameOf(job.input).c_str(), n.c_str());
            }
            if (capture.moreNotes() > 0) {
                std::fprintf(err_, "velmora-convert: %s: note: %zu more\n", nameOf(job.input).c_str(),
                             capture.moreNotes());
            }
        }
        drawBar(done_ == total_);
    }

    // The bar gives way to one line that stays: what the run did, for a terminal the bar was drawn on.
    void end() {
        std::lock_guard<std::mutex> guard(lock_);
        clearBar();
        if (options_.progress) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
            std::fprintf(err_, "%s\n", summaryLine(done_ - failed_, failed_, total_, seconds).c_str());
        }
        std::fflush(err_);
    }

    // Reads without the lock, so it is to be called after the workers have joined.
    std::size_t failed() const { return failed_; }

private:
    static std::string nameOf(const std::string& path) {
        return path == "-" ? "(standard input/output)" : path;
    }

    // Callers hold lock_, here and in drawBar. The sequence returns to the line start and erases
    // to its end.
    void clearBar() {
        if (!barShown_) return;
        std::fputs("\r\033[K", err_);
        barShown_ = false;
    }

    void drawBar(bool force) {
        if (!options_.progress) return;
        const auto now = Clock::now();
        // A bar that was cleared for a message is redrawn at once; otherwise redraws wait for the
        // interval, except the forced last one.
        if (!force && barShown_ && now - lastDraw_ < kRedrawInterval) return;
        lastDraw_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        std::fprintf(err_, "\r%s\033[K", progressLine(done_, total_, seconds, 72).c_str());
        std::fflush(err_);
        barShown_ = true;
    }

    std::mutex lock_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    RunOptions options_;
    std::FILE* err_;
    Clock::time_point start_;
    Clock::time_point lastDraw_{};
    bool barShown_ = false;
};

}  // namespace

std::string progressLine(std::size_t done, std::size_t total, double seconds, int width) {
    const std::string counts = " " + std::to_string(done) + "/" + std::to_string(total) + " files";
    char rate[48] = "";
    char left[48] = "";
    // Both must be positive: each ends up in a divisor, done by way of perSecond.
    if (seconds > 0 && done > 0) {
        const double perSecond = static_cast<double>(done) / seconds;
        std::snprintf(rate, sizeof rate, "  %.1f files/s", perSecond);
        std::snprintf(left, sizeof left, "  %s left",
                      clockText(static_cast<double>(total - done) / perSecond).c_str());
    }
    const std::string tail = counts + rate + left;
    // The brackets take the 2. For 3 of 12 files after 6 seconds at width 72 the tail has 35
    // characters, so the bar gets 35, and 35 * 3 / 12 = 8.75 fills 8 of them. A long tail still
    // leaves 10, and the line may then exceed the width.
    const int barWidth = std::max(10, width - static_cast<int>(tail.size()) - 2);
    const int filled = total == 0 ? barWidth
                                  : static_cast<int>(static_cast<double>(barWidth) * static_cast<double>(done) /
                                                     static_cast<double>(total));
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(barWidth - filled), '-') + "]" + tail;
}

std::string summaryLine(std::size_t converted, std::size_t failed, std::size_t total, double seconds) {
    std::string line = "velmora-convert: " + std::to_string(converted) + " of " + std::to_string(total) +
                       (total == 1 ? " file" : " files") + " converted";
    if (failed > 0) line += ", " + std::to_string(failed) + " failed";
    return line + " in " + clockText(seconds);
}

int runConversions(const std::vector<ConvertJob>& jobs, const ConvertSettings& settings,
                   const RunOptions& options, std::FILE* err) {
    Reporter reporter(jobs.size(), options, err);
    MemoryBudget budget(MemoryBudget::defaultBytes());
    ConvertSettings shared = settings;
    // A budget set by the caller is kept; otherwise all workers share this local one, which
    // outlives them because they are joined below.
    if (shared.budget == nullptr) shared.budget = &budget;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        while (true) {
            const std::size_t i = next.fetch_add(1);
            if (i >= jobs.size()) return;
            // Opened on the worker's thread before the conversion, and anew for each job, so
            // messages of one job do not reach the next.
            ConvertLog::Capture capture;
            const std::string failure = convertFile(jobs[i], shared);
            reporter.finished(jobs[i], failure, capture);
        }
    };
    // With 8 threads asked and 3 jobs, 3 run; 0 becomes 1. The inner max keeps the upper bound at
    // 1 for an empty list, as std::clamp needs a high bound not below the low one.
    const std::size_t threads = std::clamp<std::size_t>(options.threads, 1, std::max<std::size_t>(jobs.size(), 1));
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> workers;
        workers.reserve(threads);
        for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
        for (std::thread& w : workers) w.join();
    }
    reporter.end();
    return reporter.failed() == 0 ? 0 : 1;
}
