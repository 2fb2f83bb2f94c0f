#pragma once
// A tabbed group of bars with a title bar. It is pinned open inside a frame (CDocBar), or
// collapsed to the side strip of its area, from which it slides out as a popup.

#include "App/MainFrame/GuidMarkWidget.h"

#include <QFrame>
#include <QPointer>
#include <QSize>

#include <utility>
#include <vector>

class CCentralArea;
class CDocBar;
class CFloatingTabWidget;
class CTEFloatingDocBarTitlebar;
class CStretchLine;
class QBoxLayout;

class CTEFloatingDocBar : public QFrame
{
    Q_OBJECT
    // Read by tests and tools that look at the layout from outside the program.
    Q_PROPERTY(bool pinned READ IsPinned)
    Q_PROPERTY(int area READ GetArea)
    Q_PROPERTY(QStringList barStates READ GetBarStates)
    Q_PROPERTY(QString currentTitle READ GetCurrentTitle)

public:
    using Bars = std::vector<std::pair<QWidget *, bool>>;

    CTEFloatingDocBar(CCentralArea *central, QWidget *parent);
    ~CTEFloatingDocBar() override;

    void AddBar(QWidget *bar, bool shown);
    // Lists the bar and gives it its tab (made current) without showing the group.
    void AddBarQuietly(QWidget *bar, bool shown);
    void HideBar(QWidget *bar);
    void RemoveBar(QWidget *bar);
    QWidget *TakeTab(int index);
    bool ContainsBar(QWidget *bar) const;
    bool IsBarShown(QWidget *bar) const;
    // Every listed bar with its shown flag, in the order the bars joined the group.
    Bars GetBars() const { return m_bars; }
    QStringList GetTabTitles() const;
    QString GetCurrentTitle() const;
    void SelectTabByTitle(const QString &title);
    // "object name,1" for a bar with a tab, ",0" for a hidden one.
    QStringList GetBarStates() const;

    void SetArea(int code);
    int GetArea() const { return m_nArea; }
    void SetPinned(bool pinned);
    bool IsPinned() const { return m_bPinned; }
    void SetPinButtonHidden(bool hidden);
    bool IsPinButtonHidden() const { return m_bPinButtonHidden; }
    // Pins the group open or collapses it, whatever its state.
    void ForcePinned(bool pinned);
    // Shows or hides the tab row and the resize line as a pinned (or collapsed) group has them.
    void ShowPinnedParts(bool pinned);

    // The popup of a collapsed group.
    void ShowFromSide(const QString &title, int x, int y, bool focus);
    void SlideOut();
    void HidePopup();
    void SetGeometryAndRemember(const QRect &rect);
    void ResizeAndRemember(int width, int height);
    QSize GetRememberedSize() const { return m_rememberedSize; }

    CDocBar *GetDocBar() const { return m_pDocBar; }
    void SetDocBar(CDocBar *frame) { m_pDocBar = frame; }
    CCentralArea *GetCentralArea() const { return m_pCentral; }
    CFloatingTabWidget *GetTabWidget() const { return m_pTabs; }
    CTEFloatingDocBarTitlebar *GetTitleBar() const { return m_pTitleBar; }
    CStretchLine *GetStretchLine() const { return m_pStretchLine; }

    // Sets the title bar's active flag and runs the popup's focus rules for a focus change.
    void OnFocusChanged(QWidget *now);
    // Tears the group out of its frame into a new floating frame at the global point,
    // whose drag then follows the mouse.
    Q_INVOKABLE void StartFloating(int x, int y);
    // Hides the group and destroys it once control is back in the event loop.
    void Destroy();

    // Guide marks while a frame is dragged over the group.
    virtual void ShowGuideMarks();
    virtual void HideGuideMarks();
    virtual void MoveOverGuideMarks(int x, int y);
    virtual void DropDocBar(CDocBar *frame);
    SGuideEntry GetGuideSelection() const;
    void RemoveGuideMarks();
    CGuidMarkWidget *GetGuideMarks() const { return m_pGuideMarks; }

signals:
    void sigOnDelete(CTEFloatingDocBar *group);

public slots:
    void onPinTab();
    void onHide();
    void onTabChanged(int index);

private slots:
    // A bar destroyed by its owner leaves the group.
    void OnBarDestroyed(QObject *bar);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    Bars::iterator Find(QWidget *bar);
    void Unlist(QWidget *bar);
    Bars::const_iterator Find(QWidget *bar) const;
    // What follows when the group has lost its last tab.
    void AfterLastTab();
    void StopTimer(int &id);
    void RestartTimer(int &id, int ms);
    bool FocusInside(QWidget *focus) const;
    void SetPinnedProperty();
    void RefreshFrameTitle(const QString &title);

    QBoxLayout *m_pHBox = nullptr;
    QBoxLayout *m_pVBox = nullptr;
    CFloatingTabWidget *m_pTabs = nullptr;
    CTEFloatingDocBarTitlebar *m_pTitleBar = nullptr;
    CStretchLine *m_pStretchLine = nullptr;
    QPoint m_anchor;
    QPointer<CGuidMarkWidget> m_pGuideMarks;
    CDocBar *m_pDocBar = nullptr;
    Bars m_bars;
    bool m_bPinned = false;
    bool m_bPinButtonHidden = false;
    int m_nArea = -1;
    int m_nPopupTimer = -1;
    int m_nFocusOutTimer = -1;
    QSize m_rememberedSize;
    CCentralArea *m_pCentral = nullptr;
    bool m_bDeleteNotified = false;
};
