/*
 * Assembles the chain that parses a document: a reader over the source, a parser over the reader
 * and a colouriser over the parser. CreateDocument builds the full chain, while
 * CreateEmbeddedParser is given a reader and leaves the rest to AddEmbeddedParser, which adds no
 * colouriser. Derived classes supply the language through NewStatesSystem, called anew for each
 * parser. BuildWithHostFactory turns to another factory, found by name.
 */
#include "Language/LanguageDocFactory.h"

#include "ComponentQuery.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/Colorizer.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/reader.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

namespace TE {
namespace PluginLib {

using namespace SyntaxParser;

namespace {

// The parser as a component of the parsed document.
GRDocumentStorage::ComponentPtr AsComponent(const boost::shared_ptr<IParser> &parser)
{
    // The cast gives null for a parser class that is not also a document component, so the parsers
    // a maker returns have to implement both interfaces.
    return boost::dynamic_pointer_cast<SDK::IComponent1<IGRDocument>>(parser);
}

} // namespace

CLanguageDocFactory::CLanguageDocFactory(SDK::IApplication *app,
                                         CRegionSet &regions,
                                         IParserMaker *maker,
                                         std::unique_ptr<CLanguageFileType> fileType,
                                         std::wstring name,
                                         std::wstring baseName)
    : m_pApp(app)
    , m_regions(regions)
    , m_pFileType(std::move(fileType))
    , m_pMaker(maker)
    , m_sName(std::move(name))
    , m_sBaseName(std::move(baseName))
{}

CLanguageDocFactory::~CLanguageDocFactory() = default;

bool CLanguageDocFactory::IsMyDocument(SDK::IDocument *document)
{
    // A missing or dead document is answered with false here, where
    // CLanguageFileType::IsDocumentOfType throws.
    if (!document || document->m_nValid != Base::IBase::Alive)
        return false;
    return m_pFileType->IsFileOfType(document->GetTitle());
}

bool CLanguageDocFactory::CreateDocument(const GRDocumentPtr &document, SDK::IDocument *source, int create)
{
    if (!document || !m_pMaker)
        return false;
    // Refusal comes before AddDocument, so a source of another type leaves the document manager
    // untouched. A nonzero create skips the title test.
    if (!create && !IsMyDocument(source))
        return false;
    SDK::QueryComponent<IParserComponent>(m_pApp, L"IParserComponent")->GetDocManager()->AddDocument(document);
    boost::shared_ptr<IReader> reader = m_pMaker->CreateReader(source);
    boost::shared_ptr<IParser> parser = m_pMaker->CreateParser(reader, NewStatesSystem());
    auto colorizer = boost::make_shared<CColorizer>(parser, dynamic_cast<SDK::IStandartDocument *>(source));
    document->AddComponent(reader);
    document->AddComponent(AsComponent(parser));
    document->AddComponent(colorizer);
    document->SetLanguage(GetName());
    return true;
}

bool CLanguageDocFactory::CreateEmbeddedParser(GRDocumentStorage *storage,
                                               const boost::shared_ptr<IReader> &reader,
                                               const std::wstring &language)
{
    // Tested before NewStatesSystem runs, because the new states system is a raw pointer that has
    // no owner until a parser takes it over.
    if (!storage || !m_pMaker || language != m_sName)
        return false;
    AddEmbeddedParser(storage, reader, m_pMaker, NewStatesSystem());
    return true;
}

bool BuildWithHostFactory(SDK::IApplication *app,
                          const std::wstring &hostFactory,
                          const GRDocumentPtr &document,
                          SDK::IDocument *source)
{
    GRFactoryPtr host
        = SDK::QueryComponent<IParserComponent>(app, L"IParserComponent")->GetDocManager()->FindFactory(hostFactory);
    // The 1 asks the host to build whatever the source's title is; without a host the call is
    // skipped and the answer is false.
    return host && host->CreateDocument(document, source, 1);
}

void AddEmbeddedParser(GRDocumentStorage *storage,
                       const boost::shared_ptr<IReader> &reader,
                       IParserMaker *maker,
                       CStatesSystemBase *states)
{
    // The maker is used without a test, so callers check it first, as CreateEmbeddedParser does.
    boost::shared_ptr<IParser> parser = maker->CreateParser(reader, states);
    storage->AddComponent(reader);
    storage->AddComponent(AsComponent(parser));
}

} // namespace PluginLib
} // namespace TE
