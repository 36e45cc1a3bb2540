/*
 * Runs a server as a child with its output on a pipe and takes the port from what it prints first.
 * The constructor blocks until a newline, end of output or the ten-second deadline; an early
 * return leaves port_ at 0. The destructor reaps the child through stop().
 */
#include "tests/support/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>

ServerProcess::ServerProcess(const std::string& executable, const std::vector<std::string>& args) {
    int fds[2];
    // After execv the server holds the pipe only through the dup2 copies, which lose the
    // close-on-exec flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> all{executable};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::execv(executable.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
    if (pid_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::regex listening("Listening on ws://[^:]+:([0-9]+)/");
    while (output_.find('\n') == std::string::npos) {
        // Recomputed each pass, so output trickling in without a newline cannot extend the
        // deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
        char buffer[512];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) return;
        output_.append(buffer, static_cast<std::size_t>(n));
    }
    std::smatch m;
    if (std::regex_search(output_, m, listening)) port_ = std::stoi(m[1].str());
}

int ServerProcess::stop() {
    int status = -1;
    if (pid_ <= 0) return status;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Makes a later stop() return -1 rather than signal a reused process id.
            pid_ = -1;
            return status;
        }
        ::usleep(50000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

ServerProcess::~ServerProcess() {
    // Comes before closing the pipe, or a child still writing could get SIGPIPE.
    stop();
    if (out_ >= 0) ::close(out_);
}
