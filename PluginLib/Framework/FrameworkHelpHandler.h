#pragma once
// The dynamic-help handler of a framework plug-in's edition: it loads the edition's help
// index with the plug-in's grammar and answers the topics of the symbol at the caret
// through the class at the caret and that class's parents. Topics found through a class
// carry a leading "::"; when any handler found such a topic, no plain ones are added.

#include "PluginLib/Framework/HelpGrammars.h"
#include "PluginLib/HelpHandlerBase.h"

#include <set>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace DynHelp {

struct SFrameworkHelpOptions
{
    const wchar_t *className = L"";   // GetClassName: "CKesmicDynHelpHandler3"
    const wchar_t *indexFile = L"";   // below the application folder
    const wchar_t *titleSuffix = L""; // " : Kesmic 3"
    HelpGrammar grammar = nullptr;
    // A symbol with "\" is looked up under the part after its last "\" first, then
    // under the whole symbol; without the step the symbol is taken as it is.
    bool namespaceStep = true;
    // A malformed index shows the "Warning" box (on the GUI thread).
    bool warnOnMalformed = true;
    // The class context is emptied once the index is read; without it the context of
    // the index's last elements stays.
    bool clearContextAfterLoad = true;
    // The documentation address a topic's "online" link is read below: the setting
    // (section, name) that may hold another http(s) address, and the default. Without a
    // default the "online" link is the whole address.
    const wchar_t *docsSection = L"";
    const wchar_t *docsName = L"";
    const wchar_t *docsDefault = L"";
};

class CFrameworkHelpHandler : public CHelpHandlerBase, public IHelpIndexSink
{
public:
    CFrameworkHelpHandler(TE::SDK::IApplication *app, const SFrameworkHelpOptions &options);

    // Class chain: with a context not visited in this query, the entries of the short
    // name shown as "<context>::<short name>" (alone or followed by a blank) become
    // "::" topics, then the context's parents are asked in the parser's order. The
    // outermost call adds the plain topics of the short name (then of the whole symbol)
    // when nothing was found and no topic in the list starts with "::".
    void
    GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &context) override;
    // Reads the index file afresh and swaps it in (ReloadHelpIndex: entries before a
    // fault stay), then empties the context when the options say so. Runs on the help
    // loader thread.
    void Reload(TE::SDK::IApplication *app) override;
    std::wstring GetTitleSuffix() override { return m_options.titleSuffix; }
    // Starts a query (the visited classes forgotten): whether the language at the caret
    // of the active document is "PHP".
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return m_options.className; }

    void StartElement(const TE::XML::SXmlElement &element) override;
    void EndElement(const TE::XML::SXmlElement &) override {}

    void AddIndexEntry(const std::wstring &name,
                       const std::wstring &display,
                       const std::wstring &location) override;
    const std::wstring &GetIndexContext() const override { return m_sContext; }
    void SetIndexContext(const std::wstring &context) override { m_sContext = context; }

    const SFrameworkHelpOptions &GetOptions() const { return m_options; }
    // The documentation address (the setting, else the default) followed by the entry's
    // "online" link; the link alone without a documentation address.
    std::wstring MakeLink(const SHelpIndexEntry &entry) const override;
    // The documentation address; empty without one.
    std::wstring DocsAddress() const;

    // The part after the last "\" (empty for a symbol ending in "\"); the symbol itself
    // when it has none.
    static std::wstring ShortName(const std::wstring &symbol);

protected:
    // The parents of the parser's first PHP class of exactly that name, in the parser's
    // order; none for a class the parser does not know (or without a parser).
    virtual std::vector<std::wstring> ClassParents(const std::wstring &className) const;

    // Whether the entry is shown as the member ("<class>::<name>", lower case) alone or
    // followed by a blank, in any case.
    static bool ShowsMember(const SHelpIndexEntry &entry, const std::wstring &member);

    // The entry as a topic: its title with the suffix ("::" first when found through a
    // class), its address (MakeLink).
    void AppendTopic(HelpTopics &topics, const SHelpIndexEntry &entry, bool throughClass) const;

private:

    SFrameworkHelpOptions m_options;
    // The classes of the query under way.
    std::set<std::wstring> m_visited;
};

} // namespace DynHelp
} // namespace TE
