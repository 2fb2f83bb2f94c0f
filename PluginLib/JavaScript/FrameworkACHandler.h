#pragma once
// The completion handler the framework plug-ins (Kinetra, Glowen, Spinal, Facetry) stand
// on. In JavaScript or TypeScript code FillItems reads the text before the caret into the
// context record: the dotted expression the caret follows, or inside a string the call
// the string is an argument of. GetItems then lists the top-level items (no name), the
// members reached through the name and chain, or, when the model knows no such name, the
// members of the type of the variable declared under it. The row's switches (SACRules)
// and a plug-in's overrides make the differences; the plug-in's model answers.

#include "Interface/IACManager.h"
#include "JavaScript/ACContext.h"
#include "JavaScript/ApiModel.h"
#include "JavaScript/DeclaredType.h"
#include "JavaScript/JsACHandler.h"
#include "JavaScript/JsPluginTraits.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace PluginLib {

class CJsFrameworkACHandler : public CJsACHandlerBase
{
public:
    CJsFrameworkACHandler(const CApiModel &model,
                          const SACRules &rules,
                          const SyntaxParser::GRDocumentPtr &document,
                          SDK::IApplication *app);
    ~CJsFrameworkACHandler() override;

    bool IsTriggerChar(const wchar_t *c) override { return c && *c == L'.'; }
    int Reserved4() override { return 1; }
    // The members reached through the one name.
    void GetObjectItems(SyntaxParser::ACItems &items, const std::wstring &name, int, int) override;
    // Reads the context at the caret; true when there are items to offer. A fault of the
    // reading (no string keeper, a line outside the text) answers false; a document
    // without its editor document throws "No view".
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    // What GetItems gives, for the handler's own trigger characters only: a request
    // another handler opened on its character ("<" in a script) gets nothing from here.
    void GetItemsForChar(SyntaxParser::ACItems &items,
                         const Base::CTextPoint &pos,
                         wchar_t typed) override
    {
        if (IsTriggerChar(&typed))
            GetItems(items, pos.x, pos.y);
    }

    const SACContext &GetContext() const { return m_context; }

protected:
    // What the plug-in's model lists: the top level, and what the name and chain reach
    // (a model that climbs parents reads the name as a class name alone).
    void AddAllItems(SyntaxParser::ACItems &items) const;
    void AddMemberItems(SyntaxParser::ACItems &items,
                        const std::wstring &name,
                        const NameChain &chain) const;
    // The text window before the caret, outside strings: the member access.
    virtual bool ReadCode(const std::wstring &window, const Base::CTextPoint &caret);
    // The variable declared under the name in the caret's scope, and its type.
    SDeclaredType FindVariable(const Base::CTextPoint &caret, const std::wstring &name) const;

    int m_nAlive = 10;
    SACContext m_context;
    const CApiModel &m_model;
    // Held weakly: a document closed while a request runs reads as no document.
    boost::weak_ptr<SyntaxParser::IGRDocument> m_document;
    SDK::IApplication *m_pApp;

private:
    bool Read(const Base::CTextPoint &caret);
};

// The row switches of the framework plug-ins.
// Kinetra and Glowen: dotted chains, "this" kept, nothing inside strings, no list
// after ")".
SACRules ChainRules();
// Spinal: chains rooted in "Backbone", "this" left out, string arguments of Backbone's
// calls and of member calls on a chain rooted in it.
SACRules SpinalRules();
// Facetry: one class name, strings of any call (also spread over lines or in an object
// literal) and of member calls; nothing is listed inside them, and a declared type is
// one class name.
SACRules FacetryRules();

// The completion row of a plug-in: with the component, each document's handler is a
// THandler over the component's items getter.
template<class THandler, class TComponent>
SJsDocumentRow FrameworkCompletionRow(const std::wstring &className, TComponent *component)
{
    SJsDocumentRow row{className, EJsHandlerKind::Completion, {}, {}};
    if (component) {
        row.completion = [component](const SyntaxParser::GRDocumentPtr &document,
                                     SDK::IApplication *app) -> SyntaxParser::ACHandlerPtr {
            return boost::make_shared<THandler>(component->GetItemsGetter(), document, app);
        };
    }
    return row;
}

} // namespace PluginLib
} // namespace TE
