#pragma once
// The visual-styles manager as the rest of the program sees it.

#include "Interface/Signals.h"

#include <QString>

#include <string>

namespace TE {
namespace SDK {

class IAppLookManager
{
public:
    struct SStyleParams
    {
        bool bHideTabCloseButtons = false;
        // The style's name and the colour scheme it brings along (empty: none).
        std::wstring sName;
        std::wstring sColorScheme;
        // The code font the style asks for, without quotes (empty: none).
        std::wstring sCodeFont;
        // The style that was current before the last successful apply.
        std::wstring sPrevStyle;
    };

    // Raised after the visual style has changed.
    Signal<void(const SStyleParams &)> sigStyleChanged;

    // The folder of the current style's file; empty when the style is unknown or its
    // file does not exist.
    virtual QString GetStyleFolder() = 0;
    virtual SStyleParams GetStyleInfo() = 0;
    virtual ~IAppLookManager() = default;
};

} // namespace SDK
} // namespace TE
