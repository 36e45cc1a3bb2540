/*
 * Starts helper processes for tests with posix_spawnp, talks to them over pipes, and makes sure
 * each one is reaped. An X11Session first starts a server, which blocks until Xvfb reports its
 * display number, then points the environment at that display and only then initialises SDL video.
 * Child processes get the display through their own copied environment and are polled without
 * blocking. A failed start leaves pid_ at -1, which the destructors and poll() read as nothing to
 * wait for.
 */
#include "tests/support/XvfbServer.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace {

// The result points into the strings of args, so args must stay alive and unchanged until the
// spawn call has returned. The closing null ends the list, as exec-style calls require.
std::vector<char*> cArgs(const std::vector<std::string>& args) {
    std::vector<char*> out;
    for (const auto& a : args) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// The current environment with DISPLAY replaced.
std::vector<std::string> environmentWith(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
    env.push_back("DISPLAY=" + display);
    return env;
}

// Sends SIGTERM and checks every 10 ms for up to 200 rounds, about 2 s, before SIGKILL and a
// blocking wait. The guard matters because kill() with 0 or -1 would signal a whole group of
// processes.
void endChild(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

bool XvfbServer::installed() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // Without a further colon, find() gives npos and min() cuts it to the length. For "/a:/b"
        // the pieces are 0-2 and 3-5, then start becomes 6 and the loop ends.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/Xvfb").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

XvfbServer::XvfbServer(int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "pipe() failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end is closed before the dup2 below because it may itself be descriptor 3; closing
    // it afterwards would take away the descriptor Xvfb writes to.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::vector<std::string> args = {
        "Xvfb",      "-displayfd", "3",
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp"};
    auto argv = cArgs(args);
    const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        // After a failed spawn the content of pid_ is unspecified, so it is reset before the
        // destructor can signal it.
        pid_ = -1;
        ::close(fds[0]);
        error_ = "Xvfb could not be started";
        return;
    }
    // Xvfb writes the display number and a newline once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // The 100 ms timeout lets the loop look at the deadline again while Xvfb stays silent.
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        // The parent closed its write end above, so an Xvfb that exits early shows up here as end
        // of file instead of using up the 10 s.
        if (::read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not report a display within 10 s";
        endChild(pid_);
        pid_ = -1;
        return;
    }
    display_ = ":" + number;
}

XvfbServer::~XvfbServer() { endChild(pid_); }

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& display,
                           const std::string& input) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0) return;
    if (::pipe(out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // If the child kept the write end of its own stdin, it would never see end of file there.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    auto args = cArgs(argv);
    const auto envStrings = environmentWith(display);
    // envStrings is a named local because env holds pointers into it.
    auto env = cArgs(envStrings);
    const int rc = posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        ::close(in[1]);
        ::close(out[0]);
        return;
    }
    if (!input.empty()) {
        ssize_t written = ::write(in[1], input.data(), input.size());
        (void)written;
    }
    ::close(in[1]);
    out_ = out[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    if (out_ >= 0) ::close(out_);
    // A child that poll() has already reaped must not be signalled, as its pid may belong to
    // another process by now.
    if (!exited_) endChild(pid_);
}

bool ChildProcess::poll() {
    // A child that never started counts as finished, so waiting loops end; exitCode() stays -1.
    if (pid_ <= 0) return true;
    char buffer[4096];
    while (!eof_) {
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
        } else {
            // A negative result, such as an empty pipe, only ends this round; the next call reads
            // on. End of file comes once every holder of the write end has closed it.
            if (n == 0) eof_ = true;
            break;
        }
    }
    if (!exited_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            // A child ended by a signal has no exit status and reports -1.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return exited_ && eof_;
}

namespace {

std::optional<std::string> getEnv(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}

void restoreEnv(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace

X11Session::X11Session() {
    if (!XvfbServer::installed()) {
        error_ = "Xvfb is not installed";
        return;
    }
    server_.emplace();
    if (!server_->ok()) {
        error_ = server_->error();
        return;
    }
    // Both values are saved before the first setenv; an empty optional records that the variable
    // was unset, so restoring removes it again.
    driver_ = getEnv("SDL_VIDEODRIVER");
    displayEnv_ = getEnv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", server_->display().c_str(), 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL video on ") + server_->display() + ": " + SDL_GetError();
        return;
    }
    videoStarted_ = true;
}

X11Session::~X11Session() {
    // SDL quits while the server still runs, since server_ is destroyed only after this body.
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Without a working server the variables were never saved, and restoring would unset the
    // caller's values.
    if (server_ && server_->ok()) {
        restoreEnv("SDL_VIDEODRIVER", driver_);
        restoreEnv("DISPLAY", displayEnv_);
    }
}

bool X11Session::pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        SDL_PumpEvents();
        if (done()) return true;
        SDL_Delay(5);
    }
    return false;
}
