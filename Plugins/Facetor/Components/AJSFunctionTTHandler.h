#pragma once
// Facetor's function tooltip: the description of the word at the caret. In JavaScript
// and TypeScript a function or value of "angular." ("module"), a service after "$"
// ("compile"), or "angular" itself; in HTML a directive attribute ("ng-click") or a
// filter after "{{ expression |". Inside a call's brackets only the word the caret
// stands in or right after is looked up, never the call.

#include "PluginLib/JavaScript/JsFunctionTip.h"

#include <string>

namespace TE {
namespace Facetor {

class CAJSApiDescriptionKeeper;

class CAJSFunctionTTHandler : public PluginLib::CJsFunctionTip
{
public:
    CAJSFunctionTTHandler(CAJSApiDescriptionKeeper *keeper,
                          const SyntaxParser::GRDocumentPtr &document);

    // Every entry under the prepared name, "<br><br>" between them.
    std::wstring GetText() override;
    std::wstring GetName() override { return L"CAJSFunctionTTHandler"; }

    // The keys of the name that ends a script text and a markup text.
    static std::wstring ParseScriptName(const std::wstring &text);
    static std::wstring ParseMarkupName(const std::wstring &text);

protected:
    std::wstring FindFunction(int column, int line) override;

private:
    std::wstring NameAtCaret(int column, int line, const std::wstring &language);

    CAJSApiDescriptionKeeper *m_pKeeper;
};

} // namespace Facetor
} // namespace TE
