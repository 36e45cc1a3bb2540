// XvfbServer: a private virtual X server for the tests that need a real display peer (clipboard owner
// and reader, pointer warps). The server picks a free display itself and tells us its number, so
// tests running in parallel never collide. Owns the server process; the destructor ends it (and with
// it every X client still connected) and reaps it.
// Errors: ok() is false and error() says why (Xvfb missing, did not start in time).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class XvfbServer {
public:
    XvfbServer(int width = 640, int height = 480);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }  // ":N"
    const std::string& error() const { return error_; }

    static bool installed();

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// A child process with its stdin and stdout on pipes, for X clients such as xclip.
class ChildProcess {
public:
    // Runs argv with the environment plus DISPLAY=display; stdin gets input and is then closed.
    ChildProcess(const std::vector<std::string>& argv, const std::string& display, const std::string& input);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads what is available without blocking; returns true once the child has exited and its
    // output is complete (exitCode() is then valid).
    bool poll();
    const std::string& output() const { return output_; }
    int exitCode() const { return exitCode_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    bool eof_ = false;
    int exitCode_ = -1;
    std::string output_;
};

// SDL's video on a private X server for the lifetime of the object: starts Xvfb, points SDL's x11 driver
// at it and initialises video. The destructor quits SDL's video, restores SDL_VIDEODRIVER and DISPLAY
// and ends the server. Create SDL windows only after ok() and destroy them before this object.
class X11Session {
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return server_->display(); }

    // Keeps SDL's event loop running (it serves X requests such as the clipboard's) until done()
    // holds or 5 s have passed.
    static bool pumpUntil(const std::function<bool()>& done);

private:
    std::optional<XvfbServer> server_;
    std::optional<std::string> driver_;
    std::optional<std::string> displayEnv_;
    bool videoStarted_ = false;
    std::string error_;
};
