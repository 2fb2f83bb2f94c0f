/*
 * Decides which parsed documents receive a plug-in's handlers and takes those handlers out again.
 * Parser and project signals drive it: an opened project can set one flag, Enable sets another,
 * and a new document is equipped while either holds. EquipDocument is the single way in: the
 * filter picks the language parts, the shared data is loaded, the marker is added, and then Equip
 * runs for each part. The marker sits on the document itself, so no list of equipped documents is
 * kept here and Disable works purely by name.
 */
#include "PluginLib/Framework/FrameworkDocManager.h"

#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"

#include <boost/make_shared.hpp>

#include <exception>

namespace TE {
namespace PluginLib {

using SyntaxParser::GRDocumentPtr;
using SyntaxParser::SemanticParserPtr;

namespace {

const wchar_t kParserComponent[] = L"IParserComponent";
const wchar_t kProjectManager[] = L"IPMComponent";
const wchar_t kPhp[] = L"PHP";
const wchar_t kPhpFactory[] = L"PHPGRDocFactory";

// The component that marks a document as equipped by one plug-in.
class CEquippedMarker : public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    explicit CEquippedMarker(const std::wstring &name)
        : m_sName(name)
    {}
    // The marker needs nothing from its document; its presence under its name is the whole
    // message.
    void InitComponent(SyntaxParser::IGRDocument *) override {}
    std::wstring GetComponentName() override { return m_sName; }

private:
    std::wstring m_sName;
};

// Callers use the result without a null test, relying on the query to throw when the component is
// missing.
SyntaxParser::IParserComponent *Parser(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, kParserComponent).get();
}

// The name alone is not enough: the first component under it that really casts to the manager type
// is taken, and null means there is none.
SyntaxParser::IACManager *CompletionOf(const GRDocumentPtr &document)
{
    for (const auto &component : document->GetComponents(L"IACManager")) {
        if (auto *manager = dynamic_cast<SyntaxParser::IACManager *>(component.get()))
            return manager;
    }
    return nullptr;
}

SyntaxParser::IFunctionHelpTTManager *ToolTipsOf(const GRDocumentPtr &document)
{
    for (const auto &component : document->GetComponents(L"IFunctionHelpTTManager")) {
        if (auto *manager = dynamic_cast<SyntaxParser::IFunctionHelpTTManager *>(component.get()))
            return manager;
    }
    return nullptr;
}

// Each language part equipped its own: every handler of the name goes (removal takes
// the first of a name).
template<typename TManager> void RemoveEveryHandler(TManager *manager, const std::wstring &name)
{
    // Counting comes first so that the list is not changed while it is walked. With two PHP parts
    // that each added one handler of this name, count is 2 and RemoveHandler runs twice.
    std::size_t count = 0;
    for (const auto &handler : manager->GetHandlers())
        count += handler && handler->GetName() == name ? 1 : 0;
    for (; count > 0; --count)
        manager->RemoveHandler(name);
}

// Every component of that name (removal takes the first of a name).
void RemoveComponents(const GRDocumentPtr &document, const std::wstring &name)
{
    // The size is read once, before the first removal, so the shrinking list does not shorten the
    // loop.
    for (std::size_t count = document->GetComponents(name).size(); count > 0; --count)
        document->RemoveComponent(name);
}

} // namespace

CFrameworkDocManager::CFrameworkDocManager(SDK::IApplication *app,
                                           EDocFilter filter,
                                           const std::wstring &marker)
    : m_pApp(app)
    , m_filter(filter)
    , m_sMarker(marker)
{
    // The lambdas capture this, so the connections are kept as scoped ones: destroying them with
    // the manager disconnects the slots.
    if (SyntaxParser::IGRDocManager *documents = Parser(app)->GetDocManager())
        m_connections.emplace_back(documents->sigDocumentCreated.connect(
            [this](const GRDocumentPtr &document) { OnDocumentCreated(document); }));
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, kProjectManager)
              .get()
              ->GetPortfolio()) {
        m_connections.emplace_back(projects->sigProjectOpened.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectOpened(project); }));
        m_connections.emplace_back(projects->sigProjectClosed.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectClosed(project); }));
    }
}

