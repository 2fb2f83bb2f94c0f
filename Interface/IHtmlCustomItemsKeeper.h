#pragma once
// The HTML names plug-ins make acceptable to the code analyzer's HTML checker: the tags
// and attributes of JavaScript frameworks. Reached through
// ICAComponent::GetHtmlCustomItemsKeeper; filled on the GUI thread while plug-ins
// initialise.

#include <string>
#include <vector>

namespace TE {
namespace Linter {

class IHtmlCustomItemsKeeper
{
public:
    // Adds each name, lower-cased, to the custom tags.
    virtual void AddCustomTags(const std::vector<std::wstring> &tags) = 0;
    // Adds each name, lower-cased, to the custom attributes.
    virtual void AddCustomAttributes(const std::vector<std::wstring> &attributes) = 0;
    // While set: an attribute is looked up by its name before the first '.' and then
    // before the first ':' ("v-on:click" as "v-on"), and ":x" or ".x" is accepted. The
    // holders are counted: each non-zero call sets it, each 0 undoes one such call.
    virtual void SetFlag(int flag) = 0;

protected:
    virtual ~IHtmlCustomItemsKeeper() = default;
};

} // namespace Linter
} // namespace TE
