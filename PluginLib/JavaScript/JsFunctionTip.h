#pragma once
// The base of the JavaScript plug-ins' function tooltip handlers: what the handler keeps
// of its last preparation (the position and the name found there), the alive marker the
// layer asks for (10), the anchor and the one-character hot range over the active view,
// and the reading steps the handlers share: the language at a position, the forward scan
// to the end of the word at the caret and the text window of the caret line and the ten
// lines above it.
//
// A plug-in's handler is a small class over it: how it finds the name (FindFunction),
// the text it writes (GetText) and its class name. Errors of the iterators and of the
// document's services are not caught here: they reach the layer, which skips the handler
// for that request.

#include "JavaScript/ACContext.h"
#include "JavaScript/ApiModel.h"
#include "JavaScript/JsOwnerChain.h"
#include "JavaScript/JsPluginTraits.h"

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace Editor {
class IDocBuffer;
class IViewEdit;
} // namespace Editor
namespace SDK {
class IApplication;
}

namespace PluginLib {

// A letter or digit (Qt's classification), "_", or one of extra.
bool IsTipNameChar(wchar_t c, const std::wstring &extra = std::wstring());

// The longest run of name characters (and extra) that ends the text; begin gets the
// index of its first character (the text's length when the run is empty).
std::wstring RunEndingText(const std::wstring &text,
                           int *begin = nullptr,
                           const std::wstring &extra = std::wstring());

// The text in lower case, as Qt lowers it.
std::wstring LowerTipText(const std::wstring &text);

// The descriptions of the entries that have a name, each as write makes it, "<br><br>"
// between two of them; empty when no entry has a name.
template<typename Entry, typename Write>
std::wstring JoinNamedEntries(const std::vector<Entry> &entries, Write write)
{
    std::wstring text;
    for (const Entry &entry : entries) {
        if (entry.name.empty())
            continue;
        if (!text.empty())
            text += L"<br><br>";
        text += write(entry);
    }
    return text;
}

// The first entry that has a name; null when none has.
template<typename Entry> const Entry *FirstNamedEntry(const std::vector<Entry> &entries)
{
    for (const Entry &entry : entries) {
        if (!entry.name.empty())
            return &entry;
    }
    return nullptr;
}

class CJsFunctionTip : public SyntaxParser::IFunctionToolTipHandler, public Base::IBase
{
public:
    // app: the application the active view is taken from (null: the process's).
    CJsFunctionTip(SDK::IApplication *app, const SyntaxParser::GRDocumentPtr &document);
    ~CJsFunctionTip() override;
    CJsFunctionTip(const CJsFunctionTip &) = delete;
    CJsFunctionTip &operator=(const CJsFunctionTip &) = delete;

    int IsAlive() override { return Alive; }
    // Nothing is looked up by name unless a handler says otherwise.
    bool PrepareByName(const std::wstring &, const std::wstring &) override { return false; }
    // Keeps the position, forgets the name, and keeps what FindFunction finds there; the
    // third argument is not read (a handler looks at the word, not at the call). True
    // when a name was found and the text for it is not empty: a name the data does not
    // describe shows no tooltip.
    bool Prepare(int column, int line, bool onlyArguments) override;
    using IFunctionToolTipHandler::Prepare;
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &) override { return {}; }
    // An iterator of the active view at the prepared position.
    Editor::CViewIterator GetStartPos() override;
    // From the prepared position to one character further (across a line end); empty at
    // the end of the text.
    Editor::CViewTextRange GetHotRange() override;

    int GetColumn() const { return m_nColumn; }
    int GetLine() const { return m_nLine; }
    const std::wstring &GetFunctionName() const { return m_sFunctionName; }
    const std::wstring &GetOwnerName() const { return m_sOwnerName; }

    // The handler's own marker beside the IBase one: 10 while alive, 100 after.
    int m_nAlive = Alive;

protected:
    // The lookup key of the name at the position; empty when there is none.
    virtual std::wstring FindFunction(int column, int line) = 0;

    // The parsed document; throws CCriticalError when it is gone.
    SyntaxParser::GRDocumentPtr Document() const;
    // The editor text behind the parsed document; throws CCriticalError when there is
    // none.
    Editor::IDocBuffer *Buffer() const;
    // The active view's editing object; throws when no standard view is active.
    Editor::IViewEdit *ActiveEdit() const;
    SDK::IApplication *App() const { return m_pApp; }

