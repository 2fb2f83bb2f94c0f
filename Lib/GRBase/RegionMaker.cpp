/*
 * Closes, copies and shifts the two pending regions, the current one and the temporary one. The
 * inline CloseRegions comes to CloseBoth when a temporary kind is given, the kind is null or no
 * current region is open. The current region goes to the sink before the temporary one.
 * SlideOrMerge moves the border between the two without handing anything over.
 */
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

void CRegionMaker::ThrowStillOpen()
{
    throw Base::CCriticalError(kCloseAssert, kCloseAssertLine, kRegionMakerSource);
}

void CRegionMaker::CloseBoth(ISynRegion *kind, ISynRegion *tempKind, int context)
{
    if (kind && m_region.open)
        CloseCurrent(kind, context);
    if (tempKind && m_temp.open) {
        SRegion region = m_temp.region;
        m_temp.open = false;
        region.m_pKind = tempKind;
        region.m_nContext = context;
        HandOver(region);
        ReachEnd(region.m_ptEnd);
    }
    // Both were marked closed before their hand-over, so one is open here only if the sink
    // appended a token while handling a region.
    if ((kind && m_region.open) || (tempKind && m_temp.open))
        ThrowStillOpen();
}

void CRegionMaker::SetRegion(ISynRegion *kind, ISynRegion *copyKind, int context)
{
    if (!kind || !m_region.open)
        return;
    // Copied first, because a sink that appends during CloseCurrent would overwrite the range that
    // the second region needs.
    const SRegion region = m_region.region;
    CloseCurrent(kind, context);
    if (copyKind)
        HandOver(SRegion(region.m_ptStart, region.m_ptEnd, copyKind, 0));
}

void CRegionMaker::SlideOrMerge(int shift)
{
    if (!m_region.open && !m_temp.open)
        return;
    // The current region starts empty where the temporary one starts. A temporary region 5-8 with
    // shift 2 then gives current 5-7 and temporary 7-8; with shift 0 it gives current 5-8 and no
    // temporary one.
    if (!m_region.open) {
        const CTextPoint start = m_temp.region.m_ptStart;
        m_region.region = SRegion(start, start, nullptr, 0);
        m_region.open = true;
    }
    if (!m_temp.open) {
        const CTextPoint end = m_region.region.m_ptEnd;
        m_temp.region = SRegion(end, end, nullptr, 0);
        m_temp.open = true;
    }
    SRegion &temp = m_temp.region;
    if (shift != 0) {
        // Only x moves, so the shift counts columns within the line where the temporary region
        // starts.
        temp.m_ptStart.x += shift;
        // Slid past its own end (a repeated element that was never appended): the
        // held part is empty until the next element arrives.
        if (temp.m_ptEnd < temp.m_ptStart)
            temp.m_ptEnd = temp.m_ptStart;
        m_region.region.m_ptEnd = temp.m_ptStart;
        return;
    }
    m_region.region.m_ptEnd = temp.m_ptEnd;
    m_temp.open = false;
}

void CRegionMaker::Reset(const SRegion *range)
{
    m_region.open = false;
    m_temp.open = false;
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
