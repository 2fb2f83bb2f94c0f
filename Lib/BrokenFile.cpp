/*
 * Copies a user file that would not read to a side file, by way of a temporary that replaces an
 * earlier copy at commit, and words the message from the outcome the caller passes in.
 */
#include "Lib/BrokenFile.h"

#include <QFile>
#include <QSaveFile>

namespace TE {
namespace Base {

bool KeepBrokenFile(const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // readAll has no failure result of its own, so without this test a partial read would be kept
    // as if whole.
    if (source.error() != QFileDevice::NoError)
        return false;
    QSaveFile kept(path + QStringLiteral(".broken"));
    if (!kept.open(QIODevice::WriteOnly))
        return false;
    if (kept.write(bytes) != bytes.size()) {
        kept.cancelWriting();
        return false;
    }
    return kept.commit();
}

QString BrokenFileMessage(const QString &path, const QString &error, bool kept)
{
    return kept ? QStringLiteral("%1 could not be read: %2; it was kept as %1.broken").arg(path, error)
                : QStringLiteral("%1 could not be read: %2; it was left as it is").arg(path, error);
}

} // namespace Base
} // namespace TE
