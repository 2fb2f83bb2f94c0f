#pragma once
// Cometel's completion in JavaScript and TypeScript code: with no object before the
// caret the globals and classes of the data; after "Name." the members of class Name;
// after "A.B." the members of the class B leads to; after a variable the members of its
// declared type; inside a string the globals and classes again.

#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"
#include "JavaScript/JsACHandler.h"
#include "JavaScript/JsContext.h"
#include "JavaScript/NameChain.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Cometel {

class CMJSACItemsGetter;

// What the text before the caret asks for: kind, object name, the names before the last
// dot (nearest first).
class CMJSContextInfo : public PluginLib::CJsContextInfo
{
public:
    // The word at the text's end and the names before its ".": the object name is the
    // leftmost of at most two names (none for more); kind ObjectMembers after a ".".
    void DetectObjectMembers(const std::wstring &text);
    // The text ends in the arguments of Meteor's own call ("Meteor(a, "): kind
    // SelectorString.
    bool DetectSelectorString(const std::wstring &text);
    // The text ends in the arguments of a call on "$" or "Meteor" ("Meteor.call(a, "):
    // kind CallArgument and the call's chain.
    bool DetectCallArgument(const std::wstring &text);
    // The "(" at paren follows the name "Meteor" (blanks between them).
    static bool IsSelectorCall(const std::wstring &text, int paren);
    // The names left of the "." at index dot, nearest first.
    static PluginLib::NameChain CollectNameChain(const std::wstring &text, int dot)
    {
        return PluginLib::CollectNameChain(text, dot);
    }
};

class CMJSACHandler final : public PluginLib::CJsACHandlerBase
{
public:
    CMJSACHandler(const CMJSACItemsGetter &items,
                  SyntaxParser::IGRDocument *document,
                  SDK::IApplication *app);
    ~CMJSACHandler() override;

    bool IsTriggerChar(const wchar_t *c) override { return c && *c == L'.'; }
    int Reserved4() override { return 1; }
    // The members of the class named text, with the chain of the last analysis.
    void GetObjectItems(SyntaxParser::ACItems &items, const std::wstring &text, int, int) override;
    // True unless the position is not in JavaScript or TypeScript, or the variable
    // before the caret has a type of four or more names; a fault of the analysis still
    // answers true.
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CMJSACHandler"; }

    const CMJSContextInfo &GetContext() const { return m_context; }
    // The column of the double quote that a string still open at column of the line
    // begins with; -1 for none, and past column 1000. A backslash in a string hides the
    // next character; single quotes do not count.
    static int FindOpenQuote(const std::wstring &line, int column);

private:
    bool Analyse(const Base::CTextPoint &pos);
    // The object name's declared type; false for a type of four or more names.
    bool ApplyDeclaredType(const Base::CTextPoint &pos);

    int m_nAlive = 10;
    const CMJSACItemsGetter &m_items;
    SyntaxParser::IGRDocument *m_pDocument;
    SDK::IApplication *m_pApp;
    CMJSContextInfo m_context;
};

} // namespace Cometel
} // namespace TE
