#pragma once
// The data holders' building blocks of the JavaScript library plug-ins: ordered name
// lists read from "name" attributes, the element entries and attribute value table of
// the HTML data files, the "|" split of their value lists, and the API description
// keeper the tooltips read. Lists keep the file's order and its duplicates.

#include "PluginLib/XmlSaxParser.h"

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

// The pieces of a "|"-separated value: every piece that ends at a "|", empty ones too,
// then the rest when it is not empty ("a||b|" gives a, "", b).
std::vector<std::wstring> SplitBars(const std::wstring &value);

// Lists of names: elements routed to a list append their "name" attribute to it.
class CJsNameLists
{
public:
    // Elements of that name feed the list; answers the list's number (a list may be fed
    // by several elements: give the same number again).
    int Route(const std::wstring &element);
    void Route(const std::wstring &element, int list);
    // Appends the element's name to its list; false for an element that is not routed.
    bool Take(const XML::SXmlElement &element);
    const std::vector<std::wstring> &List(int list) const;
    void Clear();

private:
    std::map<std::wstring, int> m_routes;
    std::vector<std::vector<std::wstring>> m_lists;
};

// An element entry of an HTML data file: which attributes suit a tag, a data-role or
// data-rel value, or a type.
struct SJsElementEntry
{
    std::wstring name;
    std::wstring role;
    std::wstring rel;
    std::wstring tag;
    std::vector<std::wstring> tagAttributes;
    std::vector<std::wstring> attributes;
};

// Reads "element", "datarole", "datarel", "tag", "tagattr", "attr", "val" and "global"
// into element entries and the attribute table (unique names, in name order, each with
// its value list). Elements needing an earlier entry (or a current attribute, for
// "val") are ignored without one.
class CJsElementTable
{
public:
    CJsElementTable() = default;
    CJsElementTable(const CJsElementTable &) = delete;
    CJsElementTable &operator=(const CJsElementTable &) = delete;
    virtual ~CJsElementTable() = default;

    // Reads one element; false for an element of another name.
    bool Take(const XML::SXmlElement &element);
    void Clear();

    const std::vector<SJsElementEntry> &Entries() const { return m_entries; }
    const std::map<std::wstring, std::vector<std::wstring>> &Attributes() const
    {
        return m_attributes;
    }
    // The value list of an attribute (exact name); empty for one not in the table.
    const std::vector<std::wstring> &Values(const std::wstring &attribute) const;
    // The attribute names of every entry, in file order, that matches: its tag equals
    // tag, or role, rel are not empty and equal its own, or type is not empty and one of
    // its tag-attribute values. Comparisons are exact; an entry adds its names once.
    std::vector<std::wstring> MatchAttributes(const std::wstring &tag,
                                              const std::wstring &role,
                                              const std::wstring &rel,
                                              const std::wstring &type) const;

protected:
    // An "attr" was read: hasEntry tells whether it went to an entry's list.
    virtual void OnAttribute(const std::wstring &name, bool hasEntry)
    {
        (void)name;
        (void)hasEntry;
    }

    std::vector<SJsElementEntry> m_entries;
    std::map<std::wstring, std::vector<std::wstring>> m_attributes;
    std::vector<std::wstring> *m_pCurrent = nullptr;
};

struct SJsApiParam
{
    std::wstring name;
    std::wstring type;
    std::wstring description;
};

// One way of calling: its text and the version that added it.
struct SJsApiSignature
{
    std::wstring text;
    std::wstring version;
    std::vector<SJsApiParam> params;
};

struct SJsApiEntry
{
    std::wstring name;
    std::wstring description;
    std::wstring deprecated;
    std::wstring returns;
    std::wstring type;
    std::wstring value;
    std::wstring usage;
    int isFunction = 0;
    int isSelector = 0;
    std::vector<SJsApiSignature> signatures;
};

// Descriptions by lower-cased name; entries under one name keep the order they were
// added in. The last added entry is the current one that signatures and parameters go
// to.
class CJsApiDescriptionKeeper
{
public:
    CJsApiDescriptionKeeper() = default;
    CJsApiDescriptionKeeper(const CJsApiDescriptionKeeper &) = delete;
    CJsApiDescriptionKeeper &operator=(const CJsApiDescriptionKeeper &) = delete;
    virtual ~CJsApiDescriptionKeeper() = default;

    // Adds the entry under its lower-cased name and makes it current.
    SJsApiEntry &Add(const SJsApiEntry &entry);
    // The current entry; null before the first.
    SJsApiEntry *Current() { return m_pCurrent; }
    // Appends a signature to the current entry; null without one.
    SJsApiSignature *AddSignature(const SJsApiSignature &signature);
    // Appends a parameter to the current entry's last signature; false without one.
    bool AddParam(const SJsApiParam &param);
    // Copies of the entries whose key equals the name exactly (callers lower-case it).
    std::vector<SJsApiEntry> FindByName(const std::wstring &name) const;
    // Moves every entry of the other keeper here, after the entries of the same key;
    // the other keeper is left empty.
    void TakeFrom(CJsApiDescriptionKeeper &other);
    void Clear();
    size_t Size() const { return m_entries.size(); }

protected:
    std::multimap<std::wstring, SJsApiEntry> m_entries;
    SJsApiEntry *m_pCurrent = nullptr;
};

// "&lt;" and "&gt;" written back as "<" and ">", left to right.
std::wstring DecodeAngles(const std::wstring &text);

} // namespace PluginLib
} // namespace TE
