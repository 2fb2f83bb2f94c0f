/*
 * Packs help entries into one UTF-8 buffer and looks them up by binary search. Rows and links hold
 * offsets and indexes instead of strings, and a row's links lie side by side in m_links. The calls
 * must therefore come in order: Add, then the AddLink calls for that entry, then the next Add, and
 * Sort once all are in. Sort moves only the rows, so their offsets and link runs stay valid.
 */
#include "Guidepost/HelpIndexStore.h"

#include <QByteArray>

#include <algorithm>

namespace TE {
namespace DynHelp {

void CHelpIndexStore::Clear()
{
    // Clearing keeps the capacity, so shrink_to_fit asks for the memory back.
    m_text.clear();
    m_text.shrink_to_fit();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_links.clear();
    m_links.shrink_to_fit();
    m_linkNames.clear();
}

CHelpIndexStore::SText CHelpIndexStore::Put(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    SText put;
    // The offset is taken before appending: "color" put into an empty buffer gets offset 0 and
    // size 5, and the next text starts at 5.
    put.offset = uint32_t(m_text.size());
    put.size = uint32_t(bytes.size());
    m_text.append(bytes.constData(), size_t(bytes.size()));
    return put;
}

void CHelpIndexStore::Add(const QString &key, const QString &display, const QString &location)
{
    SRow row;
    row.key = Put(key);
    // Most entries show their own key: the text is kept once.
    row.display = display == key ? row.key : Put(display);
    // The run starts where the next link will go, so links added before the next Add fall into it.
    row.firstLink = uint32_t(m_links.size());
    m_rows.push_back(row);
    if (!location.isEmpty())
        AddLink(QString(), location);
}

void CHelpIndexStore::AddLink(const QString &name, const QString &location)
{
    if (m_rows.empty())
        return;
    // The last row is the last one added only until Sort reorders them.
    SRow &row = m_rows.back();
    auto known = std::find(m_linkNames.begin(), m_linkNames.end(), name);
    const auto nameIndex = uint32_t(known - m_linkNames.begin());
    if (known == m_linkNames.end())
        m_linkNames.push_back(name);
    // The first link of a name wins. The check comes before Put, so a rejected location takes no
    // room in the buffer.
    for (uint32_t i = row.firstLink; i < row.firstLink + row.links; ++i) {
        if (m_links[i].name == nameIndex)
            return;
    }
    SLink link;
    link.name = nameIndex;
    link.location = Put(location);
    m_links.push_back(link);
    ++row.links;
}

void CHelpIndexStore::Sort()
{
    // UTF-8 bytes sort as the code points they encode, the order of the wide keys.
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](const SRow &a, const SRow &b) {
        // The views compare as unsigned bytes, so non-ASCII letters sort after ASCII ones.
        return View(a.key) < View(b.key);
    });
    m_text.shrink_to_fit();
    m_rows.shrink_to_fit();
    m_links.shrink_to_fit();
}

std::wstring CHelpIndexStore::Wide(SText text) const
{
    return QString::fromUtf8(m_text.data() + text.offset, int(text.size)).toStdWString();
}

SHelpIndexEntry CHelpIndexStore::Entry(const SRow &row) const
{
    SHelpIndexEntry entry;
    entry.display = Wide(row.display);
    for (uint32_t i = row.firstLink; i < row.firstLink + row.links; ++i)
        entry.links.emplace(m_linkNames[m_links[i].name].toStdWString(), Wide(m_links[i].location));
    return entry;
}

std::vector<SHelpIndexEntry> CHelpIndexStore::Find(const std::wstring &key) const
{
    std::vector<SHelpIndexEntry> found;
    const QByteArray bytes = QString::fromStdWString(key).toUtf8();
    const std::string_view wanted(bytes.constData(), size_t(bytes.size()));
    const auto first = std::lower_bound(
        m_rows.begin(), m_rows.end(), wanted, [this](const SRow &row, std::string_view k) {
            return View(row.key) < k;
        });
    // The search stops at the first row not below the key, so equal keys follow from there; when
    // the key is absent, the loop ends at once and the result is empty.
    for (auto it = first; it != m_rows.end() && View(it->key) == wanted; ++it)
        found.push_back(Entry(*it));
    return found;
}

THelpIndex CHelpIndexStore::ToIndex() const
{
    THelpIndex index;
    // The rows are already in key order, so the end is the fitting hint for each insertion.
    for (const SRow &row : m_rows)
        index.emplace_hint(index.end(), Wide(row.key), Entry(row));
    return index;
}

} // namespace DynHelp
} // namespace TE
