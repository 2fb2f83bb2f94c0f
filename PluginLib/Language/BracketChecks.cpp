/*
 * Finds brackets without a partner and paints them, answers the pair at a position for
 * highlighting, and hooks both into a document. The validator is driven by signals: the parser
 * component's parse clears the marks and checks again, while the document's own parse only checks,
 * and only after OnView has connected it. A check goes from the language keeper's bracket tree
 * through InvalidRanges to the marks, then to one refresh of the view. The highlighter keeps no
 * result and asks the keeper on each call. Both depend on the bracket parser that
 * InstallBracketChecks registers under the same language name.
 */
#include "Language/BracketChecks.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPreferences.h"
#include "Lib/GRBase/ColorTarget.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace PluginLib {

using Base::CTextPoint;
using SyntaxParser::SGRRange;

namespace {

// Null without an application, a manager or a variable of that name; callers take a non-null
// answer to mean that the feature is switched on.
SDK::IPreferenceVariable *Preference(SDK::IApplication *app, const std::wstring &name)
{
    SDK::IASManager *manager = app ? app->GetASManager() : nullptr;
    return manager ? manager->FindVariable(name) : nullptr;
}

} // namespace

// --- CBracketValidator --------------------------------------------------------------------

CBracketValidator::CBracketValidator(SDK::IApplication *app,
                                     std::wstring language,
                                     std::wstring componentName)
    : m_pApp(app)
    , m_sLanguage(std::move(language))
    , m_sComponentName(std::move(componentName))
    , m_invalid(CInvalidMarks::InvalidCodeColors(app))
    , m_bCanMark(Preference(app, L"Editor:Invalid code") != nullptr)
{
    // Without an application m_bCanMark is already false, so Check returns before marking.
    if (!app)
        return;
    SyntaxParser::IParserComponent *component
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
    if (component)
        m_aConnections.emplace_back(component->sigParsed.connect([this]() { RecheckAll(); }));
}

CBracketValidator::~CBracketValidator()
{
    // The slots capture this, so they are disconnected before the marks and the other members they
    // use are destroyed.
    m_aConnections.clear();
}

Editor::IDocBuffer *CBracketValidator::Buffer() const
{
    // m_pBuffer is not reset when the marks lose their buffer, so the other methods ask here
    // instead of reading the pointer.
    return m_marks.IsAttached() ? m_pBuffer : nullptr;
}

void CBracketValidator::Attach(SyntaxParser::IGRDocument *document)
{
    m_pDocument = document;
    if (!document)
        return;
    // Connected before the buffer is looked up: a document without one still gets its parse
    // connection later, and Check then returns at its Buffer() test.
    m_aConnections.emplace_back(
        document->sigView.connect([this](SDK::IView *view) { OnView(view); }));
    SDK::IStandartDocument *source = document->GetDocument();
    Editor::IEditorBuffer *buffer
        = source && source->m_nValid == Base::IBase::Alive ? source->GetBuffer() : nullptr;
    if (!buffer)
        return;
    m_pBuffer = buffer;
    m_marks.Attach(buffer);
    // A document built while its view was already showing sees no view attach.
    if (!source->GetViews().empty())
        OnView(source->GetViews().front());
}

void CBracketValidator::RecheckAll()
{
    // The marks go first because RestoreColors reads the colours now in the buffer; under a
    // standing mark it would pick up the invalid colours as the ones to restore.
    ClearMarks();
    Check();
}

void CBracketValidator::OnView(SDK::IView *)
{
    // The view signal can come more than once; the flag keeps a single parse connection, so a
    // parse does not run Check twice.
    if (m_bViewConnected || !m_pDocument)
        return;
    m_aConnections.emplace_back(m_pDocument->sigParsedNotify.connect([this]() { Check(); }));
    m_bViewConnected = true;
}

void CBracketValidator::Check()
{
    if (!m_bCanMark || !m_pDocument || !Buffer())
        return;
    bool marked = false;
    // Mark stands to the left of || so that it runs for each range. With the operands swapped, a
    // first range that answers true would keep the second and third from being marked.
    for (const SGRRange &range : InvalidRanges())
        marked = m_marks.Mark(range.start, range.end, m_invalid, RestoreColors(range)) || marked;
    if (marked)
        SyntaxParser::CDocumentColorTarget(m_pDocument->GetDocument()).Refresh();
}

