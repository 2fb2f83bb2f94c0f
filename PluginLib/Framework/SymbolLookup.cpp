/*
 * Resolves a text position to one symbol of the parsed tree and writes a type name on that symbol
 * or on its direct children that match a variable's kind and name.
 */
#include "PluginLib/Framework/SymbolLookup.h"

namespace TE {
namespace PluginLib {

using SyntaxParser::CSymbolRecordTree;

int FindInnermostSymbol(const CSymbolRecordTree &tree, const Base::CTextPoint &pos)
{
    // The tree's own chain walk follows the same rule: first holder among the
    // siblings, then down into its children.
    return SyntaxParser::InnermostSymbolAt(tree, pos);
}

std::wstring VariableNameOf(const std::wstring &variable)
{
    // Takes off one "$" at most: "$v" gives "v", "$$v" gives "$v".
    return !variable.empty() && variable[0] == L'$' ? variable.substr(1) : variable;
}

int SetVariableType(CSymbolRecordTree &tree,
                    const Base::CTextPoint &pos,
                    const std::wstring &variable,
                    const std::wstring &type,
                    const SyntaxParser::ISynRegion *variableKind)
{
    const int inner = FindInnermostSymbol(tree, pos);
    if (inner == CSymbolRecordTree::npos)
        return 0;
    // Kinds are compared by address, so variableKind has to be the region object the tree's
    // records point to. The name plays no part on this path.
    if (tree[inner].GetTokenKind() == variableKind) {
        tree[inner].SetTypeName(type);
        return 1;
    }
    const std::wstring name = VariableNameOf(variable);
    int typed = 0;
    // Goes on after a match, so a name declared twice here is typed twice and counted as 2. Deeper
    // descendants are not visited.
    for (int child = tree.GetFirstChild(inner); child != CSymbolRecordTree::npos;
         child = tree.GetNextSibling(child)) {
        const SyntaxParser::SHtmlSymbolRecord &record = tree[child];
        if (record.GetTokenKind() == variableKind && VariableNameOf(record.GetName()) == name) {
            tree[child].SetTypeName(type);
            ++typed;
        }
    }
    return typed;
}

} // namespace PluginLib
} // namespace TE
