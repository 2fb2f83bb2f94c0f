#include "App/MainFrame/DocumentsArea.h"

CDocumentsArea::CDocumentsArea(TE::SDK::IApplication *app, CMainFrame *frame, TE::SDK::IAppLookManager *)
    : m_pApp(app)
    , m_pFrame(frame)
{
    setObjectName(QStringLiteral("DocumentsArea"));
}

TE::SDK::IChildFrame *CDocumentsArea::GetCurrentFrame(int) const
{
    return nullptr;
}

std::vector<TE::SDK::IChildFrame *> CDocumentsArea::GetFrames(int) const
{
    return {};
}

TE::SDK::IChildFrame *CDocumentsArea::GetActiveFrame() const
{
    return nullptr;
}
