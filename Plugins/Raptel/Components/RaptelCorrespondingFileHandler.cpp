/*
 * Jumps between a controller's action and its view by taking the active document's path apart and
 * rebuilding the path of the counterpart. A request first tries the way from controller to view,
 * which needs the parsed PHP symbols around the caret to learn the action. If that opens nothing,
 * the way back is tried, which works from the view's path alone and finds the action with a text
 * pattern. Each step returns 0 when its document does not fit, so trying both is harmless.
 */
#include "RaptelCorrespondingFileHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/IViewEdit.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/NavigationHelpers.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <vector>

namespace TE {
namespace Raptel {

namespace {

const QString kControllers = QStringLiteral("/controllers/");
const QString kViews = QStringLiteral("/views/");

} // namespace

void CRaptelCorrespondingFileHandler::Init(SDK::IApplication *app)
{
    m_pApp = app;
    m_request
        = PluginLib::ConnectCorrespondingFile(app, [this]() { return OnCorrespondingFile(); });
}

int CRaptelCorrespondingFileHandler::OnCorrespondingFile()
{
    // An exception counts as "nothing opened" and does not leave the request handler.
    try {
        // OpenActionView catches its own exceptions, so a failure there still lets the controller
        // direction be tried.
        if (GoToView())
            return 1;
        return GoToController() ? 1 : 0;
    } catch (...) {
    }
    return 0;
}

QString CRaptelCorrespondingFileHandler::ActiveTitle() const
{
    // Without an application or an active document the title is empty; both directions then stop
    // at their folder test, before m_pApp is used unchecked.
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    SDK::IDocument *active = documents ? documents->GetActiveDocument() : nullptr;
    if (!active)
        return QString();
    // Backslashes become slashes because the folder constants and the later splitting know only
    // "/".
    return QString::fromStdWString(active->GetTitle()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

int CRaptelCorrespondingFileHandler::GoToView()
{
    const QString title = ActiveTitle();
    const int at = title.indexOf(kControllers);
    if (at < 0)
        return 0;
    const QString rest = title.mid(at + kControllers.size());
    // "/app/controllers/UsersController.php" gives the rest "UsersController.php" and suffix 5,
    // hence the name "Users", looked up below "/app/views/". A further slash in the rest means a
    // subfolder, which is not handled.
    const int suffix = rest.indexOf(QStringLiteral("controller.php"), 0, Qt::CaseInsensitive);
    if (rest.contains(QLatin1Char('/')) || suffix < 0)
        return 0;
    const QString views
        = PluginLib::FindEntryIgnoringCase(title.left(at) + kViews, rest.left(suffix), true);
    if (views.isEmpty())
        return 0;
    // The slash is added because the lookup result names the folder without one, and
    // OpenActionView searches directly below what it gets.
    return OpenActionView(views + QLatin1Char('/'));
}

int CRaptelCorrespondingFileHandler::OpenActionView(const QString &viewsFolder)
{
    try {
        SDK::IStandartDocument *document = m_pApp->GetDocManager()->GetActiveStandartDocument();
        Editor::IViewEdit *edit = m_pApp->FindActiveViewEdit();
        if (!document || !edit)
            return 0;
        SyntaxParser::IParserComponent *parser
            = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent")
                  .get();
        const SyntaxParser::GRDocumentPtr parsed = parser->GetDocManager()->FindDocument(document);
        // A document the parser does not know has no keeper, and then no action can be told.
        SyntaxParser::ILanguageKeeper *keeper = parsed ? parsed->GetLanguageKeeper() : nullptr;
        if (!keeper)
            return 0;
        const Base::CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
        const SyntaxParser::ISynRegion *functionKind = parser->GetRegionKinds()->GetPhpSymbolKind(
            SyntaxParser::IRegionKinds::SymbolFunction);
        const std::vector<SyntaxParser::SEnclosingSymbol> chain
            = keeper->GetEnclosingSymbols(L"PHP", caret);
        // The chain is searched from its end, so of several enclosing functions the last one
        // listed is taken; symbols of other kinds are skipped.
        auto it = chain.rbegin();
        while (it != chain.rend() && it->m_pKind != functionKind)
            ++it;
        if (it == chain.rend())
            return 0;
        // Only a method whose name ends in its first "action" is an action.
        const QString name = QString::fromStdWString(it->m_sName);
        // "showAction" has its first "action" at 4, and 4 + 6 equals the length 10, leaving
        // "show". "actionAction" has it at 0, and 6 is not 12, so it is refused.
        const int suffix = name.indexOf(QStringLiteral("action"), 0, Qt::CaseInsensitive);
        if (suffix < 0 || suffix + 6 != name.size())
            return 0;
        const QString action = name.left(suffix);
        // The ".phtml" view wins when both files exist; ".php" is looked up only after it is
        // missing.
        QString view
            = PluginLib::FindEntryIgnoringCase(viewsFolder, action + QStringLiteral(".phtml"));
        if (view.isEmpty())
            view = PluginLib::FindEntryIgnoringCase(viewsFolder, action + QStringLiteral(".php"));
        if (view.isEmpty())
            return 0;
        return m_pApp->GetDocManager()->OpenFile(view.toStdWString(), nullptr) ? 1 : 0;
    } catch (...) {
    }
    return 0;
}

int CRaptelCorrespondingFileHandler::GoToController()
{
    const QString title = ActiveTitle();
    const int at = title.indexOf(kViews);
    if (at < 0)
        return 0;
    const QString rest = title.mid(at + kViews.size());
    const int slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return 0;
    // From "users/show.phtml" the slash at 5 separates the controller "users" from the file
    // "show.phtml". A second slash would be a nested view folder and is refused.
    const QString file = rest.mid(slash + 1);
    if (file.contains(QLatin1Char('/')))
        return 0;
    int extension = file.indexOf(QStringLiteral(".phtml"), 0, Qt::CaseInsensitive);
    if (extension < 0)
        extension = file.indexOf(QStringLiteral(".php"), 0, Qt::CaseInsensitive);
    if (extension < 0)
        return 0;
    // For "show.phtml" the extension starts at 4, so the action passed on is "show".
    return OpenControllerAction(rest.left(slash), file.left(extension));
}

int CRaptelCorrespondingFileHandler::OpenControllerAction(const QString &controller,
                                                          const QString &action)
{
    // The title is read again because the arguments carry only what follows "/views/", while the
    // application's root is the part before it.
    const QString title = ActiveTitle();
    const int at = title.indexOf(kViews);
    if (at < 0)
        return 0;
    const QString path = PluginLib::FindEntryIgnoringCase(
        title.left(at) + kControllers, controller + QStringLiteral("Controller.php"));
    if (path.isEmpty())
        return 0;
    // The action is plain text inside the pattern.
    const QRegularExpression pattern(
        QStringLiteral("function\\s+[^\\(]*")
        + QRegularExpression::escape((action + QStringLiteral("Action")).toLower())
        + QStringLiteral("\\s*\\("));
    // For the action "show" the pattern looks for "function", then text without an opening
    // bracket, then "showaction" and a bracket, so a "&" before the name does not prevent a match.
    return PluginLib::OpenAtFirstMatch(m_pApp, path, pattern, true) ? 1 : 0;
}

} // namespace Raptel
} // namespace TE
