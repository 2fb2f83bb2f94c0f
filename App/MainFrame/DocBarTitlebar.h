#pragma once
// The title bar of a floating docking-bar frame: dragging it moves the frame and shows
// the guide marks; its close button hides the frame.

#include <QLabel>
#include <QPoint>

class CDocBar;

class CDocBarTitlebar : public QLabel
{
    Q_OBJECT

public:
    CDocBarTitlebar(CDocBar *frame, const QIcon &close);

    // Continues a tear-off as a frame drag: the mouse is grabbed and the frame's top-left
    // follows the cursor.
    void StartGrabbedDrag();
    bool IsDragging() const { return m_bDragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CDocBar *m_pFrame = nullptr;
    QPoint m_pressOffset;
    bool m_bDragging = false;
};
