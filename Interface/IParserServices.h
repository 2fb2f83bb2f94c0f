#pragma once
// The syntax parser's services object: what the parser announces and the requests it
// raises for others to answer.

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

class IGRServices
{
public:
    // The project's first parse after it opened is complete.
    SDK::Signal<void()> sigReady;
    // Raised while a view paints, for the lines it shows: the handlers append the
    // pieces of the range that carry errors; the view underlines them.
    SDK::Signal<void(const std::wstring &file, const SScheme &range, std::vector<SScheme> &out)>
        sigErrorRangesRequest;

    IGRServices() = default;
    IGRServices(const IGRServices &) = delete;
    IGRServices &operator=(const IGRServices &) = delete;
    virtual ~IGRServices() = default;
};

using IParserServices = IGRServices;

} // namespace SyntaxParser
} // namespace TE
