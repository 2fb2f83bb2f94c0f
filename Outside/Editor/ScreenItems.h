#pragma once
// The items painted in the margin left of the text (line tracker, collapsing margin):
// laid out in position order after the line numbers, in a blank margin as wide as all of
// them, painted after the text and given the clicks in their columns.

#include "Interface/IViewEdit.h"

#include <functional>
#include <vector>

class QPainter;
class QsciScintillaBase;

namespace TE {
namespace Editor {

class CScroller;

class CScreenItems final : public IScreenItems
{
public:
    // widthChanged gets the margin width the items need.
    CScreenItems(QsciScintillaBase *view, CScroller &scroller, std::function<void(int)> widthChanged);
    ~CScreenItems() override;
    CScreenItems(const CScreenItems &) = delete;
    CScreenItems &operator=(const CScreenItems &) = delete;

    void AddItem(IViewScreenItem *item, int position) override;
    QRect GetTextArea() override;
    void Refresh() override;

    // Painter on the editing widget's viewport, already in widget coordinates.
    void Paint(QPainter &painter);
    // A press at a widget point; true when an item's column took it.
    bool Press(const QPoint &widgetPos, int modifiers);
    bool IsInTextArea(const QPoint &widgetPos);

private:
    struct SItem
    {
        int nPosition;
        IViewScreenItem *pItem;
    };

    void Layout();
    // Widget x of the items' column start.
    int ItemsLeft() const;

    QsciScintillaBase *m_pView;
    CScroller &m_scroller;
    std::function<void(int)> m_widthChanged;
    std::vector<SItem> m_items;
};

} // namespace Editor
} // namespace TE
