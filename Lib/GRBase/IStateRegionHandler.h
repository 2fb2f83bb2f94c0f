#pragma once
// Receivers of closed regions: the colouriser, semantic parsers and scanners. The
// parser calls them once per pass: Begin, OnRegion for every region, End, Complete.

#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/reader.h"

#include <boost/shared_ptr.hpp>

#include <climits>
#include <string>

namespace TE {
namespace SyntaxParser {

// The edit that started a pass.
struct SDocChange
{
    enum Kind : int { Insertion = 0, Deletion = 1, WholeDocument = 2 };

    CTextPoint m_ptFirst;
    CTextPoint m_ptSecond;
    // The inserted text; its first character is what handlers look at.
    std::wstring m_sText;
    int m_nKind = WholeDocument;
};

class IStateRegionHandler : public Base::IBase
{
public:
    static constexpr CTextPoint kBeforeAll = CTextPoint(-1, -1);
    static constexpr CTextPoint kAfterAll = CTextPoint(INT_MAX, INT_MAX);

    virtual void SetReader(const boost::shared_ptr<IReader> &reader) = 0;
    // True: the handler takes part in this pass and receives its regions.
    virtual bool Begin(const SDocChange &change, const boost::shared_ptr<IReader> &reader) = 0;
    virtual void End() = 0;
    virtual void Complete() = 0;
    // Always 0. The handler copies what it wants to keep.
    virtual int OnRegion(const SRegion &region) = 0;
    virtual std::wstring GetName() = 0;
    // The range of text the handler wants to see again after an edit.
    virtual CTextPoint GetFirstChanged() = 0;
    virtual CTextPoint GetLastChanged() = 0;
};

} // namespace SyntaxParser
} // namespace TE
