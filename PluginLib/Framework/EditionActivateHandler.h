#pragma once
// One edition's row in the Plugins Manager: its name and description from the edition
// table, the plug-in's icon, ticked while that edition is active; ticking switches it on,
// unticking switches it off (the one row of a toggle: on or off as it is asked, nothing
// when it already is). A plug-in names its rows by deriving (CKesmic3ActivateHandler).

#include "Interface/IPlugin.h"

#include <string>

namespace TE {
namespace PluginLib {

class CFrameworkComponent;
struct SEditionRow;

class CEditionActivateHandler : public SDK::IPluginActivateHandler
{
public:
    // key names a row of the owner's edition table.
    CEditionActivateHandler(CFrameworkComponent *owner, const std::wstring &key);

    QIcon GetIcon() override;
    std::wstring GetName() override;
    std::wstring GetDescription() override;
    bool IsActive() override;
    void Activate(bool on) override;

    const std::wstring &GetKey() const { return m_sKey; }

private:
    const SEditionRow *Row() const;

    CFrameworkComponent *m_pOwner;
    std::wstring m_sKey;
};

} // namespace PluginLib
} // namespace TE
