#pragma once
// The ranges of a document that belong to a template language.

#include "Lib/GRBase/ISynRegion.h"
#include "Lib/buffer/TextPoint.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

struct SCodeRange
{
    CTextPoint m_ptStart;
    CTextPoint m_ptEnd;
};

class ICodeArea
{
public:
    // Whether a range holds the position, both ends included.
    virtual bool Contains(int x, int y) const = 0;
    virtual std::vector<SCodeRange> GetRanges() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual SSynStyle GetStyle() const = 0;

protected:
    virtual ~ICodeArea() = default;
};

} // namespace SyntaxParser
} // namespace TE
