#pragma once
// The Kesmic plug-in: editions "Kesmic 3" and "Kesmic 4" (completion library and help
// handler each), the "Kesmic" sub-menu, the "Empty Kesmic Site" project type, and the
// release of an opened site detected for the wizards.

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"

namespace TE {
namespace Kesmic {

class CKesmicComponent : public PluginLib::CFrameworkComponent
{
public:
    CKesmicComponent();

    // The traits of the plug-in (names, editions, menu, site address).
    static PluginLib::SFrameworkTraits Traits();

protected:
    // Detects the site's release; the edition stays as it is.
    std::wstring DetectEdition(const std::wstring &folder) override;
    boost::shared_ptr<Portfolio::IProjectType> MakeProjectType() override;
};

// The Plugins Manager's rows of the two editions.
class CKesmic3ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CKesmic3ActivateHandler(CKesmicComponent *owner)
        : CEditionActivateHandler(owner, L"Kesmic3")
    {}
};

class CKesmic4ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CKesmic4ActivateHandler(CKesmicComponent *owner)
        : CEditionActivateHandler(owner, L"Kesmic4")
    {}
};

} // namespace Kesmic
} // namespace TE
