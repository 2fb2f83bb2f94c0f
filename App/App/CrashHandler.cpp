#include "App/App/CrashHandler.h"

namespace CrashHandler {

namespace {
QString &logFile()
{
    static QString path;
    return path;
}
} // namespace

void SetLogFile(const QString &path)
{
    logFile() = path;
}

QString LogFile()
{
    return logFile();
}

void Install() {}

} // namespace CrashHandler
