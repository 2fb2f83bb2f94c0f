#pragma once
// Where a CSS class is defined for an open document: the style rules of the document
// itself and of the style sheets it links, as the syntax parser reported them.

#include "Lib/buffer/TextPoint.h"

#include <string>

namespace TE {
namespace SDK {
class IDocument;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace Glance {

struct STextRange
{
    CTextPoint start;
    CTextPoint end;
};

class IClassFinder
{
public:
    virtual ~IClassFinder() = default;
    // Re-parses a linked style sheet; the result has no meaning.
    virtual int OnDocumentChanged(SDK::IDocument *document) = 0;
    virtual void OnGRDocChanged(SyntaxParser::IGRDocument *document) = 0;
    // Fills the results with every rule whose selector ends in ".<name>"; returns 1.
    virtual int FindClassDefinitions(SDK::IDocument *document, const std::wstring &name) = 0;
    // One result per style sheet and the class selectors of the document; returns 1.
    virtual int FindClasses(SDK::IDocument *document) = 0;
    virtual int GetClassCount() = 0;
    // The path of result index; range (when given) gets its rule's range from column 0.
    // An index out of range gives "" and leaves range alone.
    virtual std::wstring GetClass(int index, STextRange *range) = 0;
    virtual std::wstring GetReserved(int) = 0;
    virtual int GetSelectorCount() = 0;
    virtual std::wstring GetSelector(int index, STextRange *range) = 0;
};

} // namespace Glance
} // namespace TE
