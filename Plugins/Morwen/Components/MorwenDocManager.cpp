/*
 * Equips documents by two separate routes. Blade templates arrive through this class's own
 * connection to the document-created signal, PHP documents through the base class by way of
 * TakesDocument and Equip. Both routes hand the same facade store to their completion handlers.
 * The name lists at the end hold the scanner and the PHP handler but not the Blade one, which is
 * why that one survives switching off.
 */
#include "MorwenDocManager.h"

#include "BladeGRDocFactory.h"
#include "MorwenACHandlers.h"
#include "MorwenSemanticParser.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <QFileInfo>

namespace TE {
namespace Morwen {

using SyntaxParser::GRDocumentPtr;

namespace {

// Either sign is enough. The document is dereferenced at once, so callers test it for null first.
bool IsBlade(const GRDocumentPtr &document)
{
    return document->GetLanguage() == CBladeGRDocFactory::Name()
           || CBladeGRDocFactory::IsBuilt(document);
}

} // namespace

CMorwenDocManager::CMorwenDocManager(SDK::IApplication *app,
                                     SMorwenFacadeStore *store,
                                     const std::vector<std::wstring> *keywords,
                                     SDK::IPlugin *component)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::PluginTest, L"CMorwenDocManager")
    , m_pStore(store)
    , m_pKeywords(keywords)
    , m_pComponent(component)
{
    // Connected in the constructor and not on activation, so templates are served while the
    // plug-in is off.
    if (SyntaxParser::IGRDocManager *documents
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
              ->GetDocManager())
        m_blade = documents->sigDocumentCreated.connect([this](const GRDocumentPtr &document) {
            // An exception leaving this slot would keep the signal's later slots from running.
            try {
                OnBladeDocument(document);
            } catch (...) {
                // A document without the parts a handler needs goes without it.
            }
        });
}

bool CMorwenDocManager::IsMorwenProject(const std::wstring &folder)
{
    // Without the first test an empty folder would look for "/vendor/morwen" at the root of the
    // file system.
    return !folder.empty()
           && QFileInfo::exists(QString::fromStdWString(folder + L"/vendor/morwen"));
}

void CMorwenDocManager::OnProjectOpened(Portfolio::IPortfolio *project)
{
    // The base class goes first, because IsProject can answer for this project only after the base
    // has examined it.
    CFrameworkDocManager::OnProjectOpened(project);
    if (IsProject())
        sigMorwenProjectOpened();
}

void CMorwenDocManager::OnProjectClosed(Portfolio::IPortfolio *project)
{
    // Asked before the base call, which ends the project; afterwards the answer could no longer
    // tell whether a Morwen project was closed.
    const bool morwen = IsProject();
    CFrameworkDocManager::OnProjectClosed(project);
    if (morwen)
        sigMorwenProjectClosed();
}

bool CMorwenDocManager::TakesDocument(const GRDocumentPtr &document) const
{
    if (!document || IsBlade(document))
        return false;
    // One PHP part is enough, and null parts are skipped.
    for (const SyntaxParser::SemanticParserPtr &part : document->GetLanguageParts()) {
        if (part && part->GetLanguage() == L"PHP")
            return true;
    }
    return false;
}

void CMorwenDocManager::OnBladeDocument(const GRDocumentPtr &document)
{
    if (!document || !document->GetDocument())
        return;
    if (!IsBlade(document))
        return;
    SyntaxParser::IACManager *manager = nullptr;
    for (const auto &component : document->GetComponents(L"IACManager")) {
        if ((manager = dynamic_cast<SyntaxParser::IACManager *>(component.get())))
            break;
    }
    if (!manager)
        return;
    // A document announced twice keeps its first handler; a second one would offer the same items
    // again.
    for (const SyntaxParser::ACHandlerPtr &handler : manager->GetHandlers()) {
        if (handler && handler->GetName() == CBladeACHandler::Name())
            return;
    }
    // Placed after the early returns, so a document that gets no handler does not force the
    // keyword file to be read.
    EnsureData();
    manager->AddHandler(boost::make_shared<CBladeACHandler>(
        GetApp(), document.get(), m_pKeywords, m_pStore, m_pComponent));
}

void CMorwenDocManager::Equip(const GRDocumentPtr &document,
                              const SyntaxParser::SemanticParserPtr &)
{
    auto parser = boost::make_shared<CMorwenSemanticParser>(GetRegionKinds(), m_pStore);
    // Completion needs an editor's document, while the scanner below is added without one too,
    // since bindings may stand in files that are not open.
    if (document->GetDocument())
        AddCompletionHandler(
            document, boost::make_shared<CMorwenACHandler>(GetApp(), m_pStore, document.get()));
    AddRegionHandler(document, parser);
}

std::vector<std::wstring> CMorwenDocManager::ComponentNames() const
{
    // This name and the one below must match what Equip adds; a part not named would stay in the
    // documents after switching off.
    return {CMorwenSemanticParser::Name()};
}

std::vector<std::wstring> CMorwenDocManager::CompletionHandlerNames() const
{
    return {CMorwenACHandler::Name()};
}

} // namespace Morwen
} // namespace TE
