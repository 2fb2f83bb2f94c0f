#pragma once
// The form elements of a PHP document: the array literals assigned to an element of the
// variable named form ($form['name'] = array(...)), each with its bounds, the ranges of
// its keys and the type written under its key "#type". The form completion asks it for
// the element under the caret.
//
// An element is stored once its array closes (or a semicolon ends it); an array that
// never closes is never stored. Brackets of every kind count in the depth.

#include "Plugins/Vantor/Components/VantorRegionParser.h"

#include <string>
#include <vector>

namespace TE {
namespace Vantor {

struct SFormElement
{
    // The last string read as the value of "#type"; empty when there is none.
    std::wstring type;
    // The end of the first arrow after "#type"; (0, 0) until then.
    Base::CTextPoint typeArrowEnd;
    // Where the "#type" value ends.
    Base::CTextPoint typeEnd;
    // The end of the array's opening bracket.
    Base::CTextPoint start;
    // Its closing bracket, or the last character before a semicolon that ends it.
    Base::CTextPoint end;
    // The key part of each entry, from after the opening bracket or the comma before it
    // to the start of its arrow (or to the closing bracket where no arrow follows); the
    // "#type" entry has none.
    std::vector<STextRange> keys;
};

class CVantorFormsParser : public CVantorRegionParserBase
{
public:
    explicit CVantorFormsParser(SDK::IApplication *app);
    ~CVantorFormsParser() override;

    int OnRegion(const SyntaxParser::SRegion &region) override;

    // A copy of the first stored element whose bounds hold the position (bounds
    // included); an empty element with every position (0, 0) when none does.
    SFormElement FindFormAt(const Base::CTextPoint &p) const;

    const std::vector<SFormElement> &GetElements() const { return m_elements; }

    // The stored elements, in the order they closed.
    std::size_t RecordCount() const override { return m_elements.size(); }
    Base::CTextPoint RecordStart(std::size_t index) const override
    {
        return m_elements[index].start;
    }
    Base::CTextPoint RecordEnd(std::size_t index) const override { return m_elements[index].end; }
    void KeepRecords(const std::vector<bool> &keep) override { KeepFlagged(m_elements, keep); }
    // The type arrow end, the type end, the bounds and every key range's ends.
    void VisitPositions(std::size_t index,
                        const std::function<void(Base::CTextPoint &)> &visit) override;

protected:
    void ResetState() override;

private:
    // Whether the element array has just closed with this region.
    bool ArrayClosed(const SyntaxParser::SRegion &region);
    void Store() { m_elements.push_back(m_element); }
    void SetRangeEnd(const Base::CTextPoint &end)
    {
        m_range.endColumn = end.x;
        m_range.endLine = end.y;
    }

    std::vector<SFormElement> m_elements;
    SFormElement m_element;
    STextRange m_range;
    int m_nState = 0;
    int m_nDepth = 0;
};

} // namespace Vantor
} // namespace TE
