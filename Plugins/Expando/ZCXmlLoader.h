#pragma once
// Reads the abbreviation data file: CSS abbreviations with their parameters, element
// aliases, and the default attributes of elements by variant, for HTML and for XSL.

#include "Plugins/Expando/ZCEngine.h"
#include "PluginLib/XmlSaxParser.h"

namespace TE {
namespace Expando {

class CZCXmlLoader : public XML::IXmlElementHandler
{
public:
    int m_nValid = 10;

    std::map<std::wstring, SZCCssEntry> cssEntries;
    std::map<std::wstring, std::wstring> aliases;
    ZCFlagTable tagFlags;
    ZCFlagTable xslFlags;

    ~CZCXmlLoader() override { m_nValid = 100; }

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &element) override;

private:
    std::wstring m_sCssKey;            // the current CSS entry
    std::vector<SZCFlag> *m_pElement = nullptr; // the current element entry's variants
    SZCFlag m_flag;                    // the pending variant
    bool m_bFlag = false;
    std::vector<SZCAttr> m_defaults;   // the pending default attributes
};

} // namespace Expando
} // namespace TE
