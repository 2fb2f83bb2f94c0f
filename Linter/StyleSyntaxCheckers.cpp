/*
 * Checks the names in CSS and QSS style sheets against lists of known names and reports the
 * unknown ones. Each checker fetches its lists and the kind registry when it is built and connects
 * to the document's parsed signal. On that signal OnParsed empties m_errors, Walk takes the
 * language's region tree node by node through Test, which adds an error for a name it does not
 * find, and Report posts the result under the file's path. A failed walk posts nothing.
 */
#include "Linter/StyleSyntaxCheckers.h"

#include "Interface/IApplication.h"
#include "Interface/IGRSemanticTree.h"
#include "Interface/IParserServices.h"
#include "Interface/IStatesRegistry.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/Components/CCADocManager/CADocManager.h"

#include <QString>

#include <exception>
#include <functional>
#include <vector>

namespace TE {
namespace Linter {

using SyntaxParser::CRegionTree;
using SyntaxParser::GRNamedItems;
using SyntaxParser::IStatesRegistry;
using SyntaxParser::SRegionNode;

namespace {

// Qt's lower-casing covers letters beyond ASCII as well.
std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

SCAError ErrorAt(const SRegionNode &node, int code)
{
    SCAError error;
    error.nStartCol = node.m_ptStart.x;
    error.nStartLine = node.m_ptStart.y;
    error.nEndCol = node.m_ptEnd.x;
    error.nEndLine = node.m_ptEnd.y;
    error.nCode = code;
    error.nType = 1;
    return error;
}

// Gives null when there is no application or the lookup throws a Base::CException; the
// constructors then go on with empty lists.
boost::shared_ptr<SyntaxParser::IParserComponent> Parser(SDK::IApplication *app)
{
    try {
        return app ? app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent")
                   : boost::shared_ptr<SyntaxParser::IParserComponent>();
    } catch (const Base::CException &) {
        return {};
    }
}

// One static empty list, so that callers can hold a reference to it for as long as they like.
const GRNamedItems &NoItems()
{
    static const GRNamedItems none;
    return none;
}

// One pass over the language's region tree: every node after its children (errors
// inside a rule come before the rule's own), without recursion. False when the walk
// threw; the errors found so far are then not reported.
bool Walk(SyntaxParser::IGRDocument *document,
          const std::wstring &language,
          const std::function<void(const SRegionNode &)> &test)
{
    // Having no document or no tree counts as success: nothing was tested, so there is nothing to
    // hold back.
    SyntaxParser::IGRSemanticTree *semantic = document ? document->GetSemanticTree() : nullptr;
    if (!semantic)
        return true;
    try {
        // The guard is made after BeginRead has succeeded, so EndRead runs on every later way out,
        // exceptions and early returns included, but not when BeginRead itself throws.
        semantic->BeginRead();
        struct SEndRead
        {
            SyntaxParser::IGRSemanticTree *tree;
            ~SEndRead() { tree->EndRead(); }
        } endRead{semantic};
        const CRegionTree *tree = semantic->GetRegionTree(language);
        if (!tree)
            return true;
        // Descend to the deepest first child, then test; a node is tested after the
        // last of its children, and its next sibling's subtree follows.
        auto deepest = [tree](int node) {
            while (tree->GetFirstChild(node) != CRegionTree::npos)
                node = tree->GetFirstChild(node);
            return node;
        };
        // The root itself is not tested. With children A (holding a1 and a2) and B, the order is
        // a1, a2, A, B; the step from B leads up to the root and ends the loop.
        int at = tree->GetFirstChild(tree->Root());
        if (at != CRegionTree::npos)
            at = deepest(at);
        while (at != CRegionTree::npos && at != tree->Root()) {
            test((*tree)[at]);
            const int sibling = tree->GetNextSibling(at);
            // A parent is reached only from its last child, so no node is tested twice.
            at = sibling != CRegionTree::npos ? deepest(sibling) : tree->GetParent(at);
        }
    } catch (const std::exception &) {
        // Exceptions thrown by test end up here too, since it is called inside the try block.
        return false;
    }
    return true;
}

void Report(CCAErrorsManager *errors, CCADocParser *owner, SyntaxParser::IGRDocument *document, const CAErrors &list)
{
    if (list.empty() || !errors)
        return;
    // The document is needed only when there is no owner. It is not null then, because a list with
    // entries comes from a walk that had a document.
    errors->PostErrors(owner ? owner->GetFilePath() : document->GetPathName(), list);
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSS

CCssSyntaxChecker::CCssSyntaxChecker(CCADocParser *owner,
                                     const SyntaxParser::GRDocumentPtr &document,
                                     SDK::IApplication *app,
                                     CCAErrorsManager *errors)
    : m_pApp(app)
    , m_pErrors(errors)
    , m_pOwner(owner)
{
    // The slot holds this object's address, so the connection must not outlive it; the destructor
    // cuts it.
    if (document)
        m_parsed = document->sigParsed.connect([this](SyntaxParser::IGRDocument *parsed) { OnParsed(parsed); });
    auto parser = Parser(app);
    SyntaxParser::IGRServices *services = parser ? parser->GetServices() : nullptr;
    const GRNamedItems &tags = services ? services->GetHtmlTags() : NoItems();
    const GRNamedItems &properties = services ? services->GetCssProperties() : NoItems();
    // Asked of the catalogues themselves, since the sets below are given extra names and their
    // being empty would not tell that a catalogue is missing. With an empty catalogue every name
    // would look unknown, so that check is switched off.
    m_bCheckTags = !tags.empty();
    m_bCheckProperties = !properties.empty();
    // "from" and "to" stand where a selector does inside @keyframes, though they are no HTML tags.
    m_pKnownTags = SharedNameSet(tags, {L"from", L"to"});
    // "size" belongs to @page rules.
    m_pKnownProperties = SharedNameSet(properties, {L"size"});
    if (parser)
        m_pRegistry = parser->GetStatesRegistry();
}

CCssSyntaxChecker::~CCssSyntaxChecker()
{
    m_parsed.disconnect();
}

void CCssSyntaxChecker::Test(const SRegionNode &node)
{
    // Kinds are compared by address. The registry is used without a test here, as OnParsed returns
    // before the walk when it is null.
    if (node.m_pRegion == m_pRegistry->GetCssKind(IStatesRegistry::PropertyName)) {
        const std::wstring name = Lower(node.m_sText);
        // Vendor prefixes and custom properties ("-webkit-x", "--gap") are never
        // reported, nor the hacks old browsers read ("*zoom", "_height").
        if (m_bCheckProperties && !name.empty() && name[0] != L'-' && name[0] != L'*' && name[0] != L'_'
            && !m_pKnownProperties->count(name))
            m_errors.push_back(ErrorAt(node, kIllegalProperty));
    } else if (node.m_pRegion == m_pRegistry->GetCssKind(IStatesRegistry::SelectorTag)) {
        // Custom elements (a name with a hyphen) are elements of the page too.
        const std::wstring name = Lower(node.m_sText);
        // An unknown "dvi" is reported, while "my-card" passes because of its hyphen.
        if (m_bCheckTags && !m_pKnownTags->count(name) && name.find(L'-') == std::wstring::npos)
            m_errors.push_back(ErrorAt(node, kIllegalTag));
    }
}

void CCssSyntaxChecker::OnParsed(SyntaxParser::IGRDocument *document)
{
    // Emptied before anything can return, so findings of an earlier parse are never posted again.
    m_errors.clear();
    if (!m_pRegistry)
        return;
    // After a failed walk m_errors may hold part of the findings; they stay unposted and go at the
    // next parse.
    if (!Walk(document, L"CSS", [this](const SRegionNode &node) { Test(node); }))
        return;
    Report(m_pErrors, m_pOwner, document, m_errors);
}

// ---------------------------------------------------------------------------------------
// QSS

CQSSSyntaxChecker::CQSSSyntaxChecker(CCADocParser *owner,
                                     const SyntaxParser::GRDocumentPtr &document,
                                     SDK::IApplication *app,
                                     CCAErrorsManager *errors)
    : m_pApp(app)
    , m_pErrors(errors)
    , m_pOwner(owner)
{
    if (document)
        m_parsed = document->sigParsed.connect([this](SyntaxParser::IGRDocument *parsed) { OnParsed(parsed); });
    auto parser = Parser(app);
    SyntaxParser::IGRServices *services = parser ? parser->GetServices() : nullptr;
    // No extra names are added to these four sets, so Test can ask the sets themselves whether a
    // catalogue was empty; no separate flags are needed as for CSS.
    m_pKnownClasses = SharedNameSet(services ? services->GetQssClasses() : NoItems());
    m_pKnownPseudoStates = SharedNameSet(services ? services->GetQssPseudoStates() : NoItems());
    m_pKnownSubControls = SharedNameSet(services ? services->GetQssSubControls() : NoItems());
    m_pKnownProperties = SharedNameSet(services ? services->GetQssProperties() : NoItems());
    if (parser)
        m_pRegistry = parser->GetStatesRegistry();
}

CQSSSyntaxChecker::~CQSSSyntaxChecker()
{
    m_parsed.disconnect();
}

void CQSSSyntaxChecker::Test(const SRegionNode &node)
{
    // An empty list (its catalogue is missing) checks nothing of its kind.
    if (node.m_pRegion == m_pRegistry->GetCssKind(IStatesRegistry::PropertyName)) {
        const std::wstring name = Lower(node.m_sText);
        // "qproperty-" introduces a property of the widget's own class in Qt style sheets, which
        // no fixed list can know. It is accepted anywhere in the name.
        if (!m_pKnownProperties->empty() && name.find(L"qproperty-") == std::wstring::npos
            && !m_pKnownProperties->count(name))
            m_errors.push_back(ErrorAt(node, kIllegalProperty));
    } else if (node.m_pRegion == m_pRegistry->GetCssKind(IStatesRegistry::SelectorTag)) {
        // Class names keep their case; the application's own classes are never reported.
        const std::wstring &name = node.m_sText;
        // Only names with a capital Q in front are looked up: a misspelt "QPushButon" is reported,
        // while "MyPanel" and "qlabel" pass.
        if (!m_pKnownClasses->empty() && !name.empty() && name[0] == L'Q' && !m_pKnownClasses->count(name))
            m_errors.push_back(ErrorAt(node, kIllegalClass));
    } else if (node.m_pRegion == m_pRegistry->GetCssKind(IStatesRegistry::PseudoState)) {
        // The colon has to go before the exclamation mark: ":!Hover" becomes ":!hover", then
        // "!hover", then "hover", which is looked up.
        std::wstring name = Lower(node.m_sText);
        if (!name.empty() && name[0] == L':')
            name.erase(0, 1);
        // A negated state (":!editable").
        if (!name.empty() && name[0] == L'!')
            name.erase(0, 1);
        if (!m_pKnownPseudoStates->empty() && !m_pKnownPseudoStates->count(name))
            m_errors.push_back(ErrorAt(node, kIllegalPseudoState));
    } else if (node.m_pRegion == m_pRegistry->GetCssKind(IStatesRegistry::SubControl)) {
        std::wstring name = Lower(node.m_sText);
        // Drops the two leading colons: "::indicator" becomes "indicator". The second character
        // decides, so a name that comes without colons stays whole.
        if (name.size() > 2 && name[1] == L':')
            name.erase(0, 2);
        // Qt reads a state written with two colons too, as its documentation does
        // ("QRadioButton::indicator::unchecked").
        if (!m_pKnownSubControls->empty() && !m_pKnownSubControls->count(name) && !m_pKnownPseudoStates->count(name))
            m_errors.push_back(ErrorAt(node, kIllegalSubControl));
    }
}

void CQSSSyntaxChecker::OnParsed(SyntaxParser::IGRDocument *document)
{
    m_errors.clear();
    if (!m_pRegistry)
        return;
    // Works as in the CSS checker: a walk that threw leaves its partial findings unposted.
    if (!Walk(document, L"QSS", [this](const SRegionNode &node) { Test(node); }))
        return;
    Report(m_pErrors, m_pOwner, document, m_errors);
}

} // namespace Linter
} // namespace TE
