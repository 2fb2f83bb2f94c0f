/*
 * Answers the parser's signal that asks for the class of $this, judging by the active document.
 * Init makes the connection; each request then builds a controller name from the document's title
 * and looks it up in the PHP symbol store. className is both the default and the result, so an
 * early return keeps what the caller put in.
 */
#include "UboThisInViewHandler.h"

#include "UboDocManager.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"

#include <QString>

namespace TE {
namespace Ubo {

namespace {
SyntaxParser::IParserComponent *Parser(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
}
} // namespace

void CUboThisInViewHandler::Init(SDK::IApplication *app, CUboDocManager *documents)
{
    m_pApp = app;
    m_pDocuments = documents;
    // The scoped connection is cut when this object is destroyed, so the lambda does not outlive
    // the this it holds.
    m_request = Parser(app)->sigThisClassRequest.connect(
        [this](std::wstring &className) { OnThisClassRequest(className); });
}

void CUboThisInViewHandler::OnThisClassRequest(std::wstring &className)
{
    if (!m_pDocuments || !m_pDocuments->IsUboProject())
        return;
    try {
        SDK::IDocManager *documents = m_pApp->GetDocManager();
        SDK::IDocument *active = documents ? documents->GetActiveDocument() : nullptr;
        if (!active)
            return;
        const QString title = QString::fromStdWString(active->GetTitle()).toLower();
        const int views = title.indexOf(QStringLiteral("/views/"));
        if (views < 0)
            return;
        // For ".../views/site/index.php" the 7 characters of "/views/" are skipped, leaving
        // "site/index.php"; the id is site and the candidate SiteController.
        const QString rest = title.mid(views + 7);
        const int slash = rest.indexOf(QLatin1Char('/'));
        // -1 means a file directly under views and 0 an empty folder name; neither names a
        // controller.
        if (slash <= 0)
            return;
        const QString id = rest.left(slash);
        const QString file = rest.mid(slash + 1);
        if (file.contains(QLatin1Char('/')) || !file.contains(QStringLiteral(".php")))
            return;
        const std::wstring candidate = (id.left(1).toUpper() + id.mid(1) + QStringLiteral("Controller")).toStdWString();
        SyntaxParser::IParserComponent *parser = Parser(m_pApp);
        SyntaxParser::IGRPhpServices *php = parser->GetPhpServices();
        SyntaxParser::IGRSymbolStore *symbols = php ? php->GetSymbolStore(0) : nullptr;
        SyntaxParser::ISynRegion *classKind
            = parser->GetRegionKinds()->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolClass);
        // The base class is also the answer when there is no PHP service or symbol store to ask.
        className = symbols && symbols->HasSymbol(candidate, classKind) ? candidate : std::wstring(L"CController");
    } catch (...) {
        // No answer: the class keeps what it had.
    }
}

} // namespace Ubo
} // namespace TE
