#pragma once
// The side strip of one edge of the central area: it lists the tabs of the groups
// collapsed to that edge. Hovering a tab for a second or clicking it slides its group out.

#include <QTabBar>

#include <vector>

class CCentralArea;
class CDocBar;
class CTEFloatingDocBar;

class CDocTabBar : public QTabBar
{
    Q_OBJECT
    // Read by tests and tools that look at the layout from outside the program.
    Q_PROPERTY(int area READ GetArea)

public:
    CDocTabBar(CCentralArea *central, int code);

    void AddGroup(CTEFloatingDocBar *group);
    void RefreshGroup(CTEFloatingDocBar *group);
    void RemoveGroup(CTEFloatingDocBar *group);
    void AddDocBarGroups(CDocBar *frame);
    void RemoveDocBarGroups(CDocBar *frame);
    bool ContainsGroup(CTEFloatingDocBar *group) const;
    const std::vector<CTEFloatingDocBar *> &GetGroups() const { return m_groups; }
    int GetArea() const { return m_nArea; }
    // The group whose tab sits at the index; null for none.
    CTEFloatingDocBar *GroupAt(int index) const;

public slots:
    void OnTabClicked(int index);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void AddTabs(CTEFloatingDocBar *group);
    void RemoveTabs(CTEFloatingDocBar *group);
    void StopHover();

    std::vector<CTEFloatingDocBar *> m_groups;
    int m_nArea = 0;
    int m_nHoverTimer = -1;
    int m_nHoveredTab = -1;
    CCentralArea *m_pCentral = nullptr;
};
