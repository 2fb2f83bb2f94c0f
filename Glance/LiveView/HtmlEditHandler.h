#pragma once
// Live HTML editing: a mirror of the page's DOM kept from the browser's DOM events, and
// an element tree pairing the elements of the editor's HTML document with the DOM nodes
// that show them. Every edit inside an element replaces that node's outer HTML in the
// page; a click in the page (reported by the page script) moves the editor caret to the
// clicked element.

#include "Glance/LiveView/LiveTree.h"
#include "Interface/IGRSemanticTree.h"
#include "Lib/buffer/TextPoint.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {
class IGRDocument;
}
namespace SDK {
class IStandartDocument;
}

namespace Glance {

class CChromeCommunicator;

struct SDomNode
{
    int nodeId = -1;
    int nodeType = -1;
    std::wstring nodeName;   // lower case
    QString cls;             // the "class" attribute
};

struct SHtmlElement
{
    int nodeId = -1;
    int nodeType = -1;
    SyntaxParser::SSemanticItem item;
};

using CDomTree = CLiveTree<SDomNode>;
using CElementTree = CLiveTree<SHtmlElement>;

class Q_DECL_EXPORT CHtmlEditHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CHtmlEditHandler)

public:
    CHtmlEditHandler() = default;
    ~CHtmlEditHandler() override;

    void Init(CChromeCommunicator *communicator);
    // Ties the handler to the parsed form of the page's document, then asks the page for
    // its script, its document and its frame tree.
    void AttachDocument(SyntaxParser::IGRDocument *document);

    const CElementTree &GetElementTree() const { return m_elements; }
    const CDomTree &GetDomTree() const { return m_dom; }
    SyntaxParser::IGRDocument *GetDocument() const { return m_pGRDoc; }
    // The DOM node id of the innermost element that held the last edit; -1 when none did.
    int GetChangedNode() const { return m_nChangedId; }

    // Element matching.
    void RebuildElements();
    void ResyncElement(int nodeId);

    // Moves the element points for an edit from..to (inserted or removed).
    void ShiftElements(Base::CTextPoint from, Base::CTextPoint to, bool inserted);

    // Reads one DOM node's own fields from its JSON; nodeId -1 when it has none.
    static SDomNode ReadDomNode(const QJsonObject &json);

signals:
    void sigCursorPosChanged(TE::SyntaxParser::IGRDocument *pGRDoc, TE::Base::CTextPoint cursorPos);

public slots:
    void OnDomTreeRecieved(const QJsonObject &treeRoot);
    void OnDomTreeChildInserted(const QJsonObject &node, int nParentId, int nPrevNodeId);
    void OnDomChildNodesRecieved(const QJsonObject &params);
    void OnDomChildNodeRemoved(const QJsonObject &params);
    void OnDocumentUpdated();
    void OnDomAttributeModified(const QJsonObject &params);
    void OnPageReloaded();

private:
    // The editor and parser events, each guarded so a failure never reaches the editor.
    void OnTextInserted(Base::CTextPoint from, Base::CTextPoint to);
    void OnTextRemoved(Base::CTextPoint from, Base::CTextPoint to);
    void OnTextChanged();
    void OnTextReset();
    void OnDocumentReparsed();
    void OnCaretMoved();
    void ConnectCaret();

    void AddDomNode(const QJsonObject &json, CDomTree::SNode *parent);
    CDomTree::SNode *FindDomNode(int nodeId, bool skipRoot) const;
    CElementTree::SNode *FindElement(int nodeId, bool skipRoot) const;
    // Pairs item (an index into the item copy) from DOM position pos under parent;
    // answers the position its next sibling starts from.
    CDomTree::SNode *MatchElement(int item, CDomTree::SNode *pos, CElementTree::SNode *parent);
    void MatchChildren(int item, CDomTree::SNode *domParent, CElementTree::SNode *parent);
    void MoveCaretTo(const CElementTree::SNode *element);
    SDK::IStandartDocument *StandardDocument() const;

    CChromeCommunicator *m_pCommunicator = nullptr;
    CElementTree m_elements;
    // Kept as the paired node's id: a parse between the edit and its text-changed event
    // rebuilds the tree, and the rebuilt element of that node has the current points.
    int m_nChangedId = -1;
    CDomTree m_dom;
    SyntaxParser::IGRDocument *m_pGRDoc = nullptr;
    std::unique_ptr<SyntaxParser::CSemanticTree> m_pItems;
    // Edits moved the elements since the item copy was made.
    bool m_bItemsStale = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
    boost::signals2::scoped_connection m_caretConnection;
};

} // namespace Glance
} // namespace TE
