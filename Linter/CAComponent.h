#pragma once
// The code analyzer component.

#include "Interface/SDKImpl.h"

namespace TE {
namespace Linter {

class CCAComponent : public TE::SDK::CApplicationComponent
{
public:
    ~CCAComponent() override;
    std::wstring GetComponentName() override { return L"ICAComponent"; }
};

} // namespace Linter
} // namespace TE
