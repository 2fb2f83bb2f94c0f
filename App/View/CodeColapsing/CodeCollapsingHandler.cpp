#include "App/View/CodeColapsing/CodeCollapsingHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <limits>

using TE::CTextPoint;
using namespace TE::SyntaxParser;

int CompareNoCase(const std::wstring &a, const std::wstring &b)
{
    return QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive);
}

namespace {

bool Contains(const std::wstring &text, const wchar_t *chars)
{
    return text.find_first_of(chars) != std::wstring::npos;
}

bool IsBrace(const SBracketPair &pair)
{
    static const CBracketKey kBrace(L"{");
    return pair.m_sKey == kBrace;
}

SCollapsingBlock MakeBlock(const CTextPoint &start, const CTextPoint &end)
{
    SCollapsingBlock block;
    block.m_start = block.m_shownStart = start;
    block.m_end = block.m_shownEnd = end;
    return block;
}

// The block of a bracket pair, "..." in its place when collapsed.
void FillPairBlock(const SBracketPair &pair, SCollapsingBlock &block)
{
    static const std::wstring kDots = L"...";
    block.m_start = block.m_shownStart = std::min(pair.Start(), pair.End());
    block.m_end = block.m_shownEnd = std::max(pair.Start(), pair.End());
    block.m_sPlaceholder = kDots;
}

// Whether a pair makes a block: both brackets there and a "{" in it (a brace pair holds
// its own at its start; holdsBrace when a brace pair stands in it), else its text read.
bool MakesBlock(const SBracketPair &pair, bool holdsBrace, ICollapsingText &text)
{
    return pair.m_nPairFlag
           && (holdsBrace || IsBrace(pair) || text.Holds(pair.Start(), pair.End(), L'{'));
}

// The first area of one of the names, in the parser's order; null when none.
const CGRArea *FindArea(const std::vector<CGRArea> &areas, const wchar_t *name, const wchar_t *other = nullptr)
{
    for (const CGRArea &area : areas) {
        if (area.GetLanguage() == name || (other && area.GetLanguage() == other))
            return &area;
    }
    return nullptr;
}

} // namespace

std::wstring CParsedCollapsingText::GetText(const CTextPoint &from, const CTextPoint &to)
{
    std::wstring text;
    m_parsed.GetText(from, to, text);
    return text;
}

int CParsedCollapsingText::GetLineLength(int line)
{
    m_parsed.GetText(CTextPoint(0, line), CTextPoint(std::numeric_limits<int>::max(), line), m_sRead);
    return int(m_sRead.size());
}

bool CParsedCollapsingText::Holds(const CTextPoint &from, const CTextPoint &to, wchar_t c)
{
    return m_parsed.Holds(from, to, c);
}

GRDocumentPtr CCodeCollapsingHandler::ParsedDocument(TE::SDK::IStandartDocument *document)
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    if (!document || !app)
        return GRDocumentPtr();
    auto parser = app->GetComponentAs<IParserComponent>(L"IParserComponent");
    IGRDocManager *manager = parser ? parser->GetDocManager() : nullptr;
    if (!manager)
        return GRDocumentPtr();
    try {
        return manager->GetDocument(document);
    } catch (const TE::Base::CException &) {
        // Not parsed (yet): no blocks.
        return GRDocumentPtr();
    }
}

void CCodeCollapsingHandler::FindBlocks(std::vector<SCollapsingBlock> &blocks, int)
{
    TE::Editor::IEditorBuffer *buffer = m_pDocument ? m_pDocument->GetBuffer() : nullptr;
    GRDocumentPtr parsed = buffer ? ParsedDocument(m_pDocument) : GRDocumentPtr();
    if (!parsed)
        return;
    CParsedCollapsingText text(*parsed);
    FindBlocksIn(*parsed, parsed->GetAreas(), text, blocks);
}

