#include "App/MainFrame/OutputBar.h"

COutputBar::COutputBar(TE::SDK::IApplication *app)
    : m_pApp(app)
{}
