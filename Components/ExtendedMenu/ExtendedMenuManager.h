#pragma once
// The extended menu: when the mouse rests half a second over a colour, a character entity
// or an image reference in a standard view, a small button shows just below the line with
// its right edge at the item's first character; clicking it opens the item's picker.

#include "Interface/IEXMManager.h"
#include "Interface/ITimerController.h"

#include <boost/signals2/connection.hpp>

#include <QPoint>
#include <QRect>
#include <vector>

class QPainter;

namespace Controls {
class IPaintBox;
class IPopupWindow;
} // namespace Controls
namespace TE {
namespace SDK {
class IApplication;
class IView;
} // namespace SDK
} // namespace TE

class CExtendedMenuManager : public TE::SDK::IEXMManager, public TE::SDK::ITimerHandler
{
public:
    explicit CExtendedMenuManager(TE::SDK::IApplication *app);
    ~CExtendedMenuManager() override;

    void AddHandler(TE::SDK::IEXMHandler *handler) override;

    void OnTimer() override;
    int GetInterval() override { return 500; }
    std::wstring GetName() override { return L"ExtendedMenuManager"; }

    void OnViewCreate(TE::SDK::IView *view);
    void OnMouseMove(const QPoint &point);
    // The button was clicked: its handler's picker opens.
    void OnClick();
    void HidePopup();

    // The button's window; null without a control service.
    Controls::IPopupWindow *GetPopup() const { return m_pPopup; }
    TE::SDK::IEXMHandler *GetCurrentHandler() const { return m_pCurrent; }
    const std::vector<TE::SDK::IEXMHandler *> &GetHandlers() const { return m_handlers; }

    // A white box with a black frame and a black arrow pointing down.
    static void PaintButton(QPainter *painter, const QRect &rect);

private:
    TE::SDK::ITimerController *Timers();
    void ShowButton();

    std::vector<TE::SDK::IEXMHandler *> m_handlers;
    TE::SDK::IApplication *m_pApp = nullptr;
    Controls::IPopupWindow *m_pPopup = nullptr;
    Controls::IPaintBox *m_pPaintBox = nullptr;
    TE::SDK::IEXMHandler *m_pCurrent = nullptr;
    QPoint m_lastMouse;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
