/*
 * Attaches Tortel support to parsed PHP documents. The constructor hands the application to the
 * shared parts and registers .ctp as a PHP file type. Equip then gives a document its region
 * parser and completion handlers, which hold pointers to this manager's item factory and its
 * behaviour and helper lists. Reset empties those lists in place, so the pointers stay usable.
 */
#include "CakeDocManager.h"

#include "CakeComponentsACHandler.h"
#include "CakeComponentsGR.h"
#include "CakeViewHelpersACHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "PluginLib/ExtensionFileType.h"

#include <QFileInfo>
#include <QString>

#include <boost/make_shared.hpp>

namespace TE {
namespace Tortel {

namespace {

// Equip looks up this name to see whether a document already has its handlers, and ComponentNames
// reports it, so it has to be the name the region parser goes by.
const wchar_t kRegionParser[] = L"CCakeComponentsGR";

} // namespace

CCakeDocManager::CCakeDocManager(SDK::IApplication *app, SDK::IPlugin *component)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::EveryPhpPart, L"CCakeDocManager")
{
    m_items.Init(app, component);
    // The condition is evaluated when called, not here, so it follows later project changes and
    // edition switches.
    m_csManager.Init(app, &m_behaviors, &m_helpers, [this] { return IsProject() || IsEnabled(); });
    m_navigation.Init(app);
    // View templates open, parse and index as PHP.
    if (SDK::IDocManager *documents = app->GetDocManager())
        documents->RegisterFileType(new PluginLib::CExtensionFileType(L"PHP", L"Tortel views (*.ctp)", {L"ctp"}));
}

bool CCakeDocManager::IsTortelApplication(const std::wstring &folder)
{
    // Without this test an empty folder would probe "/cake" at the root of the file system.
    if (folder.empty())
        return false;
    const QString root = QString::fromStdWString(folder);
    for (const char *below : {"/cake", "/lib/cake", "/vendor/tortel"}) {
        // A plain file named "cake" does not count.
        if (QFileInfo(root + QLatin1String(below)).isDir())
            return true;
    }
    return false;
}

void CCakeDocManager::Equip(const SyntaxParser::GRDocumentPtr &document, const SyntaxParser::SemanticParserPtr &)
{
    if (!document->GetComponents(kRegionParser).empty())
        return;
    SyntaxParser::IRegionKinds *kinds = GetRegionKinds();
    const auto regions = boost::make_shared<CCakeComponentsGR>(kinds, &m_behaviors, &m_helpers);
    AddRegionHandler(document, regions);
    // A document the handlers cannot serve keeps the region parser only.
    try {
        AddCompletionHandler(document, boost::make_shared<CCakeComponentsACHandler>(
                                           regions, &m_items, &m_behaviors, document.get(), kinds, GetApp()));
        if (document->GetPathName().find(L".ctp") != std::wstring::npos)
            AddCompletionHandler(document,
                                 boost::make_shared<CCakeViewHelpersACHandler>(&m_items, &m_helpers, document.get(),
                                                                               GetApp()));
    } catch (const Base::CException &) {
    }
}

std::vector<std::wstring> CCakeDocManager::ComponentNames() const
{
    return {kRegionParser};
}

std::vector<std::wstring> CCakeDocManager::CompletionHandlerNames() const
{
    return {L"CCakeViewHelpersACHandler", L"CCakeComponentsACHandler"};
}

void CCakeDocManager::Reset()
{
    // Cleared rather than replaced, because handlers keep the addresses of both lists.
    m_behaviors.Clear();
    m_helpers.Clear();
}

} // namespace Tortel
} // namespace TE
