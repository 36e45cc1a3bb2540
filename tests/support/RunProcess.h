// RunProcess: starts a program in a given working folder, waits for it with a time limit and reports
// how it ended and what it printed. Used by the tests that run the real executable.
// Errors: a program that cannot be started ends with exit code 127; one that overruns is killed.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;     // the terminating signal, 0 for a normal exit
    bool timedOut = false;
    std::string output;  // standard output and standard error, interleaved
};

// started, when given, learns the child's process id as soon as it runs (to signal it from another
// thread while this call waits).
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir, int timeoutSeconds = 30,
                         const std::function<void(pid_t)>& started = {});

// Sets an environment variable (or removes it, for no value) for the lifetime of the object; the
// programs started in between inherit it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};