CFrameworkDocManager::~CFrameworkDocManager() = default;

SyntaxParser::IRegionKinds *CFrameworkDocManager::GetRegionKinds() const
{
    return Parser(m_pApp)->GetRegionKinds();
}

std::vector<GRDocumentPtr> CFrameworkDocManager::Documents() const
{
    // Without a document manager the list is empty, and the loops in Enable and Disable simply do
    // nothing.
    SyntaxParser::IGRDocManager *documents = Parser(m_pApp)->GetDocManager();
    return documents ? documents->GetDocuments() : std::vector<GRDocumentPtr>();
}

void CFrameworkDocManager::OnDocumentCreated(const GRDocumentPtr &document)
{
    if (!document)
        return;
    // A document that lacks a component a handler needs ends its equipping there; the
    // parser, which raised the news, still runs the document's first pass.
    try {
        // If Equip throws, the marker is already on the document, so later calls regard it as
        // equipped and do not try again. Enable, in contrast, passes such errors on to its caller.
        EquipDocument(document);
    } catch (const Base::CException &) {
    } catch (const std::exception &) {
    }
}

void CFrameworkDocManager::OnProjectOpened(Portfolio::IPortfolio *project)
{
    // The null test must stay first, because IsFrameworkProjectOf dereferences the project.
    // Documents that already exist are not visited here; the flag counts for later EquipDocument
    // calls.
    m_bProject = project && IsFrameworkProjectOf(project);
}

bool CFrameworkDocManager::IsFrameworkProjectOf(Portfolio::IPortfolio *project)
{
    const std::wstring folder = project->GetProjectFolder();
    return !folder.empty() && IsFrameworkProject(folder);
}

void CFrameworkDocManager::OnProjectClosed(Portfolio::IPortfolio *)
{
    // Cleared before the hook runs, so an override of ProjectClosed already sees IsProject() as
    // false.
    m_bProject = false;
    ProjectClosed();
}

bool CFrameworkDocManager::Takes(const GRDocumentPtr &document,
                                 std::vector<SemanticParserPtr> &parts) const
{
    // Emptied before any test, so a refused document leaves no parts from an earlier call.
    parts.clear();
    if (!document)
        return false;
    if (m_filter == EDocFilter::PhpFactory || m_filter == EDocFilter::PluginTest) {
        if (m_filter == EDocFilter::PhpFactory ? document->GetFactoryName() != kPhpFactory
                                               : !TakesDocument(document))
            return false;
        SemanticParserPtr php;
        for (const SemanticParserPtr &part : document->GetLanguageParts()) {
            if (part && part->GetLanguage() == kPhp) {
                php = part;
                break;
            }
        }
        // Pushed even when null, so Equip still runs exactly once. A document of the PHP factory
        // without a PHP part yields one null entry and true, whereas FirstPhpPart would refuse it;
        // Equip overrides used with these two filters must accept a null part.
        parts.push_back(php);
        return true;
    }
    for (const SemanticParserPtr &part : document->GetLanguageParts()) {
        if (!part || part->GetLanguage() != kPhp)
            continue;
        parts.push_back(part);
        // For parts in the languages HTML, PHP, PHP, FirstPhpPart stops here with one entry, while
        // EveryPhpPart goes on and collects two.
        if (m_filter == EDocFilter::FirstPhpPart)
            break;
    }
    return !parts.empty();
}

bool CFrameworkDocManager::IsEquipped(const GRDocumentPtr &document) const
{
    return document && !document->GetComponents(m_sMarker).empty();
}

void CFrameworkDocManager::AddData(std::function<void()> load)
{
    // Made once, on the first part, to say its name in the trace.
    if (!m_pData)
        m_pData = std::make_unique<CDeferredData>(QString::fromStdWString(m_sMarker));
    m_pData->Add(std::move(load));
    m_pData->Schedule();
}

