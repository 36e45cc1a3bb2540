// ConvertLog: the converter's use of the process log. The converter keeps no log file: the log is held
// in memory from WARNING up, every ERROR and WARNING a library routine logs while a job runs is handed
// to that job (the Capture open on the logging thread), and a FATAL error (font data missing or broken)
// is printed as "velmora-convert: reason" before the process ends with exit code 1.
// A job's first error is its failure reason when the job fails; the other messages are notes, shown
// with --verbose.
// Ownership: install() creates the process log once. Threading: any thread; captures are per thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ConvertLog {
public:
    static constexpr std::size_t kNotesPerJob = 5;  // further notes are only counted

    static void install();

    // Collects what the current thread logs while it lives; captures nest.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        // The first ERROR logged, without its routine context, or `fallback`.
        std::string firstError(const std::string& fallback) const;
        // Notes in order, at most kNotesPerJob of them, and how many more there were.
        const std::vector<std::string>& notes() const { return notes_; }
        std::size_t moreNotes() const { return more_; }

        void add(int level, const std::string& text);

    private:
        std::string firstError_;
        std::vector<std::string> notes_;
        std::size_t more_ = 0;
        Capture* previous_ = nullptr;
    };

    // A note of the current job (a warning about its input), as if it had been logged.
    static void note(const std::string& text);
    // A log text without its " | context" tail.
    static std::string withoutContext(const std::string& text);
};
