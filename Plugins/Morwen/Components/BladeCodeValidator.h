#pragma once
// Marks the Blade brackets without a partner in the colours of "Editor:Invalid code"
// and paints them back before the text changes.

#include "PluginLib/Language/BracketChecks.h"

namespace TE {
namespace Morwen {

class CBladeCodeValidator final : public PluginLib::CBracketValidator
{
public:
    explicit CBladeCodeValidator(SDK::IApplication *app)
        : CBracketValidator(app, L"Blade", Name())
    {}
    static std::wstring Name() { return L"CBladeCodeValidator"; }
};

} // namespace Morwen
} // namespace TE
