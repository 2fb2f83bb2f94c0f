#pragma once
// A PHP document's symbol tree: its declarations with the ranges of their bodies,
// members under their class, functions declared inside a body under that body's owner.

#include "Interface/IGRStructure.h"
#include "Outside/Parser/PhpDeclScanner.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

// The symbol kind a declaration is listed with.
ISynRegion *PhpDeclKind(SPhpDecl::EKind kind);
// What a declaration declares: return type, bases, leading text, parameters, place.
CSymbolInfo PhpDeclInfo(const SPhpDecl &decl);

// The tree of the declarations in text (a whole document, starting outside PHP).
// brackets are the document's PHP bracket pairs; a class, function or method whose body
// is a pair there ranges from its name to the end of that pair.
void BuildPhpSymbolTree(const std::wstring &text, const CBracketTree *brackets, CSymbolRecordTree &tree);

// The classes and functions whose name or body holds the position, outermost first.
std::vector<SEnclosingSymbol> EnclosingPhpSymbols(const CSymbolRecordTree &tree, const Base::CTextPoint &pos);

} // namespace SyntaxParser
} // namespace TE
