#pragma once
// The built-in help handlers of the web languages beside PHP: HTML, SQL, JavaScript (the
// browser's objects and Node.js), CSS, SCSS and Qt style sheets. Each reads its help
// index file from "Data/ContextHelp/" and answers where its language stands at the caret.

#include "Guidepost/GuidepostSettings.h"
#include "Guidepost/SimpleGuidepost.h"

#include <set>

namespace TE {
namespace DynHelp {

// The reference sites' hosts; the help index files name their sources by these.
namespace HelpSites {
constexpr const wchar_t *W3C = L"www.w3.org";
constexpr const wchar_t *Mozilla = L"developer.mozilla.org";
constexpr const wchar_t *MySQL = L"dev.mysql.com";
// The link name of the W3C pages in the CSS file, the fallback of the Mozilla source.
constexpr const wchar_t *W3CLinkName = L"w3c";
} // namespace HelpSites

class CHtmlGuidpost : public CSimpleGuidepost
{
public:
    explicit CHtmlGuidpost(TE::SDK::IApplication *app)
        : CSimpleGuidepost(app)
    {}

    // The tag whose name holds the caret, else the word.
    void GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &context) override;
    std::wstring GetTitleSuffix() override { return L" : HTML tag"; }
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return L"CHtmlGuidpost"; }
    std::wstring MakeLink(const std::wstring &symbol, const SHelpIndexEntry &entry) override;
    std::wstring GetHelpFilePath() override { return HelpFilePath(L"html401.xml"); }
    IGuidepostSettings *GetSettings() override { return &m_settings; }

private:
    CHtmlGuidepostSettings m_settings;
};

class CMySQLGuidpost : public CSimpleGuidepost
{
public:
    explicit CMySQLGuidpost(TE::SDK::IApplication *app)
        : CSimpleGuidepost(app)
    {}

    std::wstring GetTitleSuffix() override { return L" : MySQL"; }
    // SQL files, and SQL written in PHP code.
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return L"CMySQLGuidpost"; }
    std::wstring MakeLink(const std::wstring &symbol, const SHelpIndexEntry &entry) override;
    std::wstring GetHelpFilePath() override { return HelpFilePath(L"mysql50.xml"); }
    IGuidepostSettings *GetSettings() override { return &m_settings; }

private:
    CMySQLGuidepostSettings m_settings;
};

// The JavaScript handlers look members up through the JavaScript class records and keep
// the classes visited in one query themselves: a class met twice is not searched again.
class CJSGuidepostBase : public CSimpleGuidepost
{
public:
    explicit CJSGuidepostBase(TE::SDK::IApplication *app)
        : CSimpleGuidepost(app)
    {}

    bool FindSymbolAtCaret() override;
    std::wstring MakeLink(const std::wstring &symbol, const SHelpIndexEntry &entry) override;
    IGuidepostSettings *GetSettings() override { return nullptr; }

protected:
    // Appends the members of the context and of its base classes; what it appended.
    size_t AddContextTopics(const std::wstring &key, const std::wstring &context, HelpTopics &topics);

    std::set<std::wstring> m_visited;
};

class CJSCanvasGuidepost : public CJSGuidepostBase
{
public:
    using CJSGuidepostBase::CJSGuidepostBase;

    void GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &context) override;
    std::wstring GetTitleSuffix() override { return L" : JavaScript"; }
    std::wstring GetClassName() override { return L"CJSCanvasGuidepost"; }
    std::wstring GetHelpFilePath() override { return HelpFilePath(L"jsobjects.xml"); }
};

class CNodeJSGuidpost : public CJSGuidepostBase
{
public:
    using CJSGuidepostBase::CJSGuidepostBase;

    void GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &context) override;
    std::wstring GetTitleSuffix() override { return L" : Node.js"; }
    std::wstring GetClassName() override { return L"CNodeJSGuidpost"; }
    std::wstring GetHelpFilePath() override { return HelpFilePath(L"nodejshelp.xml"); }
};

class CCSSGuidpost : public CSimpleGuidepost
{
public:
    explicit CCSSGuidpost(TE::SDK::IApplication *app)
        : CSimpleGuidepost(app)
    {}

    // In a property's value, the property's topics; else the word's.
    void GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &context) override;
    std::wstring GetTitleSuffix() override { return L" : CSS"; }
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return L"CCSSGuidpost"; }
    std::wstring MakeLink(const std::wstring &symbol, const SHelpIndexEntry &entry) override;
    std::wstring GetHelpFilePath() override { return HelpFilePath(L"csshelp.xml"); }
    IGuidepostSettings *GetSettings() override { return &m_settings; }

private:
    CCSSGuidepostSettings m_settings;
};

class CSCSSGuidepost : public CSimpleGuidepost
{
public:
    CSCSSGuidepost(TE::SDK::IApplication *app, CCSSGuidpost *css)
        : CSimpleGuidepost(app)
        , m_pCss(css)
    {}

    std::wstring GetTitleSuffix() override { return L" : SCSS"; }
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return L"CSCSSGuidepost"; }
    std::wstring MakeLink(const std::wstring &symbol, const SHelpIndexEntry &entry) override;
    std::wstring GetHelpFilePath() override { return HelpFilePath(L"scsshelp.xml"); }
    IGuidepostSettings *GetSettings() override { return nullptr; }
    CCSSGuidpost *GetCssGuidepost() const { return m_pCss; }

private:
    CCSSGuidpost *m_pCss; // not owned
};

class CQSSGuidepost : public CSimpleGuidepost
{
public:
    using CSimpleGuidepost::CSimpleGuidepost;

    std::wstring GetTitleSuffix() override { return L" : QSS"; }
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return L"CQSSGuidepost"; }
    std::wstring MakeLink(const std::wstring &symbol, const SHelpIndexEntry &entry) override;
    std::wstring GetHelpFilePath() override { return HelpFilePath(L"qsshelp.xml"); }
    IGuidepostSettings *GetSettings() override { return nullptr; }
};

} // namespace DynHelp
} // namespace TE
