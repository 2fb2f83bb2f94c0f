#pragma once
// What a parsed document knows at a position, read from its regions: comments,
// string literals, CSS in style attributes and the lexer states there.

#include "Interface/IGRDocumentParts.h"
#include "Lib/GRBase/SRegion.h"

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CParseDriver;

// A driver's text with its line starts, as the driver stores it (a UTF-16 unit a
// wchar_t), so that offsets follow the columns.
class CTextLines
{
public:
    explicit CTextLines(const CParseDriver &driver);
    // Only the lines first..last (within the text), at their places: offsets count from
    // the first's start, points are the document's.
    CTextLines(const CParseDriver &driver, int first, int last);

    const std::wstring &Text() const { return m_sText; }
    size_t Offset(const Base::CTextPoint &pos) const;
    Base::CTextPoint Point(size_t offset) const;
    std::wstring Text(const Base::CTextPoint &start, const Base::CTextPoint &end) const;
    int LineCount() const { return m_nFirstLine + int(m_aLineStarts.size()); }

private:
    void FindLineStarts();

    int m_nFirstLine = 0;
    std::wstring m_sText;
    std::vector<size_t> m_aLineStarts;
};

// A driver's text and regions, sorted by start, with offsets and texts.
class CRegionView
{
public:
    // Every region with a kind that is not empty.
    explicit CRegionView(const CParseDriver &driver);
    // Those near the position: the stretch of them around it that holds at least
    // kNearRegions before it and as many after it (or reaches the text's ends), over the
    // lines they span. What the questions below ask of a position is answered from
    // there as from every region, in the time the stretch takes.
    CRegionView(const CParseDriver &driver, const Base::CTextPoint &pos);
    static constexpr size_t kNearRegions = 4200;
    // Some of them (sorted by start) over the text.
    CRegionView(std::shared_ptr<const CTextLines> text, std::vector<SRegion> regions);

    const std::vector<SRegion> &Regions() const { return m_aRegions; }
    size_t Offset(const Base::CTextPoint &pos) const { return m_pText->Offset(pos); }
    Base::CTextPoint Point(size_t offset) const { return m_pText->Point(offset); }
    std::wstring Text(const Base::CTextPoint &start, const Base::CTextPoint &end) const
    {
        return m_pText->Text(start, end);
    }
    const std::wstring &Text() const { return m_pText->Text(); }
    // The index of the last region starting at or before the position; -1 when none.
    int LastStartingAt(const Base::CTextPoint &pos) const;

private:
    std::shared_ptr<const CTextLines> m_pText;
    std::vector<SRegion> m_aRegions;
};

// Language-independent answers over a region view.
namespace DocAreas {

bool IsComment(const ISynRegion *kind);
bool IsInComment(const CRegionView &view, const Base::CTextPoint &pos);
// The string literal at the position in one language ("PHP", "JS", "TS", ...), or in
// any when language is empty.
SStringArea StringAreaAt(const CRegionView &view, const Base::CTextPoint &pos, const std::wstring &language);
bool InStyleAttribute(const CRegionView &view, const Base::CTextPoint &pos);
std::vector<SLexerState> StateStack(const CRegionView &view, const std::wstring &language, const Base::CTextPoint &pos);
std::wstring WordChars(const std::wstring &language);

} // namespace DocAreas

// Adds the components every parsed document has to its storage.
void AddAreaComponents(IGRDocument &document);

} // namespace SyntaxParser
} // namespace TE
