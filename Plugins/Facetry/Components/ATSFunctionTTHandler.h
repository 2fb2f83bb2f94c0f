#pragma once
// Facetry's function tooltip: Angular's record for the name at the position in the class
// the chain's root (or a declared variable's type) names, its parents climbed; in HTML
// templates the part after the last "-" of an attribute name ("ng-click": click).

#include "Components/ATSACItemsGetter.h"

#include "JavaScript/JsFunctionTip.h"

namespace TE {
namespace Facetry {

class CATSFunctionTTHandler final : public PluginLib::CJsApiFunctionTip
{
public:
    CATSFunctionTTHandler(const CATSACItemsGetter &items,
                          const SyntaxParser::GRDocumentPtr &document,
                          SDK::IApplication *app = nullptr)
        : CJsApiFunctionTip(items, PluginLib::ETipResolver::ParentChain, document, app)
    {}

    std::wstring GetName() override { return L"CATSFunctionTTHandler"; }
};

} // namespace Facetry
} // namespace TE
