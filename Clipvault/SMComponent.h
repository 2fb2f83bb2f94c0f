#pragma once
// The snippets component.

#include "Interface/SDKImpl.h"

namespace TE {
namespace Clipvault {

class CSMComponent : public TE::SDK::CApplicationComponent
{
public:
    ~CSMComponent() override;
    std::wstring GetComponentName() override { return L"ISMComponent"; }
};

} // namespace Clipvault
} // namespace TE
