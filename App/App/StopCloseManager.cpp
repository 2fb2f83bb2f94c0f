/*
 * Keeps the registered handlers as borrowed pointers and answers from them whether the program may
 * close. CanClose asks them silently, while AskStopClose leaves the decision to a modal dialog.
 */
#include "App/App/StopCloseManager.h"

#include "App/App/StopCloseDialog.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Lib/Trace.h"

#include <QMainWindow>

namespace TE {
namespace SDK {

void CStopCloseManager::AddHandler(IStopCloseHandler *handler)
{
    if (handler)
        m_handlers.push_back(handler);
}

bool CStopCloseManager::IsHandlerFinished(IStopCloseHandler *handler)
{
    try {
        return handler->IsFinished();
    } catch (const std::exception &e) {
        TE::Base::Trace(QStringLiteral("stop-close handler failed: ")
                        + QString::fromUtf8(e.what()));
    } catch (...) {
        TE::Base::Trace(QStringLiteral("stop-close handler failed"));
    }
    return false;
}

bool CStopCloseManager::CanClose()
{
    // The first busy handler settles the answer, so later ones are not asked; with no handlers
    // closing is allowed.
    for (IStopCloseHandler *handler : m_handlers) {
        if (!IsHandlerFinished(handler))
            return false;
    }
    return true;
}

bool CStopCloseManager::AskStopClose()
{
    QWidget *parent = nullptr;
    if (IApplication *app = GetApplication()) {
        if (IMainFrame *frame = app->GetMainFrame())
            parent = frame->GetMainWindow();
    }
    CStopCloseDlg dialog(parent);
    // Finished handlers are passed too, because the dialog filters them itself at every refresh.
    for (IStopCloseHandler *handler : m_handlers)
        dialog.AddHandler(handler);
    // True means that the user chose to terminate or that all work finished meanwhile.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace SDK
} // namespace TE
