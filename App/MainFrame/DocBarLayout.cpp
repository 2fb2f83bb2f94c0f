/*
 * Turns the saved text of one docking frame into plain records and back. The text has three parts
 * separated by "*": the header, the groups and the splitters. Parse and ToString must agree on the
 * order of the fields, since nothing in the text names them.
 */
#include "App/MainFrame/DocBarLayout.h"

#include <QStringList>

namespace {
const QChar kPartSep = QLatin1Char('*');
const QChar kFieldSep = QLatin1Char(';');
const QChar kRecordSep = QLatin1Char(':');
const QChar kBarSep = QLatin1Char(',');

// Text that is not a number reads as 0.
qint64 number(const QString &text)
{
    return text.toLongLong();
}

// ToString ends each field with a separator, so the empty piece after the last one must be
// dropped. Empty pieces elsewhere vanish too: a text without any group or without any splitter
// comes out with fewer than three parts, and Parse refuses it.
QStringList split(const QString &text, QChar sep)
{
    return text.split(sep, Qt::SkipEmptyParts);
}
} // namespace

// The first entry with the name decides; shown is left untouched when the bar is not listed.
bool SDocBarLayoutGroup::Lists(const QString &name, bool *shown) const
{
    for (const auto &bar : bars) {
        if (bar.first == name) {
            if (shown)
                *shown = bar.second;
            return true;
        }
    }
    return false;
}

bool SDocBarLayout::Parse(const QString &text, SDocBarLayout *layout)
{
    const QStringList parts = split(text, kPartSep);
    if (parts.size() != 3)
        return false;

    const QStringList header = split(parts[0], kFieldSep);
    if (header.size() != 6)
        return false;
    // Filled aside and moved out at the end, so the caller's layout stays as it was when parsing
    // fails.
    SDocBarLayout result;
    result.rect = QRect(int(number(header[0])), int(number(header[1])), int(number(header[2])), int(number(header[3])));
    result.area = int(number(header[4]));
    result.floating = number(header[5]) != 0;

    for (const QString &record : split(parts[1], kRecordSep)) {
        const QStringList fields = split(record, kFieldSep);
        // Five fixed fields come first, then one per bar: "0;1;200;300;1;Output,1;" is splitter 0,
        // index 1, size 200 by 300, pinned, with Output shown. A group without bars is accepted.
        if (fields.size() < 5)
            return false;
        SDocBarLayoutGroup group;
        group.splitterId = qint32(number(fields[0]));
        group.index = int(number(fields[1]));
        group.size = QSize(int(number(fields[2])), int(number(fields[3])));
        group.pinned = number(fields[4]) != 0;
        for (int i = 5; i < fields.size(); ++i) {
            const QStringList entry = split(fields[i], kBarSep);
            if (entry.size() != 2)
                return false;
            group.bars.emplace_back(entry[0], number(entry[1]) != 0);
        }
        result.groups.push_back(std::move(group));
    }

    for (const QString &record : split(parts[2], kFieldSep)) {
        // The separators swap roles in this part: ";" ends a record and ":" parts its fields, so
        // "0:2:-1;" is splitter 0, vertical, with parent -1.
        const QStringList fields = split(record, kRecordSep);
        if (fields.size() != 3)
            return false;
        SDocBarLayoutSplitter splitter;
        splitter.id = qint32(number(fields[0]));
        splitter.orientation = int(number(fields[1]));
        splitter.parentId = qint32(number(fields[2]));
        result.splitters.push_back(splitter);
    }
    *layout = std::move(result);
    return true;
}

QString SDocBarLayout::ToString() const
{
    QString text;
    for (int value : {rect.x(), rect.y(), rect.width(), rect.height(), area, floating ? 1 : 0})
        text += QString::number(value) + kFieldSep;
    text += kPartSep;
    for (const SDocBarLayoutGroup &group : groups) {
        for (qint64 value : {qint64(group.splitterId),
                             qint64(group.index),
                             qint64(group.size.width()),
                             qint64(group.size.height()),
                             qint64(group.pinned ? 1 : 0)})
            text += QString::number(value) + kFieldSep;
        for (const auto &bar : group.bars)
            text += bar.first + kBarSep + (bar.second ? QLatin1Char('1') : QLatin1Char('0')) + kFieldSep;
        text += kRecordSep;
    }
    text += kPartSep;
    for (const SDocBarLayoutSplitter &splitter : splitters)
        text += QString::number(splitter.id) + kRecordSep + QString::number(splitter.orientation) + kRecordSep
                + QString::number(splitter.parentId) + kFieldSep;
    return text;
}
