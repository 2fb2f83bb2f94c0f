/*
 * Makes the entries of a completion list and writes the chosen one into the editor. CItemMaker
 * builds the items, taking icon and type from a syntax kind where one is given. Complete finds the
 * active view and hands it to CompleteIn, which replaces the word part left of the caret;
 * WordStartBefore tells where that part begins.
 */
#include "Outside/Parser/ACItems.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"
#include "Interface/ViewRange.h"
#include "Lib/GRBase/ISynRegion.h"

#include <QString>

#include <boost/make_shared.hpp>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

// Everything beyond ASCII counts, surrogates included, so a pair is never split.
bool IsWordChar(wchar_t c)
{
    return c == L'_' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c > 0x7F;
}

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

} // namespace

CTextPoint WordStartBefore(const std::wstring &line, const CTextPoint &caret, bool withDollar, bool withHyphen)
{
    // Columns are UTF-16 units; the line is UTF-32 here, so walk it as QString does.
    const QString text = QString::fromStdWString(line);
    // A caret beyond the line's end is pulled back to it.
    int x = std::min(caret.x, int(text.size()));
    while (x > 0 && (IsWordChar(text.at(x - 1).unicode()) || (withHyphen && text.at(x - 1) == QLatin1Char('-'))))
        --x;
    // Takes one dollar at most: in "a.$foo" with the caret at 6 the walk stops at 3 and this gives
    // 2.
    if (withDollar && x > 0 && text.at(x - 1) == QLatin1Char('$'))
        --x;
    return CTextPoint(x, caret.y);
}

CACTextItem::CACTextItem(const std::wstring &text, const QIcon &icon, const std::wstring &toolTip)
    : m_sText(text)
    , m_sDescription(Lower(text))
    , m_sToolTip(toolTip)
    , m_icon(icon)
{}

bool CACTextItem::IsEqual(const ACItemPtr &other)
{
    return other && other->GetText() == m_sText && other->GetType() == m_sType;
}

void CACTextItem::Complete()
{
    SDK::IApplication *app = SDK::GetApplication();
    Editor::IViewEdit *edit = app ? app->FindActiveViewEdit() : nullptr;
    if (edit)
        CompleteIn(edit);
}

void CACTextItem::CompleteIn(Editor::IViewEdit *edit)
{
    Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    const CTextPoint at = caret->GetDocCaret();
    // Read only up to the caret, so text to its right stays.
    const std::wstring lineText = edit->GetDocBuffer()->GetRangeText(CTextPoint(0, at.y), at, L"\n");
    // After "$fo", the item "foo" replaces from column 1 and "$foo" from 0; both leave "$foo".
    const bool dollar = !m_sText.empty() && m_sText[0] == L'$';
    const CTextPoint start = WordStartBefore(lineText, at, dollar, m_bHyphenWord);
    const std::wstring inserted = m_sInsert.empty() ? m_sText : m_sInsert;
    Editor::CViewTextRange range = Editor::ViewRangeOf(edit, start, at);
    if (!edit->CanChange(range))
        return;
    // One undo step; a group left open by a failing edit is closed by its destructor.
    std::unique_ptr<Editor::IUndoGroup> group = edit->GetUndoGroup();
    group->Begin(edit, 0);
    group->Add(edit->InsertText(range, inserted, 0));
    group->End(1);
    const CTextPoint end = caret->GetDocCaret();
    // With "foo()" inserted at column 0 and a step back of 1, the caret lands at 4, between the
    // parentheses.
    if (m_nCaretBack > 0 && end.x >= m_nCaretBack)
        caret->SetDocCaret(CTextPoint(end.x - m_nCaretBack, end.y));
    else
        caret->SetDocCaret(end);
}

ACItemPtr CItemMaker::CreateItem(const std::wstring &text, const QIcon &icon)
{
    return boost::make_shared<CACTextItem>(text, icon);
}

ACItemPtr CItemMaker::CreateKindItem(ISynRegion *kind, const std::wstring &name)
{
    // A null kind gives an empty icon and an empty type.
    auto item = boost::make_shared<CACTextItem>(name, kind ? kind->GetIcon() : QIcon());
    item->SetType(kind ? kind->GetFullName() : std::wstring());
    return item;
}

} // namespace SyntaxParser
} // namespace TE