std::vector<SGRRange> CBracketValidator::InvalidRanges()
{
    std::vector<SGRRange> ranges;
    SyntaxParser::ILanguageKeeper *keeper
        = m_pDocument ? m_pDocument->GetLanguageKeeper() : nullptr;
    SyntaxParser::CBracketTree tree;
    if (!keeper || !keeper->GetBracketPairs(m_sLanguage, tree))
        return ranges;
    // The walk starts at the node after the root, so the root's own pair is not examined.
    for (int node = tree.Next(tree.Root()); node != SyntaxParser::CBracketTree::npos;
         node = tree.Next(node)) {
        const SyntaxParser::SBracketPair &pair = tree[node];
        if (pair.IsMatched())
            continue;
        // An unmatched pair gives at most one range: a lone opener its open range, a lone closer
        // its close range, and a pair with both empty nothing.
        if (!pair.m_open.IsEmpty())
            ranges.push_back(pair.m_open);
        else if (!pair.m_close.IsEmpty())
            ranges.push_back(pair.m_close);
    }
    return ranges;
}

SMarkColors CBracketValidator::RestoreColors(const SGRRange &range)
{
    return CInvalidMarks::ColorsAt(Buffer(), range.start);
}

// --- CBracketPairHighlighter --------------------------------------------------------------

CBracketPairHighlighter::CBracketPairHighlighter(SyntaxParser::IGRDocument *document,
                                                 std::wstring language,
                                                 bool matchedOnly)
    : m_pDocument(document)
    , m_sLanguage(std::move(language))
    , m_bMatchedOnly(matchedOnly)
{}

CBracketPairHighlighter::~CBracketPairHighlighter()
{
    m_nAlive = Base::IBase::Dead;
}

std::vector<SGRRange> CBracketPairHighlighter::GetHighlights(const CTextPoint &pos)
{
    // Looked up on each call, unlike the validator's m_bCanMark, which is fixed at construction.
    if (!Preference(SDK::GetApplication(), L"Editor:Pair highlighting"))
        return {};
    return PairAt(pos);
}

std::vector<SGRRange> CBracketPairHighlighter::PairAt(const CTextPoint &pos)
{
    SyntaxParser::ILanguageKeeper *keeper
        = m_pDocument ? m_pDocument->GetLanguageKeeper() : nullptr;
    SyntaxParser::SBracketPair pair;
    if (!keeper || !keeper->GetPairAt(m_sLanguage, pos, pair))
        return {};
    if (m_bMatchedOnly && !pair.IsMatched())
        return {};
    const CTextPoint &start = pair.m_open.start;
    if (start.y < 0 || (start.y == 0 && start.x < 0))
        return {};
    return {pair.m_open, pair.m_close};
}

SDK::SPrefColor CBracketPairHighlighter::GetColors()
{
    if (SDK::IPreferenceVariable *variable
        = Preference(SDK::GetApplication(), L"Editor:Pair highlighting"))
        return variable->GetColor(0, 0);
    return SDK::SPrefColor();
}

int CBracketPairHighlighter::GetFontStyle()
{
    if (SDK::IPreferenceVariable *variable
        = Preference(SDK::GetApplication(), L"Editor:Pair highlighting_fnt"))
        return variable->GetInt(0, 0);
    return 0;
}

// --- Installing ---------------------------------------------------------------------------

boost::shared_ptr<CBracketValidator>
InstallBracketChecks(SDK::IApplication *app,
                     SyntaxParser::IGRDocument *document,
                     const SBracketTraits &traits,
                     const std::vector<SyntaxParser::ISynRegion *> &openKinds,
                     const std::vector<SyntaxParser::ISynRegion *> &closeKinds,
                     boost::shared_ptr<CBracketValidator> validator,
                     boost::shared_ptr<CBracketPairHighlighter> highlighter)
{
    if (!document)
        return {};
    document->AddBracketParser(openKinds, closeKinds, traits.language, traits.parserName);
    if (!validator)
        validator
            = boost::make_shared<CBracketValidator>(app, traits.language, traits.validatorName);
    // The name comes from the validator, not from the traits, since one passed in may carry its
    // own.
    const std::wstring name = validator->GetComponentName();
    if (document->GetComponents(name).empty())
        document->AddComponent(validator);
    else
        validator
            = boost::dynamic_pointer_cast<CBracketValidator>(document->GetComponents(name).front());
    if (!highlighter)
        highlighter = boost::make_shared<CBracketPairHighlighter>(
            document, traits.language, traits.highlightMatchedOnly);
    // Without a highlight manager the highlighter is dropped, and the validator is still answered.
    const auto highlights = boost::dynamic_pointer_cast<SyntaxParser::IHighlightManager>(
        document->GetComponent(L"IHighlightManager"));
    if (highlights)
        highlights->AddHandler(highlighter);
    return validator;
}

} // namespace PluginLib
} // namespace TE
