#include "Outside/Parser/PhpSymbolTree.h"

#include "Outside/Parser/StatesRegistry.h"

#include <algorithm>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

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
        return registry.GetPhpKind(Registry::VariableName);
    }
    return nullptr;
}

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
    if (function) {
        if (!pair || pair->m_sKey != L"(" || !pair->IsMatched())
            return nullptr;
        from = pair->m_close.end;
        pair = pairs.After(from);
    }
    if (!pair || pair->m_sKey != L"{" || lines.HasSemicolon(from, pair->m_open.start))
        return nullptr;
    return pair;
}

bool EnclosesCode(ISynRegion *kind)
{
    for (SPhpDecl::EKind each : {SPhpDecl::Class, SPhpDecl::Interface, SPhpDecl::Trait, SPhpDecl::Enum, SPhpDecl::Function}) {
        if (kind == PhpDeclKind(each))
            return true;
    }
    return false;
}

bool Holds(const SHtmlSymbolRecord &record, const CTextPoint &pos)
{
    return !(pos < record.m_start) && !(record.m_end < pos);
}

} // namespace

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
        record.m_end = nameEnd;
        record.m_pKind = PhpDeclKind(decl.kind);
        record.m_info = PhpDeclInfo(decl);
        record.m_info.Pos = record.m_start;
        const SBracketPair *body = BodyOf(decl, nameEnd, pairs, lines);
        if (body)
            record.m_end = body->IsMatched() ? body->m_close.end : lines.End();
        while (!open.empty() && tree[open.back()].m_end < record.m_start)
            open.pop_back();
        int parent = open.empty() ? tree.Root() : open.back();
        if (decl.kind == SPhpDecl::Property) {
            // A property a constructor promotes belongs to the class, not the constructor.
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (!(tree[*it].m_pKind == PhpDeclKind(SPhpDecl::Function))) {
                    parent = *it;
                    break;
                }
            }
        }
        const int node = tree.Add(parent, record);
        if (body)
            open.push_back(node);
    }
}

std::vector<SEnclosingSymbol> EnclosingPhpSymbols(const CSymbolRecordTree &tree, const CTextPoint &pos)
{
    std::vector<SEnclosingSymbol> list;
    int parent = tree.Root();
    for (int child = tree.GetFirstChild(parent); child != CSymbolRecordTree::npos;) {
        const SHtmlSymbolRecord &record = tree[child];
        // Classes and functions hold what is written in them; constants nothing.
        if (EnclosesCode(record.m_pKind)) {
            if (Holds(record, pos)) {
                list.push_back({record.m_sName, record.m_pKind});
                parent = child;
                child = tree.GetFirstChild(parent);
                continue;
            }
        }
        child = tree.GetNextSibling(child);
    }
    return list;
}

} // namespace SyntaxParser
} // namespace TE
