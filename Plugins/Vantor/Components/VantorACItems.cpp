/*
 * Writes a chosen completion item into the active view. An item's Complete describes the write as
 * an SACWrite and passes it with the active view to CompleteStoppingOn, which calls WriteItem and
 * swallows one class of error. WriteItem takes the selection, has WidenRange stretch it by the
 * item's rule, replaces it as one undo step and then places the caret. The rules read the text
 * through CTextAround, which answers for positions at line and text ends too, so the scanning
 * loops need no bounds checks of their own for reading.
 */
#include "Plugins/Vantor/Components/VantorACItems.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"
#include "Interface/ViewRange.h"
#include "Interface/SDKExceptions.h"
#include "Lib/Exceptions.h"

#include <QChar>
#include <QString>

#include <utility>

namespace TE {
namespace Vantor {

using Base::CTextPoint;

namespace {

// A run of characters of one class is what the two MoveToWord functions walk over, so a run of
// blanks or of punctuation is a "word" to them as well.
enum ECharClass { WordClass, SpaceClass, DelimiterClass };

bool IsWord(wchar_t c)
{
    // QChar holds one UTF-16 unit, while wchar_t may be wider: without the range check 0x10041
    // would be cut to 0x0041 and pass as "A".
    return c == L'_' || (c <= 0xFFFF && QChar(char16_t(c)).isLetterOrNumber());
}

ECharClass ClassOf(wchar_t c)
{
    if (IsWord(c))
        return WordClass;
    if (c == L' ' || c == L'\t')
        return SpaceClass;
    return DelimiterClass;
}

// Quotes belong to the name because the quoted-name items mostly bring their own: in 'tit|le' the
// old quotes are replaced along with the word.
bool IsNameChar(wchar_t c)
{
    return IsWord(c) || c == L'\'' || c == L'"';
}

// The document text around a position, read line by line from the view's buffer.
class CTextAround
{
public:
    explicit CTextAround(Editor::IViewEdit *edit)
        : m_buffer(*edit->GetDocBuffer())
    {}

