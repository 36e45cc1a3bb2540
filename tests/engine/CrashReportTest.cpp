/*
 * Checks how a signal becomes a fault code with a name, and how the fault report and call stack
 * are written. The writers take a raw file descriptor, so capture() hands them a temporary file
 * and returns its content as a string. Most stack tests build a FakeStack, whose linked frame
 * records give the walker known addresses and argument bytes, or links that are broken on purpose.
 * The last test walks the real stack of the running test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/CrashReport.h"

namespace {

struct CodeCase {
    const char* name;
    int signal;
    int signalCode;
    // Tells apart two faults that arrive with the same signal and signal code: SegvMapErr and
    // SegvStack differ only here.
    bool stackOverflow;
    std::uint32_t code;
    const char* codeName;
};

// Makes a failing case show its name rather than the bytes of the struct.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class FaultCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FaultCodes, MapSignalToCodeAndName) {
    const CodeCase& c = GetParam();
    std::uint32_t code = VOK::faultCodeFor(c.signal, c.signalCode, c.stackOverflow);
    EXPECT_EQ(code, c.code);
    EXPECT_STREQ(VOK::faultCodeName(code), c.codeName);
}

// For SIGBUS only BUS_ADRERR gives the in-page error; a signal sent by a process (SI_USER) is
// reported as misalignment. A signal outside the fault set gives code 0, which still has a
// printable name.
INSTANTIATE_TEST_SUITE_P(
    Table, FaultCodes,
    ::testing::Values(CodeCase{"SegvMapErr", SIGSEGV, SEGV_MAPERR, false, 0xC0000005u, "ACCESS VIOLATION"},
                      CodeCase{"SegvAccErr", SIGSEGV, SEGV_ACCERR, false, 0xC0000005u, "ACCESS VIOLATION"},
                      CodeCase{"SegvStack", SIGSEGV, SEGV_MAPERR, true, 0xC00000FDu, "STACK OVERFLOW"},
                      CodeCase{"BusAlign", SIGBUS, BUS_ADRALN, false, 0x80000002u, "DATATYPE MISALIGNMENT"},
                      CodeCase{"BusSent", SIGBUS, SI_USER, false, 0x80000002u, "DATATYPE MISALIGNMENT"},
                      CodeCase{"BusMappedFile", SIGBUS, BUS_ADRERR, false, 0xC0000006u, "IN PAGE ERROR"},
                      CodeCase{"IllOpcode", SIGILL, ILL_ILLOPC, false, 0xC000001Du, "ILLEGAL INSTRUCTION"},
                      CodeCase{"IllPrivileged", SIGILL, ILL_PRVOPC, false, 0xC0000096u, "PRIV INSTRUCTION"},
                      CodeCase{"FpeIntDiv", SIGFPE, FPE_INTDIV, false, 0xC0000094u, "INT DIVIDE BY ZERO"},
                      CodeCase{"FpeIntOvf", SIGFPE, FPE_INTOVF, false, 0xC0000095u, "INT OVERFLOW"},
                      CodeCase{"FpeFltDiv", SIGFPE, FPE_FLTDIV, false, 0xC000008Eu, "FLT DIVIDE BY ZERO"},
                      CodeCase{"FpeFltInv", SIGFPE, FPE_FLTINV, false, 0xC0000090u, "FLT INVALID OPERATION"},
                      CodeCase{"OtherSignal", SIGTERM, 0, false, 0u, "(unknown)"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Captures what a writer function sends to a file descriptor.
template <typename Fn>
std::string capture(Fn&& fn) {
    // The writers need a real descriptor, which a string stream cannot offer; a tmpfile() has one
    // and is deleted when closed.
    std::FILE* file = std::tmpfile();
    fn(fileno(file));
    std::fflush(file);
    // The descriptor and the FILE share one file position, which the writer left at the end, so
    // reading without this would return nothing.
    std::rewind(file);
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) out.append(buffer, n);
    std::fclose(file);
    return out;
}

// A fake stack of frame records: saved frame pointer, return address, then argument bytes.
struct FakeStack {
    // Room for four frames of eight words each, so frame() takes indexes 0 to 3. The words start
    // as zero, and a frame that is never linked has a null next pointer.
    alignas(16) std::uintptr_t words[32] = {};
    std::uintptr_t* frame(int index) { return &words[index * 8]; }
    // Fills words 0 and 1 of the frame; argument bytes start at word 2.
    void link(int index, std::uintptr_t* next, std::uintptr_t returnAddress) {
        frame(index)[0] = reinterpret_cast<std::uintptr_t>(next);
        frame(index)[1] = returnAddress;
    }
};

const std::string kStars52(52, '*');
const std::string kStars60(60, '*');

TEST(CrashReport, WritesReportInItsExactFormat) {
    FakeStack stack;
    stack.link(0, stack.frame(1), 0x401A2B);
    stack.link(1, stack.frame(2), 0x401C00);
    stack.link(2, nullptr, 0x402000);
    auto* args = reinterpret_cast<unsigned char*>(&stack.frame(0)[2]);
    // Fills 24 bytes although the report shows 20 for a frame, so a writer that ran past its limit
    // would print 14 to 17 as well.
    for (int i = 0; i < 24; ++i) args[i] = static_cast<unsigned char>(i);
    std::string argsText;
    // Two hex digits, a space and the terminating null.
    char hex[4];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(hex, sizeof(hex), "%02X ", i);
        argsText += hex;
    }
    // Frame 2 ends the chain: its arguments run to the null next frame, so none are shown.
    std::string expected = "\n" + kStars52 + "\n" +
                           "*** A Programm Fault occured:\n"
                           "*** Error code C0000005: ACCESS VIOLATION\n" +
                           kStars52 + "\n" +
                           "***   Address: 0040BEEF\n"
                           "***     Flags: 00000001\n" +
                           kStars52 + "\n*** CallStack:\n" + kStars52 + "\n" +
                           "\n  Fault Occured At $ADDRESS:0040BEEF\n" + "         with " + argsText +
                           "\n\n***  0 called from $ADDRESS:00401A2B\n" + "         with " +
                           std::string("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ") +
                           "00 00 00 00 \n\n***  1 called from $ADDRESS:00401C00\n" +
                           "         with \n\n***  2 called from $ADDRESS:00402000\n" + kStars60 + "\n\n";
    EXPECT_EQ(capture([&](int fd) { VOK::writeFaultReport(fd, 0xC0000005u, 0x40BEEF, 1, stack.frame(0)); }),
              expected);
}

struct ChainCase {
    const char* name;
    int linesExpected;  // "called from" lines before the walk stops
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class BrokenChains : public ::testing::TestWithParam<ChainCase> {};

int calledFromLines(const std::string& text) {
    int count = 0;
    // The search goes on one character after each hit, so no line is counted twice.
    for (std::size_t at = text.find("called from"); at != std::string::npos;
         at = text.find("called from", at + 1))
        ++count;
    return count;
}

TEST_P(BrokenChains, StopWithoutFaulting) {
    FakeStack stack;
    const std::string which = GetParam().name;
    long page = ::sysconf(_SC_PAGESIZE);
    // Mapping a page and releasing it at once gives an aligned address that is no longer mapped,
    // for the Unmapped case.
    void* gone = ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(gone, MAP_FAILED);
    ::munmap(gone, static_cast<std::size_t>(page));
    // Frame 0 is sound in every case and only the link out of frame 1 is broken, so two lines are
    // expected: one for frame 0 and one for frame 1.
    stack.link(0, stack.frame(1), 0x1000);
    if (which == "Downward") stack.link(1, stack.frame(0), 0x2000);
    if (which == "SameFrame") stack.link(1, stack.frame(1), 0x2000);
    if (which == "Unmapped") stack.link(1, static_cast<std::uintptr_t*>(gone), 0x2000);
    if (which == "Misaligned")
        stack.link(1, reinterpret_cast<std::uintptr_t*>(reinterpret_cast<char*>(stack.frame(2)) + 3), 0x2000);
    // The next pointer is valid here, so the zero return address alone has to end the walk; it
    // still gets its own line.
    if (which == "ZeroReturn") stack.link(1, stack.frame(2), 0);
    // Frame 2 is a proper record, so a walker that accepted a bad link to it would print further
    // lines and fail the count.
    stack.link(2, stack.frame(3), 0x3000);
    std::string out = capture([&](int fd) { VOK::writeCallStack(fd, 0x10, stack.frame(0)); });
    EXPECT_EQ(calledFromLines(out), GetParam().linesExpected) << out;
    // 62 is the closing row of 60 stars plus two line breaks: the report must be finished properly
    // even when the walk stops early.
    EXPECT_EQ(out.substr(out.size() - 62), kStars60 + "\n\n");
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenChains,
                         ::testing::Values(ChainCase{"Downward", 2}, ChainCase{"SameFrame", 2},
                                           ChainCase{"Unmapped", 2}, ChainCase{"Misaligned", 2},
                                           ChainCase{"ZeroReturn", 2}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(CrashReport, UnreadableStartFrameWritesNoFrames) {
    // Address 8 cannot be read as a frame, so the walk ends before its first line, but the fault
    // address is still reported.
    std::string out = capture([](int fd) { VOK::writeCallStack(fd, 0x10, reinterpret_cast<void*>(0x8)); });
    EXPECT_EQ(calledFromLines(out), 0);
    EXPECT_NE(out.find("Fault Occured At $ADDRESS:00000010"), std::string::npos);
}

__attribute__((noinline)) std::string walkFromHere(int depth) {
    if (depth > 0) {
        std::string inner = walkFromHere(depth - 1);
        asm volatile("" ::: "memory");  // keeps the recursion a real call
        return inner;
    }
    // A null frame makes the writer start from its own place on the stack, and address 0 means
    // there is no fault address to print.
    return capture([](int fd) { VOK::writeCallStack(fd, 0, nullptr); });
}

TEST(CrashReport, WalksTheRealStackFromItsOwnFrame) {
    // Depth 3 runs down to 0, which puts four walkFromHere() frames on the stack.
    std::string out = walkFromHere(3);
    EXPECT_EQ(out.find(kStars52 + "\n*** CallStack:\n" + kStars52 + "\n"), 0u);
    EXPECT_EQ(out.find("Fault Occured At"), std::string::npos);
    // In this form the numbering starts at 1, not at 0 as in a report with a fault address.
    EXPECT_NE(out.find(kStars52 + "\n         Fault Occured Here:\n***  1 called from $ADDRESS:"),
              std::string::npos);
    // The capture lambda, four walkFromHere frames and the test body at least.
    EXPECT_GE(calledFromLines(out), 6) << out;
}

}  // namespace
