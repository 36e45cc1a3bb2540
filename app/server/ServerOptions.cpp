/*
 * Reads the command line into options and brings URL paths into one comparable form.
 * parseServerOptions() walks the arguments once, stops at the first problem, and checks rules that
 * span several options only after the walk. The number and hex helpers report bad input through
 * their return value.
 */
#include "app/server/ServerOptions.h"

#include <cctype>
#include <charconv>

namespace {

// The whole text must be a number: "80x" stops early, an empty text or an overflow sets ec, and
// "+80" is not accepted. On failure out keeps its value.
bool parseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string normalisedPath(const std::string& path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // An escape needs both digits: "/%41" decodes to "/A", while "/%4" and "/%zz" stay as they
        // are. Decoding is a single pass, so "%2541" ends as "%41".
        if (path[i] == '%' && i + 2 < path.size() && hexValue(path[i + 1]) >= 0 && hexValue(path[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(path[i + 1]) * 16 + hexValue(path[i + 2]));
            i += 2;
        } else {
            out += path[i];
        }
    }
    // Runs after decoding so that escaped letters are lowered too. The cast is needed because
    // tolower() is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (out.empty() || out[0] != '/') out.insert(out.begin(), '/');
    return out;
}

ParsedServerOptions parseServerOptions(const std::vector<std::string>& arguments) {
    ParsedServerOptions parsed;
    ServerOptions& o = parsed.options;
    auto fail = [&](const std::string& why) {
        parsed.error = why;
        return parsed;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) return false;
            // Moves the loop's index on, so the value is not read as an option itself: "--path
            // --help" sets the path to "--help". A repeated option overwrites the earlier value.
            out = arguments[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--port") {
            if (!value(v) || !parseInt(v, 0, 65535, o.port)) return fail("--port takes a number from 0 to 65535");
        } else if (a == "--autosave") {
            if (!value(v) || !parseInt(v, 0, 86400, o.autosaveSeconds)) {
                return fail("--autosave takes seconds from 0 to 86400");
            }
        } else if (a == "--bind") {
            if (!value(o.bind) || o.bind.empty()) return fail("--bind takes an address");
        } else if (a == "--path") {
            if (!value(o.path)) return fail("--path takes a URL path");
        } else if (a == "--password") {
            if (!value(o.password)) return fail("--password takes a password");
        } else if (a == "--password-file") {
            if (!value(o.passwordFile) || o.passwordFile.empty()) return fail("--password-file takes a file");
        } else if (a == "--log") {
            // A lone "-" is too short for this test and is taken as the document name.
            if (!value(o.logFile) || o.logFile.empty()) return fail("--log takes a file");
        } else if (a.size() > 1 && a[0] == '-') {
            return fail("unknown option " + a);
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return fail("one document only: " + a);
        }
    }
    // Help and version need no document, but an invalid argument anywhere on the line has already
    // failed above.
    if (o.help || o.version) return parsed;
    if (o.file.empty()) return fail("no document given");
    if (!o.password.empty() && !o.passwordFile.empty()) return fail("--password and --password-file exclude each other");
    return parsed;
}

std::string serverUsage() {
    return "Usage: velmora-server FILE [options]\n"
           "Hosts FILE as a shared canvas that several artists draw on at once, over WebSocket.\n"
           "\n"
           "  --port N             port to listen on (default 8000; 0 takes a free port)\n"
           "  --bind ADDR          address to listen on (default 127.0.0.1, this machine only)\n"
           "  --path P             URL path of the document (default /)\n"
           "  --password P         password every client must give\n"
           "  --password-file F    the password from the first line of F (not shown to other users)\n"
           "  --autosave SECONDS   save every SECONDS (1..86400) with a dated copy; 0: on exit only\n"
           "  --log FILE           the server's log (default velmora-server.log)\n"
           "  --help, --version\n"
           "\n"
           "A .vl document is saved over itself; any other is saved as NAME.vl beside it.\n";
}
