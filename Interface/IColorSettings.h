#pragma once
// The colour settings: what components and plug-ins declare about colours besides the
// colour variables themselves (a caption per colour group and a sample text the colour
// page previews the group with). Reached through IASManager::GetColorSettings.

#include "Interface/Signals.h"

#include <string>

namespace TE {
namespace SDK {

class IColorSettings
{
public:
    // Kept for plug-ins that connect to it; nothing raises it.
    Signal<void()> sigChanged;

    // Reads the group's sample file ("cp_<language>.xml": a root element holding "var"
    // elements named after the group's items) and keeps it as the group's sample text,
    // replacing an earlier one. A file that cannot be opened throws CXmlError.
    virtual void RegisterColors(const std::wstring &group, const std::wstring &samplePath) = 0;
    // The caption the colour page shows for a group that already has a variable.
    virtual void SetGroupCaption(const std::wstring &group, const std::wstring &caption) = 0;

protected:
    virtual ~IColorSettings() = default;
};

} // namespace SDK
} // namespace TE
