#pragma once
// Savvo documents: HTML documents built by the parser's HTML factory, with the Savvo
// lexer embedded in their HTML lexer and the Savvo per-document pieces added. Claims no
// file by its name: the parser's HTML factory builds the documents (".tpl" files among
// them), and a forced build or a document offered again becomes a Savvo one.

#include "Interface/IParserComponent.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IParserMaker;
}

namespace Savvo {

class CSavvoRegionSet;
class CSavvoComponent;

class CSavvoGRDocFactory final : public SyntaxParser::IGRDocumentFactory
{
public:
    CSavvoGRDocFactory(SDK::IApplication *app,
                       CSavvoRegionSet &regions,
                       SyntaxParser::IParserMaker *maker,
                       CSavvoComponent *component);

    bool IsMyDocument(SDK::IDocument *) override { return false; }
    // Only when forced: the HTML factory builds the document, then the Savvo build.
    bool CreateDocument(const SyntaxParser::GRDocumentPtr &document, SDK::IDocument *source, int create) override;
    bool CreateEmbeddedParser(SyntaxParser::GRDocumentStorage *,
                              const boost::shared_ptr<SyntaxParser::IReader> &,
                              const std::wstring &) override
    {
        return false;
    }
    // A new PHP document: the scanner of what its code hands to the engine.
    void OfferDocument(const SyntaxParser::GRDocumentPtr &document, int, int) override;
    // A PHP document gets the scanner; a document the HTML factory built, or one whose
    // path ends in ".tpl" or ".tpl.html", gets the Savvo build, once.
    void AttachToDocument(const SyntaxParser::GRDocumentPtr &document, SDK::IDocument *source, int) override;
    std::wstring GetName() override { return Name(); }
    std::wstring GetBaseName() override { return std::wstring(); }

    static std::wstring Name() { return L"HTML + SavvoGRDocFactory"; }
    // Whether the document holds the Savvo pieces already.
    static bool IsBuilt(const SyntaxParser::GRDocumentPtr &document);

private:
    // The Savvo pieces added to a document the HTML factory built; named after this
    // factory. A document built already is left as it is.
    void Build(const SyntaxParser::GRDocumentPtr &document);
    // The PHP step: a document with a "PHP" part and no scanner yet gets one (a new PHP
    // document is both offered and attached).
    void AddAssignsParser(const SyntaxParser::GRDocumentPtr &document);

    SDK::IApplication *m_pApp;
    CSavvoRegionSet &m_regions;
    SyntaxParser::IParserMaker *m_pMaker;
    CSavvoComponent *m_pComponent;
};

} // namespace Savvo
} // namespace TE
