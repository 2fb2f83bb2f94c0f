#pragma once
// The tabs of a group of bars, at the bottom of the group.

#include <QTabWidget>

class CCentralArea;
class CTEFloatingDocBar;

class CFloatingTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    CFloatingTabWidget(CCentralArea *central, CTEFloatingDocBar *group);

    CTEFloatingDocBar *GetGroup() const { return m_pGroup; }
    CCentralArea *GetCentralArea() const { return m_pCentral; }
    // The tab row, hidden while the group is collapsed.
    void SetTabRowVisible(bool visible);

private:
    CCentralArea *m_pCentral = nullptr;
    CTEFloatingDocBar *m_pGroup = nullptr;
};
