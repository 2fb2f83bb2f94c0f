/*
 * Marks in the live page what the caret stands on in the editor, by adding the class telvhl to
 * page elements. Caret moves from the HTML and CSS handlers both end in OnCursorPosChanged, where
 * the language at the caret picks the path: CSS goes through SelectorAt to HighlightSelector, HTML
 * is mapped to a DOM node id for HighlightNode. A node mark and a selector mark replace one
 * another, so setting up a new one first undoes the old. Init has to run first, since it makes the
 * signal connections that drive all this.
 */
#include "Glance/LiveView/DomHighlighter.h"

#include "Glance/LiveView/CSSEditHandler.h"
#include "Glance/LiveView/ChromeCommunicator.h"
#include "Glance/LiveView/HtmlEditHandler.h"
#include "Interface/IApplication.h"
#include "Interface/IGRSemanticTree.h"
#include "Interface/IParserComponent.h"

namespace TE {
namespace Glance {

using Base::CTextPoint;
using SyntaxParser::CSemanticTree;

namespace {

// Whether a CSS item holds the point: it starts before it (kind 7: at or before) and
// ends after it (kinds 1, 5, 7, 9, 11: at or after).
bool Holds(const SyntaxParser::SSemanticItem &item, const CTextPoint &pt)
{
    // For an item from column 4 to column 10 of one line, column 4 counts only for a declaration
    // and column 10 only for the kinds in endInclusive; columns 5 to 9 count for every kind.
    const int kind = item.m_nKind;
    const bool startOk = item.m_ptStart < pt || (kind == SyntaxParser::CSS_DECLARATION && item.m_ptStart == pt);
    const bool endInclusive = kind == SyntaxParser::CSS_RULE || kind == SyntaxParser::CSS_BLOCK
        || kind == SyntaxParser::CSS_DECLARATION || kind == SyntaxParser::CSS_PROPERTY
        || kind == SyntaxParser::CSS_VALUE;
    const bool endOk = pt < item.m_ptEnd || (endInclusive && pt == item.m_ptEnd);
    return startOk && endOk;
}

// Keeps a semantic tree open for reading while in scope.
class CReadGuard
{
public:
    // The tree is not owned: it must be non-null and outlive the guard.
    explicit CReadGuard(SyntaxParser::IGRSemanticTree *tree)
        : m_pTree(tree)
    {
        m_pTree->BeginRead();
    }
    // Runs on an early return or an exception too, so BeginRead does not stay unpaired.
    ~CReadGuard() { m_pTree->EndRead(); }
    // A copy would call EndRead a second time for a single BeginRead.
    CReadGuard(const CReadGuard &) = delete;
    CReadGuard &operator=(const CReadGuard &) = delete;

private:
    SyntaxParser::IGRSemanticTree *m_pTree;
};

} // namespace

QString CDomHighlighter::PageScript()
{
    // Installs window._tstscr once; running the script again in the same page changes nothing.
    // highlightCss saves each matched element's class before adding the mark, and hideCssHighlight
    // writes the saved values back. A selector the page cannot parse marks nothing. Clicks are
    // caught in the capture phase and flip data_te_test (unset, 1, 2, 1), so every click changes
    // the attribute's value, while preventDefault keeps links from being followed.
    return QStringLiteral(R"JS((function () {
    if (window._tstscr !== undefined)
        return;
    function TestScr() {
        this._currSelector = '';
        this._highlighted = new Map();
        var self = this;
        document.addEventListener('click', function (e) { self.OnDocClick(e); }, true);
    }
    TestScr.prototype.OnDocClick = function (e) {
        var element = document.elementFromPoint(e.clientX, e.clientY);
        if (element)
            element.setAttribute('data_te_test', element.getAttribute('data_te_test') === '1' ? '2' : '1');
        e.preventDefault();
    };
    TestScr.prototype.hideCssHighlight = function () {
        this._highlighted.forEach(function (saved, element) { element.setAttribute('class', saved); });
        this._highlighted.clear();
        this._currSelector = '';
    };
    TestScr.prototype.highlightCss = function (cssSelector) {
        if (cssSelector === this._currSelector)
            return;
        this.hideCssHighlight();
        this._currSelector = cssSelector;
        var found;
        try {
            found = document.querySelectorAll(cssSelector);
        } catch (err) {
            return;
        }
        for (var i = 0; i < found.length; ++i) {
            var saved = found[i].getAttribute('class') || '';
            this._highlighted.set(found[i], saved);
            found[i].setAttribute('class', saved + ' telvhl');
        }
    };
    window._tstscr = new TestScr();
})();)JS");
}

