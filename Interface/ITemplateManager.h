#pragma once
// File templates: File > New from a template.

namespace TE {
namespace SDK {

class ITemplateManager
{
public:
    virtual ~ITemplateManager() = default;

};

} // namespace SDK
} // namespace TE
