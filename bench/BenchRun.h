// BenchRun: timing the real executable for the start-up benchmarks: one run in a working folder that
// is also its data root, as a batch export of a name not in the library (the scan happens, nothing is
// written), and the best of several timings.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

extern char** environ;

namespace benchrun {

namespace fs = std::filesystem;

// Runs the executable in dir; milliseconds of wall time until it ended.
inline double runOnce(const fs::path& dir) {
    const std::string base = "-basedir:" + dir.string();
    const char* argv[] = {VELMORA_EXE, base.c_str(), "-export:__not_in_library__", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const std::string cwd = fs::current_path().string();
    fs::current_path(dir);
    const int spawned = posix_spawn(&pid, VELMORA_EXE, &actions, nullptr, const_cast<char**>(argv), environ);
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

inline double best(int runs, const std::function<double()>& once) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i) b = std::min(b, once());
    return b;
}

}  // namespace benchrun