// Each argument may be null, which leaves out the part that depends on it. A second call with the
// same objects would connect the slots twice.
void CDomHighlighter::Init(CChromeCommunicator *communicator,
                           CHtmlEditHandler *htmlHandler,
                           CCSSEditHandler *cssHandler,
                           SDK::IApplication *app)
{
    m_pCommunicator = communicator;
    m_pHtmlHandler = htmlHandler;
    if (communicator)
        connect(communicator, &CChromeCommunicator::sigAttributeModified, this, &CDomHighlighter::OnAttributeModified);
    if (app)
        m_pParser = app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent").get();
    if (htmlHandler)
        connect(htmlHandler, &CHtmlEditHandler::sigCursorPosChanged, this, &CDomHighlighter::OnCursorPosChanged);
    if (cssHandler) {
        connect(cssHandler, &CCSSEditHandler::sigCursorPosChanged, this, &CDomHighlighter::OnCursorPosChanged);
        connect(cssHandler, &CCSSEditHandler::sigTextChanged, this, &CDomHighlighter::OnCssDocChanged);
    }
}

void CDomHighlighter::RestoreNode()
{
    // An id of -1 means that no node is marked.
    if (m_nNodeId == -1)
        return;
    if (m_pCommunicator)
        m_pCommunicator->SetClassAttribute(m_nNodeId, m_sSavedClass);
    // The page may have dropped the node: the mark goes all the same.
    m_nNodeId = -1;
    m_sSavedClass.clear();
}

void CDomHighlighter::HighlightNode(int nodeId, const QString &classValue)
{
    if (nodeId == m_nNodeId)
        return;
    // Must come before the members are overwritten, as it needs the old node's id and class.
    RestoreNode();
    if (m_pCommunicator)
        m_pCommunicator->HideCssHighlight();
    m_sSelector.clear();
    m_nNodeId = nodeId;
    m_sSavedClass = classValue;
    if (!m_pCommunicator)
        return;
    // The whole attribute is replaced: "btn" becomes "btn telvhl", and RestoreNode later sends
    // "btn" again.
    m_pCommunicator->SetClassAttribute(nodeId, classValue + QStringLiteral(" telvhl"));
    m_pCommunicator->FocusNode(nodeId);
}

void CDomHighlighter::HighlightSelector(const QString &selector)
{
    if (selector == m_sSelector)
        return;
    RestoreNode();
    if (m_pCommunicator)
        m_pCommunicator->HideCssHighlight();
    m_sSelector = selector;
    if (m_pCommunicator)
        m_pCommunicator->HighlightCss(selector);
}

void CDomHighlighter::OnAttributeModified(const QJsonObject &params)
{
    const QJsonValue id = params.value(QStringLiteral("nodeId"));
    const QJsonValue value = params.value(QStringLiteral("value"));
    // A value that already holds telvhl is the echo of our own change; answering it would loop
    // forever.
    if (m_nNodeId == -1 || !id.isDouble() || id.toInt() != m_nNodeId
        || params.value(QStringLiteral("name")).toString() != QLatin1String("class") || !value.isString()
        || value.toString().contains(QLatin1String("telvhl")) || !m_pCommunicator)
        return;
    // The page has rewritten the marked node's class, which dropped the mark. If it set "btn
    // active", that becomes the value to restore and "btn active telvhl" is sent.
    m_sSavedClass = value.toString();
    m_pCommunicator->SetClassAttribute(m_nNodeId, m_sSavedClass + QStringLiteral(" telvhl"));
}

void CDomHighlighter::OnCssDocChanged()
{
    RestoreNode();
    if (m_pCommunicator)
        m_pCommunicator->HideCssHighlight();
}

