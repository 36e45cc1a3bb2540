// ScopedLog: a private logger that records every level (VERBOSE and up) and is the process-wide one
// for the lifetime of the object; its file lives in a temporary folder removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/JLog.h"

class ScopedLog {
public:
    ScopedLog()
        : dir_(std::filesystem::temp_directory_path() /
               ("vlog_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          previous_(JLog::instance()) {
        std::filesystem::create_directories(dir_);
        log_.emplace((dir_ / "run.log").string());
        log_->setThreshold(JLog::VERBOSE);
        JLog::setInstance(&*log_);
    }
    ~ScopedLog() {
        JLog::setInstance(previous_);
        log_->closeStream();
        log_.reset();
        std::filesystem::remove_all(dir_);
    }
    ScopedLog(const ScopedLog&) = delete;
    ScopedLog& operator=(const ScopedLog&) = delete;

    JLog& log() { return *log_; }
    JLog* operator->() { return &*log_; }

private:
    std::filesystem::path dir_;
    JLog* previous_;
    std::optional<JLog> log_;
};
