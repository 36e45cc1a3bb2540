#include "engine/CrashReport.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "engine/JLog.h"

namespace {

struct CodeName {
    std::uint32_t code;
    const char* name;
};

const CodeName kCodeNames[] = {
    {0x80000001u, "GUARD PAGE"},           {0x80000002u, "DATATYPE MISALIGNMENT"},
    {0x80000003u, "BREAKPOINT"},           {0x80000004u, "SINGLE STEP"},
    {0xC0000005u, "ACCESS VIOLATION"},     {0xC0000006u, "IN PAGE ERROR"},
    {0xC000001Du, "ILLEGAL INSTRUCTION"},  {0xC0000025u, "NONCONTINUABLE EXCEPTION"},
    {0xC0000026u, "INVALID DISPOSITION"},  {0xC000008Cu, "ARRAY BOUNDS EXCEEDED"},
    {0xC000008Du, "FLT DENORMAL OPERAND"}, {0xC000008Eu, "FLT DIVIDE BY ZERO"},
    {0xC000008Fu, "FLT INEXACT RESULT"},   {0xC0000090u, "FLT INVALID OPERATION"},
    {0xC0000091u, "FLT OVERFLOW"},         {0xC0000092u, "FLT STACK CHECK"},
    {0xC0000093u, "FLT UNDERFLOW"},        {0xC0000094u, "INT DIVIDE BY ZERO"},
    {0xC0000095u, "INT OVERFLOW"},         {0xC0000096u, "PRIV INSTRUCTION"},
    {0xC00000FDu, "STACK OVERFLOW"},
};

const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr int kMaxFrames = 100;
constexpr std::size_t kMaxFrameBytes = 20;
const char kStars52[] = "****************************************************";
const char kStars60[] = "************************************************************";

// Formats into a stack buffer and writes it out with write(2): no allocation, no stdio locks.
class SafeWriter {
public:
    explicit SafeWriter(int fd) : fd_(fd) {}
    ~SafeWriter() { flush(); }
    SafeWriter& put(const char* text) {
        while (*text) putChar(*text++);
        return *this;
    }
    // Upper-case hexadecimal, at least minDigits digits, longer values written whole.
    SafeWriter& hex(std::uintptr_t value, int minDigits) {
        char digits[2 * sizeof(value)];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 15];
            value >>= 4;
        } while (value != 0);
        while (n < minDigits && n < static_cast<int>(sizeof(digits))) digits[n++] = '0';
        while (n > 0) putChar(digits[--n]);
        return *this;
    }
    // Decimal, right-aligned in width with blanks.
    SafeWriter& dec(int value, int width) {
        char digits[12];
        int n = 0;
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) digits[n++] = '-';
        for (int pad = width - n; pad > 0; --pad) putChar(' ');
        while (n > 0) putChar(digits[--n]);
        return *this;
    }
    void flush() {
        std::size_t done = 0;
        while (done < used_) {
            ssize_t w = ::write(fd_, buffer_ + done, used_ - done);
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        used_ = 0;
    }

private:
    void putChar(char c) {
        if (used_ == sizeof(buffer_)) flush();
        buffer_[used_++] = c;
    }
    int fd_;
    char buffer_[512];
    std::size_t used_ = 0;
};

