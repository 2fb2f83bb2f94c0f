#pragma once
// The tooltip windows: frameless text windows that size themselves to their content and
// stay on the screen of the main window, and the one tooltip object over the three of them.

#include "Interface/IToolTipManager.h"

#include <QTextEdit>
#include <vector>

class CToolTip : public QTextEdit
{
    Q_OBJECT

public:
    CToolTip();

    virtual bool SetOwnerWidget(QWidget *owner);
    // Passes an event of the owner on: answers whether the window consumed it.
    virtual bool ProcessEvent(QEvent *event);
    // x, y: the screen position of the top-left corner.
    virtual void ShowText(int x, int y, const std::wstring &text, bool html);
    virtual bool IsShown();
    virtual bool FilterEvent(QEvent *event);
    virtual void HideTip();

    void SetDrawer(TE::SDK::ICustomToolTipDrawer *drawer) { m_pDrawer = drawer; }
    QSize CalcSize();

    // Where a window of the size goes for an anchor, within the available area; the line
    // height is the height of the text line the anchor belongs to.
    static QPoint Place(QPoint anchor, const QSize &size, const QRect &available, int lineHeight);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_defaultSize;
    QWidget *m_pOwner = nullptr;
    TE::SDK::ICustomToolTipDrawer *m_pDrawer = nullptr;
};

class CACToolTip : public CToolTip
{
};

// Closes on Escape, which it consumes.
class CACKeyboardToolTip : public CACToolTip
{
public:
    bool FilterEvent(QEvent *event) override;
};

// Closes on any button or key, and on mouse moves and the wheel; consumes nothing. The
// mouse moving onto the window closes it too: the view under it would not see that move.
class CACMouseToolTip : public CACToolTip
{
public:
    bool FilterEvent(QEvent *event) override;

protected:
    bool event(QEvent *event) override;
};

class CCollapseBlockToolTip : public CACMouseToolTip
{
};

class CTEToolTip : public TE::SDK::IToolTip
{
public:
    CTEToolTip();
    virtual ~CTEToolTip();

    void Show(int x, int y, const std::wstring &text, bool html, int kind) override;
    void Hide() override;
    bool IsVisible() override;
    bool ProcessEvent(QEvent *event) override;
    void Release() override { delete this; }
    CToolTip *GetCurrentWindow() override { return m_pCurrent; }
    int GetKind() override { return m_nKind; }
    void SetDrawer(TE::SDK::ICustomToolTipDrawer *drawer) override { m_pDrawer = drawer; }
    void SetHotRect(const QRect &rect) override { m_hotRect = rect; }
    QRect GetHotRect() override { return m_hotRect; }
    virtual void SetParentWidget(QWidget *widget);

    int m_nValid = TE::Base::IBase::Alive;

private:
    CToolTip *m_pCurrent = nullptr;
    QRect m_hotRect;
    CCollapseBlockToolTip m_collapseBlock;
    CACKeyboardToolTip m_keyboard;
    CACMouseToolTip m_mouse;
    std::vector<CToolTip *> m_windows;
    TE::SDK::ICustomToolTipDrawer *m_pDrawer = nullptr;
    int m_nKind = 0;
};
