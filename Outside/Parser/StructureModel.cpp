/*
 * Turns the regions of one parse pass into the structures the rest of the program asks for:
 * bracket pairs, tags and elements, semantic trees, region trees and symbol records. Nearly all of
 * it is built per language on first request and kept, a null answer included. Markup goes from
 * regions to tag records, to matched elements, and from there to the trees, the ends and the
 * symbols; style sheets are scanned as text with strings and comments masked. While the driver
 * still holds the pass, text is read from it, and afterwards from the model's own copy of the
 * lines. Storage and tags of an earlier pass can be handed on, so that little is read again after
 * an edit.
 */
#include "Outside/Parser/StructureModel.h"

#include "Lib/GRBase/SynRegion.h"
#include "Outside/Parser/PhpSymbolTree.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/WebLanguages.h"

#include <QString>

#include <algorithm>
#include <cwctype>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

bool IsBlank(wchar_t c)
{
    // The no-break space (0xA0) counts as blank too. Trimming and the splitting of attribute names
    // into words both follow this set.
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0xA0;
}

std::wstring Lower(const std::wstring &text)
{
    // Most names are ASCII: lowered in place; any other character, as Qt lowers it.
    std::wstring lower = text;
    for (wchar_t &c : lower) {
        // One character outside ASCII drops the partly lowered copy and lowers the original text
        // as a whole.
        if (c >= 0x80)
            return QString::fromStdWString(text).toLower().toStdWString();
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    }
    return lower;
}

bool SameName(const std::wstring &a, const std::wstring &b, bool caseless)
{
    if (!caseless || a == b)
        return a == b;
    // Lowering outside ASCII can change the length of a text, so different sizes do not yet prove
    // the names different.
    if (a.size() != b.size())
        return Lower(a) == Lower(b);
    auto lowerAscii
        = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    // Names of equal length are compared without making new strings. The first character outside
    // ASCII hands both whole names to Lower, whatever matched before it.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] >= 0x80 || b[i] >= 0x80)
            return Lower(a) == Lower(b);
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

// HTML elements that never have an end tag.
bool IsVoidElement(const std::wstring &lowerName)
{
    // The name must already be in lower case: "BR" would not be found. Callers pass it through
    // Lower first.
    static const wchar_t *const kVoid[] = {L"area", L"base", L"br", L"col", L"embed", L"hr", L"img", L"input",
                                           L"keygen", L"link", L"meta", L"param", L"source", L"track", L"wbr"};
    return std::any_of(std::begin(kVoid), std::end(kVoid), [&](const wchar_t *name) { return lowerName == name; });
}

bool IsStyleKind(const ISynRegion *kind)
{
    // The comparison is by pointer with the shared instances. A match means that the kind's group
    // says nothing about the language, which then has to come from the area the region stands in.
    IStatesRegistry &registry = CStatesRegistry::Get();
    for (int k = 0; k < IStatesRegistry::CssKindCount; ++k) {
        if (registry.GetCssKind(IStatesRegistry::ECssKind(k)) == kind)
            return true;
    }
    return false;
}

// Trims blanks off both ends of [from, to) of the text; answers false when nothing is left.
bool Trim(const std::wstring &text, size_t &from, size_t &to)
{
    // Both bounds are changed in place. For "  a " the range [0, 4) becomes [2, 3); for blanks
    // alone, from moves up to meet to and the range is empty.
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return from < to;
}

} // namespace

// The areas are copied, while the driver itself is asked again later. The revision noted here is
// what tells whether the driver still holds the pass these areas came from.
CStructureModel::CStructureModel(const CParseDriver &driver, const std::vector<SBracketParser> &parsers)
    : m_driver(driver)
    , m_nRevision(driver.GetRevision())
    , m_aAreas(driver.GetAreas())
    , m_aParsers(parsers)
{}

// Built on first use, although the method is const: the view of all regions and, beside it, the
// language number of each. The two run in parallel by region index and are dropped together.
const CRegionView &CStructureModel::View() const
{
    if (m_pView)
        return *m_pView;
    m_pView = std::make_unique<CRegionView>(ViewOf([](const ISynRegion *) { return true; }));
    // The style-sheet kinds are shared by the style-sheet languages: they belong to the
    // area they stand in.
    const std::vector<SRegion> &regions = m_pView->Regions();
    m_aLanguageOf.reserve(regions.size());
    // A cursor into the areas that only moves forward, which fits because the regions come in text
    // order.
    size_t area = 0;
    const ISynRegion *lastKind = nullptr;
    std::wstring lastGroup;
    bool lastShared = false;
    uint16_t lastNumber = 0;
    auto number = [this](const std::wstring &name) {
        auto found = std::find(m_aLanguageNames.begin(), m_aLanguageNames.end(), name);
        // The insertion may move the vector's storage, so the iterator it returns replaces the old
        // one before the place is computed.
        if (found == m_aLanguageNames.end())
            found = m_aLanguageNames.insert(found, name);
        return uint16_t(found - m_aLanguageNames.begin());
    };
    for (const SRegion &region : regions) {
        // Neighbouring regions are often of one kind, so the group and its number are looked up
        // only when the kind changes.
        if (region.m_pKind != lastKind) {
            lastKind = region.m_pKind;
            lastGroup = lastKind->GetGroup();
            lastShared = IsStyleKind(lastKind);
            lastNumber = number(lastGroup);
        }
        // A shared kind's number cannot be reused from the region before, as it depends on the
        // position: a selector inside an SCSS area gets the number of "SCSS", though its kind was
        // made under "CSS".
        m_aLanguageOf.push_back(lastShared ? number(SharedLanguageAt(region.m_ptStart, area, lastGroup)) : lastNumber);
    }
    return *m_pView;
}

void CStructureModel::DropView()
{
    // The view may go only while the driver can give it back. Once the driver has moved on, the
    // lines held here are what RegionText and CharAt read from.
    if (!m_pView || m_driver.GetRevision() != m_nRevision)
        return;
    m_pView.reset();
    m_pLines.reset();
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<uint16_t>().swap(m_aLanguageOf);
    m_aLanguageNames.clear();
}

CRegionView CStructureModel::ViewOf(const std::function<bool(const ISynRegion *)> &take) const
{
    std::vector<SRegion> regions = RegionsOf(take);
    // The lines are made once and shared by every view made from this model.
    if (!m_pLines)
        m_pLines = std::make_shared<CTextLines>(m_driver);
    return CRegionView(m_pLines, std::move(regions));
}

std::vector<SRegion> CStructureModel::RegionsOf(const std::function<bool(const ISynRegion *)> &take) const
{
    std::vector<SRegion> regions;
    ForEachRegionOf(take, [&regions](const SRegion &region) { regions.push_back(region); });
    return regions;
}

std::wstring CStructureModel::RegionText(const SRegion &region) const
{
    // Without the driver's pass the text comes from m_pLines, which must have been made before the
    // driver moved on.
    if (DriverHoldsPass())
        return m_driver.GetText(region.m_ptStart, region.m_ptEnd);
    return m_pLines->Text(region.m_ptStart, region.m_ptEnd);
}

int CStructureModel::LineLength(int line) const
{
    if (DriverHoldsPass())
        return m_driver.GetLineLength(line);
    // The driver moved on while a read holds the model: its own text.
    if (line < 0 || line >= m_pLines->LineCount())
        return -1;
    const size_t start = m_pLines->Offset(CTextPoint(0, line));
    const size_t next = line + 1 < m_pLines->LineCount() ? m_pLines->Offset(CTextPoint(0, line + 1)) - 1
                                                        : m_pLines->Text().size();
    return int(next - start);
}

wchar_t CStructureModel::CharAt(const CTextPoint &pos) const
{
    if (DriverHoldsPass())
        return m_driver.GetCharAt(pos);
    const size_t at = m_pLines->Offset(pos);
    // A position past the text's end reads as 0, which is no bracket.
    return at < m_pLines->Text().size() ? m_pLines->Text()[at] : 0;
}

// Moves the caller's cursor to the last area starting at or before the position. It never moves
// back, so one cursor must be used with positions in text order. Without areas the kind's own
// group is the answer, returned by reference, so the string passed in has to outlive the use of
// the result.
const std::wstring &CStructureModel::SharedLanguageAt(const CTextPoint &start, size_t &area, const std::wstring &group) const
{
    while (area + 1 < m_aAreas.size() && !(start < m_aAreas[area + 1].start))
        ++area;
    return area < m_aAreas.size() ? m_aAreas[area].language : group;
}

bool CStructureModel::HasLanguage(const std::wstring &language) const
{
    // A language counts as present when it has an area in the text or a bracket parser registered
    // for it, even if no area carries its name.
    return std::any_of(m_aAreas.begin(), m_aAreas.end(),
                       [&](const SLanguageArea &area) { return area.language == language; })
           || std::any_of(m_aParsers.begin(), m_aParsers.end(),
                          [&](const SBracketParser &parser) { return parser.language == language; });
}

