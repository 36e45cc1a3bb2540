/*
 * Starts the executable as a child process, waits for it and measures it from just before the
 * spawn until it has been reaped. The child takes its working folder from this process, so the
 * current folder is switched around the spawn; no other thread may rely on it meanwhile.
 */
#include "ExecutableRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

ExecutableRun runExecutable(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    // The pointers borrow from args, which outlives the spawn; the list must end in a null.
    std::vector<char*> argv{const_cast<char*>(VELMORA_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ExecutableRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const int spawned = posix_spawn(&pid, VELMORA_EXE, &actions, nullptr, argv.data(), environ);
    std::filesystem::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    // wait4 reports the usage of this one child, so earlier runs do not raise its peak.
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}
