/*
 * Turns documents made by the HTML factory into Savvo ones and gives documents with PHP in them a
 * scanner that works on the component's assigns. A forced creation and a later attach meet in one
 * build step, which sets a states system on the document's parser and then adds a semantic parser
 * that tooltips, completion, validation and highlighting share. The presence of that semantic
 * parser marks a document as built, so a repeated offer adds nothing twice.
 */
#include "SavvoGRDocFactory.h"

#include "SavvoACHandlers.h"
#include "SavvoAssignsParser.h"
#include "SavvoCodeValidator.h"
#include "SavvoComponent.h"
#include "SavvoFunctionTTHandler.h"
#include "SavvoHighlightHandler.h"
#include "SavvoRegions.h"
#include "SavvoSemanticParser.h"
#include "SavvoStatesSystem.h"

#include "Interface/IACManager.h"
#include "Interface/IDocument.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IHighlightManager.h"
#include "Interface/ISemanticParser.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/IParser.h"
#include "Interface/IApplication.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Savvo {

namespace {

const wchar_t kHtmlFactory[] = L"HTMLGRDocFactory";

// The size test comes first because the subtraction would wrap around for a text shorter than the
// ending. For "a.tpl" and ".tpl" the sizes are 5 and 4, so the comparison starts at index 1 and
// matches.
bool EndsWith(const std::wstring &text, const std::wstring &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

CSavvoGRDocFactory::CSavvoGRDocFactory(SDK::IApplication *app,
                                       CSavvoRegionSet &regions,
                                       SyntaxParser::IParserMaker *maker,
                                       CSavvoComponent *component)
    : m_pApp(app)
    , m_regions(regions)
    , m_pMaker(maker)
    , m_pComponent(component)
{}

bool CSavvoGRDocFactory::CreateDocument(const SyntaxParser::GRDocumentPtr &document,
                                        SDK::IDocument *source,
                                        int create)
{
    if (!create || !document)
        return false;
    SyntaxParser::GRFactoryPtr html
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent")
              ->GetDocManager()
              ->FindFactory(kHtmlFactory);
    // The HTML build has to succeed first: Build looks up the document's parser and reader and
    // gives up without a parser.
    if (!html || !html->CreateDocument(document, source, 1))
        return false;
    Build(document);
    return true;
}

void CSavvoGRDocFactory::OfferDocument(const SyntaxParser::GRDocumentPtr &document, int, int)
{
    AddAssignsParser(document);
}

void CSavvoGRDocFactory::AddAssignsParser(const SyntaxParser::GRDocumentPtr &document)
{
    if (!document || !m_pComponent || !document->GetComponents(CSavvoAssignsParser::Name()).empty())
        return;
    // PHP can be one of several parts of a document, so the parts are searched rather than the
    // document's own language. Null parts are passed over.
    bool php = false;
    for (const SyntaxParser::SemanticParserPtr &part : document->GetSemanticParsers()) {
        if (part && part->GetLanguage() == L"PHP") {
            php = true;
            break;
        }
    }
    if (!php)
        return;
    SyntaxParser::IRegionKinds *kinds
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent")->GetPhpDescription();
    // As a component of the document it registers with the document's parser and reader.
    document->AddComponent(boost::make_shared<CSavvoAssignsParser>(&m_pComponent->GetAssigns(), kinds));
}

void CSavvoGRDocFactory::AttachToDocument(const SyntaxParser::GRDocumentPtr &document,
                                          SDK::IDocument *source,
                                          int)
{
    if (!document)
        return;
    AddAssignsParser(document);
    // A document of the HTML factory is built whatever its title; any other needs a template
    // ending. The title is read only from a source that is still alive. Without one it stays
    // empty, matches neither ending, and the document is left alone. "page.tpl.html" needs the
    // second test because it does not end in ".tpl".
    if (document->GetLanguage() != kHtmlFactory) {
        const std::wstring title = source && source->m_nValid == Base::IBase::Alive ? source->GetTitle() : std::wstring();
        if (!EndsWith(title, L".tpl") && !EndsWith(title, L".tpl.html"))
            return;
    }
    Build(document);
}

bool CSavvoGRDocFactory::IsBuilt(const SyntaxParser::GRDocumentPtr &document)
{
    // Null counts as not built, so callers must rule out a null document themselves before they
    // build.
    return document && !document->GetComponents(L"CSavvoSemanticParser").empty();
}

void CSavvoGRDocFactory::Build(const SyntaxParser::GRDocumentPtr &document)
{
    // Offered again (each switching on offers every document, then the HTML ones): one
    // set of pieces per document.
    if (IsBuilt(document)) {
        document->SetLanguage(GetName());
        return;
    }
    auto *states = new CSavvoStatesSystem(m_regions, m_pApp);
    const boost::shared_ptr<SyntaxParser::IParser> parser
        = boost::dynamic_pointer_cast<SyntaxParser::IParser>(document->GetComponent(L"IParser"));
    // Nothing has been added to the document yet, so giving up here leaves it unbuilt and a later
    // offer can try again. The states system still belongs to this function and has to be deleted
    // by hand.
    if (!parser) {
        delete states;
        return;
    }
    // The region maker is set before the parser receives the states system, which this function no
    // longer deletes from then on.
    states->SetRegionMaker(parser->GetRegionMaker());
    parser->SetStatesSystem(states);

    // One semantic parser serves the document: the handlers and the validator below all receive
    // this same object, so it has to exist and be attached before them.
    auto semantic = boost::make_shared<CSavvoSemanticParser>(m_regions);
    semantic->AttachTo(parser, document->GetReader());
    document->AddComponent(semantic);

    // Function tooltips and completion.
    if (const auto tips = boost::dynamic_pointer_cast<SyntaxParser::IFunctionHelpTTManager>(
            document->GetComponent(L"IFunctionHelpTTManager")))
        tips->AddHandler(boost::make_shared<CSavvoFunctionTTHandler>(m_pApp, semantic));
    if (const auto completion
        = boost::dynamic_pointer_cast<SyntaxParser::IACManager>(document->GetComponent(L"IACManager")))
        completion->AddHandler(
            boost::make_shared<CSavvoSemanticACHandler>(m_pComponent->GetItemsCreator(), semantic, m_regions, m_pApp));

    // Unpaired brackets are painted back in the colours of tag text.
    const SyntaxParser::SSynStyle tagText = m_regions.Main(EMain::TagText)->GetStyle();
    document->AddComponent(boost::make_shared<CSavvoCodeValidator>(m_pApp, semantic, std::uint32_t(tagText.nFirst),
                                                                   std::uint32_t(tagText.nSecond)));
    // Like the tooltip and completion managers above, this one is optional; a document without it
    // just goes without the handler.
    const auto highlights = boost::dynamic_pointer_cast<SyntaxParser::IHighlightManager>(
        document->GetComponent(L"IHighlightManager"));
    if (highlights)
        highlights->AddHandler(boost::make_shared<CSavvoHighlightHandler>(semantic));
    document->SetLanguage(GetName());
}

} // namespace Savvo
} // namespace TE
