#pragma once
// The Facetry plug-in's help source: the kit's topic handler over
// "Plugins/FacetryData/atshelp.xml". Angular: the member rule in scripts; in the HTML of templates
// the directives, attributes and components of the word.

#include "JavaScript/TopicHelpHandler.h"

namespace TE {
namespace Facetry {

class CATSDynHelpHandler final : public JavaScript::CTopicHelpHandler
{
public:
    explicit CATSDynHelpHandler(SDK::IApplication *app);
    static JavaScript::STopicHelpRow Row();
};

} // namespace Facetry
} // namespace TE
