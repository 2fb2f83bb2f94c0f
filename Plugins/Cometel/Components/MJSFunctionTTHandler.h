#pragma once
// Cometel's function tooltip in JavaScript and TypeScript: the description of the word
// at the caret as a member of the leftmost name of the dotted chain before it
// ("Meteor.call" is call of Meteor), or as a global with no chain. The layer may also
// ask by owner and name, and for the owner names, which prepares the handler there.

#include "Components/MJSACItemsGetter.h"

#include "PluginLib/JavaScript/JsFunctionTip.h"
#include "PluginLib/JavaScript/JsOwnerChain.h"

#include <string>
#include <vector>

namespace TE {
namespace Cometel {

class CMJSFunctionTTHandler : public PluginLib::CJsFunctionTip
{
public:
    CMJSFunctionTTHandler(const CMJSACItemsGetter *items,
                          const SyntaxParser::GRDocumentPtr &document);
    ~CMJSFunctionTTHandler() override;

    // Keeps both names (not the position); true when the data describes the name with
    // a text.
    bool PrepareByName(const std::wstring &owner, const std::wstring &name) override;
    // Outside JavaScript and TypeScript false, the last preparation kept as it was.
    bool Prepare(int column, int line, bool onlyArguments) override;
    using CJsFunctionTip::Prepare;
    // The nearest name of the chain before the word at pos, when the handler prepares
    // there; otherwise nothing. Never throws.
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &pos) override;
    // The first description with a name: the call with its parameters, description,
    // usage, arguments, returns.
    std::wstring GetText() override;
    std::wstring GetName() override { return L"CMJSFunctionTTHandler"; }

protected:
    std::wstring FindFunction(int column, int line) override;

private:
    std::wstring NameAtCaret(int column, int line);
    std::wstring ParseScriptName(const std::wstring &text);
    std::vector<SMJSMemberInfo> Lookup() const;

    const CMJSACItemsGetter *m_pItems;
    PluginLib::CJsOwnerChain m_ownerChain;
};

} // namespace Cometel
} // namespace TE
