/*
 * Implements the commands for find, replace and go to line. The commands that open the find dialog
 * hand over to the dialog runner. Find next and previous work without it: Run first moves the
 * selected text into the find data and then searches with the text and flags read from there, so
 * without a selection it uses what the find data already holds. Go to line asks for a number and
 * moves the caret itself. Application, runner and finder are held as plain pointers and have to
 * outlive the commands.
 */
#include "Components/FindReplComponent/UI/SearchCommands.h"

#include "Components/FindReplComponent/FindReplCmp.h"
#include "Components/FindReplComponent/CurrentVEFindText.h"
#include "Components/FindReplComponent/UI/FRDlgRunner.h"
#include "Components/StdComponent/GoToLineDlg.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"

#include <QMainWindow>

using namespace TE::SDK;

namespace {
// key is a Qt key code, as the Qt::Key_F3 callers show. modifiers combines SHotKey bits, with 0
// for none.
HotKeys Key(int key, int modifiers)
{
    SHotKey hotKey;
    hotKey.nKey = key;
    hotKey.nModifiers = modifiers;
    return {hotKey};
}
} // namespace

CBaseSearchCommand::CBaseSearchCommand(IApplication *app, const std::wstring &text, const std::wstring &icon,
                                       const HotKeys &hotKeys)
    : CEmptyCmd(text, icon, 0)
    , m_pApp(app)
    , m_hotKeys(hotKeys)
{
    // Checked once here, because DocumentCount and the derived commands use m_pApp without a null
    // test.
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
}

int CBaseSearchCommand::DocumentCount() const
{
    IDocManager *documents = m_pApp->GetDocManager();
    return documents ? documents->GetDocumentCount() : 0;
}

CBaseDlgSearchCommand::CBaseDlgSearchCommand(IApplication *app, CFRDlgRunner *runner, const std::wstring &text,
                                             const std::wstring &icon, const HotKeys &hotKeys)
    : CBaseSearchCommand(app, text, icon, hotKeys)
    , m_pRunner(runner)
{
    // Passes Alive for a pointer that is set and 0 for null, so this tests the pointer and not the
    // state of the object.
    TE::Base::CheckValidity(runner ? TE::Base::IBase::Alive : 0, __LINE__, __FILE__);
}

CBaseIterFindCommand::CBaseIterFindCommand(IApplication *app, CFindReplCmp *finder, const std::wstring &text,
                                           const std::wstring &icon, const HotKeys &hotKeys)
    : CBaseSearchCommand(app, text, icon, hotKeys)
    , m_pFinder(finder)
{
    TE::Base::CheckValidity(finder ? TE::Base::IBase::Alive : 0, __LINE__, __FILE__);
}

// Shared by find next and previous. Without a document manager the count is 0, which disables them
// as well.
void CBaseIterFindCommand::Update(ICommandUI *ui)
{
    ui->Enable(DocumentCount() > 0 ? 1 : 0);
}

void CBaseIterFindCommand::TakeSelection()
{
    QString text;
    try {
        text = SelectedViewText(m_pApp->GetActiveViewEdit());
    } catch (const std::exception &) {
        text.clear();
    }
    // No selection, or one that could not be read, leaves the find data as it is.
    if (text.isEmpty())
        return;
    TE::Find::CFindData &data = m_pFinder->GetFinder().GetFindData();
    data.FindHistory().Add(text);
    // Clears the regular expression bit and keeps the others, so a selected "a.b" is searched as
    // plain text and not as a pattern. The change stays in the find data after this search.
    data.SetFlags(data.GetFlags() & ~TE::Find::FF_REGEX);
    data.SetScope(TE::Find::FS_CURRENT_DOC);
}

void CBaseIterFindCommand::Run(bool backwards)
{
    // Has to come before the text and flags are read below, because it may change them.
    TakeSelection();
    const TE::Find::CFindData &data = m_pFinder->GetFinder().GetFindData();
    try {
        m_pFinder->FindNextOrPrevious(data.GetFindText().toStdWString(), data.GetFlags(), backwards);
    } catch (const std::exception &) {
        // The view went away under the search.
    }
}

