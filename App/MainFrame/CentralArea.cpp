#include "App/MainFrame/CentralArea.h"

#include "App/MainFrame/DocumentsArea.h"

#include <QVBoxLayout>

CCentralArea::CCentralArea(CDocumentsArea *documents, CMainFrame *frame)
    : m_pDocuments(documents)
    , m_pFrame(frame)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(documents);
}

void CCentralArea::ApplyActiveTabs() {}
