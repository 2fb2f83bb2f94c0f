// Installs the crash handler with the log path of argv[1], then fails the way argv[2]
// names. The message boxes it would show are answered and noted, each as "title|text"
// and a zero byte, in the file named by TESSEL_CRASHPROBE_BOXES.

#include "App/App/CrashHandler.h"
#include "Lib/Exceptions.h"
#include "Lib/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <thread>

// Kept apart and out of line, so each one is a frame of its own in the report.
#if defined(__clang__)
#define PROBE_FRAME __attribute__((noinline))
#else
#define PROBE_FRAME __attribute__((noipa))
#endif

volatile int g_sink = 0;
constexpr rlim_t kStackLimit = 8 * 1024 * 1024;

namespace CrashProbe {

PROBE_FRAME int NullWrite(int value)
{
    volatile int *volatile target = nullptr;
    *target = value;
    return value;
}

PROBE_FRAME int Divide(int value)
{
    volatile int zero = 0;
    return value / zero;
}

PROBE_FRAME int CallNull(int value)
{
    int (*volatile function)(int) = nullptr;
    return function(value) + 1;
}

PROBE_FRAME int Recurse(int depth, int limit)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    if (depth == limit)
        return 0;
    return Recurse(depth + 1, limit) + frame[0];
}

PROBE_FRAME void Abort()
{
    std::abort();
}

PROBE_FRAME void Throw()
{
    throw TE::Base::CWorkError(std::wstring(L"probe failure"), __LINE__, __FILE__);
}

PROBE_FRAME int Run(const char *mode)
{
    int result = 0;
    if (!std::strcmp(mode, "segv"))
        result = NullWrite(1);
    else if (!std::strcmp(mode, "abort"))
        Abort();
    else if (!std::strcmp(mode, "divzero"))
        result = Divide(1);
    else if (!std::strcmp(mode, "nullcall"))
        result = CallNull(1);
    else if (!std::strcmp(mode, "overflow")) {
        // A stack without limit would eat memory before it overflows.
        struct rlimit limit;
        if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur > kStackLimit) {
            limit.rlim_cur = kStackLimit;
            setrlimit(RLIMIT_STACK, &limit);
        }
        result = Recurse(0, std::atoi("-1"));
    }
    else if (!std::strcmp(mode, "throw"))
        Throw();
    else if (!std::strcmp(mode, "thread"))
        std::thread([] { g_sink = NullWrite(2); }).join();
    else if (!std::strcmp(mode, "qfatal")) {
        qInstallMessageHandler(QuietMessageHandler);
        qWarning("probe warning");
        qFatal("probe fatal message %d", 7);
    }
    g_sink = result;
    return 0;
}

} // namespace CrashProbe

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    const QString boxes = qEnvironmentVariable("TESSEL_CRASHPROBE_BOXES");
    if (!boxes.isEmpty()) {
        TE::Base::SetMessageBoxAnswerer([boxes](const QString &title, const QString &text, int) {
            QFile file(boxes);
            if (file.open(QIODevice::Append))
                file.write((title + QLatin1Char('|') + text).toUtf8() + QByteArray(1, '\0'));
            return int(QMessageBox::Ok);
        });
    }
    InstallCrashHandler(QString::fromLocal8Bit(argv[1]).toStdWString());
    return CrashProbe::Run(argv[2]);
}
