/*
 * Owns the data shared by the Ubo handlers and fits PHP documents with them. The constructor wires
 * the project-wide helpers to the shared stores, and Equip later passes the same stores to each
 * document's parser and completion, so what one records the others can use.
 */
#include "UboDocManager.h"

#include "UboSemanticParser.h"

#include "Interface/IPortfolio.h"
#include "Lib/Trace.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Ubo {

namespace {

const wchar_t kParserName[] = L"CUboSemanticParser";
const wchar_t kPathCompletionName[] = L"CUboPathACHandler";
// Has to stay equal to what CUboBehaviorsAC::GetName returns.
const wchar_t kBehaviorsCompletionName[] = L"CUboBehaviorsAC";

bool HoldsUboFile(Portfolio::ProjectTree::sibling_iterator node)
{
    // Walks the siblings and descends into each before the next, ending at the first hit. The test
    // is a case-sensitive substring search, so "uboc.php.bak" counts as well.
    for (; node; ++node) {
        if (node->kind == Portfolio::SProjectNode::File && node->path.find(L"uboc.php") != std::wstring::npos)
            return true;
        if (HoldsUboFile(node.begin()))
            return true;
    }
    return false;
}

} // namespace

CUboDocManager::CUboDocManager(SDK::IApplication *app)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::PhpFactory, L"CUboDocManager")
{
    // The addresses of members are handed over in the body because m_navigation is constructed
    // before the stores it is given.
    m_navigation.Init(app, &m_links);
    m_aliases.Init(app);
    m_collector.Init(app, &m_behaviors);
    m_loader.Init(app, &m_behaviors, &m_links, &m_aliases, this);
    m_thisInView.Init(app, this);
}

bool CUboDocManager::HasUboFile(Portfolio::IPortfolio *project)
{
    // A missing project or tree counts as not being a Ubo project.
    Portfolio::ProjectTree *tree = project ? project->GetProjectTree() : nullptr;
    return tree && HoldsUboFile(tree->begin());
}

// Each switch goes to the lifecycle log beside the library steps, so that their order
// can be checked.
void CUboDocManager::SetEnabled(int on)
{
    TE::Base::Trace(on ? QStringLiteral("Ubo: documents on") : QStringLiteral("Ubo: documents off"));
    if (on)
        Enable();
    else
        Disable();
}

void CUboDocManager::Equip(const SyntaxParser::GRDocumentPtr &document, const SyntaxParser::SemanticParserPtr &)
{
    AddRegionHandler(document,
                     boost::make_shared<CUboSemanticParser>(GetRegionKinds(), &m_behaviors, &m_links, &m_aliases));
    // A document parsed without an editor document gets the semantic parser alone, since
    // completion works from a caret.
    if (!document->GetStandartDocument())
        return;
    AddCompletionHandler(document, boost::make_shared<CUboPathACHandler>(&m_aliases, document.get(), GetApp()));
    AddCompletionHandler(document, boost::make_shared<CUboBehaviorsAC>(&m_behaviors, document.get(), GetApp()));
}

std::vector<std::wstring> CUboDocManager::ComponentNames() const
{
    return {kParserName};
}

std::vector<std::wstring> CUboDocManager::CompletionHandlerNames() const
{
    return {kPathCompletionName, kBehaviorsCompletionName};
}

} // namespace Ubo
} // namespace TE
