/*
 * Finds the PHP call at a text position and turns its signature into HTML for a tool tip. A
 * request goes from the tool tip class, through the parsed document of the active view, to that
 * document's managers, which try their registered handlers in order and then their own PHP one. A
 * handler's successful Prepare stores the text, argument number and positions that its getters
 * later return, so the getters belong after it. Requests come in two modes: arguments only, for
 * the call the caret is inside, or the called name under the position.
 */
#include "Outside/Parser/FunctionTips.h"
#include "Outside/Parser/JsCompletion.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Parser/PhpCompletion.h"

#include <QString>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

// Calls are looked for this many lines back at most.
constexpr int kLinesBack = 300;

// Signature text can hold characters such as less-than signs, quotes and ampersands in default
// values; escaped, they can't mix with the bold tags that SignatureHtml adds.
std::wstring Escape(const std::wstring &text)
{
    return QString::fromStdWString(text).toHtmlEscaped().toStdWString();
}

// Anything above 0x7F counts as part of a name, since PHP allows such characters in identifiers.
// The dollar sign and the backslash do not count.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 0x7F;
}

// The document position of an offset into text, which starts at (0, firstLine).
CTextPoint PositionOf(const std::wstring &text, size_t offset, int firstLine)
{
    // The search starts at offset - 1, so a line break standing exactly at the offset still
    // belongs to the line it ends. Offset 0 is kept apart because the subtraction would wrap
    // around.
    const size_t lineStart = offset == 0 ? 0 : text.rfind(L'\n', offset - 1);
    int line = firstLine + int(std::count(text.begin(), text.begin() + long(offset), L'\n'));
    const size_t from = lineStart == std::wstring::npos || offset == 0 ? 0 : lineStart + 1;
    const int column = int(QString::fromStdWString(text.substr(from, offset - from)).size());
    return CTextPoint(column, line);
}

Editor::IViewEdit *ActiveEdit()
{
    SDK::IApplication *app = SDK::GetApplication();
    return app ? app->FindActiveViewEdit() : nullptr;
}

// The edit must not be null; callers test ActiveEdit() first.
Editor::CViewIterator ViewIteratorAt(Editor::IViewEdit *edit, const CTextPoint &pos)
{
    Editor::CViewIterator it = edit->GetViewBuffer()->CreateIterator();
    it.SetDocIterator(edit->GetEditorBuffer()->CreateIterator(pos));
    return it;
}

// The caret's line and this many above it are read for the call the caret is in.
constexpr int kCallLinesAbove = 10;

// Where the name before the innermost "(" left open in the text ends (blanks between the
// name and its "(" passed over); false when no "(" is open or no name stands before it.
bool OpenCallNameEnd(const std::wstring &text, size_t &end)
{
    // Counts the closed pairs still to be passed while walking backwards. In "foo(bar(1), " the
    // ")" raises it to 1, the "(" of bar lowers it to 0, and the next "(" is the open one, so the
    // end is 3.
    int depth = 0;
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == L')') {
            ++depth;
        } else if (text[i] == L'(') {
            if (depth > 0) {
                --depth;
                continue;
            }
            size_t j = i;
            while (j > 0 && (text[j - 1] == L' ' || text[j - 1] == L'\t'))
                --j;
            // An open "(" without a name ends the search; calls further out are not tried.
            if (j == 0 || !IsWordChar(QChar(text[j - 1])))
                return false;
            end = j;
            return true;
        }
    }
    return false;
}

} // namespace