std::wstring CStructureModel::LanguageAt(const CTextPoint &pos) const
{
    // Areas are half-open: a position where one ends and the next begins belongs to the next. A
    // position in none of them gives an empty string.
    for (const SLanguageArea &area : m_aAreas) {
        if (!(pos < area.start) && pos < area.end)
            return area.language;
    }
    // At the very end of the text: the last language.
    if (!m_aAreas.empty() && pos == m_aAreas.back().end)
        return m_aAreas.back().language;
    return std::wstring();
}

// Hands the storage of this pass to the model of the next one: symbol records and semantic trees
// to be refilled, and the tag records, which ReadOn can partly take over. The elements are not
// handed on, as MatchElements computes them anew from the tags.
CStructureModel::SSpare CStructureModel::TakeSpare()
{
    SSpare spare;
    for (auto &records : m_markupSymbols) {
        // Only what nobody else holds: the next pass clears it.
        if (records.second && records.second.use_count() == 1)
            spare.records[records.first] = std::move(records.second);
    }
    for (auto &tree : m_semantic) {
        if (tree.second)
            spare.semantic[tree.first] = std::move(tree.second);
    }
    for (auto &markup : m_markup) {
        if (markup.second && IsMarkup(markup.first))
            spare.tags[markup.first] = std::move(markup.second->tags);
    }
    // Tells the receiver which pass the tags describe.
    spare.revision = m_nRevision;
    // The maps must be emptied, not just left with moved-from entries: a null entry found later
    // would be taken as the answer that the language has no tree.
    m_markupSymbols.clear();
    m_semantic.clear();
    m_markupEnds.clear();
    m_markup.clear();
    return spare;
}

ISynRegion *CStructureModel::CssRuleRegion()
{
    // One object for the whole program; it lives as long as the program does.
    static ISynRegion *const rule = new CSynRegion(L"CSS:Style rule", SSynStyle());
    return rule;
}

// --- Bracket pairs ------------------------------------------------------------------------

namespace {

// Opens and closes pairs in text order, each closer with the innermost opener of its
// type; openers passed over stay unmatched. The tree's nodes are the pairs in the order
// they open, after the root.
class CPairBuilder
{
public:
    explicit CPairBuilder(CBracketTree &tree)
        : m_tree(tree)
    {
        // The root left after clearing is the parent of the pairs opened at the top level.
        m_tree.Clear();
    }
    CPairBuilder(const CPairBuilder &) = delete;
    CPairBuilder &operator=(const CPairBuilder &) = delete;

    // Room for about so many pairs.
    void Reserve(size_t pairs) { m_tree.Reserve(pairs + 1); }
    // An opener of one character, its own text.
    void Open(int type, wchar_t key, const CTextPoint &start, const CTextPoint &end)
    {
        Opened(type, start, end).m_sKey = CBracketKey(std::wstring(1, key));
    }
    void Open(int type, const std::wstring &key, const CTextPoint &start, const CTextPoint &end)
    {
        Opened(type, start, end).m_sKey = CBracketKey(key);
    }

    // Takes the innermost opener of the type, even past openers of other types. In "( [ )" the ")"
    // finds "(" beneath "["; both leave the stack, "(" as a pair and "[" unmatched but still a
    // child of "(" in the tree.
    void Close(int type, const CTextPoint &start, const CTextPoint &end)
    {
        auto match = std::find_if(m_aStack.rbegin(), m_aStack.rend(),
                                  [type](const SOpen &open) { return open.type == type; });
        if (match == m_aStack.rend()) {
            // A closer without an opener becomes a node of its own, with an empty opener at its
            // start and without the pair flag. It is not put on the stack, so nothing nests in it.
            SBracketPair &stray = m_tree.Append(Top());
            stray.m_open = {start, start};
            stray.m_close = {start, end};
            return;
        }
        // Turns the reverse iterator into an index from the bottom: with three openers and a match
        // on the innermost, the distance to rend is 3 and the index 2.
        const size_t at = size_t(m_aStack.rend() - match) - 1;
        SBracketPair &pair = m_tree[m_aStack[at].node];
        pair.m_close = {start, end};
        pair.m_nPairFlag = 1;
        // Drops the matched opener and those above it, so that later brackets become children of
        // what surrounds the pair.
        m_aStack.resize(at);
    }

private:
    struct SOpen
    {
        // The place in the tree, not a pointer: appending further nodes may move the earlier ones.
        int node;
        int type;
    };
    SBracketPair &Opened(int type, const CTextPoint &start, const CTextPoint &end)
    {
        SBracketPair &pair = m_tree.Append(Top());
        pair.m_open = {start, end};
        // Until a closer comes, the closing side is an empty range right after the opener; an
        // opener never matched keeps it.
        pair.m_close = {end, end};
        // The node just appended is the tree's last, so its index is the size less one.
        m_aStack.push_back({m_tree.Size() - 1, type});
        return pair;
    }
    // The innermost open bracket is the parent of whatever comes next, the root if none is open.
    int Top() const { return m_aStack.empty() ? m_tree.Root() : m_aStack.back().node; }

    CBracketTree &m_tree;
    std::vector<SOpen> m_aStack;
};

} // namespace

const CSymbolRecordTree *CStructureModel::Symbols(const std::wstring &language)
{
    // Symbol records of this sort exist for PHP only; other languages, and texts without PHP, get
    // null.
    if (language != L"PHP" || !HasLanguage(language))
        return nullptr;
    if (!m_pPhpSymbols) {
        m_pPhpSymbols = std::make_unique<CSymbolRecordTree>();
        BuildPhpSymbolTree(View().Text(), Brackets(language), *m_pPhpSymbols);
    }
    return m_pPhpSymbols.get();
}

namespace {

// The kinds of the semantic tree that make symbol records.
bool IsRecordKind(int kind)
{
    // Left out are end tags, with or without a start tag, attribute names and includes. Such items
    // have no children in the semantic tree, so passing over them loses no item below.
    switch (kind) {
    case STN_TAG:
    case STN_CLOSED:
    case STN_OPEN_TAG_NOTCOMPLETE:
    case STN_OPEN_TAG:
    case STN_OPEN_TAG_NAME:
    case STN_NON_CLOSING_TAG:
    case STN_TAG_ATTR:
    case STN_TAG_ATTR_VALUE:
        return true;
    default:
        return false;
    }
}

} // namespace

CTextPoint CStructureModel::TextEnd() const
{
    // The areas' last end stands for the end of the text; without areas it is the default point.
    return m_aAreas.empty() ? CTextPoint() : m_aAreas.back().end;
}

// Gives an end for each semantic item, indexed by the item's number, the root being 0. These ends
// differ from the items' own where an element was left open, which is what a lookup by position
// needs.
const std::vector<CTextPoint> *CStructureModel::MarkupEnds(const std::wstring &language)
{
    const auto found = m_markupEnds.find(language);
    // A null entry is an answer as well and is not computed again.
    if (found != m_markupEnds.end())
        return found->second.get();
    std::unique_ptr<std::vector<CTextPoint>> ends;
    if (const CSemanticTree *items = IsMarkup(language) ? Semantic(language) : nullptr) {
        const size_t size = size_t(items->Size());
        ends = std::make_unique<std::vector<CTextPoint>>(size);
        // Where the content of an element with its end tag ends: at that end tag.
        std::vector<CTextPoint> contentEnd(size, TextEnd());
        for (int i = items->Next(items->Root()); i != CSemanticTree::npos; i = items->Next(i)) {
            (*ends)[size_t(i)] = (*items)[i].m_ptEnd;
            // An end tag is a child of the element it closes, so its start can be noted under its
            // parent's index.
            if ((*items)[i].m_nKind == STN_CLOSING_TAG)
                contentEnd[size_t(items->GetParent(i))] = (*items)[i].m_ptStart;
        }
        (*ends)[0] = TextEnd();
        // An element left open holds what follows it up to the end of the element it is
        // in (the text's end at the top), so that the elements inside it lie within it; a
        // start tag without ">" that nothing follows holds the text's end, where it is
        // being typed. Items come in pre-order: a parent's end is settled first.
        const bool html = language == L"HTML";
        // In "<ul><li>a<li>b</ul>" the second li nests in the first, as neither is closed. The
        // first takes the content end of ul, column 14 where "</ul>" starts, and the second takes
        // the end just given to the first, so both stop at column 14.
        for (int i = items->Next(items->Root()); i != CSemanticTree::npos; i = items->Next(i)) {
            const SSemanticItem &item = (*items)[i];
            // In HTML an element such as br has no content to hold and keeps the end of its own
            // tag.
            if (item.m_nKind == STN_TAG && !(html && IsVoidElement(Lower(item.m_sName)))) {
                const int parent = items->GetParent(i);
                const CTextPoint to = (*items)[parent].m_nKind == STN_CLOSED
                                          ? contentEnd[size_t(parent)]
                                          : (*ends)[size_t(parent)];
                // An end is only ever moved further on, never back.
                if ((*ends)[size_t(i)] < to)
                    (*ends)[size_t(i)] = to;
            } else if (item.m_nKind == STN_OPEN_TAG_NOTCOMPLETE) {
                // The tag is last if neither it nor an ancestor has a later sibling. An end tag is
                // a sibling too, so an unfinished tag inside a closed element is not last and
                // keeps its end.
                bool last = true;
                for (int at = i; at != items->Root() && last; at = items->GetParent(at))
                    last = items->GetNextSibling(at) == CSemanticTree::npos;
                if (last && (*ends)[size_t(i)] < TextEnd())
                    (*ends)[size_t(i)] = TextEnd();
            }
        }
    }
    return (m_markupEnds[language] = std::move(ends)).get();
}

