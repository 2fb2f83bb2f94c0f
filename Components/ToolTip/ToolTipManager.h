#pragma once
// Tooltips over the standard views, asked of their handlers by priority: a mouse tooltip
// after the mouse rests over the text, a keyboard tooltip after "(" or ",", and direct
// tooltips that components show at a screen position.

#include "Interface/ITimerController.h"
#include "Interface/IToolTipManager.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <QPoint>
#include <map>
#include <vector>

class CTEToolTip;

namespace TE {
namespace SDK {
class IApplication;
class IPreferenceVariable;
class IView;
} // namespace SDK
namespace Editor {
class IViewEdit;
}
namespace SyntaxParser {
class IGRDocument;
}
} // namespace TE

class CToolTipManager : public TE::SDK::IToolTipManager, public TE::SDK::ITimerHandler
{
public:
    using HandlerPtr = boost::shared_ptr<TE::SDK::IToolTipHandler>;

    explicit CToolTipManager(TE::SDK::IApplication *app);
    ~CToolTipManager() override;

    void AddHandler(HandlerPtr handler, bool alsoWhenOff) override;
    void RemoveHandler(HandlerPtr handler) override;
    void ShowToolTip(const std::wstring &text, bool html, TE::SDK::ICustomToolTipDrawer *drawer,
                     int x, int y, int kind) override;
    void ShowToolTip(const std::wstring &text, bool html, int x, int y, int kind) override;
    void SetDrawer(HandlerPtr handler, TE::SDK::ICustomToolTipDrawer *drawer) override;
    void HideToolTip() override;
    bool IsToolTipVisible() override;

    void OnTimer() override;
    int GetInterval() override { return 500; }
    std::wstring GetName() override { return L"ToolTipManager"; }

    void OnViewCreate(TE::SDK::IView *view);
    // A parsed document is followed so that a keyboard tooltip is asked again after
    // each pass over its text.
    void OnGRDocumentCreated(const boost::shared_ptr<TE::SyntaxParser::IGRDocument> &document);
    void OnGRDocumentUpdated(TE::SyntaxParser::IGRDocument *document);
    void OnMouseMove(const QPoint &point);
    void UpdateKeyboardToolTip(TE::Editor::IViewEdit *viewEdit);
    // The first handler with a tooltip at the point, from the handlers added with
    // alsoWhenOff only when automatic tooltips are off.
    TE::SDK::IToolTipHandler *FindHandler(int x, int y, bool onlyWhenOff);

    CTEToolTip *GetToolTip() const { return m_pToolTip; }
    // Every handler, in the order they are asked.
    const std::vector<HandlerPtr> &GetHandlers() const { return m_handlers; }

private:
    TE::SDK::ITimerController *Timers();
    bool AutoToolTipsOn();
    TE::SDK::ICustomToolTipDrawer *DrawerOf(TE::SDK::IToolTipHandler *handler) const;
    void ShowMouseToolTip();

    CTEToolTip *m_pToolTip = nullptr;
    TE::SDK::IApplication *m_pApp = nullptr;
    QPoint m_lastMouse;
    std::vector<HandlerPtr> m_handlers;
    std::vector<HandlerPtr> m_handlersWhenOff;
    std::map<TE::SDK::IToolTipHandler *, TE::SDK::ICustomToolTipDrawer *> m_drawers;
    TE::SDK::IPreferenceVariable *m_pEnable = nullptr;
    int m_nKeyboardToolTip = 0;
    bool m_bParentSet = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
    bool m_bParserFollowed = false;
    std::vector<boost::weak_ptr<TE::SyntaxParser::IGRDocument>> m_parsed;

    void FollowParser();
};
