#pragma once
// Help for Python code: "pythonhelp.xml" is a tree of modules, classes and their members
// with the addresses of their pages; the name at the caret is resolved by the parser to
// its dotted module path and looked up in the tree.

#include "Guidepost/SimpleGuidepost.h"

#include <memory>
#include <vector>

namespace TE {
namespace DynHelp {

struct SPythonHelpNode
{
    std::wstring name;
    std::wstring link;
    std::wstring moduleLink;
    std::vector<std::unique_ptr<SPythonHelpNode>> children;
};

class CPythonGuidepost : public CSimpleGuidepost
{
public:
    explicit CPythonGuidepost(TE::SDK::IApplication *app);
    ~CPythonGuidepost() override;

    void GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &context) override;
    // The flat index, made from the tree at the first call.
    const THelpIndex &GetIndex() override;
    std::wstring GetTitleSuffix() override { return L" : Python"; }
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return L"CPythonGuidepost"; }
    std::wstring MakeLink(const std::wstring &symbol, const SHelpIndexEntry &entry) override;
    std::wstring GetHelpFilePath() override { return HelpFilePath(L"pythonhelp.xml"); }
    IGuidepostSettings *GetSettings() override { return nullptr; }

    // The address of a dotted name in the tree; empty when the tree has none.
    std::wstring FindLink(const std::wstring &qualifiedName) const;
    // The dotted name the parser resolves a word at the caret to, or the built-in the
    // tree holds at its root for a name the text leaves unbound; empty when neither.
    std::wstring QualifiedName(const std::wstring &word);

    // A node child whose name this is sets the base address of the siblings after it.
    static constexpr const wchar_t *BaseLinkNode = L"hlp_speclink";

protected:
    void StartElement(const QString &name, const QXmlStreamAttributes &attributes) override;
    void EndElement(const QString &name) override;

private:
    void BuildIndex(const SPythonHelpNode &node, const std::wstring &path, const std::wstring &inheritedBase);
    // The child of node with this name (never a base link); null for none.
    static const SPythonHelpNode *Child(const SPythonHelpNode &node, const std::wstring &name);
    // The dotted name of a root-level name (or owner's member) that the text leaves unbound.
    std::wstring BuiltinName(const std::wstring &owner, const std::wstring &word) const;

    SPythonHelpNode m_root;
    std::vector<SPythonHelpNode *> m_open;
};

} // namespace DynHelp
} // namespace TE