// Rebuilds the parameter list from the separate parameters so that one can be set in bold; only
// the text before and after the list comes from the signature itself. A current of -1 marks
// nothing.
std::wstring SignatureHtml(const std::wstring &signature,
                           const std::vector<std::wstring> &parameters,
                           int current)
{
    const size_t open = signature.find(L'(');
    if (open == std::wstring::npos)
        return Escape(signature);
    // Arguments past the last parameter belong to it when it is variadic: with the parameters "$a"
    // and "...$b", current 4 marks index 1. Without a variadic last parameter, nothing is marked.
    int marked = current;
    if (!parameters.empty() && current >= int(parameters.size())
        && parameters.back().find(L"...") != std::wstring::npos)
        marked = int(parameters.size()) - 1;
    std::wstring html = Escape(signature.substr(0, open + 1));
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i)
            html += L", ";
        html += int(i) == marked ? L"<b>" + Escape(parameters[i]) + L"</b>" : Escape(parameters[i]);
    }
    html += L")";
    // The return type after the parameter list.
    int depth = 0;
    // Counts depth because default values may hold parentheses: in "f($a = array()): int" the
    // first ")" only brings the depth back to 1, the second ends the list, and ": int" is added.
    for (size_t i = open; i < signature.size(); ++i) {
        if (signature[i] == L'(')
            ++depth;
        else if (signature[i] == L')' && --depth == 0) {
            html += Escape(signature.substr(i + 1));
            break;
        }
    }
    return html;
}

// --- CPhpFunctionTTHandler ----------------------------------------------------------------

bool CPhpFunctionTTHandler::PrepareByName(const std::wstring &owner, const std::wstring &name)
{
    std::wstring signature;
    std::vector<std::wstring> parameters;
    if (!m_php.FindSignature(owner, name, signature, parameters))
        return false;
    // Only the text and argument are set here; the start and hot range need a position and come
    // from Prepare.
    m_sText = SignatureHtml(signature, parameters, -1);
    m_nArgument = -1;
    return true;
}

bool CPhpFunctionTTHandler::Prepare(int column, int line, bool onlyArguments)
{
    const CTextPoint pos(column, line);
    IGRLanguagePart *part = m_document.GetLanguageAt(pos);
    if (!part || part->GetName() != L"PHP")
        return false;
    boost::shared_ptr<IReader> reader = m_document.GetReader();
    if (!reader || line >= reader->GetLinesCount())
        return false;
    const int firstLine = std::max(0, line - kLinesBack);
    CTextPoint end = pos;
    bool onName = false;
    if (!onlyArguments) {
        // On a called name: the call it names, no argument marked.
        const QString lineText = QString::fromStdWString(
            reader->GetText(CTextPoint(0, line), CTextPoint(reader->GetLineLength(line), line)));
        // Clamped because the position may lie beyond the end of the line.
        int wordEnd = std::min(column, int(lineText.size()));
        if (wordEnd < lineText.size() && IsWordChar(lineText.at(wordEnd))) {
            while (wordEnd < lineText.size() && IsWordChar(lineText.at(wordEnd)))
                ++wordEnd;
            int paren = wordEnd;
            while (paren < lineText.size() && lineText.at(paren) == QLatin1Char(' '))
                ++paren;
            if (paren < lineText.size() && lineText.at(paren) == QLatin1Char('(')) {
                // Ending the text just after the "(" makes the named call the innermost open one,
                // so FindOpenPhpCall serves both modes. For "strlen($s)" and column 2, the word
                // ends at 6 and the text ends at column 7.
                end = CTextPoint(paren + 1, line);
                onName = true;
            }
        }
    }
    if (!onlyArguments && !onName)
        return false;
    const std::wstring text = reader->GetText(CTextPoint(0, firstLine), end);
    SPhpCall call;
    if (!FindOpenPhpCall(text, call))
        return false;
    std::wstring cls;
    if (!call.target.empty()) {
        // Only calls with a target need a class. Here the text is read from the start of the
        // document, not from firstLine. An unresolved class ends the request, so a method is not
        // looked up as a plain function.
        cls = m_php.ClassOf(m_document,
                            PositionOf(text, call.nameStart, firstLine),
                            call.target,
                            reader->GetText(CTextPoint(0, 0), end));
        if (cls.empty())
            return false;
    }
    std::wstring signature;
    std::vector<std::wstring> parameters;
    if (!m_php.FindSignature(cls, call.name, signature, parameters))
        return false;
    m_nArgument = onName ? -1 : call.argument;
    m_sText = SignatureHtml(signature, parameters, m_nArgument);
    m_nameStart = PositionOf(text, call.nameStart, firstLine);
    // On a name, the hot range covers the name up to its "("; inside the arguments it runs from
    // the "(" to the caret.
    if (onName) {
        m_hotStart = m_nameStart;
        m_hotEnd = PositionOf(text, call.open, firstLine);
    } else {
        m_hotStart = PositionOf(text, call.open, firstLine);
        m_hotEnd = pos;
    }
    return true;
}

