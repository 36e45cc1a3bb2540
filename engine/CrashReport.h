// CrashReport: the fault hook. A process that takes SIGSEGV, SIGBUS, SIGILL or SIGFPE appends a crash
// report to the log file (fault code and name, faulting address, flags, and a call stack from our own
// frame-pointer walk), renames the log to "crash.log" (never replacing an existing one), prints
// "*** Terminating" and then dies of the same signal with its default action.
// Fault codes use the Windows exception numbering so that reports read the same on every platform; the
// "Flags" field carries the signal's si_code (SEGV_MAPERR, FPE_INTDIV, ...), the detail POSIX offers.
// The handler only calls async-signal-safe services (open/write/close/link, no allocation, no locks) and
// runs on an alternate signal stack of the installing thread, so a stack overflow there is reported too.
// Threading: install from the main thread; a fault on any thread is reported, one report per process.
#pragma once

#include <cstdint>

namespace VOK {

// Windows-style exception code for a signal and its si_code. stackOverflow marks a SIGSEGV whose address
// lies at the end of the stack. Signals other than the four handled ones give 0.
std::uint32_t faultCodeFor(int signal, int signalCode, bool stackOverflow = false);

// "ACCESS VIOLATION", "INT DIVIDE BY ZERO", ... for a code of the table, else "(unknown)".
const char* faultCodeName(std::uint32_t code);

// Writes the report that follows the fault to fd: banner, code and name, address, flags, then the call
// stack from startFrame (a frame-pointer value; null walks from the caller's own frame).
void writeFaultReport(int fd, std::uint32_t code, std::uintptr_t address, std::uint32_t flags,
                      const void* startFrame);

// The call-stack part alone. Stops at 100 frames, at a null or zero return address, and at a frame that
// is misaligned, unreadable, or not above the previous one.
void writeCallStack(int fd, std::uintptr_t faultAddress, const void* startFrame);

// Installs the handler for the four fault signals; later calls do nothing. Returns false when the system
// refused a handler (nothing is reported then for that signal).
bool installCrashHandler();

}  // namespace VOK
