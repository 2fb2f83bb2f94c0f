#pragma once
// A help index held compactly: every name, title and address of a help file's entries in
// one UTF-8 text, the entries sorted by their lower-case key (equal keys in the order
// they were added), each naming its links in a run of its own. A query makes the few
// entries of one key as the handlers' interface knows them.

#include "Interface/IGuidepost.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TE {
namespace DynHelp {

class CHelpIndexStore
{
public:
    void Clear();
    // Adds an entry (a location when not empty is its link of the empty name); the links
    // added next belong to it. Keys are found only after Sort.
    void Add(const QString &key, const QString &display, const QString &location);
    // A link of the last entry added; a second link of one name is not kept.
    void AddLink(const QString &name, const QString &location);
    // Orders the entries by key, equal keys as they were added.
    void Sort();

    // The entries of the key, in the order they were added.
    std::vector<SHelpIndexEntry> Find(const std::wstring &key) const;
    // Every entry, as the "Index" bar lists them.
    THelpIndex ToIndex() const;
    size_t Size() const { return m_rows.size(); }
    bool Empty() const { return m_rows.empty(); }

private:
    struct SText
    {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    struct SRow
    {
        SText key;
        SText display;
        uint32_t firstLink = 0;
        uint32_t links = 0;
    };
    struct SLink
    {
        uint32_t name = 0;
        SText location;
    };

    SText Put(const QString &text);
    std::string_view View(SText text) const
    {
        return std::string_view(m_text).substr(text.offset, text.size);
    }
    std::wstring Wide(SText text) const;
    SHelpIndexEntry Entry(const SRow &row) const;

    std::string m_text;
    std::vector<SRow> m_rows;
    std::vector<SLink> m_links;
    // Link names, each once ("web", "chm"...).
    std::vector<QString> m_linkNames;
};

} // namespace DynHelp
} // namespace TE
