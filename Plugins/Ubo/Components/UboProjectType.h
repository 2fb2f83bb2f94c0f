#pragma once
// "Empty Ubo Site" in the new-project dialog: its wizard and the creator it runs.

#include "UboProjectCreator.h"
#include "UboProjectWizard.h"

#include "PluginLib/Framework/FrameworkProjectType.h"

namespace TE {
namespace Ubo {

class CUboProjectType : public PluginLib::CFrameworkProjectType
{
public:
    CUboProjectType();

    // Picture, wizard and creator set up for the application.
    void Init(SDK::IApplication *app);

    CUboProjectWizard &GetUboWizard() { return m_wizard; }
    CUboProjectCreator &GetCreator() { return m_creator; }

private:
    CUboProjectWizard m_wizard;
    CUboProjectCreator m_creator;
};

} // namespace Ubo
} // namespace TE
