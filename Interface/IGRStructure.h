#pragma once
// The structure of a parsed document: bracket pairs and tags per language, the language
// areas, the elements around a position and the parts of an HTML tag. Trees are flat
// (nodes in a vector, linked by index), so neither filling nor walking them recurses:
// a document nested ten thousand levels deep costs no stack.

#include "Interface/IParserComponent.h"
#include "Interface/ISymbolInfo.h"
#include "Lib/GRBase/BracketKey.h"
#include "Lib/GRBase/ISynRegion.h"
#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class ICodeArea;

// A tree whose node 0 is the root. Children keep the order they were added in; the
// pre-order (a node, its children, then its next sibling) is the order of the text.
// Copies share the nodes until one of them is changed (or a node is reached through
// a non-const tree), so handing out a tree that is kept costs nothing.
template<typename Node>
class CGRTree
{
public:
    static constexpr int npos = -1;

    CGRTree() { Clear(); }

    // Drops everything but a fresh root.
    void Clear(const Node &root = Node())
    {
        if (m_pData.use_count() != 1)
            m_pData = std::make_shared<SData>();
        m_pData->nodes.assign(1, root);
        m_pData->links.assign(1, SLinks());
        m_pData->lastChild.assign(1, npos);
    }
    void Reserve(size_t nodes)
    {
        SData &data = Own();
        data.nodes.reserve(nodes);
        data.links.reserve(nodes);
        data.lastChild.reserve(nodes);
    }
    // Gives back the room reserved beyond the nodes held, when it is much of it, and the
    // last children kept for adding nodes (a tree kept long after it was built).
    void Fit()
    {
        SData &data = Own();
        std::vector<int>().swap(data.lastChild);
        if (data.nodes.capacity() > data.nodes.size() + data.nodes.size() / 16 + 16) {
            data.nodes.shrink_to_fit();
            data.links.shrink_to_fit();
        }
    }
    // Appends a node as the last child of parent; answers its index.
    int Add(int parent, Node node)
    {
        Append(parent) = std::move(node);
        return Size() - 1;
    }
    // Appends a fresh node as the last child of parent and answers it, to be filled in
    // place (it stays valid until the next node is added).
    Node &Append(int parent)
    {
        SData &data = Own();
        if (data.lastChild.size() != data.nodes.size())
            FindLastChildren(data);
        const int index = int(data.nodes.size());
        data.nodes.emplace_back();
        SLinks links;
        links.parent = parent;
        data.links.push_back(links);
        int &last = data.lastChild[size_t(parent)];
        if (last == npos)
            data.links[size_t(parent)].firstChild = index;
        else
            data.links[size_t(last)].nextSibling = index;
        last = index;
        data.lastChild.push_back(npos);
        return data.nodes.back();
    }

    int Root() const { return 0; }
    int Size() const { return int(m_pData->nodes.size()); }
    bool IsEmpty() const { return m_pData->nodes.size() <= 1; }
    Node &operator[](int index) { return Own().nodes[size_t(index)]; }
    const Node &operator[](int index) const { return m_pData->nodes[size_t(index)]; }
    int GetFirstChild(int index) const { return m_pData->links[size_t(index)].firstChild; }
    int GetNextSibling(int index) const { return m_pData->links[size_t(index)].nextSibling; }
    int GetParent(int index) const { return m_pData->links[size_t(index)].parent; }
    // The node after index in pre-order below the root; npos at the end.
    int Next(int index) const
    {
        const std::vector<SLinks> &links = m_pData->links;
        if (links[size_t(index)].firstChild != npos)
            return links[size_t(index)].firstChild;
        for (int at = index; at != npos && at != 0; at = links[size_t(at)].parent) {
            if (links[size_t(at)].nextSibling != npos)
                return links[size_t(at)].nextSibling;
        }
        return npos;
    }

private:
    struct SLinks
    {
        int parent = npos;
        int firstChild = npos;
        int nextSibling = npos;
    };
    struct SData
    {
        std::vector<Node> nodes;
        std::vector<SLinks> links;
        // Each node's last child (npos for none), for adding the next one: kept while
        // the tree is built, dropped by Fit().
        std::vector<int> lastChild;
    };
    // The nodes, made this tree's own first when they are shared.
    SData &Own()
    {
        if (m_pData.use_count() > 1)
            Detach();
        return *m_pData;
    }
    [[gnu::noinline]] void Detach() { m_pData = std::make_shared<SData>(*m_pData); }
    // The last children again after Fit(): nodes are only ever appended, so a node's
    // children are in the order of their indexes and the last is the highest.
    [[gnu::noinline]] static void FindLastChildren(SData &data)
    {
        data.lastChild.assign(data.nodes.size(), npos);
        for (size_t i = 1; i < data.links.size(); ++i)
            data.lastChild[size_t(data.links[i].parent)] = int(i);
    }
    std::shared_ptr<SData> m_pData;
};

