#pragma once
// The Ferrite region set: one table of fourteen regions, in this fixed order. Entries 2,
// 3 and 7 to 9 are base text that no state names.

#include "PluginLib/Language/LanguageRegions.h"

namespace TE {
namespace Ferrite {

enum EFerriteRegion : size_t {
    FerriteBase = 0,
    FerriteKeyword = 1,
    FerriteStringOpen = 4,
    FerriteStringBody = 5,
    FerriteStringClose = 6,
    FerriteComment = 10,
    FerriteNumber = 11,
    FerriteFunction = 12,
    FerriteVariable = 13,
};

class CFerriteRegionSet : public PluginLib::CRegionSet
{
public:
    CFerriteRegionSet();
    SyntaxParser::CSynRegion *Get(EFerriteRegion entry) const { return m_pTable->At(entry); }

private:
    PluginLib::CRegionTable *m_pTable;
};

} // namespace Ferrite
} // namespace TE
