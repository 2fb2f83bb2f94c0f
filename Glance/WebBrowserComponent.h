#pragma once
// The web preview component.

#include "Interface/SDKImpl.h"

namespace TE {
namespace Glance {

class CWebBrowserComponent : public TE::SDK::CApplicationComponent
{
public:
    ~CWebBrowserComponent() override;
    std::wstring GetComponentName() override { return L"IWebBrowserComponent"; }
};

} // namespace Glance
} // namespace TE
