#pragma once
// The resize line on the inner edge of a collapsed group's popup: dragging it changes
// the popup's width or height, which the group remembers for its next slide-out.

#include <QFrame>
#include <QPoint>
#include <QRect>

class CTEFloatingDocBar;

class CStretchLine : public QFrame
{
    Q_OBJECT

public:
    explicit CStretchLine(CTEFloatingDocBar *group);

    // before: the line sits left of or above the content, so dragging moves that edge.
    void SetPlacement(bool vertical, bool before);
    bool IsVertical() const { return m_bVertical; }
    bool IsBefore() const { return m_bBefore; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    CTEFloatingDocBar *m_pGroup = nullptr;
    QPoint m_groupTopLeft;
    QPoint m_pressPos;
    QRect m_pressGeometry;
    bool m_bBefore = false;
    bool m_bVertical = false;
};