// Copies memory that may be unmapped: the kernel reads it on our behalf through a pipe, and answers
// EFAULT instead of faulting. Stack frames reached by a walk are never trusted otherwise. Raw system
// calls, because a memory checker's wrapper of write() would object to reading foreign stack slots.
bool safeCopy(void* to, const void* from, std::size_t size) {
    static int probe[2] = {-1, -1};
    if (probe[0] < 0 && ::pipe2(probe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    if (::syscall(SYS_write, probe[1], from, size) != static_cast<long>(size)) return false;
    return ::syscall(SYS_read, probe[0], to, size) == static_cast<long>(size);
}

std::atomic<bool> gDumpInProgress{false};
std::atomic<long> gReporter{0};    // thread id of the thread writing the report, 0 = none
std::atomic<int> gReportDepth{0};  // nested faults inside this thread's own report
bool gInstalled = false;
std::uintptr_t gStackLow = 0;  // lowest address of the installing thread's stack
alignas(16) char gAltStack[64 * 1024];

bool isStackOverflow(int signal, const siginfo_t* info) {
    if (signal != SIGSEGV || gStackLow == 0) return false;
    // The kernel places a guard gap below the stack; a fault in it, or in the last page of the stack,
    // is the stack running out.
    constexpr std::uintptr_t kZone = 256 * 1024;
    auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    return address + kZone >= gStackLow && address < gStackLow + 4096;
}

void faultContext(void* context, std::uintptr_t& pc, const void*& frame) {
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    frame = reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RBP]);
#elif defined(__i386__)
    pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
    frame = reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_EBP]);
#elif defined(__aarch64__)
    pc = static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
    frame = reinterpret_cast<const void*>(uc->uc_mcontext.regs[29]);
#else
    (void)uc;
    pc = 0;
    frame = nullptr;
#endif
}

void dieOf(int signal) {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    // A fault re-executes on return and now kills; a signal sent with kill() needs raising again.
    ::raise(signal);
}

void onFault(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const long self = static_cast<long>(::syscall(SYS_gettid));
    long expected = 0;
    if (!gReporter.compare_exchange_strong(expected, self) && expected != self) {
        // Another thread is writing the report and will end the process.
        for (;;) ::pause();
    }
    if (gReportDepth.fetch_add(1) >= 2) {
        dieOf(signal);
        return;
    }

    std::uintptr_t pc = 0;
    const void* frame = nullptr;
    faultContext(context, pc, frame);
    const std::uint32_t code = VOK::faultCodeFor(signal, info->si_code, isStackOverflow(signal, info));

    // The logger's stream is not closed here (that would free memory); its data is flushed after every
    // message, and the rename below keeps the open handle pointing at the renamed file.
    const JLog* log = JLog::instance();
    const char* logName = log != nullptr ? log->fileName().c_str() : "run.log";
    const char* crashName = log != nullptr ? log->crashFileName().c_str() : "crash.log";
    int fd = ::open(logName, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        VOK::writeFaultReport(fd, code, pc, static_cast<std::uint32_t>(info->si_code), frame);
        ::close(fd);
        JLog::renameNoReplace(logName, crashName);
    }
    static const char kTerminating[] = "*** Terminating\n\n";
    ssize_t ignored = ::write(STDOUT_FILENO, kTerminating, sizeof(kTerminating) - 1);
    (void)ignored;
    errno = savedErrno;
    dieOf(signal);
}

}  // namespace

namespace VOK {

std::uint32_t faultCodeFor(int signal, int signalCode, bool stackOverflow) {
    switch (signal) {
        case SIGSEGV:
            return stackOverflow ? 0xC00000FDu : 0xC0000005u;
        case SIGBUS:
            // A mapped file that no longer backs the page is the in-page error; everything else on this
            // signal is an alignment fault.
            return (signalCode == BUS_ADRERR || signalCode == BUS_OBJERR) ? 0xC0000006u : 0x80000002u;
        case SIGILL:
            return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? 0xC0000096u : 0xC000001Du;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV:
                    return 0xC0000094u;
                case FPE_INTOVF:
                    return 0xC0000095u;
                case FPE_FLTDIV:
                    return 0xC000008Eu;
                case FPE_FLTOVF:
                    return 0xC0000091u;
                case FPE_FLTUND:
                    return 0xC0000093u;
                case FPE_FLTRES:
                    return 0xC000008Fu;
                case FPE_FLTSUB:
                    return 0xC000008Cu;
                default:
                    return 0xC0000090u;  // FPE_FLTINV and signals sent by another process
            }
        default:
            return 0;
    }
}

