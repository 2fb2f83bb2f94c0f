/*
 * Turns the bytes of a server's listing into entries, and holds the path helpers that go with
 * them. Each line is tried as the Unix form, then as the DOS form, and a name reaches the result
 * only after IsSafeEntryName has passed it. JoinRemote relies on CollapseSlashes, so a folder may
 * be given with or without a slash at its end.
 */
#include "Outside/Dirview/RemoteListing.h"

#include "Interface/IExplorer.h"

#include <QRegularExpression>

namespace TE {
namespace Dirview {

bool IsSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

QVector<SRemoteEntry> ParseListing(const QByteArray &listing, bool skipDots, QStringList *skipped)
{
    // type, permissions, links, owner, group, size, month, day, year or time, name
    static const QRegularExpression unixLine(QStringLiteral(
        "^([-dlcbpsD])\\S{9}\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\d{1,2}\\s+(?:\\d{1,2}:\\d{2}|\\d{4})\\s(.*)$"));
    // 12-18-26  11:00AM       <DIR>          name
    static const QRegularExpression dosLine(QStringLiteral(
        "^\\d{2}-\\d{2}-\\d{2,4}\\s+\\d{1,2}:\\d{2}[AaPp][Mm]\\s+(<DIR>|\\d+)\\s+(.*)$"));
    QVector<SRemoteEntry> out;
    for (QByteArray raw : listing.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromUtf8(raw);
        SRemoteEntry entry;
        QRegularExpressionMatch m = unixLine.match(line);
        if (m.hasMatch()) {
            const QChar type = m.captured(1).at(0);
            entry.folder = type == QLatin1Char('d');
            entry.link = type == QLatin1Char('l');
            // The pattern takes one space before the name, so further leading spaces stay part of
            // it.
            entry.name = m.captured(2);
            if (entry.link) {
                // A link is listed with its target: "cur -> v2" is kept as "cur".
                const int arrow = entry.name.indexOf(QStringLiteral(" -> "));
                if (arrow >= 0)
                    entry.name.truncate(arrow);
            }
        } else {
            m = dosLine.match(line);
            if (!m.hasMatch())
                continue;
            entry.folder = m.captured(1) == QLatin1String("<DIR>");
            entry.name = m.captured(2);
        }
        // Has to come before the name check, which would report both as skipped.
        if (skipDots && entry.folder
            && (entry.name == QLatin1String(".") || entry.name == QLatin1String("..")))
            continue;
        if (!IsSafeEntryName(entry.name)) {
            if (skipped)
                *skipped << entry.name;
            continue;
        }
        out.push_back(entry);
    }
    return out;
}

QString CollapseSlashes(QString path)
{
    // One pass only halves a run of slashes: "a////b" becomes "a//b", and the next pass gives
    // "a/b".
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

QString NormalRemotePath(const QString &path)
{
    return QString::fromStdWString(SDK::NormalRemotePath(path.toStdWString()));
}

QString JoinRemote(const QString &folder, const QString &name)
{
    return CollapseSlashes(folder + QLatin1Char('/') + name);
}

} // namespace Dirview
} // namespace TE
