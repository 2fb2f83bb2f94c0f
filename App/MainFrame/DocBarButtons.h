#pragma once
// The close and pin buttons of the docking title bars. Style sheets key on the dynamic
// properties "isPinned" and "activeDocBar", so a change of either repolishes the widget.

#include <QPushButton>

class QWidget;

namespace DocBarStyle {
// Repolishes the widget so that style sheets keyed on its dynamic properties apply.
void Repolish(QWidget *widget);
} // namespace DocBarStyle

class CDocBarCloseButton : public QPushButton
{
    Q_OBJECT

public:
    CDocBarCloseButton(const QIcon &icon, QWidget *parent);
};

class CDocBarPinButton : public QPushButton
{
    Q_OBJECT

public:
    CDocBarPinButton(const QIcon &pinIcon, const QIcon &unpinIcon, QWidget *parent);

    void SetPinnedLook(bool pinned);

protected:
    bool event(QEvent *event) override;

private:
    QIcon m_pinIcon;
    QIcon m_unpinIcon;
};
