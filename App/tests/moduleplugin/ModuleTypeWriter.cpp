/*
 * Gives one variable of a document's PHP symbol tree a new type name. The innermost symbol at the
 * given place is tried first; if that is not the variable, the direct children of that symbol are
 * searched, or those of the root when no symbol covers the place. Deeper scopes are not entered.
 */
#include "App/tests/moduleplugin/ModuleTypeWriter.h"

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISemanticParser.h"

using namespace TE::SyntaxParser;

bool WriteVariableType(IGRDocument *document, const std::wstring &name, const TE::Base::CTextPoint &at,
                       const std::wstring &type)
{
    const boost::shared_ptr<ISemanticParserBase> php = document ? document->GetSemanticParser(L"PHP") : nullptr;
    if (!php)
        return false;
    CSymbolRecordTree &tree = *php->GetSymbolTree();
    // The tree names variables without their "$".
    const std::wstring bare = !name.empty() && name[0] == L'$' ? name.substr(1) : name;
    // Parameters count as well as variables: "$v" finds either kind of node when its name is "v".
    const auto isTheVariable = [&](int node) {
        const int kind = tree[node].GetNodeKind();
        return (kind == SymbolNodeVariable || kind == SymbolNodeParameter) && tree[node].m_sName == bare;
    };
    const int inner = InnermostSymbolAt(tree, at);
    if (inner != CSymbolRecordTree::npos && isTheVariable(inner)) {
        tree[inner].SetTypeName(type);
        return true;
    }
    // Otherwise the variable of that name in the scope around the place (the file's own
    // variables sit under the root).
    bool written = false;
    const int scope = inner == CSymbolRecordTree::npos ? tree.Root() : inner;
    // The loop goes on after a match, so each child of that name gets the type.
    for (int child = tree.GetFirstChild(scope); child != CSymbolRecordTree::npos; child = tree.GetNextSibling(child)) {
        if (isTheVariable(child)) {
            tree[child].SetTypeName(type);
            written = true;
        }
    }
    return written;
}
