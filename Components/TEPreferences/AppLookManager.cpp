#include "Components/TEPreferences/AppLookManager.h"

CAppLookManager::CAppLookManager(TE::SDK::IMainFrame *frame, TE::SDK::IApplication *app)
    : m_pFrame(frame)
    , m_pApp(app)
{}

void CAppLookManager::LoadStyles() {}

void CAppLookManager::FillStylesMenu(TE::SDK::IMenuItem *) {}

QString CAppLookManager::GetStyleFolder()
{
    // Only the built-in style exists so far, and it brings no files of its own.
    return QString();
}

TE::SDK::IAppLookManager::SStyleParams CAppLookManager::GetStyleInfo()
{
    return m_params;
}
