#include "PluginLib/Framework/EditionActivateHandler.h"

#include "PluginLib/Framework/FrameworkComponent.h"

namespace TE {
namespace PluginLib {

CEditionActivateHandler::CEditionActivateHandler(CFrameworkComponent *owner, const std::wstring &key)
    : m_pOwner(owner)
    , m_sKey(key)
{}

const SEditionRow *CEditionActivateHandler::Row() const
{
    return FindEdition(m_pOwner->GetTraits(), m_sKey);
}

QIcon CEditionActivateHandler::GetIcon()
{
    return m_pOwner->GetIcon();
}

std::wstring CEditionActivateHandler::GetName()
{
    const SEditionRow *row = Row();
    return row ? row->name : std::wstring();
}

std::wstring CEditionActivateHandler::GetDescription()
{
    const SEditionRow *row = Row();
    return row ? row->description : std::wstring();
}

bool CEditionActivateHandler::IsActive()
{
    return m_pOwner->GetActiveEdition() == m_sKey;
}

// The one row of a toggle takes the state it is given: ticking it while on (or
// unticking it while off) changes nothing. An edition's row switches the edition on
// anew.
void CEditionActivateHandler::Activate(bool on)
{
    if (m_pOwner->GetTraits().policy == EStatePolicy::Toggle) {
        m_pOwner->SetActive(on);
        return;
    }
    if (on)
        m_pOwner->ActivateEdition(m_sKey);
    else
        m_pOwner->DeactivateEdition(m_sKey);
}

} // namespace PluginLib
} // namespace TE
