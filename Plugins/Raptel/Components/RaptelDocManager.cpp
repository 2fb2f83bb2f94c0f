/*
 * Feeds Volt documents their completion and relays project events. Init queues the loading of the
 * lists and subscribes to the parser and the portfolio; from then on each new Volt document gets a
 * handler that points at the one shared set of lists. Disconnect ends both the pending load and
 * the subscriptions.
 */
#include "RaptelDocManager.h"

#include "VoltACHandler.h"

#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Raptel {

void CRaptelDocManager::Init(SDK::IApplication *app)
{
    m_pApp = app;
    m_data.Add([this, app] { m_lists.Load(app); });
    m_data.Schedule();
    SyntaxParser::IParserComponent *parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
    m_created = parser->GetDocManager()->sigDocumentCreated.connect(
        [this](const SyntaxParser::GRDocumentPtr &document) { OnDocumentCreated(document); });
    Portfolio::IPortfolio *portfolio
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio();
    // With no portfolio the two project connections stay empty, and disconnecting them later does
    // nothing.
    if (portfolio) {
        m_opened = portfolio->sigProjectOpened.connect(
            [this](Portfolio::IPortfolio *p) { OnProjectOpened(p); });
        m_closed = portfolio->sigProjectClosed.connect(
            [this](Portfolio::IPortfolio *p) { OnProjectClosed(p); });
    }
}

const CVoltACLists &CRaptelDocManager::Lists() const
{
    // Forces the load if it has not run yet, so callers do not see unread lists; m_data is mutable
    // for this const method.
    m_data.Ensure();
    return m_lists;
}

void CRaptelDocManager::Disconnect()
{
    m_data.Cancel();
    m_created.disconnect();
    m_opened.disconnect();
    m_closed.disconnect();
}

void CRaptelDocManager::OnDocumentCreated(const SyntaxParser::GRDocumentPtr &document)
{
    if (!document || !document->GetDocument() || document->GetLanguage() != L"Volt")
        return;
    // A missing component and one of another type both give null here, and the document is left
    // without Volt completion.
    const auto manager = boost::dynamic_pointer_cast<SyntaxParser::IACManager>(
        document->GetComponent(L"IACManager"));
    if (!manager)
        return;
    m_data.Ensure();
    // The handler receives the address of m_lists, not a copy, so this manager must outlive the
    // handlers it adds.
    manager->AddHandler(boost::make_shared<CVoltACHandler>(m_pApp, document.get(), &m_lists));
}

void CRaptelDocManager::OnProjectOpened(Portfolio::IPortfolio *)
{
    m_nFrameworkProject = 0;
}

void CRaptelDocManager::OnProjectClosed(Portfolio::IPortfolio *)
{
    if (m_nFrameworkProject)
        sigFrameworkProjectClosed();
    m_nFrameworkProject = 0;
}

} // namespace Raptel
} // namespace TE
