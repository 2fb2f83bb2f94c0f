/*
 * Turns the flat list of declarations scanned from a PHP text into a tree, then merges that tree
 * with the variables the text writes. BuildPhpSymbolTree looks up bodies among the document's
 * bracket pairs and keeps a stack of open bodies to choose parents. PhpVariableUses reads the
 * variable regions of a parsed document, and BuildPhpLiveTree puts the first writing of a name
 * under the function or root that holds it. The second builder depends on what the first stores:
 * node kinds, range types and the parameter list in L2.
 */
#include "Outside/Parser/PhpSymbolTree.h"

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/StatesRegistry.h"

#include <algorithm>
#include <set>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

// Functions and methods share one kind, and so do properties and variables. BuildPhpSymbolTree
// leans on the first pairing when it looks for the class around a promoted property.
ISynRegion *PhpDeclKind(SPhpDecl::EKind kind)
{
    using Registry = IStatesRegistry;
    CStatesRegistry &registry = CStatesRegistry::Get();
    switch (kind) {
    case SPhpDecl::Class:
        return registry.GetPhpKind(Registry::ClassName);
    case SPhpDecl::Interface:
        return registry.GetPhpKind(Registry::InterfaceName);
    case SPhpDecl::Trait:
        return registry.GetPhpKind(Registry::TraitName);
    case SPhpDecl::Enum:
        return registry.GetPhpKind(Registry::EnumName);
    case SPhpDecl::Function:
    case SPhpDecl::Method:
        return registry.GetPhpKind(Registry::FunctionName);
    case SPhpDecl::ClassConstant:
    case SPhpDecl::Constant:
        return registry.GetPhpKind(Registry::ConstantName);
    case SPhpDecl::EnumCase:
        return registry.GetPhpKind(Registry::EnumCaseName);
    case SPhpDecl::Property:
    case SPhpDecl::Variable:
        return registry.GetPhpKind(Registry::VariableName);
    }
    return nullptr;
}

// Coarser than PhpDeclKind for class-likes, which all become SymbolNodeClass, but it keeps
// functions and methods apart. IsFunctionNode reads these values to decide what is a scope for
// variables.
int PhpDeclNodeKind(SPhpDecl::EKind kind)
{
    switch (kind) {
    case SPhpDecl::Class:
    case SPhpDecl::Interface:
    case SPhpDecl::Trait:
    case SPhpDecl::Enum:
        return SymbolNodeClass;
    case SPhpDecl::Function:
        return SymbolNodeFunction;
    case SPhpDecl::Method:
        return SymbolNodeMethod;
    case SPhpDecl::Property:
        return SymbolNodeProperty;
    case SPhpDecl::Variable:
        return SymbolNodeVariable;
    case SPhpDecl::ClassConstant:
    case SPhpDecl::Constant:
    case SPhpDecl::EnumCase:
        return SymbolNodeConstant;
    }
    return SymbolNodeNone;
}

// L2 must hold the parameters as written, since BuildPhpLiveTree reads their names back from
// there. Pos is counted in UTF-16 columns here, so BuildPhpSymbolTree replaces it with a converted
// point.
CSymbolInfo PhpDeclInfo(const SPhpDecl &decl)
{
    CSymbolInfo info;
    info.S1 = decl.returnType;
    info.L1 = decl.bases;
    info.S3 = decl.leading;
    info.L2 = decl.parameters;
    info.Pos = CTextPoint(decl.column, decl.line);
    return info;
}

namespace {

// The text's lines and the conversions between its points, offsets and the UTF-16
// columns the declaration reader counts in.
class CLines
{
public:
    explicit CLines(const std::wstring &text)
        : m_text(text)
    {
        m_starts.push_back(0);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\n')
                m_starts.push_back(i + 1);
        }
    }

