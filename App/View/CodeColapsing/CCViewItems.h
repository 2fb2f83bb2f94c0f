#pragma once
// The clients of a view's collapsing manager inside the view: the collapsing margin,
// which draws the blocks' brackets with a minus or plus box and toggles a block on a
// click, and the tooltip that shows the hidden text of a collapsed block while the
// mouse rests on its placeholder.

#include "Interface/IToolTipManager.h"
#include "Interface/IWnd.h"

#include <QPoint>

#include <string>

class CCodeColapsingManager;

namespace TE {
namespace SDK {
class IApplication;
}
namespace Editor {
class IViewEdit;
}
} // namespace TE

class CccViewItem final : public TE::Editor::IViewScreenItem
{
public:
    CccViewItem(CCodeColapsingManager *manager, TE::Editor::IViewEdit *edit)
        : m_pManager(manager)
        , m_pEdit(edit)
    {}

    void Release() override;
    // The width of a digit in the editor's font, kept between 12 and 48 pixels at 96
    // dots per inch and scaled with the screen; 0 while collapsing is switched off.
    int GetWidth() override;
    void SetLeft(int x) override { m_nLeft = x; }
    void Paint(QPainter *painter, const QRect &rect) override;
    void OnClick(int x, int y, int flags) override;
    std::wstring GetName() override { return L"CccViewItem"; }

    int GetLeft() const { return m_nLeft; }

private:
    CCodeColapsingManager *m_pManager;
    TE::Editor::IViewEdit *m_pEdit;
    int m_nLeft = 0;
};

class CCCToolTipHandler final : public TE::SDK::IToolTipHandler
{
public:
    CCCToolTipHandler(CCodeColapsingManager *manager, TE::SDK::IApplication *app)
        : m_pManager(manager)
        , m_pApp(app)
    {}
    ~CCCToolTipHandler() override { m_nValid = TE::Base::IBase::Dead; }

    bool CheckPosition(int x, int y) override;
    bool HasKeyboardToolTip() override { return false; }
    std::wstring GetText() override { return m_sText; }
    TE::Base::CTextPoint GetTextPosition() override { return m_position; }
    QPoint GetScreenPos() override { return m_screenPos; }
    int GetPriority() override { return 10; }
    bool IsHtml() override { return false; }
    QRect GetHotRect() override { return QRect(); }

    // The manager goes before the tooltip manager lets go of the handler.
    void Forget() { m_pManager = nullptr; }

    // The tooltip of a block's text: up to ten lines whole, a longer one its first ten
    // lines, an ellipsis line and its last line.
    static std::wstring ShortenedText(const std::wstring &text);

private:
    CCodeColapsingManager *m_pManager;
    TE::SDK::IApplication *m_pApp;
    TE::Base::CTextPoint m_position;
    std::wstring m_sText;
    QPoint m_screenPos;
};
