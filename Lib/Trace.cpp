/*
 * Appends each line to a file by opening and closing it under one mutex, and does nothing while no
 * path is set.
 */
#include "Lib/Trace.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace TE {
namespace Base {

namespace {
QString tracePath()
{
    // Read once: later changes to the environment go unseen.
    static const QString path = qEnvironmentVariable("TESSEL_TRACE_FILE");
    return path;
}
} // namespace

bool TraceEnabled()
{
    return !tracePath().isEmpty();
}

void Trace(const QString &line)
{
    if (!TraceEnabled())
        return;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QFile file(tracePath());
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

} // namespace Base
} // namespace TE
