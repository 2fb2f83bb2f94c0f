#pragma once
// Facetry's completion in TypeScript and JavaScript code: a class's members with its
// parents', a declared variable's members by its type (one class name), the top-level
// items; inside string arguments of calls it lists nothing.

#include "Components/ATSACItemsGetter.h"

#include "JavaScript/FrameworkACHandler.h"

namespace TE {
namespace Facetry {

class CATSACHandler final : public PluginLib::CJsFrameworkACHandler
{
public:
    CATSACHandler(const CATSACItemsGetter &items,
                  const SyntaxParser::GRDocumentPtr &document,
                  SDK::IApplication *app)
        : CJsFrameworkACHandler(items, PluginLib::FacetryRules(), document, app)
    {}

    std::wstring GetName() override { return L"CATSACHandler"; }
};

} // namespace Facetry
} // namespace TE
