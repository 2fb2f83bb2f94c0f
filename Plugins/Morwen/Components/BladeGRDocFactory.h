#pragma once
// Blade documents: PHP documents (built by the parser's PHP factory, so their HTML and
// PHP keep their colours and their place in the PHP index) with the Blade lexer
// installed beside the PHP one and the Blade pieces added: the language "Blade" with its
// bracket parser, code validator, pair highlighter and semantic parser. A file whose
// name holds ".blade.php" is claimed, whether the plug-in is switched on or not.

#include "Interface/IParserComponent.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IParserMaker;
}

namespace Morwen {

class CBladeRegionSet;

class CBladeGRDocFactory final : public SyntaxParser::IGRDocumentFactory
{
public:
    CBladeGRDocFactory(SDK::IApplication *app, CBladeRegionSet &regions, SyntaxParser::IParserMaker *maker);

    // The title holds ".blade.php" (case matters).
    bool IsMyDocument(SDK::IDocument *document) override;
    // The PHP factory builds the document, then the Blade pieces join it; without
    // create only for a Blade file.
    bool CreateDocument(const SyntaxParser::GRDocumentPtr &document, SDK::IDocument *source, int create) override;
    // A parser of Blade alone, for the name "Blade" exactly.
    bool CreateEmbeddedParser(SyntaxParser::GRDocumentStorage *storage,
                              const boost::shared_ptr<SyntaxParser::IReader> &reader,
                              const std::wstring &language) override;
    // A document another factory built: the Blade pieces join it (once); without
    // create only for a Blade file.
    void AttachToDocument(const SyntaxParser::GRDocumentPtr &document, SDK::IDocument *source, int create) override;
    std::wstring GetName() override { return Name(); }
    std::wstring GetBaseName() override { return L"PHPGRDocFactory"; }

    static std::wstring Name() { return L"Blade"; }
    static bool IsBladeTitle(const std::wstring &title);
    // Whether the document holds the Blade pieces already.
    static bool IsBuilt(const SyntaxParser::GRDocumentPtr &document);

private:
    // The Blade lexer beside the document's own, the pieces, the language; once.
    void Install(const SyntaxParser::GRDocumentPtr &document);

    SDK::IApplication *m_pApp;
    CBladeRegionSet &m_regions;
    SyntaxParser::IParserMaker *m_pMaker;
};

} // namespace Morwen
} // namespace TE
