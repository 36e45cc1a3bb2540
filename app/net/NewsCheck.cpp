#include "app/net/NewsCheck.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "app/net/Http.h"
#include "app/net/Network.h"
#include "engine/JLog.h"

namespace {

// Set by a worker, taken by the main thread. An atomic of a trivial type: nothing to tear down at
// exit while a worker may still be running.
std::atomic<bool> gNoticePending{false};

// What a worker owns: its own copy of the server and the version, so nothing it reads can change or
// vanish under it while it runs, even during process exit.
struct NewsJob {
    Http server;
    std::string version;
};

// The digits of each dotted part without leading zeros; nothing when the text has no digit at all.
std::optional<std::vector<std::string>> versionParts(const std::string& text) {
    std::vector<std::string> parts(1);
    bool anyDigit = false;
    for (char c : text) {
        if (c == '.') {
            parts.emplace_back();
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!(c == '0' && parts.back().empty())) parts.back() += c;
        }
    }
    if (!anyDigit) return std::nullopt;
    return parts;
}

// Digit strings without leading zeros compare by length first, so no part can overflow.
int compareParts(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int checkNews(void* data) {
    {
        std::unique_ptr<NewsJob> job(static_cast<NewsJob*>(data));
        const std::string news = job->server.newsCheck(job->version);
        if (newsNamesNewerVersion(news, job->version)) gNoticePending = true;
    }
    Network::threadEnded();
    return 0;
}

}  // namespace

bool isNewerVersion(const std::string& server, const std::string& own) {
    const std::optional<std::vector<std::string>> theirs = versionParts(server);
    const std::optional<std::vector<std::string>> ours = versionParts(own);
    if (!theirs || !ours) return false;
    // Missing parts count as 0: 1.70 and 1.70.0 are the same version.
    const std::size_t count = std::max(theirs->size(), ours->size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string a = i < theirs->size() ? (*theirs)[i] : std::string();
        const std::string b = i < ours->size() ? (*ours)[i] : std::string();
        if (const int order = compareParts(a, b); order != 0) return order > 0;
    }
    return false;
}

bool newsNamesNewerVersion(const std::string& news, const std::string& ownVersion) {
    if (news.empty()) return false;
    const std::size_t separator = news.find(':');
    if (separator == std::string::npos) {
        VOK::log().error("Invalid news format, missing separator", "checkNews()");
        return false;
    }
    // The version text lies between the "version_" the news begins with and the colon.
    const std::size_t begin = std::string_view(Http::kReplySeparator).size();
    const std::string serverVersion =
        separator > begin ? news.substr(begin, separator - begin) : std::string();
    return isNewerVersion(serverVersion, ownVersion);
}

bool startNewsCheck(const std::string& ownVersion) {
    if (!Network::available()) return false;
    const std::optional<Http> server = Http::newsServer(std::getenv(Http::kServerVariable));
    return server && startNewsCheck(*server, ownVersion);
}

bool startNewsCheck(const Http& server, const std::string& ownVersion) {
    auto job = std::make_unique<NewsJob>(NewsJob{server, ownVersion});
    if (!startNetworkThread(checkNews, job.get(), "news")) return false;
    (void)job.release();  // the worker owns it now
    return true;
}

std::optional<std::string> takeNewsNotice() {
    if (!gNoticePending.exchange(false)) return std::nullopt;
    return std::string(kNewsNotice);
}
