#pragma once
// Glowen's function tooltip: Ember's record for the name at the position, found through
// the dotted chain before it or through a declared variable's type; JavaScript and
// TypeScript code only.

#include "Components/EJSACItemsGetter.h"

#include "JavaScript/JsFunctionTip.h"

namespace TE {
namespace Glowen {

class CEJSFunctionTTHandler final : public PluginLib::CJsApiFunctionTip
{
public:
    CEJSFunctionTTHandler(const CEJSACItemsGetter &items,
                          const SyntaxParser::GRDocumentPtr &document,
                          SDK::IApplication *app = nullptr)
        : CJsApiFunctionTip(items, PluginLib::ETipResolver::Chain, document, app)
    {}

    std::wstring GetName() override { return L"CEJSFunctionTTHandler"; }
};

} // namespace Glowen
} // namespace TE