    int Lines() { return m_buffer.GetLinesCount(); }
    int Length(int line) { return m_buffer.GetLineLength(line); }
    std::wstring Line(int line)
    {
        return m_buffer.GetRangeText(CTextPoint(0, line), CTextPoint(Length(line), line), L"\n");
    }
    bool AtTextStart(const CTextPoint &p) { return p.x == 0 && p.y == 0; }
    bool AtTextEnd(const CTextPoint &p) { return p.y >= Lines() - 1 && p.x >= Length(p.y); }
    bool AtLineEnd(const CTextPoint &p) { return p.x >= Length(p.y); }
    // The character at the position; a line break at a line's end, 0 at the text's end.
    wchar_t At(const CTextPoint &p)
    {
        if (AtLineEnd(p))
            return AtTextEnd(p) ? 0 : L'\n';
        // AtLineEnd has ruled out a column at or past the length, so the index is within the line.
        return Line(p.y)[std::size_t(p.x)];
    }
    // The character before the position; 0 at the text's start.
    wchar_t Before(const CTextPoint &p)
    {
        if (p.x > 0)
            return Line(p.y)[std::size_t(p.x - 1)];
        return p.y > 0 ? L'\n' : 0;
    }
    // From column 0 this goes to the end of the line above, where At gives a line break; at the
    // text's start the position comes back unchanged.
    CTextPoint Back(const CTextPoint &p)
    {
        if (p.x > 0)
            return CTextPoint(p.x - 1, p.y);
        return p.y > 0 ? CTextPoint(Length(p.y - 1), p.y - 1) : p;
    }
    // The mirror of Back: a line's end leads to column 0 of the next line, and the end of the last
    // line stays put. Loops calling it must test for the text's end themselves.
    CTextPoint Forward(const CTextPoint &p)
    {
        if (!AtLineEnd(p))
            return CTextPoint(p.x + 1, p.y);
        return p.y + 1 < Lines() ? CTextPoint(0, p.y + 1) : p;
    }

private:
    Editor::IDocBuffer &m_buffer;
};

// Back over the characters of the class of the one at the position, on its line;
// nothing at column 0 or at the line's end.
void MoveToWordStart(CTextAround &text, CTextPoint &p)
{
    if (p.x == 0 || text.AtLineEnd(p))
        return;
    // In "foo bar" column 6 is a word character, and the walk stops at column 4, behind the blank.
    const ECharClass kind = ClassOf(text.At(p));
    while (p.x > 0 && ClassOf(text.Before(p)) == kind)
        --p.x;
}

// On over the characters of the class of the one before the position, on its line;
// nothing at column 0 or at the line's end.
void MoveToWordEnd(CTextAround &text, CTextPoint &p)
{
    if (p.x == 0 || text.AtLineEnd(p))
        return;
    const ECharClass kind = ClassOf(text.Before(p));
    while (!text.AtLineEnd(p) && ClassOf(text.At(p)) == kind)
        ++p.x;
}

// Runs a completion; the classes that stop on an error say which errors they stop on.
template<typename TStopOn> void CompleteStoppingOn(Editor::IViewEdit *edit, const SACWrite &write)
{
    // No active view means nothing to complete. Errors outside TStopOn pass on to the caller.
    if (!edit)
        return;
    try {
        WriteItem(edit, write);
    } catch (const TStopOn &) {
    }
}

} // namespace

void WidenRange(Editor::IViewEdit *edit, EACRange rule, CTextPoint &start, CTextPoint &end)
{
    CTextAround text(edit);
    switch (rule) {
    case EACRange::Selection:
        break;
    case EACRange::Identifier:
        if (!text.AtTextStart(start)) {
            // The step back comes first because MoveToWordStart does nothing at a line's end,
            // where the caret usually is while typing. For "foo|" it starts from column 2 and
            // reaches 0.
            const CTextPoint back = text.Back(start);
            if (IsWord(text.At(back))) {
                start = back;
                MoveToWordStart(text, start);
            }
        }
        // MoveToWordEnd goes by the character before the caret, so "foo_b|ar" extends to column 7,
        // while a word that begins right at the caret, as in " |foo", is kept.
        if (IsWord(text.At(end)))
            MoveToWordEnd(text, end);
        break;
    case EACRange::QuotedName:
        // At column 0 Before gives a line break or 0, neither a name character, so the walk stays
        // on its line; At does the same for the other end.
        while (!text.AtTextStart(start) && IsNameChar(text.Before(start)))
            start = text.Back(start);
        while (!text.AtTextEnd(end) && IsNameChar(text.At(end)))
            end = text.Forward(end);
        break;
    case EACRange::Attribute:
        // In "array('#ti|" the start goes back from column 10 to 6, just after the "(", so the
        // opening quote and the "#" are replaced too.
        for (wchar_t c = text.Before(start);
             start.x > 0 && c != L' ' && c != L'\t' && c != L',' && c != L'(';
             c = text.Before(start))
            --start.x;
        for (wchar_t c = text.At(end); !text.AtTextEnd(end) && c != L'\n' && c != L' ' && c != L'\t'
                                       && c != L',' && c != L'=' && c != L')';
             c = text.At(end))
            end = text.Forward(end);
        break;
    case EACRange::Type:
        // ">" stops the walk so that "=>'te|" keeps its arrow: the start goes from column 5 to 2.
        for (wchar_t c = text.Before(start); start.x > 0 && c != L' ' && c != L'\t' && c != L'>';
             c = text.Before(start))
            --start.x;
        for (wchar_t c = text.At(end); !text.AtTextEnd(end) && c != L'\n' && c != L' ' && c != L'\t'
                                       && c != L',' && c != L')';
             c = text.At(end))
            end = text.Forward(end);
        break;
    }
}

void WriteItem(Editor::IViewEdit *edit, const SACWrite &write)
{
    Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    CTextPoint start = caret->GetDocAnchor();
    CTextPoint end = caret->GetDocCaret();
    // The rules widen start to the left and end to the right, so a backward selection has to be
    // turned round before they run.
    if (write.ordered && end < start)
        std::swap(start, end);
    WidenRange(edit, write.range, start, end);
    // The editor replaces a range given in either order; keep it forward.
    if (end < start)
        std::swap(start, end);

    Editor::CViewTextRange range = Editor::ViewRangeOf(edit, start, end);
    {
        // One undo step; a group left open by a failing edit is closed by its destructor.
        std::unique_ptr<Editor::IUndoGroup> group = edit->GetUndoGroup();
        group->Begin(edit, 0);
        group->Add(edit->InsertText(range, write.text, 0));
        group->End(1);
    }

    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    // The start lies before the replaced text, so its offset still holds after the insertion. With
    // "foo()" written at offset 10, after is 15, and a caretBack of 1 puts the caret at 14,
    // between the parentheses.
    const int after = buffer->ToOffset(start) + int(QString::fromStdWString(write.text).size());
    const CTextPoint at = buffer->FromOffset(std::max(0, after - write.caretBack));
    caret->SetDocSelection(at, at);
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

// The lower-case text is kept as a member because GetDescriptionRef returns a reference to it.
CVantorACItem::CVantorACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon)
    : m_pApp(app)
    , m_sText(text)
    , m_sLowerText(QString::fromStdWString(text).toLower().toStdWString())
    , m_icon(icon)
{}

bool CVantorACItem::IsEqual(const SyntaxParser::ACItemPtr &other)
{
    return other && other->GetText() == m_sText;
}

Editor::IViewEdit *CVantorACItem::ActiveEdit() const
{
    if (!m_pApp)
        return nullptr;
    // Having no active view is an ordinary case and becomes null, which CompleteStoppingOn
    // accepts; other exceptions pass through.
    try {
        return m_pApp->GetActiveViewEdit();
    } catch (const SDK::CNoSuchActiveViewEditException &) {
        return nullptr;
    }
}

CSimpleACItem::CSimpleACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon)
    : CVantorACItem(app, text, icon)
    , m_sCompletionText(text)
{}

// Swallows Base::CWorkError, where the field, form and menu items stop on Base::CException.
void CSimpleACItem::Complete()
{
    CompleteStoppingOn<Base::CWorkError>(
        ActiveEdit(), SACWrite{EACRange::Identifier, m_sCompletionText, 0, false});
}

CFunctionACItem::CFunctionACItem(SDK::IApplication *app,
                                 const std::wstring &text,
                                 const QIcon &icon)
    : CSimpleACItem(app, text, icon)
{
    // Replaces the plain text set by the base constructor; GetText still gives the name without
    // parentheses.
    m_sCompletionText = text + L"()";
}

void CFunctionACItem::Complete()
{
    CompleteStoppingOn<Base::CWorkError>(
        ActiveEdit(), SACWrite{EACRange::Identifier, m_sCompletionText, 1, false});
}

void CVantorFiledACItem::Complete()
{
    CompleteStoppingOn<Base::CException>(
        ActiveEdit(), SACWrite{EACRange::QuotedName, GetCompletionText(), 0, true});
}

void CVantorFormAttributeACItem::Complete()
{
    CompleteStoppingOn<Base::CException>(
        ActiveEdit(), SACWrite{EACRange::Attribute, L"'#" + m_sText + L"' => ", 0, true});
}

void CVantorFormTypeACItem::Complete()
{
    CompleteStoppingOn<Base::CException>(ActiveEdit(),
                                         SACWrite{EACRange::Type, L"'" + m_sText + L"',", 0, true});
}

// GetCompletionText is virtual, so the callback and type items reuse this write with their own
// text.
void CVantorMenuParamACItem::Complete()
{
    CompleteStoppingOn<Base::CException>(
        ActiveEdit(), SACWrite{EACRange::QuotedName, GetCompletionText(), 0, true});
}

} // namespace Vantor
} // namespace TE
