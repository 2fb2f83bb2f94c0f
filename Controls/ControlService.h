#pragma once
// Makes the shared controls of the main window.

#include "Interface/IControlService.h"

namespace Controls {

class CControlService : public IControlService
{
public:
    IImageGrid *CreateImageGrid() override;
    IPopupWindow *CreatePopupWindow(QWidget *parent) override;
    IPopupWindow *CreateNoFocusPopupWindow(QWidget *parent) override;
    IPopupWndController *CreatePopupWndController() override;
    IPaintBox *CreatePaintBox() override;
    IImage *CreateImage() override;
    // A new "Resolve Ambiguity" dialog over the main window.
    IResolveDialog *CreateResolveDialog() override;
    void Release() override { delete this; }
    QWidget *CreatePrefControl(QWidget *parent,
                               TE::SDK::IPreferenceVariable *variable,
                               std::vector<TE::SDK::CPFControl *> &controls) override;
    void SetPFControlsFont(const QFont &font) override;
};

} // namespace Controls
