#pragma once
// Receives the values a wizard dialog collected, as result XML.

namespace TE {
namespace SDK {

class IWizardHandler
{
public:
    virtual ~IWizardHandler() = default;

};

} // namespace SDK
} // namespace TE
