#pragma once
// What dynamic help asks of the syntax parser beyond language areas: the classes a word
// can belong to at a place (the parsed document's "IFunctionHelpTTManager" component)
// and the base classes of a class (the parser component's class records). Until the
// parser offers them, the lookups find nothing and help goes without qualifiers.

#include "Interface/Component.h"
#include "Lib/buffer/TextPoint.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class IGRDocument;

class IFunctionHelpTTManager : public SDK::IComponent1<IGRDocument>
{
public:
    // The names of the classes the word at the position can belong to.
    virtual std::vector<std::wstring> GetQualifiers(const Base::CTextPoint &pos) = 0;
    std::wstring GetComponentName() override { return L"IFunctionHelpTTManager"; }
};

// Offered by the parser component ("IParserComponent") when it keeps class records.
class IClassRecords
{
public:
    // The base names of the class of that name in the symbol table of that kind (0 the
    // classes of the document's main language); false when there is no such class.
    virtual bool FindClassBases(int tableKind, const std::wstring &className, std::vector<std::wstring> &bases) = 0;

protected:
    virtual ~IClassRecords() = default;
};

// Offered by the parser component ("IParserComponent") when it resolves Python names:
// the Python symbols of a document by scope.
class IPythonNames
{
public:
    // The symbol that a word at a position of a parsed Python document names, and the
    // symbols that enclose it: its own name first, then each enclosing name outward, the
    // module scope as "__GLOBAL__" last. Empty when the word names nothing known there.
    virtual std::vector<std::wstring> ResolvePythonName(IGRDocument *document,
                                                        const Base::CTextPoint &pos,
                                                        const std::wstring &word) = 0;

protected:
    virtual ~IPythonNames() = default;
};

} // namespace SyntaxParser
} // namespace TE
