// Test helper: starts the log, installs the crash handler and then takes the fault named by its one
// argument, so that tests can read the crash report the handler leaves behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/CrashReport.h"
#include "engine/JLog.h"

namespace {

// The faults are taken on purpose: the sanitizers must let them through to the handler.
#define FAULTING __attribute__((noinline, no_sanitize("address", "undefined")))

volatile int gZero = 0;
int* volatile gNull = nullptr;

// Each faulting function makes a call first: the compiler gives leaf functions no frame of their own,
// and the report should show the faulting function's caller.
// clang has no "noipa"; a function it neither inlines nor optimises is as opaque to its callers.
#if defined(__clang__)
#define OPAQUE __attribute__((noinline, optnone))
#else
#define OPAQUE __attribute__((noipa))
#endif
OPAQUE void touch(int value = 0) { asm volatile("" ::"r"(value) : "memory"); }

FAULTING void writeThroughNull() {
    touch();
    *gNull = 1;
}

FAULTING int divideByZero() {
    touch();
    int quotient = 10 / gZero;
    touch(quotient);
    return quotient;
}

FAULTING void illegalInstruction() {
    touch();
    __builtin_trap();
}

FAULTING void readPastMappedFile() {
    // A mapped page whose file has been truncated away gives SIGBUS.
    int fd = ::open("mapped.bin", O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, 4096) != 0) return;
    auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    if (page == MAP_FAILED || ::ftruncate(fd, 0) != 0) return;
    (void)page[0];
}

#pragma GCC diagnostic ignored "-Winfinite-recursion"
FAULTING int recurseForever(int depth) {
    volatile char block[1024];
    block[0] = static_cast<char>(depth);
    return recurseForever(depth + 1) + block[0];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string fault = argc > 1 ? argv[1] : "";
    VOK::initJLog(JLog::VERBOSE, "Crash helper");
    VOK::log().info("Before the fault");
    VOK::installCrashHandler();
    if (fault == "segv") writeThroughNull();
    if (fault == "fpe") std::printf("%d\n", divideByZero());
    if (fault == "ill") illegalInstruction();
    if (fault == "bus") readPastMappedFile();
    if (fault == "stack") std::printf("%d\n", recurseForever(0));
    if (fault == "kill") ::raise(SIGSEGV);
    return 3;  // the fault did not happen
}
