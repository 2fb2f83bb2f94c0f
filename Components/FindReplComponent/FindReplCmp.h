#pragma once
// Find and replace.

#include "Interface/SDKImpl.h"

namespace TE {
namespace SDK {
class IFinderController;
}
} // namespace TE

class CFindReplCmp : public TE::SDK::CApplicationComponent
{
public:
    std::wstring GetComponentName() override { return L"CFindReplCmp"; }
    virtual TE::SDK::IFinderController *GetFinderController();
};
