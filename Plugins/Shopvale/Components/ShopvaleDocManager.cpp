/*
 * Recognises a store by its folder, signals when one opens or closes, and gives each suitable
 * document a completion and a tooltip handler. Both handlers read the one API data object held by
 * the manager, so they must let go of it when sigGoing is emitted.
 */
#include "ShopvaleDocManager.h"

#include "ShopvaleTTHandler.h"

#include <QFileInfo>
#include <QString>

#include <boost/make_shared.hpp>

namespace TE {
namespace Shopvale {

CShopvaleDocManager::CShopvaleDocManager(SDK::IApplication *app, const QIcon &icon)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::EveryPhpPart, L"CShopvaleDocManager")
{
    // The getter is filled when the base runs this closure, which is why GetItemsGetter calls
    // EnsureData first.
    AddData([this, app, icon] { m_getter.Load(app, icon); });
}

CShopvaleDocManager::~CShopvaleDocManager()
{
    // Emitted in the destructor's body because m_getter, which the handlers point to, is still
    // alive here.
    sigGoing();
}

bool CShopvaleDocManager::IsShopvaleStore(const std::wstring &folder)
{
    if (folder.empty())
        return false;
    const QString root = QString::fromStdWString(folder);
    // One entry is enough: for "C:/shop" an existing "C:/shop/bin/shopvale" makes it a store.
    for (const char *below : {"/app/code/Shopvale", "/bin/shopvale", "/lib/internal/Shopvale"}) {
        if (QFileInfo::exists(root + QLatin1String(below)))
            return true;
    }
    return false;
}

void CShopvaleDocManager::OnProjectOpened(Portfolio::IPortfolio *project)
{
    CFrameworkDocManager::OnProjectOpened(project);
    if (IsProject())
        sigProjectDetected();
}

void CShopvaleDocManager::OnProjectClosed(Portfolio::IPortfolio *project)
{
    // The signal goes out before the base handles the closing, the reverse of the opening, so
    // IsProject() still answers for the store being closed.
    if (IsProject())
        sigProjectClosed();
    CFrameworkDocManager::OnProjectClosed(project);
}

void CShopvaleDocManager::Equip(const SyntaxParser::GRDocumentPtr &document,
                                const SyntaxParser::SemanticParserPtr &)
{
    // Documents without a view (private copies, project files read for others) get none.
    if (!document || !document->HasEditor())
        return;
    auto completion = boost::make_shared<CShopvaleACHandler>();
    completion->Init(GetApp(), document.get(), &m_getter, this);
    AddCompletionHandler(document, completion);
    AddToolTipHandler(
        document,
        boost::make_shared<CShopvaleTTHandler>(GetApp(), document.get(), &m_getter, this));
}

} // namespace Shopvale
} // namespace TE
