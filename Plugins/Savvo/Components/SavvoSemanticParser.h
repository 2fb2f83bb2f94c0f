#pragma once
// The model of a Savvo document's tags, kept in the parsed document as
// "CSavvoSemanticParser". For now it holds nothing: it marks a document the Savvo
// factory has built.

#include "Interface/IParserComponent.h"

namespace TE {
namespace Savvo {

class CSavvoRegionSet;

class CSavvoSemanticParser : public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    explicit CSavvoSemanticParser(CSavvoRegionSet &regions)
        : m_regions(regions)
    {}

    void InitComponent(SyntaxParser::IGRDocument *) override {}
    std::wstring GetComponentName() override { return L"CSavvoSemanticParser"; }

    CSavvoRegionSet &GetRegions() const { return m_regions; }

private:
    CSavvoRegionSet &m_regions;
};

} // namespace Savvo
} // namespace TE
