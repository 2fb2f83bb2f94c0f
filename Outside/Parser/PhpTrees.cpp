/*
 * Reads the regions of PHP code in one pass and builds two trees: the calls with their arguments,
 * and the blocks in braces. The reader keeps a stack of open brackets whose entries may carry the
 * index of a call or a block, and a new call or block is hung under the nearest such entry. Beside
 * the stack it remembers the last kind read, a name that may turn out to be called, and what the
 * next "{" would open. Finish must follow the last Read, or brackets still open get no end.
 * BuildCallsTree copies the call records into a plainer tree.
 */
#include "Outside/Parser/PhpTrees.h"

#include "Outside/Parser/StatesRegistry.h"

#include <algorithm>
#include <cwctype>
#include <unordered_set>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;
using Registry = IStatesRegistry;

namespace {

// Words php reads as its own constructs, never as a called name, even before "(".
bool IsConstructWord(std::wstring word)
{
    static const std::unordered_set<std::wstring> kWords = {
        L"if",      L"elseif",       L"else",    L"while",        L"do",       L"for",        L"foreach",
        L"switch",  L"match",        L"catch",   L"declare",      L"fn",       L"function",   L"use",
        L"array",   L"list",         L"isset",   L"empty",        L"unset",    L"eval",       L"exit",
        L"die",     L"return",       L"echo",    L"print",        L"include",  L"include_once", L"require",
        L"require_once", L"and",     L"or",      L"xor",          L"as",       L"case",       L"default",
        L"instanceof", L"insteadof", L"new",     L"clone",        L"yield",    L"throw",      L"static",
        L"global",  L"const",        L"class",   L"interface",    L"trait",    L"enum",       L"namespace"};
    // PHP keywords ignore case, so "IF (" has to match as well. The word is taken by value because
    // it is changed here.
    for (wchar_t &c : word)
        c = wchar_t(std::towlower(static_cast<wint_t>(c)));
    return kWords.count(word) != 0;
}

class CPhpTreesReader
{
public:
    CPhpTreesReader(const CRegionView &view, SPhpTrees &trees)
        : m_view(view)
        , m_trees(trees)
    {
        CStatesRegistry &registry = CStatesRegistry::Get();
        m_pOpen = registry.GetPhpKind(Registry::Open);
        m_pClose = registry.GetPhpKind(Registry::Close);
        m_pComma = registry.GetPhpKind(Registry::Comma);
        m_pSemicolon = registry.GetPhpKind(Registry::Semicolon);
        m_pObject = registry.GetPhpKind(Registry::ObjectOperator);
        m_pScope = registry.GetPhpKind(Registry::ScopeOperator);
        m_pDoubleArrow = registry.GetPhpKind(Registry::DoubleArrow);
        m_pCalled = registry.GetPhpKind(Registry::CalledFunctionName);
        m_pWord = registry.GetPhpKind(Registry::Word);
        m_pName = registry.GetPhpKind(Registry::Name);
        m_pPrefix = registry.GetPhpKind(Registry::PrefixKeyword);
        m_pFunction = registry.GetPhpKind(Registry::FunctionKeyword);
        m_pClass = registry.GetPhpKind(Registry::ClassKeyword);
        m_pInterface = registry.GetPhpKind(Registry::InterfaceKeyword);
        m_pHeader = registry.GetPhpKind(Registry::ClassHeaderKeyword);
        m_pOpenTag = registry.GetPhpKind(Registry::PhpOpenTag);
        m_pCloseTag = registry.GetPhpKind(Registry::PhpCloseTag);

        m_end = view.Point(view.Text().size());
        trees.calls.Clear();
        trees.blocks.Clear();
        SPhpCodeBlock document;
        document.m_nKind = PhpDocumentBlock;
        document.m_end = m_end;
        // Outermost braces are added under this block, so the blocks' root has this one child.
        m_nDocumentBlock = trees.blocks.Add(trees.blocks.Root(), document);
    }

