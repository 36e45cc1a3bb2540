/*
 * Routes log messages to whichever capture is open on the logging thread. A thread-local pointer
 * marks the innermost capture; each one remembers its predecessor, so they form a stack and must
 * be destroyed in reverse order on the thread that made them. The log callback and note() both
 * feed that top entry through add().
 */
#include "app/convert/ConvertLog.h"

#include <cstdio>

#include "engine/JLog.h"

namespace {

thread_local ConvertLog::Capture* tCapture = nullptr;

void onLevel(int level) {
    JLog* log = JLog::instance();
    if (log == nullptr || log->count() == 0) return;
    // The log holds its lock while it calls back, so the last record is this thread's own.
    const std::string text = ConvertLog::withoutContext(log->message(log->count() - 1).text);
    if (level == JLog::FATAL_ERROR) {
        std::fprintf(stderr, "velmora-convert: %s\n", text.c_str());
        std::fflush(stderr);
        return;  // the log ends the process
    }
    if (tCapture != nullptr && level >= JLog::WARNING) tCapture->add(level, text);
}

}  // namespace

void ConvertLog::install() {
    if (JLog::instance() != nullptr) return;
    // No file: a converter run leaves nothing behind but its outputs.
    auto* log = new JLog("", "velmora-convert");
    log->setThreshold(JLog::WARNING);
    log->setCallback(onLevel);
    JLog::setInstance(log);
}

ConvertLog::Capture::Capture() : previous_(tCapture) { tCapture = this; }

ConvertLog::Capture::~Capture() {
    tCapture = previous_;
    if (previous_ == nullptr) return;
    // What the inner capture held passes outward. With 3 outer notes, and 4 notes plus 2 uncounted
    // inner ones, the outer ends with 5 notes and 4 more.
    for (const std::string& n : notes_) previous_->add(JLog::WARNING, n);
    if (!firstError_.empty()) previous_->add(JLog::ERROR, firstError_);
    previous_->more_ += more_;
}

void ConvertLog::Capture::add(int level, const std::string& text) {
    // Later errors fall through and are kept as notes.
    if (level >= JLog::ERROR && firstError_.empty()) {
        firstError_ = text;
        return;
    }
    if (notes_.size() < kNotesPerJob) {
        notes_.push_back(text);
    } else {
        ++more_;
    }
}

std::string ConvertLog::Capture::firstError(const std::string& fallback) const {
    return firstError_.empty() ? fallback : firstError_;
}

void ConvertLog::note(const std::string& text) {
    if (tCapture != nullptr) tCapture->add(JLog::WARNING, text);
}

std::string ConvertLog::withoutContext(const std::string& text) {
    // Cuts at the last bar, so "a | b | c" becomes "a | b".
    const auto bar = text.rfind(" | ");
    return bar == std::string::npos ? text : text.substr(0, bar);
}
