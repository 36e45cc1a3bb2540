// The framing of the drawing-together messages, shared by the host and the client: one JSON object
// {"type": int, "data": object} per text message (the older "action" key is read as "type"), and the
// field readers that check a value's type and bounds before anything trusts it.
// Both ends read text from the network, so a message is bounded before it is parsed: its size
// (kMaxMessageBytes) and its nesting depth (the parser recurses once per level).
// Errors: parseCollabMessage() returns nothing and names the reason; the readers return false.
// Threading: plain functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

inline constexpr std::size_t kMaxMessageBytes = 8u << 20;  // a paste of the largest canvas fits
inline constexpr int kMaxMessageNesting = 16;               // the deepest message of the protocol nests four levels

struct CollabWireMessage {
    long long type = -1;
    nlohmann::json data = nlohmann::json::object();
};

// False when brackets nest deeper than maxDepth outside strings.
bool nestingWithin(std::string_view text, int maxDepth);
// The type and data of one message. On failure `type` holds the code when one was read, else -1.
std::optional<CollabWireMessage> parseCollabMessage(std::string_view text, std::string& failure, long long& type);

bool intField(const nlohmann::json& data, const char* key, long long& out);
// A string of at most maxBytes.
bool textField(const nlohmann::json& data, const char* key, std::size_t maxBytes, std::string& out);

// The message text for a type and its data.
std::string collabMessage(int type, const nlohmann::json& data);
