/*
 * Connects the snippet storage to the completion list, the menu and the preferences. InitComponent
 * loads the storage and subscribes to the main frame and the parser's document manager; menu
 * entries and completion handlers are then made in those callbacks, once per signal. Handlers,
 * commands and the tab receive addresses of this component's members, so the component has to
 * outlive their use.
 */
#include "Clipvault/SMComponent.h"

#include "Clipvault/SMACHandler.h"
#include "Clipvault/SnippetsTab.h"
#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPreferences.h"

#include <QTimer>

namespace TE {
namespace Clipvault {

CSMComponent::CSMComponent() = default;

// The signal connections are not copied: their lambdas capture the source's this, so a copy gets
// no callbacks until its own InitComponent runs. The tab pointer is copied as it is, so both
// objects refer to one tab.
CSMComponent::CSMComponent(const CSMComponent &other)
    : SDK::IComponent1<SDK::IApplication>(other)
    , m_pApp(other.m_pApp)
    , m_storage(other.m_storage)
    , m_placeholders(other.m_placeholders)
    , m_icon(other.m_icon)
    , m_pTab(other.m_pTab)
{}

CSMComponent &CSMComponent::operator=(const CSMComponent &other)
{
    m_pApp = other.m_pApp;
    m_storage = other.m_storage;
    m_placeholders = other.m_placeholders;
    m_icon = other.m_icon;
    m_pTab = other.m_pTab;
    return *this;
}

// The preferences manager owns the tab.
CSMComponent::~CSMComponent() = default;

void CSMComponent::InitComponent(SDK::IApplication *app)
{
    m_pApp = app;
    if (SDK::IMainFrame *frame = app->GetMainFrame())
        m_menuConnection = frame->sigFillLiteMenu.connect([this](SDK::IMenu *menu) { OnFillMainFrameLiteMenu(menu); });
    auto parser = app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent");
    if (parser && parser->GetDocManager())
        m_docConnection = parser->GetDocManager()->sigGRDocCreated.connect(
            [this](const SyntaxParser::GRDocumentPtr &document) { OnGRDocCreated(document); });
    m_storage.Load(app);
    // A user file that did not read is reported once the main window is up.
    if (m_storage.HasLoadProblem())
        m_startConnection = app->sigAppStarted.connect([this] {
            // The zero timer puts the report off until control is back in the event loop, after
            // the start signal's handlers return. m_pNotices is the context object: once it is
            // destroyed, Qt drops the pending call, and the captured this is not used.
            QTimer::singleShot(0, m_pNotices.get(), [this] { m_storage.ReportLoadProblem(); });
        });
    m_placeholders.Init(app, &m_storage);
    m_icon = QIcon(QStringLiteral(":/res/snippet.ico"));
    m_pTab = new CSnippetsTab(&m_storage);
    if (SDK::IASManager *preferences = app->GetASManager())
        preferences->AddCustomTab(m_pTab);
}

void CSMComponent::OnFillMainFrameLiteMenu(SDK::IMenu *menu)
{
    if (!menu)
        return;
    // Each level is built only if the one above it exists, so a null anywhere in the chain ends at
    // the single check below.
    SDK::MenuItemPtr root = menu->GetMenuItem({});
    SDK::MenuItemPtr tools = root ? root->InsertSubMenu(new SDK::CEmptyCmd(L"&Tools", L"", 0), -1) : nullptr;
    SDK::MenuItemPtr snippets = tools ? tools->InsertSubMenu(new SDK::CEmptyCmd(L"Code snippets", L"", 0), 1) : nullptr;
    if (!snippets)
        return;
    SDK::ICommand *expand = new CSMExpandCmd(m_pApp, &m_placeholders);
    snippets->InsertCommand(expand, -1, 0);
    SDK::ICommand *edit = new CSMEditSnippetCmd(m_pApp, &m_storage);
    snippets->InsertCommand(edit, -1, 0);
}

// Every document gets a handler of its own, because a handler keeps the matches of its last search
// in m_matched and documents must not overwrite each other's.
void CSMComponent::OnGRDocCreated(const boost::shared_ptr<SyntaxParser::IGRDocument> &document)
{
    try {
        if (!document)
            return;
        SyntaxParser::ACHandlerPtr handler(new CSMACHandler(m_pApp, &m_storage, &m_placeholders, m_icon));
        auto manager = boost::dynamic_pointer_cast<SyntaxParser::IACManager>(document->GetComponent(L"IACManager"));
        if (manager)
            manager->AddHandler(handler);
    } catch (...) {
        // A document without completion gets no snippets.
    }
}

CSMExpandCmd::CSMExpandCmd(SDK::IApplication *app, CSMPlaceholderManager *manager)
    : CEmptyCmd(L"Expand snippet", L"", 0)
    , m_pApp(app)
    , m_pManager(manager)
{}

// The default is Ctrl+Shift+Z; the two modifier flags are joined with a bitwise or.
SDK::HotKeys CSMExpandCmd::GetDefaultHotKeys()
{
    SDK::SHotKey key;
    key.nKey = 90; // Z
    key.nModifiers = SDK::SHotKey::Ctrl | SDK::SHotKey::Shift;
    return {key};
}

void CSMExpandCmd::Execute(int)
{
    if (m_pManager)
        m_pManager->ExpandAtCaret();
}

CSMEditSnippetCmd::CSMEditSnippetCmd(SDK::IApplication *app, CSMTemplatesKeeper *storage)
    : CEmptyCmd(L"Edit snippets", L"", 0)
    , m_pApp(app)
    , m_pStorage(storage)
{}

// Does nothing when there is no application or no preferences manager to show the page.
void CSMEditSnippetCmd::Execute(int)
{
    if (m_pApp && m_pApp->GetASManager())
        m_pApp->GetASManager()->ShowPage(L"Snippets/Templates");
}

} // namespace Clipvault
} // namespace TE
