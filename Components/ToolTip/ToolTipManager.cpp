#include "Components/ToolTip/ToolTipManager.h"

CToolTipManager::CToolTipManager(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

CToolTipManager::~CToolTipManager()
{
    m_nValid = 100;
}
