#pragma once
// "Empty Shopvale Site" in the new-project dialog: its wizard and the creator it runs.

#include "ShopvaleProjectCreator.h"
#include "ShopvaleProjectWizard.h"

#include "PluginLib/Framework/FrameworkProjectType.h"

namespace TE {
namespace PluginLib {
class CTaskExecutor;
}

namespace Shopvale {

class CShopvaleProjectType : public PluginLib::CFrameworkProjectType
{
public:
    CShopvaleProjectType();

    // Picture, wizard and creator set up for the application; the creator runs the
    // installer through executor.
    void Init(SDK::IApplication *app, PluginLib::CTaskExecutor *executor);

    CShopvaleProjectWizard &GetShopvaleWizard() { return m_wizard; }
    CShopvaleProjectCreator &GetCreator() { return m_creator; }

private:
    CShopvaleProjectWizard m_wizard;
    CShopvaleProjectCreator m_creator;
};

} // namespace Shopvale
} // namespace TE
