/*
 * Builds syntax regions from plain rows and ties their lifetime to the table that made them. A set
 * owns its tables and also keeps one flat list of bare region pointers, so a region's place there
 * depends on the order of the AddTable calls.
 */
#include "Language/LanguageRegions.h"

namespace TE {
namespace PluginLib {

using SyntaxParser::CSynRegion;

CRegionTable::CRegionTable(const std::vector<SRegionRow> &rows)
{
    m_aRegions.reserve(rows.size());
    for (const SRegionRow &row : rows) {
        SyntaxParser::SSynStyle colors;
        colors.nFirst = row.textColor;
        colors.nSecond = row.backColor;
        colors.nFlags = row.style;
        m_aRegions.push_back(new CSynRegion(row.fullName, colors, QIcon(), -1));
    }
}

CRegionTable::~CRegionTable()
{
    for (CSynRegion *region : m_aRegions) {
        if (region && region->m_nAlive == Base::IBase::Alive)
            delete region;
    }
    m_aRegions.clear();
    m_nAlive = Base::IBase::Dead;
}

CRegionSet::~CRegionSet()
{
    // Emptied first: these pointers would dangle once the tables delete their regions.
    m_aRegions.clear();
    for (CRegionTable *table : m_aTables) {
        if (table && table->m_nAlive == Base::IBase::Alive)
            delete table;
    }
    m_aTables.clear();
    m_nAlive = Base::IBase::Dead;
}

CRegionTable *CRegionSet::AddTable(const std::vector<SRegionRow> &rows)
{
    auto *table = new CRegionTable(rows);
    m_aTables.push_back(table);
    // After a table of 3 rows, entry 1 of the next table lands at index 4.
    for (CSynRegion *region : table->Regions())
        m_aRegions.push_back(region);
    return table;
}

} // namespace PluginLib
} // namespace TE
