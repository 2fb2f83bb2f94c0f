#include "Lib/GRBase/RegionMaker.h"

#include "Lib/GRBase/GRBaseTypes.h"
#include "Lib/GRBase/IStateRegionHandler.h"
#include "Lib/GRBase/Token.h"

namespace TE {
namespace SyntaxParser {

namespace {

constexpr char kCloseAssert[] = "(!pReg || !m_pRegion) && (!pTempReg || !m_pTempRegion)";
constexpr int kCloseAssertLine = 110;

} // namespace

CRegionMaker::CRegionMaker(IStateRegionHandler *sink, bool startAtSpace)
    : m_pSink(sink)
    , m_bStartAtSpace(startAtSpace)
{}

CRegionMaker::~CRegionMaker() = default;

void CRegionMaker::Append(std::unique_ptr<SRegion> &region, const CToken &token)
{
    const CTextPoint end = token.GetEndPos();
    if (!region) {
        const CTextPoint start = m_bStartAtSpace ? token.m_ptSpaceStart : token.m_ptStart;
        region = std::make_unique<SRegion>(start, start, nullptr, 0);
        m_ptRegionStart = start;
    }
    region->m_ptEnd = end;
    m_ptLastEnd = end;
}

void CRegionMaker::AppendToken(const CToken &token)
{
    Append(m_pRegion, token);
}

void CRegionMaker::AppendTempToken(const CToken &token)
{
    Append(m_pTempRegion, token);
}

void CRegionMaker::HandOver(const SRegion &region)
{
    if (m_pSink)
        m_pSink->OnRegion(region);
}

void CRegionMaker::ReachEnd(const CTextPoint &end)
{
    if (m_ptLastEnd < end)
        m_ptLastEnd = end;
}

void CRegionMaker::CloseRegions(ISynRegion *kind, ISynRegion *tempKind, int context)
{
    if (kind && m_pRegion) {
        // Taken off first: a sink that appends while handling sees no open region.
        const std::unique_ptr<SRegion> region = std::move(m_pRegion);
        region->m_pKind = kind;
        region->m_nContext = context;
        ReachEnd(region->m_ptEnd);
        HandOver(*region);
    }
    if (tempKind && m_pTempRegion) {
        const std::unique_ptr<SRegion> region = std::move(m_pTempRegion);
        region->m_pKind = tempKind;
        region->m_nContext = context;
        HandOver(*region);
        ReachEnd(region->m_ptEnd);
    }
    if ((kind && m_pRegion) || (tempKind && m_pTempRegion))
        throw Base::CCriticalError(kCloseAssert, kCloseAssertLine, kRegionMakerSource);
}

void CRegionMaker::SetRegion(ISynRegion *kind, ISynRegion *copyKind, int context)
{
    if (!kind || !m_pRegion)
        return;
    const std::unique_ptr<SRegion> region = std::move(m_pRegion);
    region->m_pKind = kind;
    region->m_nContext = context;
    ReachEnd(region->m_ptEnd);
    HandOver(*region);
    if (copyKind)
        HandOver(SRegion(region->m_ptStart, region->m_ptEnd, copyKind, 0));
}

void CRegionMaker::SlideOrMerge(int shift)
{
    if (!m_pRegion && !m_pTempRegion)
        return;
    if (!m_pRegion) {
        const CTextPoint start = m_pTempRegion->m_ptStart;
        m_pRegion = std::make_unique<SRegion>(start, start, nullptr, 0);
    }
    if (!m_pTempRegion) {
        const CTextPoint end = m_pRegion->m_ptEnd;
        m_pTempRegion = std::make_unique<SRegion>(end, end, nullptr, 0);
    }
    if (shift != 0) {
        m_pTempRegion->m_ptStart.x += shift;
        // Slid past its own end (a repeated element that was never appended): the
        // held part is empty until the next element arrives.
        if (m_pTempRegion->m_ptEnd < m_pTempRegion->m_ptStart)
            m_pTempRegion->m_ptEnd = m_pTempRegion->m_ptStart;
        m_pRegion->m_ptEnd = m_pTempRegion->m_ptStart;
        return;
    }
    m_pRegion->m_ptEnd = m_pTempRegion->m_ptEnd;
    m_pTempRegion.reset();
}

void CRegionMaker::Reset(const SRegion *range)
{
    m_pRegion.reset();
    m_pTempRegion.reset();
    if (range) {
        m_ptRegionStart = range->m_ptStart;
        m_ptLastEnd = range->m_ptEnd;
    } else {
        m_ptRegionStart = CTextPoint();
        m_ptLastEnd = CTextPoint();
    }
}

} // namespace SyntaxParser
} // namespace TE