std::vector<std::wstring> CPhpFunctionTTHandler::GetOwnerNames(const CTextPoint &pos)
{
    boost::shared_ptr<IReader> reader = m_document.GetReader();
    if (!reader)
        return {};
    const std::wstring text = reader->GetText(CTextPoint(0, std::max(0, pos.y - kLinesBack)), pos);
    SPhpCall call;
    if (!FindOpenPhpCall(text, call) || call.target.empty())
        return {};
    // Gives the target as written before the call, not its resolved class.
    return {call.target};
}

Editor::CViewIterator CPhpFunctionTTHandler::GetStartPos()
{
    Editor::IViewEdit *edit = ActiveEdit();
    if (!edit)
        throw Base::CWorkError("No active view", __LINE__, __FILE__);
    return ViewIteratorAt(edit, m_nameStart);
}

Editor::CViewTextRange CPhpFunctionTTHandler::GetHotRange()
{
    Editor::IViewEdit *edit = ActiveEdit();
    if (!edit)
        throw Base::CWorkError("No active view", __LINE__, __FILE__);
    return Editor::CViewTextRange(ViewIteratorAt(edit, m_hotStart), ViewIteratorAt(edit, m_hotEnd));
}

// --- CFunctionHelpTTManager ----------------------------------------------------------------

void CFunctionHelpTTManager::InitComponent(IGRDocument *document)
{
    m_pDocument = document;
    // The PHP handler is made only when a PHP service is already set, so that must come before
    // this call.
    if (document && m_pPhp)
        m_pOwn = boost::make_shared<CPhpFunctionTTHandler>(*document, *m_pPhp);
}

std::vector<std::wstring> CFunctionHelpTTManager::GetQualifiers(const CTextPoint &pos)
{
    if (!m_pDocument)
        return {};
    IGRLanguagePart *part = m_pDocument->GetLanguageAt(pos);
    const std::wstring language = part ? part->GetName() : std::wstring();
    try {
        if (m_pJs && (language == L"JS" || language == L"TS"))
            return m_pJs->Qualifiers(*m_pDocument, pos);
        if (!m_pPhp || language != L"PHP")
            return {};
        return m_pPhp->Qualifiers(*m_pDocument, pos);
    } catch (const Base::CException &) {
        // A parser exception is treated as no qualifiers, so the caller needs no handling of its
        // own.
        return {};
    }
}

void CFunctionHelpTTManager::AddHandler(const FunctionTTHandlerPtr &handler)
{
    // Null handlers are dropped here, which lets the loops below call each entry without a test.
    // The order of adding is the order of asking.
    if (handler)
        m_handlers.push_back(handler);
}

void CFunctionHelpTTManager::RemoveHandler(const std::wstring &name)
{
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        std::wstring handlerName;
        try {
            handlerName = (*it)->GetName();
        } catch (...) {
            // A handler that fails to give its name is passed over and stays registered.
            continue;
        }
        if (handlerName == name) {
            // Erasing invalidates the iterator, so the loop must end here; only the first handler
            // of that name goes.
            m_handlers.erase(it);
            return;
        }
    }
}

FunctionTTHandlerPtr CFunctionHelpTTManager::FindHandler(const CTextPoint &pos, bool onlyArguments)
{
    // A copy, so the own handler can be put last without becoming a registered one.
    std::vector<FunctionTTHandlerPtr> handlers = m_handlers;
    if (m_pOwn)
        handlers.push_back(m_pOwn);
    for (const FunctionTTHandlerPtr &handler : handlers) {
        try {
            if (handler->Prepare(pos.x, pos.y, onlyArguments))
                return handler;
        } catch (...) {
            // Skipped for this request.
        }
    }
    // At the caret after "(" or "," the word there is no call's name: the handlers that
    // read only the name at a position are asked again at the end of the name of the
    // call the caret is in.
    CTextPoint name;
    if (!onlyArguments || !CallNameBefore(pos, name) || name == pos)
        return {};
    // The own handler is left out because it already searches backwards from the caret for the
    // open call. For "foo(1, " with the caret at column 7, the others are asked at column 3, now
    // in name mode.
    for (const FunctionTTHandlerPtr &handler : m_handlers) {
        try {
            if (handler->Prepare(name.x, name.y, false))
                return handler;
        } catch (...) {
            // Skipped for this request.
        }
    }
    return {};
}

