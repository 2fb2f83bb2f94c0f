#pragma once
// Makes the shared controls of the main window.

#include "Interface/IControlService.h"

namespace Controls {

class CControlService : public IControlService
{
public:
    void Release() override { delete this; }
    QWidget *CreatePrefControl(QWidget *parent,
                               TE::SDK::IPreferenceVariable *variable,
                               std::vector<TE::SDK::CPFControl *> &controls) override;
    void SetPFControlsFont(const QFont &font) override;
};

} // namespace Controls
