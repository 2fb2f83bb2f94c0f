#pragma once
// A frame of docking bars: one or more tabbed groups in a tree of splitters, docked in
// one of the central area's splitters or floating as a tool window of its own. It reads
// and writes its part of the saved layout and rebuilds its groups as their bars appear.

#include "App/MainFrame/DocBarLayout.h"

#include <QFrame>
#include <QPointer>

#include <map>
#include <set>
#include <vector>

class CCentralArea;
class CCDocBarSplitter;
class CDocBarTitlebar;
class CTEFloatingDocBar;

class CDocBar : public QFrame
{
    Q_OBJECT
    // Read by tests and tools that look at the layout from outside the program.
    Q_PROPERTY(bool floating READ IsFloating)
    Q_PROPERTY(int area READ GetArea)

public:
    CDocBar(CCentralArea *central, CTEFloatingDocBar *first = nullptr);
    ~CDocBar() override;

    QString ToLayoutString() const;
    // False when the string is damaged; the caller then drops the frame.
    bool FromLayoutString(const QString &text);
    // Places a new bar when a saved group lists its object name.
    bool TryPlaceBar(QWidget *bar);
    bool AddBarToFirstGroup(QWidget *bar, bool shown);

    void ReinsertGroup(CTEFloatingDocBar *group);
    void OnGroupHidden(CTEFloatingDocBar *group);
    // Takes the group out; empty splitters vanish, and a frame left without groups goes.
    void RemoveGroup(CTEFloatingDocBar *group);
    // Docks the group after the target, splitting the target's place when the target's
    // splitter runs the other way. Codes 0, 1, 5, 6 split horizontally, 2, 3, 7, 8 vertically.
    void DockGroupBeside(CTEFloatingDocBar *group, CTEFloatingDocBar *target, int code);

    void SetArea(int code);
    int GetArea() const { return m_nArea; }
    void SetFloating(bool floating);
    bool IsFloating() const { return m_bFloating; }
    void SetDocked();
    void RefreshTitles();

    std::vector<CTEFloatingDocBar *> GetGroups() const;
    bool HasVisibleGroup() const;
    QStringList GetActiveTitles() const;
    void SelectTabs(const QStringList &titles);

    CDocBarTitlebar *GetTitleBar() const { return m_pTitleBar; }
    CCDocBarSplitter *GetRootSplitter() const { return m_pRoot; }
    // Hides the frame and destroys it once control is back in the event loop.
    void Destroy();

    // Called by the title bar while the frame is dragged.
    void BeginDrag();
    void NotifyMove(const QPoint &globalPos);
    void EndDrag();

signals:
    void sigOnMoveStart(CDocBar *frame);
    void sigOnMove(QPoint globalPos);
    void sigOnMoveEnd(CDocBar *frame);
    void sigOnDelete(CDocBar *frame);

private:
    struct SPendingGroup
    {
        QPointer<CTEFloatingDocBar> group;
        SDocBarLayoutGroup record;
    };
    struct SPlace
    {
        CTEFloatingDocBar *group = nullptr;
        CCDocBarSplitter *splitter = nullptr;
        int index = 0;
    };

    void Record(CTEFloatingDocBar *group, CCDocBarSplitter *splitter, int index);
    SPlace *FindPlace(CTEFloatingDocBar *group);
    void ForgetGroup(CTEFloatingDocBar *group);
    void AddGroupFromRecord(SPendingGroup &pending, QWidget *bar, bool shown);
    void AddToRestoredGroup(SPendingGroup &pending, QWidget *bar, bool shown);
    int SavedExtent(QWidget *widget, Qt::Orientation orientation) const;
    void ShareAsSaved(CCDocBarSplitter *splitter);
    CCDocBarSplitter *FindOrCreateSplitter(qint32 id);
    CCDocBarSplitter *NewSplitter(Qt::Orientation orientation, qint32 id);
    void DropSplitter(CCDocBarSplitter *splitter);

    std::vector<SPendingGroup> m_pending;
    std::map<qint32, CCDocBarSplitter *> m_splittersById;
    std::vector<SDocBarLayoutSplitter> m_pendingSplitters;
    CCDocBarSplitter *m_pRoot = nullptr;
    std::vector<SPlace> m_groups;
    std::set<CCDocBarSplitter *> m_splitters;
    CCentralArea *m_pCentral = nullptr;
    bool m_bFloating = false;
    int m_nArea = -1;
    CDocBarTitlebar *m_pTitleBar = nullptr;
    bool m_bDeleteNotified = false;
};
