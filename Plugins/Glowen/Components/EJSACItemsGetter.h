#pragma once
// Glowen's completion data, read once from Plugins/GlowenData/ejsac.xml: Ember's classes and
// their objects, each with its "create" and "extend", and the top-level functions. A
// member's type text leads on to the class it names.

#include "Components/EJSItems.h"

#include "JavaScript/ApiModel.h"

namespace TE {
namespace Glowen {

class CEJSACItemsGetter : public PluginLib::CApiItemsGetter<CEJSACItemBase, CEJSFunctionItem>
{
public:
    CEJSACItemsGetter()
        : CApiItemsGetter(PluginLib::EApiGrammar::Glowen,
                          PluginLib::EApiQueries::NameChain,
                          L"/Plugins/GlowenData/ejsac.xml")
    {}
};

} // namespace Glowen
} // namespace TE
