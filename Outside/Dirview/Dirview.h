#pragma once
// The file explorer component.

#include "Interface/SDKImpl.h"

class CDirview : public TE::SDK::CApplicationComponent
{
public:
    ~CDirview() override;
    std::wstring GetComponentName() override { return L"IExplorer"; }
};
