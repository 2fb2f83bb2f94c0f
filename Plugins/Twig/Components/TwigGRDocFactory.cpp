/*
 * Builds Twig documents on top of what the HTML factory produces and adds the Twig parts to them.
 * Both ways in, creating a document and attaching to an existing one, end in AttachParts followed
 * by SetFactoryName, and that name marks the document as taken. AttachParts passes one region set
 * to the lexer states, the semantic parser and the bracket checks, so they all compare the same
 * table entries.
 */
#include "TwigGRDocFactory.h"

#include "TwigACHandlers.h"
#include "TwigBracketChecks.h"
#include "TwigComponent.h"
#include "TwigKeywordLists.h"
#include "TwigRegions.h"
#include "TwigSemanticParser.h"
#include "TwigStates.h"

#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IGRStructure.h"
#include "Lib/GRBase/IParser.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Twig {

namespace {

const wchar_t kHtmlFactory[] = L"HTMLGRDocFactory";

std::wstring TitleOf(SDK::IDocument *source)
{
    // A null source, or one that is no longer alive, gives an empty title, which passes neither
    // title test.
    return source && source->m_nValid == Base::IBase::Alive ? source->GetTitle() : std::wstring();
}

bool EndsWithTwig(const std::wstring &title)
{
    static const std::wstring end = L".twig";
    // The size test keeps the subtraction from wrapping on titles shorter than five characters.
    // For "page.twig" the comparison starts at 9 - 5 = 4 and matches.
    return title.size() >= end.size() && title.compare(title.size() - end.size(), end.size(), end) == 0;
}

} // namespace

CTwigGRDocFactory::CTwigGRDocFactory(SDK::IApplication *app, CTwigRegionSet &regions, CTwigComponent *component)
    : m_pApp(app)
    , m_regions(regions)
    , m_pComponent(component)
{}

bool CTwigGRDocFactory::IsMyDocument(SDK::IDocument *document)
{
    return EndsWithTwig(TitleOf(document));
}

bool CTwigGRDocFactory::CreateDocument(const SyntaxParser::GRDocumentPtr &document, SDK::IDocument *source, int create)
{
    // A non-zero create skips the title test, so a caller can ask for a Twig document under any
    // title.
    if (!document || (!create && !EndsWithTwig(TitleOf(source))))
        return false;
    SyntaxParser::GRFactoryPtr html
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent")
              ->GetDocManager()
              ->FindFactory(kHtmlFactory);
    if (!html || !html->CreateDocument(document, source, 1))
        return false;
    AttachParts(document);
    document->SetFactoryName(Name());
    return true;
}

void CTwigGRDocFactory::AttachToDocument(const SyntaxParser::GRDocumentPtr &document, SDK::IDocument *source, int)
{
    // A document that already bears this factory's name is passed over, so its parts are not added
    // a second time.
    if (!document || document->GetFactoryName() == Name())
        return;
    if (TitleOf(source).find(L".twig") == std::wstring::npos)
        return;
    AttachParts(document);
    document->SetFactoryName(Name());
}

void CTwigGRDocFactory::AttachParts(const SyntaxParser::GRDocumentPtr &document)
{
    const boost::shared_ptr<SyntaxParser::IParser> parser
        = boost::dynamic_pointer_cast<SyntaxParser::IParser>(document->GetComponent(L"IParser"));
    if (!parser)
        return;
    auto *states = new CTwigStatesSystem(m_regions, CTwigKeywordLists::DefaultPath(m_pApp));
    // The new states system takes over the parser's region maker before it is installed, so it is
    // complete when the parser gets it.
    states->SetRegionMaker(parser->GetRegionMaker());
    parser->SetStatesSystem(states);

    auto semantic = boost::make_shared<CTwigSemanticParser>(m_regions);
    // The reader is set before the parser can call the handler: Begin needs it to look at the
    // characters around an edit.
    semantic->SetReader(document->GetReader());
    semantic->AttachTo(parser);
    semantic->InitComponent(document.get());

    // Inside Twig code the language is "Twig": the keeper knows it and its code area.
    if (SyntaxParser::ILanguageKeeper *languages = document->GetLanguageRanges()) {
        languages->RegisterLanguage(L"Twig");
        // The published area is a member of the semantic parser, so this pointer is good only as
        // long as that object lives.
        languages->PublishCodeArea(L"Twig", semantic->GetCodeArea());
    }
    PluginLib::SBracketTraits brackets;
    brackets.language = L"Twig";
    brackets.parserName = L"TwigBracketParser";
    brackets.validatorName = L"CTwigCodeValidator";
    brackets.highlightMatchedOnly = false;
    // Brackets are told apart by table entry. Their region name would not do, as plain Twig text
    // shares it.
    PluginLib::InstallBracketChecks(m_pApp, document.get(), brackets, {m_regions.At(ETwig::BracketOpen)},
                                    {m_regions.At(ETwig::BracketClose)},
                                    boost::make_shared<CTwigCodeValidator>(m_pApp),
                                    boost::make_shared<CTwigHighlightHandler>(document.get()));
    // Makes the semantic parser reachable by its component name, which is how the help source
    // finds it.
    document->AddComponent(semantic);

    if (const auto completion
        = boost::dynamic_pointer_cast<SyntaxParser::IACManager>(document->GetComponent(L"IACManager")))
        completion->AddHandler(boost::make_shared<CTwigSemanticACHandler>(
            m_pComponent ? m_pComponent->GetTemplateVars() : nullptr,
            m_pComponent ? m_pComponent->GetKeywordLists() : nullptr, semantic, m_pApp, m_pComponent));
}

} // namespace Twig
} // namespace TE
