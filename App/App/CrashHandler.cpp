#include "App/App/CrashHandler.h"

#include "Lib/Exceptions.h"
#include "Lib/MessageBox.h"
#include "Lib/StringConv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

namespace {

constexpr char kVersion[] = "1.0";
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kMaxModules = 1024;
constexpr int kMaxFrames = 128;
constexpr size_t kMaxSymbol = 2000;
// Big enough for the message box that the handler may show on it.
constexpr size_t kAltStackSize = size_t(1) << 20;
// A fault this close to the stack pointer is the stack running out.
constexpr uintptr_t kStackFaultReach = 64 * 1024;

// What the handler needs, prepared at install time so that the handler itself allocates
// as little as it can. Never freed: a fault during exit still finds it.
struct CrashState
{
    std::wstring logPath;
    std::string logPathBytes;
    std::string exeName;
    std::string buildText;
    long gmtOffset = 0;
    char *demangleBuffer = nullptr;
    size_t demangleSize = 0;
    std::terminate_handler previousTerminate = nullptr;
};

CrashState *g_state = nullptr;
// The last fatal Qt message, quoted by the report of the abort that follows it.
char g_fatalMessage[1024];
// Thread id of the thread writing a report, 0 while none is.
std::atomic<long> g_reportingThread{0};
void *g_frames[kMaxFrames];

long CurrentThreadId()
{
    return long(syscall(SYS_gettid));
}

// One step of the report: opens the log for appending, writes with write(2) from a
// fixed buffer and closes it again, so what is written survives a second fault.
class CLogStep
{
public:
    CLogStep()
    {
        if (g_state && !g_state->logPathBytes.empty())
            m_fd = ::open(g_state->logPathBytes.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    ~CLogStep()
    {
        Flush();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CLogStep(const CLogStep &) = delete;
    CLogStep &operator=(const CLogStep &) = delete;

    CLogStep &Append(const char *text, size_t size)
    {
        while (size > 0) {
            if (m_size == sizeof m_buffer)
                Flush();
            const size_t part = std::min(size, sizeof m_buffer - m_size);
            std::memcpy(m_buffer + m_size, text, part);
            m_size += part;
            text += part;
            size -= part;
        }
        return *this;
    }
    CLogStep &operator<<(const char *text) { return Append(text, std::strlen(text)); }
    CLogStep &operator<<(const std::string &text) { return Append(text.data(), text.size()); }

    // "0x" and lowercase digits without leading zeros.
    CLogStep &Hex(uintptr_t value)
    {
        char digits[2 + 2 * sizeof value];
        size_t at = sizeof digits;
        do {
            digits[--at] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value);
        digits[--at] = 'x';
        digits[--at] = '0';
        return Append(digits + at, sizeof digits - at);
    }

    CLogStep &TwoDigits(int value)
    {
        const char digits[2] = {char('0' + value / 10 % 10), char('0' + value % 10)};
        return Append(digits, 2);
    }

private:
    void Flush()
    {
        const char *from = m_buffer;
        while (m_fd >= 0 && m_size > 0) {
            const ssize_t written = ::write(m_fd, from, m_size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            from += written;
            m_size -= size_t(written);
        }
        m_size = 0;
    }

    int m_fd = -1;
    char m_buffer[1024];
    size_t m_size = 0;
};

// Local time as "dd.MM.yy--hh:mm". localtime_r may lock, so a signal handler works from
// the offset to UTC noted at install time.
void AppendTime(CLogStep &log, bool inSignal)
{
    const time_t now = time(nullptr);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    struct tm local;
    if (!inSignal && localtime_r(&now, &local)) {
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
    } else {
        const long long seconds = (long long)now + (g_state ? g_state->gmtOffset : 0);
        long long days = seconds / 86400;
        long long rest = seconds % 86400;
        if (rest < 0) {
            rest += 86400;
            --days;
        }
        hour = int(rest / 3600);
        minute = int(rest / 60 % 60);
        // Civil date from days since 1970-01-01 (proleptic Gregorian).
        const long long z = days + 719468;
        const long long era = (z >= 0 ? z : z - 146096) / 146097;
        const long long doe = z - era * 146097;
        const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const long long mp = (5 * doy + 2) / 153;
        day = int(doy - (153 * mp + 2) / 5 + 1);
        month = int(mp < 10 ? mp + 3 : mp - 9);
        year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    }
    log.TwoDigits(day) << ".";
    log.TwoDigits(month) << ".";
    log.TwoDigits(year % 100) << "--";
    log.TwoDigits(hour) << ":";
    log.TwoDigits(minute);
}

struct ModuleInfo
{
    const char *name = ""; // file name only; empty when it cannot be read
    uintptr_t start = 0;
    uintptr_t end = 0;
};

ModuleInfo DescribeModule(const dl_phdr_info *info, int index)
{
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        low = std::min<uintptr_t>(low, header.p_vaddr);
        high = std::max<uintptr_t>(high, header.p_vaddr + header.p_memsz);
    }
    if (low > high)
        low = high = 0;
    ModuleInfo module;
    const char *path = info->dlpi_name ? info->dlpi_name : "";
    const char *slash = std::strrchr(path, '/');
    module.name = slash ? slash + 1 : path;
    // The loader lists the program itself first, without a name.
    if (!*module.name && index == 0 && g_state)
        module.name = g_state->exeName.c_str();
    module.start = info->dlpi_addr + low;
    module.end = info->dlpi_addr + high;
    return module;
}

// Calls visit(const ModuleInfo &) for each loaded module until it returns false.
template<typename Visit>
void ForEachModule(Visit visit)
{
    struct Walk
    {
        Visit *visit;
        int index;
    } walk{&visit, 0};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            auto *walk = static_cast<Walk *>(data);
            if (walk->index >= kMaxModules)
                return 1;
            const ModuleInfo module = DescribeModule(info, walk->index++);
            return (*walk->visit)(module) ? 0 : 1;
        },
        &walk);
}

bool FindModule(uintptr_t address, ModuleInfo *found)
{
    bool hit = false;
    ForEachModule([&](const ModuleInfo &module) {
        if (module.start <= address && address <= module.end) {
            *found = module;
            hit = true;
        }
        return !hit;
    });
    return hit;
}

// "name ; " or nothing when the name cannot be read.
void AppendModuleName(CLogStep &log, const ModuleInfo &module)
{
    if (*module.name)
        log << module.name << " ; ";
}

// The fault kind named after its nearest Windows exception code; null for a signal that
// some process sent (abort, kill), which counts as a program exception.
const char *FaultName(int signal, const siginfo_t *info, uintptr_t stackPointer)
{
    if (!info || info->si_code <= 0)
        return nullptr;
    switch (signal) {
    case SIGSEGV: {
        const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
        if (stackPointer && address + kStackFaultReach >= stackPointer
            && address <= stackPointer + kStackFaultReach)
            return "EXCEPTION_STACK_OVERFLOW";
        return "EXCEPTION_ACCESS_VIOLATION";
    }
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? "EXCEPTION_DATATYPE_MISALIGNMENT"
                                           : "EXCEPTION_IN_PAGE_ERROR";
    case SIGILL:
        return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG
                   ? "EXCEPTION_PRIV_INSTRUCTION"
                   : "EXCEPTION_ILLEGAL_INSTRUCTION";
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
        case FPE_INTOVF: return "EXCEPTION_INT_OVERFLOW";
        case FPE_FLTDIV: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
        case FPE_FLTOVF: return "EXCEPTION_FLT_OVERFLOW";
        case FPE_FLTUND: return "EXCEPTION_FLT_UNDERFLOW";
        case FPE_FLTRES: return "EXCEPTION_FLT_INEXACT_RESULT";
        case FPE_FLTSUB: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
        default: return "EXCEPTION_FLT_INVALID_OPERATION";
        }
    case SIGTRAP:
        return info->si_code == TRAP_TRACE ? "EXCEPTION_SINGLE_STEP" : "EXCEPTION_BREAKPOINT";
    default:
        return nullptr;
    }
}

uintptr_t ContextPc(const ucontext_t *context)
{
#if defined(__x86_64__)
    return uintptr_t(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return uintptr_t(context->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return uintptr_t(context->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

uintptr_t ContextSp(const ucontext_t *context)
{
#if defined(__x86_64__)
    return uintptr_t(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    return uintptr_t(context->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    return uintptr_t(context->uc_mcontext.sp);
#else
    (void)context;
    return 0;
#endif
}

// The demangled name of the symbol at address, or nothing when none is found.
// dladdr and the demangler are not async-signal-safe: they come after the rest is written.
void AppendSymbol(CLogStep &log, uintptr_t address)
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(address), &info) || !info.dli_sname)
        return;
    const char *name = info.dli_sname;
    int status = -1;
    char *demangled = abi::__cxa_demangle(name, g_state->demangleBuffer, &g_state->demangleSize, &status);
    if (status == 0 && demangled) {
        g_state->demangleBuffer = demangled;
        name = demangled;
    }
    log.Append(name, std::min(std::strlen(name), kMaxSymbol));
}

// The stack from the fault on: faultAddress is the faulting instruction (exact) or the
// return address into the code that reached std::terminate. trampoline, when known, is
// where the signal handler returns to; the frames up to it are the handler's own.
void WriteStack(uintptr_t faultAddress, bool exactFirst, uintptr_t trampoline)
{
    const int count = backtrace(g_frames, kMaxFrames);
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i) {
        if (reinterpret_cast<uintptr_t>(g_frames[i]) == faultAddress)
            first = i;
    }
    // A fault outside any code (a jump to a bad address) leaves no frame to find: name
    // the address, then whatever lies beyond the handler.
    bool named = false;
    if (first < 0) {
        first = 0;
        for (int i = 0; i < count && trampoline; ++i) {
            if (reinterpret_cast<uintptr_t>(g_frames[i]) == trampoline)
                first = i + 1;
        }
        named = true;
    }
    auto writeFrame = [](CLogStep &log, uintptr_t pc, uintptr_t lookup) {
        ModuleInfo module;
        FindModule(lookup, &module);
        log << "stack record:: ";
        AppendSymbol(log, lookup);
        log << " ;; module -- " << module.name << "  ; ";
        log.Hex(pc) << "\n";
    };
    CLogStep log;
    log << "\nBEGIN UNWINDE STACK\n";
    if (named)
        writeFrame(log, faultAddress, faultAddress);
    for (int i = first; i < count; ++i) {
        const uintptr_t pc = reinterpret_cast<uintptr_t>(g_frames[i]);
        if (!pc)
            continue;
        // A return address may already lie past the end of a call that never returns.
        writeFrame(log, pc, (i == first && exactFirst && !named) ? pc : pc - 1);
    }
    log << "\nEND UNWINDE STACK\n";
}

void WriteReport(uintptr_t address,
                 bool exactAddress,
                 uintptr_t trampoline,
                 const char *fault,
                 const std::string *exceptionText,
                 bool inSignal)
{
    {
        CLogStep log;
        log << "\n\n";
        AppendTime(log, inSignal);
        log << "\ncrash on address :: ";
        log.Hex(address) << "\n";
    }
    {
        CLogStep log;
        log << "Program build version in " << (g_state ? g_state->buildText.c_str() : "") << "\n";
    }
    {
        ModuleInfo module;
        const bool found = FindModule(address, &module);
        CLogStep log;
        log << "Crash in ";
        if (found) {
            log << "Module name:: ";
            AppendModuleName(log, module);
            log << " Offset ";
            log.Hex(address - module.start);
        }
        log << "\n";
    }
    {
        CLogStep log;
        log << "Modules ::\n";
        ForEachModule([&](const ModuleInfo &module) {
            log << "Module name:: ";
            AppendModuleName(log, module);
            log << "Start Addr :: ";
            log.Hex(module.start) << "; End Addr ";
            log.Hex(module.end) << ";\n";
            return true;
        });
    }
    {
        CLogStep log;
        log << "\n\n!!" << (fault ? fault : "USER EXEPTION") << "!!\n\n";
    }
    WriteStack(address, exactAddress, trampoline);
    if (g_fatalMessage[0]) {
        CLogStep log;
        log << "\nFatal message: " << g_fatalMessage << "\n";
    }
    // Written before any box is shown: a box may never come back.
    if (exceptionText) {
        CLogStep log;
        log << "\nException: " << *exceptionText << "\n";
    }
}

// Boxes are the very last step. ShowMessage answers by itself without a screen (and lets
// tests answer); widgets live on the GUI thread only, so a fault elsewhere is only logged.
void ShowCrashBoxes(const std::wstring *exceptionText)
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (QThread::currentThread() != app->thread())
            return;
    }
    TE::Base::ShowMessage(nullptr,
                          QMessageBox::NoIcon,
                          QStringLiteral("Crash"),
                          QStringLiteral("CRASH\r\nUnhandled Exception"),
                          QMessageBox::Ok,
                          QMessageBox::Ok);
    if (exceptionText) {
        TE::Base::ShowMessage(nullptr,
                              QMessageBox::NoIcon,
                              QStringLiteral("Exception"),
                              QString::fromStdWString(*exceptionText),
                              QMessageBox::Ok,
                              QMessageBox::Ok);
    }
}

// Lets the signal take its default course: the process ends showing that signal.
[[noreturn]] void DieOf(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Returns when this thread is to write the report. A second fault on the reporting thread
// ends the process at once; a fault on another thread waits for the report to finish.
void ClaimReport(int signal)
{
    const long self = CurrentThreadId();
    long owner = 0;
    if (g_reportingThread.compare_exchange_strong(owner, self))
        return;
    if (owner == self)
        DieOf(signal);
    for (;;)
        pause();
}

void OnFaultSignal(int signal, siginfo_t *info, void *context)
{
    ClaimReport(signal);
    const auto *ucontext = static_cast<const ucontext_t *>(context);
    uintptr_t address = ucontext ? ContextPc(ucontext) : 0;
    if (!ucontext && info)
        address = reinterpret_cast<uintptr_t>(info->si_addr);
    const char *fault = FaultName(signal, info, ucontext ? ContextSp(ucontext) : 0);
    const auto trampoline = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    WriteReport(address, true, trampoline, fault, nullptr, true);
    ShowCrashBoxes(nullptr);
    DieOf(signal);
}

[[noreturn]] void OnTerminate()
{
    // Inside the runtime's terminate path: the counterpart of the address that raised a
    // program exception.
    const uintptr_t address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    ClaimReport(SIGABRT);
    std::wstring text;
    bool ours = false;
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const TE::Base::CException &error) {
            text = error.GetText();
            ours = true;
        } catch (...) {
        }
    }
    const std::string bytes = ours ? TE::Base::WStringToString(text) : std::string();
    WriteReport(address, false, 0, nullptr, ours ? &bytes : nullptr, false);
    ShowCrashBoxes(ours ? &text : nullptr);
    // The runtime's own last words on stderr; its abort finds the report written and
    // passes SIGABRT through.
    if (g_state->previousTerminate)
        g_state->previousTerminate();
    DieOf(SIGABRT);
}

