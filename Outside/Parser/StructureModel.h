#pragma once
// What one pass's regions say about a document's structure: bracket pairs, markup tags
// and elements, the style-sheet rules and the region trees. Built from a snapshot of
// the driver's text and regions; each tree is made the first time it is asked for.
// Nothing here recurses over the nesting, so any depth is safe.

#include "Interface/IGRSemanticTree.h"
#include "Outside/Parser/DocAreas.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/PhpTrees.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

// Pairs the i-th opening region kind with the i-th closing one in a language.
struct SBracketParser
{
    std::vector<ISynRegion *> open;
    std::vector<ISynRegion *> close;
    std::wstring language;
    std::wstring name;
};

// An attribute of a markup tag as written.
struct STagAttribute
{
    std::wstring name;
    Base::CTextPoint nameStart;
    Base::CTextPoint nameEnd;
    bool hasValue = false;
    // The value without its quotes.
    std::wstring value;
    // The value as written, quotes included.
    Base::CTextPoint valueStart;
    Base::CTextPoint valueEnd;
    bool valid = true;
};

// A markup tag as written: "<name attributes>", "</name>", "<name/>".
struct STagRecord
{
    std::wstring name;
    ISynRegion *nameKind = nullptr;
    Base::CTextPoint start;
    Base::CTextPoint end;
    Base::CTextPoint nameStart;
    Base::CTextPoint nameEnd;
    bool closing = false;
    bool selfClosing = false;
    // The ">" came.
    bool complete = false;
    std::vector<STagAttribute> attributes;

    // A declaration, processing instruction or comment-like tag: no element.
    bool IsSpecial() const { return name.empty() || name[0] == L'!' || name[0] == L'?'; }
};

// How a tag takes part in the elements of its language.
struct SElementInfo
{
    // STN_CLOSED, STN_TAG, STN_NON_CLOSING_TAG, STN_OPEN_TAG_NOTCOMPLETE for start tags;
    // STN_CLOSING_TAG for an end tag that closes its element, STN_NON_OPENED_TAG for
    // one without; STN_EMPTY for tags that make no element.
    int kind = STN_EMPTY;
    // The element the tag is in (an end tag: the element it closes); -1 at the top.
    int parent = -1;
    // Where the element ends: after its end tag, or after its start tag.
    Base::CTextPoint end;
    // A start tag's end tag; -1 when none.
    int closedBy = -1;
};

class CStructureModel
{
public:
    CStructureModel(const CParseDriver &driver, const std::vector<SBracketParser> &parsers);

    // Every region of the pass in document order; made the first time it is asked for
    // (what needs only some regions reads them from the driver).
    const CRegionView &View() const;
    // Drops the view (its copy of the text and of every region) while the driver still
    // holds the pass it was made of: it is made again from the driver when asked.
    void DropView();
    // The driver's revision the model was made at.
    uint64_t GetRevision() const { return m_nRevision; }
    const std::vector<SLanguageArea> &Areas() const { return m_aAreas; }
    bool HasLanguage(const std::wstring &language) const;
    std::wstring LanguageAt(const Base::CTextPoint &pos) const;