    // Points outside the text are clamped: a negative line gives 0, a line past the last gives the
    // text's length, a negative column counts as 0. The column is not cut at the end of its line,
    // only at the end of the text.
    size_t Offset(const CTextPoint &pos) const
    {
        if (pos.y < 0)
            return 0;
        if (size_t(pos.y) >= m_starts.size())
            return m_text.size();
        return std::min(m_text.size(), m_starts[size_t(pos.y)] + size_t(std::max(pos.x, 0)));
    }

    // The point of a UTF-16 column on a line.
    CTextPoint FromUtf16(int line, int column16) const
    {
        if (line < 0 || size_t(line) >= m_starts.size())
            return CTextPoint(column16, line);
        int units = 0;
        size_t at = m_starts[size_t(line)];
        // A wchar_t above 0xFFFF counts for two UTF-16 units. With such a character followed by
        // "ab", column 3 is reached after two characters, so x is 2. The newline stops the walk,
        // so a column beyond the line gives the line's end.
        while (units < column16 && at < m_text.size() && m_text[at] != L'\n') {
            units += (static_cast<unsigned long>(m_text[at]) > 0xFFFF) ? 2 : 1;
            ++at;
        }
        return CTextPoint(int(at - m_starts[size_t(line)]), line);
    }

    CTextPoint End() const
    {
        return CTextPoint(int(m_text.size() - m_starts.back()), int(m_starts.size() - 1));
    }

    // Whether a statement ends between two points.
    bool HasSemicolon(const CTextPoint &from, const CTextPoint &to) const
    {
        const size_t end = Offset(to);
        for (size_t i = Offset(from); i < end; ++i) {
            if (m_text[i] == L';')
                return true;
        }
        return false;
    }

private:
    const std::wstring &m_text;
    std::vector<size_t> m_starts;
};

