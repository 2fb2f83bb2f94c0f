#include "App/MainFrame/MainFrameCommands.h"

#include "App/MainFrame/MainFrm.h"

#include <QWidget>

namespace TE {
namespace SDK {

CFullScreenCmd::CFullScreenCmd(const std::wstring &icon, IMainFrame *frame)
    : CEmptyCmd(L"Full Screen", icon)
    , m_pFrame(frame)
{}

void CFullScreenCmd::Execute(int)
{
    m_pFrame->ShowFullScreen();
}

HotKeys CFullScreenCmd::GetDefaultHotKeys()
{
    return {SHotKey{Qt::Key_Return, SHotKey::Alt}};
}

} // namespace SDK
} // namespace TE

CMoveToOtherViewCmd::CMoveToOtherViewCmd(CMainFrame *frame)
    : CEmptyCmd(L"Move to other view")
    , m_pFrame(frame)
{}

void CMoveToOtherViewCmd::Execute(int)
{
    m_pFrame->MoveToOtherView();
}

void CMoveToOtherViewCmd::Update(TE::SDK::ICommandUI *ui)
{
    ui->Enable(m_pFrame->GetDocumentCount() > 1);
}

CCloneToOtherViewCmd::CCloneToOtherViewCmd(CMainFrame *frame)
    : CEmptyCmd(L"Clone to other view")
    , m_pFrame(frame)
{}

void CCloneToOtherViewCmd::Execute(int)
{
    m_pFrame->CloneToOtherView();
}

void CCloneToOtherViewCmd::Update(TE::SDK::ICommandUI *ui)
{
    ui->Enable(m_pFrame->GetDocumentCount() > 0);
}

CShowHideTollBarCmd::CShowHideTollBarCmd(const std::wstring &name, QWidget *toolBar)
    : CEmptyCmd(name)
    , m_pToolBar(toolBar)
{}

void CShowHideTollBarCmd::Execute(int)
{
    m_pToolBar->setVisible(!m_pToolBar->isVisible());
}

void CShowHideTollBarCmd::Update(TE::SDK::ICommandUI *ui)
{
    ui->SetCheck(m_pToolBar->isVisible());
}
