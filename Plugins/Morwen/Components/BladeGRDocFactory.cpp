/*
 * Turns PHP documents into Blade documents. CreateDocument has the PHP factory build first and
 * then calls Install, while AttachToDocument calls Install on a document that is already built;
 * both skip the title test when create is set. CreateEmbeddedParser goes its own way and adds only
 * a parser with Blade states. The region set is held by reference and must outlive the factory.
 */
#include "BladeGRDocFactory.h"

#include "BladeCodeValidator.h"
#include "BladeHighlightHandler.h"
#include "BladeRegions.h"
#include "BladeSemanticParser.h"
#include "BladeStatesSystem.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IGRStructure.h"
#include "Lib/GRBase/IParser.h"
#include "PluginLib/Language/BracketChecks.h"
#include "PluginLib/Language/LanguageDocFactory.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Morwen {

namespace {

const wchar_t kPhpFactory[] = L"PHPGRDocFactory";

// A null document or one no longer alive gives an empty title, which never counts as Blade.
std::wstring TitleOf(SDK::IDocument *source)
{
    return source && source->m_nValid == Base::IBase::Alive ? source->GetTitle() : std::wstring();
}

} // namespace

CBladeGRDocFactory::CBladeGRDocFactory(SDK::IApplication *app,
                                       CBladeRegionSet &regions,
                                       SyntaxParser::IParserMaker *maker)
    : m_pApp(app)
    , m_regions(regions)
    , m_pMaker(maker)
{}

bool CBladeGRDocFactory::IsBladeTitle(const std::wstring &title)
{
    // The text may stand anywhere in the title: "a.blade.php.bak" matches, "a.Blade.php" does not.
    return title.find(L".blade.php") != std::wstring::npos;
}

bool CBladeGRDocFactory::IsMyDocument(SDK::IDocument *document)
{
    return IsBladeTitle(TitleOf(document));
}

bool CBladeGRDocFactory::CreateDocument(const SyntaxParser::GRDocumentPtr &document,
                                        SDK::IDocument *source,
                                        int create)
{
    if (!document || (!create && !IsBladeTitle(TitleOf(source))))
        return false;
    // Has to succeed before Install, which works on the parser that the PHP factory put into the
    // document.
    if (!PluginLib::BuildWithHostFactory(m_pApp, kPhpFactory, document, source))
        return false;
    Install(document);
    return true;
}

void CBladeGRDocFactory::AttachToDocument(const SyntaxParser::GRDocumentPtr &document,
                                          SDK::IDocument *source,
                                          int create)
{
    if (document && (create || IsBladeTitle(TitleOf(source))))
        Install(document);
}

bool CBladeGRDocFactory::CreateEmbeddedParser(SyntaxParser::GRDocumentStorage *storage,
                                              const boost::shared_ptr<SyntaxParser::IReader> &reader,
                                              const std::wstring &language)
{
    if (!storage || !m_pMaker || language != Name())
        return false;
    PluginLib::AddEmbeddedParser(storage, reader, m_pMaker, new CBladeStatesSystem(m_regions, m_pApp));
    return true;
}

// The semantic parser serves as the mark of a finished installation, so Install must go on adding
// it.
bool CBladeGRDocFactory::IsBuilt(const SyntaxParser::GRDocumentPtr &document)
{
    return document && !document->GetComponents(CBladeSemanticParser::Name()).empty();
}

void CBladeGRDocFactory::Install(const SyntaxParser::GRDocumentPtr &document)
{
    // A second call only sets the language again; repeating the rest would add the brackets and
    // handlers twice.
    if (IsBuilt(document)) {
        document->SetLanguage(Name());
        return;
    }
    // The component is found by name and then cast; if either step yields nothing, the document is
    // left as it was.
    const boost::shared_ptr<SyntaxParser::IParser> parser
        = boost::dynamic_pointer_cast<SyntaxParser::IParser>(document->GetComponent(L"IParser"));
    if (!parser)
        return;
    auto *states = new CBladeStatesSystem(m_regions, m_pApp);
    // The Blade states take over the region maker of the document's own parser before they are
    // handed to that parser.
    states->SetRegionMaker(parser->GetRegionMaker());
    parser->SetStatesSystem(states);

    if (SyntaxParser::ILanguageKeeper *keeper = document->GetLanguageKeeper())
        keeper->AddLanguage(Name());
    PluginLib::SBracketTraits traits;
    traits.language = Name();
    traits.parserName = L"BladeBracketParser";
    traits.validatorName = CBladeCodeValidator::Name();
    // A bracket without its partner is highlighted alone.
    traits.highlightMatchedOnly = false;
    // Openers and closers are listed in the same order, plain brackets first and directive
    // brackets second; keep the two lists in step.
    PluginLib::InstallBracketChecks(m_pApp, document.get(), traits,
                                    {m_regions.At(EBlade::OpenBracket), m_regions.At(EBlade::DirectiveOpen)},
                                    {m_regions.At(EBlade::CloseBracket), m_regions.At(EBlade::DirectiveClose)},
                                    boost::make_shared<CBladeCodeValidator>(m_pApp),
                                    boost::make_shared<CBladeHighlightHandler>(document.get()));
    document->AddComponent(boost::make_shared<CBladeSemanticParser>(m_regions));
    document->SetLanguage(Name());
}

} // namespace Morwen
} // namespace TE
