// FuzzLog: the logger one fuzz input runs under. A fresh in-memory log per input (no file, errors and
// worse kept), so memory does not grow over millions of inputs; a FATAL error, which ends the program
// by design, is turned into a FuzzFatal exception that the harness catches: the documented end of a
// hopeless input is an accepted outcome, and only a crash, a leak or a sanitizer report is a finding.
// Threading: the harness's thread only.
#pragma once

#include "engine/JLog.h"

struct FuzzFatal {};

class FuzzLog {
public:
    FuzzLog() : log_("", "fuzz") {
        log_.setThreshold(JLog::ERROR);
        log_.setCallback([](int level) {
            if (level >= JLog::FATAL_ERROR) throw FuzzFatal{};
        });
        previous_ = JLog::instance();
        JLog::setInstance(&log_);
    }
    ~FuzzLog() { JLog::setInstance(previous_); }
    FuzzLog(const FuzzLog&) = delete;
    FuzzLog& operator=(const FuzzLog&) = delete;

private:
    JLog log_;
    JLog* previous_ = nullptr;
};

// Runs body under a fresh log; a FATAL error ends only this input.
template <typename Body>
void underFuzzLog(Body&& body) {
    FuzzLog log;
    try {
        body();
    } catch (const FuzzFatal&) {
    }
}
