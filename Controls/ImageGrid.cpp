/*
 * Paints a grid of cells and lets the mouse or a popup's keys hover one and activate its item.
 * Items lie in one vector, row by row; painting and hit testing work out a cell's place from the
 * same columns, cell size and gap, so those formulas must change together. Between calls the
 * hovered index is -1 or a valid position in the vector. Inserted items belong to the grid, and
 * Clear deletes them.
 */
#include "Controls/ImageGrid.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IToolTipManager.h"
#include "Lib/Exceptions.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Controls {

namespace {

constexpr int Gap = 3;

} // namespace

CImageGrid::CImageGrid()
{
    // Without tracking, Qt sends move events only while a button is held down.
    setMouseTracking(true);
    hide();
}

CImageGrid::~CImageGrid()
{
    Clear();
}

void CImageGrid::Show(QWidget *parent, const QRect &rect)
{
    m_nHovered = -1;
    // setParent hides the widget and moves it to (0, 0), so placing and showing it must come
    // after.
    setParent(parent);
    move(rect.topLeft());
    resize(rect.size());
    show();
}

void CImageGrid::SetGridSize(int columns, int rows)
{
    m_nColumns = columns;
    m_nRows = rows;
}

void CImageGrid::SetCellSize(int width, int height)
{
    m_nCellWidth = width;
    m_nCellHeight = height;
}

void CImageGrid::InsertItem(IImageGridItem *item, int position)
{
    if (!item || item->m_nValid != TE::Base::IBase::Alive)
        throw TE::Base::CAccessViolation(60, "Controls/ImageGrid");
    if (position < 0 || size_t(position) >= m_items.size())
        m_items.push_back(item);
    else
        m_items.insert(m_items.begin() + position, item);
}

void CImageGrid::Clear()
{
    std::vector<IImageGridItem *> items;
    // The vector is emptied first, so code run by an item's destructor finds no deleted pointers
    // in it.
    items.swap(m_items);
    for (IImageGridItem *item : items)
        delete item;
    m_nHovered = -1;
}

void CImageGrid::AttachKeySource(IPopupWindow *popup)
{
    if (!popup)
        return;
    // Assigning the scoped connection drops an earlier source, and destroying the grid ends it, so
    // the lambda's this stays valid.
    m_keyConnection = popup->sigKeyPressed.connect([this](QKeyEvent *event) {
        if (event)
            HandleKey(event->key());
    });
}

QRect CImageGrid::CellRect(int index) const
{
    const int columns = m_nColumns > 0 ? m_nColumns : 1;
    const int column = index % columns;
    const int row = index / columns;
    // With 4 columns and cells of 4 by 4, index 5 is column 1, row 1, and its corner lies at 3 + 1
    // * (4 + 3) = 10 both ways.
    return QRect(Gap + column * (m_nCellWidth + Gap), Gap + row * (m_nCellHeight + Gap),
                 m_nCellWidth, m_nCellHeight);
}

QString CImageGrid::ToolTipText(const std::wstring &itemText)
{
    const QString text = QString::fromStdWString(itemText);
    // "&nbsp;" keeps "nbsp" here; the ampersand is then escaped and the semicolon set apart, so
    // rich text shows the entity's name instead of a blank.
    const QString rest = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
    return QStringLiteral("<font>&amp;") + rest + QStringLiteral("</font><font>;</font>");
}

void CImageGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    painter.fillRect(rect(), window.lightnessF() > 0.5 ? Qt::black : Qt::white);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), window);
    const int columns = m_nColumns > 0 ? m_nColumns : 1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const QRect cell = CellRect(int(i));
        // The frame stays inside the gap: for a cell covering pixels 10 to 13 its lines run at 8
        // and 15.
        if (m_nMode == 1 && int(i) == m_nHovered)
            painter.drawRect(cell.adjusted(-2, -2, 1, 1));
        m_items[i]->Draw(&painter, cell);
        // Mode 2 covers the block from the first cell to the pointer: column 2, row 1 turns 3 by 2
        // cells red.
        if (m_nMode == 2 && int(i) % columns <= m_nHoveredColumn && int(i) / columns <= m_nHoveredRow)
            painter.fillRect(cell, QColor(255, 0, 0));
    }
}

void CImageGrid::Hover(int index)
{
    if (index < 0 || size_t(index) >= m_items.size())
        index = -1;
    if (index == m_nHovered)
        return;
    m_nHovered = index;
    update();
}

void CImageGrid::mouseMoveEvent(QMouseEvent *event)
{
    const int columns = m_nColumns > 0 ? m_nColumns : 1;
    const int column = event->pos().x() / (m_nCellWidth + Gap);
    const int row = event->pos().y() / (m_nCellHeight + Gap);
    m_nHoveredColumn = column;
    m_nHoveredRow = row;
    // Right of the last column there is no cell; without this test column 4 of 4 would hit the
    // first cell of the next row.
    int index = column < columns ? row * columns + column : -1;
    if (index < 0 || size_t(index) >= m_items.size())
        index = -1;
    if (index == m_nHovered) {
        // The pointer's column and row can change while the index stays -1, and mode 2 paints from
        // them.
        if (m_nMode == 2)
            update();
        return;
    }
    Hover(index);
    TE::SDK::IToolTipManager *tips = ToolTipManager();
    if (!tips)
        return;
    if (m_nHovered >= 0 && m_items[size_t(m_nHovered)]->HasToolTip()) {
        const QPoint at = event->globalPos() + QPoint(0, m_nCellHeight);
        tips->ShowToolTip(ToolTipText(m_items[size_t(m_nHovered)]->GetText()).toStdWString(), true,
                          at.x(), at.y(), 2);
    } else {
        tips->HideToolTip();
    }
}

TE::SDK::IToolTipManager *CImageGrid::ToolTipManager() const
{
    if (m_pToolTips)
        return m_pToolTips;
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetToolTipManager() : nullptr;
}

void CImageGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_nHovered >= 0)
        m_items[size_t(m_nHovered)]->Activate();
}

void CImageGrid::HandleKey(int key)
{
    int step = 0;
    switch (key) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -m_nColumns; break;
    case Qt::Key_Down: step = m_nColumns; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keyboard's click on the selected cell.
        if (m_nHovered >= 0 && size_t(m_nHovered) < m_items.size())
            m_items[size_t(m_nHovered)]->Activate();
        return;
    default: return;
    }
    if (step == 0)
        return;
    // Leaving the vector clears the hover: from 8 of 10 items, Down with 4 columns gives 12, hence
    // -1. From -1, Right reaches item 0.
    int index = m_nHovered + step;
    if (index < 0 || size_t(index) >= m_items.size())
        index = -1;
    m_nHovered = index;
    update();
}

} // namespace Controls
