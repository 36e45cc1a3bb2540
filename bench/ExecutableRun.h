// ExecutableRun: one run of the program's executable for the benchmarks that time it whole, with its
// output thrown away. The run's working folder is dir; its wall time and peak memory come back.
// Errors: a run that cannot be started or does not end with exit code 0 has ok false.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ExecutableRun {
    bool ok = false;
    double ms = 0;     // wall time from start to end
    long peakKiB = 0;  // peak resident memory of the run
};

ExecutableRun runExecutable(const std::filesystem::path& dir, const std::vector<std::string>& args);
