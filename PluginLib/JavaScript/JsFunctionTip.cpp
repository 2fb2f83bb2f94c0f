/*
 * Finds the API member named at a text position and writes its tooltip as HTML. Prepare stores the
 * position and calls FindFunction, which reads the text up to the end of the word, splits off the
 * name and the dotted chain before it, and looks both up in the model. When that fails, the object
 * is tried as a variable with a declared type. The name, owner, chain and found entries are kept
 * in members, and GetText renders whatever the latest lookup left in m_found. The resolver chosen
 * at construction decides the splitting rules, the lookup arguments and the layout.
 */
#include "JavaScript/JsFunctionTip.h"

#include "JavaScript/DeclaredType.h"
#include "JavaScript/DocumentText.h"
#include "JavaScript/FrameworkACHandler.h"
#include "JavaScript/JsContext.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IGRStructure.h"
#include "Interface/ViewRange.h"
#include "PluginLib/ComponentQuery.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace PluginLib {

using Base::CCriticalError;
using Base::CTextPoint;

bool IsTipNameChar(wchar_t c, const std::wstring &extra)
{
    return IsJsWordChar(c) || (!extra.empty() && extra.find(c) != std::wstring::npos);
}

// Walks left from the end of the text: "a.find" gives "find" with begin 2. When the last character
// is not part of a name, the result is empty and begin equals the text's length.
std::wstring RunEndingText(const std::wstring &text, int *begin, const std::wstring &extra)
{
    size_t start = text.size();
    while (start > 0 && IsTipNameChar(text[start - 1], extra))
        --start;
    if (begin)
        *begin = int(start);
    return text.substr(start);
}

std::wstring LowerTipText(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

CJsFunctionTip::CJsFunctionTip(SDK::IApplication *app, const SyntaxParser::GRDocumentPtr &document)
    : m_pApp(app ? app : SDK::GetApplication())
    , m_document(document)
{}

CJsFunctionTip::~CJsFunctionTip()
{
    m_nAlive = Dead;
}

bool CJsFunctionTip::Prepare(int column, int line, bool)
{
    m_nColumn = column;
    m_nLine = line;
    m_sFunctionName.clear();
    // FindFunction may set m_sFunctionName itself while it works, but its return value is what
    // counts: an empty one means no tooltip even when a name was read.
    m_sFunctionName = FindFunction(column, line);
    return !m_sFunctionName.empty() && !GetText().empty();
}

SyntaxParser::GRDocumentPtr CJsFunctionTip::Document() const
{
    // The tip holds the document weakly and does not keep it alive. Callers get a strong pointer,
    // or an exception once the document is gone.
    SyntaxParser::GRDocumentPtr document = m_document.lock();
    if (!document)
        throw CCriticalError("Bad sweak pointer", __LINE__, __FILE__);
    return document;
}

Editor::IDocBuffer *CJsFunctionTip::Buffer() const
{
    return RequireDocumentBuffer(Document().get(), "document->GetDocument()");
}

Editor::IViewEdit *CJsFunctionTip::ActiveEdit() const
{
    if (!m_pApp)
        throw CCriticalError("m_pApp", __LINE__, __FILE__);
    Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
    if (!edit)
        throw CCriticalError("GetActiveViewEdit()", __LINE__, __FILE__);
    return edit;
}

std::wstring CJsFunctionTip::LanguageAt(int column, int line) const
{
    SyntaxParser::ILanguageRanges *ranges = Document()->GetLanguageRanges();
    if (!ranges)
        throw CCriticalError("GetLanguageRanges()", __LINE__, __FILE__);
    return ranges->GetLanguageAt(CTextPoint(column, line));
}

bool CJsFunctionTip::InString(int column, int line, const std::wstring &language) const
{
    // Every language other than "TS" is looked up in the JavaScript keeper.
    const std::wstring name = language == L"TS" ? L"CTSStringAreasKeeper" : L"CJSStringAreasKeeper";
    const SyntaxParser::GRDocumentPtr document = Document();
    sweak_ptr<SyntaxParser::IStringAreasKeeper> keeper
        = SDK::QueryComponent<SyntaxParser::IStringAreasKeeper>(document.get(), name);
    return !keeper.get()->GetAreaAt(CTextPoint(column, line)).IsEmpty();
}

// Moves right from the position to the end of the word, so that a position in the middle of "find"
// still yields the whole name. On a character that is not part of a name the position itself is
// returned, and the walk does not leave the line.
CTextPoint CJsFunctionTip::WordEnd(int column, int line, const std::wstring &extra) const
{
    Editor::IDocBuffer *buffer = Buffer();
    Editor::CTextIterator it = buffer->CreateIterator(column, line);
    while (!it.IsEnd() && !it.IsLineEnd() && IsTipNameChar(wchar_t(it.GetChar().m_ch), extra))
        ++it;
    return it.GetPos();
}

std::wstring CJsFunctionTip::TextWindow(const CTextPoint &end) const
{
    Editor::IDocBuffer *buffer = Buffer();
    Editor::CTextIterator to = buffer->CreateIterator(end);
    // A column past the line's end reads as its end.
    to.SetPos(std::min(end.x, to.GetCurLineLength()), end.y);
    Editor::CTextIterator from = to;
    from.SetPos(0, end.y);
    from.MoveLinesUp(std::min(end.y, kWindowLinesAbove));
    return buffer->GetText(from, to, L"\n");
}

Editor::CViewIterator CJsFunctionTip::GetStartPos()
{
    return Editor::ViewIteratorOf(ActiveEdit(), CTextPoint(m_nColumn, m_nLine));
}

// The range covers the single character at the position stored by Prepare, not the whole name, and
// is empty at the end of the text.
Editor::CViewTextRange CJsFunctionTip::GetHotRange()
{
    Editor::IViewEdit *edit = ActiveEdit();
    Editor::CTextIterator begin = edit->GetEditorBuffer()->CreateIterator(m_nColumn, m_nLine);
    Editor::CTextIterator end = begin;
    if (!end.IsEnd())
        ++end;
    return Editor::ViewRangeOf(edit, begin.GetPos(), end.GetPos());
}

} // namespace PluginLib
} // namespace TE

