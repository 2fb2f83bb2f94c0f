/*
 * Answers the parser's request for the file that belongs to the active document. The document's
 * title is taken as a path and offered to three strategies in turn: controller to view or layout,
 * view to controller, and the recorded view links. The first one that reports success ends the
 * search, and the others are not asked. Init has to run first, since it stores the application and
 * the links and connects the request.
 */
#include "UboCorrespondingFileHandler.h"

#include "UboStores.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISemanticParser.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKExceptions.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/NavigationHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <vector>

namespace TE {
namespace Ubo {

using Base::CTextPoint;

namespace {

SyntaxParser::IParserComponent *Parser(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
}

bool Exists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

void CUboCorrespondingFileHandler::Init(SDK::IApplication *app, CUboViewLinks *links)
{
    m_pApp = app;
    m_pLinks = links;
    // The scoped connection is cut when this object is destroyed, so the lambda does not outlive
    // it.
    m_request = Parser(app)->sigCorrespondingFile.connect([this]() { return OnCorrespondingFile(); });
}

bool CUboCorrespondingFileHandler::Open(const std::wstring &path)
{
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    return documents && documents->OpenFile(path, nullptr);
}

// Climbs one folder per round and returns the first hit as a cleaned path. The cut comes before
// the test: from "/app/views/site/" with "layouts/main.php" it tries
// "/app/views/layouts/main.php", then "/app/layouts/main.php", then "/layouts/main.php".
std::wstring CUboCorrespondingFileHandler::FindUpwards(const std::wstring &start, const std::wstring &relativeName)
{
    QString folder = QString::fromStdWString(start);
    QString relative = QString::fromStdWString(relativeName);
    if (folder.isEmpty() || relative.isEmpty())
        return {};
    // With the slash left on, the first cut would remove only the slash and not the last folder.
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    if (!relative.startsWith(QLatin1Char('/')))
        relative.prepend(QLatin1Char('/'));
    for (;;) {
        const int cut = folder.lastIndexOf(QLatin1Char('/'));
        // No slash is left, so every folder above has been tried.
        if (cut < 0)
            return {};
        folder.truncate(cut);
        if (Exists(folder + relative))
            return QDir::cleanPath(folder + relative).toStdWString();
    }
}

int CUboCorrespondingFileHandler::OnCorrespondingFile()
{
    try {
        SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        SDK::IDocument *active = documents ? documents->GetActiveDocument() : nullptr;
        if (!active)
            return 0;
        // The strategies search for parts such as "/controllers/", so backslashes have to become
        // slashes first.
        const std::wstring title = QString::fromStdWString(active->GetTitle())
                                       .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                       .toStdWString();
        if (ControllerToView(title) || ViewToController(title) || ByViewLinks(title))
            return 1;
    } catch (...) {
    }
    // Reached when no strategy succeeded and also when one threw; the caller sees 0 in both cases.
    return 0;
}

bool CUboCorrespondingFileHandler::ControllerToView(const std::wstring &titleText)
{
    const QString title = QString::fromStdWString(titleText);
    const QString lower = title.toLower();
    const int at = lower.indexOf(QStringLiteral("/controllers/"));
    if (at < 0)
        return false;
    // 13 is the length of "/controllers/". For "/app/controllers/SiteController.php" the rest is
    // "sitecontroller.php" and the view folder becomes "/app/views/site/": the part before keeps
    // its case, the controller's name is lower case.
    const QString rest = lower.mid(at + 13);
    const int controller = rest.indexOf(QStringLiteral("controller.php"));
    // A controller in a subfolder of controllers is not handled here.
    if (rest.contains(QLatin1Char('/')) || controller < 0)
        return false;
    const QString viewFolder = title.left(at) + QStringLiteral("/views/") + rest.left(controller) + QLatin1Char('/');
    try {
        SyntaxParser::IParserComponent *parser = Parser(m_pApp);
        SDK::IStandartDocument *document = m_pApp->GetDocManager()->GetActiveStandartDocument();
        const SyntaxParser::GRDocumentPtr parsed = document ? parser->GetDocManager()->FindDocument(document) : nullptr;
        const auto php = parsed ? parsed->GetSemanticParser(L"PHP") : nullptr;
        const SyntaxParser::CSymbolRecordTree *tree = php ? php->GetSymbolTree() : nullptr;
        Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
        if (!tree || !edit)
            return false;
        const CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
        SyntaxParser::IRegionKinds *kinds = parser->GetRegionKinds();
        const SyntaxParser::ISynRegion *functionKind = kinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolFunction);
        const SyntaxParser::ISynRegion *classKind = kinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolClass);
        const std::vector<int> chain = SyntaxParser::SymbolChainAt(*tree, caret);
        // Runs from the innermost symbol outwards, and the break below lets only the first
        // function found count. Inside actionIndex the name becomes "actionindex", and without its
        // first 6 letters it gives "index.php" in the view folder. Any other function, or a view
        // that does not exist, leads on to the layout.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*tree)[*it].GetTokenKind() != functionKind)
                continue;
            const QString name = QString::fromStdWString((*tree)[*it].GetName()).toLower();
            if (name.startsWith(QStringLiteral("action"))) {
                const QString view = viewFolder + name.mid(6) + QStringLiteral(".php");
                if (Exists(view) && Open(view.toStdWString()))
                    return true;
            }
            break;
        }
        // Runs from the outermost symbol inwards and returns at the first class, so a class nested
        // in it is not consulted.
        for (int at : chain) {
            const SyntaxParser::SHtmlSymbolRecord &record = (*tree)[at];
            if (record.GetTokenKind() != classKind)
                continue;
            std::wstring layout = m_pLinks ? m_pLinks->FindLayout(record.GetName()) : std::wstring();
            // The class's own layout wins; otherwise the parents are asked in order until one has
            // a layout.
            for (const std::wstring &parent : record.GetParents()) {
                if (!layout.empty() || !m_pLinks)
                    break;
                layout = m_pLinks->FindLayout(parent);
            }
            // With no layout known, "main" becomes "/layouts/main.php". A name that already
            // contains "layouts", such as "//layouts/column1", only gets the extension, and the
            // doubled slash disappears when the found path is cleaned.
            QString name = layout.empty() ? QStringLiteral("main") : QString::fromStdWString(layout);
            if (!name.contains(QStringLiteral(".php")))
                name += QStringLiteral(".php");
            name = name.toLower();
            if (!name.contains(QStringLiteral("layouts")))
                name.prepend(QStringLiteral("/layouts/"));
            // The search starts in the controller's view folder, so the layouts folder beside it
            // is tried first and those higher up after it.
            const std::wstring found = FindUpwards(viewFolder.toStdWString(), name.toStdWString());
            return !found.empty() && Open(found);
        }
    } catch (...) {
    }
    return false;
}

