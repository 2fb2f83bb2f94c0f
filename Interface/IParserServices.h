#pragma once
// The syntax parser's services object: the requests the parser raises for others to answer.

#include "Interface/Signals.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

// A range of a text: start column, start line, end column, end line (0-based, end
// exclusive).
struct SScheme
{
    int nStartCol = 0;
    int nStartLine = 0;
    int nEndCol = 0;
    int nEndLine = 0;
};

class IParserServices
{
public:
    // Raised while a view paints, for the lines it shows: the handlers append the
    // pieces of the range that carry errors; the view underlines them.
    SDK::Signal<void(const std::wstring &file, const SScheme &range, std::vector<SScheme> &out)>
        sigErrorRangesRequest;

    virtual ~IParserServices() = default;
};

} // namespace SyntaxParser
} // namespace TE
