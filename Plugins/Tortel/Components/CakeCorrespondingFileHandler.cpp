/*
 * Answers the parser's request for a corresponding file by looking at the active document's title:
 * ".ctp" leads to the controller, ".php" to the template. Towards the controller, the names come
 * from the title's last folder and file name; towards the template, they come from the parsed
 * class and function around the caret. Both directions then try fixed folders below the open
 * project and open the first file found. A result of 0 means the request was not answered here.
 */
#include "CakeCorrespondingFileHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/IViewEdit.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/NavigationHelpers.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

namespace TE {
namespace Tortel {

using Base::CTextPoint;

namespace {

SyntaxParser::IParserComponent *Parser(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
}

// The open project, or null when none is open.
Portfolio::IPortfolio *OpenProject(SDK::IApplication *app)
{
    Portfolio::IPortfolio *project
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent").get()->GetPortfolio();
    return project && project->IsProjectOpen() ? project : nullptr;
}

// The first of the files below the folder that exists; empty when none does.
QString FirstExisting(const QString &folder, std::initializer_list<QString> relatives)
{
    // The order of the list is the order of preference. isFile also rules out a folder that
    // happens to have the name.
    for (const QString &relative : relatives) {
        const QString path = folder + relative;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString Title(SDK::IDocument *document)
{
    // With one kind of slash, the code that splits the title needs to look for "/" only.
    return QString::fromStdWString(document->GetTitle()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

void CCakeCorrespondingFileHandler::Init(SDK::IApplication *app)
{
    m_pApp = app;
    // The scoped connection ends with this object, so the signal cannot call the lambda with a
    // dead "this". A second Init drops the earlier connection.
    m_request = Parser(app)->sigCorrespondingFile.connect([this]() { return OnCorrespondingFile(); });
}

int CCakeCorrespondingFileHandler::OnCorrespondingFile()
{
    try {
        SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        SDK::IDocument *active = documents ? documents->GetActiveDocument() : nullptr;
        if (!active)
            return 0;
        const QString title = Title(active);
        // The extension is looked for anywhere in the title, and ".ctp" is tested first, so a
        // title containing both is treated as a template.
        if (title.contains(QStringLiteral(".ctp")))
            return GoToController();
        if (title.contains(QStringLiteral(".php")))
            return GoToView();
    } catch (...) {
    }
    return 0;
}

// Init must have run before a direct call, since the application pointer is used unchecked;
// OnCorrespondingFile tests it first. For the title "C:/site/app/View/Posts/view.ctp" the action
// is "view" and the file looked for is "PostsController.php".
int CCakeCorrespondingFileHandler::GoToController()
{
    Portfolio::IPortfolio *project = OpenProject(m_pApp);
    SDK::IDocManager *documents = m_pApp->GetDocManager();
    SDK::IDocument *active = documents ? documents->GetActiveDocument() : nullptr;
    if (!project || !active)
        return 0;
    QString title = Title(active);
    // Without ".ctp" the index is -1, truncate empties the title, and the slash test below ends
    // the call with 0.
    title.truncate(title.lastIndexOf(QStringLiteral(".ctp")));
    int slash = title.lastIndexOf(QLatin1Char('/'));
    // Refuses a title with no folder, and one with nothing between the last slash and the
    // extension.
    if (slash < 0 || slash + 1 >= title.size())
        return 0;
    const QString action = title.mid(slash + 1).toLower();
    title.truncate(slash);
    slash = title.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash + 1 >= title.size())
        return 0;
    const QString controller = title.mid(slash + 1) + QStringLiteral("Controller.php");
    const QString path = FirstExisting(QString::fromStdWString(project->GetProjectFolder()),
                                       {QStringLiteral("/app/Controller/") + controller,
                                        QStringLiteral("/src/Controller/") + controller});
    if (path.isEmpty())
        return 0;
    // The controller exists from here on, so the result is 1 even when opening throws or the
    // function is not found; only a document without an editor view gives 0.
    try {
        auto *opened = dynamic_cast<SDK::IStandartDocument *>(documents->OpenFile(path.toStdWString(), nullptr));
        if (!opened)
            return 1;
        // The action goes into the pattern as plain text.
        const QRegularExpression pattern(QStringLiteral("function\\s+[^\\(]*") + QRegularExpression::escape(action)
                                         + QStringLiteral("\\s*\\("));
        // The pattern allows other text between "function" and the action, so "function
        // admin_view(" also matches "view". A negative line means no match, and the caret is then
        // left where the editor put it.
        const int line = PluginLib::FirstMatchingLine(opened->GetBuffer()->GetDocBuffer(), pattern);
        if (line < 0)
            return 1;
        auto *view = dynamic_cast<SDK::IStandartView *>(opened->GetActiveView());
        Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (!edit)
            return 0;
        PluginLib::PlaceCaret(edit, CTextPoint(0, line));
    } catch (...) {
    }
    return 1;
}

// Works from the parser's symbols and not from the file name, so the caret must be inside a
// function of a class. Like GoToController, it needs Init to have run.
int CCakeCorrespondingFileHandler::GoToView()
{
    Portfolio::IPortfolio *project = OpenProject(m_pApp);
    Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
    SDK::IStandartDocument *document = m_pApp->GetDocManager()->GetActiveStandartDocument();
    if (!project || !edit || !document)
        return 0;
    SyntaxParser::IParserComponent *parser = Parser(m_pApp);
    // Null when the parser has no parsed form of this document, in which case there are no symbols
    // to read.
    const SyntaxParser::GRDocumentPtr parsed = parser->GetDocManager()->FindDocument(document);
    if (!parsed)
        return 0;
    const CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
    SyntaxParser::IGRLanguagePart *language = parsed->GetLanguageAt(caret);
    SyntaxParser::ILanguageKeeper *keeper = parsed->GetLanguageKeeper();
    if (!language || language->GetName() != L"PHP" || !keeper)
        return 0;
    SyntaxParser::IRegionKinds *kinds = parser->GetRegionKinds();
    const SyntaxParser::ISynRegion *functionKind = kinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolFunction);
    const SyntaxParser::ISynRegion *classKind = kinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolClass);
    const std::vector<SyntaxParser::SEnclosingSymbol> chain = keeper->GetEnclosingSymbols(L"PHP", caret);
    // Walks the chain from its end, the innermost symbol, outwards. Kinds are compared by pointer,
    // so both must come from the parser's own region kinds.
    auto it = chain.rbegin();
    while (it != chain.rend() && it->m_pKind != functionKind)
        ++it;
    if (it == chain.rend())
        return 0;
    const QString action = QString::fromStdWString(it->m_sName);
    // Continues from the function found, so the class is one that encloses it; a function outside
    // a class gives 0.
    while (it != chain.rend() && it->m_pKind != classKind)
        ++it;
    if (it == chain.rend())
        return 0;
    const QString className = QString::fromStdWString(it->m_sName);
    const QString suffix = QStringLiteral("Controller");
    // The first "Controller" in the name must also be its end, with at least one character before
    // it. "PostsController" has 15 characters and the suffix 10, so the index must be 5; plain
    // "Controller" is refused for its length.
    if (className.size() < suffix.size() + 1 || className.indexOf(suffix) != className.size() - suffix.size())
        return 0;
    // For the function "view" in "PostsController" this gives "Posts/view.ctp", with the
    // function's spelling kept as it is in the source.
    const QString view = className.left(className.size() - suffix.size()) + QLatin1Char('/') + action
                         + QStringLiteral(".ctp");
    const QString path = FirstExisting(QString::fromStdWString(project->GetProjectFolder()),
                                       {QStringLiteral("/app/View/") + view, QStringLiteral("/templates/") + view,
                                        QStringLiteral("/src/Template/") + view});
    if (path.isEmpty())
        return 0;
    // Unlike GoToController, a file that was found but did not open counts as not answered.
    return m_pApp->GetDocManager()->OpenFile(path.toStdWString(), nullptr) ? 1 : 0;
}

} // namespace Tortel
} // namespace TE