const char* faultCodeName(std::uint32_t code) {
    for (const CodeName& entry : kCodeNames) {
        if (entry.code == code) return entry.name;
    }
    return "(unknown)";
}

void writeFaultReport(int fd, std::uint32_t code, std::uintptr_t address, std::uint32_t flags,
                      const void* startFrame) {
    {
        SafeWriter out(fd);
        out.put("\n").put(kStars52).put("\n");
        out.put("*** A Programm Fault occured:\n");
        out.put("*** Error code ").hex(code, 8).put(": ").put(faultCodeName(code)).put("\n");
        out.put(kStars52).put("\n");
        out.put("***   Address: ").hex(address, 8).put("\n");
        out.put("***     Flags: ").hex(flags, 8).put("\n");
    }
    writeCallStack(fd, address, startFrame);
}

void writeCallStack(int fd, std::uintptr_t faultAddress, const void* startFrame) {
    SafeWriter out(fd);
    if (gDumpInProgress.exchange(true)) {
        out.put("\n***\n*** Recursive Stack Dump skipped\n***\n");
        return;
    }
    out.put(kStars52).put("\n*** CallStack:\n").put(kStars52).put("\n");
    const bool fromFault = startFrame != nullptr;
    if (fromFault) out.put("\n  Fault Occured At $ADDRESS:").hex(faultAddress, 8).put("\n");

    // A frame starts with the saved frame pointer of its caller, then the return address; the bytes
    // after those two words are the caller's outgoing arguments.
    struct FrameHead {
        std::uintptr_t next;
        std::uintptr_t returnAddress;
    };
    auto frame = reinterpret_cast<std::uintptr_t>(fromFault ? startFrame : __builtin_frame_address(0));
    for (int i = 0; frame != 0 && i < kMaxFrames; ++i) {
        FrameHead head;
        if (frame % alignof(FrameHead) != 0 ||
            !safeCopy(&head, reinterpret_cast<const void*>(frame), sizeof(head))) {
            break;
        }
        const std::uintptr_t argsStart = frame + sizeof(head);
        std::size_t count = head.next > argsStart ? head.next - argsStart : 0;
        if (count > kMaxFrameBytes) count = kMaxFrameBytes;
        unsigned char bytes[kMaxFrameBytes];
        if (!safeCopy(bytes, reinterpret_cast<const void*>(argsStart), count)) count = 0;
        out.put("         with ");
        for (std::size_t b = 0; b < count; ++b) out.hex(bytes[b], 2).put(" ");
        out.put("\n\n");
        if (i == 1 && !fromFault) out.put(kStars52).put("\n         Fault Occured Here:\n");
        out.put("*** ").dec(i, 2).put(" called from $ADDRESS:").hex(head.returnAddress, 8).put("\n");
        if (head.returnAddress == 0) break;
        // Frames of callers lie above their callees; anything else is a broken chain.
        if (head.next <= frame) break;
        frame = head.next;
    }
    out.put(kStars60).put("\n\n");
    out.flush();
    gDumpInProgress = false;
}

bool installCrashHandler() {
    if (gInstalled) return true;
    gInstalled = true;

    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* low = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attr, &low, &size) == 0) gStackLow = reinterpret_cast<std::uintptr_t>(low);
        pthread_attr_destroy(&attr);
    }
    stack_t alt;
    std::memset(&alt, 0, sizeof(alt));
    alt.ss_sp = gAltStack;
    alt.ss_size = sizeof(gAltStack);
    ::sigaltstack(&alt, nullptr);
    // Open the probe pipe of the stack walk now rather than inside the handler.
    unsigned char probe = 0;
    safeCopy(&probe, &probe, 1);

    bool ok = true;
    for (int signal : kFaultSignals) {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_sigaction = onFault;
        sigemptyset(&action.sa_mask);
        // SA_NODEFER lets a fault inside the report re-enter and mark the skipped stack dump.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        if (::sigaction(signal, &action, nullptr) != 0) ok = false;
    }
    return ok;
}

}  // namespace VOK
