#pragma once
// "Empty Inkwell Site" in the new-project dialog: its wizard and the creator it runs.

#include "WPProjectCreator.h"
#include "WPProjectWizard.h"

#include "PluginLib/Framework/FrameworkProjectType.h"

namespace TE {
namespace Inkwell {

class CWPProjectType : public PluginLib::CFrameworkProjectType
{
public:
    CWPProjectType();

    // Picture, wizard and creator set up for the application.
    void Init(SDK::IApplication *app);

    CWPProjectWizard &GetWPWizard() { return m_wizard; }
    CWPProjectCreator &GetCreator() { return m_creator; }

private:
    CWPProjectWizard m_wizard;
    CWPProjectCreator m_creator;
};

} // namespace Inkwell
} // namespace TE
