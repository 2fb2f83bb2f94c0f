#pragma once
// Glowen's completion in JavaScript and TypeScript code: Ember's top-level items, the
// members reached through a dotted chain (type texts followed) or through a declared
// variable's type.

#include "Components/EJSACItemsGetter.h"

#include "JavaScript/FrameworkACHandler.h"

namespace TE {
namespace Glowen {

class CEJSACHandler final : public PluginLib::CJsFrameworkACHandler
{
public:
    CEJSACHandler(const CEJSACItemsGetter &items,
                  const SyntaxParser::GRDocumentPtr &document,
                  SDK::IApplication *app)
        : CJsFrameworkACHandler(items, PluginLib::ChainRules(), document, app)
    {}

    std::wstring GetName() override { return L"CEJSACHandler"; }
};

} // namespace Glowen
} // namespace TE
