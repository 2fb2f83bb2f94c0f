#pragma once
// Selecta's function tooltip in JavaScript and TypeScript: the description of the call
// whose argument list holds the caret (its opening bracket up to three lines above), or
// of the word at the caret: a method called on a "$" or Selecta chain ("css"), a function
// of the library object itself ("selecta.each"), a selector in a selector string
// (":checked", as typed) or "Selecta" itself.

#include "PluginLib/JavaScript/JsFunctionTip.h"

#include <string>

namespace TE {
namespace Selecta {

class CJQApiDescriptionKeeper;

class CJQFunctionTTHandler : public PluginLib::CJsFunctionTip
{
public:
    CJQFunctionTTHandler(SDK::IApplication *app,
                         CJQApiDescriptionKeeper *keeper,
                         const SyntaxParser::GRDocumentPtr &document);

    bool Prepare(int column, int line, bool onlyArguments) override;
    using CJsFunctionTip::Prepare;
    // Every entry under the prepared name, "<br><br>" between them.
    std::wstring GetText() override;
    std::wstring GetName() override { return L"CJQFunctionTTHandler"; }

    // "Selecta" while the caret is in the argument list of a call of "$" or Selecta.
    const std::wstring &GetContext() const { return m_sContext; }

    // The key of the name that ends the text, read in the current context.
    std::wstring ParseName(const std::wstring &text) const;

protected:
    std::wstring FindFunction(int column, int line) override;

private:
    std::wstring NameBeforeCall(int column, int line);
    std::wstring NameAtCaret(int column, int line);

    CJQApiDescriptionKeeper *m_pKeeper;
    std::wstring m_sContext;
};

} // namespace Selecta
} // namespace TE
