#pragma once
// A help handler over a "topic" help file: every <topic name= dispname= location=>
// element, wherever it stands, is one entry under the lower-case name. A handler's row
// says which file it reads, how its titles end, how the candidates of a symbol become
// topics (its topic rule), in which code at the caret it serves (its caret test) and
// whether a location without a scheme is joined to a documentation site (its location
// rule).

#include "Interface/IParserComponent.h"
#include "PluginLib/HelpHandlerBase.h"

#include <functional>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace JavaScript {

// How the candidates of a symbol (the entries under its key) become topics; D is a
// candidate's display name and C the context, both in lower case.
enum class ETopicRule {
    // Every candidate.
    All,
    // Every candidate without a context; with one, those whose D is the symbol,
    // C + "." + symbol, or begins with C + "." + symbol + " ". The row's framework
    // options and the handler's member types refine it (STopicHelpRow).
    Member,
    // With a context, those whose D is C + "." + symbol or begins with it and a blank;
    // without one, every candidate, and inside a string literal those of the word at the
    // caret instead.
    Selecta,
    // In HTML, those of the symbol before its first ":" shown as that name and
    // " directive", " attribute" or " component". Elsewhere a symbol without candidates
    // is looked up with "$" before it; the context "Vue" keeps those whose D without
    // "vm." is the symbol, C + "." + symbol or begins with it and a blank; any other
    // context keeps every candidate.
    Panora,
};

// Where the caret test reads the language at the caret.
enum class ECaretLanguage {
    Ranges, // the parsed document's language ranges
    Area,   // the language area holding the caret
};

struct STopicHelpRow
{
    std::wstring className;              // GetClassName: "CJQDynHelpHandler"
    std::wstring helpFile;               // below the application folder
    std::wstring titleSuffix;            // " : Selecta"
    std::vector<std::wstring> languages; // the code served at the caret: "JS", "TS", ...
    ETopicRule rule = ETopicRule::All;
    ECaretLanguage caretLanguage = ECaretLanguage::Area;
    // The symbol is looked up in lower case; otherwise as it is written.
    bool lowerCaseLookup = false;
    // A location without a scheme is joined to the address of this setting (section,
    // name; the default when it holds no http or https address); without a name every
    // location is used as written.
    std::wstring siteSection;
    std::wstring siteName;
    std::wstring defaultSite;

    // The framework plug-ins' refinements of the Member rule.
    // Words that with a context give the first candidate alone ("create", "extend"); a
    // word without candidates goes on to the member types.
    std::vector<std::wstring> firstTopicWords;
    // The framework's namespace ("Backbone"): a context is read as that namespace or as a
    // dotted name whose first part stands for it ("app.View" is "Backbone.View"); any
    // other context, the empty one too, gives nothing.
    std::wstring contextNamespace;
    // At a caret in HTML, the candidates shown as the symbol and " directive",
    // " attribute" or " component", whatever the context.
    bool htmlDirectives = false;
};

// The type of a dotted name in a plug-in's symbol model ("Component.props" -> "Props");
// empty when it has none.
using TMemberType = std::function<std::wstring(const std::wstring &)>;

// The member types of a plug-in's symbol model (its GetMemberType), not owned; none
// without a model.
template<typename TModel> TMemberType MemberTypesOf(const TModel *model)
{
    if (!model)
        return {};
    return [model](const std::wstring &dotted) { return model->GetMemberType(dotted); };
}

// A framework plug-in's row: the Member rule in JavaScript and TypeScript over its help
// file, which its plug-in refines.
STopicHelpRow FrameworkHelpRow(const std::wstring &className,
                               const std::wstring &helpFile,
                               const std::wstring &titleSuffix);

class CTopicHelpHandler : public DynHelp::CHelpHandlerBase
{
public:
    CTopicHelpHandler(SDK::IApplication *app, STopicHelpRow row);
    // A Member row whose dotted contexts without topics are looked up again as the type
    // the model gives them, until a type repeats or none is left.
    CTopicHelpHandler(SDK::IApplication *app, STopicHelpRow row, TMemberType memberType);

    void GetTopics(const std::wstring &symbol,
                   DynHelp::HelpTopics &topics,
                   const std::wstring &context) override;
    // Reads the help file into a fresh index swapped in under the index lock; runs on the
    // help loader thread.
    void Reload(SDK::IApplication *app) override;
    std::wstring GetTitleSuffix() override { return m_row.titleSuffix; }
    // Whether the caret of the active editing view lies in code the handler serves. The
    // language found is kept for the next GetTopics. Never throws.
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return m_row.className; }

    void StartElement(const TE::XML::SXmlElement &element) override;
    void EndElement(const TE::XML::SXmlElement &) override {}

    const STopicHelpRow &GetRow() const { return m_row; }
    // The language the last caret test found; empty before one.
    const std::wstring &GetCaretLanguage() const { return m_sCaretLanguage; }
    // The site relative locations are joined to; empty without a location rule.
    const std::wstring &GetSite() const { return m_sSite; }

    // The word at the caret of the active view's document: the selection when there is
    // one; otherwise the letters, digits, "_", "@" and "-" around the caret, trimmed to
    // begin and end with a letter, digit or "_". Empty without an active document or
    // with the caret past its line's end.
    static std::wstring WordAtCaret(SDK::IApplication *app);

    // The caret of the active editing view as a document position and the parsed
    // document of the active standard document. Throws when there is no view, no
    // parser or no parsed document.
    struct SActiveCaret
    {
        Base::CTextPoint caret;
        SyntaxParser::GRDocumentPtr document;
    };
    static SActiveCaret ActiveCaret(SDK::IApplication *app);

protected:
    // The language at the caret; empty when there is none to tell. May throw.
    virtual std::wstring LanguageAtCaret();

private:
    void AppendTopic(DynHelp::HelpTopics &topics, const DynHelp::SHelpIndexEntry &entry) const;
    // The lookup key of a symbol: lower case when the row says so.
    std::wstring LookupKey(const std::wstring &symbol) const;
    // Whether the caret lies in a string literal of the active document's JavaScript.
    bool CaretInJsString() const;
    // The Member rule over the candidates of the key; appends and says how many.
    std::size_t MemberTopics(const std::wstring &key,
                             const std::wstring &context,
                             DynHelp::HelpTopics &topics) const;
    void FrameworkTopics(const std::wstring &key,
                         const std::wstring &context,
                         DynHelp::HelpTopics &topics) const;

    STopicHelpRow m_row;
    TMemberType m_memberType;
    std::wstring m_sSite;
    std::wstring m_sCaretLanguage;
};

} // namespace JavaScript
} // namespace TE
