#pragma once
// "Empty Angular Project" in the new-project dialog: its wizard and the creator it runs.

#include "Components/Project/ATSProjectCreator.h"
#include "JavaScript/JsProjectWizard.h"

namespace TE {
namespace Facetry {

// The row of the type, the wizard and the creator.
PluginLib::SJsProjectRow FacetryProjectRow();

class CATSProjectWizard : public PluginLib::CJsProjectWizard
{
public:
    using CJsProjectWizard::CJsProjectWizard;
};

class CATSProjectType : public PluginLib::CJsProjectTypeOf<CATSProjectWizard, CATSProjectCreator>
{
public:
    CATSProjectType();
};

} // namespace Facetry
} // namespace TE
