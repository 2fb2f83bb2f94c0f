/*
 * Owns the tables, resolver, item factory and getters shared by the code intelligence of all
 * equipped documents, and hands plain pointers to them to each handler it creates. Opening a
 * project reads its autoload configurations into the member tables; closing it, like Reset, puts
 * the tables and class members back. Equip attaches the handlers to one parsed part of a document.
 */
#include "CIDocManager.h"

#include "CISemanticParser.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Flintor {

namespace {
const wchar_t kParserName[] = L"CCISemanticParser";
const wchar_t kLoadClassName[] = L"CCILoadClassSP";
const wchar_t kAutoloadsName[] = L"CCIAutoloadsParser";
const wchar_t kCompletionName[] = L"CCIACHandler";
const wchar_t kAutoloadFile[] = L"autoload.php";
} // namespace

CCIDocManager::CCIDocManager(SDK::IApplication *app, SDK::IPlugin *component)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::EveryPhpPart, L"CCIDocManager")
    , m_pComponent(component)
{
    // The shared parts are set up before the project signals are connected below, so a project
    // that opens finds them ready. The getters keep the factory's address, which holds because
    // both are members of this object.
    m_collector.Init(app, &m_classMembers);
    m_resolver.Init(app);
    m_factory.Init(app, component);
    m_getters.Init(app, &m_factory);
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent").get()->GetPortfolio()) {
        m_connections.emplace_back(projects->sigProjectOpened.connect(
            [this](Portfolio::IPortfolio *project) { ReadAutoloads(project); }));
        m_connections.emplace_back(projects->sigProjectClosed.connect([this](Portfolio::IPortfolio *) {
            m_tables.ResetThisTable();
            m_classMembers.ResetDefaults();
        }));
    }
}

bool CCIDocManager::IsFlintorApplication(const std::wstring &folder)
{
    return QFileInfo::exists(QString::fromStdWString(folder) + QStringLiteral("/system/core/Flintor.php"));
}

// Files are matched by a piece of their path, so "application/config/autoload.php" is read
// wherever it lies in the project. A folder without the core file is left alone.
void CCIDocManager::ReadAutoloads(Portfolio::IPortfolio *project)
{
    if (!project || !IsFlintorApplication(project->GetProjectFolder()))
        return;
    std::vector<std::wstring> files;
    project->GetFiles(files);
    for (const std::wstring &file : files) {
        if (file.find(kAutoloadFile) != std::wstring::npos)
            CCIAutoloadsParser::ReadFile(&m_tables, file);
    }
}

// The handlers keep plain pointers to this manager's members, so they must not be used once it is
// gone. A document without a parsed part gets nothing.
void CCIDocManager::Equip(const SyntaxParser::GRDocumentPtr &document, const SyntaxParser::SemanticParserPtr &part)
{
    if (!part)
        return;
    auto *kinds = GetRegionKinds();
    AddRegionHandler(document, boost::make_shared<CCISemanticParser>(part, kinds, &m_tables));
    auto completion = boost::make_shared<CCIACHandler>(&m_tables, &m_resolver, &m_getters, &m_factory);
    completion->SetDocument(GetApp(), document.get());
    AddCompletionHandler(document, completion);
    AddRegionHandler(document, boost::make_shared<CCILoadClassSP>(kinds, part, &m_classMembers));
    // This reader is added to the document itself, not to a region, and only where the path
    // contains the autoload file's name.
    if (document->GetPathName().find(kAutoloadFile) != std::wstring::npos)
        document->AddComponent(boost::make_shared<CCIAutoloadsParser>(&m_tables));
}

// Has to keep step with Equip: a component added there is named here, or in CompletionHandlerNames
// if it went in through AddCompletionHandler.
std::vector<std::wstring> CCIDocManager::ComponentNames() const
{
    return {kParserName, kLoadClassName, kAutoloadsName};
}

std::vector<std::wstring> CCIDocManager::CompletionHandlerNames() const
{
    return {kCompletionName};
}

// The getters' name lists stay as they are; they follow the project's own signals.
void CCIDocManager::Reset()
{
    m_tables.ResetThisTable();
    m_classMembers.ResetDefaults();
}

} // namespace Flintor
} // namespace TE
