#pragma once
// The guide marks shown while a floating frame is dragged: a transparent overlay over the
// central area (eight marks) or over one group (five marks), never taking the mouse.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

struct SGuideEntry
{
    // Central area: the area code to dock at. Group: 0 left, 1 right, 2 top, 3 bottom, 4 centre.
    int code = -1;
    QRect mark; // in the owner's coordinates
    QRect zone; // highlighted while the mark is selected
};

class CGuidMarkWidget : public QWidget
{
    Q_OBJECT

public:
    CGuidMarkWidget(QWidget *owner, const std::vector<SGuideEntry> &entries);

    // Selects the first entry whose mark holds the global point, or none.
    void UpdateHover(const QPoint &globalPos);
    // The selected entry; code -1 and empty rectangles when none is.
    SGuideEntry GetSelection() const;
    const std::vector<SGuideEntry> &GetEntries() const { return m_entries; }

    // The central area's marks around the documents area docs, inside the central area's
    // own rectangle area, both in the central area's coordinates.
    static std::vector<SGuideEntry> CentralEntries(const QRect &docs, const QRect &area, float scale);
    // A group's marks over its rectangle.
    static std::vector<SGuideEntry> GroupEntries(const QRect &rect, float scale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FollowOwner();

    std::vector<SGuideEntry> m_entries;
    QPointer<QWidget> m_pOwner;
    int m_nSelected = -1;
};
