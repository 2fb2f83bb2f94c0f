#pragma once
// The Twig code areas of a document: each runs from an opening delimiter ("{{", "{%")
// to the next closing one ("}}", "%}"), both included. Other parts ask whether a
// position lies inside Twig code through the code area.

#include "Interface/IParserComponent.h"
#include "Lib/GRBase/CodeArea.h"
#include "Lib/GRBase/IStateRegionHandler.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace TE {
namespace SyntaxParser {
class IParser;
}

namespace Twig {

class CTwigRegionSet;

class CTwigSemanticParser : public SyntaxParser::IStateRegionHandler, public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    explicit CTwigSemanticParser(CTwigRegionSet &regions);
    ~CTwigSemanticParser() override;

    // Takes part in the parser's passes.
    void AttachTo(const boost::shared_ptr<SyntaxParser::IParser> &parser);

    void SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader) override { m_pReader = reader; }
    // Typing letters, digits, "_" or blanks (one insertion) only moves the areas: false.
    // Any other edit, a new text, or typing between two of "{", "}", "%" and "#" (which
    // may split a delimiter pair) takes part and rebuilds them from the pass: true.
    bool Begin(const SyntaxParser::SDocChange &change, const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    // Publishes the code area to the document's language keeper under "Twig".
    void End() override;
    void Complete() override {}
    int OnRegion(const SyntaxParser::SRegion &region) override;
    std::wstring GetName() override { return L"CTwigSemanticParser"; }
    Base::CTextPoint GetFirstChanged() override { return kBeforeAll; }
    Base::CTextPoint GetLastChanged() override { return kAfterAll; }

    void InitComponent(SyntaxParser::IGRDocument *document) override { m_pDocument = document; }
    std::wstring GetComponentName() override { return L"CTwigSemanticParser"; }

    SyntaxParser::ICodeArea *GetCodeArea() { return &m_codeArea; }
    const SyntaxParser::CCodeArea &GetAreas() const { return m_codeArea; }
    int IsAreaOpen() const { return m_nOpen; }

    // Moves the areas as the edit moves the text behind it: a deletion first drops the
    // areas whose start or end lies strictly inside the deleted span.
    void Shift(const SyntaxParser::SDocChange &change);

    int m_nAlive = Base::IBase::Alive;

private:
    // Whether the characters before and after the inserted text are both of "{}%#".
    bool TouchesDelimiter(const SyntaxParser::SDocChange &change) const;

    CTwigRegionSet &m_regions;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    boost::weak_ptr<SyntaxParser::IParser> m_pParser;
    SyntaxParser::CCodeArea m_codeArea;
    SyntaxParser::IGRDocument *m_pDocument = nullptr;
    int m_nOpen = 0;
};

} // namespace Twig
} // namespace TE
