/*
 * Keeps a plug-in's data in one project value, driven by the four symbol store signals that Init
 * connects. Loading fetches the text and hands it to Restore, which parses it with this object as
 * element handler between BeginRead and EndRead; saving writes back what Format returns.
 * m_nMissing carries the outcome of the last load to IsDataMissing, which answers the full-parse
 * query. Init has to come first, since Project looks the project up through the application stored
 * there.
 */
#include "PluginLib/Framework/ProjectDataStore.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"

#include <QString>

namespace TE {
namespace PluginLib {

CProjectDataStore::CProjectDataStore(const std::wstring &key)
    : m_sKey(key)
{}

CProjectDataStore::~CProjectDataStore() = default;

void CProjectDataStore::Init(SDK::IApplication *app)
{
    m_pApp = app;
    // Dropping the scoped connections disconnects them, so a second Init does not leave each
    // signal handled twice.
    m_connections.clear();
    auto *parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
    SyntaxParser::ISymbolStore *structure = parser ? parser->GetSymbolStore() : nullptr;
    if (!structure)
        return;
    m_connections.emplace_back(structure->sigLoad.connect([this] { LoadData(); }));
    m_connections.emplace_back(structure->sigSave.connect([this] { SaveData(); }));
    m_connections.emplace_back(structure->sigClear.connect([this] { ClearData(); }));
    m_connections.emplace_back(
        structure->sigQueryFullParse.connect([this](const std::wstring &path) { return IsDataMissing(path); }));
}

void CProjectDataStore::Release()
{
    m_connections.clear();
}

Portfolio::IPortfolio *CProjectDataStore::Project() const
{
    return SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, L"IPMComponent").get()->GetPortfolio();
}

std::wstring CProjectDataStore::Escape(const std::wstring &text)
{
    QString escaped = QString::fromStdWString(text).toHtmlEscaped();
    // toHtmlEscaped leaves the apostrophe alone. It is replaced afterwards because its own
    // ampersand would otherwise be escaped again: a'b becomes a&#39;b, not a&amp;#39;b.
    escaped.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return escaped.toStdWString();
}

void CProjectDataStore::LoadData()
{
    m_nMissing = 0;
    // Runs before Serves is asked, because a plug-in may settle its answer here.
    ProjectLoading();
    if (!Serves())
        return;
    std::wstring text;
    try {
        Portfolio::IPortfolio *project = Project();
        text = project ? project->GetValue(m_sKey) : std::wstring();
    } catch (...) {
        // The value could not be fetched, so a full parse is requested without calling
        // NothingStored or ReadFailed.
        m_nMissing = 1;
        return;
    }
    Restore(text);
}

void CProjectDataStore::Restore(const std::wstring &text)
{
    m_nMissing = 0;
    if (text.empty()) {
        m_nMissing = 1;
        NothingStored();
        return;
    }
    try {
        BeginRead();
        XML::CXmlSaxParser reader;
        reader.ParseFile(this, text, false);
        // Inside the try, so an exception while publishing is also handled as a failed read.
        EndRead();
    } catch (...) {
        // Not read: the data stay empty and the project's files are parsed again.
        m_nMissing = 1;
        ReadFailed();
    }
}

void CProjectDataStore::SaveData()
{
    if (!Serves() || KeepsStoredValue())
        return;
    try {
        if (Portfolio::IPortfolio *project = Project())
            project->SetValue(Format(), m_sKey);
    } catch (...) {
        // The project closes without the value; its files are parsed next time.
        SaveFailed();
    }
}

void CProjectDataStore::ClearData()
{
    Clear();
}

int CProjectDataStore::IsDataMissing(const std::wstring &) const
{
    return Serves() ? (m_nMissing || KeepsStoredValue() ? 1 : 0) : 0;
}

} // namespace PluginLib
} // namespace TE
