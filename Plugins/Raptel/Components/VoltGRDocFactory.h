#pragma once
// Volt documents: HTML documents built by the parser's HTML factory, with the Volt lexer
// embedded beside the HTML one and the Volt per-document pieces added (the language
// "Volt" with its bracket parser "VoltBracketParser", the pair highlighter, the code
// validator, the semantic parser). Claims no file by its name: the file type's language
// name "Volt" leads the parser here; a document whose title holds ".volt" that another
// factory built becomes a Volt one when it is offered.

#include "PluginLib/Language/LanguageDocFactory.h"

namespace TE {
namespace Raptel {

class CVoltRegionSet;

class CVoltGRDocFactory final : public PluginLib::CLanguageDocFactory
{
public:
    CVoltGRDocFactory(SDK::IApplication *app,
                      CVoltRegionSet &regions,
                      SyntaxParser::IParserMaker *maker);

    bool IsMyDocument(SDK::IDocument *) override { return false; }
    // Only when asked to create: the HTML factory builds the document, then the Volt
    // build. False without the HTML factory or when it fails.
    bool CreateDocument(const SyntaxParser::GRDocumentPtr &document,
                        SDK::IDocument *source,
                        int create) override;
    // A document whose title holds ".volt" (exact case) gets the Volt build, once.
    void AttachToDocument(const SyntaxParser::GRDocumentPtr &document,
                          SDK::IDocument *source,
                          int) override;

    static std::wstring Name() { return L"Volt"; }
    // Whether the document holds the Volt pieces already.
    static bool IsBuilt(const SyntaxParser::GRDocumentPtr &document);

protected:
    SyntaxParser::CStatesSystemBase *NewStatesSystem() override;

private:
    // The Volt states system installed in the document's parser, then the pieces; the
    // document is told its language.
    void Build(const SyntaxParser::GRDocumentPtr &document);

    CVoltRegionSet &m_voltRegions;
};

} // namespace Raptel
} // namespace TE
