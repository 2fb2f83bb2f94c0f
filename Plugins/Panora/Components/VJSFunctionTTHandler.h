#pragma once
// Panora's function tooltip: the description of the word at the caret. In JavaScript and
// TypeScript a member of "Vue." (or of an object of it, "Vue.config.silent"), an option,
// or a member called on a variable made with new Vue ("vm.$watch"); in HTML a
// directive or attribute among a start tag's attribute names ("v-show"). The
// descriptions found are kept for the text; the owner names are "Vue" alone.

#include "Components/VJSACItemsGetter.h"

#include "PluginLib/JavaScript/JsFunctionTip.h"
#include "PluginLib/JavaScript/JsOwnerChain.h"

#include <string>
#include <vector>

namespace TE {
namespace Panora {

class CVJSFunctionTTHandler : public PluginLib::CJsFunctionTip
{
public:
    CVJSFunctionTTHandler(const CVJSACItemsGetter *items,
                          const SyntaxParser::GRDocumentPtr &document);
    ~CVJSFunctionTTHandler() override;

    // "Vue" when the chain before the word at pos is "Vue." or "Vue.prototype.";
    // otherwise nothing. Never throws.
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &pos) override;
    // The first description found that has a name: title, description, usage, returns.
    std::wstring GetText() override;
    std::wstring GetName() override { return L"CVJSFunctionTTHandler"; }

    const std::vector<SVJSMemberInfo> &FoundDescriptions() const { return m_found; }
    const std::vector<std::wstring> &NameChain() const { return m_chain; }

protected:
    std::wstring FindFunction(int column, int line) override;

private:
    std::wstring NameAtCaret(int column, int line, const std::wstring &language);
    std::wstring ParseScriptName(const std::wstring &text);
    std::wstring ParseAttributeName(const std::wstring &text);
    std::wstring ResolveByVariable(int column, int line);

    const CVJSACItemsGetter *m_pItems;
    std::vector<SVJSMemberInfo> m_found;
    std::vector<std::wstring> m_chain;
    PluginLib::CJsOwnerChain m_ownerChain;
};

} // namespace Panora
} // namespace TE