// Finds the innermost rule around pt and returns its selector on one line; empty when there is no
// document, CSS tree, rule region or matching rule.
QString CDomHighlighter::SelectorAt(SyntaxParser::IGRDocument *document,
                                    const CTextPoint &pt,
                                    const SyntaxParser::ISynRegion *ruleRegion)
{
    SyntaxParser::IGRSemanticTree *semantic = document ? document->GetSemanticTree() : nullptr;
    if (!semantic)
        return QString();
    CReadGuard reading(semantic);
    const CSemanticTree *tree = semantic->GetLanguageTree(L"CSS");
    if (!tree)
        return QString();
    // The chain of items holding the point, outermost first.
    std::vector<int> chain;
    // Descends from the root, one holding child per level. Where siblings meet at a point both
    // hold, the first one wins.
    for (int parent = tree->Root();;) {
        int holding = CSemanticTree::npos;
        for (int child = tree->GetFirstChild(parent); child != CSemanticTree::npos; child = tree->GetNextSibling(child)) {
            if (Holds((*tree)[child], pt)) {
                holding = child;
                break;
            }
        }
        if (holding == CSemanticTree::npos)
            break;
        chain.push_back(holding);
        parent = holding;
    }
    // Walks from the inside out, so a nested rule is preferred to the one around it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!ruleRegion || (*tree)[*it].m_pRegion != ruleRegion)
            continue;
        // The first selector item below the rule, in pre-order.
        const int rule = *it;
        for (int at = tree->GetFirstChild(rule); at != CSemanticTree::npos;) {
            if ((*tree)[at].m_nKind == SyntaxParser::CSS_SELECTOR)
                return QString::fromStdWString((*tree)[at].m_sName).replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Pre-order within the rule's subtree.
            if (tree->GetFirstChild(at) != CSemanticTree::npos) {
                at = tree->GetFirstChild(at);
                continue;
            }
            // Climbs to the nearest ancestor with a next sibling. Stopping at the rule keeps the
            // walk from running on into the rules after it.
            while (at != rule && tree->GetNextSibling(at) == CSemanticTree::npos)
                at = tree->GetParent(at);
            at = at == rule ? CSemanticTree::npos : tree->GetNextSibling(at);
        }
        // A rule without a selector item ends the search; the rules around it are not tried.
        return QString();
    }
    return QString();
}

void CDomHighlighter::OnCursorPosChanged(TE::SyntaxParser::IGRDocument *pGRDoc, TE::Base::CTextPoint cursorPos)
{
    // Qt does not support exceptions leaving a slot, so they end here.
    try {
        SyntaxParser::IGRSemanticTree *semantic = pGRDoc ? pGRDoc->GetSemanticTree() : nullptr;
        if (!semantic)
            return;
        const std::wstring language = semantic->GetLanguageAt(cursorPos);
        if (language == L"CSS") {
            HighlightSelector(SelectorAt(pGRDoc, cursorPos, m_pParser ? m_pParser->GetCssRuleRegion() : nullptr));
            return;
        }
        if (language != L"HTML" || !m_pHtmlHandler)
            return;
        const CElementTree &elements = m_pHtmlHandler->GetElementTree();
        if (elements.IsEmpty())
            return;
        const CElementTree::SNode *last = nullptr;
        // Relies on the elements coming in order of their start, and skips the first. With starts
        // at 10, 30 and 50 and the caret at 40, the loop stops at 50 and last is the element at
        // 30.
        for (CElementTree::SNode *at = CElementTree::Next(elements.First()); at; at = CElementTree::Next(at)) {
            if (!(at->value.item.m_ptStart < cursorPos))
                break;
            last = at;
        }
        // Without a linked page node (-1), or with the caret at or past the element's end, the
        // present highlight stays.
        if (!last || last->value.nodeId == -1 || !(cursorPos < last->value.item.m_ptEnd))
            return;
        const int nodeId = last->value.nodeId;
        // The DOM tree supplies the class value that is saved for restoring.
        const CDomTree::SNode *node = m_pHtmlHandler->GetDomTree().Find(
            [nodeId](const SDomNode &dom) { return dom.nodeId == nodeId; });
        if (node)
            HighlightNode(nodeId, node->value.cls);
    } catch (...) {
    }
}

} // namespace Glance
} // namespace TE
