#pragma once
// The menu item arrays of a module's menu hook: in a function whose name ends in "menu",
// every array assigned to the variable $items (also $items['path'] and $items[]), with
// the bounds of each entry's key and value and, where a value is itself an array, the
// bounds of each of its elements. Menu completion and the callback tooltip read them.

#include "Plugins/Vantor/Components/VantorRegionParser.h"

#include <string>
#include <vector>

namespace TE {
namespace Vantor {

struct SMenuEntry
{
    // The last string read in key position, and in value position.
    std::wstring key;
    std::wstring value;
    // Where the entry begins: after the opening bracket or after the comma before it.
    Base::CTextPoint start;
    Base::CTextPoint keyEnd;
    // After the arrow.
    Base::CTextPoint valueStart;
    Base::CTextPoint end;
    // One range per element when the value is a nested array.
    std::vector<STextRange> subRanges;
};

struct SMenuArray
{
    // Never empty: an array gets its first entry when it opens.
    std::vector<SMenuEntry> entries;
    // After the opening bracket.
    Base::CTextPoint start;
    // At the closing parenthesis once the array is closed, at its start until then.
    Base::CTextPoint end;
};

class CVantorMenuParser : public CVantorRegionParserBase
{
public:
    explicit CVantorMenuParser(SDK::IApplication *app);

    int OnRegion(const SyntaxParser::SRegion &region) override;

    const std::vector<SMenuArray> &GetGroups() const { return m_arrays; }

    // The arrays are the records, from their start to their end.
    std::size_t RecordCount() const override { return m_arrays.size(); }
    Base::CTextPoint RecordStart(std::size_t index) const override { return m_arrays[index].start; }
    Base::CTextPoint RecordEnd(std::size_t index) const override { return m_arrays[index].end; }
    void KeepRecords(const std::vector<bool> &keep) override { KeepFlagged(m_arrays, keep); }
    void VisitPositions(std::size_t index,
                        const std::function<void(Base::CTextPoint &)> &visit) override;

protected:
    void ResetState() override;

private:
    // Whether the region is a ")" that brings the depth back to the level; counts the
    // parentheses on the way.
    bool ClosesTo(const SyntaxParser::SRegion &region, int level);
    void AddEntry(const Base::CTextPoint &at);

    std::vector<SMenuArray> m_arrays;
    int m_nState = 0;
    int m_nDepth = 0;
    int m_nSavedDepth = 0;
    bool m_bInMenuFunction = false;
};

} // namespace Vantor
} // namespace TE
