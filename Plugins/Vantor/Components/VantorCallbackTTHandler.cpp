/*
 * Works out which callback parameter the caret stands at inside a menu item's argument array.
 * Prepare narrows the parser's groups to one entry and one nested range, stores the hot range,
 * then has GetCallbackName find the function and BuildText render its signature from the PHP
 * symbol table. The position getters read what the last Prepare stored, so they need a Prepare
 * that answered true.
 */
#include "Plugins/Vantor/Components/VantorCallbackTTHandler.h"

#include "Plugins/Vantor/Components/ActiveDocument.h"
#include "Plugins/Vantor/Components/VantorMenuParser.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "Lib/Exceptions.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace Vantor {

using Base::CTextPoint;

CVantorCallbackTTHandler::CVantorCallbackTTHandler(
    SDK::IApplication *app, const boost::shared_ptr<CVantorMenuParser> &parser)
    : m_pApp(app)
    , m_pParser(parser)
{}

CVantorCallbackTTHandler::~CVantorCallbackTTHandler()
{
    m_nValid = 100;
    m_nValid2 = 100;
}

bool CVantorCallbackTTHandler::Prepare(int column, int line, bool)
{
    // Results of an earlier call go first, so after a false answer the text is empty and the
    // position getters throw.
    m_sText.clear();
    m_pStart.reset();
    m_pHot.reset();
    if (!m_pParser)
        return false;
    const CTextPoint caret(column, line);
    for (const SMenuArray &item : m_pParser->GetGroups()) {
        if (!Within(caret, item.start, item.end))
            continue;
        const SMenuEntry *entry = nullptr;
        for (const SMenuEntry &candidate : item.entries) {
            if (Within(caret, candidate.start, candidate.end)) {
                entry = &candidate;
                break;
            }
        }
        // A group that holds the caret outside its entries does not end the search; a later group
        // may still match.
        if (!entry)
            continue;
        // Zero-based position of the element under the caret: in a list of three, the caret in the
        // second gives 1. BuildText takes it as the parameter index.
        int index = -1;
        for (std::size_t i = 0; i < entry->subRanges.size(); ++i) {
            if (Within(caret, entry->subRanges[i].Start(), entry->subRanges[i].End())) {
                index = int(i);
                break;
            }
        }
        if (index < 0)
            continue;
        // front() exists because index >= 0 proves there is at least one nested range. The hot
        // range is that of the first element, whichever element holds the caret.
        const STextRange &first = entry->subRanges.front();
        SetHotRange(first.startColumn, first.startLine, first.endColumn, first.endLine);
        // SetHotRange has run by now, so its exception without an active view leaves the text
        // empty. The answer is true even when no signature is found and the text is empty.
        m_sText = BuildText(GetCallbackName(entry->key, item), index);
        return true;
    }
    return false;
}

std::wstring CVantorCallbackTTHandler::GetCallbackName(const std::wstring &key,
                                                       const SMenuArray &item)
{
    // The part before the first blank selects the callback: "page arguments" gives "page" and then
    // "page callback", while "callback arguments" gives plain "callback". A key without a blank
    // has no callback.
    const std::size_t blank = key.find(L' ');
    if (blank == std::wstring::npos)
        return std::wstring();
    std::wstring callbackKey = key.substr(0, blank);
    if (callbackKey != L"callback")
        callbackKey += L" callback";
    for (const SMenuEntry &entry : item.entries) {
        if (entry.key == callbackKey)
            return entry.value;
    }
    // Reached only when the item has no entry for the callback key, so an explicit access callback
    // wins over the default.
    if (callbackKey.compare(0, 6, L"access") == 0)
        return L"user_access";
    return std::wstring();
}

std::wstring CVantorCallbackTTHandler::BuildText(const std::wstring &name, int argumentIndex)
{
    std::wstring text;
    SyntaxParser::ISymbolTable *table = PhpSymbolTable(m_pApp);
    if (!table || name.empty())
        return text;
    // Only the last declaration's signature stays.
    for (const SyntaxParser::SymbolEntryPtr &symbol : table->Find(name)) {
        if (symbol)
            text = SignatureText(symbol->GetInfo(), name, argumentIndex);
    }
    return text;
}

void CVantorCallbackTTHandler::SetHotRange(int startColumn,
                                           int startLine,
                                           int endColumn,
                                           int endLine)
{
    // Both are dropped before the view is requested, so a throw cannot leave an old range behind.
    m_pStart.reset();
    m_pHot.reset();
    Editor::IViewEdit *edit = RequireActiveEdit(m_pApp);
    const Editor::CViewIterator start = ViewIteratorAt(edit, CTextPoint(startColumn, startLine));
    const Editor::CViewIterator end = ViewIteratorAt(edit, CTextPoint(endColumn, endLine));
    m_pStart = std::make_unique<Editor::CViewIterator>(start);
    m_pHot = std::make_unique<Editor::CViewTextRange>(start, end);
}

Editor::CViewIterator CVantorCallbackTTHandler::GetStartPos()
{
    if (!m_pStart)
        throw Base::CWorkError("No tooltip prepared", __LINE__, __FILE__);
    return *m_pStart;
}

Editor::CViewTextRange CVantorCallbackTTHandler::GetHotRange()
{
    if (!m_pHot)
        throw Base::CWorkError("No tooltip prepared", __LINE__, __FILE__);
    return *m_pHot;
}

} // namespace Vantor
} // namespace TE
