#pragma once
// The tab row of a documents group: no base line, scroll buttons when the tabs do not
// fit, a click on the current tab and a middle click reported to the group, and a fresh
// polish after a tab was dragged to another place.

#include <QTabBar>

class CDocumentsTabWidget;

class CDocumentsTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit CDocumentsTabBar(CDocumentsTabWidget *tabWidget);

    CDocumentsTabWidget *GetTabWidget() const { return m_pTabWidget; }

public slots:
    void OnTabMoved(int from, int to);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CDocumentsTabWidget *m_pTabWidget;
    bool m_bTabMoved = false;
};