// The scanner takes UTF-16, while wchar_t may be wider. 0x1F600 leaves 0xF600 after the
// subtraction; its upper part 0x3D gives 0xD83D and its low ten bits 0x200 give 0xDE00. Values up
// to 0xFFFF are copied as they stand, surrogates included.
std::u16string Utf16(const std::wstring &text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const auto code = static_cast<unsigned long>(c);
        if (code > 0xFFFF && code <= 0x10FFFF) {
            out.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

// The bracket pairs in the order their openers stand in the text.
class CPairs
{
public:
    // Stores pointers into the bracket tree, which must stay alive and unchanged as long as this
    // object is used. A null tree leaves no pairs, and then no declaration gets a body.
    explicit CPairs(const CBracketTree *tree)
    {
        if (!tree)
            return;
        // Nodes are made in text order, so their indexes already are.
        for (int i = 1; i < tree->Size(); ++i) {
            if (!(*tree)[i].m_open.IsEmpty())
                m_pairs.push_back(&(*tree)[i]);
        }
    }

    // The first pair opening at or after the position; null when none.
    const SBracketPair *After(const CTextPoint &pos) const
    {
        // The binary search needs m_pairs ordered by opener, which the constructor gets by
        // following the node order. A pair that opens exactly at pos is found too.
        auto found = std::lower_bound(m_pairs.begin(), m_pairs.end(), pos,
                                      [](const SBracketPair *pair, const CTextPoint &at) { return pair->m_open.start < at; });
        return found == m_pairs.end() ? nullptr : *found;
    }

private:
    std::vector<const SBracketPair *> m_pairs;
};

// The "{" pair of a declaration's body: for class-likes the first pair after the name,
// for functions the one after the parameter list; none when a ";" ends the declaration
// first (abstract and interface methods).
const SBracketPair *BodyOf(const SPhpDecl &decl, const CTextPoint &nameEnd, const CPairs &pairs, const CLines &lines)
{
    const bool function = decl.kind == SPhpDecl::Function || decl.kind == SPhpDecl::Method;
    if (!decl.IsClassLike() && !function)
        return nullptr;
    const SBracketPair *pair = pairs.After(nameEnd);
    CTextPoint from = nameEnd;
    // For "function f(int $a): int { }" the first pair after the name is "(", the search goes on
    // from its closer, and the next pair is the body. An unclosed parameter list offers no point
    // to go on from, so the function gets no body.
    if (function) {
        if (!pair || pair->m_sKey != L"(" || !pair->IsMatched())
            return nullptr;
        from = pair->m_close.end;
        pair = pairs.After(from);
    }
    // Without the semicolon test "abstract function f();" would take the braces of a later method
    // as its own. An unmatched "{" is still returned, and the caller decides where it ends.
    if (!pair || pair->m_sKey != L"{" || lines.HasSemicolon(from, pair->m_open.start))
        return nullptr;
    return pair;
}

} // namespace

// The brackets must come from this same text, since bodies are found by position alone.
void BuildPhpSymbolTree(const std::wstring &text, const CBracketTree *brackets, CSymbolRecordTree &tree)
{
    tree.Clear();
    const std::u16string utf16 = Utf16(text);
    const std::vector<SPhpDecl> decls = ScanPhpDeclarations(utf16.data(), utf16.size());
    const CLines lines(text);
    const CPairs pairs(brackets);
    // The declarations with a body the next ones may lie in, innermost last.
    std::vector<int> open;
    for (const SPhpDecl &decl : decls) {
        SHtmlSymbolRecord record;
        record.m_sName = decl.name;
        record.m_start = lines.FromUtf16(decl.line, decl.column);
        const CTextPoint nameEnd = lines.FromUtf16(decl.line, decl.endColumn);
        // Without a body the record ranges over the declared name only.
        record.m_end = nameEnd;
        record.m_pKind = PhpDeclKind(decl.kind);
        record.m_info = PhpDeclInfo(decl);
        record.m_info.Pos = record.m_start;
        record.m_nNodeKind = PhpDeclNodeKind(decl.kind);
        const SBracketPair *body = BodyOf(decl, nameEnd, pairs, lines);
        if (body) {
            // A "{" without its partner holds everything up to the end of the text, so later
            // declarations still land inside it.
            record.m_end = body->IsMatched() ? body->m_close.end : lines.End();
            record.m_nRangeType = body->IsMatched() ? SymbolRangeBody : SymbolRangeOpenBody;
        }
        // Declarations arrive in text order, so a body that ended before this name cannot hold a
        // later one and is dropped for good.
        while (!open.empty() && tree[open.back()].m_end < record.m_start)
            open.pop_back();
        int parent = open.empty() ? tree.Root() : open.back();
        if (decl.kind == SPhpDecl::Property) {
            // A property a constructor promotes belongs to the class, not the constructor.
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                // A constructor's range runs from its name to the end of its body and so covers
                // its parameter list. For "class A { function __construct(private $x) {} }" the
                // stack is A, __construct; the walk passes the constructor by its kind and stops
                // at A.
                if (!(tree[*it].m_pKind == PhpDeclKind(SPhpDecl::Function))) {
                    parent = *it;
                    break;
                }
            }
        }
        const int node = tree.Add(parent, record);
        // Only a declaration with a body can become a parent. A constructor without one is never
        // on the stack, so it needs no skipping above.
        if (body)
            open.push_back(node);
    }
}

std::vector<SEnclosingSymbol> EnclosingPhpSymbols(const CSymbolRecordTree &tree, const CTextPoint &pos)
{
    std::vector<SEnclosingSymbol> list;
    for (int at : SymbolChainAt(tree, pos)) {
        const SHtmlSymbolRecord &record = tree[at];
        list.push_back(
            {record.m_sName, record.m_pKind, record.m_nNodeKind, record.m_start, record.m_end});
    }
    return list;
}