    void Read(const SRegion &region)
    {
        const ISynRegion *kind = region.m_pKind;
        // Returning before Significant leaves the last kind and the pending name alone, so
        // ignorable regions between a name and its "(" do not hide the call.
        if (!kind || CStatesRegistry::Get().IsIgnorable(kind))
            return;
        // Only a comma directly inside a call's own brackets splits its arguments. In "f([1, 2],
        // 3)" the first comma meets "[" on top of the stack and passes as ordinary code, so f gets
        // "[1, 2]" and "3".
        if (kind == m_pComma && !m_aStack.empty() && m_aStack.back().call >= 0) {
            SOpen &top = m_aStack.back();
            m_trees.calls[top.call].m_aArguments.push_back({top.argStart, region.m_ptStart});
            top.argStart = region.m_ptEnd;
            top.argHasCode = false;
            top.sawComma = true;
            Significant(region);
            return;
        }
        if (kind == m_pClose) {
            Close(region);
            Significant(region);
            return;
        }
        // Must come before Open pushes a new entry: the bracket itself is code of the argument
        // around it, so "f([])" has one argument.
        if (!m_aStack.empty())
            m_aStack.back().argHasCode = true;
        if (kind == m_pOpen) {
            Open(region);
            Significant(region);
            return;
        }
        // These end whatever a keyword announced, so a later "{" is a plain block again. In the
        // chain below, "class" after "::" is a class name fetch and announces nothing.
        if (kind == m_pSemicolon || kind == m_pDoubleArrow || kind == m_pOpenTag || kind == m_pCloseTag)
            m_nHead = PhpStatementBlock;
        else if (kind == m_pFunction)
            m_nHead = PhpFunctionBlock;
        else if ((kind == m_pClass || kind == m_pInterface) && m_pLast != m_pScope)
            m_nHead = PhpClassBlock;
        else if (kind == m_pHeader && m_nHead != PhpFunctionBlock) {
            // Header keywords share one kind, so the text has to tell which ones start a
            // class-like body.
            const std::wstring word = m_view.Text(region.m_ptStart, region.m_ptEnd);
            if (word == L"trait" || word == L"enum")
                m_nHead = PhpClassBlock;
        }
        // A name that "(" may follow, and how the call is written.
        m_nPending = -1;
        if (kind == m_pCalled || ((kind == m_pWord || kind == m_pName) && m_pLast != m_pFunction
                                  && !IsConstructWord(m_view.Text(region.m_ptStart, region.m_ptEnd)))) {
            // Points into the caller's regions, which must stay in place until the "(" is read.
            m_pendingRegion = &region;
            m_nPending = PhpFunctionCall;
            if (m_pLast == m_pObject)
                m_nPending = PhpMethodCall;
            else if (m_pLast == m_pScope)
                m_nPending = PhpStaticCall;
            else if (m_pLast == m_pPrefix && m_bLastNew)
                m_nPending = PhpNewCall;
        }
        Significant(region);
    }

    void Finish()
    {
        // Brackets the text never closes end where the text does, the innermost first.
        while (!m_aStack.empty()) {
            End(m_aStack.back(), m_end, m_end);
            m_aStack.pop_back();
        }
    }

private:
    struct SOpen
    {
        wchar_t bracket;
        // Indexes into the calls and blocks trees; -1 means the bracket opened none. The argument
        // fields below matter only for a call.
        int call = -1;
        int block = -1;
        CTextPoint argStart;
        bool argHasCode = false;
        bool sawComma = false;
    };

    wchar_t CharAt(const CTextPoint &pos) const
    {
        const size_t at = m_view.Offset(pos);
        return at < m_view.Text().size() ? m_view.Text()[at] : 0;
    }

    void Significant(const SRegion &region)
    {
        // Runs after Open, which still needs the pending name; the "(" then clears it here, so one
        // name opens one call at most.
        if (region.m_pKind != m_pCalled && region.m_pKind != m_pWord && region.m_pKind != m_pName)
            m_nPending = -1;
        m_pLast = region.m_pKind;
        m_bLastNew = m_pLast == m_pPrefix && m_view.Text(region.m_ptStart, region.m_ptEnd) == L"new";
    }

    void Open(const SRegion &region)
    {
        SOpen open;
        open.bracket = CharAt(region.m_ptStart);
        // Brackets that open neither a call nor a block are pushed too: they keep their commas
        // from the call around them and let their closers find a partner.
        if (open.bracket == L'(' && m_nPending >= 0) {
            SPhpCallRecord record;
            record.m_sName = m_view.Text(m_pendingRegion->m_ptStart, m_pendingRegion->m_ptEnd);
            record.m_nKind = m_nPending;
            record.m_range.start = m_pendingRegion->m_ptStart;
            record.m_args.start = region.m_ptEnd;
            // Passes over plain brackets and braces, so in "f([g()])" the call of g lies under f.
            auto caller = std::find_if(m_aStack.rbegin(), m_aStack.rend(), [](const SOpen &o) { return o.call >= 0; });
            open.call = m_trees.calls.Add(caller == m_aStack.rend() ? m_trees.calls.Root() : caller->call, record);
            open.argStart = region.m_ptEnd;
        } else if (open.bracket == L'{') {
            SPhpCodeBlock block;
            block.m_nKind = m_nHead;
            block.m_start = region.m_ptStart;
            auto outer = std::find_if(m_aStack.rbegin(), m_aStack.rend(), [](const SOpen &o) { return o.block >= 0; });
            open.block = m_trees.blocks.Add(outer == m_aStack.rend() ? m_nDocumentBlock : outer->block, block);
        }
        // The announced kind is used up by this brace; an inner "{" must not inherit it.
        if (open.bracket == L'{' || open.bracket == L'}')
            m_nHead = PhpStatementBlock;
        m_aStack.push_back(open);
    }

