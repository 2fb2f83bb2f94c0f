/*
 * A splitter that registers its id for as long as it lives, so that NewId can draw random ids
 * until it finds a free one.
 */
#include "App/MainFrame/DocBarSplitter.h"

#include "App/MainFrame/DocBarMetrics.h"

#include <QRandomGenerator>

#include <set>

namespace {
// GUI thread only, like every docking widget.
std::multiset<qint64> &liveIds()
{
    // A multiset, because every frame's root has id 0 and several frames can live at once.
    static std::multiset<qint64> ids;
    return ids;
}
} // namespace

CCDocBarSplitter::CCDocBarSplitter(Qt::Orientation orientation, qint64 id, QWidget *parent)
    : QSplitter(orientation, parent)
    , m_nId(id)
{
    liveIds().insert(m_nId);
    setChildrenCollapsible(false);
    setMinimumSize(DocBarMetrics::Scaled(100), DocBarMetrics::Scaled(100));
}

CCDocBarSplitter::~CCDocBarSplitter()
{
    // Erasing through the iterator removes one entry; erasing by value would drop the 0 of every
    // other root as well.
    const auto it = liveIds().find(m_nId);
    if (it != liveIds().end())
        liveIds().erase(it);
}

qint32 CCDocBarSplitter::NewId()
{
    for (;;) {
        const auto id = qint32(QRandomGenerator::global()->generate());
        if (id != 0 && id != -1 && liveIds().count(id) == 0)
            return id;
    }
}
