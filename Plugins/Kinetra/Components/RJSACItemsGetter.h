#pragma once
// Kinetra's completion data, read once from Plugins/KinetraData/rjsac.xml: React's classes with
// their objects ("props", "state") and members, and the top-level hooks and functions.
// A member's type text leads on to the class it names.

#include "Components/RJSItems.h"

#include "JavaScript/ApiModel.h"

namespace TE {
namespace Kinetra {

class CRJSACItemsGetter : public PluginLib::CApiItemsGetter<CRJSACItemBase, CRJSFunctionItem>
{
public:
    CRJSACItemsGetter()
        : CApiItemsGetter(PluginLib::EApiGrammar::Kinetra,
                          PluginLib::EApiQueries::NameChain,
                          L"/Plugins/KinetraData/rjsac.xml")
    {}
};

} // namespace Kinetra
} // namespace TE
