/*
 * Builds the completion items of the JavaScript plug-ins and inserts the string items into the
 * target view. The constructors hand group, type and the shared word characters to
 * CActiveViewACItem. For a string item, Complete() asks CharBeforeWord() what stands before the
 * word being typed, adds quotes unless one is already there, and then replaces the word.
 */
#include "PluginLib/JavaScript/JsItems.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IViewEdit.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace PluginLib {

const wchar_t kJsWordChars[] = L"-";

CJsItemBase::CJsItemBase(const std::wstring &text,
                         const QIcon &icon,
                         SDK::IApplication *app,
                         const std::wstring &group,
                         const std::wstring &type)
    : CActiveViewACItem(text, icon, group, type, app, kJsWordChars)
{}

CJsFunctionItem::CJsFunctionItem(const std::wstring &text,
                                 const QIcon &icon,
                                 SDK::IApplication *app,
                                 const std::wstring &group)
    : CJsItemBase(text, icon, app, group, group + L"Member")
{
    SetSuffix(L"()", L'(');
}

CJsPathItem::CJsPathItem(const std::wstring &text,
                         const std::wstring &path,
                         const QIcon &icon,
                         SDK::IApplication *app,
                         const std::wstring &group)
    : CJsItemBase(text, icon, app, group, group + L"Path")
{
    // Assigned after the base constructor has run, so the path, exactly as given and not lowered
    // here, is what remains in this field.
    m_sLowerText = path;
}

CJsStringItem::CJsStringItem(const std::wstring &text,
                             const QIcon &icon,
                             SDK::IApplication *app,
                             const std::wstring &group)
    : CJsItemBase(text, icon, app, group)
{}

// Walks left from the start of the selection over letters, digits, "_" and wordChars. With "-"
// among them and the caret at the end of $("my-it, x goes from 8 to 3 and the quote at index 2 is
// returned.
QChar CJsStringItem::CharBeforeWord(Editor::IViewEdit *edit, const std::wstring &wordChars)
{
    Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    Base::CTextPoint start = std::min(caret->GetDocAnchor(), caret->GetDocCaret());
    if (start.y < 0 || start.y >= buffer->GetLinesCount() || start.x < 0)
        return QChar();
    const QString extra = QString::fromStdWString(wordChars);
    const QString line = QString::fromStdWString(
        buffer->GetRangeText(Base::CTextPoint(0, start.y),
                             Base::CTextPoint(buffer->GetLineLength(start.y), start.y),
                             L"\n"));
    // A column past the line's end is pulled back to it; otherwise line[x - 1] would read outside
    // the string.
    int x = std::min(start.x, int(line.size()));
    while (x > 0
           && (line[x - 1] == QLatin1Char('_') || line[x - 1].isLetterOrNumber()
               || extra.contains(line[x - 1])))
        --x;
    if (x > 0)
        return line[x - 1];
    // At column 0 the character before is the line break (none at the text's start).
    return start.y > 0 ? QChar(QLatin1Char('\n')) : QChar();
}

void CJsStringItem::Complete()
{
    Editor::IViewEdit *edit = TargetEdit();
    if (!edit)
        return;
    try {
        // Read before ReplaceWord changes the text. An insert text of my-item goes in bare after a
        // single or double quote, and as "my-item" after anything else, including the null
        // character returned at the text's start.
        const QChar before = CharBeforeWord(edit, m_sWordChars);
        std::wstring text = InsertText();
        if (before != QLatin1Char('"') && before != QLatin1Char('\''))
            text = L"\"" + text + L"\"";
        ReplaceWord(edit, text, m_sWordChars);
    } catch (const Base::CException &) {
    }
}

} // namespace PluginLib
} // namespace TE