// Lists the elements and tag parts around a position, outermost first, straight from the semantic
// tree without building the records MarkupSymbols makes.
std::vector<SEnclosingSymbol> CStructureModel::MarkupSymbolsAt(const std::wstring &language,
                                                               const CTextPoint &pos)
{
    std::vector<SEnclosingSymbol> list;
    const std::vector<CTextPoint> *ends = MarkupEnds(language);
    if (!ends)
        return list;
    // There is a tree whenever MarkupEnds gave a list, since the list is made from it.
    const CSemanticTree &items = *Semantic(language);
    int child = items.GetFirstChild(items.Root());
    while (child != CSemanticTree::npos) {
        const SSemanticItem &item = items[child];
        const CTextPoint &end = (*ends)[size_t(child)];
        if (IsRecordKind(item.m_nKind)
            && SymbolRangeHolds(item.m_ptStart, end, item.m_nKind, pos)) {
            // The first sibling that holds the position is taken and the search goes on among its
            // children; its later siblings are not looked at.
            list.push_back({item.m_sName, nullptr, item.m_nKind, item.m_ptStart, end});
            child = items.GetFirstChild(child);
        } else {
            child = items.GetNextSibling(child);
        }
    }
    return list;
}

// Mirrors the semantic tree as symbol records under one record for the whole document. The tree is
// shared, so a reader can keep it while the model goes on to another pass.
std::shared_ptr<const CSymbolRecordTree>
CStructureModel::MarkupSymbols(const std::wstring &language)
{
    const auto found = m_markupSymbols.find(language);
    if (found != m_markupSymbols.end())
        return found->second;
    std::shared_ptr<CSymbolRecordTree> records;
    if (const std::vector<CTextPoint> *ends = MarkupEnds(language)) {
        const CSemanticTree &items = *Semantic(language);
        std::shared_ptr<CSymbolRecordTree> &spare = m_spare.records[language];
        // Records of the earlier pass are refilled only if no reader still holds them; clearing
        // them under a reader would change what it is reading.
        if (spare && spare.use_count() == 1) {
            records = std::move(spare);
            records->Clear();
        } else {
            records = std::make_shared<CSymbolRecordTree>();
        }
        // Lets go of the earlier records even when they could not be reused, so that the last
        // reader frees them.
        spare.reset();
        records->Reserve(size_t(items.Size()) + 1);
        SHtmlSymbolRecord &document = records->Append(records->Root());
        // The whole text, its start and end included.
        document.m_nRangeType = SymbolRangeStartEndInside;
        document.m_nKindNumber = STN_EMPTY;
        document.m_end = TextEnd();
        // Kept as an index, since appending more records may move the document's record in memory.
        const int top = records->Size() - 1;
        // The record each item became (its parent's for an item left out); items come in
        // pre-order, so a parent's record is made before its children's.
        std::vector<int> made(size_t(items.Size()), top);
        for (int i = items.Next(items.Root()); i != CSemanticTree::npos; i = items.Next(i)) {
            const SSemanticItem &item = items[i];
            const int parent = made[size_t(items.GetParent(i))];
            // The parent's record stands in first; an item that gets its own record replaces it
            // below.
            made[size_t(i)] = parent;
            if (!IsRecordKind(item.m_nKind))
                continue;
            SHtmlSymbolRecord &record = records->Append(parent);
            record.m_sName = item.m_sName;
            record.m_start = item.m_ptStart;
            record.m_end = (*ends)[size_t(i)];
            // The item's kind also serves as its range type, the value that decides whether the
            // ends count as inside.
            record.m_nRangeType = item.m_nKind;
            record.m_nKindNumber = item.m_nKind;
            made[size_t(i)] = records->Size() - 1;
        }
    }
    return m_markupSymbols[language] = std::move(records);
}

const SPhpTrees *CStructureModel::PhpTrees(const std::wstring &language)
{
    if (language != L"PHP" || !HasLanguage(language))
        return nullptr;
    if (!m_pPhpTrees) {
        m_pPhpTrees = std::make_unique<SPhpTrees>();
        // The filter is asked with a region's index in the view, the same index the language
        // numbers are kept under.
        BuildPhpTrees(View(), [this, &language](size_t region) { return LanguageOf(region) == language; }, *m_pPhpTrees);
    }
    return m_pPhpTrees.get();
}

// A parser registered for a language takes precedence over the built-in rules for it. A language
// with neither a parser nor an area has no tree, and that null is kept as well.
const CBracketTree *CStructureModel::Brackets(const std::wstring &language)
{
    auto found = m_brackets.find(language);
    if (found != m_brackets.end())
        return found->second.get();
    std::unique_ptr<CBracketTree> tree;
    const auto parser = std::find_if(m_aParsers.begin(), m_aParsers.end(),
                                     [&](const SBracketParser &p) { return p.language == language; });
    if (parser != m_aParsers.end()) {
        tree = std::make_unique<CBracketTree>();
        BuildParserBrackets(*parser, *tree);
    } else if (HasLanguage(language)) {
        tree = std::make_unique<CBracketTree>();
        BuildBrackets(language, *tree);
    }
    // Kept as long as the text stays as it is: without the room made for a pair a line
    // (code has fewer, comments none).
    if (tree)
        tree->Fit();
    return (m_brackets[language] = std::move(tree)).get();
}

namespace {

// A bracket character as its type (0 for "{}", 1 for "()", 2 for "[]"), 4 added for a
// closer; -1 for any other character.
int BracketCode(wchar_t c)
{
    switch (c) {
    case L'{': return 0;
    case L'(': return 1;
    case L'[': return 2;
    case L'}': return 4;
    case L')': return 5;
    case L']': return 6;
    default: return -1;
    }
}

} // namespace

