/*
 * Builds the abbreviation tables from the start and end tags the XML parser reports. A start tag
 * opens a CSS entry, an element's list of variants or one pending variant, and the tags nested in
 * it fill whatever is open. The end tag stores the pending variant or default attributes and
 * closes that context, so a nested tag outside its parent adds nothing.
 */
#include "Plugins/Expando/ZCXmlLoader.h"

namespace TE {
namespace Expando {

namespace {

SZCAttr Attr(const XML::SXmlElement &element)
{
    SZCAttr attr;
    attr.name = element.GetAttr(L"name");
    attr.val = element.GetAttr(L"val");
    attr.pos = ParseDecimal(element.GetAttr(L"pos"));
    return attr;
}

} // namespace

void CZCXmlLoader::StartElement(const XML::SXmlElement &element)
{
    const std::wstring &name = element.name;
    if (name == L"cssel") {
        SZCCssEntry entry;
        entry.full = element.GetAttr(L"full");
        entry.val = element.GetAttr(L"val");
        entry.vp = element.GetAttr(L"vp");
        m_sCssKey = element.GetAttr(L"name");
        // A repeated name keeps its first entry, and parameters nested in the later one go to that
        // first entry.
        cssEntries.emplace(m_sCssKey, entry);
    } else if (name == L"param") {
        auto current = cssEntries.find(m_sCssKey);
        if (m_sCssKey.empty() || current == cssEntries.end())
            return;
        const std::wstring param = element.GetAttr(L"name");
        const std::wstring value = element.GetAttr(L"val");
        current->second.params[param] = value;
        SZCCssEntry derived;
        derived.full = current->second.full;
        derived.val = value;
        derived.vp = current->second.vp;
        // The parameter also becomes an entry of its own: "n" inside "d" gives the key "d:n", with
        // the full name and vp of "d".
        cssEntries.emplace(m_sCssKey + L":" + param, derived);
    } else if (name == L"alias") {
        aliases[element.GetAttr(L"name")] = element.GetAttr(L"val");
    } else if (name == L"tag" || name == L"xsl") {
        ZCFlagTable &table = name == L"tag" ? tagFlags : xslFlags;
        m_pElement = &table[element.GetAttr(L"name")];
        m_defaults.clear();
        m_flag = SZCFlag();
        m_bFlag = false;
    } else if (name == L"defarg") {
        if (m_pElement)
            m_defaults.push_back(Attr(element));
    } else if (name == L"flag") {
        if (!m_pElement)
            return;
        const std::wstring names = element.GetAttr(L"name");
        // The first semicolon alone splits: "a;b;c" gives the name "a" and the alt "b;c".
        const size_t semicolon = names.find(L';');
        m_flag = SZCFlag();
        m_flag.name = names.substr(0, semicolon);
        if (semicolon != std::wstring::npos)
            m_flag.alt = names.substr(semicolon + 1);
        m_bFlag = true;
    } else if (name == L"flagarg") {
        if (m_bFlag)
            m_flag.attrs.push_back(Attr(element));
    }
}

void CZCXmlLoader::EndElement(const XML::SXmlElement &element)
{
    const std::wstring &name = element.name;
    if (name == L"flag") {
        if (m_pElement && m_bFlag)
            m_pElement->push_back(m_flag);
        m_flag = SZCFlag();
        m_bFlag = false;
    } else if (name == L"tag" || name == L"xsl") {
        if (m_pElement && !m_defaults.empty()) {
            // The defaults become a variant without a name, stored after this tag's flags even
            // when the file lists them first.
            SZCFlag defaults;
            defaults.attrs = m_defaults;
            m_pElement->push_back(defaults);
        }
        m_defaults.clear();
        m_pElement = nullptr;
    } else if (name == L"cssel") {
        m_sCssKey.clear();
    }
}

} // namespace Expando
} // namespace TE
