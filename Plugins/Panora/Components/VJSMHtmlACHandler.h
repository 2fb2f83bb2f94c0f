#pragma once
// Panora's completion inside HTML tags: the component tags after "<", in a start tag a
// component's props and the directives, props and events after "@", the bindable
// attributes after ":", a directive's events after "v-on:".

#include "Interface/IACManager.h"
#include "Interface/IGRStructure.h"
#include "JavaScript/JsACHandler.h"
#include "Lib/Exceptions.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Panora {

class CVJSACItemsGetter;

class CVJSMHtmlACHandler final : public PluginLib::CJsACHandlerBase, public Base::IBase
{
public:
    CVJSMHtmlACHandler(const CVJSACItemsGetter &items,
                       SyntaxParser::IGRDocument *document,
                       SDK::IApplication *app);

    bool IsTriggerChar(const wchar_t *c) override;
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CVJSMHtmlACHandler"; }

    void ResetContext();
    // The symbols holding the position, outermost first.
    std::vector<SyntaxParser::SHtmlSymbolRecord> GetSymbolPath(int column, int line) const;
    static bool IsTagSymbol(int kind);

    const std::wstring &TagName() const { return m_sTagName; }
    const std::wstring &AttributeName() const { return m_sAttributeName; }
    const std::wstring &Mode() const { return m_sMode; }

private:
    bool Analyse(const Base::CTextPoint &pos);

    const CVJSACItemsGetter &m_items;
    SyntaxParser::IGRDocument *m_pDocument;
    SDK::IApplication *m_pApp;
    std::wstring m_sTagName;
    std::wstring m_sAttributeName;
    // "", "tag", "attr" or "event".
    std::wstring m_sMode;
};

} // namespace Panora
} // namespace TE
