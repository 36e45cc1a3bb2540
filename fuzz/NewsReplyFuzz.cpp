// The news check's reply (status line, headers, body) on arbitrary bytes, cut to the most the check
// reads: the status check, the news taken out of the body, and the version it names compared with
// ours. The news must be what the check promises (it begins with "version_", holds no carriage return
// and no zero byte, and is no longer than the reply), and version order must not contradict itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/net/Http.h"
#include "app/net/NewsCheck.h"
#include "fuzz/FuzzLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data),
                            size < Http::kReplyLimit ? size : Http::kReplyLimit);
    underFuzzLog([&] {
        if (!Http::replyAccepted(reply)) return;
        const std::string news = Http::newsOfReply(reply);
        if (news.empty()) return;
        if (news.rfind(Http::kReplySeparator, 0) != 0 || news.find('\r') != std::string::npos ||
            news.find('\0') != std::string::npos || news.size() > reply.size())
            __builtin_trap();
        const bool newer = newsNamesNewerVersion(news, "1.70");
        // The same version text read back from the news: newer than ours means ours is not newer.
        const std::size_t colon = news.find(':');
        if (colon == std::string::npos) return;
        const std::string theirs = news.substr(8, colon - 8);
        if (newer != isNewerVersion(theirs, "1.70") || (newer && isNewerVersion("1.70", theirs)) ||
            isNewerVersion(theirs, theirs))
            __builtin_trap();
    });
    return 0;
}