// Finds the brackets in the language's code regions and gives them to the pair builder in text
// order. A short text is done in one walk; a long one is searched in stretches and paired
// afterwards.
void CStructureModel::BuildBrackets(const std::wstring &language, CBracketTree &tree) const
{
    // Brackets count in code only: PHP has a region per bracket, the other languages
    // keep their punctuation in code regions; strings and comments never count.
    IStatesRegistry &registry = CStatesRegistry::Get();
    const ISynRegion *phpOpen = registry.GetPhpKind(IStatesRegistry::Open);
    const ISynRegion *phpClose = registry.GetPhpKind(IStatesRegistry::Close);
    CPairBuilder builder(tree);
    // Code has about a pair a line.
    builder.Reserve(size_t(std::max(0, m_driver.GetLinesCount())));
    // The code regions of the language, and those of the shared style-sheet kinds,
    // whose language is the area's. The shared kinds taken are noted; any other kind
    // taken is the language's own.
    std::vector<const ISynRegion *> shared;
    // Besides answering, this fills the list of shared kinds, which isShared then consults for the
    // regions that were taken.
    auto take = [&](const ISynRegion *kind) {
        const std::wstring name = kind->GetName();
        const bool isCode = kind == phpOpen || kind == phpClose || name == L"Code" || name == L"Punctuation";
        if (isCode && IsStyleKind(kind) && std::find(shared.begin(), shared.end(), kind) == shared.end())
            shared.push_back(kind);
        return isCode && (kind->GetGroup() == language || IsStyleKind(kind));
    };
    auto isShared = [&shared](const ISynRegion *kind) {
        return !shared.empty() && std::find(shared.begin(), shared.end(), kind) != shared.end();
    };
    // Asked once for the whole walk; it decides whether the short way for single characters may
    // read the driver directly.
    const bool current = DriverHoldsPass();
    // note(code, at) for the brackets along a region, character by character (it may
    // span lines).
    auto eachBracket = [this, current](const SRegion &region, auto &&note) {
        // Passes on each bracket in the region with its position, in text order.
        const CTextPoint &start = region.m_ptStart;
        if (current && region.m_ptEnd.y == start.y && region.m_ptEnd.x == start.x + 1) {
            // Most: a one-character token (a line feed is no bracket).
            const int code = BracketCode(m_driver.GetCharAt(start));
            if (code >= 0)
                note(code, start);
            return;
        }
        for (CTextPoint at = start; at < region.m_ptEnd;) {
            const int length = LineLength(at.y);
            // No such line: the region reaches beyond the text, and the walk ends here.
            if (length < 0)
                break;
            // At the end of a line, or on an empty one, the walk goes to the start of the next, so
            // it always moves forward.
            if (at.x >= length) {
                // The line feed.
                at = CTextPoint(0, at.y + 1);
                continue;
            }
            const int code = BracketCode(CharAt(at));
            if (code >= 0)
                note(code, at);
            at = CTextPoint(at.x + 1, at.y);
        }
    };
    auto pair = [&builder](int code, const CTextPoint &at) {
        static const wchar_t kOpeners[] = L"{([";
        // The low two bits are the type and bit 2 marks a closer: "]" has code 6, which gives type
        // 2, the same as "[", with the closer bit set.
        const int type = code & 3;
        const CTextPoint next(at.x + 1, at.y);
        if (code & 4)
            builder.Close(type, at, next);
        else
            builder.Open(type, kOpeners[type], at, next);
    };
    size_t area = 0;
    // With the view at hand, or if the driver offers a single stretch, one walk in order does both
    // the finding and the pairing.
    const size_t stretches = m_pView ? 1 : m_driver.GetOrderStretches();
    if (stretches <= 1) {
        ForEachRegionOf(take, [&](const SRegion &region) {
            // A region of a shared kind may belong to another style-sheet language of the same
            // text; its brackets must not mix with these.
            if (isShared(region.m_pKind) && SharedLanguageAt(region.m_ptStart, area, region.m_pKind->GetGroup()) != language)
                return;
            eachBracket(region, pair);
        });
        return;
    }
    // A long text: its brackets are found in stretches of lines side by side, then
    // paired in order. A shared kind's language is asked in order too, once a region.
    struct SFound
    {
        CTextPoint at;
        // BracketCode, and from bit 3 one more than the region's place in the
        // stretch's shared regions (0 for none).
        uint32_t code;
    };
    struct SStretch
    {
        // Pairing cannot be done inside a stretch, because an opener in one may have its closer in
        // the next. A stretch only collects.
        std::vector<SFound> brackets;
        std::vector<SRegion> sharedRegions;
    };
    // Sized before the walk, and each stretch writes to its own entry, so stretches running side
    // by side do not touch each other's lists.
    std::vector<SStretch> found(stretches);
    m_driver.VisitOrderedRegionsInStretches(
        stretches, [&take](const ISynRegion *kind) { return kind && take(kind); },
        [&](size_t stretch, const SRegion &region) {
            SStretch &out = found[stretch];
            uint32_t side = 0;
            if (isShared(region.m_pKind)) {
                out.sharedRegions.push_back(region);
                side = uint32_t(out.sharedRegions.size());
            }
            eachBracket(region, [&out, side](int code, const CTextPoint &at) {
                // Packs both numbers into one: code 6 in the second shared region gives 2 << 3 | 6
                // = 22. Reading it back, 22 >> 3 is 2, hence index 1, and 22 & 7 is 6.
                out.brackets.push_back({at, uint32_t(code) | side << 3});
            });
        },
        true);
    // Going through the stretches in order puts the brackets back into text order, which both the
    // builder's stack and the area cursor depend on.
    for (const SStretch &stretch : found) {
        // Per shared region: -1 not asked yet, else whether it is the language's.
        std::vector<signed char> ours(stretch.sharedRegions.size(), -1);
        for (const SFound &bracket : stretch.brackets) {
            if (const uint32_t side = bracket.code >> 3) {
                // A region with many brackets is asked about its language once, and the answer is
                // kept for the rest of them.
                signed char &answer = ours[side - 1];
                if (answer < 0) {
                    const SRegion &region = stretch.sharedRegions[side - 1];
                    answer = SharedLanguageAt(region.m_ptStart, area, region.m_pKind->GetGroup()) == language ? 1 : 0;
                }
                if (!answer)
                    continue;
            }
            pair(int(bracket.code & 7), bracket.at);
        }
    }
}

// Pairs brackets by the parser's lists of opening and closing kinds: a kind at some place in the
// one list closes with the kind at the same place in the other.
void CStructureModel::BuildParserBrackets(const SBracketParser &parser, CBracketTree &tree) const
{
    CPairBuilder builder(tree);
    const std::vector<SRegion> brackets = RegionsOf([&](const ISynRegion *kind) {
        return std::find(parser.open.begin(), parser.open.end(), kind) != parser.open.end()
               || std::find(parser.close.begin(), parser.close.end(), kind) != parser.close.end();
    });
    // A region's text without its blanks.
    auto trimmed = [this](const SRegion &region) {
        // A region of blanks alone gives an empty text, which then pairs by its kind like any
        // longer word.
        std::wstring text = RegionText(region);
        size_t from = 0;
        size_t to = text.size();
        Trim(text, from, to);
        return text.substr(from, to - from);
    };
    // One region kind may hold brackets of every shape: a closer of one bracket
    // character pairs only with an opener of its shape ("(" with ")", "[" with "]",
    // "{" with "}"); other texts pair by their kinds alone.
    auto type = [](size_t kind, const std::wstring &text) {
        // Four types are set aside per kind. For the second kind, "[" gives 1 * 4 + 2 = 6 and "]",
        // code 6, gives 1 * 4 + 6 % 4 = 6 as well, so they match; a word such as "begin" gives 1 *
        // 4 + 3 = 7.
        const int code = text.size() == 1 ? BracketCode(text[0]) : -1;
        return int(kind) * 4 + (code < 0 ? 3 : code % 4);
    };
    for (const SRegion &region : brackets) {
        // The opening kinds are tried first, so a kind in both lists counts as an opener.
        const auto open = std::find(parser.open.begin(), parser.open.end(), region.m_pKind);
        if (open != parser.open.end()) {
            const std::wstring key = trimmed(region);
            builder.Open(type(size_t(open - parser.open.begin()), key), key, region.m_ptStart, region.m_ptEnd);
            continue;
        }
        const auto close = std::find(parser.close.begin(), parser.close.end(), region.m_pKind);
        if (close != parser.close.end())
            builder.Close(type(size_t(close - parser.close.begin()), trimmed(region)), region.m_ptStart,
                          region.m_ptEnd);
    }
}

// --- Markup -------------------------------------------------------------------------------

CStructureModel::SMarkup &CStructureModel::Markup(const std::wstring &language)
{
    std::unique_ptr<SMarkup> &markup = m_markup[language];
    if (!markup) {
        markup = std::make_unique<SMarkup>();
        if (IsMarkup(language)) {
            // Tags of the earlier pass help only when it is known which lines were lexed again.
            const auto before = m_bRelexedKnown ? m_spare.tags.find(language) : m_spare.tags.end();
            ReadTags(language, *markup, before != m_spare.tags.end() ? &before->second : nullptr);
            // ReadTags may have moved records out of this list, so it must not be used a second
            // time.
            m_spare.tags.erase(language);
            MatchElements(language, *markup);
            // Kept as long as the text stays as it is: without what growing left unused.
            markup->tags.shrink_to_fit();
            for (STagRecord &tag : markup->tags)
                tag.attributes.shrink_to_fit();
            markup->elements.shrink_to_fit();
        }
    }
    return *markup;
}

const std::vector<STagRecord> &CStructureModel::TagRecords(const std::wstring &language)
{
    return Markup(language).tags;
}

// Runs parallel to the tag records: the element at an index describes the tag at the same index.
const std::vector<SElementInfo> &CStructureModel::Elements(const std::wstring &language)
{
    return Markup(language).elements;
}

namespace {

// The same tag on a line so many lines further on.
void MoveTag(STagRecord &tag, int lines)
{
    // The columns stay as they are, because the tag moved together with its whole line.
    for (CTextPoint *p : {&tag.start, &tag.end, &tag.nameStart, &tag.nameEnd})
        p->y += lines;
    for (STagAttribute &attribute : tag.attributes) {
        for (CTextPoint *p :
             {&attribute.nameStart, &attribute.nameEnd, &attribute.valueStart, &attribute.valueEnd})
            p->y += lines;
    }
}

} // namespace

