#pragma once
// A grid of image cells that the user picks from with the mouse or the arrow keys.

#include "Interface/IControlService.h"

#include <QWidget>
#include <vector>

namespace TE {
namespace SDK {
class IToolTipManager;
}
} // namespace TE

namespace Controls {

class CImageGrid : public QWidget, public IImageGrid
{
public:
    CImageGrid();
    ~CImageGrid() override;

    void Release() override { delete this; }
    void Show(QWidget *parent, const QRect &rect) override;
    void SetGridSize(int columns, int rows) override;
    void SetCellSize(int width, int height) override;
    void InsertItem(IImageGridItem *item, int position) override;
    void Clear() override;
    void SetSelectionMode(int mode) override { m_nMode = mode; }
    void SetFont(const QFont &font) override { setFont(font); }
    void AttachKeySource(IPopupWindow *popup) override;

    // An arrow key from the key source moves the hovered cell, Return or Enter activates
    // it; other keys are ignored.
    void HandleKey(int key);
    int GetHovered() const { return m_nHovered; }
    // The cell rectangle of the item at the index, in widget coordinates.
    QRect CellRect(int index) const;
    // What the tooltip shows for an item text that is an HTML entity ("&nbsp;").
    static QString ToolTipText(const std::wstring &itemText);
    // The manager that shows the cells' tooltips; the main frame's when none is set.
    void SetToolTipManager(TE::SDK::IToolTipManager *manager) { m_pToolTips = manager; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void Hover(int index);
    TE::SDK::IToolTipManager *ToolTipManager() const;

    int m_nColumns = 4;
    int m_nRows = 4;
    int m_nCellWidth = 4;
    int m_nCellHeight = 4;
    std::vector<IImageGridItem *> m_items;
    int m_nHovered = -1;
    int m_nHoveredColumn = -1;
    int m_nHoveredRow = -1;
    int m_nMode = 1;
    boost::signals2::scoped_connection m_keyConnection;
    TE::SDK::IToolTipManager *m_pToolTips = nullptr;
};

} // namespace Controls
