#pragma once
// "Empty Tortel Site" in the new-project dialog: its wizard and the creator it runs.

#include "CakeProjectCreator.h"
#include "CakeProjectWizard.h"

#include "PluginLib/Framework/FrameworkProjectType.h"

namespace TE {
namespace Tortel {

class CCakeProjectType : public PluginLib::CFrameworkProjectType
{
public:
    CCakeProjectType();

    // Picture, wizard and creator set up for the application.
    void Init(SDK::IApplication *app);

    CCakeProjectWizard &GetCakeWizard() { return m_wizard; }
    CCakeProjectCreator &GetCreator() { return m_creator; }

private:
    CCakeProjectWizard m_wizard;
    CCakeProjectCreator m_creator;
};

} // namespace Tortel
} // namespace TE
