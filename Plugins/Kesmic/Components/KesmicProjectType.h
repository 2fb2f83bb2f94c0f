#pragma once
// "Empty Kesmic Site" in the new-project dialog: its wizard and the creator it runs.

#include "KesmicProjectCreator.h"
#include "KesmicProjectWizard.h"

#include "PluginLib/Framework/FrameworkProjectType.h"

namespace TE {
namespace Kesmic {

class CKesmicProjectType : public PluginLib::CFrameworkProjectType
{
public:
    CKesmicProjectType();

    // Picture, wizard and creator set up for the application.
    void Init(SDK::IApplication *app);

    CKesmicProjectWizard &GetKesmicWizard() { return m_wizard; }
    CKesmicProjectCreator &GetCreator() { return m_creator; }

private:
    CKesmicProjectWizard m_wizard;
    CKesmicProjectCreator m_creator;
};

} // namespace Kesmic
} // namespace TE
