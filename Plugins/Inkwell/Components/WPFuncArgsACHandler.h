#pragma once
// Completion inside the string argument of a template tag: the words of a word-list tag
// (bloginfo('|')), the parameter names of a query-string tag after "&" or at its start,
// and the values of the parameter whose value holds the caret. Choosing a name writes
// "name=" and the list goes on with that parameter's values.

#include "WPACDataLoader.h"
#include "WPFuncArgsParser.h"

#include "PluginLib/Framework/ForwardingACHandler.h"
#include "PluginLib/Framework/WordReplaceACItem.h"

#include <boost/shared_ptr.hpp>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace Inkwell {

// An item of the group "WP" that writes its text in place of the word at the caret
// ("-" counts as a word character).
class CWPACItemBase : public PluginLib::CWordReplaceACItem
{
public:
    CWPACItemBase(const std::wstring &text, const QIcon &icon, SDK::IApplication *app,
                  const std::wstring &type = L"Base");

protected:
    Editor::IViewEdit *TargetEdit() override;

private:
    SDK::IApplication *m_pApp;
};

// A parameter name: writes "name=".
class CWPFuncParamName : public CWPACItemBase
{
public:
    CWPFuncParamName(const std::wstring &text, const QIcon &icon, SDK::IApplication *app)
        : CWPACItemBase(text, icon, app, L"ParamName")
    {}

protected:
    std::wstring InsertText() const override { return m_sText + L"="; }
};

// A value of a parameter.
class CWPFuncParamValue : public CWPACItemBase
{
public:
    CWPFuncParamValue(const std::wstring &text, const QIcon &icon, SDK::IApplication *app)
        : CWPACItemBase(text, icon, app, L"ParamValue")
    {}
};

class CWPFuncArgsACHandler : public PluginLib::CForwardingACHandler
{
public:
    CWPFuncArgsACHandler(const CWPACDataLoader *data,
                         const boost::shared_ptr<CWPFuncArgsParser> &parser,
                         SDK::IApplication *app,
                         SyntaxParser::IGRDocument *document);

    bool IsTriggerChar(const wchar_t *c) override { return c && *c == L'&'; }
    bool IsMyItem(const SyntaxParser::ACItemPtr &item) override;
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    // After a parameter name: that parameter's values.
    void GetItemsFor(SyntaxParser::ACItems &items, int column, int line, const SyntaxParser::ACItemPtr &chosen) override;
    std::wstring GetName() override { return L"CWPFuncArgsACHandler"; }

private:
    // The words of the word-list tag whose arguments hold the position, inside one of
    // its strings; empty otherwise.
    std::vector<SWPParam> PlainWordsAt(const Base::CTextPoint &pos) const;

    const CWPACDataLoader *m_pData;
    boost::shared_ptr<CWPFuncArgsParser> m_pParser;
    SDK::IApplication *m_pApp;
    SyntaxParser::IGRDocument *m_pDocument;
    std::wstring m_sFunction;
    std::wstring m_sParam;
    std::vector<SWPParam> m_plain;
};

} // namespace Inkwell
} // namespace TE
