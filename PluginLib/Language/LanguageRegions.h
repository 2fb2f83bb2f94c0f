#pragma once
// A language plug-in's syntax regions: tables of regions that the plug-in owns for its
// whole life, and the region set that lists every region of its tables in table order
// (the order their colours are registered in). States, colourisers and colour
// bindings name the regions by table and entry.

#include "Lib/GRBase/SynRegion.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

// One region of a table: its full name ("<group>:<name>"), text colour, background
// (white unless given) and style (2 unless given).
struct SRegionRow
{
    std::wstring fullName;
    int textColor = 0;
    int backColor = 0xFFFFFF;
    int style = 2;
};

class CRegionTable
{
public:
    // The regions in the rows' order, each with an empty icon and the id -1.
    explicit CRegionTable(const std::vector<SRegionRow> &rows);
    // Deletes its regions (only while they are alive).
    ~CRegionTable();
    CRegionTable(const CRegionTable &) = delete;
    CRegionTable &operator=(const CRegionTable &) = delete;

    SyntaxParser::CSynRegion *At(size_t entry) const { return entry < m_aRegions.size() ? m_aRegions[entry] : nullptr; }
    size_t Size() const { return m_aRegions.size(); }
    const std::vector<SyntaxParser::CSynRegion *> &Regions() const { return m_aRegions; }

    int m_nAlive = Base::IBase::Alive;

private:
    std::vector<SyntaxParser::CSynRegion *> m_aRegions;
};

class CRegionSet
{
public:
    CRegionSet() = default;
    // Deletes its tables (each while its marker says it is alive), then clears the list.
    ~CRegionSet();
    CRegionSet(const CRegionSet &) = delete;
    CRegionSet &operator=(const CRegionSet &) = delete;

    // Builds a table of the rows, owned by the set; its regions join the list.
    CRegionTable *AddTable(const std::vector<SRegionRow> &rows);
    // Every region of the tables, in table order (not owning).
    const std::vector<SyntaxParser::ISynRegion *> &GetRegions() const { return m_aRegions; }
    const std::vector<CRegionTable *> &GetTables() const { return m_aTables; }

    int m_nAlive = Base::IBase::Alive;
    // The set's language name; empty unless a plug-in names it.
    std::wstring m_sLanguage;
    // Kept for plug-ins that listen to their region set; nothing raises it.
    boost::signals2::signal<void()> sigChanged;

private:
    std::vector<SyntaxParser::ISynRegion *> m_aRegions;
    std::vector<CRegionTable *> m_aTables;
};

} // namespace PluginLib
} // namespace TE
