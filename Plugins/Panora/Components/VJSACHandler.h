#pragma once
// Panora's completion in JavaScript and TypeScript: after "Vue." or "vm." the static
// members and objects of the data's class, after "Vue.config." that object's members,
// after a variable made with new Vue the instance members, with no dot the options and
// classes.

#include "JavaScript/JsContext.h"
#include "JavaScript/NameChain.h"

#include "Interface/IACManager.h"
#include "JavaScript/JsACHandler.h"
#include "Lib/Exceptions.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Panora {

class CVJSACItemsGetter;

class CVJSContextInfo : public PluginLib::CJsContextInfo
{
public:
    // From the end of the text: the word being typed, a "." before it and the chain of
    // names before that. True when the chain's root is "Vue" or "vm" (kind then
    // ObjectMembers; the caller makes it FrameworkMembers).
    bool DetectObjectMembers(const std::wstring &text);
    static PluginLib::NameChain CollectNameChain(const std::wstring &text, int dot)
    {
        return PluginLib::CollectNameChain(text, dot);
    }
};

class CVJSACHandler final : public PluginLib::CJsACHandlerBase, public Base::IBase
{
public:
    CVJSACHandler(const CVJSACItemsGetter &items,
                  SyntaxParser::IGRDocument *document,
                  SDK::IApplication *app);

    bool IsTriggerChar(const wchar_t *c) override { return c && *c == L'.'; }
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CVJSACHandler"; }

    const CVJSContextInfo &Context() const { return m_context; }

private:
    bool Analyse(const Base::CTextPoint &pos);

    const CVJSACItemsGetter &m_items;
    SyntaxParser::IGRDocument *m_pDocument;
    SDK::IApplication *m_pApp;
    CVJSContextInfo m_context;
};

} // namespace Panora
} // namespace TE
