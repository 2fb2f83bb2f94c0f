#pragma once
// Kinetra's completion in JavaScript and TypeScript code: React's top-level items, the
// members reached through a dotted chain (type texts followed) or through a declared
// variable's type. "<" and "/" open a request too, to which it adds nothing.

#include "Components/RJSACItemsGetter.h"

#include "JavaScript/FrameworkACHandler.h"

namespace TE {
namespace Kinetra {

class CRJSACHandler final : public PluginLib::CJsFrameworkACHandler
{
public:
    CRJSACHandler(const CRJSACItemsGetter &items,
                  const SyntaxParser::GRDocumentPtr &document,
                  SDK::IApplication *app)
        : CJsFrameworkACHandler(items, PluginLib::ChainRules(), document, app)
    {}

    bool IsTriggerChar(const wchar_t *c) override
    {
        return c && (*c == L'.' || *c == L'/' || *c == L'<');
    }
    void GetItemsForChar(SyntaxParser::ACItems &items,
                         const Base::CTextPoint &pos,
                         wchar_t typed) override
    {
        if (typed != L'<' && typed != L'/')
            GetItems(items, pos.x, pos.y);
    }

    std::wstring GetName() override { return L"CRJSACHandler"; }
};

} // namespace Kinetra
} // namespace TE
