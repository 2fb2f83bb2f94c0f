#pragma once
// The Volt region set: one table of seventeen regions. The states, the bracket parser
// and the semantic parser tell regions apart by their entry; the colour settings go by
// the full name, which several entries share.

#include "PluginLib/Language/LanguageRegions.h"

namespace TE {
namespace Raptel {

// The table in the order it is built (and its colours are registered).
enum class EVolt {
    VoltBase,
    VoltKeyword,
    VoltVariable,
    VoltFunction,
    VoltNumber,
    VoltFilter,
    VoltOpenBracket,
    VoltCloseBracket,
    VoltStart,
    VoltEnd,
    VoltStringOpen,
    VoltStringBody,
    VoltStringClose,
    VoltCommentOpen,
    VoltCommentBody,
    VoltCommentClose,
    VoltArea
};

constexpr size_t kVoltRegionCount = 17;

class CVoltRegionSet : public PluginLib::CRegionSet
{
public:
    CVoltRegionSet();

    SyntaxParser::CSynRegion *At(EVolt entry) const { return m_pTable->At(size_t(entry)); }
    PluginLib::CRegionTable *Table() const { return m_pTable; }

private:
    PluginLib::CRegionTable *m_pTable;
};

} // namespace Raptel
} // namespace TE
