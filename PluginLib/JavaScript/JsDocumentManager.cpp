/*
 * Ties one plug-in's traits row to the parser, the project model and the documents. Init
 * subscribes to their signals and has to come first, because loading, listing documents and making
 * handlers use the application it stores. AttachToAllDocuments then sets m_bEnabled and serves the
 * open documents, while OnDocumentAdded serves later ones as long as that flag is set. Both go
 * through AttachHandlers, which loads the data before it makes a handler. The two loaded flags let
 * the deferred calls, the start-up path and the first document compete without reading the data
 * twice.
 */
#include "JavaScript/JsDocumentManager.h"

#include "ComponentQuery.h"
#include "Framework/FrameworkDocManager.h"
#include "Interface/IApplication.h"
#include "Interface/ICAComponent.h"
#include "Interface/IHtmlCustomItemsKeeper.h"
#include "Interface/IPortfolio.h"

#include "Lib/Trace.h"
#include "Lib/WindowShown.h"

#include <QDir>
#include <QObject>
#include <QString>

#include <algorithm>

namespace TE {
namespace PluginLib {

CJsDocumentManager::CJsDocumentManager(const SJsPluginTraits &traits)
    : m_traits(traits)
{}

CJsDocumentManager::~CJsDocumentManager() = default;

void CJsDocumentManager::Init(SDK::IApplication *app)
{
    m_pApp = app;
    // The connections are scoped, so clearing them disconnects an earlier Init; without this a
    // second call would have each signal handled twice.
    m_connections.clear();
    SyntaxParser::IGRDocManager *documents
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
              ->GetDocManager();
    if (documents) {
        m_connections.emplace_back(documents->sigDocumentCreated.connect(
            [this](const SyntaxParser::GRDocumentPtr &document) { OnDocumentAdded(document); }));
    }
    // Scheduled before the early returns below, so a row with neither libraries nor a framework
    // folder still gets its start data.
    if (!m_bStartDataLoaded && !m_traits.startDataLoaders.empty()) {
        m_pStartDeferral = std::make_unique<QObject>();
        Base::RunAfterWindowShown(m_pStartDeferral.get(), [this] { LoadStartData(); });
    }
    const bool libraries = m_traits.libraryRule != ELibraryRule::Never;
    const bool framework = !m_traits.frameworkFolder.empty();
    // Such a row has no use for the project model, so "IPMComponent" is not queried and need not
    // exist for it.
    if (!libraries && !framework)
        return;
    Portfolio::IPortfolio *project
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio();
    if (!project)
        return;
    if (libraries) {
        // The libraries are added before the signal is connected, so a change announced while they
        // are being added does not reach OnCurrentLibrary.
        for (const std::wstring &name : m_traits.projectLibraries)
            project->AddLibrary(name);
        m_connections.emplace_back(project->sigCurrentLibraryChanged.connect(
            [this](Portfolio::IPortfolio *pm) { OnCurrentLibrary(pm); }));
    }
    if (framework) {
        m_connections.emplace_back(project->sigProjectOpened.connect(
            [this](Portfolio::IPortfolio *pm) { OnProjectOpened(pm); }));
        m_connections.emplace_back(project->sigProjectClosed.connect(
            [this](Portfolio::IPortfolio *pm) { OnProjectClosed(pm); }));
    }
}

void CJsDocumentManager::OnProjectOpened(Portfolio::IPortfolio *project)
{
    // Cleared before any check, so a project without the folder leaves the flag false even when
    // the previous project had it.
    m_bFrameworkFound = false;
    if (!project || m_traits.frameworkFolder.empty())
        return;
    // The folder and the row's "/node_modules/..." are joined as they stand.
    const std::wstring folder = project->GetProjectFolder();
    if (folder.empty() || !FolderExists(folder + m_traits.frameworkFolder))
        return;
    // The signal goes out before the flag is set: a slot that asks IsFrameworkFound during it
    // still gets false.
    FrameworkFound();
    m_bFrameworkFound = true;
}

void CJsDocumentManager::OnProjectClosed(Portfolio::IPortfolio *)
{
    // The flag is copied and cleared before the signal, so slots already see the framework as
    // gone, and a second close without a new find emits nothing.
    const bool found = m_bFrameworkFound;
    m_bFrameworkFound = false;
    if (found)
        FrameworkGone();
}

void CJsDocumentManager::LoadData()
{
    if (m_bDataLoaded || !m_pApp)
        return;
    // Set before the loaders run: a loader that calls back into LoadData returns at once, and one
    // that throws is not run again by a later call.
    m_bDataLoaded = true;
    // Drops the deferred call still waiting for the window when a document caused the load first.
    m_pDeferral.reset();
    // The start loaders run ahead of the row's other loaders whichever path led here; if they have
    // already run, this call does nothing.
    LoadStartData();
    for (const auto &load : m_traits.dataLoaders) {
        if (load)
            load(m_pApp);
    }
    if (!m_traits.dataLoaders.empty() || !m_traits.startDataLoaders.empty())
        Base::Trace(QString::fromStdWString(m_traits.settingsKey)
                    + QStringLiteral(": data loaded"));
}

void CJsDocumentManager::LoadStartData()
{
    if (m_bStartDataLoaded || !m_pApp)
        return;
    m_bStartDataLoaded = true;
    m_pStartDeferral.reset();
    for (const auto &load : m_traits.startDataLoaders) {
        if (load)
            load(m_pApp);
    }
}

bool CJsDocumentManager::FolderExists(const std::wstring &path)
{
    return !path.empty() && QDir(QString::fromStdWString(path)).exists();
}

void CJsDocumentManager::OnCurrentLibrary(Portfolio::IPortfolio *project)
{
    if (project && MatchesLibrary(project->GetCurrentLibrary()))
        sigLibraryFound();
}

bool CJsDocumentManager::MatchesLibrary(const std::wstring &name) const
{
    const auto &names = m_traits.libraryMatches;
    switch (m_traits.libraryRule) {
    case ELibraryRule::Prefix:
        // Compares just the first prefix.size() characters, so the prefix "abc" accepts "abc-2"
        // and rejects "ab"; an empty prefix accepts every name.
        return std::any_of(names.begin(), names.end(), [&name](const std::wstring &prefix) {
            return name.compare(0, prefix.size(), prefix) == 0;
        });
    case ELibraryRule::Exact:
        return std::find(names.begin(), names.end(), name) != names.end();
    case ELibraryRule::Never:
        break;
    }
    return false;
}

void CJsDocumentManager::OnDocumentAdded(const SyntaxParser::GRDocumentPtr &document)
{
    // Documents created while the plug-in is off are passed over here; AttachToAllDocuments finds
    // them later in the parser's list.
    if (m_bEnabled)
        AttachHandlers(document);
}

bool CJsDocumentManager::AttachHandlers(const SyntaxParser::GRDocumentPtr &document)
{
    if (!document)
        return false;
    try {
        if (m_traits.editorDocumentNeeded && !document->GetDocument())
            return false;
        // Runs before the makers so that the handlers are made with the data in place. It sits
        // inside the try, so a loader that throws makes this document return false instead of
        // stopping the caller's loop.
        LoadData();
        for (const SJsDocumentRow &row : m_traits.documents) {
            if (row.kind == EJsHandlerKind::Completion) {
                if (!row.completion)
                    continue;
                // A maker may return null for a document it does not serve; the following rows are
                // still tried.
                if (SyntaxParser::ACHandlerPtr handler = row.completion(document, m_pApp))
                    CFrameworkDocManager::AddCompletionHandler(document, handler);
            } else if (row.toolTip) {
                if (SyntaxParser::FunctionTTHandlerPtr handler = row.toolTip(document, m_pApp))
                    CFrameworkDocManager::AddToolTipHandler(document, handler);
            }
        }
        return true;
    } catch (...) {
        // A document that cannot take the handlers keeps what it got; the others go on.
        return false;
    }
}

void CJsDocumentManager::DetachHandlers(const SyntaxParser::GRDocumentPtr &document)
{
    if (!document)
        return;
    for (const SJsDocumentRow &row : m_traits.documents) {
        // The try is inside the loop, so a missing manager for one row does not keep the other
        // rows' handlers in the document. In AttachHandlers it encloses the whole loop, and the
        // first throw ends that document's rows.
        try {
            if (row.kind == EJsHandlerKind::ToolTip) {
                SDK::QueryComponent<SyntaxParser::IFunctionHelpTTManager>(document.get(),
                                                                          L"IFunctionHelpTTManager")
                    ->RemoveHandler(row.className);
            } else {
                SDK::QueryComponent<SyntaxParser::IACManager>(document.get(), L"IACManager")
                    ->RemoveHandler(row.className);
            }
        } catch (...) {
            // A document without that manager holds no such handler.
        }
    }
}

std::vector<SyntaxParser::GRDocumentPtr> CJsDocumentManager::Documents() const
{
    if (!m_pApp)
        return {};
    SyntaxParser::IGRDocManager *documents
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent")
              ->GetDocManager();
    return documents ? documents->GetDocuments() : std::vector<SyntaxParser::GRDocumentPtr>();
}

void CJsDocumentManager::AttachToAllDocuments()
{
    // Fetched first, because a missing parser component throws here, before the checker flag or
    // m_bEnabled has changed.
    const std::vector<SyntaxParser::GRDocumentPtr> documents = Documents();
    if (m_traits.htmlLinterFlag)
        SetLinterFlag(1);
    m_bEnabled = true;
    // Only a plug-in that is on reads its data: switched on during start-up it waits until
    // the window is up (a turn of the event loop after its first paint) or until a
    // document takes the handlers that read it, whichever comes first; switched on later,
    // it reads it at once, so that its help answers from the first question.
    if (!m_bDataLoaded && !m_pDeferral
        && !(m_traits.dataLoaders.empty() && m_traits.startDataLoaders.empty())) {
        if (Base::IsWaitingForWindow()) {
            m_pDeferral = std::make_unique<QObject>();
            Base::RunAfterWindowShown(m_pDeferral.get(), [this] { LoadData(); });
        } else {
            LoadData();
        }
    }
    for (const SyntaxParser::GRDocumentPtr &document : documents)
        AttachHandlers(document);
}

void CJsDocumentManager::DetachFromAllDocuments()
{
    const std::vector<SyntaxParser::GRDocumentPtr> documents = Documents();
    if (m_traits.htmlLinterFlag)
        SetLinterFlag(0);
    // The loaded flags stay set, so switching on again attaches handlers without reading the data
    // a second time.
    m_bEnabled = false;
    for (const SyntaxParser::GRDocumentPtr &document : documents)
        DetachHandlers(document);
}

void CJsDocumentManager::SetLinterFlag(int flag)
{
    // A component without a keeper leaves the flag as it was, while a missing component throws out
    // of the attach or detach call.
    if (Linter::IHtmlCustomItemsKeeper *keeper
        = SDK::QueryComponent<Linter::ICAComponent>(m_pApp, L"ICAComponent")
              ->GetHtmlCustomItemsKeeper())
        keeper->SetFlag(flag);
}

} // namespace PluginLib
} // namespace TE
