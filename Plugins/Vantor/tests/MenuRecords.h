#pragma once
// The menu parser's arrays as text, read from the records themselves: every array's
// bounds, then per entry its key, value, start, key end, value start, end and the
// ranges of its nested elements.
#include "Plugins/Vantor/Components/VantorMenuParser.h"

#include <QString>
#include <QStringList>

inline QString DescribeMenuArrays(const TE::Vantor::CVantorMenuParser &parser)
{
    auto p = [](const TE::Base::CTextPoint &point) {
        return QStringLiteral("%1:%2").arg(point.y).arg(point.x);
    };
    QStringList out;
    for (const TE::Vantor::SMenuArray &array : parser.GetGroups()) {
        out << QStringLiteral("array ") + p(array.start) + QLatin1Char('-') + p(array.end);
        for (const TE::Vantor::SMenuEntry &entry : array.entries) {
            QString line = QStringLiteral(" entry ") + QString::fromStdWString(entry.key)
                           + QLatin1Char('=') + QString::fromStdWString(entry.value)
                           + QLatin1Char(' ') + p(entry.start) + QLatin1Char(' ') + p(entry.keyEnd)
                           + QLatin1Char(' ') + p(entry.valueStart) + QLatin1Char(' ')
                           + p(entry.end);
            for (const TE::Vantor::STextRange &range : entry.subRanges)
                line += QLatin1Char(' ') + p(range.Start()) + QLatin1Char('-') + p(range.End());
            out << line;
        }
    }
    return out.join(QLatin1Char('\n'));
}
