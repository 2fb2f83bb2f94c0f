#include "Glance/WBNew/ClassFinder/ClassFinderManager.h"

#include "Glance/GlanceCommon.h"
#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Lib/Trace.h"

#include <QString>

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
    // The parser raises this signal at the end of its pass: a failure of the finder (a
    // linked style sheet that cannot be opened, say) must neither keep the parser's
    // other listeners from the pass nor leave through the parser into the event loop.
    // The finder keeps what it filed; its next pass over the document tries again.
    QString failure;
    if (RunCatching([&] { static_cast<IClassFinder &>(m_finder).OnGRDocChanged(document); }, failure))
        return;
    Base::Trace(QStringLiteral("class finder: ") + failure);
}

} // namespace Glance
} // namespace TE
