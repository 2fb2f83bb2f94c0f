#pragma once
// Kinetra's function tooltip: React's record for the name at the position, found through
// the dotted chain before it or through a declared variable's type; JavaScript and
// TypeScript code only.

#include "Components/RJSACItemsGetter.h"

#include "JavaScript/JsFunctionTip.h"

namespace TE {
namespace Kinetra {

class CRJSFunctionTTHandler final : public PluginLib::CJsApiFunctionTip
{
public:
    CRJSFunctionTTHandler(const CRJSACItemsGetter &items,
                          const SyntaxParser::GRDocumentPtr &document,
                          SDK::IApplication *app = nullptr)
        : CJsApiFunctionTip(items, PluginLib::ETipResolver::Chain, document, app)
    {}

    std::wstring GetName() override { return L"CRJSFunctionTTHandler"; }
};

} // namespace Kinetra
} // namespace TE
