#include "App/App/DocManager.h"

CTEDocManager::CTEDocManager(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

void CTEDocManager::AttachToMainFrame(TE::SDK::IMainFrame *frame)
{
    m_pMainFrame = frame;
}

TE::SDK::IDocument *CTEDocManager::OpenDocument(const QString &, TE::Encoding::IEnc *, int)
{
    // Documents cannot be opened until the document and view layer exists.
    return nullptr;
}
