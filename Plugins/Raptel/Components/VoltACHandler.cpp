/*
 * Answers completion requests for Volt templates. A request runs in two steps on a context object
 * that the handler owns: the scan reads the line left of the caret and stores a flag, then the
 * append step turns the word lists picked by that flag into items, so the scan has to come first.
 * Whether the caret stands in Volt code at all is a separate question, put to the document's
 * language keeper.
 */
#include "VoltACHandler.h"

#include "VoltACLists.h"

#include "Interface/IApplication.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IResourceManager.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"

#include <QChar>
#include <QString>

namespace TE {
namespace Raptel {

namespace {

// A null document, a component of another type and a lookup that throws all end in an empty
// pointer, which Scan treats as having no text to read.
boost::shared_ptr<SyntaxParser::IReader> ReaderOf(SyntaxParser::IGRDocument *document)
{
    if (!document)
        return {};
    try {
        return boost::dynamic_pointer_cast<SyntaxParser::IReader>(
            document->GetComponent(L"IReader"));
    } catch (...) {
    }
    return {};
}

} // namespace

CVoltACContext::CVoltACContext(SDK::IApplication *app,
                               const boost::shared_ptr<SyntaxParser::IReader> &reader,
                               const CVoltACLists *lists)
    : m_pApp(app)
    , m_pReader(reader)
    , m_pLists(lists)
{}

void CVoltACContext::Scan(int column, int line)
{
    // Cleared before the early return, so that a scan that can't read leaves no flag from the
    // request before it.
    m_bFilter = false;
    if (!m_pReader || column <= 0)
        return;
    const QString text = QString::fromStdWString(m_pReader->GetText(0, line, column, line));
    // In "{{ a|up" i starts at 6, passes "up" and stops at 4 on "|", so filters are chosen; in "{{
    // a| up" it stops at the blank and they are not. Empty text gives -1, which skips both the
    // loop and the test.
    int i = text.size() - 1;
    while (i > 0 && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_')))
        --i;
    if (i > 0)
        m_bFilter = text.at(i) == QLatin1Char('|');
}

void CVoltACContext::AppendItems(SyntaxParser::ACItems &items) const
{
    if (!m_pLists)
        return;
    SDK::IResourceManager *resources = m_pApp->GetResourceManager();
    // Without a resource manager the items are still made, with an empty icon.
    const QIcon icon = resources ? resources->GetIcon(L"raptel") : QIcon();
    SyntaxParser::IItemMaker *maker
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent")
              ->GetItemFactory();
    const auto append = [&](const std::vector<std::wstring> &words) {
        for (const std::wstring &word : words)
            items.push_back(maker->CreateItem(word, icon));
    };
    if (m_bFilter) {
        append(m_pLists->m_filters);
    } else {
        append(m_pLists->m_keywords);
        append(m_pLists->m_functions);
    }
}

CVoltACHandler::CVoltACHandler(SDK::IApplication *app,
                               SyntaxParser::IGRDocument *document,
                               const CVoltACLists *lists)
    : m_pContext(new CVoltACContext(app, ReaderOf(document), lists))
    , m_pDocument(document)
{}

CVoltACHandler::~CVoltACHandler()
{
    m_nAlive = 100;
    delete m_pContext;
}

bool CVoltACHandler::FillItems(int column, int line)
{
    SyntaxParser::ILanguageKeeper *keeper
        = m_pDocument ? m_pDocument->GetLanguageKeeper() : nullptr;
    return keeper && keeper->GetLanguageAt(Base::CTextPoint(column, line)) == L"Volt";
}

void CVoltACHandler::GetItems(SyntaxParser::ACItems &items, int column, int line)
{
    m_pContext->Scan(column, line);
    m_pContext->AppendItems(items);
}

} // namespace Raptel
} // namespace TE
