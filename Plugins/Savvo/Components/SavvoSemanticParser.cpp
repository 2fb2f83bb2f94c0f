/*
 * Turns the regions of a parse pass into a tree of tags, a tree of brackets, one scope per
 * function name and a code area. A pass runs Begin, then OnRegion for each region in text order,
 * then End. OnRegion updates the code area first, because that step resets the mode BuildSymbols
 * switches on. Symbols still being read are kept as indexes on a stack with the current tag at the
 * bottom, and their ends grow as regions arrive. After a pass that rebuilt the model, End copies
 * the symbol tree into the published records.
 */
#include "SavvoSemanticParser.h"

#include "SavvoRegions.h"

#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/reader.h"

#include <cwctype>

namespace TE {
namespace Savvo {

using Base::CTextPoint;
using namespace SyntaxParser;

namespace {

// Text made only of blanks gives an empty string: first runs up to last, and the second loop has
// nothing left to do.
std::wstring Trimmed(const std::wstring &text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Counts spaces and tabs only, unlike Trimmed, since the result is added to a column and must stay
// on the region's first line.
int LeadingBlanks(const std::wstring &text)
{
    int count = 0;
    while (size_t(count) < text.size() && (text[size_t(count)] == L' ' || text[size_t(count)] == L'\t'))
        ++count;
    return count;
}

// The character before a position on its line (not before the line's start).
CTextPoint CharBefore(const CTextPoint &end)
{
    return CTextPoint(end.x > 0 ? end.x - 1 : 0, end.y);
}

} // namespace

CSavvoSemanticParser::CSavvoSemanticParser(CSavvoRegionSet &regions)
    : m_regions(regions)
{
    m_codeArea.SetName(L"_");
    m_codeArea.SetStyleSource(Kind(EMain::TagArea));
    Rebuild();
}

// The parser is held weakly, so it may already be gone; if it is not, it must drop this handler
// before the object dies.
CSavvoSemanticParser::~CSavvoSemanticParser()
{
    if (const boost::shared_ptr<IParser> parser = m_pParser.lock())
        parser->RemoveRegionHandler(this);
    m_nAlive = Base::IBase::Dead;
}

// Attaching the same parser again registers no second handler, so regions are not delivered twice.
// A null argument leaves the parser or reader already held in place.
void CSavvoSemanticParser::AttachTo(const boost::shared_ptr<IParser> &parser, const boost::shared_ptr<IReader> &reader)
{
    if (parser && parser != m_pParser.lock()) {
        parser->AddRegionHandler(this);
        m_pParser = parser;
    }
    if (reader)
        m_pReader = reader;
}

ISynRegion *CSavvoSemanticParser::Kind(EVar entry) const
{
    return m_regions.Var(entry);
}

ISynRegion *CSavvoSemanticParser::Kind(EMain entry) const
{
    return m_regions.Main(entry);
}

ISynRegion *CSavvoSemanticParser::Kind(EFunc entry) const
{
    return m_regions.Func(entry);
}

// Kinds are compared by pointer, not by name, because several entries share one name. A region
// without a kind matches nothing.
template<typename Entry>
bool CSavvoSemanticParser::Is(const SRegion &region, Entry entry) const
{
    return region.m_pKind && region.m_pKind == Kind(entry);
}

// A missing reader, an empty or reversed range and a failed read all give an empty string, which
// callers treat like blank text.
std::wstring CSavvoSemanticParser::TextOf(const CTextPoint &start, const CTextPoint &end) const
{
    if (!m_pReader || !(start < end))
        return std::wstring();
    try {
        return m_pReader->GetText(start, end);
    } catch (const SyntaxParser::CCriticalError &) {
        return std::wstring();
    }
}

bool CSavvoSemanticParser::Begin(const SDocChange &change, const boost::shared_ptr<IReader> &reader)
{
    if (reader)
        m_pReader = reader;
    // The model is kept only for a change on one line spanning at most one column, such as "|"
    // typed from column 5 to 6. The inserted text is judged by its first character, and a
    // whole-document change always rebuilds.
    if (change.m_nKind != SDocChange::WholeDocument && change.m_ptFirst.y == change.m_ptSecond.y
        && std::abs(change.m_ptFirst.x - change.m_ptSecond.x) < 2 && !change.m_sText.empty()) {
        const wchar_t first = change.m_sText.front();
        if (first == L' ' || first == L'\t' || first == L'|' || first == L'.') {
            m_bTakesPass = false;
            return false;
        }
    }
    m_bTakesPass = true;
    Rebuild();
    return true;
}

// Trees, cursors and stacks hold indexes into one another, so they are emptied together; an index
// left from the last pass would point at the wrong node.
void CSavvoSemanticParser::Rebuild()
{
    m_scopes.Clear(SSavvoScope());
    m_nScopeCursor = m_scopes.Root();
    m_codeArea.Clear();
    m_blocks.Clear(SSavvoBlock());
    m_nBlockCursor = m_blocks.Root();
    m_aBrackets.clear();
    m_nInTag = 0;
    m_nMode = OutsideTag;
    SSavvoSymbol root;
    root.name = L"SAVVO";
    m_symbols.Clear(root);
    m_aSymbolStack.clear();
}

// Listeners are signalled even after a pass that was not taken; they then find the records of the
// last rebuilt model.
void CSavvoSemanticParser::End()
{
    if (m_bTakesPass)
        PublishRecords();
    sigChanged(this);
}

void CSavvoSemanticParser::PublishRecords()
{
    SHtmlSymbolRecord root;
    root.m_sName = m_symbols[0].name;
    m_records.Clear(root);
    // Same shape: node i of the Savvo tree is node i of the records (parents come first).
    for (int i = 1; i < m_symbols.Size(); ++i) {
        const SSavvoSymbol &symbol = m_symbols[i];
        SHtmlSymbolRecord &record = m_records.Append(m_symbols.GetParent(i));
        record.m_sName = symbol.name;
        record.m_start = symbol.start;
        record.m_end = symbol.end;
        record.m_pKind = symbol.kind;
    }
}

// A skipped pass must leave the model untouched, hence the early return. BuildSymbols gets the
// untrimmed text because it needs the leading blanks to work out start columns.
int CSavvoSemanticParser::OnRegion(const SRegion &region)
{
    if (!m_bTakesPass)
        return 0;
    const std::wstring text = TextOf(region.m_ptStart, region.m_ptEnd);
    const std::wstring trimmed = Trimmed(text);
    const bool endsTag = EndsTag(region, trimmed);
    TrackCodeArea(region, endsTag);
    if (!trimmed.empty())
        TrackBrackets(region, trimmed);
    BuildSymbols(region, text, endsTag);
    return 0;
}

bool CSavvoSemanticParser::EndsTag(const SRegion &region, const std::wstring &trimmed) const
{
    // A closing tag "{/if}" ends in a ParenClose "}": it ends the tag as well, or the
    // tag after it would be taken for a part of it. Tag text that the end of the text
    // closed as a BraceClose has no "}": the tag stays open.
    if (trimmed.empty() || trimmed.back() != L'}')
        return false;
    // A BraceClose may carry tag text before its brace, so "1}" passes; a ParenClose has to be the
    // brace alone.
    return Is(region, EMain::BraceClose) || (Is(region, EMain::ParenClose) && trimmed == L"}");
}

void CSavvoSemanticParser::TrackCodeArea(const SRegion &region, bool endsTag)
{
    if (!m_nInTag) {
        if (Is(region, EMain::BraceOpen)) {
            m_nInTag = 1;
            // CloseTag leaves the mode as it was, so it is reset here. BuildSymbols, called later
            // for this same region, then takes its OutsideTag branch and starts the new tag.
            m_nMode = OutsideTag;
            m_codeArea.OpenRange(region.m_ptStart, region.m_ptEnd);
        }
        return;
    }
    if (m_codeArea.m_aRanges.empty())
        return;
    // Each region inside the tag stretches the newest range, so a tag that is still unfinished is
    // covered up to the last region seen.
    m_codeArea.m_aRanges.back().m_ptEnd = region.m_ptEnd;
    if (endsTag) {
        m_codeArea.m_aRanges.back().m_nClosed = 1;
        m_nInTag = 0;
    }
}

// A BraceClose without a "}" was closed by the end of the text and must not pair with anything, so
// it is sorted out before the general closing test.
void CSavvoSemanticParser::TrackBrackets(const SRegion &region, const std::wstring &trimmed)
{
    if (Is(region, EMain::BraceOpen) || Is(region, EMain::ParenOpen) || trimmed == L"{")
        OpenBlock(region);
    else if (Is(region, EMain::BraceClose) && trimmed.back() != L'}')
        return;
    else if (Is(region, EMain::BraceClose) || Is(region, EMain::ParenClose) || trimmed.front() == L'}')
        CloseBlock(region, trimmed);
}

// The opener is the last character of the region. The new block becomes the cursor, and its
// bracket is pushed so that m_aBrackets holds one entry for each block between the root and the
// cursor. An unreadable opener is pushed as a null character to keep that match; no closer will
// pair with it.
void CSavvoSemanticParser::OpenBlock(const SRegion &region)
{
    SSavvoBlock &block = m_blocks.Append(m_nBlockCursor);
    block.openerStart = CharBefore(region.m_ptEnd);
    block.openerEnd = region.m_ptEnd;
    block.innerStart = region.m_ptEnd;
    const CTextPoint openerStart = block.openerStart;
    m_nBlockCursor = m_blocks.Size() - 1;
    const std::wstring opener = TextOf(openerStart, region.m_ptEnd);
    m_aBrackets.push_back(opener.empty() ? L'\0' : opener.front());
}

// Searches outwards from the innermost open block for the bracket this closer wants. In "{f (1}"
// the "}" passes over "(", which stays unpaired, and pairs with "{". In "{f )}" the ")" meets "{"
// first and may not cross it, so it becomes an unpaired block of its own and the "{" stays open.
void CSavvoSemanticParser::CloseBlock(const SRegion &region, const std::wstring &trimmed)
{
    // A tag's "}" closes with the tag text still pending before it ("1}", "> 5}"): the
    // bracket is the last character.
    const bool braceClose = Is(region, EMain::BraceClose);
    const wchar_t closer = braceClose ? trimmed.back() : trimmed.front();
    const wchar_t wanted = closer == L'}' ? L'{' : closer == L']' ? L'[' : L'(';
    const CTextPoint closerStart = braceClose ? CharBefore(region.m_ptEnd) : region.m_ptStart;
    const CTextPoint closerEnd = braceClose ? region.m_ptEnd : CTextPoint(region.m_ptStart.x + 1, region.m_ptStart.y);
    auto closerOnly = [&] {
        SSavvoBlock &block = m_blocks.Append(m_nBlockCursor);
        block.closerStart = CharBefore(region.m_ptEnd);
        block.closerEnd = region.m_ptEnd;
    };
    int probe = m_nBlockCursor;
    for (size_t depth = m_aBrackets.size(); depth > 0; --depth) {
        if (probe == m_blocks.Root())
            break;
        const wchar_t open = m_aBrackets[depth - 1];
        if (open == wanted) {
            SSavvoBlock &block = m_blocks[probe];
            block.closerStart = closerStart;
            block.closerEnd = closerEnd;
            block.outerEnd = closerEnd;
            block.paired = 1;
            // Cursor and bracket stack are cut back to the same depth, which drops the unclosed
            // blocks inside the pair from both.
            m_nBlockCursor = m_blocks.GetParent(probe);
            m_aBrackets.resize(depth - 1);
            return;
        }
        if (open == L'{') {
            SSavvoBlock &block = m_blocks.Append(m_nBlockCursor);
            // The stray closer stands as both opener and closer, and neither the cursor nor the
            // stack moves.
            block.openerStart = block.closerStart = CharBefore(region.m_ptEnd);
            block.openerEnd = block.closerEnd = region.m_ptEnd;
            return;
        }
        probe = m_blocks.GetParent(probe);
    }
    // Reached when no bracket is open or none fits: the block gets a closer and no opener.
    closerOnly();
}

// For "{include file=$x}", "{" starts the tag, "include" names it, "file" is pushed as an open
// parameter, "=" pushes an empty value under it, and "x" becomes a child of that value. The "}"
// then closes value, parameter and tag in one call.
void CSavvoSemanticParser::BuildSymbols(const SRegion &region, const std::wstring &text, bool endsTag)
{
    switch (m_nMode) {
    case OutsideTag:
        if (Is(region, EMain::BraceOpen))
            StartTag(region, text);
        return;
    case InTag:
        if (Is(region, EFunc::FunctionName)) {
            OnFunctionName(region, Trimmed(text));
        } else if (Is(region, EFunc::ParamName)) {
            AddChildSymbol(region, text);
            m_aSymbolStack.push_back(m_symbols.Size() - 1);
            m_nMode = AfterParamName;
        } else if (Is(region, EVar::VarName) || Is(region, EMain::ModifierName)) {
            // Variables and modifiers are added but not pushed, since nothing is nested beneath
            // them.
            AddChildSymbol(region, text);
        } else if (endsTag && !m_aSymbolStack.empty()) {
            CloseTag(region);
        }
        return;
    case AfterParamName:
        if (Is(region, EMain::EqualsSign)) {
            AddParamValue(region);
            m_nMode = InParamValue;
            return;
        }
        // A parameter name without "=" has no value: it is popped, and the same region is handled
        // again as ordinary tag content, so that it is not lost.
        Pop(1);
        m_nMode = InTag;
        BuildSymbols(region, text, endsTag);
        return;
    case InParamValue:
        if (Is(region, EVar::VarName) || Is(region, EMain::ModifierName)) {
            AddChildSymbol(region, text);
        } else if (Is(region, EFunc::ParamName)) {
            // The next parameter name ends both the value and the parameter owning it, the top two
            // entries. The stack is back at the tag before the name is handled again.
            Pop(2);
            m_nMode = InTag;
            BuildSymbols(region, text, endsTag);
        } else if (endsTag) {
            CloseTag(region);
        } else {
            ExtendOpenSymbols(region.m_ptEnd);
        }
        return;
    // Everything up to the end of the tag belongs to one value here. A word such as "eq" that
    // arrives as a ParamName only extends it, where in InParamValue it would start a new
    // parameter.
    case InCondition:
        if (Is(region, EVar::VarName) || Is(region, EMain::ModifierName))
            AddChildSymbol(region, text);
        else if (endsTag)
            CloseTag(region);
        else
            ExtendOpenSymbols(region.m_ptEnd);
        return;
    default:
        return;
    }
}

// The tag begins as Extra18, named by its opening text, and becomes Extra17 once a function name
// is seen. CloseTag recognises a tag by these two kinds.
void CSavvoSemanticParser::StartTag(const SRegion &region, const std::wstring &text)
{
    m_aSymbolStack.clear();
    const int blanks = LeadingBlanks(text);
    SSavvoSymbol &tag = m_symbols.Append(m_symbols.Root());
    tag.kind = Kind(EMain::Extra18);
    tag.name = text.substr(size_t(blanks));
    tag.start = CTextPoint(region.m_ptStart.x + blanks, region.m_ptStart.y);
    tag.end = region.m_ptEnd;
    m_aSymbolStack.push_back(m_symbols.Size() - 1);
    m_nMode = InTag;
}

void CSavvoSemanticParser::OnFunctionName(const SRegion &region, const std::wstring &trimmed)
{
    SSavvoScope &scope = m_scopes.Append(m_scopes.Root());
    scope.name = trimmed;
    scope.nameStart = region.m_ptStart;
    scope.nameEnd = region.m_ptEnd;
    // The argument range starts out empty, right behind the name.
    scope.argStart = region.m_ptEnd;
    scope.argEnd = region.m_ptEnd;
    m_nScopeCursor = m_scopes.Size() - 1;
    if (!m_aSymbolStack.empty()) {
        SSavvoSymbol &tag = m_symbols[m_aSymbolStack.back()];
        tag.kind = Kind(EMain::Extra17);
        tag.name = trimmed;
    }
    AddChildSymbol(region, trimmed);
    // An "if" takes a bare condition, with no parameter name or "=", so its value is opened at
    // once behind the name.
    if (trimmed == L"if") {
        AddParamValue(region);
        m_nMode = InCondition;
    }
}

void CSavvoSemanticParser::AddChildSymbol(const SRegion &region, const std::wstring &text)
{
    const int parent = m_aSymbolStack.empty() ? m_symbols.Root() : m_aSymbolStack.back();
    SSavvoSymbol &symbol = m_symbols.Append(parent);
    symbol.kind = region.m_pKind;
    symbol.name = Trimmed(text);
    symbol.start = CTextPoint(region.m_ptStart.x + LeadingBlanks(text), region.m_ptStart.y);
    symbol.end = region.m_ptEnd;
    ExtendOpenSymbols(region.m_ptEnd);
}

// The value starts empty at the end of the given region and grows through ExtendOpenSymbols. Its
// name is a fixed label, not the value's text.
void CSavvoSemanticParser::AddParamValue(const SRegion &region)
{
    const int parent = m_aSymbolStack.empty() ? m_symbols.Root() : m_aSymbolStack.back();
    SSavvoSymbol &value = m_symbols.Append(parent);
    value.kind = Kind(EFunc::ParamValue);
    value.name = L"ParamValue";
    value.start = value.end = region.m_ptEnd;
    const int index = m_symbols.Size() - 1;
    ExtendOpenSymbols(region.m_ptEnd);
    m_aSymbolStack.push_back(index);
}

// The end is assigned without comparing, which relies on regions arriving in text order.
void CSavvoSemanticParser::ExtendOpenSymbols(const CTextPoint &end)
{
    for (int index : m_aSymbolStack)
        m_symbols[index].end = end;
}

void CSavvoSemanticParser::Pop(size_t count)
{
    while (count-- > 0 && !m_aSymbolStack.empty())
        m_aSymbolStack.pop_back();
}

// In "{a b=12}" the last region ends at column 8. Value and parameter end at 7, before the brace,
// and are popped; the tag ends at 8. The tag itself stays on the stack until StartTag clears it.
void CSavvoSemanticParser::CloseTag(const SRegion &region)
{
    ISynRegion *named = Kind(EMain::Extra17);
    ISynRegion *unnamed = Kind(EMain::Extra18);
    while (!m_aSymbolStack.empty()) {
        SSavvoSymbol &top = m_symbols[m_aSymbolStack.back()];
        if (top.kind == named || top.kind == unnamed) {
            top.end = region.m_ptEnd;
            return;
        }
        top.end = CharBefore(region.m_ptEnd);
        m_aSymbolStack.pop_back();
    }
}

// Where one child ends and the next begins at the same position, the earlier one wins. The path
// holds copies of the symbols and is empty outside all tags.
std::vector<SSavvoSymbol> SymbolPathAt(const CSavvoSymbolTree &tree, const Base::CTextPoint &pos)
{
    std::vector<SSavvoSymbol> path;
    int current = tree.Root();
    for (;;) {
        int found = CSavvoSymbolTree::npos;
        for (int child = tree.GetFirstChild(current); child != CSavvoSymbolTree::npos;
             child = tree.GetNextSibling(child)) {
            const SSavvoSymbol &symbol = tree[child];
            if (!(pos < symbol.start) && !(symbol.end < pos)) {
                found = child;
                break;
            }
        }
        if (found == CSavvoSymbolTree::npos)
            return path;
        path.push_back(tree[found]);
        current = found;
    }
}

} // namespace Savvo
} // namespace TE