namespace TE {
namespace PluginLib {

namespace {

// The part of a parameter text before its first blank.
std::wstring FirstWord(const std::wstring &text)
{
    // "selector String" gives "selector"; a text without a space is used whole.
    const size_t blank = text.find(L' ');
    return blank == std::wstring::npos ? text : text.substr(0, blank);
}

void AppendReturnPrefix(std::wstring &text, const SACMember &entry)
{
    if (!entry.returnType.empty())
        text += L"  " + entry.returnType + L" ";
}

void AppendPlainHead(std::wstring &text, const SACMember &entry)
{
    text += L"<b>" + entry.name + L"</b>";
    if (!entry.type.empty())
        text += L" - " + entry.type;
    text += L"<br>";
}

void AppendFunctionHead(std::wstring &text, const SACMember &entry, const std::wstring &inside)
{
    text += L"<b>" + entry.name + L"(</b>" + inside + L"<b>)</b><br>";
}

void AppendDescriptionAndUsage(std::wstring &text, const SACMember &entry)
{
    if (!entry.description.empty())
        text += L"<br><b>Decription</b><br>    " + entry.description + L"<br>";
    if (!entry.usage.empty())
        text += L"<br><b>Usage</b><br>    " + entry.usage + L"<br>";
}

// A heading for each signature that has parameters, each parameter's name under it.
void AppendArgumentsPerSignature(std::wstring &text, const SACMember &entry)
{
    for (const SACSignature &signature : entry.signatures) {
        if (signature.params.empty())
            continue;
        text += L"<br><b>Arguments</b><br>";
        for (const SACParam &param : signature.params)
            text += L"    " + param.name + L"<br>";
    }
}

void AppendReturns(std::wstring &text, const SACMember &entry)
{
    if (!entry.returnType.empty())
        text += L"<br><b>Returns</b><br>    " + entry.returnType;
}

// The usage's text between its first "(" and the first ")" after it; empty when either
// is missing or nothing stands between them.
std::wstring UsageArguments(const std::wstring &usage)
{
    const size_t open = usage.find(L'(');
    const size_t close = usage.find(L')');
    if (open == std::wstring::npos || close == std::wstring::npos || close <= open + 1)
        return std::wstring();
    return usage.substr(open + 1, close - open - 1);
}

} // namespace

// Parameters come from paramTexts in two forms: the first words go into the head and the full
// texts into their own section. For "selector String" and "speed Number" the head shows "selector,
// speed". Signatures that carry parameters get further sections after that.
std::wstring WriteChainTip(const SACMember &entry)
{
    std::wstring text;
    if (entry.isFunction) {
        AppendReturnPrefix(text, entry);
        std::wstring names;
        for (size_t i = 0; i < entry.paramTexts.size(); ++i)
            names += (i ? L",  " : L"") + FirstWord(entry.paramTexts[i]);
        AppendFunctionHead(text, entry, names);
    } else {
        AppendPlainHead(text, entry);
    }
    AppendDescriptionAndUsage(text, entry);
    if (!entry.paramTexts.empty()) {
        text += L"<br><b>Parameters</b><br>";
        for (const std::wstring &param : entry.paramTexts)
            text += L"    " + param + L"<br>";
    }
    AppendArgumentsPerSignature(text, entry);
    AppendReturns(text, entry);
    return text;
}

// The head's argument list is cut out of the usage text instead of being built from the
// signatures: the usage "model.get(attribute)" puts "attribute" between the parentheses. The
// return type appears just at the end, not before the name as in the other two layouts.
std::wstring WriteBackboneTip(const SACMember &entry)
{
    std::wstring text;
    if (entry.isFunction)
        AppendFunctionHead(text, entry, UsageArguments(entry.usage));
    else
        AppendPlainHead(text, entry);
    AppendDescriptionAndUsage(text, entry);
    AppendArgumentsPerSignature(text, entry);
    AppendReturns(text, entry);
    return text;
}

// Parameters of all signatures are run together into one list: signatures (a) and (b, c) give the
// head "a,  b,  c". The section below lists the same parameters in the same order, with their
// descriptions.
std::wstring WriteParentChainTip(const SACMember &entry)
{
    std::wstring text;
    if (entry.isFunction) {
        AppendReturnPrefix(text, entry);
        std::wstring names;
        bool first = true;
        for (const SACSignature &signature : entry.signatures) {
            for (const SACParam &param : signature.params) {
                if (!first)
                    names += L",  ";
                first = false;
                names += param.name;
            }
        }
        AppendFunctionHead(text, entry, names);
    } else {
        AppendPlainHead(text, entry);
    }
    AppendDescriptionAndUsage(text, entry);
    // Written with the first parameter met, so several signatures share one heading and an entry
    // without parameters gets none.
    bool heading = false;
    for (const SACSignature &signature : entry.signatures) {
        for (const SACParam &param : signature.params) {
            if (!heading)
                text += L"<br><b>Arguments</b><br>";
            heading = true;
            text += L"<b>" + param.name + L"</b>";
            if (!param.description.empty())
                text += L" - " + param.description;
            text += L"<br>";
        }
    }
    AppendReturns(text, entry);
    return text;
}

namespace {

// The completion rows' splits: a tooltip reads its chain as the plug-in's completion does.
SACRules SplitRulesOf(ETipResolver resolver)
{
    switch (resolver) {
    case ETipResolver::Chain:
        return ChainRules();
    case ETipResolver::Backbone:
        return SpinalRules();
    case ETipResolver::ParentChain:
        return FacetryRules();
    }
    return SACRules();
}

bool IsScript(const std::wstring &language)
{
    return language == L"JS" || language == L"TS";
}

void ChopTrailingDot(std::wstring &name)
{
    // Removes a single dot, so a link read as "view." is looked up as the owner "view".
    if (!name.empty() && name.back() == L'.')
        name.pop_back();
}

} // namespace

CJsApiFunctionTip::CJsApiFunctionTip(const CApiModel &model,
                                     ETipResolver resolver,
                                     const SyntaxParser::GRDocumentPtr &document,
                                     SDK::IApplication *app)
    : CJsFunctionTip(app, document)
    , m_model(model)
    , m_resolver(resolver)
    , m_split(SplitRulesOf(resolver))
{}

void CJsApiFunctionTip::Find(const std::wstring &name,
                             const std::wstring &object,
                             const NameChain *chain)
{
    // A null chain means the name had no dot before it, which differs from a dotted name whose
    // chain came out empty; m_bChain records that difference.
    m_bChain = chain != nullptr;
    // With the Backbone resolver the text-reading methods fill m_chain before they call Find, and
    // ResolveByVariableType reads it again later, so it is left alone here.
    if (m_resolver != ETipResolver::Backbone)
        m_chain = chain ? *chain : NameChain();
    // The ParentChain lookup goes by name and direct owner; a chain passed in does not reach the
    // model.
    if (m_resolver == ETipResolver::ParentChain)
        m_found = m_model.FindSymbols(name, object);
    else
        m_found = m_model.FindSymbols(name, object, chain);
}

// Fills m_found from known names without reading any text, so GetText can be called right after
// it. The owner goes in as a chain of one link, except for ParentChain, which takes it directly.
bool CJsApiFunctionTip::PrepareByName(const std::wstring &owner, const std::wstring &name)
{
    if (m_resolver == ETipResolver::ParentChain) {
        Find(name, owner, nullptr);
    } else {
        const NameChain chain{owner};
        Find(name, owner, &chain);
    }
    return !m_found.empty();
}

bool CJsApiFunctionTip::Prepare(int column, int line, bool)
{
    // ParentChain is let through in any language because FindFunction also accepts HTML for it and
    // turns the rest away.
    if (m_resolver != ETipResolver::ParentChain && !IsScript(LanguageAt(column, line)))
        return false;
    m_sOwnerName.clear();
    m_nColumn = column;
    m_nLine = line;
    m_sFunctionName.clear();
    m_bChain = false;
    // ResolveBackboneText can return before any lookup, so the previous position's entries are
    // dropped here; a later GetText would otherwise still show them.
    if (m_resolver == ETipResolver::Backbone)
        m_found.clear();
    m_sFunctionName = FindFunction(column, line);
    // A record that writes no text shows no tooltip.
    return !m_sFunctionName.empty() && !GetText().empty();
}

std::wstring CJsApiFunctionTip::FindFunction(int column, int line)
{
    const std::wstring language = LanguageAt(column, line);
    // In HTML the text is resolved as it stands, without the second attempt through a variable's
    // declared type.
    if (m_resolver == ETipResolver::ParentChain && !IsScript(language)) {
        if (language != L"HTML")
            return std::wstring();
        return ReadAndResolve(column, line, language);
    }
    // An empty result can still leave m_sFunctionName and m_sOwnerName set, and those are the
    // input of the second attempt below. ResolveBackboneText sets the name just when the chain has
    // another root, so a plain name without a dot ends here.
    std::wstring found = ReadAndResolve(column, line, language);
    // A name read and not found: the object may be a variable of a known type.
    if (found.empty() && !m_sFunctionName.empty())
        found = ResolveByVariableType(column, line);
    return found;
}

std::wstring CJsApiFunctionTip::ReadAndResolve(int column, int line, const std::wstring &language)
{
    m_sOwnerName.clear();
    const std::wstring extra = m_resolver == ETipResolver::ParentChain && language == L"HTML"
                                   ? std::wstring(L"-")
                                   : std::wstring();
    const std::wstring text = TextWindow(WordEnd(column, line, extra));
    if (text.empty())
        return std::wstring();
    if (m_resolver == ETipResolver::Backbone)
        return ResolveBackboneText(text);
    return ResolveText(text);
}

// Takes the name from the end of the text and the chain from what stands before its dot. For
// "app.view.show" the scan stops at index 8, the dot: the name is "show" and the chain is split
// from index 7 leftwards.
std::wstring CJsApiFunctionTip::ResolveText(const std::wstring &text)
{
    const int size = int(text.size());
    int i = size - 1;
    while (i > 0 && IsTipNameChar(text[size_t(i)]))
        --i;
    m_sFunctionName.clear();
    m_sOwnerName.clear();
    if (i >= 0 && i < size - 1) {
        // The scan stops at index 0 without telling whether that character belongs to the name:
        // "show" is taken whole, while "(show" loses its first character.
        if (i == 0 && IsTipNameChar(text[0]))
            m_sFunctionName = text;
        else
            m_sFunctionName = text.substr(size_t(i) + 1);
    }
    // Index 0 does not count as a dotted name, since nothing stands before the dot for the chain
    // to be read from.
    const bool dotted = i > 0 && text[size_t(i)] == L'.';
    m_split.chain.clear();
    if (dotted)
        m_split.SplitNameChain(text, i - 1);
    if (m_resolver == ETipResolver::ParentChain) {
        if (dotted && !m_split.chain.empty()) {
            // The owner is the chain's last link however long the chain is, because this lookup
            // gets no chain.
            m_sOwnerName = m_split.chain.back();
            ChopTrailingDot(m_sOwnerName);
        }
        Find(m_sFunctionName, m_sOwnerName, nullptr);
    } else {
        // An owner is named just for a chain of one link; for a longer one it stays empty and the
        // chain itself has to identify the member.
        if (dotted && m_split.chain.size() == 1) {
            m_sOwnerName = m_split.chain.front();
            ChopTrailingDot(m_sOwnerName);
        }
        const NameChain chain = m_split.chain;
        Find(m_sFunctionName, m_sOwnerName, dotted ? &chain : nullptr);
    }
    return m_found.empty() ? std::wstring() : m_sFunctionName;
}

std::wstring CJsApiFunctionTip::ResolveBackboneText(const std::wstring &text)
{
    const int size = int(text.size());
    int i = size - 1;
    while (i > 0 && IsTipNameChar(text[size_t(i)]))
        --i;
    m_sOwnerName.clear();
    m_chain.clear();
    const std::wstring candidate
        = i >= 0 && i < size - 1 ? text.substr(size_t(i) + 1) : std::wstring();
    if (i > 0 && text[size_t(i)] == L'.') {
        m_split.chain.clear();
        m_split.SplitNameChain(text, i - 1);
        m_chain = m_split.chain;
        if (m_chain.size() == 1) {
            m_sOwnerName = m_chain.front();
            ChopTrailingDot(m_sOwnerName);
        }
    }
    // A name with no dot before it gets no tooltip.
    if (m_chain.empty())
        return std::wstring();
    // The last link is the root of the chain. Under "Backbone" the model is asked directly, and a
    // text that ends in the dot has no name to ask for.
    if (m_chain.back() == L"Backbone") {
        if (candidate.empty())
            return std::wstring();
        Find(candidate, m_sOwnerName, &m_chain);
        return m_found.empty() ? std::wstring() : candidate;
    }
    // Another root may be a variable of one of Backbone's types.
    if (!candidate.empty()) {
        // These two members hand the work over: the empty return sends FindFunction to
        // ResolveByVariableType, which takes the owner as a variable's name.
        m_sFunctionName = candidate;
        m_sOwnerName = m_chain.back();
    }
    return std::wstring();
}

// Reads m_sOwnerName as a variable's name and, once a declaration is found, replaces it with the
// declared type. The lookup is then repeated as if the member had been written on that type.
std::wstring CJsApiFunctionTip::ResolveByVariableType(int column, int line)
{
    const SDeclaredType declared
        = FindDeclaredType(*Document(), App(), CTextPoint(column, line), m_sOwnerName);
    if (!declared.found)
        return std::wstring();
    const std::wstring type = declared.typeName;
    m_sOwnerName = type;
    if (type.empty())
        return std::wstring();
    switch (m_resolver) {
    case ETipResolver::Chain: {
        // ResolveText clears m_sFunctionName and sets it anew, so the name is kept in a copy. With
        // the type "Foo.Bar" and the name "add" it is given "Foo.Bar.add".
        const std::wstring name = m_sFunctionName;
        ResolveText(type + L"." + name);
        m_sFunctionName = name;
        return m_found.empty() ? std::wstring() : name;
    }
    case ETipResolver::Backbone:
        if (type == L"Backbone") {
            // The chain read from the text is still in m_chain. If it has more than one link, the
            // variable is not the direct owner, so the owner is left empty and the chain decides.
            if (m_chain.size() > 1)
                m_sOwnerName.clear();
            Find(m_sFunctionName, m_sOwnerName, &m_chain);
        } else if (type.compare(0, 9, L"Backbone.") == 0) {
            // For a type such as "Backbone.Model" the type's own parts replace the chain that was
            // read through the variable. The test compares nine characters, dot included, so
            // "Backbones" does not get here.
            m_chain = SplitTypeName(type);
            m_sOwnerName.clear();
            Find(m_sFunctionName, m_sOwnerName, &m_chain);
        } else {
            return std::wstring();
        }
        return m_found.empty() ? std::wstring() : m_sFunctionName;
    case ETipResolver::ParentChain:
        Find(m_sFunctionName, type, nullptr);
        return m_found.empty() ? std::wstring() : m_sFunctionName;
    }
    return std::wstring();
}

std::vector<std::wstring> CJsApiFunctionTip::GetOwnerNames(const CTextPoint &pos)
{
    // The other resolvers give no owner names. Here the chain at the position is read into
    // m_chain, replacing what an earlier lookup left, and an answer is given just when it consists
    // of "Backbone" alone.
    if (m_resolver != ETipResolver::Backbone)
        return {};
    try {
        m_chain = m_ownerChain.Read(*Buffer(), pos);
        if (m_chain.size() == 1 && m_chain.front() == L"Backbone")
            return {L"Backbone"};
    } catch (...) {
        // Any fault reads as no chain.
    }
    return {};
}

std::wstring CJsApiFunctionTip::GetText()
{
    // One entry is shown even when the lookup found several. Without a named entry the text is
    // empty, which makes Prepare return false.
    const SACMember *entry = FirstNamedEntry(m_found);
    if (!entry)
        return std::wstring();
    switch (m_resolver) {
    case ETipResolver::Chain:
        return WriteChainTip(*entry);
    case ETipResolver::Backbone:
        return WriteBackboneTip(*entry);
    case ETipResolver::ParentChain:
        return WriteParentChainTip(*entry);
    }
    return std::wstring();
}

} // namespace PluginLib
} // namespace TE