bool CUboCorrespondingFileHandler::ViewToController(const std::wstring &titleText)
{
    const QString title = QString::fromStdWString(titleText);
    const QString lower = title.toLower();
    const int at = lower.indexOf(QStringLiteral("/views/"));
    if (at < 0)
        return false;
    // 7 is the length of "/views/". For "/app/views/site/index.php" the id is "site" and the view
    // "index"; a view in a deeper subfolder is refused below.
    const QString rest = lower.mid(at + 7);
    const int slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QString id = rest.left(slash);
    const QString file = rest.mid(slash + 1);
    const int php = file.indexOf(QStringLiteral(".php"));
    if (file.contains(QLatin1Char('/')) || php < 0)
        return false;
    const QString view = file.left(php);
    // The controller of the id, however its file name is cased.
    const QDir controllers(title.left(at) + QStringLiteral("/controllers"));
    QString controller;
    for (const QString &name : controllers.entryList(QDir::Files)) {
        if (name.toLower() == id + QStringLiteral("controller.php")) {
            controller = controllers.filePath(name);
            break;
        }
    }
    // Also covers a folder without a matching name, where the path is still empty.
    if (!Exists(controller))
        return false;
    try {
        if (!Open(controller.toStdWString()))
            return false;
    } catch (...) {
        return false;
    }
    // The controller is open by now, so a missing action or most other failures still count as
    // success. Only a missing edit view or buffer gives false and lets the view links have a try.
    try {
        Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
        Editor::IDocBuffer *buffer = edit ? edit->GetDocBuffer() : nullptr;
        if (!buffer)
            return false;
        // Accepts a function whose name ends in "action" plus the view, with optional space before
        // the parenthesis. The escape keeps a dot in a view's name literal.
        const QRegularExpression pattern(QStringLiteral("function\\s+[^\\(]*")
                                         + QRegularExpression::escape(QStringLiteral("action") + view)
                                         + QStringLiteral("\\s*\\("));
        const int line = PluginLib::FirstMatchingLine(buffer, pattern, true);
        // The caret goes to the end of the matching line; without a match it stays where the
        // opened file has it.
        if (line >= 0)
            PluginLib::PlaceCaret(edit, CTextPoint(buffer->GetLineLength(line), line));
    } catch (const SDK::CNoSuchActiveViewEditException &) {
        return false;
    } catch (...) {
    }
    return true;
}

// Tries two directions: a file under a views folder looks for the controller linked to its bare
// name, and if that opens nothing, the document's own path is looked up for a view linked to it.
bool CUboCorrespondingFileHandler::ByViewLinks(const std::wstring &titleText)
{
    if (!m_pLinks)
        return false;
    const QString title = QString::fromStdWString(titleText);
    if (title.toLower().contains(QStringLiteral("/views/"))) {
        const QString file = title.mid(title.lastIndexOf(QLatin1Char('/')) + 1);
        // Lower case serves only to find the extension; the name passed on keeps its case, so
        // "Index.php" is looked up as "Index".
        const int php = file.toLower().indexOf(QStringLiteral(".php"));
        if (php < 0)
            return false;
        const std::wstring controller = m_pLinks->FindController(file.left(php).toStdWString());
        if (Exists(QString::fromStdWString(controller)) && Open(controller))
            return true;
    }
    const std::wstring view = m_pLinks->FindView(titleText);
    if (view.empty())
        return false;
    // The view is expected in a views folder beside the file: "/app/widgets/Menu.php" linked to
    // "menu" gives "/app/widgets/views/menu.php".
    const QString path = title.left(title.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/views/")
                         + QString::fromStdWString(view) + QStringLiteral(".php");
    return Exists(path) && Open(path.toStdWString());
}

} // namespace Ubo
} // namespace TE
