/*
 * Both commands only forward to ShowDocumentsList, and the flag they pass sets the direction. They
 * keep plain pointers, so the area must still exist whenever Execute runs.
 */
#include "App/MainFrame/DocumentsAreaCommands.h"

#include "App/MainFrame/DocumentsArea.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"

using namespace TE::SDK;

CActivateNextDocCmd::CActivateNextDocCmd(CDocumentsArea *area, IApplication *app)
    : CEmptyCmd(L"Activate next document", L"transparent")
    , m_pArea(area)
    , m_pApp(app)
{}

HotKeys CActivateNextDocCmd::GetDefaultHotKeys()
{
    return {SHotKey{Qt::Key_Tab, SHotKey::Ctrl}};
}

void CActivateNextDocCmd::Execute(int)
{
    m_pArea->ShowDocumentsList(false);
}

void CActivateNextDocCmd::Update(ICommandUI *ui)
{
    IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    ui->Enable(documents && documents->GetDocumentCount() > 0);
}

// Update is inherited, so both commands are enabled under the same condition; text, name, keys and
// direction differ.
CActivatePrevDocCmd::CActivatePrevDocCmd(CDocumentsArea *area, IApplication *app)
    : CActivateNextDocCmd(area, app)
{
    m_sText = L"Activate previous document";
}

HotKeys CActivatePrevDocCmd::GetDefaultHotKeys()
{
    return {SHotKey{Qt::Key_Tab, SHotKey::Ctrl | SHotKey::Shift}};
}

void CActivatePrevDocCmd::Execute(int)
{
    m_pArea->ShowDocumentsList(true);
}
