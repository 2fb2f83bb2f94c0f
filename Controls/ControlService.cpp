#include "Controls/ControlService.h"

#include "Controls/PFControl.h"

namespace Controls {

QWidget *CControlService::CreatePrefControl(QWidget *parent,
                                            TE::SDK::IPreferenceVariable *variable,
                                            std::vector<TE::SDK::CPFControl *> &controls)
{
    return TE::SDK::CreatePrefControl(parent, variable, controls);
}

void CControlService::SetPFControlsFont(const QFont &font)
{
    TE::SDK::SetPFControlsFont(font);
}

} // namespace Controls
