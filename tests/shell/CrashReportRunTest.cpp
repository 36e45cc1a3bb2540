// The crash handler in a process of its own: the helper faults, the test reads what is left on disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs the helper executable once per fault name in a fresh temporary folder and judges it from
// outside, by the signal that ended it, its output and the files it left. Each case pairs a fault
// with its expected signal and error line, and the parameterised test looks for the report's parts
// around them. A separate test puts a crash.log in the folder first and expects the new report in
// run.log instead.
struct FaultCase {
    const char* fault;
    int signal;
    const char* codeLine;
    bool faultInOwnCode;  // faults inside the C library start the walk from an arbitrary frame
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase; failures then show the fault name instead of raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.fault; }

class CrashRun : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CrashRun, LeavesCrashLogWithReportAndDiesOfTheSignal) {
    TempFolder dir;
    ProcessResult run = runProcess(CRASH_FAULTER_EXE, {GetParam().fault}, dir.path().string());
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, GetParam().signal) << run.output;
    EXPECT_NE(run.output.find("*** Terminating\n\n"), std::string::npos) << run.output;
    // Lines logged before the fault are expected in crash.log, so no run.log may be left beside
    // it.
    EXPECT_FALSE(std::filesystem::exists(dir / "run.log"));
    const std::string log = TempFolder::read(dir / "crash.log");
    const std::string stars(52, '*');
    // Position 0 matters: the title given to initJLog has to open the file, followed by a blank
    // line and the first bracketed entry.
    EXPECT_EQ(log.find("Crash helper\n\n["), 0u) << log;
    EXPECT_NE(log.find("Before the fault"), std::string::npos);
    EXPECT_NE(log.find("\n" + stars + "\n*** A Programm Fault occured:\n" + GetParam().codeLine + "\n" +
                       stars + "\n***   Address: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(stars + "\n*** CallStack:\n" + stars + "\n\n  Fault Occured At $ADDRESS:"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("***  0 called from $ADDRESS:"), std::string::npos) << log;
    if (GetParam().faultInOwnCode) {
        EXPECT_NE(log.find("***  1 called from $ADDRESS:"), std::string::npos) << log;
    }
    // The tail is 62 characters, a bar of 60 stars plus two newlines. This closing bar is longer
    // than the 52-star bars above.
    EXPECT_EQ(log.substr(log.size() - 62), std::string(60, '*') + "\n\n");
}

// "segv" and "stack" both die of SIGSEGV, so only the code line tells them apart: C0000005 for the
// null write, C00000FD for the exhausted stack.
INSTANTIATE_TEST_SUITE_P(
    Faults, CrashRun,
    ::testing::Values(FaultCase{"segv", SIGSEGV, "*** Error code C0000005: ACCESS VIOLATION", true},
                      FaultCase{"fpe", SIGFPE, "*** Error code C0000094: INT DIVIDE BY ZERO", true},
                      FaultCase{"ill", SIGILL, "*** Error code C000001D: ILLEGAL INSTRUCTION", true},
                      FaultCase{"bus", SIGBUS, "*** Error code C0000006: IN PAGE ERROR", true},
                      FaultCase{"stack", SIGSEGV, "*** Error code C00000FD: STACK OVERFLOW", true},
                      FaultCase{"kill", SIGSEGV, "*** Error code C0000005: ACCESS VIOLATION", false}),
    [](const auto& tc) { return std::string(tc.param.fault); });

TEST(CrashRunKeepsOldReport, ExistingCrashLogIsNotReplaced) {
    TempFolder dir;
    dir.write("crash.log", "earlier report");
    ProcessResult run = runProcess(CRASH_FAULTER_EXE, {"segv"}, dir.path().string());
    EXPECT_EQ(run.signal, SIGSEGV);
    EXPECT_EQ(TempFolder::read(dir / "crash.log"), "earlier report");
    EXPECT_NE(TempFolder::read(dir / "run.log").find("*** Error code C0000005: ACCESS VIOLATION"),
              std::string::npos);
}

}  // namespace
