// Helpers shared by the palette tests: readable colours in failure output, the log as text lines and
// small palettes built in code.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/ui/Palette.h"
#include "engine/JLog.h"
#include "engine/XColor.h"

inline void PrintTo(const XColor& c, std::ostream* os) { *os << c.toParenText(); }
inline void PrintTo(const XPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace palettetest {

// Makes folder the working folder for the lifetime of the object: palettes are written and GIMP files
// removed relative to it.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// Every message of the log as "LEVEL: message | context".
inline std::vector<std::string> logLines(JLog& log) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log.count(); ++i) out.push_back(log.get(static_cast<int>(i)));
    return out;
}

// The messages at or above a level.
inline std::vector<std::string> logLinesFrom(JLog& log, int level) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log.count(); ++i) {
        if (log.message(i).level >= level) out.push_back(log.get(static_cast<int>(i)));
    }
    return out;
}

// 192 distinct colours, none black and none the transparent key: entry i (row order) gets i + 1 spread
// over the three channels.
inline XColor distinctColor(int i) { return XColor(40 + i, (i * 7) % 256, 255 - i); }

inline Palette distinctPalette(const std::string& name) {
    Palette p(name);
    for (int i = 0; i < Palette::kEntries; ++i)
        p.at(i % Palette::kWidth, i / Palette::kWidth) = distinctColor(i);
    return p;
}

}  // namespace palettetest
