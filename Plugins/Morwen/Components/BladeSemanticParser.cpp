/*
 * Turns the regions of one whole-document pass into the ranges that hold Blade code and the set of
 * variable names used there. BeginPass empties the working data, OnRegion feeds it one region at a
 * time, and Complete ends the pass. Names gathered during a pass stay out of the published set
 * until Complete, so a reader sees the previous pass's names in the meantime.
 */
#include "BladeSemanticParser.h"

#include "BladeRegions.h"

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Lib/GRBase/SRegion.h"

#include <cwctype>

namespace TE {
namespace Morwen {

using SyntaxParser::SRegion;

CBladeSemanticParser::CBladeSemanticParser(CBladeRegionSet &regions)
    : CStateRegionHandlerBase(Name())
    , m_regions(regions)
{
    m_area.SetStyleSource(regions.At(EBlade::Area));
}

CBladeSemanticParser::~CBladeSemanticParser()
{
    m_nAlive = Base::IBase::Dead;
}

void CBladeSemanticParser::BeginPass()
{
    // Each pass reads the whole document: its areas are found again from the start.
    m_area.Clear();
    m_bInside = false;
    m_collected.clear();
    m_bActive = true;
}

int CBladeSemanticParser::OnRegion(const SRegion &region)
{
    if (!m_bActive)
        return 0;
    TrackCodeArea(region);
    if (region.m_pKind == m_regions.At(EBlade::Varname)) {
        std::wstring name = TextOf(region);
        size_t from = 0;
        size_t to = name.size();
        // Blanks go before the "$" is tested, so " $user " is stored as "user".
        while (from < to && std::iswspace(name[from]))
            ++from;
        while (to > from && std::iswspace(name[to - 1]))
            --to;
        name = name.substr(from, to - from);
        if (!name.empty() && name.front() == L'$')
            name.erase(0, 1);
        m_collected.insert(name);
    }
    return 0;
}

void CBladeSemanticParser::TrackCodeArea(const SRegion &region)
{
    // The open range grows with each region, so an echo not yet closed still covers the text up to
    // the last region seen. A closing region then pulls the end back to its own start.
    if (m_bInside && !m_area.m_aRanges.empty())
        m_area.m_aRanges.back().m_ptEnd = region.m_ptEnd;
    const SyntaxParser::ISynRegion *kind = region.m_pKind;
    if (kind == m_regions.At(EBlade::EchoOpen) || kind == m_regions.At(EBlade::DirectiveOpen)) {
        m_area.OpenRange(region.m_ptEnd, region.m_ptEnd);
        m_bInside = true;
    } else if (kind == m_regions.At(EBlade::EchoClose) || kind == m_regions.At(EBlade::DirectiveClose)) {
        if (m_bInside)
            m_area.CloseRange(region.m_ptStart);
        m_bInside = false;
    }
}

void CBladeSemanticParser::Complete()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    if (SyntaxParser::IGRDocument *document = GetDocument()) {
        if (SyntaxParser::ILanguageKeeper *keeper = document->GetLanguageKeeper())
            keeper->SetCodeArea(L"Blade", &m_area);
    }
    // Happens even when no document or keeper is there to take the area.
    m_published = m_collected;
}

} // namespace Morwen
} // namespace TE
