/*
 * Decides what a completion list in a Savvo template holds. GetItems takes the symbols around the
 * caret from the semantic parser, asks the handlers in the order the constructor added them, and
 * lets the first that accepts fill the list through CSavvoACItemsCreator. A handler accepts by the
 * innermost symbol, by the text left of the caret in the active view, or by either. The object
 * handler keeps the chain it read in IsMyContext for the Fill that follows, so those two calls
 * belong together and in that order.
 */
#include "SavvoACHandlers.h"

#include "SavvoACItemsCreator.h"
#include "SavvoRegions.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IViewEdit.h"
#include "Lib/GRBase/reader.h"

#include <QChar>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace Savvo {

using Base::CTextPoint;
using SyntaxParser::ACItems;

namespace {

bool IsNameChar(wchar_t c, const std::wstring &extras)
{
    // QChar tests by Unicode, so an accented letter is part of a name just as "a" is.
    return c == L'_' || QChar(ushort(c)).isLetterOrNumber() || extras.find(c) != std::wstring::npos;
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// The caret line of the active view from its start to the column; throws what the
// editor throws, and nothing without a view or outside the text.
bool LineBefore(SDK::IApplication *app, int column, int line, std::wstring &text)
{
    Editor::IViewEdit *edit = app ? app->GetActiveViewEdit() : nullptr;
    if (!edit)
        return false;
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    if (line < 0 || line >= buffer->GetLinesCount() || column < 0)
        return false;
    // A caret beyond the end of the line is brought back to the end: column 12 on a line of 7
    // characters reads all 7.
    column = std::min(column, buffer->GetLineLength(line));
    text = buffer->GetRangeText(CTextPoint(0, line), CTextPoint(column, line), L"\n");
    return true;
}

// The character just before the position: a line feed at a line start, none at the
// start of the text.
bool CharBefore(SDK::IApplication *app, int column, int line, wchar_t &c)
{
    if (column <= 0 && line <= 0)
        return false;
    if (column <= 0) {
        c = L'\n';
        return true;
    }
    std::wstring text;
    // The text is empty when a column above 0 falls on an empty line, and back() must not be
    // called on it.
    if (!LineBefore(app, column, line, text) || text.empty())
        return false;
    c = text.back();
    return true;
}

bool LastKindIs(const SavvoSymbolPath &path, const SyntaxParser::ISynRegion *kind)
{
    // The path runs from the outermost symbol to the innermost, so only the symbol closest around
    // the caret counts here.
    return !path.empty() && path.back().kind == kind;
}

} // namespace

// For "{$savvo.get.fo" with separator ".", the word "fo" is skipped, then "." and "get" are read,
// then "." and "savvo". The "$" is no name character and no separator, so the result is "get",
// "savvo".
std::vector<std::wstring> CSavvoACBackParser::Parse(const boost::shared_ptr<SyntaxParser::IReader> &reader,
                                                    const std::wstring &separator,
                                                    const std::wstring &wordExtras,
                                                    const std::wstring &nameExtras) const
{
    std::vector<std::wstring> names;
    // The reader has to be moved once before its first character can be read. An empty separator
    // is refused because the loop below would match it without moving.
    if (!reader || separator.empty() || !reader->Next())
        return names;
    wchar_t c = reader->GetChar();
    while (IsNameChar(c, wordExtras)) {
        if (!reader->Next())
            return names;
        c = reader->GetChar();
    }
    for (;;) {
        // The text comes in backwards, so the separator is compared from its end: for "->" first
        // ">", then "-".
        for (auto it = separator.rbegin(); it != separator.rend(); ++it) {
            if (c != *it || !reader->Next())
                return names;
            c = reader->GetChar();
        }
        while (IsBlank(c)) {
            if (!reader->Next())
                return names;
            c = reader->GetChar();
        }
        std::wstring name;
        bool atStart = false;
        while (IsNameChar(c, nameExtras)) {
            // Letters arrive last to first, so putting each at the front restores the name's
            // spelling.
            name.insert(name.begin(), c);
            if (!reader->Next()) {
                atStart = true;
                break;
            }
            c = reader->GetChar();
        }
        if (atStart)
            return names;
        // A separator without a name before it ends the chain; the names found so far are kept.
        if (name.empty())
            return names;
        names.push_back(name);
    }
}

bool CSavvoFunctionACHandler::IsMyContext(const SavvoSymbolPath &path, int column, int line)
{
    if (LastKindIs(path, m_regions.Func(EFunc::FunctionName)))
        return true;
    // An exception from the editor ends in the return false below, so a failed read means only
    // that this context does not apply.
    try {
        std::wstring text;
        if (column <= 0 || !LineBefore(m_pApp, column, line, text))
            return false;
        // Only blanks may stand between the caret and "{": "{  " is accepted, while in "{fo" the
        // "o" ends the search at once and the symbol test above has to decide.
        for (auto it = text.rbegin(); it != text.rend(); ++it) {
            if (*it == L'{')
                return true;
            if (!IsBlank(*it))
                return false;
        }
    } catch (const Base::CException &) {
    }
    return false;
}

void CSavvoFunctionACHandler::Fill(ACItems &items, const SavvoSymbolPath &)
{
    m_pItems->FillFunctions(items);
}

bool CSavvoModifierACHandler::IsMyContext(const SavvoSymbolPath &path, int column, int line)
{
    if (LastKindIs(path, m_regions.Main(EMain::ModifierName)))
        return true;
    try {
        wchar_t c = 0;
        // At a line start CharBefore gives a line feed, so a "|" ending the previous line does not
        // count.
        return CharBefore(m_pApp, column, line, c) && c == L'|';
    } catch (const Base::CException &) {
        return false;
    }
}

void CSavvoModifierACHandler::Fill(ACItems &items, const SavvoSymbolPath &)
{
    m_pItems->FillModifiers(items);
}

CSavvoObjectsACHandler::CSavvoObjectsACHandler(SDK::IApplication *app, CSavvoACItemsCreator *items)
    : m_pApp(app)
    , m_pItems(items)
    , m_pReader(boost::make_shared<SyntaxParser::CBackSimpleReader>(std::wstring()))
{}

bool CSavvoObjectsACHandler::IsMyContext(const SavvoSymbolPath &, int column, int line)
{
    // Cleared before anything can fail, so that after a rejected position Fill finds an empty
    // chain and adds nothing, not the names of an earlier caret.
    m_aChain.clear();
    m_nDot = 0;
    std::wstring text;
    try {
        if (!LineBefore(m_pApp, column, line, text))
            return false;
    } catch (const Base::CException &) {
        return false;
    }
    m_pReader->SetText(text);
    m_aChain = m_parser.Parse(m_pReader, L"->", L"$", std::wstring());
    // "->" is tried first and "." only when it gives no names. The text is set again because the
    // first parse has already moved the reader through it.
    if (m_aChain.empty()) {
        m_nDot = 1;
        m_pReader->SetText(text);
        m_aChain = m_parser.Parse(m_pReader, L".", L"$", std::wstring());
    }
    return !m_aChain.empty();
}

void CSavvoObjectsACHandler::Fill(ACItems &items, const SavvoSymbolPath &)
{
    if (m_aChain.empty())
        return;
    // The last name is the leftmost in the text, the first is the one nearest the caret.
    // "$savvo.get." therefore walks the special variable's tree, while "$user->" asks for the
    // members behind "user".
    if (m_nDot && m_aChain.back() == L"savvo")
        m_pItems->FillSavvoVars(items, m_aChain);
    else
        m_pItems->FillObjectMembers(items, m_aChain.front());
}

bool CSavvoVariableACHandler::IsMyContext(const SavvoSymbolPath &path, int column, int line)
{
    if (LastKindIs(path, m_regions.Var(EVar::VarName)) || LastKindIs(path, m_regions.Func(EFunc::ParamValue))
        || LastKindIs(path, m_regions.Main(EMain::Extra18)))
        return true;
    try {
        wchar_t c = 0;
        // Catches a "$" or "#" just typed, before a name follows it.
        return CharBefore(m_pApp, column, line, c) && (c == L'$' || c == L'#');
    } catch (const Base::CException &) {
        return false;
    }
}

void CSavvoVariableACHandler::Fill(ACItems &items, const SavvoSymbolPath &)
{
    m_pItems->FillVariables(items);
}

bool CSavvoParameterACHandler::IsMyContext(const SavvoSymbolPath &path, int, int)
{
    return LastKindIs(path, m_regions.Func(EFunc::ParamName)) || LastKindIs(path, m_regions.Main(EMain::Extra17));
}

void CSavvoParameterACHandler::Fill(ACItems &items, const SavvoSymbolPath &path)
{
    // With one function tag inside another, the outer tag's parameters come first and the inner
    // tag's after them.
    for (const SSavvoSymbol &symbol : path) {
        if (symbol.kind == m_regions.Main(EMain::Extra17))
            m_pItems->FillParams(items, symbol);
    }
}

CSavvoSemanticACHandler::CSavvoSemanticACHandler(CSavvoACItemsCreator *items,
                                                 const boost::shared_ptr<CSavvoSemanticParser> &semantic,
                                                 CSavvoRegionSet &regions,
                                                 SDK::IApplication *app)
    : m_pItems(items)
    , m_pSemantic(semantic)
{
    // The order is both the priority and the number ContextAt returns. Objects stand before
    // variables so that a caret after "$user->" gets members even where the symbol there is a
    // variable.
    m_aHandlers.push_back(boost::make_shared<CSavvoFunctionACHandler>(app, items, regions));
    m_aHandlers.push_back(boost::make_shared<CSavvoModifierACHandler>(app, items, regions));
    m_aHandlers.push_back(boost::make_shared<CSavvoObjectsACHandler>(app, items));
    m_aHandlers.push_back(boost::make_shared<CSavvoVariableACHandler>(app, items, regions));
    m_aHandlers.push_back(boost::make_shared<CSavvoParameterACHandler>(items, regions));
}

bool CSavvoSemanticACHandler::IsTriggerChar(const wchar_t *c)
{
    // A single character is all that is seen here, so ">" stands for a finished "->"; whether a
    // "-" came before it is left to the object handler.
    return c && (*c == L'.' || *c == L'>' || *c == L'$' || *c == L'|');
}

SavvoSymbolPath CSavvoSemanticACHandler::SymbolPath(int column, int line) const
{
    // With an empty path the symbol tests all fail, but the handlers that read the text can still
    // accept.
    if (!m_pSemantic)
        return {};
    return SymbolPathAt(m_pSemantic->GetSavvoSymbolTree(), CTextPoint(column, line));
}

int CSavvoSemanticACHandler::ContextAt(int column, int line)
{
    const SavvoSymbolPath path = SymbolPath(column, line);
    for (size_t i = 0; i < m_aHandlers.size(); ++i) {
        // This runs the real test, so it also replaces the chain the object handler holds.
        if (m_aHandlers[i]->IsMyContext(path, column, line))
            return int(i);
    }
    return -1;
}

void CSavvoSemanticACHandler::GetItems(ACItems &items, int column, int line)
{
    // The handlers use the creator without checking it, so none may be reached without one.
    if (!m_pItems)
        return;
    const SavvoSymbolPath path = SymbolPath(column, line);
    for (const SavvoACHandlerPtr &handler : m_aHandlers) {
        // Fill must follow its own handler's IsMyContext directly, with the same path, because the
        // object handler fills from what that call stored.
        if (handler->IsMyContext(path, column, line)) {
            handler->Fill(items, path);
            return;
        }
    }
}

} // namespace Savvo
} // namespace TE
