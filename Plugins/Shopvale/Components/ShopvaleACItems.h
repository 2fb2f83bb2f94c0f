#pragma once
// The store's API as PHP code writes it, as text inside strings: a resource (or its short
// alias), a dot, a method. CShopvaleACItemsGetter reads the resources and their methods
// from Plugins/ShopvaleData/shopvaleapi_ac.xml; CShopvaleACHandler offers the methods of
// the resource written before a dot typed inside a PHP string, as CShopvaleACItem.

#include "PluginLib/Framework/ForwardingACHandler.h"
#include "PluginLib/Framework/WordReplaceACItem.h"
#include "PluginLib/XmlSaxParser.h"

#include <QIcon>

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace Shopvale {

class CShopvaleDocManager;

struct SApiParam
{
    std::wstring name;
};

struct SApiFunction
{
    std::wstring name;
    std::wstring returnText;
    std::wstring descr;
    std::vector<SApiParam> params;
};

struct SApiClass
{
    std::wstring name;
    std::wstring alias;
    std::wstring descr;
    std::vector<SApiFunction> functions;
};

class CShopvaleACItemsGetter : public XML::IXmlElementHandler
{
public:
    // Reads the data file below the application folder; the items complete into the
    // application's active view. A file that does not open gives
    // no resources; a malformed one keeps what was read before the fault. Silent.
    void Load(SDK::IApplication *app, const QIcon &icon);
    // Reads a data file at a path.
    void LoadFile(const std::wstring &path, const QIcon &icon);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &element) override;

    // The methods of the first resource whose name, or else alias, is exactly the key.
    void GetItems(SyntaxParser::ACItems &items, const std::wstring &key) const;
    const std::vector<SApiClass> &GetClasses() const { return m_classes; }

    // The dotted name that ends at the end of text: the run of letters, digits, "_" and
    // "." before it, when it neither starts the text nor is empty.
    static std::wstring TrailingChain(const std::wstring &text);

private:
    SDK::IApplication *m_pApp = nullptr;
    QIcon m_icon;
    std::wstring m_sCurrentClass;
    bool m_bClassOpen = false;
    bool m_bFunctionOpen = false;
    SApiClass m_class;
    SApiFunction m_function;
    std::vector<SApiClass> m_classes;
};

class CShopvaleACItem : public PluginLib::CWordReplaceACItem
{
public:
    CShopvaleACItem(const SApiFunction &function, const QIcon &icon, SDK::IApplication *app);

protected:
    Editor::IViewEdit *TargetEdit() override;

private:
    SDK::IApplication *m_pApp;
};

class CShopvaleACHandler : public PluginLib::CForwardingACHandler
{
public:
    // The manager's items and activity; the handler forgets the manager when it goes.
    void Init(SDK::IApplication *app,
              SyntaxParser::IGRDocument *document,
              const CShopvaleACItemsGetter *getter,
              CShopvaleDocManager *manager);

    // A dot while the plug-in is on.
    bool IsTriggerChar(const wchar_t *c) override;
    // Whether the position lies inside a PHP string of the document.
    bool FillItems(int column, int line) override;
    // The methods of the resource named before the nearest dot behind the position
    // (looking back over that line and the ten above it, no further).
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    // No item is followed by others.
    void GetItemsFor(SyntaxParser::ACItems &, int, int, const SyntaxParser::ACItemPtr &) override {}
    std::wstring GetName() override { return L"CShopvaleACHandler"; }

private:
    SDK::IApplication *m_pApp = nullptr;
    SyntaxParser::IGRDocument *m_pDocument = nullptr;
    const CShopvaleACItemsGetter *m_pGetter = nullptr;
    CShopvaleDocManager *m_pManager = nullptr;
    int m_nInString = -1;
    boost::signals2::scoped_connection m_gone;
};

// Whether the position of the parsed document is PHP inside a PHP string literal.
bool IsInPhpString(SyntaxParser::IGRDocument *document, const Base::CTextPoint &pos);
// The window that names are read in: from column 0 of the line ten above the position's
// (or the text's start) up to the position.
std::wstring TextBefore(SyntaxParser::IGRDocument *document, const Base::CTextPoint &pos);

} // namespace Shopvale
} // namespace TE