void CFrameworkDocManager::Mark(const GRDocumentPtr &document)
{
    document->AddComponent(boost::make_shared<CEquippedMarker>(m_sMarker));
}

bool CFrameworkDocManager::EquipDocument(const GRDocumentPtr &document)
{
    // Either flag is enough, so clearing one does not stop equipping while the other holds. The
    // marker test is what makes repeated calls harmless.
    if (!document || !(m_bProject || m_bEnabled) || IsEquipped(document))
        return false;
    std::vector<SemanticParserPtr> parts;
    if (!Takes(document, parts))
        return false;
    // Placed after the filter, so a refused document does not trigger the load, and before Equip,
    // so the handlers find their data read.
    EnsureData();
    // Marked first: a handler that fails half-way leaves no second set behind later.
    Mark(document);
    for (const SemanticParserPtr &part : parts)
        Equip(document, part);
    return true;
}

void CFrameworkDocManager::Enable()
{
    if (m_bEnabled)
        return;
    // Set before the loop because EquipDocument tests it; otherwise, with no framework project
    // open, no document would be taken.
    m_bEnabled = true;
    for (const GRDocumentPtr &document : Documents()) {
        if (!document)
            continue;
        document->BeginUpdate();
        try {
            EquipDocument(document);
        } catch (...) {
            // Balances BeginUpdate before the error leaves; the documents after this one are then
            // not visited.
            document->EndUpdate();
            throw;
        }
        document->EndUpdate();
    }
}

void CFrameworkDocManager::Disable()
{
    if (!m_bEnabled)
        return;
    // The project flag is left alone, so documents created later in a framework project are still
    // equipped.
    m_bEnabled = false;
    const std::vector<std::wstring> components = ComponentNames();
    const std::vector<std::wstring> completions = CompletionHandlerNames();
    const std::vector<std::wstring> toolTips = ToolTipHandlerNames();
    for (const GRDocumentPtr &document : Documents()) {
        if (!document)
            continue;
        if (SyntaxParser::IACManager *completion = CompletionOf(document)) {
            for (const std::wstring &name : completions)
                RemoveEveryHandler(completion, name);
        }
        // A plug-in that names no tooltip handlers skips the search for the manager altogether.
        if (SyntaxParser::IFunctionHelpTTManager *tips
            = toolTips.empty() ? nullptr : ToolTipsOf(document)) {
            for (const std::wstring &name : toolTips)
                RemoveEveryHandler(tips, name);
        }
        for (const std::wstring &name : components)
            RemoveComponents(document, name);
        // Without the marker the document counts as unequipped, so a later Enable can equip it
        // afresh.
        RemoveComponents(document, m_sMarker);
    }
    // Comes last because the handlers point at the shared data; by now those named by the plug-in
    // are out of the documents.
    Reset();
}

void CFrameworkDocManager::AddRegionHandler(
    const GRDocumentPtr &document, const boost::shared_ptr<CStateRegionHandlerBase> &handler)
{
    if (document && handler)
        document->AddComponent(handler);
}

void CFrameworkDocManager::AddCompletionHandler(const GRDocumentPtr &document,
                                                const SyntaxParser::ACHandlerPtr &handler)
{
    if (!document || !handler)
        return;
    // A document without a completion manager drops the handler silently; the tooltip variant
    // below behaves the same way.
    if (SyntaxParser::IACManager *completion = CompletionOf(document))
        completion->AddHandler(handler);
}

void CFrameworkDocManager::AddToolTipHandler(const GRDocumentPtr &document,
                                             const SyntaxParser::FunctionTTHandlerPtr &handler)
{
    if (!document || !handler)
        return;
    if (SyntaxParser::IFunctionHelpTTManager *tips = ToolTipsOf(document))
        tips->AddHandler(handler);
}

} // namespace PluginLib
} // namespace TE