// Builds the tag records from the regions with a small state machine: a bracket region opens or
// closes a tag, and the regions between add its name, attributes and values. What is pending is
// carried from region to region, which is why they must come in text order. Given the tags of an
// earlier pass, only the part around the change is read again.
void CStructureModel::ReadTags(const std::wstring &language,
                               SMarkup &markup,
                               std::vector<STagRecord> *before) const
{
    std::vector<STagRecord> &tags = markup.tags;
    // While this is set, the last record in tags is unfinished and further regions go into it.
    bool open = false;
    // A separator was read, so the next value belongs to the last attribute.
    bool valueDue = false;
    // The piece read last ended in "/", so a ">" coming now makes the tag self-closing.
    bool slash = false;
    // Where the last piece of a tag ended; a tag the text breaks off gets this as its end.
    CTextPoint lastEnd;
    auto finish = [&](const CTextPoint &end) {
        if (!open)
            return;
        tags.back().end = end;
        open = false;
    };
    // What a kind of region is in a tag, asked once a kind.
    enum ERole { Other, Bracket, TagName, AttributeName, Separator, Value };
    std::vector<std::pair<const ISynRegion *, ERole>> roles;
    auto roleOf = [&roles](const ISynRegion *kind) {
        // A markup language has few kinds, so a short list searched in order is enough to compare
        // each kind's name just once.
        for (const auto &known : roles) {
            if (known.first == kind)
                return known.second;
        }
        const std::wstring name = kind->GetName();
        ERole role = Other;
        if (name == L"Tag bracket" || CHtmlStatesSystem::IsBracket(kind))
            role = Bracket;
        else if (name == L"Tag name")
            role = TagName;
        else if (name == L"Attribute name")
            role = AttributeName;
        else if (name == L"Attribute separator")
            role = Separator;
        else if (name == L"Attribute value")
            role = Value;
        roles.emplace_back(kind, role);
        return role;
    };
    const ISynRegion *lastKind = nullptr;
    ERole role = Other;
    bool bracket = false;
    // HTML cuts a quoted value in three: its opening quote, its text and its closing
    // quote; the value is read from the quote on (open while its closing quote is due).
    const ISynRegion *openQuote = CHtmlStatesSystem::SharedKindOf(CHtmlStatesSystem::KindValueOpenQuote);
    const ISynRegion *valueText = CHtmlStatesSystem::SharedKindOf(CHtmlStatesSystem::KindAttributeValue);
    const ISynRegion *closeQuote = CHtmlStatesSystem::SharedKindOf(CHtmlStatesSystem::KindValueCloseQuote);
    // Set from an opening quote until its value is over; meanwhile the value belongs to the last
    // attribute of the last tag.
    bool quotedOpen = false;
    CTextPoint quotedFrom;
    const bool current = DriverHoldsPass();
    std::wstring text;
    // A tag got its ">" in the region read last.
    bool completed = false;
    // The regions are read as the driver walks them, each once; the text of those
    // outside a tag (most of a page) is never read.
    auto read = [&](const SRegion &region) {
        if (region.m_pKind != lastKind) {
            lastKind = region.m_pKind;
            role = roleOf(lastKind);
            bracket = role == Bracket;
        }
        if (quotedOpen) {
            STagAttribute &attribute = tags.back().attributes.back();
            // The pieces of the value follow one another; anything else (code of another
            // language between) leaves it unclosed, as far as it came.
            const bool follows = region.m_ptStart == attribute.valueEnd;
            if (follows && region.m_pKind == valueText) {
                // Only the end is moved on here. The value's text is read in one go once it is
                // complete.
                attribute.valueEnd = region.m_ptEnd;
                lastEnd = region.m_ptEnd;
                return;
            }
            quotedOpen = false;
            if (follows && region.m_pKind == closeQuote) {
                attribute.valid = true;
                // The value is the text between the quotes, while its range covers them. For "ab"
                // with its quotes in columns 5 to 9, the text runs from 6 to 8 and the range from
                // 5 to 9.
                attribute.value = RegionText(SRegion(quotedFrom, region.m_ptStart, nullptr, 0));
                attribute.valueEnd = region.m_ptEnd;
                lastEnd = region.m_ptEnd;
                return;
            }
            // A value broken off keeps the text it has and stays invalid. The region that broke it
            // off is still handled below like any other.
            attribute.value = RegionText(SRegion(quotedFrom, attribute.valueEnd, nullptr, 0));
        }
        // Outside a tag only brackets count.
        if (!bracket && !open)
            return;
        // The region's own text, in one buffer for all; positions are counted along it.
        if (current) {
            text.clear();
            m_driver.AppendText(region.m_ptStart, region.m_ptEnd, text);
        } else {
            text = RegionText(region);
        }
        const size_t from = 0;
        const size_t to = text.size();
        if (to == 0)
            return;
        auto point = [&](size_t at) {
            // Offset 0 is kept out of the search, as at - 1 would wrap around to the largest value
            // and search the whole text.
            const size_t lf = at == 0 ? std::wstring::npos : text.find_last_of(L'\n', at - 1);
            if (lf == std::wstring::npos)
                return CTextPoint(region.m_ptStart.x + int(at), region.m_ptStart.y);
            const int lines = int(std::count(text.begin(), text.begin() + ptrdiff_t(lf) + 1, L'\n'));
            return CTextPoint(int(at - lf - 1), region.m_ptStart.y + lines);
        };
        if (bracket) {
            const size_t lt = text.find_last_of(L'<', to - 1);
            const bool opens = lt != std::wstring::npos && lt >= from;
            const size_t gt = text.find(L'>', from);
            // When the region holds both brackets, the ">" counts only after the "<"; one standing
            // before it cannot end the tag that opens here.
            const bool closes = gt != std::wstring::npos && gt < to && (!opens || gt > lt);
            if (opens) {
                // An unclosed tag ends where the next one starts.
                finish(point(lt));
                STagRecord tag;
                tag.start = point(lt);
                tag.end = region.m_ptEnd;
                tag.closing = lt + 1 < to && text[lt + 1] == L'/';
                tags.push_back(tag);
                open = true;
                valueDue = false;
                slash = false;
            }
            if (closes && open) {
                STagRecord &tag = tags.back();
                // The slash may have come in a region of its own or stand in this one: in "/>" the
                // ">" is at 1 and the character before it is "/".
                tag.selfClosing = slash || (gt > from && text[gt - 1] == L'/');
                tag.complete = true;
                finish(point(gt + 1));
                // Tells ReadOn's callback that a tag ended with this very region, which is the
                // only place where it can try to join the earlier tags.
                completed = true;
            }
            lastEnd = region.m_ptEnd;
            return;
        }
        if (!open)
            return;
        STagRecord &tag = tags.back();
        lastEnd = region.m_ptEnd;
        // A name piece after PHP code between ("<body <?php echo $id; ?>class=x") is the
        // tag's next attribute: the name ended where the code began.
        const bool namePiece
            = role == TagName && (tag.name.empty() || region.m_ptStart == tag.nameEnd);
        if (namePiece) {
            if (tag.name.empty()) {
                tag.nameStart = region.m_ptStart;
                tag.nameKind = region.m_pKind;
            }
            // A name can come in several regions; each piece that starts where the last one ended
            // is added to it.
            tag.name += text.substr(from, to - from);
            tag.nameEnd = region.m_ptEnd;
            slash = false;
        } else if (role == AttributeName || role == TagName) {
            // Names without values run together in one region: one attribute per word.
            size_t k = from;
            // A region "checked disabled" gives two attributes, each with its own range and no
            // value so far.
            while (k < to) {
                while (k < to && IsBlank(text[k]))
                    ++k;
                const size_t start = k;
                while (k < to && !IsBlank(text[k]))
                    ++k;
                if (k > start) {
                    STagAttribute attribute;
                    attribute.name = text.substr(start, k - start);
                    attribute.nameStart = point(start);
                    attribute.nameEnd = point(k);
                    tag.attributes.push_back(attribute);
                }
            }
            valueDue = false;
            slash = false;
        } else if (role == Separator) {
            // Requires an attribute to be there, because the branches that use valueDue take the
            // last one without asking.
            valueDue = !tag.attributes.empty();
            slash = false;
        } else if (region.m_pKind == openQuote || region.m_pKind == closeQuote) {
            // A quote without a separator before it starts no value; it only clears what was
            // pending.
            if (valueDue && region.m_pKind == openQuote) {
                STagAttribute &attribute = tag.attributes.back();
                attribute.hasValue = true;
                // Invalid until the closing quote is seen, so a value the text breaks off needs no
                // further mark.
                attribute.valid = false;
                attribute.valueStart = region.m_ptStart;
                attribute.valueEnd = region.m_ptEnd;
                quotedFrom = region.m_ptEnd;
                quotedOpen = true;
            }
            valueDue = false;
            slash = false;
        } else if (role == Value) {
            if (valueDue) {
                STagAttribute &attribute = tag.attributes.back();
                size_t a = from;
                size_t b = to;
                // The blanks around the value are left out of both its text and its range.
                Trim(text, a, b);
                attribute.hasValue = true;
                attribute.valueStart = point(a);
                attribute.valueEnd = point(b);
                const wchar_t quote = a < b ? text[a] : 0;
                if (quote == L'"' || quote == L'\'') {
                    // A lone quote is not a closed value, hence at least two characters. For a
                    // closed "ab", four characters less 2 leave the text ab; with the closing
                    // quote missing, three less 1 leave the same ab, marked invalid.
                    attribute.valid = b - a >= 2 && text[b - 1] == quote;
                    attribute.value = text.substr(a + 1, b - a - (attribute.valid ? 2 : 1));
                } else {
                    attribute.value = text.substr(a, b - a);
                }
            }
            valueDue = false;
            slash = false;
        } else {
            size_t a = from;
            size_t b = to;
            // Any other piece counts only for the slash it may end in, blanks after it ignored.
            slash = Trim(text, a, b) && text[b - 1] == L'/';
        }
    };
    // The markup kinds are the language's own: never a shared style-sheet kind.
    auto take = [&language](const ISynRegion *kind) { return kind->GetGroup() == language; };
    // Everything is read when there are no earlier tags, when the driver no longer holds the pass,
    // or when no first changed line is given.
    if (!before || !current || m_relexed.first < 0) {
        ForEachRegionOf(take, read);
    } else if (ReadOn(*before, tags, take, [&](const SRegion &region) {
                   completed = false;
                   read(region);
                   // A join is possible only with nothing pending: then the regions that follow
                   // give the same tags whatever came before.
                   return completed && !open && !quotedOpen;
               })) {
        // The rest was taken from the earlier pass, and the state was closed at the join, so no
        // tag is left to finish.
        return;
    }
    if (quotedOpen) {
        // The text ended inside a quoted value: it keeps what was read, still invalid.
        STagAttribute &attribute = tags.back().attributes.back();
        attribute.value = RegionText(SRegion(quotedFrom, attribute.valueEnd, nullptr, 0));
    }
    if (open)
        tags.back().end = lastEnd;
}

