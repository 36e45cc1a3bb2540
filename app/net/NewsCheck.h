// The start-up news and version check: once per program start a network thread asks the news server
// for its version and, when that is newer than ours, hands the notice to the main thread, which shows
// it on the message line. The worker draws nothing and changes nothing else; what it learns apart
// from that goes to the log.
// Versions are dotted numbers compared part by part (1.71 > 1.70, 2.0 > 1.70, 1.70 = 1.70); only the
// digits of each part count, and a version text without any digit is never newer.
// Errors: reported through the log by the check; a check that cannot start is silent.
// Threading: startNewsCheck() and takeNewsNotice() on the main thread; the hand-over between the
// worker and the main thread is one atomic flag, which outlives any worker still running at exit.
#pragma once

#include <optional>
#include <string>

class Http;

inline constexpr const char* kNewsNotice =
    "A newer version of Velmora with more features is available for download.";

// Starts the check of ownVersion against the news server (Http::newsServer() of the environment) on
// a network thread; false when it was not started (no network, too many network threads, a
// malformed server setting).
bool startNewsCheck(const std::string& ownVersion);
bool startNewsCheck(const Http& server, const std::string& ownVersion);

// The notice, once, after a check has found a newer version; nothing otherwise.
std::optional<std::string> takeNewsNotice();

// Whether the news text a check returned ("version_", the server's version, ":", the news) names a
// later version than ownVersion. Empty news names none; news without the colon is an ERROR.
bool newsNamesNewerVersion(const std::string& news, const std::string& ownVersion);

// Whether the dotted version text server names a later version than own.
bool isNewerVersion(const std::string& server, const std::string& own);
