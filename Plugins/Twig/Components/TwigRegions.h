#pragma once
// The Twig region table: one table of 19 entries. The lexer, the semantic parser and the
// bracket parser tell regions apart by their entry; the colour settings go by the full
// name, which several entries share ("Twig Base" five times).

#include "PluginLib/Language/LanguageRegions.h"

namespace TE {
namespace Twig {

enum class ETwig
{
    BaseText,
    KeyWord,
    BracketOpen,
    BracketClose,
    StringStart,
    StringBody,
    StringEnd,
    SpareBase1,
    SpareBase2,
    CommentStart,
    CommentBody,
    CommentEnd,
    TagStart,
    TagEnd,
    Number,
    VarName,
    FuncName,
    Filter,
    CodeArea
};

class CTwigRegionSet : public PluginLib::CRegionSet
{
public:
    CTwigRegionSet();

    SyntaxParser::CSynRegion *At(ETwig entry) const { return m_pTable->At(size_t(entry)); }
    PluginLib::CRegionTable *Table() const { return m_pTable; }

private:
    PluginLib::CRegionTable *m_pTable;
};

} // namespace Twig
} // namespace TE