std::vector<SPhpVariableUse> PhpVariableUses(const CParseDriver &driver)
{
    ISynRegion *variable = CStatesRegistry::Get().GetPhpKind(IStatesRegistry::VariableName);
    std::vector<SPhpVariableUse> uses;
    driver.VisitOrderedRegions(
        [variable](const ISynRegion *kind) { return kind == variable; },
        [&](const SRegion &region) {
            SPhpVariableUse use;
            use.start = region.m_ptStart;
            use.end = region.m_ptEnd;
            use.name = driver.GetText(use.start, use.end);
            if (use.name.empty() || use.name == L"this")
                return;
            // "self::$count": a static property, no variable of the scope.
            CTextPoint before(use.start.x - 2, use.start.y);
            // The name starts right after its "$", so x - 2 is the column before the "$". In
            // "A::$n" the name starts at 4 and the test begins at 2. Blanks are skipped on this
            // line only.
            while (before.x > 0 && (driver.GetCharAt(before) == L' ' || driver.GetCharAt(before) == L'\t'))
                --before.x;
            // Both colons are required, so the variable after the single ":" of "$a ? $b : $c" is
            // kept.
            if (before.x >= 1 && driver.GetCharAt(before) == L':'
                && driver.GetCharAt(CTextPoint(before.x - 1, before.y)) == L':')
                return;
            uses.push_back(std::move(use));
        },
        true);
    return uses;
}

namespace {

// The names of the parameters as written ("Foo &$v = 1" names "v").
std::vector<std::wstring> ParameterNames(const std::vector<std::wstring> &parameters)
{
    std::vector<std::wstring> names;
    for (const std::wstring &parameter : parameters) {
        // In "Foo &$v = 1" the "$" is at 5 and the scan below stops at 7, which gives "v". A
        // parameter without "$" adds no name.
        const size_t dollar = parameter.find(L'$');
        if (dollar == std::wstring::npos)
            continue;
        size_t end = dollar + 1;
        while (end < parameter.size()
               && (parameter[end] == L'_' || parameter[end] > 0x7F || (parameter[end] >= L'0' && parameter[end] <= L'9')
                   || (parameter[end] >= L'a' && parameter[end] <= L'z') || (parameter[end] >= L'A' && parameter[end] <= L'Z')))
            ++end;
        names.push_back(parameter.substr(dollar + 1, end - dollar - 1));
    }
    return names;
}

bool IsFunctionNode(const SHtmlSymbolRecord &record)
{
    return record.m_nNodeKind == SymbolNodeFunction || record.m_nNodeKind == SymbolNodeMethod;
}

} // namespace

