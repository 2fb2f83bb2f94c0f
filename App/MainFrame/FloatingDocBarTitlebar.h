#pragma once
// The title bar of a tabbed group of bars: the current tab's title, the pin and close
// buttons. Dragging it tears the group out of its frame into a floating frame.

#include <QLabel>
#include <QVariant>
#include <QPoint>

class CTEFloatingDocBar;
class CDocBarPinButton;
class CDocBarCloseButton;

class CTEFloatingDocBarTitlebar : public QLabel
{
    Q_OBJECT

public:
    CTEFloatingDocBarTitlebar(CTEFloatingDocBar *group, const QIcon &pin, const QIcon &unpin, const QIcon &close);

    CDocBarPinButton *GetPinButton() const { return m_pPinButton; }
    CDocBarCloseButton *GetCloseButton() const { return m_pCloseButton; }
    // Published as "activeDocBar" for style sheets.
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CTEFloatingDocBar *m_pGroup = nullptr;
    QPoint m_pressPos;
    bool m_bPressed = false;
    CDocBarPinButton *m_pPinButton = nullptr;
    CDocBarCloseButton *m_pCloseButton = nullptr;
    bool m_bActive = false;
};
