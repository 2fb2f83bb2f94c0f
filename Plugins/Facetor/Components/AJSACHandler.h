#pragma once
// Facetor's completion handlers. CAJSACHandler, in JavaScript and TypeScript code:
// the static functions and values after "angular.", the services after "$", a
// service's methods and members after "$name.", "angular" while a plain name is typed,
// and the selector filters after ":" in a string argument of "$(" or "angular(".
// CAJSMHtmlACHandler, in HTML: the directive attributes of the element at the caret, an
// attribute's values inside its value and the filters after "{{ expression |".

#include "Framework/ForwardingACHandler.h"
#include "JavaScript/JsContext.h"

#include "Interface/IACManager.h"
#include "Lib/Exceptions.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace Facetor {

class CAJSACItemsGetter;

using PluginLib::ContextKind;

// What CAJSACHandler found before the caret; also read by the function tooltips.
class CAJSContextInfo : public PluginLib::CJsContextInfo
{
public:
    // Appends the name the dotted chain that ends before pos (a ".") starts from: the
    // name after "$" (or "$" itself), "angular", or the name that begins the text.
    void CollectNameChain(const std::wstring &text, int pos);
    // "angular.x", "a.b.angular.c.x" or "$.x": kind FrameworkMembers.
    bool DetectFrameworkChain(const std::wstring &text);
    // "$x", "$a.x", "angular.b.x": ObjectMembers of the chain's name; a plain name being
    // typed: Identifier.
    bool DetectObjectMembers(const std::wstring &text);
    // Inside a string argument of "$(" or "angular(": SelectorString.
    bool DetectSelectorString(const std::wstring &text);
    static bool IsSelectorCall(const std::wstring &text, int paren);
    // Inside a string argument of a method called on "$" or angular: CallArgument.
    bool DetectCallArgument(const std::wstring &text);
};

// What both handlers share: the items getter, the document and the application they
// were made for; nothing follows a chosen item.
class CAJSHandlerBase : public PluginLib::CForwardingACHandler, public Base::IBase
{
public:
    CAJSHandlerBase(CAJSACItemsGetter *holder,
                    SyntaxParser::IGRDocument *document,
                    SDK::IApplication *app)
        : m_pHolder(holder)
        , m_pDocument(document)
        , m_pApp(app)
    {}

    void GetItemsFor(SyntaxParser::ACItems &, int, int, const SyntaxParser::ACItemPtr &) override {}

protected:
    CAJSACItemsGetter *m_pHolder;
    SyntaxParser::IGRDocument *m_pDocument;
    SDK::IApplication *m_pApp;
};

class CAJSACHandler : public CAJSHandlerBase
{
public:
    using CAJSHandlerBase::CAJSHandlerBase;

    bool IsTriggerChar(const wchar_t *c) override;
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CAJSACHandler"; }

    const CAJSContextInfo &GetContext() const { return m_context; }

private:
    // The filters when a ":" stands before the word at the caret.
    void AddSelectorItems(SyntaxParser::ACItems &items, int column, int line);

    CAJSContextInfo m_context;
};

class CAJSMHtmlACHandler : public CAJSHandlerBase
{
public:
    using CAJSHandlerBase::CAJSHandlerBase;

    bool IsTriggerChar(const wchar_t *c) override;
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CAJSMHtmlACHandler"; }

    const std::wstring &GetTag() const { return m_sTag; }
    const std::wstring &GetAttribute() const { return m_sAttribute; }
    const std::wstring &GetExtra() const { return m_sExtra; }

private:
    bool Fill(const Base::CTextPoint &caret);

    std::wstring m_sTag;
    std::wstring m_sAttribute;
    std::wstring m_sRole;
    std::wstring m_sRel;
    std::wstring m_sExtra;
};

} // namespace Facetor
} // namespace TE
