/*
 * Toggles one docking bar and shows its visibility as a check mark, going through the manager by
 * id so that no bar pointer is held.
 */
#include "App/MainFrame/BarCmd.h"

#include "App/MainFrame/DocBarManager.h"

CBarCmd::CBarCmd(const std::wstring &barName, CDocBarManager *manager, int barId)
    : CEmptyCmd(barName)
    , m_pManager(manager)
    , m_nBarId(barId)
{}

void CBarCmd::Execute(int)
{
    m_pManager->ToggleBar(m_nBarId);
}

void CBarCmd::Update(TE::SDK::ICommandUI *ui)
{
    const int visible = m_pManager->IsBarIdVisible(m_nBarId);
    // A destroyed bar leaves its action as it is.
    if (visible >= 0)
        ui->SetCheck(visible);
}