// Builds the tags from three parts: those before the change are taken over, those around it are
// read anew, and those after the join are taken over with their lines moved. Answers false if no
// join was found; then all regions up to the text's end have been read and the caller has to
// finish an open tag.
bool CStructureModel::ReadOn(std::vector<STagRecord> &before,
                             std::vector<STagRecord> &tags,
                             const std::function<bool(const ISynRegion *)> &take,
                             const std::function<bool(const SRegion &)> &read) const
{
    const SRelexed &relexed = m_relexed;
    // Tags end in text order.
    const CTextPoint changed(0, relexed.first);
    size_t kept
        = size_t(std::partition_point(before.begin(),
                                      before.end(),
                                      [&](const STagRecord &tag) { return !(changed < tag.end); })
                 - before.begin());
    // An unclosed tag ended only where something else began, which may have changed, so reading
    // starts again after the last complete one.
    while (kept > 0 && !before[kept - 1].complete)
        --kept;
    // Moves the kept records out; from here on only the entries of before from kept onwards still
    // hold their data.
    tags.assign(std::make_move_iterator(before.begin()),
                std::make_move_iterator(before.begin() + ptrdiff_t(kept)));
    const CTextPoint from = kept > 0 ? tags.back().end : CTextPoint();
    // Regions starting here or later are the earlier pass's, moved.
    const CTextPoint unchanged(0, relexed.last + 1);
    const std::function<bool(const ISynRegion *)> taken
        = [&take](const ISynRegion *kind) { return kind && take(kind); };
    const int lines = m_driver.GetLinesCount();
    int line = from.y;
    // The lines are walked in stretches, the first one past the lines lexed again.
    int stretch = std::max(64, relexed.last + 2 - line);
    while (line < lines) {
        const int to = std::min(lines, line + stretch);
        stretch *= 2;
        for (const SRegion &region :
             m_driver.GetOrderedRegions(taken, true, size_t(line), size_t(to))) {
            // Regions on the first line that lie before this point belong to the last kept tag or
            // come ahead of it.
            if (region.m_ptStart < from)
                continue;
            // The region is read first in any case, so that the state stays right inside the
            // changed lines too; only the attempt to join is left out there.
            if (!read(region) || region.m_ptStart < unchanged)
                continue;
            // A tag ended with a region of a line not lexed again: if one of the earlier
            // pass ended there too, the same regions follow both.
            const CTextPoint end = tags.back().end;
            const CTextPoint was(end.x, end.y - relexed.delta);
            auto same = std::lower_bound(
                before.begin() + ptrdiff_t(kept),
                before.end(),
                was,
                [](const STagRecord &tag, const CTextPoint &at) { return tag.end < at; });
            // An unclosed tag can share the end point with a complete one, and only the complete
            // one left nothing pending after it.
            while (same != before.end() && same->end == was && !same->complete)
                ++same;
            if (same == before.end() || !(same->end == was))
                continue;
            const size_t at = tags.size();
            // The tag found was just read anew and is already in the list, so the copy begins with
            // the one after it.
            tags.insert(tags.end(),
                        std::make_move_iterator(same + 1),
                        std::make_move_iterator(before.end()));
            for (size_t i = at; i < tags.size(); ++i)
                MoveTag(tags[i], relexed.delta);
            return true;
        }
        line = to;
    }
    return false;
}

// Gives each tag its kind, its parent and, for a start tag with an end tag, the end of the whole
// element. The stack holds indexes into tags, so a parent always has a smaller index than its
// children, which the tree builders make use of.
void CStructureModel::MatchElements(const std::wstring &language, SMarkup &markup) const
{
    const bool html = language == L"HTML";
    const std::vector<STagRecord> &tags = markup.tags;
    std::vector<SElementInfo> &elements = markup.elements;
    elements.resize(tags.size());
    // Start tags waiting for their end tag, innermost last.
    std::vector<int> stack;
    for (size_t i = 0; i < tags.size(); ++i) {
        const STagRecord &tag = tags[i];
        SElementInfo &info = elements[i];
        info.end = tag.end;
        // This is the innermost element still open, -1 at the top level.
        info.parent = stack.empty() ? -1 : stack.back();
        if (tag.IsSpecial())
            continue;
        if (tag.closing) {
            // HTML names match whatever their case, names of other markup languages only exactly.
            auto match = std::find_if(stack.rbegin(), stack.rend(), [&](int open) {
                return SameName(tags[size_t(open)].name, tag.name, html);
            });
            if (match == stack.rend()) {
                // The stack stays as it is, so a stray end tag does not close the elements around
                // it.
                info.kind = STN_NON_OPENED_TAG;
                continue;
            }
            const size_t at = size_t(stack.rend() - match) - 1;
            const int element = stack[at];
            elements[size_t(element)].kind = STN_CLOSED;
            elements[size_t(element)].end = tag.end;
            elements[size_t(element)].closedBy = int(i);
            info.kind = STN_CLOSING_TAG;
            // The end tag hangs from the element it closes, not from the innermost open one set
            // above. In "<b><i></b>" it goes under b, while i keeps the kind STN_TAG it got when
            // it was read.
            info.parent = element;
            // Elements inside it that were never closed stay open-ended.
            stack.resize(at);
            continue;
        }
        if (!tag.complete) {
            // A tag without its ">" is not put on the stack, so nothing that follows becomes its
            // child.
            info.kind = STN_OPEN_TAG_NOTCOMPLETE;
        } else if (tag.selfClosing) {
            info.kind = STN_NON_CLOSING_TAG;
        } else {
            info.kind = STN_TAG;
            // A void element gets the kind of an open one but never waits for an end tag;
            // otherwise all that follows a br would nest in it.
            if (!(html && IsVoidElement(Lower(tag.name))))
                stack.push_back(int(i));
        }
    }
}

const CTagTree *CStructureModel::Tags(const std::wstring &language)
{
    auto found = m_tags.find(language);
    if (found != m_tags.end())
        return found->second.get();
    std::unique_ptr<CTagTree> tree;
    if (IsMarkup(language) && HasLanguage(language)) {
        tree = std::make_unique<CTagTree>();
        BuildTagTree(language, *tree);
    }
    // Null is kept too, for a language that is not markup or not in the text.
    return (m_tags[language] = std::move(tree)).get();
}

void CStructureModel::BuildTagTree(const std::wstring &language, CTagTree &tree)
{
    const SMarkup &markup = Markup(language);
    // Maps a tag's index to its node. Parents come first in tag order, so their entry is set by
    // the time a child asks for it.
    std::vector<int> nodes(markup.tags.size(), tree.Root());
    for (size_t i = 0; i < markup.tags.size(); ++i) {
        const STagRecord &tag = markup.tags[i];
        const SElementInfo &info = markup.elements[i];
        // The end tag of a closed element needs no node, as the element's own range reaches to
        // that tag's end.
        if (info.kind == STN_EMPTY || info.kind == STN_CLOSING_TAG)
            continue;
        STagNode node;
        node.m_sName = tag.name;
        node.m_ptStart = tag.start;
        node.m_ptEnd = info.end;
        // In the tag tree an end tag alone is a closing tag; start tags that are not
        // closed elements are plain tags.
        switch (info.kind) {
        case STN_CLOSED:
            node.m_nKind = STN_CLOSED;
            break;
        case STN_NON_OPENED_TAG:
            node.m_nKind = STN_CLOSING_TAG;
            break;
        case STN_NON_CLOSING_TAG:
            node.m_nKind = STN_NON_CLOSING_TAG;
            break;
        default:
            node.m_nKind = STN_TAG;
            break;
        }
        const int parent = info.parent < 0 ? tree.Root() : nodes[size_t(info.parent)];
        nodes[i] = tree.Add(parent, node);
    }
}

const CSemanticTree *CStructureModel::Semantic(const std::wstring &language)
{
    auto found = m_semantic.find(language);
    if (found != m_semantic.end())
        return found->second.get();
    std::unique_ptr<CSemanticTree> tree;
    if (HasLanguage(language) && (IsMarkup(language) || IsStyleSheet(language))) {
        std::unique_ptr<CSemanticTree> &spare = m_spare.semantic[language];
        // A tree handed on by the earlier pass is used again for its storage, which is why it has
        // to be cleared before it is filled.
        tree = spare ? std::move(spare) : std::make_unique<CSemanticTree>();
        tree->Clear();
        if (IsMarkup(language))
            BuildHtmlSemantic(language, *tree);
        else
            BuildCssSemantic(language, *tree);
    }
    return (m_semantic[language] = std::move(tree)).get();
}

