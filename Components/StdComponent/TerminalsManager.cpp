#include "Components/StdComponent/TerminalsManager.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"

CTerminalsManager::CTerminalsManager(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

void CTerminalsManager::RegisterSettings()
{
    m_pApp->GetASManager()->AddTab(L"Terminals/Settings");
}
