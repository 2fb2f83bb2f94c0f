/*
 * An application component that reports a fixed name and leaves the rest to its base class.
 */
#pragma once
// The version-control component.

#include "Interface/SDKImpl.h"

class CRevkeeperComponent : public TE::SDK::CApplicationComponent
{
public:
    ~CRevkeeperComponent() override;
    std::wstring GetComponentName() override { return L"IRevkeeperComponent"; }
};