    // Null when the document has no text in the language.
    const CBracketTree *Brackets(const std::wstring &language);
    const CTagTree *Tags(const std::wstring &language);
    const CSemanticTree *Semantic(const std::wstring &language);
    // The items of that kind in the semantic tree, in its order. For a markup language
    // the linked files (STN_INCLUDE) are read from its tags, and kinds its tree never
    // holds (the style sheets' ones) answer nothing, without building the tree: a
    // document whose links and selectors are all that is asked never needs it.
    void SemanticItems(const std::wstring &language, int kind, std::vector<SSemanticItem> &list);
    const CRegionTree *Regions(const std::wstring &language);
    // The declarations of the language's code; null when it has no symbol tree.
    const CSymbolRecordTree *Symbols(const std::wstring &language);
    // The symbol records of a markup language: one record of kind 0 for the document
    // over the elements, tags, tag names, attributes and attribute values of its
    // semantic tree (kinds 1, 3, 5, 6, 7, 8, 9, 11; end tags, attribute names and linked
    // files are left out). Made once; null when the document has no text in it.
    std::shared_ptr<const CSymbolRecordTree> MarkupSymbols(const std::wstring &language);
    // The same records around a position, outermost first (the document's left out), as
    // SymbolChainAt walks them; read from the semantic tree, without making the records.
    std::vector<SEnclosingSymbol> MarkupSymbolsAt(const std::wstring &language,
                                                  const Base::CTextPoint &pos);
    // The calls and code blocks of the language's code; null when it has none.
    const SPhpTrees *PhpTrees(const std::wstring &language);
    // The tags of a markup language in text order and their part in the elements.
    const std::vector<STagRecord> &TagRecords(const std::wstring &language);
    const std::vector<SElementInfo> &Elements(const std::wstring &language);

    // The memory of a model's largest trees, handed to the model of the next pass to be
    // filled again instead of taken afresh from the system. A tree someone still holds
    // is never among them.
    struct SSpare
    {
        std::map<std::wstring, std::shared_ptr<CSymbolRecordTree>> records;
        std::map<std::wstring, std::unique_ptr<CSemanticTree>> semantic;
        // The tags of the model's pass, by markup language, and that pass's revision.
        std::map<std::wstring, std::vector<STagRecord>> tags;
        uint64_t revision = 0;
    };
    // How the text's regions changed since a pass: the lines first..last (of the text
    // now) were lexed again, the lines after them are the old ones moved by delta lines,
    // those before them the old ones as they were.
    struct SRelexed
    {
        int first = -1;
        int last = -1;
        int delta = 0;
    };
    // The spare's tags may be read on from, the regions having changed as relexed says
    // since the spare's pass.
    void SetRelexed(const SRelexed &relexed)
    {
        m_relexed = relexed;
        m_bRelexedKnown = true;
    }
    // What this model leaves when it is dropped.
    SSpare TakeSpare();
    void SetSpare(SSpare spare) { m_spare = std::move(spare); }

    // The region object of style rules in the CSS item tree.
    static ISynRegion *CssRuleRegion();
    static bool IsMarkup(const std::wstring &language) { return language == L"HTML" || language == L"XML"; }
    static bool IsStyleSheet(const std::wstring &language)
    {
        return language == L"CSS" || language == L"QSS" || language == L"SCSS" || language == L"LESS";
    }

private:
    struct SMarkup
    {
        std::vector<STagRecord> tags;
        std::vector<SElementInfo> elements;
    };