CFindCommand::CFindCommand(IApplication *app, CFRDlgRunner *runner)
    : CBaseDlgSearchCommand(app, runner, L"&Find", L"main_14", Key(70, SHotKey::Ctrl))
{}

void CFindCommand::Execute(int)
{
    m_pRunner->ShowFind();
}

void CFindCommand::Update(ICommandUI *ui)
{
    ui->Enable(DocumentCount() > 0 ? 1 : 0);
}

CReplaceCommand::CReplaceCommand(IApplication *app, CFRDlgRunner *runner)
    : CBaseDlgSearchCommand(app, runner, L"&Replace", L"main_15", Key(72, SHotKey::Ctrl))
{}

void CReplaceCommand::Execute(int)
{
    m_pRunner->ShowReplace();
}

void CReplaceCommand::Update(ICommandUI *ui)
{
    ui->Enable(DocumentCount() > 0 ? 1 : 0);
}

CFindAllCommand::CFindAllCommand(IApplication *app, CFRDlgRunner *runner)
    : CBaseDlgSearchCommand(app, runner, L"Find &in Files...", L"main_16", Key(70, SHotKey::Ctrl | SHotKey::Shift))
{}

void CFindAllCommand::Execute(int)
{
    m_pRunner->ShowFindInFiles();
}

CReplaceAllCommand::CReplaceAllCommand(IApplication *app, CFRDlgRunner *runner)
    : CBaseDlgSearchCommand(app, runner, L"Repl&ace in Files...", L"main_28",
                            Key(72, SHotKey::Ctrl | SHotKey::Shift))
{}

void CReplaceAllCommand::Execute(int)
{
    m_pRunner->ShowReplaceInFiles();
}

CFindNextCommand::CFindNextCommand(IApplication *app, CFindReplCmp *finder)
    : CBaseIterFindCommand(app, finder, L"Find &Next", L"main_29", Key(Qt::Key_F3, 0))
{}

void CFindNextCommand::Execute(int)
{
    Run(false);
}

CFindPreviousCommand::CFindPreviousCommand(IApplication *app, CFindReplCmp *finder)
    : CBaseIterFindCommand(app, finder, L"Find &Previous", L"main_30", Key(Qt::Key_F3, SHotKey::Shift))
{}

void CFindPreviousCommand::Execute(int)
{
    Run(true);
}

CGoToLineCommand::CGoToLineCommand(IApplication *app)
    : CEmptyCmd(L"Go to line", L"main_18", 0)
    , m_pApp(app)
{}

HotKeys CGoToLineCommand::GetDefaultHotKeys()
{
    return Key(71, SHotKey::Ctrl);
}

void CGoToLineCommand::Execute(int)
{
    try {
        auto *view = dynamic_cast<IStandartView *>(m_pApp->GetActiveView());
        TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (!edit)
            return;
        TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        const int lines = buffer->GetLinesCount();
        QWidget *window = m_pApp->GetMainFrame() ? m_pApp->GetMainFrame()->GetMainWindow() : nullptr;
        CGoToLineDlg dialog(lines, window);
        if (TE::Base::ShowDialog(dialog) != QDialog::Accepted)
            return;
        // The dialog counts lines from 1 and the buffer from 0. In a document of 100 lines the
        // entry 1 becomes 0 and 100 becomes 99, while 0 and 101 fail the range test that follows.
        const int line = dialog.GetLine() - 1;
        if (line < 0 || line >= lines)
            return;
        const TE::CTextPoint at(0, line);
        // Anchor and caret get the same point, so the caret moves to the start of the line and
        // nothing is selected.
        edit->GetPositioning()->GetCaret()->SetDocSelection(at, at);
        edit->GetPositioning()->GetScroller()->EnsureVisible(2);
    } catch (const std::exception &) {
        // Nothing to move.
    }
}
