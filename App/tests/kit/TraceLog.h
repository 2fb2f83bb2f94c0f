#pragma once
// The lifecycle log of an in-process test: made in a folder of its own and named in
// TESSEL_TRACE_FILE before the kit starts, then read in pieces, the lines that start with
// one prefix since the last reading.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CTraceLog
{
public:
    CTraceLog()
    {
        if (m_dir.isValid()) {
            m_sPath = m_dir.filePath(QStringLiteral("trace.txt"));
            qputenv("TESSEL_TRACE_FILE", m_sPath.toUtf8());
        }
    }

    bool IsValid() const { return !m_sPath.isEmpty(); }

    // The lines written since the last call that start with prefix, the prefix cut off.
    QStringList Fresh(const QString &prefix)
    {
        QFile file(m_sPath);
        const QStringList lines = file.open(QIODevice::ReadOnly)
                                      ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      : QStringList();
        QStringList fresh;
        for (int i = m_nSeen; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(prefix))
                fresh << lines.at(i).mid(prefix.size());
        }
        m_nSeen = lines.size();
        return fresh;
    }

private:
    QTemporaryDir m_dir;
    QString m_sPath;
    int m_nSeen = 0;
};
