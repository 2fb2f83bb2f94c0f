/*
 * Builds the one table of region names and default colours. EFerriteRegion values are row numbers
 * here, so a row moved or inserted would recolour the tokens after it: row 1 is the keyword, row
 * 13 the variable. Rows that repeat a name share one preference variable.
 */
#include "FerriteRegions.h"

namespace TE {
namespace Ferrite {

CFerriteRegionSet::CFerriteRegionSet()
    : m_pTable(AddTable({
        {L"Ferrite:Ferrite Base", 0x000000},
        {L"Ferrite:Ferrite Keyword", 0x0000FF},
        {L"Ferrite:Ferrite Base", 0x000000},
        {L"Ferrite:Ferrite Base", 0x000000},
        {L"Ferrite:Ferrite String", 0x008800},
        {L"Ferrite:Ferrite String", 0x008800},
        {L"Ferrite:Ferrite String", 0x008800},
        {L"Ferrite:Ferrite Base", 0x000000},
        {L"Ferrite:Ferrite Base", 0x000000},
        {L"Ferrite:Ferrite Base", 0x000000},
        {L"Ferrite:Ferrite Comment", 0x808080},
        {L"Ferrite:Ferrite Number", 0x1E9696},
        {L"Ferrite:Ferrite Function", 0x800000},
        {L"Ferrite:Ferrite Variable", 0x000080},
    }))
{}

} // namespace Ferrite
} // namespace TE
