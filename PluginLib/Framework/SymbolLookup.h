#pragma once
// Lookups in a document's PHP symbol tree that the framework plug-ins' semantic parsers
// share: the innermost symbol holding a position, and giving the variables declared
// there a type name (the parser's own member completion reads it: "$v->").

#include "Interface/IGRStructure.h"
#include "Lib/buffer/TextPoint.h"

#include <string>

namespace TE {
namespace SyntaxParser {
class ISynRegion;
}

namespace PluginLib {

// From the top-level symbols down: among the current symbols, in sibling order, the
// first that holds the position, then among its children, until none does. A symbol
// holds a position after its start (at its start for range type 7) and before its end
// (at its end for range types 1, 5, 7, 9, 11). npos when no top-level symbol holds it.
int FindInnermostSymbol(const SyntaxParser::CSymbolRecordTree &tree, const Base::CTextPoint &pos);

// The type for a variable written at pos: when the innermost symbol there is a variable
// (its token kind is variableKind), its type name becomes type; otherwise each of its
// children of that kind whose name is the variable's gets it. The variable may be given
// with or without its "$"; the tree's names are compared in the same form. Nothing when
// no symbol holds the position. Answers how many symbols were typed.
int SetVariableType(SyntaxParser::CSymbolRecordTree &tree,
                    const Base::CTextPoint &pos,
                    const std::wstring &variable,
                    const std::wstring &type,
                    const SyntaxParser::ISynRegion *variableKind);

// The name without a leading "$".
std::wstring VariableNameOf(const std::wstring &variable);

} // namespace PluginLib
} // namespace TE
