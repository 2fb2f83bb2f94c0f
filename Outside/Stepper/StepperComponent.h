#pragma once
// The debugger component: what the program reads of it is the PHP interpreter.

#include "Interface/IDebuggerComponent.h"
#include "Interface/SDKImpl.h"

class CStepperComponent : public TE::SDK::CApplicationComponent, public TE::SDK::IDebuggerComponent
{
public:
    std::wstring GetComponentName() override { return L"IDebuggerComponent"; }
    std::wstring GetPhpPath() override;
};
