#include "App/Document/ReopenManager.h"

void CReopenManager::Init(CTEDocManager *docManager, TE::SDK::IApplication *app)
{
    m_pDocManager = docManager;
    m_pApp = app;
}

void CReopenManager::OnViewCreate(TE::SDK::IView *) {}

void CReopenManager::Lock()
{
    m_bLocked = true;
}

void CReopenManager::Unlock()
{
    m_bLocked = false;
    if (m_bCheckRequested)
        CheckFiles();
}

void CReopenManager::OnTimer()
{
    if (m_bLocked)
        m_bCheckRequested = true;
    else
        CheckFiles();
}

void CReopenManager::CheckFiles()
{
    m_bCheckRequested = false;
}
