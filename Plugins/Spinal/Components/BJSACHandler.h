#pragma once
// Spinal's completion in JavaScript and TypeScript code: chains rooted in "Backbone",
// variables whose declared type is "Backbone" or lies inside it, "this." (left out of the
// chain) and string arguments of Backbone's calls, which list the top-level items.

#include "Components/BJSACItemsGetter.h"

#include "JavaScript/FrameworkACHandler.h"

namespace TE {
namespace Spinal {

class CBJSACHandler final : public PluginLib::CJsFrameworkACHandler
{
public:
    CBJSACHandler(const CBJSACItemsGetter &items,
                  const SyntaxParser::GRDocumentPtr &document,
                  SDK::IApplication *app)
        : CJsFrameworkACHandler(items, PluginLib::SpinalRules(), document, app)
    {}

    // The members of a dotted name rooted in "Backbone"; nothing for other names.
    void GetObjectItems(SyntaxParser::ACItems &items, const std::wstring &name, int, int) override;
    // The top-level items without a name, else what the name and chain reach; the
    // variables were resolved when the context was read.
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CBJSACHandler"; }

protected:
    // A root other than "Backbone" is looked up as a variable: of type "Backbone" it
    // stands for the namespace, of a type inside it ("Backbone.Model") for that type's
    // chain; anything else gives no list.
    bool ReadCode(const std::wstring &window, const Base::CTextPoint &caret) override;
};

} // namespace Spinal
} // namespace TE
