#pragma once
// Writes a report into the crash log when the program crashes.

#include <QString>

namespace CrashHandler {

void SetLogFile(const QString &path);
QString LogFile();
void Install();

} // namespace CrashHandler
