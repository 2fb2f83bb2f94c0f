/*
 * Keeps the Twig code areas of one document in step with its text. Begin decides for each change:
 * plain word typing only shifts the areas, while other changes clear them and let OnRegion rebuild
 * them from the regions of the pass. End then publishes the result. OnRegion extends the last area
 * in the list, so it relies on regions arriving in text order. The parser is given a plain pointer
 * to this handler, which is why the destructor takes it back.
 */
#include "TwigSemanticParser.h"

#include "TwigRegions.h"

#include "Interface/IGRStructure.h"
#include "Lib/GRBase/IParser.h"

#include <algorithm>

namespace TE {
namespace Twig {

using namespace SyntaxParser;
using Base::CTextPoint;

namespace {

// A line feed is not in the set, so an insertion that passes stays within one line. Letters beyond
// ASCII fail the test and lead to a full pass.
bool IsWordText(const std::wstring &text)
{
    if (text.empty())
        return false;
    for (wchar_t c : text) {
        const bool word = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_'
                          || c == L' ' || c == L'\t';
        if (!word)
            return false;
    }
    return true;
}

bool IsDelimiter(const std::wstring &text)
{
    return !text.empty() && std::wstring(L"{}%#").find(text.front()) != std::wstring::npos;
}

} // namespace

bool CTwigSemanticParser::TouchesDelimiter(const SDocChange &change) const
{
    // Without a reader the neighbours cannot be seen, so the answer is the one that forces a
    // rebuild.
    if (!m_pReader)
        return true;
    try {
        const CTextPoint from = change.m_ptFirst;
        const CTextPoint to = change.m_ptSecond;
        // Typing "a" at column 5 between the braces of "{{" fills columns 5 to 6, so the
        // characters at columns 4 and 6 are read. Both are "{", and the areas are rebuilt. At
        // column 0 nothing stands before the insertion on its line, so no pair was split.
        if (from.x == 0 || !IsDelimiter(m_pReader->GetText(CTextPoint(from.x - 1, from.y), from)))
            return false;
        return IsDelimiter(m_pReader->GetText(to, CTextPoint(to.x + 1, to.y)));
    } catch (const CCriticalError &) {
        // At the text's end: nothing follows.
        return false;
    }
}

CTwigSemanticParser::CTwigSemanticParser(CTwigRegionSet &regions)
    : m_regions(regions)
{
    m_codeArea.SetName(L"_");
    m_codeArea.SetStyleSource(regions.At(ETwig::CodeArea));
}

CTwigSemanticParser::~CTwigSemanticParser()
{
    // The parser may be gone already; the weak pointer then gives null and there is nothing to
    // unregister from.
    if (const boost::shared_ptr<IParser> parser = m_pParser.lock())
        parser->RemoveRegionHandler(this);
    m_nAlive = Base::IBase::Dead;
}

void CTwigSemanticParser::AttachTo(const boost::shared_ptr<IParser> &parser)
{
    if (parser && parser != m_pParser.lock()) {
        parser->AddRegionHandler(this);
        m_pParser = parser;
    }
}

bool CTwigSemanticParser::Begin(const SDocChange &change, const boost::shared_ptr<IReader> &reader)
{
    if (reader)
        m_pReader = reader;
    if (change.m_nKind == SDocChange::Insertion && IsWordText(change.m_sText) && !TouchesDelimiter(change)) {
        Shift(change);
        return false;
    }
    // Any other change: the pass brings every region again.
    m_codeArea.Clear();
    m_nOpen = 0;
    return true;
}

void CTwigSemanticParser::Shift(const SDocChange &change)
{
    const bool deletion = change.m_nKind == SDocChange::Deletion;
    const CTextPoint from = change.m_ptFirst;
    const CTextPoint to = change.m_ptSecond;
    std::vector<CCodeArea::SRange> &areas = m_codeArea.m_aRanges;
    if (deletion) {
        // Strict on both sides: an area that ends exactly where the deletion starts, or starts
        // exactly where it ends, is kept.
        auto inside = [&](const CTextPoint &p) { return from < p && p < to; };
        areas.erase(std::remove_if(areas.begin(), areas.end(),
                                   [&](const CCodeArea::SRange &area) {
                                       return inside(area.m_ptStart) || inside(area.m_ptEnd);
                                   }),
                    areas.end());
    }
    int lines = to.y - from.y;
    int columns = to.x - from.x;
    if (deletion) {
        lines = -lines;
        columns = -columns;
    }
    // Areas still hold positions in the old text, so a deletion moves what lies behind its end and
    // an insertion what lies behind its start.
    const CTextPoint ref = deletion ? to : from;
    auto move = [&](CTextPoint &p) {
        if (p.y == ref.y)
            p.x += columns;
        p.y += lines;
    };
    for (CCodeArea::SRange &area : areas) {
        // Without a change of lines only the edit's own line moves: once an area starts
        // below it, nothing after it can move. (An area that starts on the edit's line
        // and ends below still has its start moved.)
        if (lines == 0 && area.m_ptStart.y > ref.y)
            break;
        // The two comparisons differ at equality: a start exactly at the reference point stays, an
        // end exactly there moves.
        if (ref < area.m_ptStart)
            move(area.m_ptStart);
        if (!(area.m_ptEnd < ref))
            move(area.m_ptEnd);
    }
}

void CTwigSemanticParser::End()
{
    if (m_pDocument && m_pDocument->m_nValid == Base::IBase::Alive) {
        if (ILanguageKeeper *languages = m_pDocument->GetLanguageRanges())
            languages->PublishCodeArea(L"Twig", &m_codeArea);
    }
}

int CTwigSemanticParser::OnRegion(const SRegion &region)
{
    // While an area is open, each region extends it whatever its kind, so a second TagStart does
    // not begin another area. If no TagEnd follows, the area reaches to the last region delivered
    // and is not marked closed.
    if (m_nOpen && !m_codeArea.m_aRanges.empty()) {
        CCodeArea::SRange &last = m_codeArea.m_aRanges.back();
        last.m_ptEnd = region.m_ptEnd;
        if (region.m_pKind == m_regions.At(ETwig::TagEnd)) {
            last.m_nClosed = 1;
            m_nOpen = 0;
        }
    } else if (region.m_pKind == m_regions.At(ETwig::TagStart)) {
        m_nOpen = 1;
        CCodeArea::SRange area;
        area.m_ptStart = region.m_ptStart;
        area.m_ptEnd = region.m_ptEnd;
        m_codeArea.m_aRanges.push_back(area);
    }
    return 0;
}

} // namespace Twig
} // namespace TE
