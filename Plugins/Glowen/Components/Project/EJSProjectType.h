#pragma once
// "Empty Glowen Project" in the new-project dialog: its wizard and the creator it runs.

#include "Components/Project/EJSProjectCreator.h"
#include "JavaScript/JsProjectWizard.h"

namespace TE {
namespace Glowen {

// The row of the type, the wizard and the creator.
PluginLib::SJsProjectRow GlowenProjectRow();

class CEJSProjectWizard : public PluginLib::CJsProjectWizard
{
public:
    using CJsProjectWizard::CJsProjectWizard;
};

class CEJSProjectType : public PluginLib::CJsProjectTypeOf<CEJSProjectWizard, CEJSProjectCreator>
{
public:
    CEJSProjectType();
};

} // namespace Glowen
} // namespace TE
