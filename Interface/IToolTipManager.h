#pragma once
// Tooltips over the views, asked of their handlers by priority, and direct tooltips that
// any component shows at a screen position.

#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>

class QEvent;
class QFont;
class QPainter;
class CToolTip;

namespace TE {
namespace SDK {

// Paints a tooltip window in place of its text.
class ICustomToolTipDrawer
{
public:
    virtual void Release() = 0;
    virtual void Reserved(void *) {}
    virtual void Draw(QPainter *painter, const QRect &area) = 0;
    // The size the drawer needs; (0, 0) when it has nothing to draw.
    virtual QSize GetSize(const QFont &font) = 0;

protected:
    virtual ~ICustomToolTipDrawer() = default;
};

// Kinds of tooltip windows: 0 collapsed block, 1 and 3 keyboard, 2 mouse.
class IToolTip
{
public:
    virtual void Show(int x, int y, const std::wstring &text, bool html, int kind) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() = 0;
    virtual bool ProcessEvent(QEvent *event) = 0;
    virtual void Release() = 0;
    virtual CToolTip *GetCurrentWindow() = 0;
    virtual int GetKind() = 0;
    virtual void SetDrawer(ICustomToolTipDrawer *drawer) = 0;
    virtual void SetHotRect(const QRect &rect) = 0;
    virtual QRect GetHotRect() = 0;

protected:
    virtual ~IToolTip() = default;
};

// Supplies tooltips for the text under the mouse or at the caret.
class IToolTipHandler : public TE::Base::IBase
{
public:
    ~IToolTipHandler() override = default;
    // x, y: a point of the active view's window. True when there is a tooltip there.
    virtual bool CheckPosition(int x, int y) = 0;
    virtual bool HasKeyboardToolTip() = 0;
    virtual std::wstring GetText() = 0;
    virtual TE::Base::CTextPoint GetTextPosition() = 0;
    // A screen position for the tooltip, or (0, 0) to let the manager place it.
    virtual QPoint GetScreenPos() = 0;
    virtual int GetPriority() = 0;
    virtual bool IsHtml() = 0;
    // The area of the view's text over which the mouse tooltip stays open.
    virtual QRect GetHotRect() = 0;
};

class IToolTipManager
{
public:
    virtual ~IToolTipManager() = default;

    virtual void AddHandler(boost::shared_ptr<IToolTipHandler> handler, bool alsoWhenOff) = 0;
    virtual void RemoveHandler(boost::shared_ptr<IToolTipHandler> handler) = 0;
    virtual void ShowToolTip(const std::wstring &text, bool html, ICustomToolTipDrawer *drawer,
                             int x, int y, int kind) = 0;
    virtual void ShowToolTip(const std::wstring &text, bool html, int x, int y, int kind) = 0;
    // The manager owns the drawer; a handler keeps the first drawer it was given.
    virtual void SetDrawer(boost::shared_ptr<IToolTipHandler> handler,
                           ICustomToolTipDrawer *drawer) = 0;
    virtual void HideToolTip() = 0;
    virtual bool IsToolTipVisible() = 0;
};

} // namespace SDK
} // namespace TE
