#pragma once
// The abbreviation engine: its tables (built in and read from the data file), the walk
// that writes the markup or the CSS declarations of a parsed abbreviation, and the
// command flow that replaces the abbreviation before the caret in the active view.

#include "Lib/buffer/TextPoint.h"
#include "Plugins/Expando/ZCParser.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IStatusBarLayer;
}

namespace Expando {

struct SZCAttr
{
    std::wstring name;
    std::wstring val;
    int pos = 0;
};

// A variant of an element's default attributes; empty name and alt hold the defaults.
struct SZCFlag
{
    std::wstring name;
    std::wstring alt;
    std::vector<SZCAttr> attrs;
};

struct SZCCssEntry
{
    std::wstring full;
    std::wstring val;
    std::wstring vp;
    std::map<std::wstring, std::wstring> params;
};

using ZCFlagTable = std::map<std::wstring, std::vector<SZCFlag>>;

// What the document says about the caret. enclosingTag answers for the abbreviation's
// start column.
struct SZCContext
{
    bool css = false;
    bool xml = false;
    std::function<std::wstring(int startColumn)> enclosingTag;
    int tabWidth = 4;
    bool indentWithSpaces = false;
};

// The text that replaces the line's text from column start to the caret, and where the
// caret goes in it (-1: after it). Columns and offsets count wide characters.
struct SZCExpansion
{
    int start = 0;
    std::wstring text;
    int caret = -1;
};

// How an expansion ended.
enum class EZCOutcome
{
    Expanded,
    Nothing,  // no abbreviation, or one that expands to nothing
    TooLarge, // the output would pass the budget; nothing was written
};

// The most one expansion may write: elements (and passes over a group's content), and
// characters of text.
constexpr int kZCDefaultMaxElements = 100000;
constexpr size_t kZCDefaultMaxOutput = size_t(1) << 20;

class CZCEngine
{
public:
    CZCEngine();

    // Keeps the application, builds the word lists and the tables, and reads
    // "Plugins/ExpandoData/zc.xml" of the application folder. Never throws.
    void Init(SDK::IApplication *app);
    // The same with the data file named directly.
    void InitFromFile(const std::wstring &dataFile);

    // The command: expands the abbreviation before the caret of the active view.
    void Expand();
    // The expansion of a caret line's text (up to the caret). False: nothing to do, or
    // the budget was reached (lastOutcome tells which).
    bool ExpandText(const std::wstring &line, const SZCContext &context, SZCExpansion &out);
    // The budget of one expansion; the command takes it from the settings "MaxElements"
    // and "MaxOutput" (characters) under "Expando".
    void SetBudget(int elements, size_t characters);
    int GetMaxElements() const { return m_nMaxElements; }
    size_t GetMaxOutput() const { return m_nMaxOutput; }
    EZCOutcome lastOutcome = EZCOutcome::Nothing;
    // The status-bar line for an expansion that reached the budget.
    std::wstring TooLargeMessage() const;

    // Context at the caret (never throw).
    bool IsCssContext(const Base::CTextPoint &pos);
    bool IsXmlContext(const Base::CTextPoint &pos);
    std::wstring GetEnclosingTagName(const Base::CTextPoint &pos);
    static std::wstring GetIndentation(const std::wstring &lineText, int column, int tabWidth, bool spaces);
    static std::wstring GetIndentUnit() { return L"\t"; }

    // Pieces of the output, public for their tests.
    std::wstring ExpandChildren(int parent, const std::wstring &indent);
    std::pair<std::wstring, std::wstring> GetTagText(int node, const std::wstring &name, const std::wstring &indent);
    std::wstring GetImplicitTagName(int node) const;
    std::wstring ApplyNumbering(std::wstring s) const;
    // Escapes "&", "<" and ">" once when count is above 0: a filter applies once however
    // often it is written.
    static std::wstring EscapeText(const std::wstring &s, int count);
    static std::wstring GetElementText(const std::wstring &text);
    std::wstring GetChildTemplate(const std::wstring &name, const std::wstring &indent) const;
    std::pair<std::wstring, std::wstring> GetBuiltinSnippet(int node,
                                                            const std::wstring &name,
                                                            const std::wstring &indent);
    std::wstring ExpandCss(const std::vector<SZCCssItem> &items, const std::wstring &indent) const;
    std::wstring BuildCssValue(std::vector<std::wstring> values, const std::wstring &pattern) const;
    std::wstring ExpandCssValue(const std::wstring &value) const;
    std::wstring GeneratePlaceholderText(const std::wstring &language, int count, bool first) const;
    std::vector<std::wstring> PickWords(const std::vector<std::wstring> &pool, int n) const;
    static void InsertCommas(std::vector<std::wstring> &sentence);
    static int PlaceCaret(const std::wstring &s, bool css);

    // Tables.
    std::map<std::wstring, SZCCssEntry> cssEntries;
    std::map<std::wstring, std::wstring> cssKeywords;
    std::map<std::wstring, std::wstring> aliases;
    ZCFlagTable tagFlags;
    ZCFlagTable xslFlags;
    std::set<std::wstring> emptyElements;
    std::vector<std::wstring> cssKeys;

    // Placeholder-text words: first words and pools of Latin, Spanish and Russian.
    std::vector<std::wstring> latinFirst, latinPool, spanishFirst, spanishPool, russianFirst, russianPool;

    // State of one expansion.
    bool commentOn = false;
    bool xslMode = false;
    bool firstPlaceholderText = false;
    std::vector<int> indexStack;
    std::vector<int> countStack;

private:
    // The walk writes straight into out, so that its cost follows the length of the output.
    void WriteChildren(int parent, const std::wstring &indent, std::wstring &out);
    void ReadBudgetSettings();
    void ShowTooLarge();
    void ReleaseNotice();
    void BuildWordLists();
    void BuildTables();
    const SZCFlag *FindFlag(const ZCFlagTable &table, const std::wstring &name, const std::wstring &flag) const;

    SDK::IApplication *m_pApp = nullptr;
    CZCParser *m_pParser = nullptr; // the tree of the expansion being written
    int m_nWritten = 0;
    int m_nDepth = 0;
    int m_nMaxElements = kZCDefaultMaxElements;
    size_t m_nMaxOutput = kZCDefaultMaxOutput;
    // The status-bar line of the last expansion that reached the budget, until the next
    // expansion or a few seconds later.
    SDK::IStatusBarLayer *m_pNotice = nullptr;
    int m_nNotice = 0;
};

} // namespace Expando
} // namespace TE
