#pragma once
// A documents tab row with its own close buttons: one on the right of every tab, shown
// while the mouse is over that tab (or always, as the visual style says).

#include "App/MainFrame/DocumentsTabBar.h"

class CDocTabCloseButton;

class CDocumentsTabBarBtns : public CDocumentsTabBar
{
    Q_OBJECT

public:
    explicit CDocumentsTabBarBtns(CDocumentsTabWidget *tabWidget);
    ~CDocumentsTabBarBtns() override;

    bool AreCloseButtonsVisible() const { return m_nAlwaysVisible != 0; }
    // Repaints and re-places every close button so that the new look applies.
    void SetCloseButtonsVisible(bool visible);
    CDocTabCloseButton *GetCloseButton(int index) const;

public slots:
    void OnCloseBtnClicked();
    void OnButtonDestroyed(CDocTabCloseButton *button);

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void HoverAt(const QPoint &pos);

    CDocTabCloseButton *m_pHovered = nullptr;
    int m_nAlwaysVisible = 1;
};
