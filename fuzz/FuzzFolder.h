// FuzzFolder: a private folder of the fuzz process under the system's temporary folder, made on first
// use, for harnesses that hand their input to code that reads real files.
// Threading: the harness's thread only.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

inline std::string fuzzFolder(const std::string& harness) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("velmora_fuzz_" + harness + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
}
