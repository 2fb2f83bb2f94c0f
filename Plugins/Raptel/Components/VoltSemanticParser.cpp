#include "VoltSemanticParser.h"

#include "VoltRegions.h"

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/SRegion.h"

#include <algorithm>

namespace TE {
namespace Raptel {

using Base::CTextPoint;
using namespace SyntaxParser;

CVoltSemanticParser::CVoltSemanticParser(CVoltRegionSet &regions)
    : m_regions(regions)
{
    m_codeArea.SetStyleSource(regions.At(EVolt::VoltArea));
}

CVoltSemanticParser::~CVoltSemanticParser()
{
    if (const boost::shared_ptr<IParser> parser = m_pParser.lock()) {
        parser->RemoveRegionHandler(this);
        // The document (its parser still there) keeps no area that is gone.
        ILanguageKeeper *keeper = m_pDocument ? m_pDocument->GetLanguageKeeper() : nullptr;
        if (keeper && keeper->GetCodeArea(L"Volt") == &m_codeArea)
            keeper->PublishCodeArea(L"Volt", nullptr);
    }
    m_nAlive = Base::IBase::Dead;
}

void CVoltSemanticParser::InitComponent(IGRDocument *document)
{
    m_pDocument = document;
    if (!document)
        return;
    m_pReader = document->GetReader();
    const boost::shared_ptr<IParser> parser = document->GetParser();
    if (parser && parser != m_pParser.lock()) {
        parser->AddRegionHandler(this);
        m_pParser = parser;
    }
}

bool CVoltSemanticParser::Begin(const SDocChange &change, const boost::shared_ptr<IReader> &reader)
{
    if (reader)
        m_pReader = reader;
    // Whatever the change, the areas are made again from the whole document: areas
    // shifted by an edit would miss the tags it typed.
    (void)change;
    m_bActive = true;
    m_codeArea.Clear();
    m_bInside = false;
    return true;
}

int CVoltSemanticParser::OnRegion(const SRegion &region)
{
    if (m_bInside && !m_codeArea.m_aRanges.empty())
        m_codeArea.m_aRanges.back().m_ptEnd = region.m_ptEnd;
    if (!region.m_pKind)
        return 0;
    if (region.m_pKind == m_regions.At(EVolt::VoltStart)) {
        m_codeArea.OpenRange(region.m_ptEnd, region.m_ptEnd);
        m_bInside = true;
    } else if (region.m_pKind == m_regions.At(EVolt::VoltEnd) && m_bInside) {
        // Before the two characters of the closing delimiter.
        m_codeArea.CloseRange(CTextPoint(std::max(0, region.m_ptEnd.x - 2), region.m_ptEnd.y));
        m_bInside = false;
    }
    return 0;
}

void CVoltSemanticParser::Complete()
{
    if (!m_bActive || !m_pDocument)
        return;
    if (ILanguageKeeper *keeper = m_pDocument->GetLanguageKeeper())
        keeper->PublishCodeArea(L"Volt", &m_codeArea);
}

} // namespace Raptel
} // namespace TE
