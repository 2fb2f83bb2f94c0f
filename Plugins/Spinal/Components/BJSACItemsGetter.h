#pragma once
// Spinal's completion data, read once from Plugins/SpinalData/bjsac.xml: the Backbone class
// with its objects (Model, View, Collection...) and their members, and the global
// functions and variables. Queries read the first class only; type texts are not followed.

#include "Components/BJSItems.h"

#include "JavaScript/ApiModel.h"

namespace TE {
namespace Spinal {

class CBJSACItemsGetter : public PluginLib::CApiItemsGetter<CBJSACItemBase, CBJSFunctionItem>
{
public:
    CBJSACItemsGetter()
        : CApiItemsGetter(PluginLib::EApiGrammar::Spinal,
                          PluginLib::EApiQueries::FirstClass,
                          L"/Plugins/SpinalData/bjsac.xml")
    {}
};

} // namespace Spinal
} // namespace TE