// A range of text; the end is the position after it.
struct SGRRange
{
    Base::CTextPoint start;
    Base::CTextPoint end;

    bool IsEmpty() const { return start == end; }
};

// A pair of brackets: the opener's range and the closer's. An opener that is never
// closed has an empty close range at its end; an unmatched closer has an empty open
// range at its start. The pair runs from Start() to End() (a brace inside it shows
// there).
struct SBracketPair
{
    // The opener's text ("{", "(", "[", or a plug-in's opening region).
    CBracketKey m_sKey;
    SGRRange m_open;
    SGRRange m_close;
    // 1 when both brackets exist.
    int m_nPairFlag = 0;

    bool IsMatched() const { return m_nPairFlag != 0; }
    // Where the opener starts (an unmatched closer: where it starts).
    const Base::CTextPoint &Start() const { return m_open.start; }
    // Where the closer ends (an opener never closed: where it ends).
    const Base::CTextPoint &End() const { return m_close.end; }
};
using CBracketTree = CGRTree<SBracketPair>;

// Kinds of the tag tree and of the HTML semantic tree (IGRSemanticTree.h) alike.
enum ETagKind {
    STN_EMPTY = 0,
    // A start tag whose element never ends: a void element, or one left open.
    STN_TAG = 1,
    // An end tag (in the tag tree: one without its start tag).
    STN_CLOSING_TAG = 2,
    // An element with its end: from "<" of the start tag to after the end tag's ">".
    STN_CLOSED = 3,
    // An end tag without its start tag (semantic tree).
    STN_NON_OPENED_TAG = 4,
    // A start tag the text ends in, before its ">".
    STN_OPEN_TAG_NOTCOMPLETE = 5,
    STN_OPEN_TAG = 6,
    STN_OPEN_TAG_NAME = 7,
    // A tag closed in itself ("<br/>").
    STN_NON_CLOSING_TAG = 8,
    STN_TAG_ATTR = 9,
    STN_TAG_ATTR_NAME = 10,
    STN_TAG_ATTR_VALUE = 11,
    // The text of a linked file (a stylesheet's href, a script's src).
    STN_INCLUDE = 12
};

// A tag or element of a markup language.
struct STagNode
{
    int m_nKind = STN_EMPTY;
    // The tag name as written.
    std::wstring m_sName;
    Base::CTextPoint m_ptStart;
    Base::CTextPoint m_ptEnd;
};
using CTagTree = CGRTree<STagNode>;

// Kinds of the elements on a path (innermost last).
enum EPathKind {
    // A markup element, named by its tag.
    PathElement = 1,
    // A string literal of JavaScript or TypeScript, of PHP; named by its text.
    PathScriptString = 5,
    PathPhpString = 6,
    // An attribute, named by its name.
    PathAttribute = 9,
    // An attribute's value, named by its text without quotes.
    PathAttributeValue = 11
};

struct SPathElement
{
    int m_nKind = 0;
    std::wstring m_sName;
    Base::CTextPoint m_ptStart;
    Base::CTextPoint m_ptEnd;
};

// One part of an HTML tag: its name, an attribute's name, an attribute's value.
struct STagPart
{
    enum EKind { TagName, AttributeName, AttributeValue };
    EKind m_eKind = TagName;
    // The text as written, without the quotes of a value.
    std::wstring m_sText;
    Base::CTextPoint m_ptStart;
    Base::CTextPoint m_ptEnd;
    // A value whose closing quote is there (or that needs none).
    bool m_bValid = true;
};

// The document's structure, rebuilt lazily after each pass. On the thread that parses
// the document.
class IStructureKeeper
{
public:
    // Fills the tree with the bracket pairs of the language ("PHP", "JS", "TS", "CSS",
    // "SCSS", "LESS", "JSON", or a language with a bracket parser). False when the
    // document has no text in it.
    virtual bool GetBracketTree(const std::wstring &language, CBracketTree &tree) = 0;
    // Fills the tree with the tags of a markup language ("HTML", "XML"): elements with
    // their end are STN_CLOSED and hold the elements inside them.
    virtual bool GetTagTree(const std::wstring &language, CTagTree &tree) = 0;
    // The language area holding the position; an empty area when none does.
    virtual CGRArea GetCodeAreaAt(const Base::CTextPoint &pos) = 0;
    // The elements around the position, innermost last.
    virtual std::vector<SPathElement> GetElementPath(const Base::CTextPoint &pos) = 0;
    // The parts of the HTML tag at the position up to the part holding it: the tag's
    // name, then attribute names each followed by its value. Empty outside tags.
    virtual std::vector<STagPart> GetTagPartsAt(const Base::CTextPoint &pos) = 0;

