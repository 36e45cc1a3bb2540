// BenchRun: timing the real executable: one run in a working folder that is also its data root, with
// its wall time and peak memory; for the start-up benchmarks a batch export of a name not in the
// library (the scan happens, nothing is written), and the best of several timings.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace benchrun {

namespace fs = std::filesystem;

// One run of the executable with its output thrown away: whether it ended with exit code 0, its wall
// time and its peak resident memory.
struct Run {
    bool ok = false;
    double ms = 0;
    long peakKiB = 0;
};

// Runs the executable in dir (its working folder) with these arguments.
inline Run runExecutable(const fs::path& dir, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(VELMORA_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const std::string cwd = fs::current_path().string();
    fs::current_path(dir);
    const int spawned = posix_spawn(&pid, VELMORA_EXE, &actions, nullptr, argv.data(), environ);
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The start-up run: a batch export of a name not in the library; milliseconds, -1 if it failed.
inline double runOnce(const fs::path& dir) {
    const Run run = runExecutable(dir, {"-basedir:" + dir.string(), "-export:__not_in_library__"});
    return run.ok ? run.ms : -1;
}

inline double best(int runs, const std::function<double()>& once) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i) b = std::min(b, once());
    return b;
}

}  // namespace benchrun
