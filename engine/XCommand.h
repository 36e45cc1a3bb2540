// XCommand: a delivered command, the identifier of a matched binding plus the cell it happened on.
// Key commands carry the position (kKeyPosition, kKeyPosition); mouse commands the base cell under the
// pointer. Plain value; any thread may copy it, consoles receive it on the main thread.
#pragma once

#include <cstdint>

struct XCommand {
    static constexpr std::int32_t kKeyPosition = -10000;

    std::int32_t id = 0;              // command identifier; 0-4 are the engine's
    std::int32_t x = kKeyPosition;    // base cells, or kKeyPosition for key commands
    std::int32_t y = kKeyPosition;    // base cells, or kKeyPosition for key commands

    bool isKey() const { return x == kKeyPosition; }
    bool isMouse() const { return x != kKeyPosition; }
};
