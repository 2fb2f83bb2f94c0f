#pragma once
// The project manager component.

#include "Interface/SDKImpl.h"

namespace TE {
namespace Portfolio {

class CPortfolioComponent : public TE::SDK::CApplicationComponent
{
public:
    ~CPortfolioComponent() override;
    std::wstring GetComponentName() override { return L"IPMComponent"; }
};

} // namespace Portfolio
} // namespace TE
