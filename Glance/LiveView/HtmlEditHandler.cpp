/*
 * Keeps the browser's DOM mirrored in m_dom and pairs it with the parsed HTML elements in
 * m_elements, so that edits and clicks cross between editor and page by node id. DOM messages fill
 * and patch the mirror; a new parse, a new tree or a changed branch then pairs elements again,
 * walking source items and DOM nodes side by side. An edit takes two steps: the insert or remove
 * event shifts the element points and notes the innermost element hit, and the text-changed event
 * sends that element's text to the page. Init has to come before AttachDocument, which sends its
 * page requests only when a communicator is set.
 */
#include "Glance/LiveView/HtmlEditHandler.h"

#include "Glance/LiveView/ChromeCommunicator.h"
#include "Glance/LiveView/DomHighlighter.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRStructure.h"
#include "Interface/IViewEdit.h"

#include <QJsonArray>

#include <cwctype>
#include <utility>

namespace TE {
namespace Glance {

using Base::CTextPoint;
using SyntaxParser::CSemanticTree;

namespace {

// Folds a name one character at a time so that it compares equal to the mirror's names, which
// ReadDomNode stores in lower case: DIV in the source meets div in the mirror.
std::wstring Lower(std::wstring text)
{
    for (wchar_t &c : text)
        c = wchar_t(std::towlower(std::wint_t(c)));
    return text;
}

// Only items of these kinds take a DOM node in the pairing. An item of another kind is passed over
// and leaves the DOM position where it was.
bool IsPairedKind(int kind)
{
    return kind == SyntaxParser::STN_TAG || kind == SyntaxParser::STN_CLOSED
        || kind == SyntaxParser::STN_NON_CLOSING_TAG;
}

// JSON numbers are held as doubles, and toInt() gives 0 for one that is not whole or does not fit
// an int. So 7 compares 7 with 7 and passes, 2.5 compares 2.5 with 0 and fails, and 0 itself
// passes.
bool IsInteger(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == double(value.toInt());
}

// Runs an event handler; nothing it throws leaves it (the editor or the socket called).
template<typename F>
void Guarded(F &&body)
{
    try {
        body();
    } catch (...) {
    }
}

} // namespace

CHtmlEditHandler::~CHtmlEditHandler()
{
    // The slots capture this, so the editor and parser are cut off before any member goes.
    // Clearing the vector disconnects each scoped connection in it.
    m_caretConnection.disconnect();
    m_connections.clear();
}

// Call it once per communicator: Qt adds a further connection on each call, and every page message
// would then be handled twice.
void CHtmlEditHandler::Init(CChromeCommunicator *communicator)
{
    m_pCommunicator = communicator;
    m_elements.Clear();
    connect(communicator, &CChromeCommunicator::sigDomTreeRecieved, this, &CHtmlEditHandler::OnDomTreeRecieved);
    connect(communicator, &CChromeCommunicator::sigDomTreeChildInserted, this, &CHtmlEditHandler::OnDomTreeChildInserted);
    connect(communicator, &CChromeCommunicator::sigDomChildNodesRecieved, this, &CHtmlEditHandler::OnDomChildNodesRecieved);
    connect(communicator, &CChromeCommunicator::sigDomChildNodeRemoved, this, &CHtmlEditHandler::OnDomChildNodeRemoved);
    connect(communicator, &CChromeCommunicator::sigDocumentUpdated, this, &CHtmlEditHandler::OnDocumentUpdated);
    connect(communicator, &CChromeCommunicator::sigAttributeModified, this, &CHtmlEditHandler::OnDomAttributeModified);
    connect(communicator, &CChromeCommunicator::sigPageReloaded, this, &CHtmlEditHandler::OnPageReloaded);
}

SDK::IStandartDocument *CHtmlEditHandler::StandardDocument() const
{
    return m_pGRDoc ? m_pGRDoc->GetDocument() : nullptr;
}

// The old connections go first, so the handler listens to one document at a time. With a null
// document nothing is connected but the page requests still go out, and OnDomTreeRecieved then
// leaves both trees empty.
void CHtmlEditHandler::AttachDocument(SyntaxParser::IGRDocument *document)
{
    m_connections.clear();
    m_caretConnection.disconnect();
    m_pGRDoc = document;
    if (SDK::IStandartDocument *standard = StandardDocument()) {
        if (Editor::IEditorBuffer *buffer = standard->GetBuffer()) {
            // The iterators are turned into plain points at once, so nothing here holds an
            // iterator after the signal has returned.
            m_connections.emplace_back(buffer->sigTextRemoving.connect(
                [this](const Editor::CTextIterator &from, const Editor::CTextIterator &to) {
                    OnTextRemoved(from.GetPos(), to.GetPos());
                }));
            m_connections.emplace_back(buffer->sigTextInserted.connect(
                [this](const Editor::CTextIterator &from, const Editor::CTextIterator &to) {
                    OnTextInserted(from.GetPos(), to.GetPos());
                }));
            m_connections.emplace_back(buffer->sigTextChanged.connect([this]() { OnTextChanged(); }));
            m_connections.emplace_back(buffer->sigReset.connect([this]() { OnTextReset(); }));
        }
    }
    if (m_pGRDoc)
        m_connections.emplace_back(
            m_pGRDoc->sigGRDocChanged.connect([this](SyntaxParser::IGRDocument *) { OnDocumentReparsed(); }));
    ConnectCaret();
    if (!m_pCommunicator)
        return;
    m_pCommunicator->Evaluate(CDomHighlighter::PageScript());
    m_pCommunicator->RequestDocument();
    m_pCommunicator->RequestFrameTree();
}

// Follows the view that is active at this moment. Without a suitable view the caret connection
// stays off, as AttachDocument has just dropped the old one.
void CHtmlEditHandler::ConnectCaret()
{
    SDK::IStandartDocument *standard = StandardDocument();
    auto *view = standard ? dynamic_cast<SDK::IStandartView *>(standard->GetActiveView()) : nullptr;
    Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
    if (edit)
        m_caretConnection = edit->sigCaretMoved.connect([this]() { OnCaretMoved(); });
}

// --- The DOM mirror -------------------------------------------------------------------

SDomNode CHtmlEditHandler::ReadDomNode(const QJsonObject &json)
{
    // Keeps its defaults until every check has passed, so a return from the middle hands back
    // nodeId -1, which the callers take as no node.
    SDomNode node;
    const QJsonValue id = json.value(QStringLiteral("nodeId"));
    if (!IsInteger(id))
        return node;
    const QJsonValue type = json.value(QStringLiteral("nodeType"));
    const QJsonValue attributes = json.value(QStringLiteral("attributes"));
    QString cls;
    if (!attributes.isUndefined()) {
        if (!attributes.isArray())
            return node;
        const QJsonArray list = attributes.toArray();
        bool found = false;
        // A single entry that is not a string refuses the whole node. The first "class" with an
        // entry after it wins: ["id", "a", "class", "b c"] gives "b c", and a "class" at the very
        // end gives nothing.
        for (int i = 0; i < list.size(); ++i) {
            if (!list.at(i).isString())
                return node;
            if (!found && i + 1 < list.size() && list.at(i).toString() == QLatin1String("class")) {
                found = true;
                cls = list.at(i + 1).toString();
            }
        }
    }
    node.nodeId = id.toInt();
    // A missing type is only noted as -1; unlike a missing id it does not refuse the node.
    node.nodeType = IsInteger(type) ? type.toInt() : -1;
    node.nodeName = json.value(QStringLiteral("nodeName")).toString().toLower().toStdWString();
    node.cls = cls;
    return node;
}

void CHtmlEditHandler::AddDomNode(const QJsonObject &json, CDomTree::SNode *parent)
{
    // Breadth of the page is unbounded and so is its depth: no recursion.
    std::vector<std::pair<QJsonObject, CDomTree::SNode *>> pending{{json, parent}};
    while (!pending.empty()) {
        // Copied out of the vector, not referenced, since pop_back destroys the entry.
        const auto [object, under] = pending.back();
        pending.pop_back();
        if (object.isEmpty())
            continue;
        const SDomNode node = ReadDomNode(object);
        // A refused node takes its whole subtree with it, because children are queued only after
        // their parent was added.
        if (node.nodeId == -1)
            continue;
        CDomTree::SNode *added = m_dom.AppendChild(under, node);
        const QJsonArray children = object.value(QStringLiteral("children")).toArray();
        // Pushed in reverse because the vector is a stack. Children A and B go in as B, A; A comes
        // out first and its own children land above B, so siblings are appended in page order.
        for (int i = children.size() - 1; i >= 0; --i) {
            if (children.at(i).isObject())
                pending.emplace_back(children.at(i).toObject(), added);
        }
    }
}

// With skipRoot the search starts behind the tree's own root, whose id is -1 and which stands for
// no node of the page.
CDomTree::SNode *CHtmlEditHandler::FindDomNode(int nodeId, bool skipRoot) const
{
    CDomTree::SNode *from = m_dom.First();
    if (from && skipRoot)
        from = CDomTree::Next(from);
    // Find takes a null start as the beginning of the tree. A tree holding nothing but its root
    // has to be answered here, or the skipped root would be searched after all.
    if (!from)
        return nullptr;
    return m_dom.Find([nodeId](const SDomNode &node) { return node.nodeId == nodeId; }, from);
}

CElementTree::SNode *CHtmlEditHandler::FindElement(int nodeId, bool skipRoot) const
{
    CElementTree::SNode *from = m_elements.First();
    if (from && skipRoot)
        from = CElementTree::Next(from);
    if (!from)
        return nullptr;
    return m_elements.Find([nodeId](const SHtmlElement &element) { return element.nodeId == nodeId; }, from);
}

void CHtmlEditHandler::OnDomTreeRecieved(const QJsonObject &treeRoot)
{
    Guarded([&]() {
        // The id belongs to the tree being thrown away; kept, it could send the next edit to an
        // unrelated node.
        m_nChangedId = -1;
        m_dom.Clear();
        m_elements.Clear();
        if (!m_pGRDoc)
            return;
        // The mirror gets a root of its own above the page's document node. RebuildElements counts
        // on it and starts pairing at the node after it.
        CDomTree::SNode *root = m_dom.AppendChild(nullptr, SDomNode{-1, -1, L"root", QString()});
        AddDomNode(treeRoot, root);
        RebuildElements();
    });
}

void CHtmlEditHandler::OnDomTreeChildInserted(const QJsonObject &node, int nParentId, int nPrevNodeId)
{
    Guarded([&]() {
        // Without a parent id the node would go under the mirror's own root.
        if (m_dom.IsEmpty() || nParentId == -1)
            return;
        CDomTree::SNode *parent = FindDomNode(nParentId, false);
        if (!parent)
            return;
        const SDomNode read = ReadDomNode(node);
        if (read.nodeId == -1)
            return;
        // Stays null when no child has the given id, and the new node then goes in front. With
        // children 4 and 5, nPrevNodeId 4 puts it between them, and an id that matches neither
        // puts it before 4.
        CDomTree::SNode *previous = nullptr;
        for (CDomTree::SNode *child = parent->first; child; child = child->next) {
            if (child->value.nodeId == nPrevNodeId) {
                previous = child;
                break;
            }
        }
        if (previous)
            m_dom.InsertAfter(previous, read);
        else
            m_dom.PrependChild(parent, read);
        ResyncElement(nParentId);
        // Only the node's own fields were read above, so its children are asked for separately and
        // are added by OnDomChildNodesRecieved.
        if (m_pCommunicator)
            m_pCommunicator->RequestChildNodes(read.nodeId);
    });
}

void CHtmlEditHandler::OnDomChildNodesRecieved(const QJsonObject &params)
{
    Guarded([&]() {
        const QJsonValue id = params.value(QStringLiteral("parentId"));
        const QJsonValue nodes = params.value(QStringLiteral("nodes"));
        if (!IsInteger(id) || id.toInt() == -1 || !nodes.isArray())
            return;
        const int parentId = id.toInt();
        CDomTree::SNode *parent = FindDomNode(parentId, false);
        if (!parent)
            return;
        for (const QJsonValue &node : nodes.toArray()) {
            if (node.isObject())
                AddDomNode(node.toObject(), parent);
        }
        // Done once after the whole batch, since each resync erases and pairs all children of the
        // element again.
        ResyncElement(parentId);
    });
}

void CHtmlEditHandler::OnDomChildNodeRemoved(const QJsonObject &params)
{
    Guarded([&]() {
        const QJsonValue id = params.value(QStringLiteral("nodeId"));
        const QJsonValue parentId = params.value(QStringLiteral("parentNodeId"));
        if (!IsInteger(id) || !IsInteger(parentId) || id.toInt() == -1 || parentId.toInt() == -1)
            return;
        // Only the mirror changes. Elements hold node ids and no pointers into the mirror, so none
        // is left dangling; an element may still carry the removed id until the next rebuild or
        // resync.
        if (CDomTree::SNode *node = FindDomNode(id.toInt(), true))
            m_dom.Erase(node);
    });
}

// Both trees stay in use until the new document arrives and OnDomTreeRecieved replaces them.
void CHtmlEditHandler::OnDocumentUpdated()
{
    if (!m_pCommunicator)
        return;
    m_pCommunicator->RequestDocument();
    m_pCommunicator->RequestFrameTree();
}

// A reload loses the page script, so unlike OnDocumentUpdated this sends it again before asking
// for the new tree.
void CHtmlEditHandler::OnPageReloaded()
{
    if (!m_pCommunicator)
        return;
    m_pCommunicator->Evaluate(CDomHighlighter::PageScript());
    m_pCommunicator->RequestDocument();
    m_pCommunicator->RequestFrameTree();
}

void CHtmlEditHandler::OnDomAttributeModified(const QJsonObject &params)
{
    Guarded([&]() {
        const QJsonValue name = params.value(QStringLiteral("name"));
        if (!name.isString())
            return;
        const QJsonValue id = params.value(QStringLiteral("nodeId"));
        const int nodeId = IsInteger(id) ? id.toInt() : -1;
        // This attribute is a click report, not page content: its value is never read and only the
        // node id counts. A click on a node paired with no element leaves the caret alone.
        if (name.toString() == QLatin1String("data_te_test")) {
            if (nodeId == -1)
                return;
            if (CElementTree::SNode *element = FindElement(nodeId, true))
                MoveCaretTo(element);
            return;
        }
        if (name.toString() != QLatin1String("class"))
            return;
        const QJsonValue value = params.value(QStringLiteral("value"));
        // A class value holding telvhl is kept out of the mirror, so cls goes on holding the last
        // class without it.
        if (!value.isString() || value.toString().contains(QLatin1String("telvhl")) || nodeId == -1)
            return;
        if (CDomTree::SNode *node = FindDomNode(nodeId, true))
            node->value.cls = value.toString();
    });
}

void CHtmlEditHandler::MoveCaretTo(const CElementTree::SNode *element)
{
    SDK::IStandartDocument *standard = StandardDocument();
    auto *view = standard ? dynamic_cast<SDK::IStandartView *>(standard->GetActiveView()) : nullptr;
    Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
    Editor::IDocBuffer *buffer = standard && standard->GetBuffer() ? standard->GetBuffer() : nullptr;
    if (!edit || !buffer)
        return;
    // One character after the element's start.
    CTextPoint at = buffer->ClampPos(element->value.item.m_ptStart);
    // A start at (4, 2) on a line of 30 characters gives (5, 2). From the end of a line the point
    // goes to column 0 of the next one, and at the end of the last line it stays.
    if (at.x < buffer->GetLineLength(at.y))
        at.x += 1;
    else if (at.y + 1 < buffer->GetLinesCount())
        at = CTextPoint(0, at.y + 1);
    at = buffer->ClampPos(at);
    Editor::IPositioning *positioning = edit->GetPositioning();
    positioning->GetCaret()->SetDocCaret(at);
    positioning->GetScroller()->EnsureVisible(2);
}

// --- Edits --------------------------------------------------------------------------

namespace {

// The standard transform of a point for an insertion from..to. A start moves when the
// text goes in at it; an end there stays (the new text follows the element).
void MoveForInsertion(CTextPoint &p, const CTextPoint &from, const CTextPoint &to, bool isStart)
{
    // Inserting (4, 2) to (2, 3) takes a point at (10, 2) to (10 - 4 + 2, 3), which is (8, 3).
    // Points on later lines keep their column and only move down.
    if (p.y == from.y && (p.x > from.x || (isStart && p.x == from.x)))
        p = CTextPoint(p.x - from.x + to.x, to.y);
    else if (p.y > from.y)
        p.y += to.y - from.y;
}

// ... and for a removal from..to: points inside the removed text go to its start.
void MoveForRemoval(CTextPoint &p, const CTextPoint &from, const CTextPoint &to)
{
    if (!(from < p))
        return;
    // Removing (4, 2) to (2, 3) takes (6, 2) to (4, 2) and (8, 3) to (8 - 2 + 4, 2), which is (10,
    // 2). A point at (1, 5) only moves up, to (1, 4).
    if (!(to < p))
        p = from;
    else if (p.y == to.y)
        p = CTextPoint(p.x - to.x + from.x, from.y);
    else
        p.y -= to.y - from.y;
}

} // namespace

void CHtmlEditHandler::ShiftElements(CTextPoint from, CTextPoint to, bool inserted)
{
    if (to < from)
        std::swap(from, to);
    if (m_elements.IsEmpty())
        return;
    m_nChangedId = -1;
    m_bItemsStale = true;
    // Where the edit was before it happened: an insertion was a point there.
    const CTextPoint last = inserted ? from : to;
    // The root element is left out: it has no place in the text.
    for (CElementTree::SNode *at = CElementTree::Next(m_elements.First()); at; at = CElementTree::Next(at)) {
        SyntaxParser::SSemanticItem &item = at->value.item;
        // Tested before the points move. The walk meets parents before children, so the innermost
        // hit is written last: with elements at 0 to 20 and 5 to 12 on one line, an edit at 7
        // marks the inner one, while a removal from 8 to 15 marks the outer. An edit exactly at an
        // element's start or end does not count as inside it.
        if (item.m_ptStart < from && last < item.m_ptEnd)
            m_nChangedId = at->value.nodeId;
        if (inserted) {
            MoveForInsertion(item.m_ptStart, from, to, true);
            MoveForInsertion(item.m_ptEnd, from, to, false);
        } else {
            MoveForRemoval(item.m_ptStart, from, to);
            MoveForRemoval(item.m_ptEnd, from, to);
        }
    }
}

void CHtmlEditHandler::OnTextInserted(CTextPoint from, CTextPoint to)
{
    Guarded([&]() { ShiftElements(from, to, true); });
}

void CHtmlEditHandler::OnTextRemoved(CTextPoint from, CTextPoint to)
{
    Guarded([&]() { ShiftElements(from, to, false); });
}

void CHtmlEditHandler::OnTextReset()
{
    // The whole text was replaced: nothing edited is known any more.
    m_nChangedId = -1;
}

void CHtmlEditHandler::OnTextChanged()
{
    Guarded([&]() {
        // Taken and cleared before anything can return or throw, so a second text-changed event
        // without an edit sends nothing.
        const int changedId = m_nChangedId;
        m_nChangedId = -1;
        SDK::IStandartDocument *standard = StandardDocument();
        const CElementTree::SNode *changed = changedId == -1 ? nullptr : FindElement(changedId, true);
        if (!changed || !standard || !standard->GetBuffer() || !m_pCommunicator)
            return;
        // The points were already moved for this edit, so the range covers the element as it reads
        // now.
        const std::wstring text
            = standard->GetBuffer()->GetRangeText(changed->value.item.m_ptStart, changed->value.item.m_ptEnd, L"\n");
        m_pCommunicator->SetOuterHTML(changed->value.nodeId, QString::fromStdWString(text));
    });
}

void CHtmlEditHandler::OnDocumentReparsed()
{
    Guarded([&]() { RebuildElements(); });
}

// The editor's signal brings no position, so the caret is read afresh from the active view and
// passed on with the document.
void CHtmlEditHandler::OnCaretMoved()
{
    Guarded([&]() {
        SDK::IStandartDocument *standard = StandardDocument();
        auto *view = standard ? dynamic_cast<SDK::IStandartView *>(standard->GetActiveView()) : nullptr;
        Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (!edit)
            return;
        emit sigCursorPosChanged(m_pGRDoc, edit->GetPositioning()->GetCaret()->GetDocCaret());
    });
}

// --- Element matching -------------------------------------------------------------------

void CHtmlEditHandler::RebuildElements()
{
    if (!m_pGRDoc)
        return;
    auto items = std::make_unique<CSemanticTree>();
    if (SyntaxParser::IGRSemanticTree *semantic = m_pGRDoc->GetSemanticTree())
        semantic->CopyLanguageTree(L"HTML", *items);
    // The parser hands out siblings in the order of the text, which is the order the
    // pairing walks them in.
    m_pItems = std::move(items);
    m_bItemsStale = false;
    m_elements.Clear();
    // Mirrors the DOM side's own root, also with id -1, so that searches in both trees can skip
    // the first node in the same way.
    CElementTree::SNode *root = m_elements.AppendChild(nullptr, SHtmlElement());
    int first = m_pItems->Next(m_pItems->Root());
    // Items ahead of the first STN_CLOSED one are passed over, and the pairing covers only that
    // item and what lies under it. A document without one keeps just the root element.
    while (first != CSemanticTree::npos && (*m_pItems)[first].m_nKind != SyntaxParser::STN_CLOSED)
        first = m_pItems->Next(first);
    if (first == CSemanticTree::npos)
        return;
    // Null while no DOM tree has arrived. MatchElement then pairs nothing, and the pairing happens
    // when OnDomTreeRecieved calls this again.
    CDomTree::SNode *start = m_dom.First() ? CDomTree::Next(m_dom.First()) : nullptr;
    MatchElement(first, start, root);
}

CDomTree::SNode *CHtmlEditHandler::MatchElement(int item, CDomTree::SNode *pos, CElementTree::SNode *parent)
{
    const SyntaxParser::SSemanticItem &source = (*m_pItems)[item];
    if (!IsPairedKind(source.m_nKind) || !pos)
        return pos;
    // The search ends with the subtree of the position's parent: an element the browser
    // dropped is not looked for elsewhere in the page.
    CDomTree::SNode *stop = pos->parent ? CDomTree::NextOver(pos->parent) : nullptr;
    const std::wstring name = Lower(source.m_sName);
    CDomTree::SNode *match = nullptr;
    // The walk goes down as well as along. Where the browser wrapped a table's rows in a tbody,
    // pos is that tbody and the source's first tr is found inside it; the second row then starts
    // from that tr's next sibling.
    for (CDomTree::SNode *at = pos; at && at != stop; at = CDomTree::Next(at)) {
        if (at->value.nodeName == name) {
            match = at;
            break;
        }
    }
    // The position is given back unchanged, so the next source sibling searches from the same
    // place. The children of the unmatched item are not paired either.
    if (!match)
        return pos;
    CElementTree::SNode *element
        = m_elements.AppendChild(parent, SHtmlElement{match->value.nodeId, match->value.nodeType, source});
    // The children start at the matched node's first child, which limits their search to its
    // subtree.
    MatchChildren(item, match, element);
    return match->next;
}

void CHtmlEditHandler::MatchChildren(int item, CDomTree::SNode *domParent, CElementTree::SNode *parent)
{
    // A null position ends the loop: once the last DOM sibling is used up, the remaining source
    // children stay unpaired.
    CDomTree::SNode *pos = domParent->first;
    for (int child = m_pItems->GetFirstChild(item); child != CSemanticTree::npos && pos;
         child = m_pItems->GetNextSibling(child))
        pos = MatchElement(child, pos, parent);
}

void CHtmlEditHandler::ResyncElement(int nodeId)
{
    if (!m_pItems || nodeId == -1)
        return;
    if (m_bItemsStale) {
        // Edits moved the elements since the item copy was made, so the copy no longer
        // says where the children are: pair everything anew from the current parse.
        if (m_pGRDoc)
            m_pGRDoc->Refresh(false);
        // A refresh that signals a new parse has already rebuilt the tree and cleared the flag
        // through OnDocumentReparsed. This covers a refresh that did not.
        if (m_bItemsStale)
            RebuildElements();
        return;
    }
    CElementTree::SNode *element = FindElement(nodeId, false);
    CDomTree::SNode *node = FindDomNode(nodeId, false);
    if (!element || !node)
        return;
    const SyntaxParser::SSemanticItem &mine = element->value.item;
    int found = CSemanticTree::npos;
    // An element keeps a copy of its item but no index into m_pItems, so the item is looked up by
    // its fields and the first full match is taken.
    for (int i = m_pItems->Next(m_pItems->Root()); i != CSemanticTree::npos; i = m_pItems->Next(i)) {
        const SyntaxParser::SSemanticItem &item = (*m_pItems)[i];
        if (item.m_sName == mine.m_sName && item.m_pRegion == mine.m_pRegion && item.m_ptStart == mine.m_ptStart
            && item.m_ptEnd == mine.m_ptEnd && item.m_nKind == mine.m_nKind) {
            found = i;
            break;
        }
    }
    if (found == CSemanticTree::npos)
        return;
    // Erased only once both the item and the DOM node are known, so a failed lookup leaves the old
    // pairing in place. The element itself stays, which keeps the reference to its item valid.
    m_elements.EraseChildren(element);
    MatchChildren(found, node, element);
}

} // namespace Glance
} // namespace TE
