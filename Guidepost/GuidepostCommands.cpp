/*
 * Two help commands: one has the help manager look up the word at the caret, the other opens the
 * help site through the desktop's URL handler. The first needs an open document, and its Update
 * enables it only while the keyboard focus is inside the active view. Both keep plain pointers to
 * objects they do not own and test them for null before use.
 */
#include "Guidepost/GuidepostCommands.h"

#include "Guidepost/GuidepostManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Lib/DialogWithOnlineHelp.h"
#include "Lib/MessageBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

namespace TE {
namespace DynHelp {

CContextHelpCmd::CContextHelpCmd(CGuidepostManager *manager, TE::SDK::IApplication *app)
    : CEmptyCmd(L"Context Help", L"transparent", 0)
    , m_pManager(manager)
    , m_pApp(app)
{}

TE::SDK::HotKeys CContextHelpCmd::GetDefaultHotKeys()
{
    TE::SDK::SHotKey key;
    key.nKey = Qt::Key_F1;
    key.nModifiers = 0;
    return {key};
}

// The document check is made here as well, so it does not depend on Update having run. An
// exception from the lookup or its dialog ends here and does not reach the caller.
void CContextHelpCmd::Execute(int)
{
    try {
        TE::SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        if (m_pManager && documents && documents->GetDocumentCount() > 0)
            m_pManager->ShowContextHelp();
    } catch (...) {
    }
}

void CContextHelpCmd::Update(TE::SDK::ICommandUI *ui)
{
    if (!ui)
        return;
    bool enable = false;
    try {
        TE::SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        if (documents && documents->GetDocumentCount() > 0) {
            // Asking the view for its editing object would attach a document that was
            // never shown; the focus can only be in one that was.
            TE::SDK::IView *view = m_pApp->GetActiveView();
            auto *widget = dynamic_cast<QWidget *>(view);
            QWidget *focus = QApplication::focusWidget();
            // Focus on the view itself or on a widget inside it counts; focus in a docked bar, or
            // no focus at all, gives false.
            enable = dynamic_cast<TE::SDK::IStandartView *>(view) && widget && focus
                     && (focus == widget || widget->isAncestorOf(focus));
        }
    } catch (...) {
        enable = false;
    }
    ui->Enable(enable ? 1 : 0);
}

COnlineHelpCmd::COnlineHelpCmd(TE::SDK::IApplication *app)
    : CEmptyCmd(L"Online Help", std::wstring(), 0)
    , m_pApp(app)
{}

QString COnlineHelpCmd::HelpAddress()
{
    return TE::Base::OnlineHelpSite();
}

void COnlineHelpCmd::Execute(int)
{
    const QString address = HelpAddress();
    if (QDesktopServices::openUrl(QUrl(address)))
        return;
    TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                          QMessageBox::Warning,
                          QStringLiteral("Warning"),
                          QStringLiteral("Cannot open ") + address,
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

} // namespace DynHelp
} // namespace TE
