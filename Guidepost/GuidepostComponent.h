#pragma once
// The dynamic help component.

#include "Interface/SDKImpl.h"

namespace TE {
namespace DynHelp {

class CGuidepostComponent : public TE::SDK::CApplicationComponent
{
public:
    ~CGuidepostComponent() override;
    std::wstring GetComponentName() override { return L"IGuidepostComponent"; }
};

} // namespace DynHelp
} // namespace TE
