#include "App/MainFrame/StatusBar.h"

CTEStatusBar::CTEStatusBar(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

void CTEStatusBar::RefreshPositionTexts() {}

CStatusBarHandler::CStatusBarHandler(CTEStatusBar *statusBar, TE::SDK::IApplication *app)
    : m_pStatusBar(statusBar)
    , m_pApp(app)
{}
