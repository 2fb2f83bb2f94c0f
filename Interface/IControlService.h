#pragma once
// Shared controls are made only through this service and ended with Release.

#include <vector>

class QFont;
class QWidget;

namespace TE {
namespace SDK {
class CPFControl;
class IPreferenceVariable;
} // namespace SDK
} // namespace TE

namespace Controls {

class IControlService
{
public:
    virtual ~IControlService() = default;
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
