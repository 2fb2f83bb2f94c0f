/*
 * Empties the alias map when a project opens, and reads the name chain before the caret for
 * completion. FillItems starts by clearing what an earlier caret position left, then stores the
 * chain in m_chain; GetItems turns the texts in m_results into items with the Ubo icon.
 */
#include "UboPathAlias.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/IResourceManager.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/PhpACBackParser.h"

#include <algorithm>

namespace TE {
namespace Ubo {

using Base::CTextPoint;

// The lambda captures this, so the connection is kept in m_opened, a scoped connection that
// disconnects when the resolver is destroyed. Without a portfolio nothing is connected.
void CUboPathAliasResolver::Init(SDK::IApplication *app)
{
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent").get()->GetPortfolio())
        m_opened = projects->sigProjectOpened.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectOpened(project); });
}

void CUboPathAliasResolver::OnProjectOpened(Portfolio::IPortfolio *)
{
    Clear();
}

CUboPathACHandler::CUboPathACHandler(CUboPathAliasResolver *aliases,
                                     SyntaxParser::IGRDocument *document,
                                     SDK::IApplication *app)
    : m_pAliases(aliases)
    , m_pDocument(document)
    , m_pApp(app)
    , m_pMaker(SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get()->GetItemMaker())
    , m_pReader(document ? document->GetReader() : nullptr)
{}

bool CUboPathACHandler::FillItems(int column, int line)
{
    const CTextPoint caret(column, line);
    m_chain.clear();
    m_results.clear();
    try {
        SyntaxParser::IGRLanguagePart *language = m_pDocument ? m_pDocument->GetLanguageAt(caret) : nullptr;
        // m_pReader is null when the handler was built without a document. The early return leaves
        // the chain empty, not stale.
        if (!language || language->GetName() != L"PHP" || !m_pReader)
            return false;
        SyntaxParser::CPhpACBackParser back;
        m_chain = back.GetNameChain(SyntaxParser::MakeCaretReader(*m_pReader, caret, line <= 2 ? 0 : 2), L".",
                                    L"$", L"");
    } catch (const Base::CException &) {
        // A failed read counts as no name before the caret, and the exception goes no further.
        m_chain.clear();
    }
    m_results.clear();
    return false;
}

void CUboPathACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    QIcon icon;
    if (SDK::IResourceManager *resources = m_pApp ? m_pApp->GetResourceManager() : nullptr)
        icon = resources->GetIcon(L"ubo");
    for (const std::wstring &text : m_results) {
        if (m_pMaker)
            items.push_back(m_pMaker->CreateIconItem(text, icon));
    }
}

} // namespace Ubo
} // namespace TE
