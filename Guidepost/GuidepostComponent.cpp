/*
 * Wires dynamic help into the application: the two panels are made at once, the manager in
 * InitComponent, and the rest happens on signals. The main frame's creation puts the panels into
 * docking bars, its menu signal adds the help commands, its loaded signal starts the loading of
 * the help indexes, and a new view is handed to the manager to have its caret followed. The panels
 * are held by QPointer, since a bar may delete them first.
 */
#include "Guidepost/GuidepostComponent.h"

#include "Guidepost/DynHelpSearchCtrl.h"
#include "Guidepost/GuidepostCommands.h"
#include "Guidepost/GuidepostCtrl.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IEditor.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Lib/WindowShown.h"

namespace TE {
namespace DynHelp {

CGuidepostComponent::CGuidepostComponent()
    : m_pIndex(new CDynHelpSearchCtrl)
    , m_pTree(new CGuidepostCtrl)
{}

CGuidepostComponent::~CGuidepostComponent()
{
    // The order matters: with the signals cut, nothing calls into a half-destroyed component, and
    // the manager, whose destructor waits for the loading thread, goes before the panels that are
    // still owned here.
    m_connections.clear();
    m_pManager.reset();
    // A panel that never reached its bar is still ours; a bar deletes its own.
    if (m_pTree && !m_pTree->parent())
        delete m_pTree.data();
    if (m_pIndex && !m_pIndex->parent())
        delete m_pIndex.data();
}

void CGuidepostComponent::InitComponent(TE::SDK::IApplication *app)
{
    // The editor is optional: without it only the context menu entry is missing.
    auto editor = app->GetComponentAs<TE::Editor::IEditor>(L"IEditor");
    if (editor) {
        m_connections.emplace_back(editor->sigEditorAddCtxMenu.connect(
            [this](TE::SDK::IContextMenu *menu) { OnEditorAddCtxMenu(menu); }));
    }
    // The slots read m_pApp and m_pManager when a signal fires, not when they are connected, so
    // both can be set after the connections.
    m_connections.emplace_back(app->sigViewCreate.connect([this](TE::SDK::IView *view) { OnViewCreate(view); }));
    if (TE::SDK::IMainFrame *frame = app->GetMainFrame()) {
        m_connections.emplace_back(
            frame->sigMainFrameLoaded.connect([this](TE::SDK::IMainFrame *f) { OnMainFrameLoaded(f); }));
        m_connections.emplace_back(
            frame->sigMainFrameCreated.connect([this](TE::SDK::IMainFrame *f) { OnMainFrameCreated(f); }));
        m_connections.emplace_back(frame->sigFillMenu.connect([this](TE::SDK::IMenu *menu) { FillMenu(menu); }));
    }
    m_pApp = app;
    m_pManager = std::make_unique<CGuidepostManager>(app);
}

IGuidepostManager *CGuidepostComponent::GetGuidepostManager()
{
    return m_pManager.get();
}

CDynHelpSearchCtrl *CGuidepostComponent::GetIndexPanel() const
{
    return m_pIndex.data();
}

IGuidepostCtrl *CGuidepostComponent::GetGuidepostCtrl()
{
    return m_pTree.data();
}

void CGuidepostComponent::OnMainFrameCreated(TE::SDK::IMainFrame *frame)
{
    TE::SDK::IDocBarManager *bars = frame ? frame->GetDocBarManager() : nullptr;
    if (bars && m_pIndex)
        bars->CreateBar(L"Index", m_pIndex, 2, 31);
    if (bars && m_pTree)
        bars->CreateBar(L"Dynamic Help", m_pTree, 2, 32);
}

void CGuidepostComponent::FillMenu(TE::SDK::IMenu *menu)
{
    TE::SDK::MenuItemPtr help = menu ? menu->GetMenuItem({L"&Help"}) : TE::SDK::MenuItemPtr();
    if (!help)
        return;
    // The command keeps the manager's pointer as it is now, so the menu has to be filled after
    // InitComponent has made the manager.
    TE::SDK::ICommand *contextHelp = new CContextHelpCmd(m_pManager.get(), m_pApp);
    help->InsertCommand(contextHelp, -1, 0);
    TE::SDK::ICommand *onlineHelp = new COnlineHelpCmd(m_pApp);
    help->InsertCommand(onlineHelp, -1, 0);
}

void CGuidepostComponent::OnEditorAddCtxMenu(TE::SDK::IContextMenu *menu)
{
    TE::SDK::MenuItemPtr root = menu ? menu->GetMenuItem({}) : TE::SDK::MenuItemPtr();
    if (!root)
        return;
    TE::SDK::ICommand *contextHelp = new CContextHelpCmd(m_pManager.get(), m_pApp);
    root->InsertCommand(contextHelp, -1, 0);
}

void CGuidepostComponent::OnMainFrameLoaded(TE::SDK::IMainFrame *)
{
    // The help indexes load on a thread once the window is up: their reading allocates
    // all the while, and the start-up would wait for the heap beside it.
    if (m_pManager) {
        // The panels are read from their QPointers when the callback runs, so one deleted in the
        // meantime is passed on as null.
        TE::Base::RunAfterWindowShown(m_pManager.get(), [this] {
            m_pManager->StartLoading(m_pApp, m_pIndex.data(), m_pTree.data());
        });
    }
}

void CGuidepostComponent::OnViewCreate(TE::SDK::IView *view)
{
    if (m_pManager)
        m_pManager->WatchView(view);
}

} // namespace DynHelp
} // namespace TE
