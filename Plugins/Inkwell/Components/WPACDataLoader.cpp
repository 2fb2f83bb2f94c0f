/*
 * Collects function names and their parameters from a stream of XML elements, with m_pCurrent
 * linking a func to the param and value elements after it.
 */
#include "WPACDataLoader.h"

#include "PluginLib/HelpHandlerBase.h"

namespace TE {
namespace Inkwell {

void CWPACDataLoader::Load(SDK::IApplication *app)
{
    // Cleared before reading so that a param ahead of the first func is skipped instead of joining
    // a function from an earlier read.
    m_pCurrent = nullptr;
    DynHelp::ReadXmlDataFile(app, L"Plugins/InkwellData/wpac.xml", this, false);
    m_pCurrent = nullptr;
}

void CWPACDataLoader::LoadFile(const std::wstring &path)
{
    m_pCurrent = nullptr;
    DynHelp::ReadXmlDataFile(nullptr, path, this, false);
    m_pCurrent = nullptr;
}

void CWPACDataLoader::StartElement(const XML::SXmlElement &element)
{
    if (element.name == L"func") {
        const std::wstring name = element.GetAttr(L"name");
        m_names.push_back(name);
        WPFunctions &group = element.GetAttr(L"nonquery") == L"true" ? m_plain : m_query;
        // A name met again extends the first entry.
        auto it = group.emplace(name, SWPFunction{name, {}}).first;
        // Entries of a std::map keep their address when others are added, so the pointer stays
        // good until the next func replaces it.
        m_pCurrent = &it->second;
    } else if (element.name == L"param") {
        if (m_pCurrent)
            m_pCurrent->params.push_back(SWPParam{element.GetAttr(L"name"), {}});
    } else if (element.name == L"value") {
        if (m_pCurrent && !m_pCurrent->params.empty())
            m_pCurrent->params.back().values.push_back(element.GetAttr(L"name"));
    }
}

std::vector<SWPParam> CWPACDataLoader::GetPlainParams(const std::wstring &name) const
{
    const auto it = m_plain.find(name);
    return it == m_plain.end() ? std::vector<SWPParam>() : it->second.params;
}

} // namespace Inkwell
} // namespace TE