    bool GetBracketPairs(const std::wstring &language, CBracketTree &tree) { return GetBracketTree(language, tree); }
    bool GetTags(const std::wstring &language, CTagTree &tree) { return GetTagTree(language, tree); }

protected:
    virtual ~IStructureKeeper() = default;
};

// A symbol around a position, as the language keeper lists them: its name, the region
// kind of its name (PHP), its kind number (HTML: the ETagKind of its record; PHP,
// JavaScript and TypeScript: its ESymbolNodeKind) and its range (for a function or
// class of a script, its body from "{" to after "}"). A symbol made without a range
// has an empty one at (0, 0).
struct SEnclosingSymbol
{
    std::wstring m_sName;
    ISynRegion *m_pKind = nullptr;
    int m_nKind = 0;
    Base::CTextPoint m_start;
    Base::CTextPoint m_end;

    const std::wstring &GetName() const { return m_sName; }
    int GetKindNumber() const { return m_nKind; }
    Base::CTextPoint GetStart() const { return m_start; }
    Base::CTextPoint GetEnd() const { return m_end; }
    bool HasRange() const { return !(m_start == m_end); }
};

// What a symbol of a symbol tree is.
enum ESymbolNodeKind {
    SymbolNodeNone = 0,
    // A class, interface, trait or enum.
    SymbolNodeClass = 1,
    SymbolNodeFunction = 2,
    SymbolNodeMethod = 3,
    SymbolNodeProperty = 4,
    // A constant, class constant or enum case.
    SymbolNodeConstant = 5,
    SymbolNodeVariable = 6,
    SymbolNodeParameter = 7
};

// How a symbol's range holds a position: its start always lies before a position it
// holds, its end after it, except where the range type says the end (1, 5, 7, 9, 11)
// or the start (7) itself counts as inside.
enum ESymbolRangeType {
    // A name without a body (property, constant, a method without body): up to its end.
    SymbolRangeEndInside = 1,
    // From the name to after the "}" of its body; after "}" is outside.
    SymbolRangeBody = 3,
    // A body the text ends in, before its "}": the end of the text is inside.
    SymbolRangeOpenBody = 5,
    // A variable or a parameter: the name from its first character to its end.
    SymbolRangeStartEndInside = 7
};

// Whether a range of that range type holds the position (positions compare by line,
// then column).
inline bool SymbolRangeHolds(const Base::CTextPoint &start,
                             const Base::CTextPoint &end,
                             int rangeType,
                             const Base::CTextPoint &pos)
{
    const bool afterStart = start < pos || (start == pos && rangeType == SymbolRangeStartEndInside);
    const bool endInside = rangeType == 1 || rangeType == 5 || rangeType == 7 || rangeType == 9 || rangeType == 11;
    const bool beforeEnd = pos < end || (pos == end && endInside);
    return afterStart && beforeEnd;
}

// A declaration in a document's symbol tree: its name (top-level ones qualified with
// their namespace, members their own; variables and parameters as written after "$"),
// from the declared name to the end of its body (or of the name when it has none), the
// region kind of its name, what it declares (S1: the type name, of a variable too; L1:
// a class's parents), its range type (ESymbolRangeType) and what it is
// (ESymbolNodeKind).
struct SHtmlSymbolRecord
{
    std::wstring m_sName;
    Base::CTextPoint m_start;
    Base::CTextPoint m_end;
    ISynRegion *m_pKind = nullptr;
    CSymbolInfo m_info;
    int m_nRangeType = SymbolRangeEndInside;
    int m_nNodeKind = SymbolNodeNone;
    // The record's kind number: for HTML the ETagKind (1, 3, 5, 6, 7, 8, 9, 11; 0 for
    // the record of the document), whose containment rule the range type repeats; for
    // PHP its ESymbolNodeKind.
    int m_nKindNumber = 0;

    const std::wstring &GetName() const { return m_sName; }
    ISynRegion *GetKind() const { return m_pKind; }
    ISynRegion *GetTokenKind() const { return m_pKind; }
    Base::CTextPoint GetStart() const { return m_start; }
    Base::CTextPoint GetEnd() const { return m_end; }
    int GetRangeType() const { return m_nRangeType; }
    int GetSymbolKind() const { return m_nRangeType; }
    int GetNodeKind() const { return m_nNodeKind; }
    int GetKindNumber() const { return m_nKindNumber; }
    const std::wstring &GetTypeName() const { return m_info.S1; }
    void SetTypeName(const std::wstring &type) { m_info.S1 = type; }
    const std::vector<std::wstring> &GetParents() const { return m_info.L1; }
    bool Contains(const Base::CTextPoint &pos) const { return SymbolRangeHolds(m_start, m_end, m_nRangeType, pos); }
};
using CSymbolRecordTree = CGRTree<SHtmlSymbolRecord>;

