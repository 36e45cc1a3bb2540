/*
 * Runs the host's side of the shared canvas without touching a socket: each call takes one
 * connection's event and returns a Result with the texts to send, whether the document changed and
 * whether to close the connection. A connection must be opened before receive() accepts anything
 * from it. A message then passes the rate, size, nesting and form checks, goes to join() or, once
 * joined, to handle(), which checks the fields, updates the one document and queues the relays
 * through sendTo(). Refused messages end in drop(), which counts them per connection and reason.
 */
#include "app/collab/CollabSession.h"

#include <algorithm>

#include "app/document/ImageCells.h"
#include "engine/JLog.h"

using nlohmann::json;
namespace M = CollabMessage;

namespace {

constexpr const char* kContext = "CollabSession";
constexpr int kMaxNesting = 16;  // the deepest message of the protocol nests four levels

// The parser recurses per level, so nesting is bounded before parsing: a scan that skips strings.
bool nestingWithin(std::string_view text, int maxDepth) {
    // Counts brackets outside strings only: "[[1]]" reaches depth 2, while a bracket inside quotes
    // adds nothing. Whether the brackets match is left to the parser.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so that an escaped quote does not end the
                // string and turn the text after it into structure.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// Accepts JSON integers only, so 3.0 is refused although its value is whole. On false, out keeps
// its old value.
bool intField(const json& data, const char* key, long long& out) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number_integer()) return false;
    out = it->get<long long>();
    return true;
}

// The limit counts bytes, not characters. A text that is too long has already been written to out
// when false comes back, so callers read into locals and leave before using them.
bool textField(const json& data, const char* key, std::size_t maxBytes, std::string& out) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return out.size() <= maxBytes;
}

