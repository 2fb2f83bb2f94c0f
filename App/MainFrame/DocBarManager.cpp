#include "App/MainFrame/DocBarManager.h"

CDocBarManager::CDocBarManager(CMainFrame *frame)
    : m_pFrame(frame)
{}

CDocBarManager::~CDocBarManager()
{
    m_nValid = TE::Base::IBase::Dead;
}

void CDocBarManager::AddBarCommands(TE::SDK::IContextMenu *) {}
