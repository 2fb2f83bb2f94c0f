#pragma once
// xmllint as the oracle of a file's XML: whether it is well-formed, and what an XPath
// expression selects in it.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// True when xmllint reads the file as well-formed XML; report holds its complaint, or
// with an XPath what it selected.
inline bool xmlLint(const QString &path, QString &report, const QString &xpath = QString())
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty()) {
        report = QStringLiteral("xmllint is not installed");
        return false;
    }
    QStringList arguments;
    if (xpath.isEmpty())
        arguments << QStringLiteral("--noout");
    else
        arguments << QStringLiteral("--xpath") << xpath;
    arguments << path;
    QProcess run;
    run.start(tool, arguments);
    if (!run.waitForFinished(60000)) {
        report = QStringLiteral("xmllint did not finish");
        return false;
    }
    report = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}
