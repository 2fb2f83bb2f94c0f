#pragma once
// The standard commands: file commands, recent files, windows menu and tools.

#include "Interface/SDKImpl.h"

class CStdComponent : public TE::SDK::CApplicationComponent
{
public:
    ~CStdComponent() override;
    std::wstring GetComponentName() override { return L"CStdComponent"; }
};
