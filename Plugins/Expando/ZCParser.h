#pragma once
// The parse of one abbreviation: the element tree of an HTML/XML abbreviation with its
// filters, and the property items of a CSS abbreviation chain.

#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace Expando {

// One element of an abbreviation.
struct SZCNode
{
    std::wstring name;
    std::wstring flag;
    std::wstring text;
    int trailingPlus = 0;
    int groupParent = 0;
    int textOnly = 0;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    int repeatCount = 1;
};

// The element tree: node 0 is the root ("root"); children keep their order.
class CZCTree
{
public:
    CZCTree() { Clear(); }
    void Clear();
    int Add(int parent, const SZCNode &node);
    int Size() const { return int(m_nodes.size()); }
    SZCNode &operator[](int index) { return m_nodes[size_t(index)].data; }
    const SZCNode &operator[](int index) const { return m_nodes[size_t(index)].data; }
    int Parent(int index) const { return m_nodes[size_t(index)].parent; }
    const std::vector<int> &Children(int index) const { return m_nodes[size_t(index)].children; }

private:
    struct SEntry
    {
        SZCNode data;
        int parent = -1;
        std::vector<int> children;
    };
    std::vector<SEntry> m_nodes;
};

// One CSS property abbreviation as typed.
struct SZCCssItem
{
    std::vector<std::wstring> values;
    std::wstring abbreviation;
    std::wstring prefixMarker;
};

// Thrown when an abbreviation would make more than the engine is willing to write; the
// expansion then does nothing.
struct SZCTooLarge
{
};

// The parse context of one expansion.
class CZCParser
{
public:
    // Elements and group passes one expansion may make, and characters its group passes
    // may read.
    static constexpr int kMaxElements = 100000;
    int maxWork = kMaxElements;
    size_t maxScan = size_t(16) << 20;

    CZCTree tree;
    std::vector<int> parentStack;
    int abbreviationStart = 0;
    int commentFilters = 0;
    int escapeFilters = 0;
    int groupDepth = 0;

    // Where the abbreviation before the end of text begins: after a blank, or after the
    // closing ">" of a tag, a comment or a processing instruction already in the text.
    static int FindAbbreviationStart(const std::wstring &text);
    void Parse(const std::wstring &text, bool nested);
    std::vector<SZCCssItem> ParseCss(const std::wstring &text, const std::vector<std::wstring> &cssKeys);

private:
    int ParseElement(const std::wstring &text, int pos, int pendingGroups);
    int ParseGroup(const std::wstring &text, int open);
    int ParseAttributes(const std::wstring &text, int pos, int node);
    int ParseText(const std::wstring &text, int pos, int node);
    int ParseFilters(const std::wstring &text, int pos);
    int ParseCssValues(const std::wstring &text, int start, std::vector<std::wstring> &values);
    void Reset();
    void Spend();
    void SpendScan(size_t characters);

    int m_nWork = 0;
    size_t m_nScanned = 0;
    int m_nNesting = 0;
};

// Variables that attribute values and texts may name: "lang", "locale", "charset",
// "indentation", "newline". whole: the text is one name.
std::wstring ResolveVariables(const std::wstring &text, bool whole);
// A decimal integer; 0 for anything else, also beyond the integer range.
int ParseDecimal(const std::wstring &text);

} // namespace Expando
} // namespace TE