void CCCBracketMngr::FindBlocksIn(IGRDocument &parsed,
                                  const std::vector<CGRArea> &areas,
                                  ICollapsingText &text,
                                  std::vector<SCollapsingBlock> &blocks)
{
    const std::wstring name = GetName();
    if (!FindArea(areas, name.c_str()))
        return;
    IStructureKeeper *keeper = parsed.GetStructureKeeper();
    if (!keeper)
        return;
    CBracketTree filled;
    keeper->GetBracketTree(name, filled);
    // Read only: the tree shares the keeper's nodes.
    const CBracketTree &tree = filled;
    // A pair holding a brace pair holds a "{": only the others need their text read.
    // Children come after their parents in the tree's vector (in the order they open),
    // so going from the last pair back, each pair's inner pairs are known when it comes.
    std::vector<char> holdsBrace(size_t(tree.Size()), 0);
    // The pairs that make blocks, from the last.
    std::vector<int> made;
    for (int at = tree.Size() - 1; at > tree.Root(); --at) {
        const SBracketPair &pair = tree[at];
        if (IsBrace(pair))
            holdsBrace[size_t(at)] = 1;
        const int parent = tree.GetParent(at);
        if (holdsBrace[size_t(at)] && parent > tree.Root())
            holdsBrace[size_t(parent)] = 1;
        if (MakesBlock(pair, holdsBrace[size_t(at)] != 0, text))
            made.push_back(at);
    }
    blocks.resize(blocks.size() + made.size());
    auto block = blocks.end();
    for (int at : made)
        FillPairBlock(tree[at], *--block);
}

bool CCCBracketMngr::BlockOfPair(const SBracketPair &pair, ICollapsingText &text, SCollapsingBlock &block)
{
    if (!MakesBlock(pair, false, text))
        return false;
    block = SCollapsingBlock();
    FillPairBlock(pair, block);
    return true;
}

int CCCBracketMngr::IsInsertTrigger(const std::wstring &text)
{
    return Contains(text, L"{}") ? 1 : 0;
}

int CCCBracketMngr::IsRemoveTrigger(const std::wstring &text)
{
    return Contains(text, L"{}") ? 1 : 0;
}

CCCHTMLTagMngr::CCCHTMLTagMngr(TE::SDK::IStandartDocument *document)
    : CCodeCollapsingHandler(document)
{
    STagNode root;
    root.m_sName = L"Root";
    m_tree.Clear(root);
}

void CCCHTMLTagMngr::FindBlocksIn(IGRDocument &parsed,
                                  const std::vector<CGRArea> &areas,
                                  ICollapsingText &text,
                                  std::vector<SCollapsingBlock> &blocks)
{
    IStructureKeeper *keeper = parsed.GetStructureKeeper();
    const CGRArea *area = keeper ? FindArea(areas, L"XML", L"HTML") : nullptr;
    if (!area)
        return;
    const std::wstring language = area->GetLanguage();
    STagNode root;
    root.m_sName = L"Root";
    m_tree.Clear(root);
    keeper->GetTagTree(language, m_tree);
    // Changed only when it must be: the tree shares the keeper's nodes.
    const CTagTree &tree = m_tree;
    if (tree[tree.Root()].m_sName != L"Root")
        m_tree[m_tree.Root()].m_sName = L"Root";
    for (int at = tree.Next(tree.Root()); at != CTagTree::npos; at = tree.Next(at)) {
        const STagNode &tag = tree[at];
        if (tag.m_nKind != STN_CLOSED)
            continue;
        SCollapsingBlock block = MakeBlock(tag.m_ptStart, tag.m_ptEnd);
        // The name is read from the start tag's line: "<", then letters, digits, "_",
        // ":" and "-", never past the block end.
        const int line = tag.m_ptStart.y;
        const int lineEnd = line == tag.m_ptEnd.y ? tag.m_ptEnd.x : text.GetLineLength(line);
        const std::wstring head = text.GetText(tag.m_ptStart, CTextPoint(std::max(lineEnd, tag.m_ptStart.x), line));
        size_t pos = 0;
        auto word = [](wchar_t ch) { return QChar(ch).isLetterOrNumber() || ch == L'_'; };
        while (pos < head.size() && !word(head[pos]))
            ++pos;
        while (pos < head.size() && (word(head[pos]) || head[pos] == L':' || head[pos] == L'-'))
            ++pos;
        block.m_sPlaceholder = head.substr(0, pos) + L"\\>";
        blocks.push_back(std::move(block));
    }
}

int CCCHTMLTagMngr::IsInsertTrigger(const std::wstring &text)
{
    return Contains(text, L"<>") ? 1 : 0;
}

int CCCHTMLTagMngr::IsRemoveTrigger(const std::wstring &text)
{
    return Contains(text, L"<>\n") ? 1 : 0;
}

void CCCHTMLTagMngr::OnTextChanged(CTextPoint, CTextPoint, std::wstring text, std::vector<SCollapsingBlock> &blocks)
{
    if (Contains(text, L"<>"))
        FindBlocks(blocks);
}
