#pragma once
// The stored definitions of a fields parser as text, for comparisons: per definition its
// kind (F field, I instance, FI both), and its entries as 'key' with their children in
// braces; with positions, the array's bounds and each entry's key and value bounds.

#include "Plugins/Vantor/Components/VantorFieldsParser.h"

#include <QString>
#include <QStringList>

inline QString FieldPoint(const TE::Base::CTextPoint &point)
{
    return point == TE::Base::CTextPoint() ? QStringLiteral("0")
                                           : QStringLiteral("%1,%2").arg(point.x).arg(point.y);
}

inline QString FieldEntries(const TE::Vantor::CFieldKeyTree &tree, int parent, bool positions)
{
    QStringList entries;
    for (int node = tree.Node(parent).firstChild; node >= 0; node = tree.Node(node).nextSibling) {
        const TE::Vantor::SFieldEntry &entry = tree.Node(node).entry;
        QString text = QLatin1Char('\'') + QString::fromStdWString(entry.key) + QLatin1Char('\'');
        if (positions)
            text += QStringLiteral("[%1-%2;%3-%4]")
                        .arg(FieldPoint(entry.keyStart),
                             FieldPoint(entry.keyEnd),
                             FieldPoint(entry.valueStart),
                             FieldPoint(entry.valueEnd));
        if (tree.Node(node).firstChild >= 0)
            text += QLatin1Char('{') + FieldEntries(tree, node, positions) + QLatin1Char('}');
        entries << text;
    }
    return entries.join(QLatin1Char(','));
}

inline QString DescribeFieldArrays(const TE::Vantor::CVantorFieldsParser &parser, bool positions)
{
    QStringList arrays;
    for (const TE::Vantor::SFieldArray &array : parser.GetArrays()) {
        QString text = QString(array.isField ? QStringLiteral("F") : QString())
                       + (array.isInstance ? QStringLiteral("I") : QString());
        if (positions)
            text += QLatin1Char(' ') + FieldPoint(array.start) + QLatin1Char('-')
                    + FieldPoint(array.end);
        arrays << text + QLatin1Char('{')
                      + FieldEntries(array.keys, TE::Vantor::CFieldKeyTree::kRoot, positions)
                      + QLatin1Char('}');
    }
    return arrays.join(QStringLiteral(" | "));
}
