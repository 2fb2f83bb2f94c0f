#pragma once
// The layout string of one docking-bar frame as saved under "DocBars": the frame header,
// one record per tabbed group and one per splitter. Reading and writing the text only;
// the frame turns it into widgets.

#include <QRect>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

struct SDocBarLayoutGroup
{
    qint32 splitterId = 0;
    int index = 0;
    QSize size;
    bool pinned = true;
    // Bar object name and whether the bar has a tab, in the saved order.
    std::vector<std::pair<QString, bool>> bars;

    // Whether the named bar is listed, with its shown flag.
    bool Lists(const QString &name, bool *shown = nullptr) const;
};

struct SDocBarLayoutSplitter
{
    qint32 id = 0;
    int orientation = 2; // Qt::Orientation: 1 horizontal, 2 vertical
    qint32 parentId = -1;
};

struct SDocBarLayout
{
    QRect rect; // relative to the frame's splitter when docked, global when floating
    int area = -1;
    bool floating = false;
    std::vector<SDocBarLayoutGroup> groups;
    std::vector<SDocBarLayoutSplitter> splitters;

    // False for a string that does not follow the format (the frame is then dropped).
    static bool Parse(const QString &text, SDocBarLayout *layout);
    QString ToString() const;
};
