/*
 * Gives each HTML document's window a checkable toolbar button and remembers that button by
 * document. A created view leads to OnViewCreate, which makes the entry; a click goes on to the
 * live view manager, and SetChecked is the way back that sets the button's state. When the
 * document is destroyed its entry goes and the manager is told to stop the live view. Init must
 * run first, because it connects to the view signal.
 */
#include "Glance/LiveView/LiveViewToolBarManager.h"

#include "Glance/LiveView/LiveViewManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IToolBar.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace TE {
namespace Glance {

CLiveViewToolBarManager::~CLiveViewToolBarManager()
{
    // New views are cut off before the map is emptied; clearing it drops each entry's destroy
    // connection, so neither signal calls into this object later.
    m_viewCreated.disconnect();
    m_actions.clear();
}

void CLiveViewToolBarManager::Init(SDK::IApplication *app, CLiveViewManager *manager)
{
    m_pApp = app;
    m_pManager = manager;
    m_viewCreated = app->sigViewCreate.connect([this](SDK::IView *view) { OnViewCreate(view); });
}

void CLiveViewToolBarManager::OnViewCreate(SDK::IView *view)
{
    SDK::IChildFrame *frame = view ? view->GetChildFrame() : nullptr;
    if (!frame)
        return;
    auto *document = dynamic_cast<SDK::IStandartDocument *>(frame->GetDocument());
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!document || !documents || documents->GetFileTypeName(document, 1) != L"HTML")
        return;
    SEntry &entry = m_actions[document];
    // Another view of the same document finds the same entry. Assigning the scoped connection
    // drops the former one, so a document keeps a single destroy handler.
    entry.destroyed = document->sigDocDestroy.connect([this, document](SDK::IDocument *) { OnDocumentDestroyed(document); });
    SDK::IToolBar *bar = frame->GetToolBar(0, L"WBToolbar");
    auto *toolBar = dynamic_cast<QToolBar *>(bar);
    if (!toolBar)
        return;
    QAction *action = toolBar->addAction(QStringLiteral("Live view"));
    connect(action, &QAction::triggered, this, &CLiveViewToolBarManager::OnActionTriggered);
    action->setCheckable(true);
    action->setChecked(false);
    bar->Show(true);
    entry.action = action;
}

void CLiveViewToolBarManager::SetChecked(SDK::IStandartDocument *document, bool checked)
{
    QAction *action = GetAction(document);
    if (!action)
        return;
    // setChecked emits toggled but not triggered, so this does not lead back into
    // OnActionTriggered.
    action->setChecked(checked);
    // The button keeps the hover look of the click that ran the live view otherwise.
    if (auto *toolBar = qobject_cast<QToolBar *>(action->parentWidget())) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action))) {
            button->setAttribute(Qt::WA_UnderMouse, false);
            button->repaint();
        }
    }
}

QAction *CLiveViewToolBarManager::GetAction(SDK::IStandartDocument *document) const
{
    const auto found = m_actions.find(document);
    return found == m_actions.end() ? nullptr : found->second.action.data();
}

void CLiveViewToolBarManager::OnDocumentDestroyed(SDK::IStandartDocument *document)
{
    const auto found = m_actions.find(document);
    if (found == m_actions.end())
        return;
    // Inside the document's own signal: the connection goes with the entry.
    found->second.destroyed.release();
    // The entry goes before the manager is told, so a SetChecked for this document during the stop
    // finds no button and returns.
    m_actions.erase(found);
    if (m_pManager)
        m_pManager->StopDocumentLiveView(document);
}

void CLiveViewToolBarManager::OnActionTriggered()
{
    if (m_pManager)
        m_pManager->ToggleActiveDocument();
}

} // namespace Glance
} // namespace TE
