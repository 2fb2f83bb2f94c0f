#pragma once
// Shared controls are made only through this service and ended with Release.

#include "Interface/Signals.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>
#include <vector>

class QFont;
class QKeyEvent;
class QPainter;
class QWidget;

namespace TE {
namespace SDK {
class CPFControl;
class IPreferenceVariable;
} // namespace SDK
} // namespace TE

namespace Controls {

class IPopupWindow;
class IPopupWndController;
class IResolveDialog;

// Base of every shared control; the caller ends a control with Release.
class IControl
{
public:
    virtual void Release() = 0;
    TE::SDK::Signal<void()> sigClick;

protected:
    virtual ~IControl() = default;
};

// A picture from a file or a web address: a raster image, an icon or an SVG drawing.
class IImage
{
public:
    virtual bool Load(const std::wstring &pathOrAddress) = 0;
    virtual bool Draw(QPainter *painter, const QRect &rect) = 0;
    virtual std::wstring GetPath() = 0;
    virtual bool IsLoaded() = 0;
    virtual QSize GetSize() = 0;
    virtual void Release() = 0;
    virtual void Reset() = 0;

protected:
    virtual ~IImage() = default;
};

// A cell of an image grid, made by the grid's caller; the grid owns it once inserted.
class IImageGridItem
{
public:
    int m_nValid = 10;   // 10 while alive, 100 once destroyed

    virtual void Draw(QPainter *painter, const QRect &cell) = 0;
    virtual void Activate() = 0;
    virtual std::wstring GetText() = 0;
    virtual bool HasToolTip() = 0;
    virtual ~IImageGridItem() { m_nValid = 100; }
};

class IImageGrid : public IControl
{
public:
    virtual void Show(QWidget *parent, const QRect &rect) = 0;
    virtual void SetGridSize(int columns, int rows) = 0;
    virtual void SetCellSize(int width, int height) = 0;
    virtual void InsertItem(IImageGridItem *item, int position) = 0;
    virtual void Clear() = 0;
    virtual void SetSelectionMode(int mode) = 0;
    virtual void SetFont(const QFont &font) = 0;
    virtual void AttachKeySource(IPopupWindow *popup) = 0;
};

// A frameless box that its caller paints through sigPaint.
class IPaintBox : public IControl
{
public:
    virtual void Show(QWidget *parent, const QRect &rect) = 0;
    TE::SDK::Signal<void(QPainter *, QRect)> sigPaint;
};

// A frameless drop-down window that its caller fills with widgets; shown with activation
// it closes when it loses the focus or when its current child popup closes.
class IPopupWindow : public IControl
{
public:
    virtual void Show(void *owner, const QRect &rect, bool activate) = 0;
    virtual QWidget *GetWidget() = 0;
    virtual void Hide() = 0;
    virtual void ShowAt(const QPoint &point) = 0;
    virtual void SetChild(IPopupWindow *child) = 0;

    TE::SDK::Signal<void(IPopupWindow *)> sigClosed;
    TE::SDK::Signal<void(QKeyEvent *)> sigKeyPressed;
};

// A flat button with a text and an arrow that opens its popup when the mouse enters it.
class IPopupWndController : public IControl
{
public:
    virtual void Show(QWidget *parent, const QRect &rect, const std::wstring &text,
                      IPopupWindow *popup, void *owner, const QRect &popupRect) = 0;
    virtual void HidePopup() = 0;

    TE::SDK::Signal<void()> sigAfterPopup;
    TE::SDK::Signal<void()> sigBeforePopup;
};

class IControlService
{
public:
    virtual ~IControlService() = default;
    virtual IImageGrid *CreateImageGrid() = 0;
    virtual IPopupWindow *CreatePopupWindow(QWidget *parent) = 0;
    virtual IPopupWindow *CreateNoFocusPopupWindow(QWidget *parent) = 0;
    virtual IPopupWndController *CreatePopupWndController() = 0;
    virtual void *Reserved1() { return nullptr; }
    virtual IPaintBox *CreatePaintBox() = 0;
    virtual IImage *CreateImage() = 0;
    virtual void *Reserved2() { return nullptr; }
    virtual IResolveDialog *CreateResolveDialog() = 0;
    virtual void *Reserved3() { return nullptr; }
    virtual void *Reserved4() { return nullptr; }
    virtual void *Reserved5() { return nullptr; }
    virtual void Release() = 0;
    // The row of controls of a preference variable; its caption and value controls are
    // appended to the list. Null for a variable without a control.
    virtual QWidget *CreatePrefControl(QWidget *parent,
                                       TE::SDK::IPreferenceVariable *variable,
                                       std::vector<TE::SDK::CPFControl *> &controls)
        = 0;
    virtual void SetPFControlsFont(const QFont &font) = 0;
};

} // namespace Controls
