/*
 * Makes controls behind their interfaces, so callers need not know the concrete classes. The
 * service holds no state and keeps no pointer to what it hands out. Preference controls and their
 * font are passed on to functions in TE::SDK.
 */
#include "Controls/ControlService.h"

#include "Components/ToolTip/CSSToolTip.h"

#include "Controls/Image.h"
#include "Controls/ImageGrid.h"
#include "Controls/PFControl.h"
#include "Controls/PaintBox.h"
#include "Controls/PopupWindow.h"

#include <QApplication>
#include <QMainWindow>

namespace Controls {

IResolveDialog *CControlService::CreateResolveDialog()
{
    QWidget *parent = nullptr;
    // The first QMainWindow found becomes the parent; with none, the dialog is created without
    // one.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(window)) {
            parent = window;
            break;
        }
    }
    return new CCSSResolveDlg(parent);
}

IImageGrid *CControlService::CreateImageGrid()
{
    return new CImageGrid;
}

IPopupWindow *CControlService::CreatePopupWindow(QWidget *parent)
{
    return new CPopupWindow(parent, true);
}

IPopupWindow *CControlService::CreateNoFocusPopupWindow(QWidget *parent)
{
    return new CPopupWindow(parent, false);
}

IPopupWndController *CControlService::CreatePopupWndController()
{
    return new CPopupWndCtrl;
}

IPaintBox *CControlService::CreatePaintBox()
{
    return new CPaintBox;
}

IImage *CControlService::CreateImage()
{
    return new CImage;
}

QWidget *CControlService::CreatePrefControl(QWidget *parent,
                                            TE::SDK::IPreferenceVariable *variable,
                                            std::vector<TE::SDK::CPFControl *> &controls)
{
    // The namespace must be spelled out: the bare name would find this method first and call
    // itself without end.
    return TE::SDK::CreatePrefControl(parent, variable, controls);
}

void CControlService::SetPFControlsFont(const QFont &font)
{
    TE::SDK::SetPFControlsFont(font);
}

} // namespace Controls
