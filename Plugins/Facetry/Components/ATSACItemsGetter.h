#pragma once
// Facetry's completion data, read once from Plugins/FacetryData/atsapidescr.xml: Angular's
// classes, interfaces and directives with their methods (each with its call form) and
// properties, their parents, and the top-level functions and constants. A class lists its
// own members, then its ancestors'.

#include "Components/ATSItems.h"

#include "JavaScript/ApiModel.h"

namespace TE {
namespace Facetry {

class CATSACItemsGetter : public PluginLib::CApiItemsGetter<CATSACItemBase, CATSFunctionItem>
{
public:
    CATSACItemsGetter()
        : CApiItemsGetter(PluginLib::EApiGrammar::Facetry,
                          PluginLib::EApiQueries::ParentChain,
                          L"/Plugins/FacetryData/atsapidescr.xml")
    {}
};

} // namespace Facetry
} // namespace TE
