/*
 * Adds two search commands to the plug-in's sub-menu and carries out what the user picks in them.
 * The manager listens for the main frame's menu-filling signal and inserts new command objects on
 * every call. Both commands take their pairs from the shared keeper, run the same dialog through
 * Choose, and treat an empty text as nothing chosen. One then looks the path up in the keeper and
 * selects its place in the file, while the other asks the parser component to go to the function.
 * Errors derived from Base::CException at that last step are shown as warnings.
 */
#include "Plugins/Vantor/Components/VantorMenuPathManager.h"

#include "Plugins/Vantor/Components/VantorExeption.h"
#include "Plugins/Vantor/Components/VantorMenuPathDlg.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKExceptions.h"
#include "Lib/MessageBox.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/HelpHandlerBase.h"

#include <QMainWindow>

namespace TE {
namespace Vantor {

namespace {

// Where the two commands go in the sub-menu (after the site command and its separator,
// and the entries before them); at its end while it has fewer entries.
const int kFunctionPosition = 3;
// One more than kFunctionPosition, so the second command lands directly after the first.
const int kPathPosition = 4;

QWidget *MainWindow(SDK::IApplication *app)
{
    // Without an application or frame the result is null, and the dialog then simply has no
    // parent.
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

void Warn(SDK::IApplication *app, const QString &text)
{
    DynHelp::PostHelpIndexWarning(app, text);
}

// Runs the dialog over the rows; the chosen row's second text, or empty.
std::wstring
Choose(SDK::IApplication *app, const TextPairs &rows, const QString &first, const QString &second)
{
    CVantorMenuPathDlg dialog(app, rows, first, second, MainWindow(app));
    // A cancelled dialog and one accepted without a selected row both give an empty text, so
    // callers need a single test.
    if (Base::ShowDialog(dialog) != QDialog::Accepted)
        return std::wstring();
    return dialog.GetResult();
}

bool Inside(Editor::IDocBuffer *buffer, int column, int line)
{
    // The line is checked first, since GetLineLength needs a valid one. The column may equal the
    // length because a selection can end behind the last character: in a line of 10 characters,
    // column 10 passes and 11 does not.
    return line >= 0 && line < buffer->GetLinesCount() && column >= 0
           && column <= buffer->GetLineLength(line);
}

} // namespace

void GoToMenuPathRecord(SDK::IApplication *app, const SMenuPathRecord &record)
{
    SDK::IDocManager *documents = app ? app->GetDocManager() : nullptr;
    SDK::IDocument *document
        = documents ? documents->OpenDocument(record.file, nullptr, 1) : nullptr;
    if (!document)
        return;
    Editor::IViewEdit *edit = nullptr;
    try {
        // The document's own view is checked before the application is asked for the active edit,
        // which may throw when there is none.
        if (!document->GetActiveView())
            return;
        edit = app->GetActiveViewEdit();
    } catch (const SDK::CNoSuchActiveViewEditException &) {
        return;
    }
    if (!edit)
        return;
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    // Both ends are checked before the caret moves, because the text may have changed since the
    // record was made. A failed check leaves the selection untouched.
    if (!buffer || !Inside(buffer, record.startColumn, record.startLine)
        || !Inside(buffer, record.endColumn, record.endLine))
        throw CVantorExeption(L"The place of the menu path lies outside the text of " + record.file,
                              __LINE__,
                              __FILE__);
    Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    // CTextPoint takes the column first, then the line.
    caret->SetDocSelection(CTextPoint(record.startColumn, record.startLine),
                           CTextPoint(record.endColumn, record.endLine));
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

// --- "Search Menu Path" ----------------------------------------------------------------------

CFunctionToMenuPathCmd::CFunctionToMenuPathCmd(SDK::IApplication *app,
                                               CVantorMenuDataKeeper *keeper)
    : CEmptyCmd(L"Search Menu Path", std::wstring())
    , m_pKeeper(keeper)
    , m_pApp(app)
{}

SDK::HotKeys CFunctionToMenuPathCmd::GetDefaultHotKeys()
{
    return {SDK::SHotKey{Qt::Key_R, SDK::SHotKey::Ctrl | SDK::SHotKey::Shift}};
}

void CFunctionToMenuPathCmd::Execute(int)
{
    if (!m_pKeeper)
        return;
    TextPairs rows = m_pKeeper->List();
    // The keeper lists path first, function second. Swapping this local copy makes the dialog
    // filter by function and return the path, which is the key Find needs.
    for (auto &row : rows)
        std::swap(row.first, row.second);
    const std::wstring path
        = Choose(m_pApp, rows, QStringLiteral("Function"), QStringLiteral("Path"));
    if (path.empty())
        return;
    try {
        // Find and the jump share one try block, so a failed lookup and a place outside the text
        // are reported the same way.
        GoToMenuPathRecord(m_pApp, m_pKeeper->Find(path));
    } catch (const Base::CException &error) {
        Warn(m_pApp, error.GetQText());
    }
}

// --- "Search Menu Function" ------------------------------------------------------------------

CMenuPathToFunctionCmd::CMenuPathToFunctionCmd(SDK::IApplication *app,
                                               CVantorMenuDataKeeper *keeper)
    : CEmptyCmd(L"Search Menu Function", std::wstring())
    , m_pKeeper(keeper)
    , m_pApp(app)
{}

SDK::HotKeys CMenuPathToFunctionCmd::GetDefaultHotKeys()
{
    return {SDK::SHotKey{Qt::Key_D, SDK::SHotKey::Ctrl | SDK::SHotKey::Shift}};
}

void CMenuPathToFunctionCmd::Execute(int)
{
    if (!m_pKeeper)
        return;
    // The pairs are used unswapped here: the filter works on the path, and the second text
    // returned is the function.
    const std::wstring function
        = Choose(m_pApp, m_pKeeper->List(), QStringLiteral("Path"), QStringLiteral("Function"));
    if (function.empty())
        return;
    try {
        SyntaxParser::IParserComponent *parser
            = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent")
                  .get();
        SyntaxParser::IRegionKinds *kinds = parser->GetRegionKinds();
        parser->GoToDeclaration(
            function,
            kinds ? kinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolFunction) : nullptr);
    } catch (const Base::CException &error) {
        Warn(m_pApp, error.GetQText());
    }
}

// --- the manager -----------------------------------------------------------------------------

CVantorMenuPathManager::CVantorMenuPathManager(SDK::IApplication *app,
                                               CVantorMenuDataKeeper *keeper)
    : m_pKeeper(keeper)
    , m_pApp(app)
{
    // The lambda captures this. The scoped connection disconnects when the manager is destroyed,
    // so the signal cannot call into a dead object.
    if (SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr)
        m_fillMenu = frame->sigFillMenu.connect([this](SDK::IMenu *menu) { FillMenu(menu); });
}

void CVantorMenuPathManager::FillMenu(SDK::IMenu *menu)
{
    if (!menu)
        return;
    SDK::MenuItemPtr submenu;
    try {
        // A menu without this sub-menu is not an error; the commands are just not added.
        submenu = menu->GetMenuItem({L"Plug&ins", L"Vantor"});
    } catch (const SDK::CMenuException &) {
        return;
    }
    if (!submenu)
        return;
    // The commands keep plain pointers to the application and the keeper, so both must outlive
    // them.
    SDK::ICommand *toFunction = new CMenuPathToFunctionCmd(m_pApp, m_pKeeper);
    submenu->InsertCommand(
        toFunction, submenu->GetCount() >= kFunctionPosition ? kFunctionPosition : -1, 0);
    SDK::ICommand *toPath = new CFunctionToMenuPathCmd(m_pApp, m_pKeeper);
    // The count is read again after the first insertion. With 3 entries the first command goes to
    // 3, the count becomes 4 and this one goes to 4; with 2 entries both are appended.
    submenu->InsertCommand(toPath, submenu->GetCount() >= kPathPosition ? kPathPosition : -1, 0);
}

} // namespace Vantor
} // namespace TE