// Text that reaches the log: control bytes written as \xNN so that no nickname forges a line.
std::string printable(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The cut to 64 bytes comes before the escaping, so the result can reach 256 bytes, four for
    // each control byte.
    for (const char c : text.substr(0, 64)) {
        // Without the unsigned conversion the bytes of a UTF-8 letter could be negative and be
        // taken for control bytes. A line feed, 10, becomes \x0a: 10 >> 4 is 0 and 10 & 15 is 10,
        // the digit a.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

json userEntry(int id, const std::string& nick, const std::string& group, bool editor, int status) {
    // A viewer's entry has no nick, and the status passed in is ignored for WEB.
    if (!editor) return json{{"id", id}, {"status", CollabStatus::WEB}};
    return json{{"nick", nick}, {"group", group}, {"id", id}, {"status", status}};
}

// Password comparison that takes as long for a near miss as for a wild guess.
bool samePassword(const std::string& a, const std::string& b) {
    // The lengths are compared separately because the loop pads the shorter text with zeros; a
    // password followed by a zero byte would otherwise match the one without it.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    // Runs over the longer text to its end and gathers the differences in diff; leaving at the
    // first one would show in the time taken.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

}  // namespace

std::string collabMessage(int type, const json& data) {
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler of dump() would throw on them.
    return json{{"type", type}, {"data", data}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

CollabSession::CollabSession(CollabDocument document, std::string password, CollabLimits limits)
    : document_(std::move(document)), password_(std::move(password)), limits_(limits) {}

// Opening a connection again replaces its user with a fresh one, not joined and with its counters
// reset.
void CollabSession::open(ConnectionId connection) { users_[connection] = User{}; }

std::size_t CollabSession::joinedCount() const {
    return static_cast<std::size_t>(
        std::count_if(users_.begin(), users_.end(), [](const auto& entry) { return entry.second.joined; }));
}

const std::map<std::string, int>& CollabSession::dropped(ConnectionId connection) const {
    // Gives unknown connections an empty map to refer to. For a known one the reference points
    // into its user and ends with close().
    static const std::map<std::string, int> none;
    const auto it = users_.find(connection);
    return it == users_.end() ? none : it->second.dropped;
}

// The reason is the key of the count, and only its first use on a connection is logged. Reasons
// must therefore be fixed texts: one containing sender data would add a new entry and a log line
// for every variant. Type -1 means that the type was not read.
void CollabSession::drop(User& user, const std::string& why, int type) {
    if (user.dropped[why]++ == 0 && JLog::instance() != nullptr) {
        JLog::instance()->warning("Dropped a message of type " + std::to_string(type) + " from " +
                                      (user.joined ? "user " + std::to_string(user.id) : std::string("a connection")) +
                                      ": " + why + " (further ones of this kind are counted only)",
                                  kContext);
    }
}

// A token bucket: each message costs one token, and time refills it up to the burst. At 5 messages
// per second, half a second adds 2.5 tokens; the fraction is kept for the next call. A negative
// lastRefill marks the first message, which finds a full bucket.
bool CollabSession::withinRate(User& user, double now) {
    if (user.lastRefill < 0) {
        user.tokens = limits_.burst;
    } else {
        user.tokens = std::min(limits_.burst, user.tokens + (now - user.lastRefill) * limits_.messagesPerSecond);
    }
    // Moves on even when the message is refused, because the time up to now has already been
    // turned into tokens.
    user.lastRefill = now;
    if (user.tokens < 1) return false;
    user.tokens -= 1;
    return true;
}

// The text is built once and copied for each recipient. Connections that have not joined get
// nothing, and editorsOnly leaves out the viewers too.
void CollabSession::sendTo(Result& result, const json& message, ConnectionId except, bool editorsOnly) const {
    const std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
    for (const auto& [connection, user] : users_) {
        if (!user.joined || connection == except || (editorsOnly && !user.editor)) continue;
        result.sends.push_back({connection, text});
    }
}

CollabSession::Result CollabSession::receive(ConnectionId connection, std::string_view text, double now,
                                             std::int64_t epochMs) {
    Result result;
    const auto it = users_.find(connection);
    if (it == users_.end()) return result;
    User& user = it->second;
    // The rate is tested first, so oversized and malformed messages use up tokens as well.
    if (!withinRate(user, now)) {
        drop(user, "more messages than the rate allows", -1);
        // The connection is closed once the count exceeds the limit: with a limit of 3, on the
        // fourth message over the rate.
        result.close = ++user.floodDrops > limits_.floodDrops;
        return result;
    }
    if (text.size() > kMaxMessageBytes) {
        drop(user, "larger than " + std::to_string(kMaxMessageBytes) + " bytes", -1);
        return result;
    }
    if (!nestingWithin(text, kMaxNesting)) {
        drop(user, "nested deeper than " + std::to_string(kMaxNesting) + " levels", -1);
        return result;
    }
    // The last argument turns exceptions off; broken text comes back as a discarded value, which
    // the next test catches.
    json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        drop(user, "not a JSON object", -1);
        return result;
    }
    auto type = message.find("type");
    // The type may also come under the key "action", which is looked up only when "type" is
    // absent.
    if (type == message.end()) type = message.find("action");
    if (type == message.end() || !type->is_number_integer()) {
        drop(user, "no message type", -1);
        return result;
    }
    const long long code = type->get<long long>();
    // Missing data counts as an empty object, so messages without fields, such as HIDE_CURSOR, may
    // leave it out.
    json data = message.contains("data") ? message["data"] : json::object();
    if (!data.is_object()) {
        drop(user, "data is not an object", static_cast<int>(code));
        return result;
    }
    // Has to stand before the joined test, being the one type accepted from a connection that has
    // not joined.
    if (code == M::CONNECTED) return join(connection, user, data);
    if (!user.joined) {
        drop(user, "sent before joining", static_cast<int>(code));
        return result;
    }
    // Keeps the code within 0..SET_BG, so the narrowing to int for handle() preserves its value.
    if (code < 0 || code > M::SET_BG) {
        drop(user, "unknown message type", static_cast<int>(code));
        return result;
    }
    return handle(connection, user, static_cast<int>(code), data, now, epochMs);
}

// Nothing but the refusal and drop counts changes until all checks have passed, so a refused
// connection stays open and unjoined and may try again until its attempts run out.
CollabSession::Result CollabSession::join(ConnectionId connection, User& user, const json& data) {
    Result result;
    if (user.joined) {
        drop(user, "joined twice", M::CONNECTED);
        return result;
    }
    std::string nick, group, pass;
    // The presence of the key decides, not its text: an empty nick still joins as an editor, a
    // request without one as a viewer.
    const bool editor = data.contains("nick");
    if ((editor && !textField(data, "nick", kMaxNickBytes, nick)) ||
        (data.contains("group") && !textField(data, "group", kMaxNickBytes, group)) ||
        (data.contains("pass") && !textField(data, "pass", 1024, pass))) {
        drop(user, "malformed join request", M::CONNECTED);
        return result;
    }
    // A session without a password admits everyone; otherwise a missing "pass" is compared as an
    // empty text.
    if (!password_.empty() && !samePassword(pass, password_)) {
        ++user.refusals;
        if (JLog::instance() != nullptr) {
            JLog::instance()->notice("Refused " + (editor ? "\"" + printable(nick) + "\"" : std::string("a viewer")) +
                                         ": wrong password (attempt " + std::to_string(user.refusals) + ")",
                                     kContext);
        }
        result.sends.push_back({connection, collabMessage(M::REFUSED, json::object())});
        result.close = user.refusals >= kMaxJoinAttempts;
        return result;
    }
    // The list of the others is taken before the newcomer is counted in.
    json users = json::array();
    for (const auto& [other, u] : users_) {
        if (u.joined) users.push_back(userEntry(u.id, u.nick, u.group, u.editor, u.status));
    }
    user.joined = true;
    user.editor = editor;
    // Ids count up with each successful join, so a newcomer does not take over the id of someone
    // who left.
    user.id = nextId_++;
    user.nick = nick;
    user.group = group;
    user.status = editor ? CollabStatus::ACTIVE : CollabStatus::WEB;
    json answer{{"id", user.id}, {"doc", encodeDocument(document_)}};
    // A viewer's answer holds only the id and the document.
    if (editor) {
        answer["users"] = std::move(users);
        answer["chat_history"] = chatHistory_;
        answer["status"] = CollabStatus::ACTIVE;
    }
    result.sends.push_back({connection, collabMessage(M::CONNECTED, answer)});
    json announce = editor ? json{{"id", user.id}, {"nick", nick}, {"group", group}, {"status", user.status}}
                           : json{{"id", user.id}, {"status", user.status}};
    sendTo(result, json{{"type", M::JOIN}, {"data", announce}}, connection, true);
    if (JLog::instance() != nullptr) {
        JLog::instance()->info((editor ? "\"" + printable(nick) + "\"" : std::string("A viewer")) + " joined as user " +
                                   std::to_string(user.id),
                               kContext);
    }
    return result;
}

CollabSession::Result CollabSession::close(ConnectionId connection) {
    Result result;
    const auto it = users_.find(connection);
    if (it == users_.end()) return result;
    // Copied because erasing the entry destroys the user, while the id is still needed for the
    // LEAVE message.
    const User user = it->second;
    users_.erase(it);
    if (!user.joined) return result;
    sendTo(result, json{{"type", M::LEAVE}, {"data", {{"id", user.id}}}}, connection, true);
    if (JLog::instance() != nullptr) {
        JLog::instance()->info("User " + std::to_string(user.id) + " left", kContext);
    }
    return result;
}

CollabSession::Result CollabSession::handle(ConnectionId connection, User& user, int type, json& data, double,
                                            std::int64_t epochMs) {
    Result result;
    // Overwrites any id the sender supplied, so nobody can act under another user's. It must come
    // before message is built, which copies data.
    data["id"] = user.id;
    const json message{{"type", type}, {"data", data}};
    // Called before any case changes the document or queues a send, so the result it returns is
    // still empty and a refused message has no effect beyond its count.
    auto outOfRange = [&] {
        drop(user, "a field is missing or out of range", type);
        return result;
    };
    if (!user.editor) {
        drop(user, "viewers only watch", type);
        return result;
    }
    long long x = 0, y = 0;
    switch (type) {
        case M::CURSOR:
        case M::SELECTION:
        case M::OPERATION:
            // Passes on the sender's whole object with the id set, so fields beyond x and y reach
            // the other editors too. The document is not touched.
            if (!intField(data, "x", x) || !intField(data, "y", y) || !document_.contains(x, y)) return outOfRange();
            sendTo(result, message, connection, true);
            return result;
        case M::HIDE_CURSOR:
        case M::ROTATE:
        case M::FLIP_X:
        case M::FLIP_Y:
            sendTo(result, message, connection, true);
            return result;
        case M::DRAW: {
            CollabBlock block;
            const auto b = data.find("block");
            // The coordinates are tested as long long, before they are narrowed to int for at(); b
            // is tested before decodeBlock() reads it.
            if (!intField(data, "x", x) || !intField(data, "y", y) || !document_.contains(x, y) ||
                b == data.end() || !decodeBlock(*b, block)) {
                return outOfRange();
            }
            // The document is a single grid, so a layer may be absent or 0 and nothing else.
            if (const auto layer = data.find("layer");
                layer != data.end() && (!layer->is_number_integer() || layer->get<long long>() != 0)) {
                return outOfRange();
            }
            document_.at(static_cast<int>(x), static_cast<int>(y)) = block;
            result.changed = true;
            // Everyone, the sender too, receives the edit in the order it was applied, so every copy of
            // the cell ends with the host's value.
            json relayed{{"id", user.id}, {"x", x}, {"y", y}, {"block", encodeBlock(block)}};
            sendTo(result, json{{"type", M::DRAW}, {"data", relayed}}, kEveryone, false);
            return result;
        }
        case M::CHAT: {
            std::string text;
            if (!textField(data, "text", kMaxChatBytes, text) || text.empty()) return outOfRange();
            // A chat line may also rename its sender. The names are read into copies first, so a
            // valid nick with a malformed group changes neither; the stored ones then appear in
            // the user list of later join answers.
            std::string nick = user.nick, group = user.group;
            if ((data.contains("nick") && !textField(data, "nick", kMaxNickBytes, nick)) ||
                (data.contains("group") && !textField(data, "group", kMaxNickBytes, group))) {
                return outOfRange();
            }
            user.nick = nick;
            user.group = group;
            chatHistory_.push_back(json{{"id", user.id}, {"nick", nick}, {"group", group}, {"text", text}, {"time", epochMs}});
            // Drops the oldest line, so a join answer carries at most kMaxChatHistory of the
            // newest.
            if (chatHistory_.size() > kMaxChatHistory) chatHistory_.erase(chatHistory_.begin());
            json relayed{{"id", user.id}, {"nick", nick}, {"group", group}, {"text", text}};
            sendTo(result, json{{"type", M::CHAT}, {"data", relayed}}, connection, true);
            return result;
        }
        case M::STATUS: {
            long long status = 0;
            if (!intField(data, "status", status) || status < CollabStatus::ACTIVE ||
                status > CollabStatus::AWAY) {
                return outOfRange();
            }
            user.status = static_cast<int>(status);
            // Goes back to the sender as well; CollabLink ignores a status under its own id.
            sendTo(result, json{{"type", M::STATUS}, {"data", {{"id", user.id}, {"status", status}}}}, kEveryone, true);
            return result;
        }
        case M::SAUCE: {
            std::string title, author, group, comments;
            // All four texts are required and are checked before the first is stored, so the
            // record is replaced as a whole or not at all. The comment limit is 255 lines of 64
            // bytes, each with its line break: 16575 bytes.
            if (!textField(data, "title", 35, title) || !textField(data, "author", 20, author) ||
                !textField(data, "group", 20, group) || !textField(data, "comments", 255 * 65, comments)) {
                return outOfRange();
            }
            document_.title = title;
            document_.author = author;
            document_.group = group;
            document_.comments = comments;
            result.changed = true;
            json relayed{{"id", user.id}, {"title", title}, {"author", author}, {"group", group}, {"comments", comments}};
            sendTo(result, json{{"type", M::SAUCE}, {"data", relayed}}, connection, false);
            return result;
        }
        case M::ICE_COLORS:
        case M::USE_9PX_FONT: {
            const auto value = data.find("value");
            if (value == data.end() || !value->is_boolean()) return outOfRange();
            (type == M::ICE_COLORS ? document_.iceColors : document_.use9pxFont) = value->get<bool>();
            result.changed = true;
            // Viewers are told too, since the flag affects how the canvas looks; only the sender
            // is left out.
            sendTo(result, json{{"type", type}, {"data", {{"id", user.id}, {"value", value->get<bool>()}}}}, connection,
                   false);
            return result;
        }
        case M::CHANGE_FONT: {
            std::string font;
            // An empty name is refused, and the name is not looked up among fonts here.
            if (!textField(data, "font_name", 256, font) || font.empty()) return outOfRange();
            document_.fontName = font;
            result.changed = true;
            sendTo(result, json{{"type", type}, {"data", {{"id", user.id}, {"font_name", font}}}}, connection, false);
            return result;
        }
        case M::SET_CANVAS_SIZE: {
            long long columns = 0, rows = 0;
            // The bounds are tested before resize() allocates and before the narrowing to int.
            if (!intField(data, "columns", columns) || !intField(data, "rows", rows) || columns < 1 ||
                rows < 1 || columns > kMaxImageSide || rows > kMaxImageSide) {
                return outOfRange();
            }
            // Later messages are measured against the new size: after a change from 80 to 40
            // columns, a DRAW at x = 50 is refused.
            document_.resize(static_cast<int>(columns), static_cast<int>(rows));
            result.changed = true;
            sendTo(result,
                   json{{"type", type}, {"data", {{"id", user.id}, {"columns", columns}, {"rows", rows}}}},
                   connection, false);
            return result;
        }
        case M::PASTE_AS_SELECTION: {
            const auto blocks = data.find("blocks");
            long long columns = 0, rows = 0;
            // The conditions depend on their order: columns * rows is computed only after both are
            // bounded, so the product cannot overflow. A block of 3 by 2 needs exactly 6 entries.
            if (blocks == data.end() || !blocks->is_object() || !intField(*blocks, "columns", columns) ||
                !intField(*blocks, "rows", rows) || columns < 1 || rows < 1 || columns > kMaxImageSide ||
                rows > kMaxImageSide || !blocks->contains("data") || !(*blocks)["data"].is_array() ||
                (*blocks)["data"].size() != static_cast<std::size_t>(columns * rows)) {
                return outOfRange();
            }
            // A scratch value: the blocks are decoded only to check them, and the original message
            // is relayed. The document does not change here.
            CollabBlock block;
            for (const json& b : (*blocks)["data"]) {
                if (!decodeBlock(b, block)) return outOfRange();
            }
            sendTo(result, message, connection, true);
            return result;
        }
        case M::SET_BG:
            return result;  // the selected back colour is each user's own
        default:
            // A type within the known range that has no case above is counted as dropped and
            // reaches nobody.
            drop(user, "not relayed", type);
            return result;
    }
}