namespace {

SSemanticItem
Item(int kind, const std::wstring &name, const CTextPoint &start, const CTextPoint &end, int rank);
bool IsIncludeAttribute(const std::wstring &tag, const std::wstring &attribute);

} // namespace

// Adds the items of one kind to the list, leaving what is already in it. Includes of a markup
// language are read straight from the tags as long as the semantic tree is not built, which spares
// building it for them alone.
void CStructureModel::SemanticItems(const std::wstring &language,
                                    int kind,
                                    std::vector<SSemanticItem> &list)
{
    const bool unbuilt = m_semantic.find(language) == m_semantic.end();
    // A markup tree holds the kinds from STN_TAG to STN_INCLUDE only (its root is no item).
    if (unbuilt && IsMarkup(language) && (kind < STN_TAG || kind > STN_INCLUDE))
        return;
    if (kind == STN_INCLUDE && unbuilt && HasLanguage(language) && IsMarkup(language)) {
        // The tree's include items, as BuildHtmlSemantic makes them, in its pre-order:
        // tag order, an element's items before those of the tags inside it.
        const SMarkup &markup = Markup(language);
        std::vector<int> ranks(markup.tags.size(), 0);
        for (size_t i = 0; i < markup.tags.size(); ++i) {
            const STagRecord &tag = markup.tags[i];
            const SElementInfo &info = markup.elements[i];
            if (info.kind == STN_EMPTY || info.kind == STN_CLOSING_TAG)
                continue;
            const int rank = info.parent < 0 ? 1 : ranks[size_t(info.parent)] + 1;
            ranks[i] = rank;
            if (info.kind == STN_NON_OPENED_TAG)
                continue;
            // The ranks must agree with those BuildHtmlSemantic gives. A complete link tag at the
            // top has rank 1, its start tag 2, its attributes 3 and the include 4, which is inner
            // + 1; without its ">" the start tag's level is missing and the include has rank 3.
            const int inner = info.kind != STN_OPEN_TAG_NOTCOMPLETE ? rank + 2 : rank + 1;
            for (const STagAttribute &attribute : tag.attributes) {
                if (attribute.hasValue && IsIncludeAttribute(tag.name, attribute.name)
                    && !attribute.value.empty())
                    list.push_back(Item(STN_INCLUDE,
                                        attribute.value,
                                        attribute.valueStart,
                                        attribute.valueEnd,
                                        inner + 1));
            }
        }
        return;
    }
    const CSemanticTree *tree = Semantic(language);
    if (!tree)
        return;
    // Takes the items in pre-order and passes over the root.
    for (int i = tree->Next(tree->Root()); i != CSemanticTree::npos; i = tree->Next(i)) {
        if ((*tree)[i].m_nKind == kind)
            list.push_back((*tree)[i]);
    }
}

namespace {

SSemanticItem Item(int kind, const std::wstring &name, const CTextPoint &start, const CTextPoint &end, int rank)
{
    SSemanticItem item;
    item.m_nKind = kind;
    item.m_sName = name;
    item.m_ptStart = start;
    item.m_ptEnd = end;
    item.m_nRank = rank;
    return item;
}

// The attribute names whose value is the text of a linked file, per tag.
bool IsIncludeAttribute(const std::wstring &tag, const std::wstring &attribute)
{
    // Both names are compared without regard to case, whatever the markup language.
    const std::wstring t = Lower(tag);
    const std::wstring a = Lower(attribute);
    return (t == L"link" && a == L"href") || (t == L"script" && a == L"src");
}

} // namespace

// Lays out each element as a node with its start tag first, then the elements inside it and its
// end tag last. The start tag holds the name and the attributes, an attribute its name, its value
// and an include if the value names a linked file. Ranks count the levels from 1 at the top.
void CStructureModel::BuildHtmlSemantic(const std::wstring &language, CSemanticTree &tree)
{
    const SMarkup &markup = Markup(language);
    std::vector<int> nodes(markup.tags.size(), tree.Root());
    std::vector<int> ranks(markup.tags.size(), 0);
    for (size_t i = 0; i < markup.tags.size(); ++i) {
        const STagRecord &tag = markup.tags[i];
        const SElementInfo &info = markup.elements[i];
        if (info.kind == STN_EMPTY)
            continue;
        const int parent = info.parent < 0 ? tree.Root() : nodes[size_t(info.parent)];
        const int rank = info.parent < 0 ? 1 : ranks[size_t(info.parent)] + 1;
        if (info.kind == STN_CLOSING_TAG) {
            // MatchElements made the closed element this tag's parent, and nothing is put into
            // that element afterwards, so the end tag is its last child.
            tree.Add(parent, Item(STN_CLOSING_TAG, tag.name, tag.start, tag.end, rank));
            continue;
        }
        const int element = tree.Add(parent, Item(info.kind, tag.name, tag.start, info.end, rank));
        nodes[i] = element;
        ranks[i] = rank;
        // A stray end tag has neither a name item nor attributes below it.
        if (info.kind == STN_NON_OPENED_TAG)
            continue;
        // An incomplete start tag is the element itself; a complete one is its first child.
        int open = element;
        int inner = rank + 1;
        if (info.kind != STN_OPEN_TAG_NOTCOMPLETE) {
            open = tree.Add(element, Item(STN_OPEN_TAG, tag.name, tag.start, tag.end, rank + 1));
            inner = rank + 2;
        }
        tree.Add(open, Item(STN_OPEN_TAG_NAME, tag.name, tag.nameStart, tag.nameEnd, inner));
        for (const STagAttribute &attribute : tag.attributes) {
            // An attribute reaches to the end of its value, or of its name when it has none.
            const CTextPoint end = attribute.hasValue ? attribute.valueEnd : attribute.nameEnd;
            const int attr = tree.Add(open, Item(STN_TAG_ATTR, attribute.name, attribute.nameStart, end, inner));
            tree.Add(attr, Item(STN_TAG_ATTR_NAME, attribute.name, attribute.nameStart, attribute.nameEnd, inner + 1));
            if (!attribute.hasValue)
                continue;
            tree.Add(attr, Item(STN_TAG_ATTR_VALUE, attribute.value, attribute.valueStart, attribute.valueEnd, inner + 1));
            // The include repeats the value's text and range as a sibling, so that linked files
            // can be found by kind alone.
            if (IsIncludeAttribute(tag.name, attribute.name) && !attribute.value.empty())
                tree.Add(attr, Item(STN_INCLUDE, attribute.value, attribute.valueStart, attribute.valueEnd, inner + 1));
        }
    }
}

// --- Style sheets -------------------------------------------------------------------------