    // The language at the position ("JS", "TS", "HTML", ...).
    std::wstring LanguageAt(int column, int line) const;
    // Whether the position is inside a string literal, as the document's string-area
    // keeper of the language tells ("CTSStringAreasKeeper" for "TS", else
    // "CJSStringAreasKeeper"); throws CCriticalError when the document has none.
    bool InString(int column, int line, const std::wstring &language) const;
    // From the position forward while the character there is a name character (or one of
    // extra), stopping at the end of the text.
    Base::CTextPoint WordEnd(int column, int line, const std::wstring &extra) const;
    // The text from the start of line end.y - 10 (of the text when that line is above
    // its start) up to end, the character at end not included, lines joined by "\n"; a
    // column past the end of its line reads as that line's end.
    std::wstring TextWindow(const Base::CTextPoint &end) const;

    int m_nColumn = 0;
    int m_nLine = 0;
    std::wstring m_sFunctionName;
    // The object the function is called on, where a handler keeps one.
    std::wstring m_sOwnerName;

private:
    SDK::IApplication *m_pApp;
    boost::weak_ptr<SyntaxParser::IGRDocument> m_document;
};

// How a framework's tooltip finds the record of the name at a position.
enum class ETipResolver {
    // Kinetra, Glowen: the dotted chain before the name (one name: the object), or a
    // declared variable's type followed by the name; JavaScript and TypeScript only.
    Chain,
    // Spinal: only names reached through a dot from "Backbone", or from a variable whose
    // type is "Backbone" or begins with "Backbone."; "this" is left out of chains.
    Backbone,
    // Facetry: the chain's root as the class, its parents climbed by the model; also in
    // HTML, where "-" belongs to the name read (the part after the last "-" is sought).
    ParentChain
};

// The three tooltip texts of a framework's record. Entry texts go in as they stand.
// Kinetra, Glowen: the return type and the first words of the parameter texts in the
// head, the parameter texts listed, one "Arguments" heading per signature.
std::wstring WriteChainTip(const SACMember &entry);
// Spinal: the usage's text between its brackets in the head, no parameter list.
std::wstring WriteBackboneTip(const SACMember &entry);
// Facetry: the names of every signature's parameters in the head, one "Arguments"
// heading over all of them with their descriptions.
std::wstring WriteParentChainTip(const SACMember &entry);

// The framework plug-ins' tooltip over their API model: the name at the position, the
// object and chain before it, the records the model finds for them, and the text of the
// first named one. The model belongs to the document manager and outlives the handler.
class CJsApiFunctionTip : public CJsFunctionTip
{
public:
    CJsApiFunctionTip(const CApiModel &model,
                      ETipResolver resolver,
                      const SyntaxParser::GRDocumentPtr &document,
                      SDK::IApplication *app);

    // The records of the member under the object name (a one-name chain, or with the
    // parent chain the class); the position and names are kept.
    bool PrepareByName(const std::wstring &owner, const std::wstring &name) override;
    // Outside the served languages nothing changes and the answer is false; otherwise
    // the position and names are replaced, and the answer is whether a record with a
    // text was found. Line and view faults are not caught.
    bool Prepare(int column, int line, bool onlyArguments) override;
    using IFunctionToolTipHandler::Prepare;
    // Spinal: "Backbone" when the chain before the word at pos is "Backbone." (or
    // "Backbone.prototype."); otherwise, and with the other resolvers, nothing. Never
    // throws.
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &pos) override;
    // The text of the first found record that has a name; empty when none has.
    std::wstring GetText() override;

    const std::vector<SACMember> &FoundEntries() const { return m_found; }
    // The chain the last lookup was given, nearest name first (Spinal: the one kept).
    const NameChain &GetChain() const { return m_chain; }
    // Whether the last lookup was given a chain at all.
    bool HadChain() const { return m_bChain; }

protected:
    std::wstring FindFunction(int column, int line) override;

private:
    std::wstring ReadAndResolve(int column, int line, const std::wstring &language);
    std::wstring ResolveText(const std::wstring &text);
    std::wstring ResolveBackboneText(const std::wstring &text);
    std::wstring ResolveByVariableType(int column, int line);
    void Find(const std::wstring &name, const std::wstring &object, const NameChain *chain);

    const CApiModel &m_model;
    ETipResolver m_resolver;
    SACContext m_split;
    NameChain m_chain;
    bool m_bChain = false;
    std::vector<SACMember> m_found;
    CJsOwnerChain m_ownerChain;
};

// The tooltip row of a framework plug-in: with the component, each document's handler is
// a THandler over the component's items getter.
template<class THandler, class TComponent>
SJsDocumentRow FrameworkToolTipRow(const std::wstring &className, TComponent *component)
{
    SJsDocumentRow row{className, EJsHandlerKind::ToolTip, {}, {}};
    if (component) {
        row.toolTip = [component](const SyntaxParser::GRDocumentPtr &document,
                                  SDK::IApplication *app) -> SyntaxParser::FunctionTTHandlerPtr {
            return boost::make_shared<THandler>(component->GetItemsGetter(), document, app);
        };
    }
    return row;
}

} // namespace PluginLib
} // namespace TE
