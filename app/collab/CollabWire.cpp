/*
 * Turns network text into a checked type and data object, and back into text. Parsing runs from
 * cheap to costly, with size first, then bracket depth, then the JSON parser, so the parser meets
 * only bounded input. The field readers then pick single values out of the data object.
 */
#include "app/collab/CollabWire.h"

using nlohmann::json;

bool nestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string and expose
            // later brackets to the count.
            if (c == '\\') {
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

std::optional<CollabWireMessage> parseCollabMessage(std::string_view text, std::string& failure, long long& type) {
    type = -1;
    if (text.size() > kMaxMessageBytes) {
        failure = "larger than " + std::to_string(kMaxMessageBytes) + " bytes";
        return std::nullopt;
    }
    if (!nestingWithin(text, kMaxMessageNesting)) {
        failure = "nested deeper than " + std::to_string(kMaxMessageNesting) + " levels";
        return std::nullopt;
    }
    // With exceptions off, malformed text comes back as a discarded value instead of a throw.
    json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        failure = "not a JSON object";
        return std::nullopt;
    }
    auto code = message.find("type");
    if (code == message.end()) code = message.find("action");
    if (code == message.end() || !code->is_number_integer()) {
        failure = "no message type";
        return std::nullopt;
    }
    type = code->get<long long>();
    CollabWireMessage out;
    out.type = type;
    // A message without data keeps the default empty object and passes; an explicit null fails the
    // next check.
    if (const auto data = message.find("data"); data != message.end()) out.data = std::move(*data);
    if (!out.data.is_object()) {
        failure = "data is not an object";
        return std::nullopt;
    }
    return out;
}

bool intField(const json& data, const char* key, long long& out) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number_integer()) return false;
    out = it->get<long long>();
    return true;
}

bool textField(const json& data, const char* key, std::size_t maxBytes, std::string& out) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    // An overlong string has already been stored in out, so callers must heed the result.
    return out.size() <= maxBytes;
}

std::string collabMessage(int type, const json& data) {
    // Invalid UTF-8 is replaced, since the default handler would throw.
    return json{{"type", type}, {"data", data}}.dump(-1, ' ', false, json::error_handler_t::replace);
}
