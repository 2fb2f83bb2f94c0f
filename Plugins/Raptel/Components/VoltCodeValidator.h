#pragma once
// Marks the Volt brackets without a partner in the colours of "Editor:Invalid code".

#include "PluginLib/Language/BracketChecks.h"

namespace TE {
namespace Raptel {

class CVoltCodeValidator final : public PluginLib::CBracketValidator
{
public:
    explicit CVoltCodeValidator(SDK::IApplication *app)
        : CBracketValidator(app, L"Volt", L"CVoltCodeValidator")
    {}
};

} // namespace Raptel
} // namespace TE
