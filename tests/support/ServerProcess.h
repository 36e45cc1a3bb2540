// ServerProcess: a WebSocket host started as a child for one test (the real velmora-server, or a
// scripted one), told to take a port the system picks; the port is read from the first line it
// prints, "Listening on ws://HOST:PORT/...". The child is stopped with
// SIGTERM (SIGKILL after five seconds) when the object goes, or earlier with stop().
// Errors: port() is 0 when the server did not start within ten seconds; output() says why.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ServerProcess {
public:
    ServerProcess(const std::string& executable, const std::vector<std::string>& args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    const std::string& output() const { return output_; }
    // Ends the server (SIGTERM, then SIGKILL) and returns its exit status as waitpid() reports it.
    int stop();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    std::string output_;
};
