#pragma once
// The Blade region set: one table of seventeen regions. The states, the bracket parser
// and the semantic parser tell the regions apart by their entry; the colour settings go
// by the full name, which several entries share.

#include "PluginLib/Language/LanguageRegions.h"

namespace TE {
namespace Morwen {

// The table's entries, in the order they are built (and their colours registered).
enum class EBlade
{
    Base,
    Keyword,
    Varname,
    StringOpen,
    StringBody,
    StringClose,
    Number,
    CommentOpen,
    CommentBody,
    CommentClose,
    OpenBracket,
    CloseBracket,
    DirectiveOpen,
    DirectiveClose,
    EchoOpen,
    EchoClose,
    Area
};

const int kBladeEntries = 17;

class CBladeRegionSet : public PluginLib::CRegionSet
{
public:
    CBladeRegionSet();

    SyntaxParser::CSynRegion *At(EBlade entry) const { return m_pTable->At(size_t(entry)); }
    PluginLib::CRegionTable *Table() const { return m_pTable; }
    // The entry of a Blade region; -1 for any other region.
    int EntryOf(const SyntaxParser::ISynRegion *region) const;

private:
    PluginLib::CRegionTable *m_pTable;
};

} // namespace Morwen
} // namespace TE
