/*
 * Looks through a site's files in a fixed order and takes the release text from the first kind
 * that applies. The result goes both to the caller and into one variable shared by the whole
 * process, so detecting another site replaces it.
 */
#include "KesmicRelease.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

namespace TE {
namespace Kesmic {

namespace {

std::wstring g_sDetectedRelease;

// The first line of the file (read as UTF-8) the pattern matches, with its match; false
// when the file gives none.
bool FindLine(const QString &path, const QRegularExpression &pattern, QRegularExpressionMatch *found)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch()) {
            *found = match;
            return true;
        }
    }
    return false;
}

// Compares raw bytes line by line, so the text sought must lie within one line.
bool ContainsLine(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        if (file.readLine().contains(text))
            return true;
    }
    return false;
}

} // namespace

std::wstring DetectKesmicRelease(const std::wstring &folder)
{
    // Cleared first, so that a folder without a release does not keep the text of the one before.
    g_sDetectedRelease.clear();
    const QString site = QString::fromStdWString(folder);
    QString base = site;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');

    // Once this file exists it settles the answer: without a matching line the result is empty and
    // the manifest is not tried.
    const QString versionFile = base + QStringLiteral("libraries/kesmic/version.php");
    if (QFileInfo::exists(versionFile)) {
        // Group 2 is the text between the quotes: "$RELEASE = '3.9';" gives "3.9".
        static const QRegularExpression release(QStringLiteral("\\$RELEASE\\s*=\\s*('|\")([^']*)('|\");"));
        QRegularExpressionMatch match;
        if (FindLine(versionFile, release, &match))
            g_sDetectedRelease = match.captured(2).toStdWString();
        return g_sDetectedRelease;
    }

    const QString sourceVersion = base + QStringLiteral("libraries/src/Version.php");
    if (QFileInfo::exists(sourceVersion) && ContainsLine(sourceVersion, "MAJOR_VERSION = 4"))
        return g_sDetectedRelease;   // a 4.x site: no release text

    const QString manifest = site + QStringLiteral("/kesmic.xml");
    if (QFileInfo::exists(manifest)) {
        static const QRegularExpression version(QStringLiteral("<version>([^<]*)</version>"));
        QRegularExpressionMatch match;
        if (FindLine(manifest, version, &match))
            g_sDetectedRelease = match.captured(1).toStdWString();
    }
    return g_sDetectedRelease;
}

std::wstring GetDetectedKesmicRelease()
{
    return g_sDetectedRelease;
}

} // namespace Kesmic
} // namespace TE