// The main thread gets a stack of its own for the handler, so a stack overflow is
// reported too. Other threads report on their own stacks.
void InstallAltStack()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)
        && current.ss_size >= kAltStackSize)
        return;
    // Lives as long as the thread may fault: the whole run.
    alignas(16) static char memory[kAltStackSize];
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    sigaltstack(&stack, nullptr);
}

std::string ExecutableName()
{
    char path[4096];
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return {};
    path[size] = '\0';
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

const char *GetBuildText()
{
    static const std::string text = [] {
        // __DATE__ reads "Mmm dd yyyy", __TIME__ "hh:mm:ss".
        static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
        const char *date = __DATE__;
        int month = 1;
        for (int i = 0; i < 12; ++i) {
            if (std::strncmp(months + 3 * i, date, 3) == 0)
                month = i + 1;
        }
        char text[64];
        std::snprintf(text, sizeof text, "%s -- %c%c-%02d-%.4s:%.5s", kVersion,
                      date[4] == ' ' ? '0' : date[4], date[5], month, date + 7, __TIME__);
        return std::string(text);
    }();
    return text.c_str();
}

void QuietMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg)
        return;
    const QByteArray text = message.toLocal8Bit();
    std::strncpy(g_fatalMessage, text.constData(), sizeof g_fatalMessage - 1);
    g_fatalMessage[sizeof g_fatalMessage - 1] = '\0';
    std::fprintf(stderr, "%s\n", text.constData());
}

std::wstring GetCrashLogPath()
{
    return g_state ? g_state->logPath : std::wstring();
}

void InstallCrashHandler(const std::wstring &logPath)
{
    if (!g_state) {
        g_state = new CrashState;
        g_state->demangleSize = 4096;
        g_state->demangleBuffer = static_cast<char *>(std::malloc(g_state->demangleSize));
    }
    const QString path = QString::fromStdWString(logPath);
    if (!path.isEmpty())
        QDir().mkpath(QFileInfo(path).absolutePath());
    g_state->logPath = logPath;
    g_state->logPathBytes = QFile::encodeName(path).toStdString();
    g_state->exeName = ExecutableName();
    g_state->buildText = GetBuildText();
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local))
        g_state->gmtOffset = local.tm_gmtoff;

    // The first backtrace loads the unwinder; that must not happen inside the handler.
    backtrace(g_frames, kMaxFrames);

    InstallAltStack();
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFaultSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kFaultSignals)
        sigaction(signal, &action, nullptr);

    const std::terminate_handler previous = std::set_terminate(OnTerminate);
    if (previous != OnTerminate)
        g_state->previousTerminate = previous;
}
