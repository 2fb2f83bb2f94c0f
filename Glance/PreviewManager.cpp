/*
 * Keeps one entry per document window, with its preview pane, its pair of buttons and the
 * connection that reports the window's end. Init has to come first: it hooks view creation, which
 * fills the entries, and the menu signal. Clicks arrive as ShowCode or ShowPreview, and the menu
 * commands as SwitchViewMode, which picks one of those two. A pane is created at the first preview
 * and reused until its window goes, while the providers are asked for a page address again each
 * time.
 */
#include "Glance/PreviewManager.h"

#include "Glance/BrowserPane.h"
#include "Glance/ViewModeSwitcher.h"
#include "Interface/IApplication.h"
#include "Interface/IHTMLManager.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Lib/MessageBox.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace TE {
namespace Glance {

namespace {

// Compared whole and with case against the type name the document manager gives.
const wchar_t *const kPreviewableTypes[] = {L"HTML", L"PHP", L"XML", L"XSL", L"Markdown"};

} // namespace

CPreviewManager::CPreviewManager() = default;

CPreviewManager::~CPreviewManager()
{
    // Both signals are cut first, so neither can call in while the entries go.
    m_viewCreated.disconnect();
    m_fillMenu.disconnect();
    // Previews that went into a window belong to its widget tree; the window deletes them.
    for (auto &frame : m_frames) {
        if (frame.second.pBrowser && !frame.second.pBrowser->Widget()->parent())
            delete frame.second.pBrowser->Widget();
    }
    // Also ends the per-window connections, so no window can report its end to this object
    // afterwards.
    m_frames.clear();
}

void CPreviewManager::Init(SDK::IApplication *app)
{
    m_pApp = app;
    // Assigning to a scoped connection drops the one it held, so a second Init does not leave two
    // slots connected.
    m_viewCreated = app->sigViewCreate.connect([this](SDK::IView *view) { OnViewCreate(view); });
    if (SDK::IMainFrame *frame = app->GetMainFrame())
        m_fillMenu = frame->sigFillDSMenu.connect([this](SDK::IMenu *menu) { FillDSMenu(menu); });
}

void CPreviewManager::OnViewCreate(SDK::IView *view)
{
    SDK::IChildFrame *frame = view ? view->GetChildFrame() : nullptr;
    if (!frame)
        return;
    // A window gets an entry whether it is previewable or not, and each later view of it comes
    // here again. The connected() test keeps the destroy slot single; the switcher is built once,
    // at the first view that finds a previewable document.
    SFrameEntry &entry = m_frames[frame];
    if (!entry.destroyed.connected())
        entry.destroyed = frame->sigFrameDestroy.connect([this](SDK::IChildFrame *gone) { OnChildFrameDestroy(gone); });
    if (entry.switcher || !IsPreviewable(frame->GetDocument()))
        return;
    entry.switcher = std::make_unique<CViewModeSwitcher>(this, frame);
}

void CPreviewManager::OnChildFrameDestroy(SDK::IChildFrame *frame)
{
    auto it = m_frames.find(frame);
    if (it == m_frames.end())
        return;
    if (IBrowserPane *browser = it->second.pBrowser) {
        // Taken out of the window's tree first, so the dying window does not delete the pane as
        // its child; the event loop frees it later.
        browser->Widget()->setParent(nullptr);
        browser->Widget()->deleteLater();
    }
    // Ends the very connection whose slot is running, which signals2 allows. The key must not
    // outlive the window, since a new one could get the same address.
    m_frames.erase(it);
}

void CPreviewManager::FillDSMenu(SDK::IMenu *menu)
{
    SDK::MenuItemPtr view = menu->GetMenuItem({L"&View"});
    view->InsertSeparator(10);
    SDK::ICommand *command = new CSwitchNextViewMode(this);
    view->InsertCommand(command, 11, 0);
    command = new CSwitchPrevViewMode(this);
    view->InsertCommand(command, 12, 0);
}

bool CPreviewManager::IsPreviewable(SDK::IDocument *document) const
{
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents || !document)
        return false;
    const std::wstring type = documents->GetFileTypeName(document, 1);
    for (const wchar_t *name : kPreviewableTypes) {
        if (type == name)
            return true;
    }
    return false;
}

bool CPreviewManager::IsActiveDocumentPreviewable() const
{
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    // The count is tested first, so the active document is asked for only when one is open.
    return documents && documents->GetDocumentCount() >= 1 && IsPreviewable(documents->GetActiveDocument());
}

IBrowserPane *CPreviewManager::GetBrowserView(SDK::IChildFrame *frame) const
{
    auto it = m_frames.find(frame);
    return it == m_frames.end() ? nullptr : it->second.pBrowser;
}

