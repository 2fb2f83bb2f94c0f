#pragma once
// "Empty Morwen Project" in the new-project dialog: its wizard and the creator it runs.

#include "MorwenProjectCreator.h"
#include "MorwenProjectWizard.h"

#include "PluginLib/Framework/FrameworkProjectType.h"

namespace TE {
namespace Morwen {

class CMorwenProjectType : public PluginLib::CFrameworkProjectType
{
public:
    CMorwenProjectType();

    // Picture, wizard and creator set up for the application; the creator runs its
    // commands through executor.
    void Init(SDK::IApplication *app, PluginLib::CTaskExecutor *executor);

    CMorwenProjectWizard &GetMorwenWizard() { return m_wizard; }
    CMorwenProjectCreator &GetCreator() { return m_creator; }

private:
    CMorwenProjectWizard m_wizard;
    CMorwenProjectCreator m_creator;
};

} // namespace Morwen
} // namespace TE
