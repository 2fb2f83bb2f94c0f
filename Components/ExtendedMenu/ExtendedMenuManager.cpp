#include "Components/ExtendedMenu/ExtendedMenuManager.h"

CExtendedMenuManager::CExtendedMenuManager(TE::SDK::IApplication *app)
    : m_pApp(app)
{}
