#pragma once
// Selecta completion in JavaScript and TypeScript: the context before the caret (members
// after "$." or a "$" call chain, a selector string, a widget's or effect's arguments, a
// word that may be the library's name) and the items of the data holders for it.

#include "PluginLib/JavaScript/JsContext.h"

#include "PluginLib/Framework/ForwardingACHandler.h"

#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"
#include "Lib/Exceptions.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Selecta {

class CJQACItemsGetter;
class CJQUIACItemsGetter;

using PluginLib::ContextKind;

// The context of a request, read from the examined text (indexes into it).
class CJQContextInfo : public PluginLib::CJsContextInfo
{
public:
    // The chain of calls joined by dots before the position, nearest first.
    void CollectChain(const std::wstring &text, int position);
    // After "$." or a dotted name chain reaching "$" or Selecta (position -1: from the
    // last character): FrameworkMembers; the object name is the word before the last
    // dot, also when it fails.
    bool DetectFrameworkChain(const std::wstring &text, int position = -1);
    // A word typed after a "$" or Selecta call chain and "." (ObjectMembers), or not
    // after "." or "(" (Identifier).
    bool DetectObjectMembers(const std::wstring &text);
    // Inside the argument list of a method called on a "$" or Selecta chain.
    bool DetectCallArgument(const std::wstring &text);
    // Inside a string argument of a "$" or Selecta call.
    bool DetectSelectorString(const std::wstring &text);
    static bool IsSelectorCall(const std::wstring &text, int paren);
};

// Nothing of ours follows a chosen item (IsMyItem is false).
class CJQACHandler : public PluginLib::CForwardingACHandler, public Base::IBase
{
public:
    CJQACHandler(CJQACItemsGetter *data,
                 CJQUIACItemsGetter *ui,
                 const SyntaxParser::GRDocumentPtr &document,
                 SDK::IApplication *app);

    bool IsTriggerChar(const wchar_t *c) override;
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CJQACHandler"; }

    const CJQContextInfo &GetContext() const { return m_context; }
    // The selector items for the character before the word at the caret: "#" ids, "."
    // classes, ":" colon selectors and filters, anything else every selector and tag.
    void AddSelectorContextItems(SyntaxParser::ACItems &items, int column, int line);
    // The widget's, effect's or animation's items for the call's argument text.
    void AddCallArgumentItems(SyntaxParser::ACItems &items);

private:
    CJQContextInfo m_context;
    // The parsed document that holds the handler.
    SyntaxParser::IGRDocument *m_pDocument;
    CJQACItemsGetter *m_pData;
    CJQUIACItemsGetter *m_pUI;
    SDK::IApplication *m_pApp;
};

} // namespace Selecta
} // namespace TE