    void Close(const SRegion &region)
    {
        const wchar_t c = CharAt(region.m_ptStart);
        if (c == L'}')
            m_nHead = PhpStatementBlock;
        const wchar_t opener = c == L')' ? L'(' : c == L']' ? L'[' : L'{';
        auto match = std::find_if(m_aStack.rbegin(), m_aStack.rend(), [opener](const SOpen &o) { return o.bracket == opener; });
        // A closer without an opener of its sort changes nothing on the stack.
        if (match == m_aStack.rend())
            return;
        // Turns the reverse iterator into an index, since the pops below would invalidate it. With
        // three entries and the match in the middle, 2 - 1 gives 1.
        const size_t at = size_t(m_aStack.rend() - match) - 1;
        // Brackets left open inside end where this one closes.
        while (m_aStack.size() > at + 1) {
            // In "f(a[1)" the "[" ends where the ")" starts, with an empty closer of its own.
            End(m_aStack.back(), region.m_ptStart, region.m_ptStart);
            m_aStack.pop_back();
        }
        End(m_aStack.back(), region.m_ptStart, region.m_ptEnd);
        m_aStack.pop_back();
    }

    // Closes an open bracket whose closer starts at inner and ends at outer.
    void End(const SOpen &open, const CTextPoint &inner, const CTextPoint &outer)
    {
        if (open.call >= 0) {
            SPhpCallRecord &record = m_trees.calls[open.call];
            // "f()" gets no argument, while "f(a,)" gets "a" and an empty one after the comma.
            if (open.argHasCode || open.sawComma)
                record.m_aArguments.push_back({open.argStart, inner});
            // The arguments stop before the closer, but the call's range includes it.
            record.m_args.end = inner;
            record.m_range.end = outer;
        }
        if (open.block >= 0)
            m_trees.blocks[open.block].m_end = outer;
    }

    const CRegionView &m_view;
    SPhpTrees &m_trees;
    CTextPoint m_end;
    int m_nDocumentBlock = 0;
    std::vector<SOpen> m_aStack;
    // What a "{" opens: set by the keywords of the statement before it.
    int m_nHead = PhpStatementBlock;
    // How the name just read would be called, or -1 when a "(" now would not be a call;
    // m_pendingRegion counts only while this is not negative.
    int m_nPending = -1;
    const SRegion *m_pendingRegion = nullptr;
    const ISynRegion *m_pLast = nullptr;
    bool m_bLastNew = false;

    const ISynRegion *m_pOpen, *m_pClose, *m_pComma, *m_pSemicolon, *m_pObject, *m_pScope, *m_pDoubleArrow;
    const ISynRegion *m_pCalled, *m_pWord, *m_pName, *m_pPrefix, *m_pFunction, *m_pClass, *m_pInterface, *m_pHeader;
    const ISynRegion *m_pOpenTag, *m_pCloseTag;
};

} // namespace

void BuildPhpTrees(const CRegionView &view, const std::function<bool(size_t region)> &isPhp, SPhpTrees &trees)
{
    CPhpTreesReader reader(view, trees);
    const std::vector<SRegion> &regions = view.Regions();
    // The reader keeps its stack across regions that are not PHP, so a "{" opened before some HTML
    // is closed by the "}" after it.
    for (size_t i = 0; i < regions.size(); ++i) {
        if (isPhp(i))
            reader.Read(regions[i]);
    }
    reader.Finish();
}

void BuildCallsTree(const CCallRecordTree &records, const CTextPoint &end, CCallsTree &tree)
{
    tree.Clear();
    SPhpCallNode document;
    document.m_range = {CTextPoint(0, 0), end};
    document.m_args = document.m_range;
    // An unnamed node for the whole document; calls without an outer call go under it, because the
    // entry of the records' root in copied keeps this index.
    const int top = tree.Add(tree.Root(), document);
    // Records are in pre-order, so a parent is copied before its children.
    std::vector<int> copied(size_t(records.Size()), top);
    for (int i = records.Next(records.Root()); i != CCallRecordTree::npos; i = records.Next(i)) {
        const SPhpCallRecord &record = records[i];
        SPhpCallNode node;
        node.m_sName = record.m_sName;
        node.m_range = record.m_range;
        node.m_args = record.m_args;
        copied[size_t(i)] = tree.Add(copied[size_t(records.GetParent(i))], node);
    }
}

} // namespace SyntaxParser
} // namespace TE
