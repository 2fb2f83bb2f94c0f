#pragma once
// A tree with type-ahead search: typed characters collect into a search text, the first
// item that matches becomes current, the text shows in a box in the top-right corner and
// the matching part of every item is painted highlighted. Shift and the wheel scroll
// sideways.

#include <QColor>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace TE {
namespace SDK {

class CSearchTreeWidget;

// Paints an item as usual, then highlights the first occurrence of the tree's search
// text in it (selected items excepted).
class CSubstringSelectionDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CSubstringSelectionDelegate(CSearchTreeWidget *tree);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CSearchTreeWidget *m_pTree;
};

class CSearchTreeWidget : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor selBackColor READ GetSelBackColor WRITE SetSelBackColor)
    Q_PROPERTY(QColor selTextColor READ GetSelTextColor WRITE SetSelTextColor)
public:
    explicit CSearchTreeWidget(QWidget *parent = nullptr);
    ~CSearchTreeWidget() override;

    const QString &GetSearchText() const { return m_searchText; }
    QColor GetSelBackColor() const { return m_selBackColor; }
    void SetSelBackColor(const QColor &color) { m_selBackColor = color; }
    QColor GetSelTextColor() const { return m_selTextColor; }
    void SetSelTextColor(const QColor &color) { m_selTextColor = color; }

    // The rectangle of the corner box in viewport coordinates; empty without a search.
    QRect SearchBoxRect() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void Search();

    QString m_searchText;
    QColor m_selBackColor = QColor(240, 193, 163, 255);
    QColor m_selTextColor = QColor(0, 0, 0, 255);
    CSubstringSelectionDelegate *m_pDelegate;
};

} // namespace SDK
} // namespace TE
