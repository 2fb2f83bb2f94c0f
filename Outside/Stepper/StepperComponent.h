#pragma once
// The debugger component: what the program reads of it is the PHP interpreter and the
// local web server (its address "stepper_url" and the folder it publishes, "stepper_www").

#include "Interface/IDebuggerComponent.h"
#include "Interface/SDKImpl.h"

class CStepperComponent : public TE::SDK::CApplicationComponent, public TE::SDK::IDebuggerComponent
{
public:
    std::wstring GetComponentName() override { return L"IDebuggerComponent"; }
    void InitComponent(TE::SDK::IApplication *app) override;
    std::wstring GetPhpPath() override;
    std::wstring GetFileUrl(const std::wstring &path) override;

private:
    std::wstring Preference(const wchar_t *name) const;
};