    // The language a region of View() belongs to.
    const std::wstring &LanguageOf(size_t region) const
    {
        View();
        return m_aLanguageNames[m_aLanguageOf[region]];
    }
    // The regions whose kind take takes, in document order, over the pass's text;
    // asked once a kind.
    CRegionView ViewOf(const std::function<bool(const ISynRegion *)> &take) const;
    // The same regions alone (their text read from the driver); the view's when it is
    // made.
    std::vector<SRegion> RegionsOf(const std::function<bool(const ISynRegion *)> &take) const;
    template<typename Take, typename Fn>
    void ForEachRegionOf(const Take &take, Fn &&fn) const
    {
        if (!m_pView) {
            m_driver.VisitOrderedRegions([&take](const ISynRegion *kind) { return kind && take(kind); }, fn, true);
            return;
        }
        // Read from the view once it is made: it holds the pass the model was made of.
        const ISynRegion *lastKind = nullptr;
        bool taken = false;
        for (const SRegion &region : m_pView->Regions()) {
            if (region.m_pKind != lastKind) {
                lastKind = region.m_pKind;
                taken = take(lastKind);
            }
            if (taken)
                fn(region);
        }
    }
    // A region's text, from the driver while it holds the pass, else from the view.
    std::wstring RegionText(const SRegion &region) const;
    // The language of a region of a kind the style-sheet languages share: the one of
    // the area it starts in. area is where the last such region was found; regions
    // are asked in document order.
    // Whether the driver still holds the pass the model was made of (or no view was made
    // that could stand in for it).
    bool DriverHoldsPass() const { return !m_pLines || m_driver.GetRevision() == m_nRevision; }
    // The pass's text: the driver's while it holds that pass, else the view's.
    int LineLength(int line) const;
    wchar_t CharAt(const Base::CTextPoint &pos) const;
    const std::wstring &SharedLanguageAt(const Base::CTextPoint &start, size_t &area, const std::wstring &group) const;
    SMarkup &Markup(const std::wstring &language);
    // Where the text ends.
    Base::CTextPoint TextEnd() const;
    // The end each item of the markup semantic tree has as a symbol record; null when the
    // document has no text in the language.
    const std::vector<Base::CTextPoint> *MarkupEnds(const std::wstring &language);
    void
    ReadTags(const std::wstring &language, SMarkup &markup, std::vector<STagRecord> *before) const;
    // Reads a pass's tags on from those of an earlier pass (before, whose regions changed
    // as m_relexed says): the tags that ended with their ">" before the first line lexed
    // again are kept, the regions from the end of the last of them on go to read (true
    // when a tag just ended and nothing is left open), until a tag ends, after the lines
    // lexed again, where one of before ended: the rest of before follows, moved with its
    // lines. False when the text ended first.
    bool ReadOn(std::vector<STagRecord> &before,
                std::vector<STagRecord> &tags,
                const std::function<bool(const ISynRegion *)> &take,
                const std::function<bool(const SRegion &)> &read) const;
    void MatchElements(const std::wstring &language, SMarkup &markup) const;
    void BuildBrackets(const std::wstring &language, CBracketTree &tree) const;
    void BuildParserBrackets(const SBracketParser &parser, CBracketTree &tree) const;
    void BuildTagTree(const std::wstring &language, CTagTree &tree);
    void BuildHtmlSemantic(const std::wstring &language, CSemanticTree &tree);
    void BuildCssSemantic(const std::wstring &language, CSemanticTree &tree) const;
    void BuildHtmlRegions(const std::wstring &language, CRegionTree &tree);
    void BuildStyleRegions(const std::wstring &language, CRegionTree &tree);

    const CParseDriver &m_driver;
    // The driver's revision the model was made at.
    uint64_t m_nRevision = 0;
    mutable std::shared_ptr<const CTextLines> m_pLines;
    mutable std::unique_ptr<CRegionView> m_pView;
    std::vector<SLanguageArea> m_aAreas;
    // The language of every region of the view, by its number in m_aLanguageNames.
    mutable std::vector<uint16_t> m_aLanguageOf;
    mutable std::vector<std::wstring> m_aLanguageNames;
    std::vector<SBracketParser> m_aParsers;
    std::map<std::wstring, std::unique_ptr<CBracketTree>> m_brackets;
    std::map<std::wstring, std::unique_ptr<CTagTree>> m_tags;
    std::map<std::wstring, std::unique_ptr<CSemanticTree>> m_semantic;
    std::map<std::wstring, std::unique_ptr<CRegionTree>> m_regions;
    std::map<std::wstring, std::unique_ptr<SMarkup>> m_markup;
    std::unique_ptr<CSymbolRecordTree> m_pPhpSymbols;
    std::map<std::wstring, std::shared_ptr<CSymbolRecordTree>> m_markupSymbols;
    SSpare m_spare;
    SRelexed m_relexed;
    bool m_bRelexedKnown = false;
    std::map<std::wstring, std::unique_ptr<std::vector<Base::CTextPoint>>> m_markupEnds;
    std::unique_ptr<SPhpTrees> m_pPhpTrees;
};

} // namespace SyntaxParser
} // namespace TE
