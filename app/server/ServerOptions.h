// ServerOptions: the command line of velmora-server.
//   velmora-server FILE [--port N] [--bind ADDR] [--path P] [--password P | --password-file F]
//                  [--autosave SECONDS] [--log FILE] [--help] [--version]
// The server listens on 127.0.0.1 unless --bind names another address; port 0 takes a free port. A
// password given on the command line is visible to other users of the machine while the server runs,
// so --password-file (first line of the file) is offered beside it.
// Errors: parseServerOptions() returns the first problem as text; nothing is thrown.
// Threading: pure functions.
#pragma once

#include <string>
#include <vector>

struct ServerOptions {
    std::string file;                  // the document: .vl, or any format the converter reads
    int port = 8000;                   // 0..65535; 0 takes a free port
    std::string bind = "127.0.0.1";    // address to listen on
    std::string path = "/";            // URL path of the document, compared without letter case
    std::string password;              // empty: no password
    std::string passwordFile;          // read at start when given
    int autosaveSeconds = 0;           // 0: save only on exit; else 1..86400
    std::string logFile = "velmora-server.log";
    bool help = false;
    bool version = false;
};

struct ParsedServerOptions {
    ServerOptions options;
    std::string error;  // empty when the command line is valid
};

ParsedServerOptions parseServerOptions(const std::vector<std::string>& arguments);
std::string serverUsage();
// The path as the server compares it: percent-decoded, lower case, with a leading slash.
std::string normalisedPath(const std::string& path);
