#pragma once
// Which processes a test started still run: a test that stops or times out a command
// checks that nothing it started is left behind.

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <csignal>
#include <unistd.h>

namespace TaskTest {

// Whether a process of that id still runs (a zombie has ended).
inline bool ProcessRuns(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

// The processes this test started that still run.
inline QList<qint64> RunningChildren()
{
    QList<qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == qint64(::getpid()) && fields.at(0) != "Z")
            children << pid;
    }
    return children;
}

} // namespace TaskTest
