#pragma once
// "Empty React Project" in the new-project dialog: its wizard and the creator it runs.

#include "Components/Project/RJSProjectCreator.h"
#include "JavaScript/JsProjectWizard.h"

namespace TE {
namespace Kinetra {

// The row of the type, the wizard and the creator.
PluginLib::SJsProjectRow KinetraProjectRow();

class CRJSProjectWizard : public PluginLib::CJsProjectWizard
{
public:
    using CJsProjectWizard::CJsProjectWizard;
};

class CRJSProjectType : public PluginLib::CJsProjectTypeOf<CRJSProjectWizard, CRJSProjectCreator>
{
public:
    CRJSProjectType();
};

} // namespace Kinetra
} // namespace TE
