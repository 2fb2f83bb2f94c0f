#pragma once
// The semantic tree of a parsed document: per language a tree of items (HTML elements
// with their tags and attributes, CSS rules with their selectors and declarations), and
// the region trees the checkers walk (HTML tag and attribute names, style-sheet names).

#include "Interface/IGRStructure.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

// Kinds of the CSS item tree.
enum ECssItemKind {
    // A rule or an at-rule with a block: from its selector (or "@") to its "}". A style
    // rule's item has the CSS rule region as its region.
    CSS_RULE = 1,
    // A declaration block, "{" to "}".
    CSS_BLOCK = 5,
    // A declaration: "name: value".
    CSS_DECLARATION = 7,
    CSS_PROPERTY = 9,
    CSS_VALUE = 11,
    // The selector of a rule, named by its text.
    CSS_SELECTOR = 14,
    // One selector of a style rule's selector list, named by its text.
    CSS_SELECTOR_TEXT = 17
};

// An item of the semantic tree. Containment (the rule callers use): the start lies
// before the point (kind 7: at or before), the end after it (kinds 1, 5, 7, 9, 11: at
// or after).
struct SSemanticItem
{
    std::wstring m_sName;
    // The region object the item belongs to (the CSS rule region for style rules);
    // null for most items.
    ISynRegion *m_pRegion = nullptr;
    // The nesting depth below the root.
    int m_nRank = 0;
    Base::CTextPoint m_ptStart;
    Base::CTextPoint m_ptEnd;
    int m_nKind = 0;
};
using CSemanticTree = CGRTree<SSemanticItem>;

// A region of a region tree. In the HTML tree tag names have kind 7 and the attribute
// names of a tag are its children with kind 9; in the style-sheet trees the kind is
// 0 and the region says what the name is (the states registry's style-sheet kinds).
struct SRegionNode
{
    std::wstring m_sText;
    Base::CTextPoint m_ptStart;
    Base::CTextPoint m_ptEnd;
    int m_nKind = 0;
    ISynRegion *m_pRegion = nullptr;
};
using CRegionTree = CGRTree<SRegionNode>;

enum ERegionNodeKind { RegionTagName = 7, RegionAttributeName = 9 };

// Built after each pass, on the thread that parses the document; the trees handed out
// in place stay valid between BeginRead and EndRead.
class IGRSemanticTree
{
public:
    // The language at the position ("HTML", "CSS", "PHP", ...).
    virtual std::wstring GetLanguageAt(const Base::CTextPoint &pos) = 0;
    virtual void BeginRead() = 0;
    virtual void EndRead() = 0;
    // The language's item tree, read in place; null when the document has none.
    virtual const CSemanticTree *GetLanguageTree(const std::wstring &language) = 0;
    // A copy of the language's item tree; false (and a bare root) when none.
    virtual bool CopyLanguageTree(const std::wstring &language, CSemanticTree &tree) = 0;
    // Appends the items of that kind of every language, in document order.
    virtual void GetItems(std::vector<SSemanticItem> &list, int reserved, int kind) = 0;
    virtual void GetLanguageItems(const std::wstring &language, std::vector<SSemanticItem> &list, int reserved, int kind)
        = 0;
    // The region tree of "HTML", "CSS" or "QSS", read in place; null when none.
    virtual const CRegionTree *GetRegionTree(const std::wstring &language) = 0;

    bool GetLanguageTree(const std::wstring &language, const CSemanticTree *&tree)
    {
        tree = GetLanguageTree(language);
        return tree != nullptr;
    }

protected:
    virtual ~IGRSemanticTree() = default;
};

} // namespace SyntaxParser
} // namespace TE
