// velmora-server: hosts one document as a shared canvas for our editor and the peers' clients, with no
// window, display or video driver.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/collab/CollabSession.h"
#include "app/server/CollabServer.h"
#include "app/server/ServerDocument.h"
#include "app/server/ServerOptions.h"
#include "engine/JLog.h"

#ifndef VELMORA_VERSION
// Has to be a string literal, because it is joined to the log title at compile time.
#define VELMORA_VERSION "0"
#endif

namespace {

// Exit code 2 marks a wrong command line; failed() gives 1 for errors met while starting.
int usageError(const std::string& text) {
    std::fprintf(stderr, "velmora-server: %s\nTry 'velmora-server --help' for more information.\n", text.c_str());
    return 2;
}

int failed(const std::string& text) {
    std::fprintf(stderr, "velmora-server: %s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The parser copies the arguments into strings, so it has to run before the loop below
    // overwrites them.
    ParsedServerOptions parsed = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    // The password's bytes are overwritten where other users of the machine could read the command line.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--password") == 0) std::memset(argv[i + 1], 'x', std::strlen(argv[i + 1]));
    }
    if (!parsed.error.empty()) return usageError(parsed.error);
    ServerOptions& options = parsed.options;
    if (options.help) {
        std::fputs(serverUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("velmora-server %s\n", VELMORA_VERSION);
        return 0;
    }
    if (!options.passwordFile.empty()) {
        std::ifstream in(options.passwordFile);
        // The parser rejects a non-empty --password beside a password file, so this overwrites no
        // other password. An empty file fails here because there is no line to read.
        if (!in || !std::getline(in, options.password)) return failed(options.passwordFile + ": cannot read the password");
        if (!options.password.empty() && options.password.back() == '\r') options.password.pop_back();
    }

    // Created after the early exits, so --help, --version and usage errors leave no log file. It
    // must be installed before load(), which logs its refusals.
    auto* log = new JLog(options.logFile, "velmora-server " VELMORA_VERSION);
    log->setThreshold(JLog::INFO);
    JLog::setInstance(log);

    ServerDocument store;
    CollabDocument document;
    std::string failure;
    if (!store.load(options.file, document, failure)) return failed(failure);
    // The session takes over the document. Session and store are declared before the server, so
    // they are destroyed after it, as its references require.
    CollabSession session(std::move(document), options.password);
    CollabServer server(session, store, options);
    // Must precede the message below, since port() is 0 until listening has succeeded.
    if (!server.listen(failure)) return failed(failure);
    std::printf("Listening on ws://%s:%u%s, saving to %s\n", options.bind.c_str(), server.port(),
                normalisedPath(options.path).c_str(), store.target().c_str());
    // run() blocks, and piped output is buffered, so without the flush a program waiting for this
    // line might not see it until exit.
    std::fflush(stdout);
    return server.run();
}
