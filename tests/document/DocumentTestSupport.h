// Helpers shared by the document tests: a private log fit for death tests, small images built in code,
// and running a piece of a test in a child process (with a private tmpfs or a file size limit).
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/document/ImageCells.h"
#include "engine/JLog.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"

namespace doctest {

// The names in a folder, in no particular order.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) found.push_back(e.path().filename());
    return found;
}

// The shared private log, made fit for death tests: a fatal error only ends the (child) process and
// renames no log file.
class CapturedLog : public ScopedLog {
public:
    CapturedLog() {
        log().setCallback([](int) {});
    }

    int countAt(int level) {
        int n = 0;
        for (std::size_t i = 0; i < log().count(); ++i) n += log().message(i).level == level;
        return n;
    }
    // The text of the last message of that level, or "" if there is none.
    std::string lastAt(int level) {
        for (std::size_t i = log().count(); i-- > 0;) {
            if (log().message(i).level == level) return log().message(i).text;
        }
        return "";
    }
};

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
}

inline XCell cellOf(int glyph, XColor fore, XColor back) { return imageCell(glyph, fore, back); }

inline bool sameImage(const std::vector<ImageLayer>& a, const std::vector<ImageLayer>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameCells(a[i], b[i])) return false;
    }
    return true;
}

// A layer whose every cell is different, so that misplaced records show.
inline ImageLayer patternLayer(int width, int height, int seed) {
    ImageLayer grid(width, height, blankImageCell());
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const int v = seed * 131 + x * 7 + y * 3;
            grid(x, y) = cellOf(v % 256, XColor(v, x, y), XColor(y * 5, v >> 3, seed));
        }
    }
    return grid;
}

inline std::vector<ImageLayer> patternImage(int width, int height, int layers, int seed = 1) {
    std::vector<ImageLayer> image;
    for (int i = 0; i < layers; ++i) image.push_back(patternLayer(width, height, seed + i));
    return image;
}

// Runs `body` in a forked child and returns its exit code (or 128 + signal).
inline int runInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A layer of random cells: it hardly compresses, so its file is about as large as its records.
inline std::vector<ImageLayer> noiseImage(int width, int height, int layers, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<ImageLayer> image(static_cast<std::size_t>(layers),
                                  ImageLayer(width, height, blankImageCell()));
    for (ImageLayer& layer : image) {
        for (std::size_t i = 0; i < layer.size(); ++i) {
            const auto v = random();
            layer.at(i) = cellOf(static_cast<int>(v % 256), XColor(v >> 8, v >> 16, v >> 24),
                                 XColor(static_cast<int>(random()), v >> 4, v >> 12));
        }
    }
    return image;
}

inline constexpr int kNoNamespace = 77;

// Runs `body` in a child process that sees a fresh tmpfs mounted over `dir` (with the given mount
// options) in a mount namespace of its own; the parent's view of `dir` never changes. Returns the
// body's exit code, or kNoNamespace when this machine does not allow such a mount.
inline int inPrivateTmpfs(const std::filesystem::path& dir, const std::string& options,
                          const std::function<int()>& body) {
    return runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return kNoNamespace;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoNamespace;
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return kNoNamespace;
        return body();
    });
}

// Runs `body` in a child process whose files cannot grow beyond `bytes` (as on a full disk, but for
// any user): writes past the limit fail with EFBIG instead of raising SIGXFSZ.
inline int withFileSizeLimit(rlim_t bytes, const std::function<int()>& body) {
    return runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kNoNamespace;
        return body();
    });
}

}  // namespace doctest
