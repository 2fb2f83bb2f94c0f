#pragma once
// Dynamic help for Vantor sites, one handler per major version. Each reads its own help
// index (Plugins/VantorData/dpl<N>.xml), answers the topics of the symbol at the caret
// (from version 7 on following the base classes the parser knows of the class at the
// caret), adds the topic of the hook a module function implements, and links topics to
// the online API reference (a setting).

#include "PluginLib/HelpHandlerBase.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Vantor {

// What tells one version's handler from another's.
struct SVantorHelpVersion
{
    const wchar_t *className;   // "CVantor7DynHelpHandler"
    const wchar_t *indexFile;   // relative to the application folder
    const wchar_t *titleSuffix; // " : Vantor7"
    // Version 6 indexes plain topics; later ones group topics under classes and
    // interfaces and search the class chain.
    bool classes;
};

// Where the online reference lives: the address under this setting, or the default,
// followed by an entry's "online" path.
extern const wchar_t kVantorApiAddressKey[];
extern const wchar_t kVantorApiAddressName[];
extern const wchar_t kVantorApiAddressDefault[];

class CVantorDynHelpHandler : public DynHelp::CHelpHandlerBase
{
public:
    CVantorDynHelpHandler(TE::SDK::IApplication *app, const SVantorHelpVersion &version);

    void GetTopics(const std::wstring &symbol,
                   DynHelp::HelpTopics &topics,
                   const std::wstring &context) override;
    std::wstring GetHelpLink(const std::wstring &symbol, const std::wstring &title) override;
    // Reads the index afresh (the entries of an earlier load are dropped first). Runs on
    // the help loader thread; a malformed index is warned about on the GUI thread.
    void Reload(TE::SDK::IApplication *app) override;
    std::wstring GetTitleSuffix() override { return m_version.titleSuffix; }
    // Whether the active view's caret stands in PHP; starts a new topic search.
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return m_version.className; }

    void StartElement(const TE::XML::SXmlElement &element) override;
    void EndElement(const TE::XML::SXmlElement &) override {}

    // The hook a function of a module file implements: "mymodule_menu" in a document
    // whose file name is "mymodule.module" gives "hook_menu"; anything else, or a
    // function that does not begin with the module's name, gives an empty text. Names
    // compare as PHP compares function names, without regard to case.
    static std::wstring HookNameFor(const std::wstring &documentTitle, const std::wstring &symbol);

private:
    std::wstring MakeOnlineLink(const DynHelp::SHelpIndexEntry &entry) const;
    void AppendTopic(DynHelp::HelpTopics &topics,
                     const DynHelp::SHelpIndexEntry &entry,
                     bool qualified) const;
    // The hook topic of the symbol in the active document, when the index has one.
    void AppendHookTopic(const std::wstring &symbol, DynHelp::HelpTopics &topics) const;
    std::wstring ActiveDocumentTitle() const;
    // The bases of the class of exactly that name among the parser's classes.
    std::vector<std::wstring> ClassBases(const std::wstring &className) const;
    void GetClassTopics(const std::wstring &key,
                        DynHelp::HelpTopics &topics,
                        const std::wstring &context);

    const SVantorHelpVersion m_version;
};

class CVantor6DynHelpHandler final : public CVantorDynHelpHandler
{
public:
    explicit CVantor6DynHelpHandler(TE::SDK::IApplication *app);
};

class CVantor7DynHelpHandler final : public CVantorDynHelpHandler
{
public:
    explicit CVantor7DynHelpHandler(TE::SDK::IApplication *app);
};

class CVantor8DynHelpHandler final : public CVantorDynHelpHandler
{
public:
    explicit CVantor8DynHelpHandler(TE::SDK::IApplication *app);
};

class CVantor9DynHelpHandler final : public CVantorDynHelpHandler
{
public:
    explicit CVantor9DynHelpHandler(TE::SDK::IApplication *app);
};

} // namespace Vantor
} // namespace TE
