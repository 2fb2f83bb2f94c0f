#pragma once
// The central widget: the documents area inside four nested splitters, so that frames of
// docking bars sit along each edge of the documents area or of the whole central area,
// with a side strip on each edge for collapsed groups. It places, shows, hides and
// re-docks bars, runs frame drags with guide marks, and loads the saved layout when it
// is built and saves it when it goes.

#include "App/MainFrame/GuidMarkWidget.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class CMainFrame;
class CDocBar;
class CDocTabBar;
class CTEFloatingDocBar;
class QBoxLayout;
class QSplitter;

class CCentralArea : public QWidget
{
    Q_OBJECT

public:
    // The documents area is any widget: the central area only lays it out. The frame
    // answers the docking-bar manager's area of a bar that is docked again (5 without one).
    CCentralArea(QWidget *documents, CMainFrame *frame);
    ~CCentralArea() override;

    // Places a new bar (reuse off: the saved layout first, then the last frame of the
    // area) or a bar docked again (reuse on: the first docked frame of the area); a new
    // frame otherwise.
    void AddBar(QWidget *bar, int code, bool reuse);
    void ShowBar(QWidget *bar);
    void HideBar(QWidget *bar);
    // Whether the bar has a tab in its group, on screen or not.
    bool IsBarVisible(QWidget *bar) const;
    void RedockBar(QWidget *bar);
    // Pins open the group that lists the bar when it is collapsed.
    void PinBarGroup(QWidget *bar);
    // The first group that lists the bar; null for none.
    CTEFloatingDocBar *FindGroup(QWidget *bar) const;

    CTEFloatingDocBar *CreateGroup(QWidget *parent);
    CDocBar *CreateDocBar(CTEFloatingDocBar *group, int code);
    void CollapseGroup(CTEFloatingDocBar *group);
    void ExpandGroup(CTEFloatingDocBar *group);
    void DockAt(CDocBar *frame, int code);

    // Selects the saved current tabs and releases the saved frame sizes; the main frame
    // calls it once its menus and bars are built.
    void ApplyActiveTabs();
    void SetBarsHiddenForFullScreen(bool hidden);

    CDocTabBar *GetSideTabBar(int code) const;
    // Where a collapsed group's popup starts, in this widget's coordinates.
    QPoint GetSideAnchor(int code) const;
    void AddToArea(QWidget *widget, int code);

    QIcon GetPinIcon() const { return m_pinIcon; }
    QIcon GetUnpinIcon() const { return m_unpinIcon; }
    QIcon GetCloseIcon() const { return m_closeIcon; }
    QWidget *GetDocumentsArea() const { return m_pDocuments; }
    const std::vector<CDocBar *> &GetDocBars() const { return m_docBars; }
    const std::vector<CTEFloatingDocBar *> &GetGroups() const { return m_groups; }
    // The central guide marks while a frame is dragged; null otherwise.
    CGuidMarkWidget *GetGuideMarks() const { return m_pGuideMarks; }

public slots:
    void startDocMove(CDocBar *frame);
    void docMove(QPoint globalPos);
    void endDocMove(CDocBar *frame);
    void OnDeleteDocBar(QObject *frame);
    void OnDeleteFDB(QObject *group);
    void OnFocusChanged(QWidget *old, QWidget *now);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadLayout();
    void ReleaseSavedSizes();
    void ShareFirstSizes();
    void SaveLayout();
    void ConnectDocBar(CDocBar *frame);
    void OnGroupGoing(CTEFloatingDocBar *group);
    int BarArea(QWidget *bar) const;

    QIcon m_pinIcon;
    QIcon m_unpinIcon;
    QIcon m_closeIcon;
    QWidget *m_pDocuments = nullptr;
    QPointer<CGuidMarkWidget> m_pGuideMarks;
    QBoxLayout *m_pMiddle = nullptr;
    QBoxLayout *m_pMain = nullptr;
    QSplitter *m_pOuter = nullptr;
    QSplitter *m_pSecond = nullptr;
    QSplitter *m_pThird = nullptr;
    QSplitter *m_pInner = nullptr;
    CDocTabBar *m_pLeftStrip = nullptr;
    CDocTabBar *m_pRightStrip = nullptr;
    CDocTabBar *m_pTopStrip = nullptr;
    CDocTabBar *m_pBottomStrip = nullptr;
    std::vector<QPointer<CTEFloatingDocBar>> m_dropTargets;
    QPointer<CTEFloatingDocBar> m_pHoverTarget;
    std::vector<CDocBar *> m_docBars;
    std::map<CDocTabBar *, bool> m_stripsVisible;
    std::map<CDocBar *, bool> m_framesVisible;
    CMainFrame *m_pFrame = nullptr;
    QString m_sActive;
    bool m_bReleasePending = false;
    // Nothing was stored: the first start's sizes are set once the window shows.
    bool m_bFirstStart = false;
    std::vector<CTEFloatingDocBar *> m_groups;
};
