#pragma once
// Spinal's function tooltip: Backbone's record for a name reached through a dot from
// "Backbone", or from a variable of one of its types; the owner names are "Backbone"
// alone.

#include "Components/BJSACItemsGetter.h"

#include "JavaScript/JsFunctionTip.h"

namespace TE {
namespace Spinal {

class CBJSFunctionTTHandler final : public PluginLib::CJsApiFunctionTip
{
public:
    CBJSFunctionTTHandler(const CBJSACItemsGetter &items,
                          const SyntaxParser::GRDocumentPtr &document,
                          SDK::IApplication *app = nullptr)
        : CJsApiFunctionTip(items, PluginLib::ETipResolver::Backbone, document, app)
    {}

    std::wstring GetName() override { return L"CBJSFunctionTTHandler"; }
};

} // namespace Spinal
} // namespace TE