// The pane stays in its entry when it leaves the top, so the next ShowPreview reuses it.
void CPreviewManager::ShowCode(SDK::IChildFrame *frame)
{
    frame->SetTopWidget(nullptr);
    frame->Activate();
    auto it = m_frames.find(frame);
    if (it != m_frames.end() && it->second.switcher)
        it->second.switcher->CheckCode();
}

void CPreviewManager::ShowPreview(SDK::IChildFrame *frame)
{
    SDK::IDocument *document = frame->GetDocument();
    if (!document)
        return;
    SFrameEntry &entry = m_frames[frame];
    if (!entry.destroyed.connected())
        entry.destroyed = frame->sigFrameDestroy.connect([this](SDK::IChildFrame *gone) { OnChildFrameDestroy(gone); });
    // What the preview shows is the file: a save that failed or was cancelled leaves
    // the window in code mode rather than showing stale text as current.
    if (!document->Save()) {
        // A click has already checked Preview by now, so the mark goes back to Code. If the pane
        // is on top already, Preview stays checked and the pane is not refreshed.
        if (entry.switcher && (!entry.pBrowser || frame->GetTopWidget() != entry.pBrowser->Widget()))
            entry.switcher->CheckCode();
        return;
    }
    if (!entry.pBrowser) {
        QString error;
        entry.pBrowser = CreateBrowserPane(frame, &error);
        if (!entry.pBrowser) {
            SDK::IMainFrame *main = m_pApp ? m_pApp->GetMainFrame() : nullptr;
            Base::ShowMessage(main ? main->GetMainWindow() : nullptr, QMessageBox::Warning, QStringLiteral("Warning"),
                              QStringLiteral("Cannot show the preview: the embedded browser did not load (%1)").arg(error),
                              QMessageBox::Ok, QMessageBox::Ok);
            if (entry.switcher)
                entry.switcher->CheckCode();
            return;
        }
        entry.pBrowser->Widget()->hide();
        const std::wstring title = document->GetTitle();
        // Both modes are chosen only here, when the pane is created; later previews of the window
        // keep them.
        if (title.find(L".php") != std::wstring::npos)
            entry.pBrowser->SetServerMode(true);
        SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        if (title.find(L".md") != std::wstring::npos
            || (documents && documents->GetFileTypeName(document, 1) == L"Markdown"))
            entry.pBrowser->SetMarkdownMode(true);
    }
    // A provider's page, built again for every preview, stands in for the file.
    entry.pBrowser->SetPageUrl(QString::fromStdWString(ProvidedPageUrl(document)));
    entry.pBrowser->Refresh();
    entry.pBrowser->Widget()->hide();
    frame->SetTopWidget(entry.pBrowser->Widget());
    if (entry.switcher)
        entry.switcher->CheckPreview();
}

// Providers are not owned, so one has to be removed before it is destroyed. Null and a second
// registration are ignored.
void CPreviewManager::AddHTMLManager(IHTMLManager *manager)
{
    if (manager && std::find(m_providers.begin(), m_providers.end(), manager) == m_providers.end())
        m_providers.push_back(manager);
}

void CPreviewManager::RemoveHTMLManager(IHTMLManager *manager)
{
    m_providers.erase(std::remove(m_providers.begin(), m_providers.end(), manager), m_providers.end());
}

std::wstring CPreviewManager::ProvidedPageUrl(SDK::IDocument *document) const
{
    // A copy: a provider may withdraw while it builds.
    const std::vector<IHTMLManager *> providers = m_providers;
    // The first provider that attaches decides alone: if it gives no handler, the address is empty
    // and later ones are not asked. The handler lives just long enough for its address to be read.
    for (IHTMLManager *provider : providers) {
        if (!provider->AttachDocument(document))
            continue;
        std::unique_ptr<IHTMLPreviewHandlerWraper> handler(provider->CreatePreviewHandler());
        return handler ? handler->GetPreviewUrl() : std::wstring();
    }
    return {};
}

void CPreviewManager::SwitchViewMode()
{
    SDK::IMainFrame *main = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    SDK::IChildFrame *frame = main ? main->GetActiveChildFrame() : nullptr;
    if (!frame || !IsPreviewable(frame->GetDocument()))
        return;
    const auto it = m_frames.find(frame);
    // A pane counts as shown only while it is the top widget; one kept from an earlier preview
    // leads to ShowPreview again.
    if (it != m_frames.end() && it->second.pBrowser && frame->GetTopWidget() == it->second.pBrowser->Widget())
        ShowCode(frame);
    else
        ShowPreview(frame);
}

} // namespace Glance
} // namespace TE
