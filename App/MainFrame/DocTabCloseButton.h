#pragma once
// The close button on a document tab. It shows only while the mouse is over its tab,
// unless the visual style keeps close buttons always visible.

#include <QPushButton>

class CDocumentsTabBarBtns;

class CDocTabCloseButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CDocTabCloseButton(CDocumentsTabBarBtns *bar);
    ~CDocTabCloseButton() override;

    void SetHovered(bool hovered);
    bool IsHovered() const { return m_bHovered; }
    QSize sizeHint() const override;

signals:
    void sigDeleted(CDocTabCloseButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CDocumentsTabBarBtns *m_pBar;
    bool m_bHovered = false;
};
