/*
 * Turns an HTML document into a Volt one, either when asked to create it or when a finished
 * document is offered. Both ways end in the same build step, which puts a Volt states system into
 * the document's existing parser and then adds the language, the bracket checks and the semantic
 * parser. The build needs a parser in the document, so on creation the HTML factory has to run
 * first.
 */
#include "VoltGRDocFactory.h"

#include "VoltCodeValidator.h"
#include "VoltFileType.h"
#include "VoltHighlightHandler.h"
#include "VoltRegions.h"
#include "VoltSemanticParser.h"
#include "VoltStatesSystem.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IGRStructure.h"
#include "Lib/GRBase/IParser.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Raptel {

using namespace SyntaxParser;

namespace {

const wchar_t kHtmlFactory[] = L"HTMLGRDocFactory";

} // namespace

CVoltGRDocFactory::CVoltGRDocFactory(SDK::IApplication *app,
                                     CVoltRegionSet &regions,
                                     IParserMaker *maker)
    : CLanguageDocFactory(
        app, regions, maker, std::make_unique<CVoltFileType>(L"raptel"), Name(), std::wstring())
    , m_voltRegions(regions)
{}

CStatesSystemBase *CVoltGRDocFactory::NewStatesSystem()
{
    return new CVoltStatesSystem(m_voltRegions, App());
}

bool CVoltGRDocFactory::CreateDocument(const GRDocumentPtr &document,
                                       SDK::IDocument *source,
                                       int create)
{
    if (!create || !document)
        return false;
    GRFactoryPtr html = SDK::QueryComponent<IParserComponent>(App(), L"IParserComponent")
                            ->GetDocManager()
                            ->FindFactory(kHtmlFactory);
    if (!html || !html->CreateDocument(document, source, 1))
        return false;
    Build(document);
    return true;
}

void CVoltGRDocFactory::AttachToDocument(const GRDocumentPtr &document, SDK::IDocument *source, int)
{
    if (!document || !source || source->m_nValid != Base::IBase::Alive)
        return;
    // The title is searched, not just its end, so "a.volt.bak" matches too, while "a.VOLT" does
    // not.
    if (source->GetTitle().find(L".volt") == std::wstring::npos)
        return;
    Build(document);
}

bool CVoltGRDocFactory::IsBuilt(const GRDocumentPtr &document)
{
    // Build adds the semantic parser after the other pieces, so finding it means that the build
    // got through.
    return document && !document->GetComponents(L"CVoltSemanticParser").empty();
}

void CVoltGRDocFactory::Build(const GRDocumentPtr &document)
{
    // Offered again (a document is offered to every factory after it was built): one set
    // of pieces per document.
    if (IsBuilt(document)) {
        document->SetLanguage(GetName());
        return;
    }
    const boost::shared_ptr<IParser> parser
        = boost::dynamic_pointer_cast<IParser>(document->GetComponent(L"IParser"));
    // Nothing has been added at this point, so IsBuilt stays false and a later offer can try
    // again.
    if (!parser)
        return;
    auto *states = new CVoltStatesSystem(m_voltRegions, App());
    // The Volt states close their regions through a region maker. They get the one the parser
    // already uses, before the parser takes the states over.
    states->SetRegionMaker(parser->GetRegionMaker());
    parser->SetStatesSystem(states);

    if (ILanguageKeeper *keeper = document->GetLanguageKeeper())
        keeper->AddLanguage(Name());
    PluginLib::SBracketTraits traits;
    traits.language = Name();
    traits.parserName = L"VoltBracketParser";
    traits.validatorName = L"CVoltCodeValidator";
    // The Volt states give round, square and curly brackets the same two region kinds, so one
    // opening and one closing entry cover them all.
    PluginLib::InstallBracketChecks(App(),
                                    document.get(),
                                    traits,
                                    {m_voltRegions.At(EVolt::VoltOpenBracket)},
                                    {m_voltRegions.At(EVolt::VoltCloseBracket)},
                                    boost::make_shared<CVoltCodeValidator>(App()),
                                    boost::make_shared<CVoltHighlightHandler>(document.get()));
    document->AddComponent(boost::make_shared<CVoltSemanticParser>(m_voltRegions));
    document->SetLanguage(GetName());
}

} // namespace Raptel
} // namespace TE
