#pragma once
// Drop-down windows and the button that opens them; chained they make cascading menus.

#include "Interface/IControlService.h"

#include <QFont>
#include <QPolygon>
#include <QPushButton>
#include <QWidget>

namespace Controls {

class CPopupWindow : public QWidget, public IPopupWindow
{
public:
    // Without focus the window never takes the keyboard focus, even when activated.
    explicit CPopupWindow(QWidget *parent, bool takesFocus = true);
    ~CPopupWindow() override;

    void Release() override { delete this; }
    void Show(void *owner, const QRect &rect, bool activate) override;
    QWidget *GetWidget() override { return this; }
    void Hide() override;
    void ShowAt(const QPoint &point) override;
    void SetChild(IPopupWindow *child) override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FocusLost();
    bool HoldsActiveWindow() const;
    void OnChildClosed(IPopupWindow *child);

    int m_nActivate = 0;
    IPopupWindow *m_pChild = nullptr;
    std::vector<boost::signals2::scoped_connection> m_childConnections;
};

class CPopupWndCtrl : public QPushButton, public IPopupWndController
{
public:
    CPopupWndCtrl();

    void Release() override { delete this; }
    void Show(QWidget *parent, const QRect &rect, const std::wstring &text, IPopupWindow *popup,
              void *owner, const QRect &popupRect) override;
    void HidePopup() override;

    bool IsHovered() const { return m_nHovered != 0; }
    // The arrow at the right end of the text: right edge, vertical middle, scale factor.
    static QPolygon Arrow(int right, int middle, float scale);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::wstring m_sText;
    QRect m_textRect;
    int m_nHovered = 0;
    int m_nTextRectDone = 0;
    QFont m_font;
    IPopupWindow *m_pPopup = nullptr;
    void *m_pOwner = nullptr;
    QRect m_popupRect;
};

} // namespace Controls
