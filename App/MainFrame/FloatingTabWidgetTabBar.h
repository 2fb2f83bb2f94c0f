#pragma once
// The tab row of a group of bars. Dragging a tab tears its bar out into a floating frame
// of its own (the whole group when it is the only tab).

#include <QPoint>
#include <QTabBar>

class CCentralArea;
class CFloatingTabWidget;

class CFloatingTabWidgetTabBar : public QTabBar
{
    Q_OBJECT

public:
    CFloatingTabWidgetTabBar(CCentralArea *central, CFloatingTabWidget *tabs);

    // Tears the current tab out at the global point, as a drag of it does.
    void TearOffCurrent(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CCentralArea *m_pCentral = nullptr;
    CFloatingTabWidget *m_pTabs = nullptr;
    bool m_bDragging = false;
    QPoint m_pressPos;
};