void BuildPhpLiveTree(const CSymbolRecordTree &declarations,
                      const std::vector<SPhpVariableUse> &variables,
                      CSymbolRecordTree &tree)
{
    const int count = declarations.Size();
    // Children are listed in index order, which the binary search below takes for text order. The
    // declarations must therefore have been added in text order, as BuildPhpSymbolTree does.
    std::vector<std::vector<int>> children = std::vector<std::vector<int>>(size_t(count));
    for (int i = 1; i < count; ++i)
        children[size_t(declarations.GetParent(i))].push_back(i);
    // The innermost declaration holding a position; siblings lie in text order, one
    // after the other, but for the properties a constructor promotes (they follow it in
    // its class while their names lie in its parameter list).
    auto innermost = [&](const CTextPoint &pos) {
        int at = declarations.Root();
        for (;;) {
            const std::vector<int> &list = children[size_t(at)];
            // Finds the first child that starts after the position; only those before it can hold
            // the position, the nearest being tried first.
            auto after = std::upper_bound(list.begin(), list.end(), pos,
                                          [&](const CTextPoint &p, int child) { return p < declarations[child].m_start; });
            int next = CSymbolRecordTree::npos;
            // For a class with the children __construct, a, b (both promoted), a position in the
            // constructor's body comes after b, so b and a are stepped over to reach the
            // constructor. A sibling with another range type than SymbolRangeEndInside ends the
            // search if it does not hold the position. The limit of 64 bounds the work on each
            // level.
            for (int steps = 0; after != list.begin() && steps < 64; ++steps) {
                const SHtmlSymbolRecord &record = declarations[*--after];
                if (record.Contains(pos)) {
                    next = *after;
                    break;
                }
                if (record.m_nRangeType != SymbolRangeEndInside)
                    break;
            }
            if (next == CSymbolRecordTree::npos)
                return at;
            at = next;
        }
    };
    ISynRegion *variableKind = CStatesRegistry::Get().GetPhpKind(IStatesRegistry::VariableName);
    // The variables of each scope (the root, functions and methods), first writings only.
    std::vector<std::vector<SHtmlSymbolRecord>> scoped = std::vector<std::vector<SHtmlSymbolRecord>>(size_t(count));
    std::vector<std::set<std::wstring>> seen = std::vector<std::set<std::wstring>>(size_t(count));
    std::vector<std::vector<std::wstring>> parameters = std::vector<std::vector<std::wstring>>(size_t(count));
    std::vector<bool> parametersRead(size_t(count), false);
    for (const SPhpVariableUse &use : variables) {
        const int scope = innermost(use.start);
        // A position whose innermost declaration is a class, a property or a constant belongs to
        // no variable scope and is dropped.
        if (scope != declarations.Root() && !IsFunctionNode(declarations[scope]))
            continue;
        // The uses come in document order, so the one that gets inserted is the first writing in
        // its scope.
        if (!seen[size_t(scope)].insert(use.name).second)
            continue;
        SHtmlSymbolRecord record;
        record.m_sName = use.name;
        record.m_start = use.start;
        record.m_end = use.end;
        record.m_pKind = variableKind;
        record.m_nRangeType = SymbolRangeStartEndInside;
        record.m_nNodeKind = SymbolNodeVariable;
        record.m_info.Pos = use.start;
        if (scope != declarations.Root()) {
            // The names are parsed once for each function, and only when a variable turns up in
            // it.
            if (!parametersRead[size_t(scope)]) {
                parameters[size_t(scope)] = ParameterNames(declarations[scope].m_info.L2);
                parametersRead[size_t(scope)] = true;
            }
            const std::vector<std::wstring> &names = parameters[size_t(scope)];
            // Only the node kind tells a parameter from another variable; m_pKind stays the same
            // for both.
            if (std::find(names.begin(), names.end(), use.name) != names.end())
                record.m_nNodeKind = SymbolNodeParameter;
        }
        scoped[size_t(scope)].push_back(std::move(record));
    }
    tree.Clear();
    // An upper bound, as repeated names and variables outside a scope add no node.
    tree.Reserve(size_t(count) + variables.size());
    // Declarations and variables of each parent merged by their start, without recursion.
    struct SFrame
    {
        // The node in the source tree whose contents are being copied; it also selects its list in
        // scoped.
        int declaration;
        // The copy of that node in the new tree, under which the contents are added.
        int node;
        // The next child declaration to copy, npos when none is left.
        int child;
        // The index of the next variable of this scope to copy.
        size_t variable;
    };
    std::vector<SFrame> stack{{declarations.Root(), tree.Root(), declarations.GetFirstChild(declarations.Root()), 0}};
    while (!stack.empty()) {
        SFrame &frame = stack.back();
        const std::vector<SHtmlSymbolRecord> &own = scoped[size_t(frame.declaration)];
        const bool moreVariables = frame.variable < own.size();
        const int child = frame.child;
        if (!moreVariables && child == CSymbolRecordTree::npos) {
            stack.pop_back();
            continue;
        }
        // On equal starts the declaration goes first. Taking the earlier start each time keeps
        // siblings in text order.
        if (moreVariables && (child == CSymbolRecordTree::npos || own[frame.variable].m_start < declarations[child].m_start)) {
            tree.Add(frame.node, own[frame.variable]);
            ++frame.variable;
            continue;
        }
        const int node = tree.Add(frame.node, declarations[child]);
        // The frame moves on before the push, because push_back may move the stack's elements and
        // leave the reference dangling.
        frame.child = declarations.GetNextSibling(child);
        stack.push_back({child, node, declarations.GetFirstChild(child), 0});
    }
}

} // namespace SyntaxParser
} // namespace TE
