/*
 * The Show commands share one path: pick a scope and write it into the find data, take a first
 * text from the editor, then show the dialog on its find or replace page. Opening asks the getter
 * with true, which makes the dialog if needed; closing, the visibility test and the Find All
 * button ask with false, so they never create one. Failures while reading the project or the caret
 * end in a default: no project, scope 0 or an empty text.
 */
#include "Components/FindReplComponent/UI/FRDlgRunner.h"

#include "Components/FindReplComponent/FindReplCmp.h"
#include "Components/FindReplComponent/Finder/Search.h"
#include "Components/FindReplComponent/UI/FindReplaceDlg.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IPortfolio.h"
#include "Interface/IViewEdit.h"

#include <QChar>

using namespace TE::SDK;

namespace {
// Word characters, delimiters and spaces: the word at the caret is a run of one class.
int CharClass(wchar_t c)
{
    // The numbers are mere labels compared for equality. The word test comes first, so it wins
    // over the space test.
    if (TE::Find::IsWordChar(c))
        return 0;
    if (QChar(static_cast<char16_t>(c)).isSpace())
        return 2;
    return 1;
}
} // namespace

CFRDlgRunner::CFRDlgRunner(IApplication *app, DialogGetter dialog, CFindReplCmp *component)
    : m_pApp(app)
    , m_dialog(std::move(dialog))
    , m_pComponent(component)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
    TE::Base::CheckValidity(m_dialog && component ? TE::Base::IBase::Alive : 0, __LINE__, __FILE__);
}

bool CFRDlgRunner::IsProjectOpen() const
{
    try {
        auto component = boost::dynamic_pointer_cast<TE::Portfolio::IPMComponent>(
            m_pApp->GetComponent(L"IPMComponent"));
        TE::Portfolio::IPortfolio *project = component ? component->GetPortfolio() : nullptr;
        return project && project->IsProjectOpen();
    } catch (const std::exception &) {
        return false;
    }
}

// A missing document manager counts as no open documents.
int CFRDlgRunner::DocumentCount() const
{
    IDocManager *documents = m_pApp->GetDocManager();
    return documents ? documents->GetDocumentCount() : 0;
}

// For files, an open project gives 4 even when documents are open, documents alone give 1, and
// neither gives 3. Otherwise an open document gives 0 or 2 depending on the selection, and without
// documents the choice is again 4 or 3.
int CFRDlgRunner::ChooseScope(bool files)
{
    int scope = 0;
    if (files) {
        scope = IsProjectOpen() ? 4 : DocumentCount() > 0 ? 1 : 3;
    } else if (DocumentCount() > 0) {
        try {
            TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
            TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
            scope = caret->GetDocAnchor().y != caret->GetDocCaret().y ? 2 : 0;
        } catch (const std::exception &) {
            scope = 0;
        }
    } else {
        scope = IsProjectOpen() ? 4 : 3;
    }
    // The find data is what carries the scope onward; the Show commands ignore the returned value.
    m_pComponent->GetFinder().GetFindData().SetScope(scope);
    return scope;
}

// An existing selection is returned as it is, whatever its direction. Without one, the run of
// characters around the caret is taken and selected. The result is empty when the setting is off,
// there is no editor, the caret stands on white space or reading fails.
QString CFRDlgRunner::GetInitialText()
{
    if (!m_pComponent->GetSettings().IsFindTextAtCursor())
        return QString();
    try {
        TE::Editor::IViewEdit *edit = m_pApp->FindActiveViewEdit();
        if (!edit)
            return QString();
        TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
        TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        TE::CTextPoint from = caret->GetDocAnchor();
        TE::CTextPoint to = caret->GetDocCaret();
        if (to < from)
            std::swap(from, to);
        if (from == to) {
            const TE::CTextPoint at = caret->GetDocCaret();
            const std::wstring line = buffer->GetRangeText(
                TE::CTextPoint(0, at.y), TE::CTextPoint(buffer->GetLineLength(at.y), at.y), L"\n");
            const int length = static_cast<int>(line.size());
            // A caret at or past the end of the line reads as a line break, which keeps the index
            // in range and ends in an empty text.
            const wchar_t here = at.x < length ? line[size_t(at.x)] : L'\n';
            if (here == L' ' || here == L'\t' || here == L'\n')
                return QString();
            const int hereClass = CharClass(here);
            int start = at.x;
            // In "foo(bar)" with the caret at column 5, start goes back to 4 and end runs on to 7,
            // which yields "bar", given that letters are word characters and brackets are not.
            while (start > 0 && CharClass(line[size_t(start - 1)]) == hereClass)
                --start;
            // The end follows the class of the character before the caret (a line break
            // before the first column), or at the very start of the text of the one at it.
            const int beforeClass = at.x > 0   ? CharClass(line[size_t(at.x - 1)])
                                    : at.y > 0 ? CharClass(L'\n')
                                               : hereClass;
            int end = at.x;
            while (end < length && CharClass(line[size_t(end)]) == beforeClass)
                ++end;
            from = TE::CTextPoint(start, at.y);
            to = TE::CTextPoint(end, at.y);
            // The editor then highlights the same text that goes into the dialog.
            caret->SetDocSelection(from, to);
        }
        return QString::fromStdWString(buffer->GetRangeText(from, to, L"\n"));
    } catch (const std::exception &) {
        return QString();
    }
}

void CFRDlgRunner::ShowFind()
{
    ChooseScope(false);
    // The incremental search bar is closed before the dialog opens; the other Show commands leave
    // it alone.
    m_pComponent->GetIncrementalSearch().CloseBar();
    m_dialog(true)->ShowWithText(GetInitialText(), true);
}

void CFRDlgRunner::ShowFindInFiles()
{
    ChooseScope(true);
    m_dialog(true)->ShowWithText(GetInitialText(), true);
}

// Differs from the find command in the last argument, where false asks for the replace page.
void CFRDlgRunner::ShowReplace()
{
    ChooseScope(false);
    m_dialog(true)->ShowWithText(GetInitialText(), false);
}

void CFRDlgRunner::ShowReplaceInFiles()
{
    ChooseScope(true);
    m_dialog(true)->ShowWithText(GetInitialText(), false);
}

void CFRDlgRunner::FindInFolder(const std::wstring &path)
{
    TE::Find::CFindData &data = m_pComponent->GetFinder().GetFindData();
    data.SetScope(3);
    // The path travels through the look-in history, not through the dialog, which may not exist
    // yet. Scope and path are both stored before the dialog is asked for.
    data.LookInHistory().Add(QString::fromStdWString(path));
    // The find text is empty here: nothing is taken from the editor.
    m_dialog(true)->ShowWithText(QString(), true);
}

void CFRDlgRunner::EnableFindAll(bool enable)
{
    // A dialog not made yet sets the button when it first shows.
    if (CFindReplaceDlg *dialog = m_dialog(false))
        dialog->EnableFindAll(enable);
}

void CFRDlgRunner::CloseDlg()
{
    if (CFindReplaceDlg *dialog = m_dialog(false))
        dialog->CloseRoutine();
}

bool CFRDlgRunner::IsDlgVisible() const
{
    // No dialog yet means not visible, and asking does not create one.
    CFindReplaceDlg *dialog = m_dialog(false);
    return dialog && dialog->isVisible();
}
