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

// A name of a catalogue of web-language names.
class IGRNamedItem
{
public:
    virtual std::wstring GetName() const = 0;

protected:
    virtual ~IGRNamedItem() = default;
};

using GRNamedItems = std::vector<const IGRNamedItem *>;

// The attributes HTML, SVG and MathML tags accept.
class IGRAttributeCatalogue
{
public:
    // The attributes of the tag, looked up by its name as written (any case): those of
    // that tag and those every tag accepts. Names are lower case.
    virtual const GRNamedItems &GetAttributes(const std::wstring &tag) const = 0;

protected:
    virtual ~IGRAttributeCatalogue() = default;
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

    // The catalogues of web-language names. Names are lower case, except the QSS class
    // names, which keep their case; a list is empty when its catalogue is missing.
    virtual const GRNamedItems &GetHtmlTags() const { return NoNames(); }
    virtual IGRAttributeCatalogue *GetAttributeCatalogue() { return nullptr; }
    virtual const GRNamedItems &GetCssProperties() const { return NoNames(); }
    virtual const GRNamedItems &GetQssClasses() const { return NoNames(); }
    virtual const GRNamedItems &GetQssPseudoStates() const { return NoNames(); }
    virtual const GRNamedItems &GetQssSubControls() const { return NoNames(); }
    virtual const GRNamedItems &GetQssProperties() const { return NoNames(); }
    // The elements of SVG and MathML, and the attributes of each, for names inside an
    // svg or math element of an HTML page; null catalogues when they are missing.
    virtual const GRNamedItems &GetSvgTags() const { return NoNames(); }
    virtual const IGRAttributeCatalogue *GetSvgAttributeCatalogue() const { return nullptr; }
    virtual const GRNamedItems &GetMathmlTags() const { return NoNames(); }
    virtual const IGRAttributeCatalogue *GetMathmlAttributeCatalogue() const { return nullptr; }

    IGRServices() = default;
    IGRServices(const IGRServices &) = delete;
    IGRServices &operator=(const IGRServices &) = delete;
    virtual ~IGRServices() = default;

protected:
    static const GRNamedItems &NoNames()
    {
        static const GRNamedItems none;
        return none;
    }
};

using IParserServices = IGRServices;

} // namespace SyntaxParser
} // namespace TE
