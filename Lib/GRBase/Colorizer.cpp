/*
 * Listens to a parser as a region handler and turns each region that has a kind into colours and a
 * font style on the target. Begin clears the span of touched lines, OnRegion paints at once and
 * extends that span, and End asks for one redraw of the whole span. Complete refreshes the view,
 * whatever was painted.
 */
#include "Lib/GRBase/Colorizer.h"

#include "Interface/IEditorBuffer.h"
#include "Lib/GRBase/ColorTarget.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/ISynRegion.h"

#include <cstdint>

namespace TE {
namespace SyntaxParser {

namespace {

const wchar_t kName[] = L"CColorizer";

} // namespace

CColorizer::CColorizer(const boost::shared_ptr<IParser> &parser,
                       SDK::IStandartDocument *document)
    : CColorizer(parser, std::make_unique<CDocumentColorTarget>(document))
{}

CColorizer::CColorizer(const boost::shared_ptr<IParser> &parser,
                       std::unique_ptr<IColorTarget> target)
    : m_pParser(parser)
    , m_pTarget(std::move(target))
{
    if (m_pParser)
        m_pParser->AddRegionHandler(this);
}

CColorizer::~CColorizer()
{
    // The parser was given a plain pointer to this object, so it must drop it before the object
    // goes.
    if (m_pParser)
        m_pParser->RemoveRegionHandler(this);
    m_pParser.reset();
    m_nAlive = Base::IBase::Dead;
}

void CColorizer::SetReader(const boost::shared_ptr<IReader> &)
{}

bool CColorizer::Begin(const SDocChange &, const boost::shared_ptr<IReader> &)
{
    m_nFirstChanged = -1;
    m_nLastChanged = -1;
    return true;
}

void CColorizer::End()
{
    // A pass without regions leaves both at -1 and redraws nothing.
    if (m_pTarget && 0 <= m_nFirstChanged && m_nFirstChanged <= m_nLastChanged)
        m_pTarget->RedrawLines(m_nFirstChanged, m_nLastChanged);
}

void CColorizer::Complete()
{
    if (m_pTarget)
        m_pTarget->Refresh();
}

int CColorizer::OnRegion(const SRegion &region)
{
    if (m_nFirstChanged < 0)
        m_nFirstChanged = region.m_ptStart.y;
    m_nLastChanged = region.m_ptEnd.y;
    ISynRegion *kind = region.m_pKind;
    if (!kind || !m_pTarget)
        return 0;
    const CTextPoint &start = region.m_ptStart;
    const CTextPoint &end = region.m_ptEnd;
    try {
        if (Editor::IColouring *colouring = m_pTarget->GetColouring()) {
            const SSynStyle style = kind->GetStyle();
            colouring->SetColors(start.x,
                                 start.y,
                                 end.x,
                                 end.y,
                                 static_cast<std::uint32_t>(style.nFirst),
                                 static_cast<std::uint32_t>(style.nSecond),
                                 style.nFlags);
        }
        // Shares the try with the colours above, so a throw there skips the font style too.
        if (Editor::IColouring *colouring = m_pTarget->GetColouring())
            colouring->SetFontStyle(start.x, start.y, end.x, end.y, kind->GetFontStyle());
    } catch (...) {
        // A buffer that cannot be painted leaves the region uncoloured; parsing goes on.
    }
    return 0;
}

std::wstring CColorizer::GetName()
{
    return kName;
}

CTextPoint CColorizer::GetFirstChanged()
{
    // With GetLastChanged this spans all text, whatever the edit was.
    return kBeforeAll;
}

CTextPoint CColorizer::GetLastChanged()
{
    return kAfterAll;
}

void CColorizer::InitComponent(IGRDocument *)
{}

std::wstring CColorizer::GetComponentName()
{
    return kName;
}

} // namespace SyntaxParser
} // namespace TE
