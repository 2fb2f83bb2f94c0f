#pragma once
// The Savvo region set: the variables, main and functions tables. Lexer rules, the
// semantic parser and completion tell regions apart by their entry; the colour settings
// go by the full name, which several entries share.

#include "PluginLib/Language/LanguageRegions.h"

namespace TE {
namespace Savvo {

// The variables table, in the order it is built (and its colours are registered).
enum class EVar
{
    GrateSign,
    DollarSign,
    VarName
};

enum class EMain
{
    TagText,
    ParenOpen,
    ParenClose,
    QuoteOpen,
    QuoteBody,
    QuoteClose,
    CommaSign,
    SemicolonSign,
    CommentOpen,
    CommentBody,
    CommentClose,
    ArrowSign,
    ModifierName,
    BraceOpen,
    BraceClose,
    EqualsSign,
    Extra17,
    Extra18,
    TagArea
};

enum class EFunc
{
    FunctionName,
    ParamName,
    ParamValue,
    MethodCall
};

class CSavvoRegionSet : public PluginLib::CRegionSet
{
public:
    CSavvoRegionSet();

    SyntaxParser::CSynRegion *Var(EVar entry) const { return m_pVars->At(size_t(entry)); }
    SyntaxParser::CSynRegion *Main(EMain entry) const { return m_pMain->At(size_t(entry)); }
    SyntaxParser::CSynRegion *Func(EFunc entry) const { return m_pFuncs->At(size_t(entry)); }

    PluginLib::CRegionTable *VarsTable() const { return m_pVars; }
    PluginLib::CRegionTable *MainTable() const { return m_pMain; }
    PluginLib::CRegionTable *FuncsTable() const { return m_pFuncs; }

private:
    PluginLib::CRegionTable *m_pVars;
    PluginLib::CRegionTable *m_pMain;
    PluginLib::CRegionTable *m_pFuncs;
};

} // namespace Savvo
} // namespace TE
