#pragma once
// php-cli as the oracle of the statement checker's tests and benchmark: which files
// "php -l" rejects, eight at a time.

#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>

namespace PhpOracle {

// The paths that php -l rejects.
inline QSet<QString> Rejected(const QStringList &paths)
{
    QProcess sh;
    sh.start(QStringLiteral("sh"),
             {QStringLiteral("-c"),
              QStringLiteral("xargs -d '\\n' -P8 -n1 sh -c 'php -l \"$0\" >/dev/null 2>&1 || echo \"$0\"'")});
    if (!sh.waitForStarted())
        return {};
    sh.write(paths.join(QLatin1Char('\n')).toUtf8() + '\n');
    sh.closeWriteChannel();
    sh.waitForFinished(-1);
    QSet<QString> rejected;
    for (const QByteArray &line : sh.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            rejected.insert(QString::fromUtf8(line));
    }
    return rejected;
}

} // namespace PhpOracle
