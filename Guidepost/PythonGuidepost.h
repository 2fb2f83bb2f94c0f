#pragma once
// Help for Python code: "pythonhelp.xml" is a tree of modules, classes and their members
// with the addresses of their pages; the name at the caret is resolved by the parser to
// its dotted module path and looked up in the tree.

#include "Guidepost/SimpleGuidepost.h"

#include <memory>
#include <mutex>
#include <vector>

namespace TE {
namespace DynHelp {

// One name of the tree; its texts in UTF-8, most of them short enough to need no block of
// their own.
struct SPythonHelpNode
{
    std::string name;
    std::string link;
    std::string moduleLink;
    std::vector<SPythonHelpNode> children;
};

class CPythonGuidepost : public CSimpleGuidepost
{
public:
    explicit CPythonGuidepost(TE::SDK::IApplication *app);
    ~CPythonGuidepost() override;

    void
    GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &context) override;
    // Marks the tree for reading: it is read when it is first asked for (Python help is
    // asked for in Python code, and by the "Index" bar).
    void Reload(TE::SDK::IApplication *app) override;
    std::wstring GetHelpLink(const std::wstring &symbol, const std::wstring &title) override;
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
    static constexpr const char *BaseLinkNode = "hlp_speclink";

protected:
    void StartElement(const QString &name, const QXmlStreamAttributes &attributes) override;
    void EndElement(const QString &name) override;

private:
    void BuildIndex(const SPythonHelpNode &node,
                    const std::wstring &path,
                    const std::string &inheritedBase);
    // The child of node with this name (never a base link); null for none.
    static const SPythonHelpNode *Child(const SPythonHelpNode &node, const std::string &name);
    // The dotted name of a root-level name (or owner's member) that the text leaves unbound.
    std::wstring BuiltinName(const std::wstring &owner, const std::wstring &word) const;

    // Reads the file when Reload asked for it and it was not read since (any thread).
    void EnsureLoaded() const;

    SPythonHelpNode m_root;
    std::vector<SPythonHelpNode *> m_open;
    mutable std::mutex m_loadMutex;
    mutable bool m_bStale = false;
};

} // namespace DynHelp
} // namespace TE
