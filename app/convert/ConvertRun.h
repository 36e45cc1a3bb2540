// ConvertRun: runs the planned jobs on worker threads and reports on standard error: one line
// "velmora-convert: FILE: reason" per failed job, with --verbose one line per converted file and its
// notes, and on a terminal (unless --quiet) a progress bar of files done, rate and time left, redrawn
// at most ten times a second and replaced at the end by one summary line.
// Errors: returns the exit code, 0 when every job converted and 1 when some failed.
// Threading: call from the main thread; the jobs run on min(jobs, count) threads of their own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "app/convert/Converter.h"

struct RunOptions {
    unsigned threads = 1;
    bool quiet = false;
    bool verbose = false;
    bool progress = false;  // draw the progress bar (standard error is a terminal and not --quiet)
};

int runConversions(const std::vector<ConvertJob>& jobs, const ConvertSettings& settings,
                   const RunOptions& options, std::FILE* err = stderr);

// "velmora-convert: 11 of 12 files converted, 1 failed in 0:03": the last line of a run on a terminal.
std::string summaryLine(std::size_t converted, std::size_t failed, std::size_t total, double seconds);

// "[#####-----]  12/200 files   35.2 files/s   0:05 left", fit for `width` columns.
std::string progressLine(std::size_t done, std::size_t total, double seconds, int width);
