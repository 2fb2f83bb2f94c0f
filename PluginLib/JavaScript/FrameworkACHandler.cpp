/*
 * Turns a caret position into a list of completion items in two steps that share m_context.
 * FillItems must come first: through Read it picks the string or the code path and leaves a name,
 * a chain and a kind in the context. GetItems then queries the model with them and, if that adds
 * nothing, retries with the type of a variable of that name. The rule sets at the end steer both
 * steps, so a changed switch can alter the parsing as well as the listing.
 */
#include "JavaScript/FrameworkACHandler.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "JavaScript/DocumentText.h"
#include "JavaScript/JsContext.h"
#include "Lib/Exceptions.h"

namespace TE {
namespace PluginLib {

using Base::CTextPoint;

// The model is kept by reference and must outlive the handler.
CJsFrameworkACHandler::CJsFrameworkACHandler(const CApiModel &model,
                                             const SACRules &rules,
                                             const SyntaxParser::GRDocumentPtr &document,
                                             SDK::IApplication *app)
    : m_context(rules)
    , m_model(model)
    , m_document(document)
    , m_pApp(app)
{}

CJsFrameworkACHandler::~CJsFrameworkACHandler()
{
    m_nAlive = 100;
}

void CJsFrameworkACHandler::AddAllItems(SyntaxParser::ACItems &items) const
{
    m_model.GetAllItems(items);
}

void CJsFrameworkACHandler::AddMemberItems(SyntaxParser::ACItems &items,
                                           const std::wstring &name,
                                           const NameChain &chain) const
{
    if (m_model.GetQueries() == EApiQueries::ParentChain)
        m_model.GetMemberItems(items, name);
    else
        m_model.GetMemberItems(items, name, chain);
}

void CJsFrameworkACHandler::GetObjectItems(SyntaxParser::ACItems &items,
                                           const std::wstring &name,
                                           int,
                                           int)
{
    // This replaces the chain FillItems left, while the context's name stays as it was.
    m_context.chain = NameChain{name};
    AddMemberItems(items, name, m_context.chain);
}

bool CJsFrameworkACHandler::FillItems(int column, int line)
{
    // Read can refuse before anything is parsed, and the name from the previous request would then
    // still stand; clearName rules start from an empty one.
    if (m_context.rules.clearName)
        m_context.name.clear();
    // Only CCriticalError becomes a plain refusal here; the CWorkError for a missing buffer goes
    // on to the caller.
    try {
        return Read(CTextPoint(column, line));
    } catch (const Base::CCriticalError &) {
        return false;
    }
}

bool CJsFrameworkACHandler::Read(const CTextPoint &caret)
{
    // The locked pointer is held to the end of the read, so the document cannot go away while its
    // buffer is in use.
    const SyntaxParser::GRDocumentPtr document = m_document.lock();
    SyntaxParser::IGRLanguagePart *part = document ? document->GetLanguageAt(caret) : nullptr;
    const std::wstring language = part ? part->GetName() : std::wstring();
    if (language != L"JS" && language != L"TS")
        return false;
    Editor::IDocBuffer *buffer = DocumentBuffer(document.get());
    if (!buffer)
        throw Base::CWorkError("No view", __LINE__, __FILE__);
    // The line is checked against both ends of the text before anything is read from it; the
    // column below is checked only for being negative.
    if (caret.y < 0 || caret.y >= buffer->GetLinesCount())
        throw Base::CCriticalError("pt.y < GetLinesCount()", __LINE__, __FILE__);
    if (caret.x < 0)
        throw Base::CCriticalError("pt.x >= 0", __LINE__, __FILE__);
    CTextPoint quote;
    if (FindStringAt(document.get(), buffer, language, caret, quote, EJsQuotes::DoubleOnly)) {
        // The window is taken at the quote, not at the caret, so the parsers see the call in front
        // of the string instead of its contents. The call argument form is tried first, and the
        // string argument form decides if that fails.
        const std::wstring window = JsTextWindow(buffer, quote);
        if (m_context.ParseCallArgument(window))
            return true;
        return m_context.ParseStringArgument(window);
    }
    // A window "a()." has 4 characters with ")" at index 2 and is refused under refuseAfterParen;
    // a bare ")." has only 2 and still goes to ReadCode.
    const std::wstring window = JsTextWindow(buffer, caret);
    // A dot after a call's or a group's ")" reaches nothing the model knows.
    if (m_context.rules.refuseAfterParen && window.size() > 2 && window[window.size() - 2] == L')')
        return false;
    return ReadCode(window, caret);
}

bool CJsFrameworkACHandler::ReadCode(const std::wstring &window, const CTextPoint &)
{
    return m_context.ParseMemberAccess(window);
}

SDeclaredType CJsFrameworkACHandler::FindVariable(const CTextPoint &caret,
                                                  const std::wstring &name) const
{
    const SyntaxParser::GRDocumentPtr document = m_document.lock();
    // A document closed since the handler was made reads as "variable not found", so GetItems adds
    // nothing more.
    if (!document)
        return SDeclaredType();
    return FindDeclaredType(*document, m_pApp, caret, name);
}

void CJsFrameworkACHandler::GetItems(SyntaxParser::ACItems &items, int column, int line)
{
    if (m_context.rules.quietStringArguments && m_context.kind == SACContext::StringArgument)
        return;
    if (m_context.name.empty()) {
        AddAllItems(items);
        return;
    }
    // The sizes are compared because the list may already hold items when it is passed in; testing
    // it for emptiness would then skip the variable lookup.
    const size_t before = items.size();
    AddMemberItems(items, m_context.name, m_context.chain);
    if (items.size() != before)
        return;
    // A variable of that name: the members of its declared type, the chain after the
    // variable replaced by the type's.
    const SDeclaredType declared = FindVariable(CTextPoint(column, line), m_context.name);
    if (!declared.found)
        return;
    // The context itself is rewritten, so a repeated GetItems without a new FillItems starts from
    // the type's name, not the variable's.
    m_context.name = declared.typeName;
    if (m_context.name.empty())
        return;
    m_context.chain.clear();
    // The type's name is queried undivided, dots included, with an empty chain.
    if (m_context.rules.wholeTypeName) {
        AddMemberItems(items, m_context.name, m_context.chain);
        return;
    }
    // The second argument is the index of the last character, 6 for "Ns.Type". If the split yields
    // a chain, its last part becomes the name to query; if not, the whole type name stays.
    m_context.SplitNameChain(m_context.name, int(m_context.name.size()) - 1);
    if (!m_context.chain.empty())
        m_context.name = m_context.chain.back();
    AddMemberItems(items, m_context.name, m_context.chain);
}

// Switches not set here keep the defaults of SACRules.
SACRules ChainRules()
{
    SACRules rules;
    rules.split.keepEmptyRoot = true;
    rules.split.secondDot = true;
    rules.split.trimBlanks = true;
    rules.refuseAfterParen = true;
    return rules;
}

SACRules SpinalRules()
{
    SACRules rules;
    rules.split.keepEmptyRoot = false;
    rules.split.secondDot = false;
    rules.split.dropThis = true;
    rules.split.trimBlanks = true;
    rules.refuseAfterParen = false;
    // Needed because an early refusal in Read would otherwise leave the last request's name for
    // GetItems to use.
    rules.clearName = true;
    rules.memberRoot = L"Backbone";
    rules.framework = L"Backbone";
    rules.calls = SACRules::ECalls::Framework;
    rules.callKind = SACContext::CallArgument;
    rules.memberCalls = SACRules::ECalls::Framework;
    return rules;
}

SACRules FacetryRules()
{
    SACRules rules;
    rules.split.keepEmptyRoot = false;
    rules.split.secondDot = false;
    rules.split.trimBlanks = true;
    rules.refuseAfterParen = false;
    rules.calls = SACRules::ECalls::Any;
    // This is the kind for which GetItems returns at once under quietStringArguments, so the two
    // settings belong together: with another kind here, that check would not hold items back.
    rules.callKind = SACContext::StringArgument;
    rules.multiLineArguments = true;
    rules.memberCalls = SACRules::ECalls::Any;
    rules.quietStringArguments = true;
    rules.wholeTypeName = true;
    return rules;
}

} // namespace PluginLib
} // namespace TE
