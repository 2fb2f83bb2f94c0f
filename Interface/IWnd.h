#pragma once
// What a view lends the editor: its window (IWnd), its two scroll bars (IScrollBar) and
// the items painted in the margin left of the text (IViewScreenItem).

#include "Interface/Signals.h"
#include "Lib/Exceptions.h"

#include <QPoint>
#include <QRect>

#include <string>

class QEvent;
class QPainter;
class QWidget;

namespace TE {
namespace Editor {

// Combines handler results into the largest one; 0 when no handler is connected.
struct MaxResult
{
    using result_type = int;
    template<typename It>
    int operator()(It first, It last) const
    {
        int result = 0;
        bool any = false;
        for (; first != last; ++first) {
            const int answer = *first;
            if (!any || answer > result)
                result = answer;
            any = true;
        }
        return result;
    }
};

template<typename Signature>
using MaxSignal = boost::signals2::signal<Signature, MaxResult>;

// Positions and sizes in pixels. The view raises sigScroll after the user, the wheel or
// the bar moved the position; SetPos raises sigPosChanged(view, orientation).
class IScrollBar
{
public:
    enum Orientation : int { Vertical = 0, Horizontal = 1 };

    TE::SDK::Signal<void()> sigScroll;
    TE::SDK::Signal<void(QWidget *view, int orientation)> sigPosChanged;
    int m_nValid = TE::Base::IBase::Alive;

    virtual int GetPos() = 0;
    // With align the position moves up to the next multiple of the line step.
    virtual void SetPos(int pos, bool align) = 0;
    virtual int GetMaxPos() = 0;
    virtual int GetLineStep() = 0;
    virtual int GetPageStep() = 0;
    virtual void Update() = 0;

protected:
    virtual ~IScrollBar() { m_nValid = TE::Base::IBase::Dead; }
};

// An item of the margin left of the text, laid out in position order; the editor owns
// the item once it is added and releases it with its view.
class IViewScreenItem
{
public:
    int m_nValid = TE::Base::IBase::Alive;

    virtual void Release() = 0;
    virtual int GetWidth() = 0;
    virtual void SetLeft(int x) = 0;
    virtual void Reserved1(int) {}
    // rect is the item's strip: its column of the margin, from the top of the text area.
    virtual void Paint(QPainter *painter, const QRect &rect) = 0;
    // x, y in view coordinates; flags are the modifiers (1 Shift, 2 Alt, 4 Control).
    virtual void OnClick(int x, int y, int flags) = 0;
    virtual void Reserved2(int, int) {}
    virtual void Reserved3(int, int, int) {}
    virtual void Reserved4(int, int, int) {}
    virtual std::wstring GetName() = 0;

protected:
    virtual ~IViewScreenItem() { m_nValid = TE::Base::IBase::Dead; }
};

// The view's window. Signals with a result combine their handlers with MaxResult and a
// non-zero result means handled. Modifiers: 1 Shift, 2 Alt, 4 Control, 8 Meta.
// Coordinates are the view's widget coordinates unless named global.
class IWnd
{
public:
    enum Modifier : int { Shift = 1, Alt = 2, Control = 4, Meta = 8 };

    TE::SDK::Signal<void(QPainter *)> sigPaint;
    MaxSignal<int(int key, int modifiers)> sigKeyDown;
    MaxSignal<int(int key, int modifiers)> sigKeyUp;
    TE::SDK::Signal<void(char16_t unit)> sigChar;
    TE::SDK::Signal<void(int x, int y, int modifiers)> sigLButtonDown;
    TE::SDK::Signal<void(int, int)> sigReserved1;
    TE::SDK::Signal<void(int x, int y, int modifiers)> sigLButtonUp;
    TE::SDK::Signal<void(int x, int y, int modifiers)> sigClick;
    TE::SDK::Signal<void(int x, int y, int modifiers)> sigLButtonDblClk;
    TE::SDK::Signal<void(int x, int y, int modifiers)> sigLButtonTripleClk;
    TE::SDK::Signal<void(int x, int y, int modifiers)> sigMouseMove;
    MaxSignal<int()> sigReserved2;
    TE::SDK::Signal<void()> sigSetFocus;
    TE::SDK::Signal<void()> sigKillFocus;
    TE::SDK::Signal<void()> sigSize;
    MaxSignal<int(QEvent *event, QWidget *view)> sigEvent;
    TE::SDK::Signal<void(int globalX, int globalY)> sigContextMenu;
    TE::SDK::Signal<void(int globalX, int globalY)> sigMarginContextMenu;

    int m_nValid = TE::Base::IBase::Alive;

    // The widget's rectangle less the scroll bars.
    virtual QRect GetClientRect() = 0;
    virtual QWidget *GetWidget() = 0;
    virtual void ShowCaret(int x, int y, int width, int height) = 0;
    virtual void HideCaret() = 0;
    virtual void Invalidate() = 0;
    // Null when the view leaves scrolling to the editing widget.
    virtual IScrollBar *GetVertScrollBar() = 0;
    virtual IScrollBar *GetHorzScrollBar() = 0;
    virtual QPoint ClientToScreen(const QPoint &point) = 0;
    virtual QPoint ScreenToClient(const QPoint &point) = 0;
    virtual void Reserved(int) {}

protected:
    virtual ~IWnd() { m_nValid = TE::Base::IBase::Dead; }
};

} // namespace Editor
} // namespace TE
