#include "App/Document/TemplateManager.h"

void CTemplateManager::Load(TE::SDK::IApplication *app)
{
    m_pApp = app;
}

void CTemplateManager::FillFileNewMenu(TE::SDK::IMenu *) {}

void CTemplateManager::AddToolbarCommands(TE::SDK::IToolBar *) {}