void CStructureModel::BuildCssSemantic(const std::wstring &language, CSemanticTree &tree) const
{
    // The style sheet's code as one text in which comments are blanks and strings are
    // opaque: braces, semicolons and colons only count outside them.
    const std::vector<SRegion> &regions = View().Regions();
    const std::wstring &text = View().Text();
    // As long as the text itself, so an offset found in the one holds in the other. Whatever is
    // not copied in, such as comments and regions of other languages, stays blank.
    std::wstring code(text.size(), L' ');
    std::vector<bool> inString;
    // The bounds start crossed over, so a text without a region of this language is recognised
    // below as empty.
    size_t first = text.size();
    size_t last = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        if (LanguageOf(i) != language)
            continue;
        const std::wstring name = regions[i].m_pKind->GetName();
        if (name == L"Comment")
            continue;
        const size_t from = View().Offset(regions[i].m_ptStart);
        const size_t to = View().Offset(regions[i].m_ptEnd);
        first = std::min(first, from);
        last = std::max(last, to);
        const bool string = name == L"String";
        // A string "a;b" with its quotes becomes five x, and the semicolon in it ends no
        // declaration.
        for (size_t k = from; k < to; ++k)
            code[k] = string ? (IsBlank(text[k]) ? L' ' : L'x') : (text[k] == L'\n' ? L' ' : text[k]);
    }
    if (first >= last)
        return;
    for (size_t k = first; k < last; ++k) {
        if (text[k] == L'\n' && code[k] == L' ')
            code[k] = L'\n';
    }

    // The rule and the block opened by one brace, as node indexes. Both get their real end when
    // the brace closes.
    struct SOpen
    {
        int rule;
        int block;
    };
    std::vector<SOpen> stack;
    // Offset of the first character of the statement being read that is not blank, npos between
    // statements.
    size_t statement = std::wstring::npos;
    auto parentNode = [&]() { return stack.empty() ? tree.Root() : stack.back().block; };
    auto rankOf = [&](int node) { return node == tree.Root() ? 0 : tree[node].m_nRank; };
    // Taken from the real text and not from the masked one, so strings and comments inside a range
    // appear in the item as written.
    auto textOf = [&](size_t from, size_t to) { return text.substr(from, to - from); };
    // Makes the items of one statement without a block, under the innermost open block or at the
    // top level. Blanks alone make none.
    auto declaration = [&](size_t from, size_t to) {
        size_t a = from;
        size_t b = to;
        if (!Trim(code, a, b))
            return;
        const int parent = parentNode();
        const int rank = rankOf(parent) + 1;
        // The first colon divides the statement: in "background: url(x:y)" the property is
        // background and the value url(x:y), its own colon included.
        const size_t colon = code.find(L':', a);
        if (colon == std::wstring::npos || colon >= b) {
            // A statement without a block (an at-rule such as @import).
            if (code[a] == L'@')
                tree.Add(parent, Item(CSS_RULE, textOf(a, b), View().Point(a), View().Point(b), rank));
            return;
        }
        const int decl
            = tree.Add(parent, Item(CSS_DECLARATION, textOf(a, b), View().Point(a), View().Point(b), rank));
        size_t n1 = a;
        size_t n2 = colon;
        if (Trim(code, n1, n2))
            tree.Add(decl, Item(CSS_PROPERTY, textOf(n1, n2), View().Point(n1), View().Point(n2), rank + 1));
        // Without a value, as in "color:", the declaration has only its property below it.
        size_t v1 = colon + 1;
        size_t v2 = b;
        if (Trim(code, v1, v2))
            tree.Add(decl, Item(CSS_VALUE, textOf(v1, v2), View().Point(v1), View().Point(v2), rank + 1));
    };

    for (size_t k = first; k < last; ++k) {
        const wchar_t c = code[k];
        if (c == L'{') {
            // A brace without anything before it gives an empty range, hence a rule without a
            // selector.
            size_t a = statement == std::wstring::npos ? k : statement;
            size_t b = k;
            Trim(code, a, b);
            const int parent = parentNode();
            const int rank = rankOf(parent) + 1;
            const bool atRule = a < b && code[a] == L'@';
            // The end after the brace is provisional; the closing brace, or the end of the text,
            // moves it on.
            SSemanticItem rule = Item(CSS_RULE, textOf(a, b), View().Point(a), View().Point(k + 1), rank);
            if (!atRule)
                rule.m_pRegion = CssRuleRegion();
            const int ruleNode = tree.Add(parent, rule);
            if (!atRule && a < b) {
                const int selector = tree.Add(
                    ruleNode, Item(CSS_SELECTOR, textOf(a, b), View().Point(a), View().Point(b), rank + 1));
                size_t part = a;
                // Runs up to b itself so that the last part is added as well. For "h1, h2" the
                // comma at 2 gives "h1", and s = 6 gives the range [3, 6), trimmed to "h2".
                for (size_t s = a; s <= b; ++s) {
                    if (s < b && code[s] != L',')
                        continue;
                    size_t p1 = part;
                    size_t p2 = s;
                    if (Trim(code, p1, p2))
                        tree.Add(selector, Item(CSS_SELECTOR_TEXT, textOf(p1, p2), View().Point(p1), View().Point(p2),
                                                rank + 2));
                    // The next part begins after the comma, and blanks there are trimmed away when
                    // it is added.
                    part = s + 1;
                }
            }
            const int block
                = tree.Add(ruleNode, Item(CSS_BLOCK, std::wstring(), View().Point(k), View().Point(k + 1), rank + 1));
            stack.push_back({ruleNode, block});
            statement = std::wstring::npos;
        } else if (c == L'}') {
            // The last declaration of a block needs no semicolon; the brace ends it.
            if (statement != std::wstring::npos)
                declaration(statement, k);
            statement = std::wstring::npos;
            // A closing brace without an open block is passed over.
            if (stack.empty())
                continue;
            tree[stack.back().block].m_ptEnd = View().Point(k + 1);
            tree[stack.back().rule].m_ptEnd = View().Point(k + 1);
            stack.pop_back();
        } else if (c == L';') {
            if (statement != std::wstring::npos)
                declaration(statement, k);
            statement = std::wstring::npos;
        } else if (!IsBlank(c) && statement == std::wstring::npos) {
            statement = k;
        }
    }
    // Text that ends in the middle of a statement still gives its declaration, up to the last
    // offset of the language.
    if (statement != std::wstring::npos)
        declaration(statement, last);
    // Rules the text ends in run to its end.
    for (const SOpen &open : stack) {
        tree[open.block].m_ptEnd = View().Point(last);
        tree[open.rule].m_ptEnd = View().Point(last);
    }
}

// --- Region trees -------------------------------------------------------------------------

const CRegionTree *CStructureModel::Regions(const std::wstring &language)
{
    auto found = m_regions.find(language);
    if (found != m_regions.end())
        return found->second.get();
    std::unique_ptr<CRegionTree> tree;
    if (HasLanguage(language) && (IsMarkup(language) || IsStyleSheet(language))) {
        tree = std::make_unique<CRegionTree>();
        if (IsMarkup(language))
            BuildHtmlRegions(language, *tree);
        else
            BuildStyleRegions(language, *tree);
    }
    return (m_regions[language] = std::move(tree)).get();
}

void CStructureModel::BuildHtmlRegions(const std::wstring &language, CRegionTree &tree)
{
    // Start tags all become children of the root in text order, with their attribute names below
    // them. How the elements nest is not shown in this tree; end tags and special tags are left
    // out.
    for (const STagRecord &tag : Markup(language).tags) {
        if (tag.closing || tag.IsSpecial())
            continue;
        SRegionNode name;
        name.m_sText = tag.name;
        name.m_ptStart = tag.nameStart;
        name.m_ptEnd = tag.nameEnd;
        name.m_nKind = RegionTagName;
        name.m_pRegion = tag.nameKind;
        const int node = tree.Add(tree.Root(), name);
        for (const STagAttribute &attribute : tag.attributes) {
            SRegionNode child;
            child.m_sText = attribute.name;
            child.m_ptStart = attribute.nameStart;
            child.m_ptEnd = attribute.nameEnd;
            child.m_nKind = RegionAttributeName;
            tree.Add(node, child);
        }
    }
}

void CStructureModel::BuildStyleRegions(const std::wstring &language, CRegionTree &tree)
{
    // The names inside a rule's block, and the pseudo-states and sub-controls after a
    // type selector, are children of the last type selector (class name in QSS) of the
    // rule's selector, the element the rule styles; names of rules without one stay at
    // the rule's level. In pre-order the tree is the text's order.
    struct SBlock
    {
        // The range from one brace to the other, taken from the semantic tree. Its pre-order lists
        // the blocks by their start, which the single forward pass below requires.
        CTextPoint start;
        CTextPoint end;
    };
    std::vector<SBlock> blocks;
    if (const CSemanticTree *items = Semantic(language)) {
        for (int i = items->Next(items->Root()); i != CSemanticTree::npos; i = items->Next(i)) {
            if ((*items)[i].m_nKind == CSS_BLOCK)
                blocks.push_back({(*items)[i].m_ptStart, (*items)[i].m_ptEnd});
        }
    }
    ISynRegion *selectorTag = CStatesRegistry::Get().GetCssKind(IStatesRegistry::SelectorTag);
    struct SOpen
    {
        CTextPoint end;
        // The node that the names inside the block become children of.
        int owner;
    };
    std::vector<SOpen> open;
    size_t nextBlock = 0;
    // The last type selector since a block was entered or left; npos when there is none.
    int lastTag = CRegionTree::npos;
    const std::vector<SRegion> &regions = View().Regions();
    for (size_t i = 0; i < regions.size(); ++i) {
        const SRegion &region = regions[i];
        if (LanguageOf(i) != language || !IsStyleKind(region.m_pKind))
            continue;
        const CTextPoint at = region.m_ptStart;
        // Leaves the blocks that ended at or before this region. A type selector read inside one
        // must not own what follows it, so it is forgotten.
        while (!open.empty() && !(at < open.back().end)) {
            open.pop_back();
            lastTag = CRegionTree::npos;
        }
        // Enters the blocks that began before this region, outer ones first. One already over,
        // such as an empty rule's, is counted as passed but not opened.
        while (nextBlock < blocks.size() && blocks[nextBlock].start < at) {
            const SBlock &block = blocks[nextBlock++];
            if (at < block.end) {
                // For "QLabel:hover { color: red; }" the selector QLabel goes under the root,
                // hover under QLabel as the last type selector, and on entering the block QLabel
                // becomes its owner, so color is added there too. Without a type selector, the
                // owner is that of the surrounding block, or the root.
                const int owner = lastTag != CRegionTree::npos ? lastTag
                                  : open.empty()               ? tree.Root()
                                                               : open.back().owner;
                open.push_back({block.end, owner});
            }
            lastTag = CRegionTree::npos;
        }
        SRegionNode node;
        node.m_sText = View().Text(region.m_ptStart, region.m_ptEnd);
        node.m_ptStart = region.m_ptStart;
        node.m_ptEnd = region.m_ptEnd;
        node.m_pRegion = region.m_pKind;
        const int owner = open.empty() ? tree.Root() : open.back().owner;
        // Pseudo-states and sub-controls after a type selector qualify it.
        const int parent = region.m_pKind != selectorTag && lastTag != CRegionTree::npos ? lastTag : owner;
        const int added = tree.Add(parent, node);
        if (region.m_pKind == selectorTag)
            lastTag = added;
    }
}

} // namespace SyntaxParser
} // namespace TE