// The symbols holding the position, outermost first: from the root, the first child (in
// the tree's order) that holds it, then the first of its children that does, until none
// does.
template<typename Tree>
std::vector<int> SymbolChainAt(const Tree &tree, const Base::CTextPoint &pos)
{
    std::vector<int> chain;
    int child = tree.GetFirstChild(tree.Root());
    while (child != Tree::npos) {
        if (tree[child].Contains(pos)) {
            chain.push_back(child);
            child = tree.GetFirstChild(child);
        } else {
            child = tree.GetNextSibling(child);
        }
    }
    return chain;
}

// The innermost symbol holding the position; npos when no child of the root does.
template<typename Tree>
int InnermostSymbolAt(const Tree &tree, const Base::CTextPoint &pos)
{
    const std::vector<int> chain = SymbolChainAt(tree, pos);
    return chain.empty() ? Tree::npos : chain.back();
}

// Languages of the document: its own and those template plug-ins register, their
// code areas and bracket pairs. Reached as GetLanguageKeeper and GetLanguageRanges.
class ILanguageKeeper
{
public:
    // A language whose areas and pairs the document keeps from now on.
    virtual void AddLanguage(const std::wstring &language) = 0;
    // The code area of a language (a template plug-in's, after each pass). The area
    // stays the caller's; the keeper holds it until the next publication.
    virtual void SetCodeArea(const std::wstring &language, ICodeArea *area) = 0;
    virtual ICodeArea *GetCodeArea(const std::wstring &language) = 0;
    // The language at the position: a published code area's first, else the parser's.
    virtual std::wstring GetLanguageAt(const Base::CTextPoint &pos) = 0;
    virtual bool GetBracketTree(const std::wstring &language, CBracketTree &tree) = 0;
    // The innermost pair holding the position, brackets included; false when none.
    virtual bool GetBracketPair(const std::wstring &language, const Base::CTextPoint &pos, SBracketPair &pair) = 0;
    // The symbols around the position, outermost first: the chain SymbolChainAt gives
    // over the language's symbol tree (for "HTML" from the children of the document's
    // record on, which is not listed); for "JS" and "TS" the functions and classes
    // whose body holds the position, which name its scope (IScopes.h).
    virtual std::vector<SEnclosingSymbol> GetEnclosingSymbols(const std::wstring &language,
                                                              const Base::CTextPoint &pos)
        = 0;
    // The symbol tree of a language (for PHP a copy of the live tree, ISemanticParser.h),
    // in text order; false when the document has none of that language. For "HTML" one
    // top-level record of kind 0 stands for the document and holds the elements, tags,
    // tag names, attributes and attribute values (kinds 1, 3, 5, 6, 7, 8, 9, 11).
    virtual bool GetSymbolTree(const std::wstring &language, CSymbolRecordTree &tree) = 0;
    // The same tree as one shared, unchanging object, made once per pass: two calls
    // between passes answer the same object. Null when the document has none.
    virtual std::shared_ptr<const CSymbolRecordTree>
    GetSharedSymbolTree(const std::wstring &language) = 0;

    void RegisterLanguage(const std::wstring &language) { AddLanguage(language); }
    void PublishCodeArea(const std::wstring &language, ICodeArea *area) { SetCodeArea(language, area); }
    bool GetBracketPairs(const std::wstring &language, CBracketTree &tree) { return GetBracketTree(language, tree); }
    bool GetPairAt(const std::wstring &language, const Base::CTextPoint &pos, SBracketPair &pair)
    {
        return GetBracketPair(language, pos, pair);
    }
    void GetSymbolsAt(std::vector<SEnclosingSymbol> &list, const std::wstring &language, const Base::CTextPoint &pos)
    {
        list = GetEnclosingSymbols(language, pos);
    }
    std::wstring GetLanguageAt(int column, int line) { return GetLanguageAt(Base::CTextPoint(column, line)); }

protected:
    virtual ~ILanguageKeeper() = default;
};

// The names callers know the language keeper by (IGRDocument::GetLanguageRanges,
// GetLanguageService, GetLanguageZones).
using ILanguageRanges = ILanguageKeeper;
using IGRLanguageService = ILanguageKeeper;
using ILanguageZones = ILanguageKeeper;

} // namespace SyntaxParser
} // namespace TE
