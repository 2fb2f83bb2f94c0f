/*
 * Turns parsed XML elements into the in-memory lists and tables that the JavaScript plug-ins look
 * things up in. The two readers take one element at a time and answer whether its tag was theirs,
 * so a caller can offer an element to one after the other. File order matters, because the element
 * table attaches details to the last entry and values to the current attribute. The API keeper
 * works likewise: an entry must be added before its signatures, and a signature before its
 * parameters.
 */
#include "PluginLib/JavaScript/ListData.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace PluginLib {

std::vector<std::wstring> SplitBars(const std::wstring &value)
{
    std::vector<std::wstring> pieces;
    size_t from = 0;
    // For "x|y" the bar at 1 gives "x" and moves from to 2; no further bar is found, so "y" is
    // left as the rest.
    for (size_t bar = value.find(L'|'); bar != std::wstring::npos; bar = value.find(L'|', from)) {
        pieces.push_back(value.substr(from, bar - from));
        from = bar + 1;
    }
    if (from < value.size())
        pieces.push_back(value.substr(from));
    return pieces;
}

int CJsNameLists::Route(const std::wstring &element)
{
    const int list = int(m_lists.size());
    m_lists.emplace_back();
    m_routes[element] = list;
    return list;
}

// An unknown number is ignored, so every stored route is a valid index, which Take relies on.
void CJsNameLists::Route(const std::wstring &element, int list)
{
    if (list >= 0 && list < int(m_lists.size()))
        m_routes[element] = list;
}

bool CJsNameLists::Take(const XML::SXmlElement &element)
{
    const auto route = m_routes.find(element.name);
    if (route == m_routes.end())
        return false;
    m_lists[size_t(route->second)].push_back(element.GetAttr(L"name"));
    return true;
}

const std::vector<std::wstring> &CJsNameLists::List(int list) const
{
    static const std::vector<std::wstring> none;
    return list >= 0 && list < int(m_lists.size()) ? m_lists[size_t(list)] : none;
}

// Only the names go; routes and list numbers stay valid, so another file can be read without
// routing again.
void CJsNameLists::Clear()
{
    for (std::vector<std::wstring> &list : m_lists)
        list.clear();
}

bool CJsElementTable::Take(const XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    // Looked up afresh on each call, since adding an entry may move the vector's storage.
    SJsElementEntry *last = m_entries.empty() ? nullptr : &m_entries.back();
    if (tag == L"element") {
        SJsElementEntry entry;
        entry.name = element.GetAttr(L"name");
        m_entries.push_back(entry);
    } else if (tag == L"datarole") {
        if (last)
            last->role = element.GetAttr(L"name");
    } else if (tag == L"datarel") {
        if (last)
            last->rel = element.GetAttr(L"name");
    } else if (tag == L"tag") {
        if (last)
            last->tag = element.GetAttr(L"name");
    } else if (tag == L"tagattr") {
        if (last) {
            const std::vector<std::wstring> pieces = SplitBars(element.GetAttr(L"val"));
            last->tagAttributes.insert(last->tagAttributes.end(), pieces.begin(), pieces.end());
        }
    } else if (tag == L"attr") {
        const std::wstring name = element.GetAttr(L"name");
        if (last)
            last->attributes.push_back(name);
        // An attribute seen before keeps its values, and later "val" elements add to them. The
        // pointer survives further insertions because map nodes do not move.
        m_pCurrent = &m_attributes[name];
        OnAttribute(name, last != nullptr);
    } else if (tag == L"val") {
        if (m_pCurrent)
            m_pCurrent->push_back(element.GetAttr(L"name"));
    } else if (tag == L"global") {
        // Unlike "attr", this replaces the values gathered so far; a "val" that follows is
        // appended to the new list.
        m_pCurrent = &m_attributes[element.GetAttr(L"name")];
        *m_pCurrent = SplitBars(element.GetAttr(L"val"));
    } else {
        return false;
    }
    return true;
}

void CJsElementTable::Clear()
{
    m_entries.clear();
    m_attributes.clear();
    // The pointer aimed into the table just emptied and would dangle.
    m_pCurrent = nullptr;
}

const std::vector<std::wstring> &CJsElementTable::Values(const std::wstring &attribute) const
{
    static const std::vector<std::wstring> none;
    const auto found = m_attributes.find(attribute);
    return found == m_attributes.end() ? none : found->second;
}

std::vector<std::wstring> CJsElementTable::MatchAttributes(const std::wstring &tag,
                                                           const std::wstring &role,
                                                           const std::wstring &rel,
                                                           const std::wstring &type) const
{
    std::vector<std::wstring> names;
    for (const SJsElementEntry &entry : m_entries) {
        // Only tag is compared without an empty check, so an empty tag matches entries that have
        // none.
        const bool matches
            = entry.tag == tag || (!role.empty() && role == entry.role)
              || (!rel.empty() && rel == entry.rel)
              || (!type.empty()
                  && std::find(entry.tagAttributes.begin(), entry.tagAttributes.end(), type)
                         != entry.tagAttributes.end());
        if (matches)
            names.insert(names.end(), entry.attributes.begin(), entry.attributes.end());
    }
    return names;
}

// The returned reference and the current pointer stay good while entries are added, as multimap
// nodes do not move.
SJsApiEntry &CJsApiDescriptionKeeper::Add(const SJsApiEntry &entry)
{
    const std::wstring key = QString::fromStdWString(entry.name).toLower().toStdWString();
    auto added = m_entries.insert(std::make_pair(key, entry));
    m_pCurrent = &added->second;
    return added->second;
}

// The returned pointer lasts only until the next signature is added to the same entry, which may
// move the vector.
SJsApiSignature *CJsApiDescriptionKeeper::AddSignature(const SJsApiSignature &signature)
{
    if (!m_pCurrent)
        return nullptr;
    m_pCurrent->signatures.push_back(signature);
    return &m_pCurrent->signatures.back();
}

bool CJsApiDescriptionKeeper::AddParam(const SJsApiParam &param)
{
    if (!m_pCurrent || m_pCurrent->signatures.empty())
        return false;
    m_pCurrent->signatures.back().params.push_back(param);
    return true;
}

std::vector<SJsApiEntry> CJsApiDescriptionKeeper::FindByName(const std::wstring &name) const
{
    std::vector<SJsApiEntry> found;
    const auto range = m_entries.equal_range(name);
    for (auto at = range.first; at != range.second; ++at)
        found.push_back(at->second);
    return found;
}

void CJsApiDescriptionKeeper::TakeFrom(CJsApiDescriptionKeeper &other)
{
    // Without this check the loop would insert into the map it is walking, and the final Clear
    // would empty it.
    if (&other == this)
        return;
    for (auto &entry : other.m_entries)
        m_entries.insert(std::make_pair(entry.first, std::move(entry.second)));
    // The entries left there are moved-from, and this also resets the other keeper's current
    // pointer; the one here is unchanged.
    other.Clear();
}

void CJsApiDescriptionKeeper::Clear()
{
    m_entries.clear();
    m_pCurrent = nullptr;
}

// Works in one pass and never rereads its output: "&l&lt;t;" becomes "&l<t;" and stays so. Other
// entities are copied as they are.
std::wstring DecodeAngles(const std::wstring &text)
{
    std::wstring decoded;
    decoded.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, 4, L"&lt;") == 0) {
            decoded += L'<';
            at += 4;
        } else if (text.compare(at, 4, L"&gt;") == 0) {
            decoded += L'>';
            at += 4;
        } else {
            decoded += text[at++];
        }
    }
    return decoded;
}

} // namespace PluginLib
} // namespace TE
