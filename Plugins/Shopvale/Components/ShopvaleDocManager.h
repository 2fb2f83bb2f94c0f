#pragma once
// Equips the PHP parts of the parsed documents of a Shopvale store (a folder holding
// app/code/Shopvale, bin/shopvale or lib/internal/Shopvale, each a file or a folder), or
// of every document while the plug-in is on: each PHP part of a document with a view gets
// the API completion and the API tooltips. It owns the API data both read, and tells of
// a store being opened and closed.

#include "ShopvaleACItems.h"

#include "Interface/Signals.h"
#include "PluginLib/Framework/FrameworkDocManager.h"

#include <QIcon>

namespace TE {
namespace Shopvale {

class CShopvaleDocManager : public PluginLib::CFrameworkDocManager
{
public:
    // Reads the API data below the application folder; the items show the icon.
    CShopvaleDocManager(SDK::IApplication *app, const QIcon &icon);
    ~CShopvaleDocManager() override;

    // Whether the first of the three entries that exists below folder exists at all.
    static bool IsShopvaleStore(const std::wstring &folder);

    // While the plug-in is on; the handlers offer nothing otherwise.
    bool IsActive() const { return IsEnabled(); }
    const CShopvaleACItemsGetter &GetItemsGetter() const
    {
        EnsureData();
        return m_getter;
    }

    void OnProjectOpened(Portfolio::IPortfolio *project) override;
    void OnProjectClosed(Portfolio::IPortfolio *project) override;

    // An opened project is a store.
    SDK::Signal<void()> sigProjectDetected;
    // The store that was open is closed.
    SDK::Signal<void()> sigProjectClosed;
    // The manager is going: the handlers left in documents forget it.
    SDK::Signal<void()> sigGoing;

protected:
    bool IsFrameworkProject(const std::wstring &folder) override { return IsShopvaleStore(folder); }
    // A part of a document with a view: one completion handler, one tooltip handler.
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
    std::vector<std::wstring> CompletionHandlerNames() const override
    {
        return {L"CShopvaleACHandler"};
    }
    std::vector<std::wstring> ToolTipHandlerNames() const override
    {
        return {L"CShopvaleTTHandler"};
    }

private:
    CShopvaleACItemsGetter m_getter;
};

} // namespace Shopvale
} // namespace TE
