#pragma once
// A PHP document's symbol tree: its declarations with the ranges of their bodies,
// members under their class, functions declared inside a body under that body's owner.

#include "Interface/IGRStructure.h"
#include "Outside/Parser/PhpDeclScanner.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CParseDriver;

// The symbol kind a declaration is listed with.
ISynRegion *PhpDeclKind(SPhpDecl::EKind kind);
// What a declaration declares: return type, bases, leading text, parameters, place.
CSymbolInfo PhpDeclInfo(const SPhpDecl &decl);

// The tree of the declarations in text (a whole document, starting outside PHP).
// brackets are the document's PHP bracket pairs; a class, function or method whose body
// is a pair there ranges from its name to the end of that pair.
void BuildPhpSymbolTree(const std::wstring &text, const CBracketTree *brackets, CSymbolRecordTree &tree);

// What a declaration is in a symbol tree (ESymbolNodeKind).
int PhpDeclNodeKind(SPhpDecl::EKind kind);

// A variable written in the text: its name without "$", the range of the name.
struct SPhpVariableUse
{
    std::wstring name;
    Base::CTextPoint start;
    Base::CTextPoint end;
};

// The variables of a parsed text, in document order: the names after "$" outside
// strings and comments, without "$this" and the static properties after "::".
std::vector<SPhpVariableUse> PhpVariableUses(const CParseDriver &driver);

// The live tree: the declarations with, under each function or method and under the
// root for the file, one symbol per variable where it is first written (a parameter's
// in the parameter list), merged in text order.
void BuildPhpLiveTree(const CSymbolRecordTree &declarations,
                      const std::vector<SPhpVariableUse> &variables,
                      CSymbolRecordTree &tree);

// The symbols holding the position (SymbolChainAt), outermost first.
std::vector<SEnclosingSymbol> EnclosingPhpSymbols(const CSymbolRecordTree &tree, const Base::CTextPoint &pos);

} // namespace SyntaxParser
} // namespace TE
