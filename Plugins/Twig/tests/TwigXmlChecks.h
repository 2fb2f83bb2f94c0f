#pragma once
// What the Twig tests ask of xmllint: the names the keyword file lists, and the
// "twigtemplate" element of a project file as canonical XML.

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

// xmllint's output for the arguments; empty with ok false when it fails.
inline QString XmlLint(const QStringList &arguments, bool *ok = nullptr)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    QProcess lint;
    if (!xmllint.isEmpty()) {
        lint.start(xmllint, arguments);
        lint.waitForFinished(30000);
    }
    const bool good = !xmllint.isEmpty() && lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
    if (ok)
        *ok = good;
    return good ? QString::fromUtf8(lint.readAllStandardOutput()) : QString::fromUtf8(lint.readAllStandardError());
}

// The names the keyword file lists under the element, in file order, as xmllint reads them.
inline QStringList DataNames(const QString &element)
{
    const QString file = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/TwigData/keywords.xml");
    const QString out = XmlLint({QStringLiteral("--xpath"), QStringLiteral("/root/%1/@name").arg(element), file});
    QStringList names;
    const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
    for (auto match = name.globalMatch(out); match.hasNext();)
        names << match.next().captured(1);
    return names;
}

// The "twigtemplate" element of a project file as canonical XML (attributes in order),
// the blank text between tags dropped: the project model indents the element its own way.
inline QString Element(const QString &projectFile)
{
    bool ok = false;
    const QString element
        = XmlLint({QStringLiteral("--xpath"), QStringLiteral("/project/twigtemplate"), projectFile}, &ok);
    if (!ok)
        return QStringLiteral("<none> ") + element;
    QTemporaryFile file;
    if (!file.open() || file.write(element.toUtf8()) < 0 || !file.flush())
        return QStringLiteral("<no temporary file>");
    const QString canonical = XmlLint({QStringLiteral("--c14n"), file.fileName()}, &ok);
    if (!ok)
        return QStringLiteral("<not canonical> ") + canonical;
    return canonical.trimmed().replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
}