bool CFunctionHelpTTManager::CallNameBefore(const CTextPoint &pos, CTextPoint &name) const
{
    boost::shared_ptr<IReader> reader = m_pDocument ? m_pDocument->GetReader() : nullptr;
    if (!reader || pos.y < 0 || pos.x < 0 || pos.y >= reader->GetLinesCount())
        return false;
    const int firstLine = std::max(0, pos.y - kCallLinesAbove);
    // The caret may stand past the end of its line, so the column is cut to the line's length
    // before reading.
    const CTextPoint end(std::min(pos.x, reader->GetLineLength(pos.y)), pos.y);
    const std::wstring text = reader->GetText(CTextPoint(0, firstLine), end);
    size_t nameEnd = 0;
    if (!OpenCallNameEnd(text, nameEnd))
        return false;
    name = PositionOf(text, nameEnd, firstLine);
    return true;
}

// --- CFunctionToolTips ---------------------------------------------------------------------

bool CFunctionToolTips::Ask(const CTextPoint &pos, bool onlyArguments, bool mouse)
{
    Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
    SDK::IStandartDocument *document = edit ? edit->GetDocument() : nullptr;
    if (!document || !m_pApp)
        return false;
    auto parser
        = boost::dynamic_pointer_cast<IParserComponent>(m_pApp->GetComponent(L"IParserComponent"));
    GRDocumentPtr parsed
        = parser ? parser->GetDocManager()->FindDocument(document) : GRDocumentPtr();
    if (!parsed)
        return false;
    for (const auto &component : parsed->GetComponents(L"IFunctionHelpTTManager")) {
        auto *manager = dynamic_cast<IFunctionHelpTTManager *>(component.get());
        if (!manager)
            continue;
        const FunctionTTHandlerPtr handler = manager->FindHandler(pos, onlyArguments);
        if (!handler)
            continue;
        try {
            // All three are fetched before a field is written, so a throw from one of them leaves
            // the previous text and anchor unchanged and the next manager is tried.
            std::wstring text = handler->GetText();
            const Editor::CViewIterator start = handler->GetStartPos();
            const Editor::CViewTextRange hot = handler->GetHotRange();
            m_sText = std::move(text);
            m_anchor = start.GetDocIterator().GetPos();
            m_hot = QRect();
            if (mouse) {
                const CTextPoint a = hot.GetStart().GetDocIterator().GetPos();
                const CTextPoint b = hot.GetFinish().GetDocIterator().GetPos();
                // A hot range over several lines has no single rectangle, so m_hot stays null, as
                // it does for keyboard requests.
                if (a.y == b.y) {
                    // Text-area coordinates: the manager moves it by the scrolling.
                    Editor::IScroller *scroller = edit->GetPositioning()->GetScroller();
                    const QRect first = edit->GetCharRect(a);
                    const QRect last = edit->GetCharRect(b);
                    // The right edge is the left side of the character at b, so the range's end
                    // character is not covered.
                    m_hot = QRect(scroller->WidgetToText(first.topLeft()),
                                  scroller->WidgetToText(last.bottomLeft()));
                }
            }
            return true;
        } catch (...) {
            continue;
        }
    }
    return false;
}

bool CFunctionToolTips::HasKeyboardToolTip()
{
    Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
    if (!edit)
        return false;
    // The keyboard asks for the call around the caret and needs no hot rectangle.
    return Ask(edit->GetPositioning()->GetCaret()->GetDocCaret(), true, false);
}

bool CFunctionToolTips::CheckPosition(int x, int y)
{
    Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
    if (!edit)
        return false;
    // The mouse point is turned into a text position, and only a called name under it gets an
    // answer from the PHP handler.
    return Ask(edit->GetPosFromPoint(QPoint(x, y)), false, true);
}

} // namespace SyntaxParser
} // namespace TE
