#pragma once
// "Empty Flintor Site" in the new-project dialog: its wizard and the creator it runs.

#include "CIProjectCreator.h"
#include "CIProjectWizard.h"

#include "PluginLib/Framework/FrameworkProjectType.h"

namespace TE {
namespace Flintor {

class CCIProjectType : public PluginLib::CFrameworkProjectType
{
public:
    CCIProjectType();

    // Picture, wizard and creator set up for the application.
    void Init(SDK::IApplication *app);

    CCIProjectWizard &GetCIWizard() { return m_wizard; }
    CCIProjectCreator &GetCreator() { return m_creator; }

private:
    CCIProjectWizard m_wizard;
    CCIProjectCreator m_creator;
};

} // namespace Flintor
} // namespace TE
