/*
 * Writes a completion's text over the word around an editor's selection. Complete asks TargetEdit
 * for the view, uses CharAfterWord to decide on the suffix, and passes the result to ReplaceWord,
 * which widens the selection, edits the buffer and places the caret. The suffix has to be settled
 * first, because it depends on the text before the edit. The factory creates items bound to an
 * application, and these look up its active view only when they complete.
 */
#include "PluginLib/Framework/WordReplaceACItem.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IPlugin.h"
#include "Interface/IViewEdit.h"
#include "Interface/ViewRange.h"

#include <QChar>
#include <QString>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <memory>
#include <utility>

namespace TE {
namespace PluginLib {

using Base::CTextPoint;

namespace {

// The line's text in UTF-16 units, as columns count them.
QString LineText(Editor::IDocBuffer *buffer, int line)
{
    // Where wchar_t has 32 bits, a character outside the basic plane is one wchar_t but two
    // QString units; indexing the wide string by column would then drift.
    return QString::fromStdWString(buffer->GetRangeText(
        CTextPoint(0, line), CTextPoint(buffer->GetLineLength(line), line), L"\n"));
}

bool IsWordChar(QChar c, const QString &extra)
{
    // Tests one UTF-16 unit, so a letter stored as a surrogate pair ends the word unless extra
    // holds its units.
    return c == QLatin1Char('_') || c.isLetterOrNumber() || (!extra.isEmpty() && extra.contains(c));
}

} // namespace

// The lower-case text is built once and kept, because GetDescriptionRef returns a reference and
// needs a member to refer to.
CWordReplaceACItem::CWordReplaceACItem(const std::wstring &text,
                                       const QIcon &icon,
                                       const std::wstring &group,
                                       const std::wstring &type,
                                       const std::wstring &wordChars)
    : m_sText(text)
    , m_sLowerText(QString::fromStdWString(text).toLower().toStdWString())
    , m_icon(icon)
    , m_sGroup(group)
    , m_sType(type)
    , m_sWordChars(wordChars)
{}

bool CWordReplaceACItem::IsEqual(const SyntaxParser::ACItemPtr &other)
{
    return other && other->GetText() == m_sText;
}

void CWordReplaceACItem::Complete()
{
    Editor::IViewEdit *edit = TargetEdit();
    if (!edit)
        return;
    try {
        std::wstring text = InsertText();
        // CharAfterWord gives a null character at a line's end, so with m_cUnlessNext at 0 the
        // suffix is left out there.
        if (!m_sSuffix.empty() && CharAfterWord(edit, m_sWordChars) != QChar(m_cUnlessNext))
            text += m_sSuffix;
        ReplaceWord(edit, text, m_sWordChars);
    } catch (const Base::CException &) {
    }
}

QChar CWordReplaceACItem::CharAfterWord(Editor::IViewEdit *edit, const std::wstring &wordChars)
{
    Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    // The later of the two points, whichever way the selection was made.
    CTextPoint end = std::max(caret->GetDocAnchor(), caret->GetDocCaret());
    if (end.y < 0 || end.y >= buffer->GetLinesCount() || end.x < 0)
        return QChar();
    const QString extra = QString::fromStdWString(wordChars);
    const QString line = LineText(buffer, end.y);
    while (end.x < line.size() && IsWordChar(line[end.x], extra))
        ++end.x;
    return end.x < line.size() ? line[end.x] : QChar();
}

void CWordReplaceACItem::ReplaceWord(Editor::IViewEdit *edit,
                                     const std::wstring &text,
                                     const std::wstring &wordChars)
{
    Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    CTextPoint start = caret->GetDocAnchor();
    CTextPoint end = caret->GetDocCaret();
    // A selection made backwards has its caret before its anchor; the walks below need start to be
    // the earlier point.
    if (end < start)
        std::swap(start, end);

    const QString extra = QString::fromStdWString(wordChars);
    const int lines = buffer->GetLinesCount();
    // A start outside the text skips both walks, the one at the end included, and the range is
    // used as it came.
    if (start.y >= 0 && start.y < lines && start.x >= 0
        && start.x <= buffer->GetLineLength(start.y)) {
        // A word never crosses a line break, so the line's ends stop the walk.
        const QString first = LineText(buffer, start.y);
        // Keeps first[start.x - 1] inside the converted text, should that be shorter than the line
        // length the buffer reports.
        start.x = std::min(start.x, int(first.size()));
        // In "foo bar x" with the caret at column 6, start walks back to 4 and end walks on to 7,
        // so "bar" is replaced.
        while (start.x > 0 && IsWordChar(first[start.x - 1], extra))
            --start.x;
        if (end.y >= 0 && end.y < lines) {
            const QString last = end.y == start.y ? first : LineText(buffer, end.y);
            while (end.x >= 0 && end.x < last.size() && IsWordChar(last[end.x], extra))
                ++end.x;
        }
    }

    Editor::CViewTextRange range = Editor::ViewRangeOf(edit, start, end);
    {
        // One undo step; a group left open by a failing edit is closed by its destructor.
        std::unique_ptr<Editor::IUndoGroup> group = edit->GetUndoGroup();
        group->Begin(edit, 0);
        if (!range.IsEmpty()) {
            group->Add(edit->DeleteRange(range));
            // The old range covers text that is now gone, so the insertion uses the selection the
            // editor leaves after the deletion.
            range = caret->GetSelection();
        }
        group->Add(edit->InsertText(range, text, 0));
        group->End(1);
    }

    // The caret after the written text, nothing selected.
    const int after = buffer->ToOffset(start) + int(QString::fromStdWString(text).size());
    const CTextPoint at = buffer->FromOffset(after);
    caret->SetDocSelection(at, at);
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

CActiveViewACItem::CActiveViewACItem(const std::wstring &text,
                                     const QIcon &icon,
                                     const std::wstring &group,
                                     const std::wstring &type,
                                     SDK::IApplication *app,
                                     const std::wstring &wordChars)
    : CWordReplaceACItem(text, icon, group, type, wordChars)
    , m_pApp(app)
{}

Editor::IViewEdit *CActiveViewACItem::TargetEdit()
{
    // Asked at completion time, so the text goes to the view active then, not the one active when
    // the item was made.
    return m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
}

CPluginItemFactory::CPluginItemFactory(const std::wstring &group, const std::wstring &type)
    : m_sGroup(group)
    , m_sType(type)
{}

void CPluginItemFactory::Init(SDK::IApplication *app, SDK::IPlugin *component)
{
    m_pApp = app;
    m_pComponent = component;
}

QIcon CPluginItemFactory::GetIcon() const
{
    return m_pComponent ? m_pComponent->GetIcon() : QIcon();
}

SyntaxParser::ACItemPtr CPluginItemFactory::CreateItem(const std::wstring &text) const
{
    // Icon and application are taken now: an item made before Init has no icon and completes
    // nowhere, even if Init follows.
    return boost::make_shared<CActiveViewACItem>(text, GetIcon(), m_sGroup, m_sType, m_pApp);
}

} // namespace PluginLib
} // namespace TE
