#pragma once
// Twig documents: HTML documents built by the parser's HTML factory, with the Twig lexer
// embedded in their HTML lexer and the Twig per-document parts added. Claims files whose
// title ends in ".twig"; a document another factory built whose title holds ".twig"
// (archive.twig.html) is taken over once.

#include "Interface/IParserComponent.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Twig {

class CTwigRegionSet;
class CTwigComponent;

class CTwigGRDocFactory final : public SyntaxParser::IGRDocumentFactory
{
public:
    CTwigGRDocFactory(SDK::IApplication *app, CTwigRegionSet &regions, CTwigComponent *component);

    bool IsMyDocument(SDK::IDocument *document) override;
    // Without create only for a ".twig" title: the HTML factory builds the document,
    // then the Twig parts join. False without an HTML factory.
    bool CreateDocument(const SyntaxParser::GRDocumentPtr &document, SDK::IDocument *source, int create) override;
    bool CreateEmbeddedParser(SyntaxParser::GRDocumentStorage *,
                              const boost::shared_ptr<SyntaxParser::IReader> &,
                              const std::wstring &) override
    {
        return false;
    }
    void AttachToDocument(const SyntaxParser::GRDocumentPtr &document, SDK::IDocument *source, int) override;
    std::wstring GetName() override { return Name(); }
    std::wstring GetBaseName() override { return std::wstring(); }

    static std::wstring Name() { return L"TwigGRDocFactory"; }

private:
    void AttachParts(const SyntaxParser::GRDocumentPtr &document);

    SDK::IApplication *m_pApp;
    CTwigRegionSet &m_regions;
    CTwigComponent *m_pComponent;
};

} // namespace Twig
} // namespace TE
