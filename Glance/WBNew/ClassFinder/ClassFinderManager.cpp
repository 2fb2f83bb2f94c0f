#include "Glance/WBNew/ClassFinder/ClassFinderManager.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"

#include <algorithm>

namespace TE {
namespace Glance {

void CClassFinderManager::Init(SDK::IApplication *app)
{
    m_finder.SetApplication(app);
    auto parser = app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent");
    if (!parser)
        return;
    m_created = parser->GetDocManager()->sigGRDocCreated.connect(
        [this](const SyntaxParser::GRDocumentPtr &document) { OnGRDocCreated(document); });
}

void CClassFinderManager::OnGRDocCreated(const boost::shared_ptr<SyntaxParser::IGRDocument> &document)
{
    if (!document || !document->GetDocument())
        return;
    // Documents that went took their signals with them.
    m_parsed.erase(std::remove_if(m_parsed.begin(), m_parsed.end(), [](const auto &c) { return !c.connected(); }),
                   m_parsed.end());
    m_parsed.emplace_back(document->sigGRDocChanged.connect(
        [this](SyntaxParser::IGRDocument *parsed) { OnGRDocChanged(parsed); }));
}

void CClassFinderManager::OnGRDocChanged(SyntaxParser::IGRDocument *document)
{
    m_finder.OnGRDocChanged(document);
}

} // namespace Glance
} // namespace TE
