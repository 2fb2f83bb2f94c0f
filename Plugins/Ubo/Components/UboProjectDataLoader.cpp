#include "UboProjectDataLoader.h"

#include "UboDocManager.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"

#include <QFile>
#include <QString>

#include <exception>

namespace TE {
namespace Ubo {

namespace {

const wchar_t kKey[] = L"ubodata";

std::wstring Attr(const std::wstring &value)
{
    return QString::fromStdWString(value).toHtmlEscaped().toStdWString();
}

} // namespace

void CUboProjectDataLoader::Init(SDK::IApplication *app,
                                 CUboBehaviorsStore *behaviors,
                                 CUboViewLinks *links,
                                 CUboPathAliasResolver *aliases,
                                 CUboDocManager *documents)
{
    m_pApp = app;
    m_pBehaviors = behaviors;
    m_pLinks = links;
    m_pAliases = aliases;
    m_pDocuments = documents;
    auto *parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
    if (SyntaxParser::IGRPhpServices *php = parser->GetPhpServices())
        m_connections.emplace_back(php->sigProjectStart.connect([this] { OnProjectStart(); }));
    // The code structure's project events: its save comes before the project file is
    // written, its clear after; its full-parse query right after the project start.
    if (SyntaxParser::ISymbolStore *structure = parser->GetSymbolStore()) {
        m_connections.emplace_back(structure->sigSave.connect([this] { OnSave(); }));
        m_connections.emplace_back(structure->sigClear.connect([this] { OnClear(); }));
        m_connections.emplace_back(structure->sigQueryFullParse.connect(
            [this](const std::wstring &path) { return WantsFile(path); }));
    }
}

Portfolio::IPortfolio *CUboProjectDataLoader::Project() const
{
    return SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, L"IPMComponent").get()->GetPortfolio();
}

int CUboProjectDataLoader::WantsFile(const std::wstring &)
{
    return m_nParseRequest;
}

void CUboProjectDataLoader::ClearStores()
{
    if (m_pBehaviors)
        m_pBehaviors->Clear();
    if (m_pLinks)
        m_pLinks->Clear();
    if (m_pAliases)
        m_pAliases->Clear();
}

void CUboProjectDataLoader::OnProjectStart()
{
    m_nParseRequest = 0;
    if (!m_pDocuments || !m_pDocuments->IsUboProject())
        return;
    try {
        Portfolio::IPortfolio *project = Project();
        Restore(project ? project->GetValue(kKey) : std::wstring());
    } catch (...) {
        m_nParseRequest = 1;
    }
}

void CUboProjectDataLoader::Restore(const std::wstring &text)
{
    m_nParseRequest = 0;
    try {
        ClearStores();
        m_workAliases.clear();
        m_workClasses.clear();
        m_pCurrent = nullptr;
        if (text.empty()) {
            m_nParseRequest = 1;
            return;
        }
        XML::CXmlSaxParser reader;
        reader.ParseFile(this, text, false);
        if (m_pAliases)
            m_pAliases->SetAliases(std::move(m_workAliases));
        if (m_pBehaviors)
            m_pBehaviors->SetClasses(std::move(m_workClasses));
    } catch (...) {
        // Not restored: the stores stay empty and the project's files are parsed again.
        m_nParseRequest = 1;
    }
    m_workAliases.clear();
    m_workClasses.clear();
    m_pCurrent = nullptr;
}

std::wstring CUboProjectDataLoader::Format(const UboBehaviorMap &classes, const UboAliasMap &aliases)
{
    std::wstring text = L"<ubodata>\n";
    for (const auto &entry : classes) {
        text += L"\t<uboclass name=\"" + Attr(entry.first) + L"\">\n";
        for (const SUboBehavior &behavior : entry.second)
            text += L"\t\t<behavior name=\"" + Attr(behavior.name) + L"\" class=\"" + Attr(behavior.className)
                    + L"\"/>\n";
        text += L"\t</uboclass>\n";
    }
    for (const auto &alias : aliases)
        text += L"\t<ubopath aliace=\"" + Attr(alias.first) + L"\" path=\"" + Attr(alias.second) + L"\"/>\n";
    text += L"\t</ubodata>\n";
    return text;
}

void CUboProjectDataLoader::OnSave()
{
    std::size_t size = 10;
    try {
        const UboBehaviorMap classes = m_pBehaviors ? m_pBehaviors->GetClasses() : UboBehaviorMap();
        const UboAliasMap aliases = m_pAliases ? m_pAliases->GetAliases() : UboAliasMap();
        for (const auto &entry : classes) {
            size += 20 + 13;
            for (const SUboBehavior &behavior : entry.second)
                size += 31 + behavior.name.size() + behavior.className.size();
        }
        for (const auto &alias : aliases)
            size += alias.first.size() + alias.second.size();
        size += 12;
        if (Portfolio::IPortfolio *project = Project())
            project->SetValue(Format(classes, aliases), kKey);
    } catch (const std::exception &) {
        QFile log(QString::fromStdWString(m_pApp->GetUserDataPath()) + QStringLiteral("tessel.log"));
        if (log.open(QIODevice::Append))
            log.write(QStringLiteral("Ubo behaviors size -- %1\n").arg(size).toLocal8Bit());
        ClearStores();
    }
}

void CUboProjectDataLoader::OnClear()
{
    ClearStores();
}

void CUboProjectDataLoader::StartElement(const XML::SXmlElement &element)
{
    if (element.name == L"uboclass") {
        m_pCurrent = &m_workClasses[element.GetAttr(L"name")];
    } else if (element.name == L"behavior") {
        // A behavior outside every class belongs to none and is left out.
        if (m_pCurrent)
            m_pCurrent->push_back(SUboBehavior{element.GetAttr(L"name"), element.GetAttr(L"class")});
    } else if (element.name == L"ubopath") {
        m_workAliases[element.GetAttr(L"aliace")] = element.GetAttr(L"path");
    }
}

} // namespace Ubo
} // namespace TE
