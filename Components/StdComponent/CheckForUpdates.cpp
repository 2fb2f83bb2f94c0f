#include "Components/StdComponent/CheckForUpdates.h"

CCheckForUpdates::CCheckForUpdates(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

CCheckForUpdates::~CCheckForUpdates()
{
    m_nValid = 100;
}
