#pragma once
// Grows the regions that rules build token by token and hands each closed region to
// the sink. One region maker per parser; it belongs to the parser.

#include "Lib/GRBase/IStateRegionHandler.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/Token.h"


namespace TE {
namespace SyntaxParser {

class ISynRegion;

class CRegionMaker
{
public:
    // With startAtSpace a new region starts where the white space before its first
    // token starts; otherwise where the token's text starts. A null sink drops closed
    // regions.
    explicit CRegionMaker(IStateRegionHandler *sink = nullptr, bool startAtSpace = false);
    ~CRegionMaker();
    CRegionMaker(const CRegionMaker &) = delete;
    CRegionMaker &operator=(const CRegionMaker &) = delete;

    // Inline: the lexing appends every token.
    void AppendToken(const CToken &token) { Append(m_region, token); }
    void AppendTempToken(const CToken &token) { Append(m_temp, token); }
    // The open current region grows to end, as by a token that ends there.
    void ExtendRegion(const CTextPoint &end)
    {
        m_region.region.m_ptEnd = end;
        m_ptLastEnd = end;
    }
    // Hands over the current region as kind and the temporary one as tempKind; a null
    // kind leaves its region open for later tokens.
    void CloseRegions(ISynRegion *kind, ISynRegion *tempKind, int context)
    {
        // Inline for the usual case, the current region alone: a region closes every
        // few tokens.
        if (tempKind || !kind || !m_region.open) {
            CloseBoth(kind, tempKind, context);
            return;
        }
        CloseCurrent(kind, context);
        if (m_region.open)
            ThrowStillOpen();
    }
    // AppendToken then CloseRegions(kind, nullptr, 0); with no current region open the
    // token goes out as a region of its own without one growing first.
    void HandOverToken(const CToken &token, ISynRegion *kind)
    {
        if (m_region.open || !kind) {
            AppendToken(token);
            CloseRegions(kind, nullptr, 0);
            return;
        }
        const CTextPoint start = m_bStartAtSpace ? token.m_ptSpaceStart : token.m_ptStart;
        const CTextPoint end = token.GetEndPos();
        m_ptRegionStart = start;
        m_ptLastEnd = end;
        HandOver(SRegion(start, end, kind, 0));
        if (m_region.open)
            ThrowStillOpen();
    }
    // Hands over the current region as kind and, with copyKind, a copy over the same
    // range (context 0). The temporary region stays.
    void SetRegion(ISynRegion *kind, ISynRegion *copyKind, int context);
    // shift > 0: the temporary region's start moves right and the current region grows
    // to it; 0: the temporary region merges into the current one.
    void SlideOrMerge(int shift);
    // Drops the open regions unseen; positions restart at the range (or at (0, 0)).
    void Reset(const SRegion *range);

    void SetSink(IStateRegionHandler *sink) { m_pSink = sink; }
    IStateRegionHandler *GetSink() const { return m_pSink; }
    void SetStartAtSpace(bool startAtSpace) { m_bStartAtSpace = startAtSpace; }
    bool IsStartAtSpace() const { return m_bStartAtSpace; }
    const SRegion *GetRegion() const { return m_region.open ? &m_region.region : nullptr; }
    const SRegion *GetTempRegion() const { return m_temp.open ? &m_temp.region : nullptr; }
    CTextPoint GetLastEnd() const { return m_ptLastEnd; }
    CTextPoint GetRegionStart() const { return m_ptRegionStart; }

private:
    // A region held in place: one opens for almost every token run, too often for the heap.
    struct SOpenRegion
    {
        SRegion region;
        bool open = false;
    };

    void Append(SOpenRegion &region, const CToken &token)
    {
        const CTextPoint end = token.GetEndPos();
        if (!region.open) {
            const CTextPoint start = m_bStartAtSpace ? token.m_ptSpaceStart : token.m_ptStart;
            region.region = SRegion(start, start, nullptr, 0);
            region.open = true;
            m_ptRegionStart = start;
        }
        region.region.m_ptEnd = end;
        m_ptLastEnd = end;
    }
    void HandOver(const SRegion &region)
    {
        if (m_pSink)
            m_pSink->OnRegion(region);
    }
    void ReachEnd(const CTextPoint &end)
    {
        if (m_ptLastEnd < end)
            m_ptLastEnd = end;
    }
    // Hands over the open current region as kind.
    void CloseCurrent(ISynRegion *kind, int context)
    {
        // Taken off first: a sink that appends while handling sees no open region.
        SRegion region = m_region.region;
        m_region.open = false;
        region.m_pKind = kind;
        region.m_nContext = context;
        ReachEnd(region.m_ptEnd);
        HandOver(region);
    }
    void CloseBoth(ISynRegion *kind, ISynRegion *tempKind, int context);
    [[noreturn]] static void ThrowStillOpen();

    IStateRegionHandler *m_pSink;
    SOpenRegion m_region;
    SOpenRegion m_temp;
    CTextPoint m_ptLastEnd;
    CTextPoint m_ptRegionStart;
    bool m_bStartAtSpace;
};

} // namespace SyntaxParser
} // namespace TE
