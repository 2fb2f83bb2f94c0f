#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include "Interface/IParserComponent.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/reader.h"

namespace TE {
namespace PluginLib {

using Base::CTextPoint;
using SyntaxParser::SDocChange;

CStateRegionHandlerBase::CStateRegionHandlerBase(const std::wstring &name)
    : m_sName(name)
{}

CStateRegionHandlerBase::~CStateRegionHandlerBase()
{
    Detach();
}

void CStateRegionHandlerBase::SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    if (reader)
        m_pReader = reader;
}

bool CStateRegionHandlerBase::Begin(const SDocChange &change,
                                    const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    SetReader(reader);
    if (change.m_nKind != SDocChange::WholeDocument)
        return false;
    BeginPass();
    return true;
}

void CStateRegionHandlerBase::InitComponent(SyntaxParser::IGRDocument *document)
{
    m_pDocument = document;
    if (document)
        Attach(document->GetParser(), document->GetReader());
}

void CStateRegionHandlerBase::Attach(const boost::shared_ptr<SyntaxParser::IParser> &parser,
                                     const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    if (parser && parser != m_pParser.lock()) {
        Detach();
        parser->AddRegionHandler(this);
        m_pParser = parser;
    }
    SetReader(reader);
}

void CStateRegionHandlerBase::Detach()
{
    if (const boost::shared_ptr<SyntaxParser::IParser> parser = m_pParser.lock())
        parser->RemoveRegionHandler(this);
    m_pParser.reset();
}

std::wstring CStateRegionHandlerBase::Text(const CTextPoint &from, const CTextPoint &to) const
{
    if (!m_pReader)
        return {};
    try {
        return m_pReader->GetText(from, to);
    } catch (const SyntaxParser::CCriticalError &) {
    } catch (const Base::CException &) {
    }
    return {};
}

std::wstring CStateRegionHandlerBase::TextOf(const SyntaxParser::SRegion &region) const
{
    return Text(region.m_ptStart, region.m_ptEnd);
}

} // namespace PluginLib
} // namespace TE
