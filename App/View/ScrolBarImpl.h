#pragma once
// The two scroll bars a view lends the editor: IScrollBar over the view's QScrollBar
// widgets, with ranges and steps in pixels taken from the view edit's metrics.

#include "Interface/IWnd.h"

class QScrollBar;
class QWidget;

namespace TE {
namespace Editor {
class IViewEdit;
}
} // namespace TE

class CBaseScrollBar : public TE::Editor::IScrollBar
{
public:
    CBaseScrollBar(QWidget *view, QScrollBar *bar, int orientation);

    int GetPos() override { return m_nPos; }
    // With align the position moves up to the next multiple of the line step.
    void SetPos(int pos, bool align) override;
    void Update() override;

    // Throws CAccessViolation when the view edit is not alive.
    void Attach(TE::Editor::IViewEdit *edit);
    int IsAttached() const { return m_nAttached; }
    int GetOrientation() const { return m_nOrientation; }

protected:
    TE::Editor::IViewEdit *Edit() const { return m_pEdit; }

private:
    int m_nPos = 0;
    QWidget *m_pView;
    QScrollBar *m_pBar;
    int m_nOrientation;
    TE::Editor::IViewEdit *m_pEdit = nullptr;
    int m_nAttached = 0;
};

class CVertScrollBar final : public CBaseScrollBar
{
public:
    CVertScrollBar(QWidget *view, QScrollBar *bar)
        : CBaseScrollBar(view, bar, Vertical)
    {}

    // Line height x view lines, less a page: negative when everything fits.
    int GetMaxPos() override;
    int GetLineStep() override;
    int GetPageStep() override;
};

class CHorzScrollBar final : public CBaseScrollBar
{
public:
    CHorzScrollBar(QWidget *view, QScrollBar *bar)
        : CBaseScrollBar(view, bar, Horizontal)
    {}

    int GetMaxPos() override;
    int GetLineStep() override;
    int GetPageStep() override;
};
