#pragma once
// The snippets component ("ISMComponent"): the snippet storage, snippet insertion with
// fields, "&Tools" > "Code snippets" with "Expand snippet" and "Edit snippets", the
// "Snippets/Templates" preferences page and a completion handler per parsed document.

#include "Clipvault/SMPlaceholderManager.h"
#include "Clipvault/SMTemplatesKeeper.h"
#include "Interface/SDKImpl.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <QIcon>
#include <QObject>

#include <memory>

namespace TE {
namespace SDK {
class IMenu;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace Clipvault {

class CSnippetsTab;

class CSMComponent : public SDK::IComponent1<SDK::IApplication>
{
public:
    CSMComponent();
    CSMComponent(const CSMComponent &other);
    CSMComponent &operator=(const CSMComponent &other);
    ~CSMComponent() override;

    std::wstring GetComponentName() override { return L"ISMComponent"; }
    void InitComponent(SDK::IApplication *app) override;
    void OnFillMainFrameLiteMenu(SDK::IMenu *menu);
    void OnGRDocCreated(const boost::shared_ptr<SyntaxParser::IGRDocument> &document);

    CSMTemplatesKeeper *GetStorage() { return &m_storage; }
    CSMPlaceholderManager *GetPlaceholderManager() { return &m_placeholders; }

private:
    SDK::IApplication *m_pApp = nullptr;
    CSMTemplatesKeeper m_storage;
    CSMPlaceholderManager m_placeholders;
    QIcon m_icon;
    CSnippetsTab *m_pTab = nullptr;
    boost::signals2::scoped_connection m_menuConnection;
    boost::signals2::scoped_connection m_docConnection;
    boost::signals2::scoped_connection m_startConnection;
    // The context of notices posted for later; they go with the component.
    std::shared_ptr<QObject> m_pNotices = std::make_shared<QObject>();
};

class CSMExpandCmd : public SDK::CEmptyCmd
{
public:
    CSMExpandCmd(SDK::IApplication *app, CSMPlaceholderManager *manager);
    std::wstring GetName() override { return L"CSMExpandCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;

private:
    SDK::IApplication *m_pApp;
    CSMPlaceholderManager *m_pManager;
};

class CSMEditSnippetCmd : public SDK::CEmptyCmd
{
public:
    CSMEditSnippetCmd(SDK::IApplication *app, CSMTemplatesKeeper *storage);
    std::wstring GetName() override { return L"CSMEditSnippetCmd"; }
    void Execute(int) override;

private:
    SDK::IApplication *m_pApp;
    CSMTemplatesKeeper *m_pStorage;
};

} // namespace Clipvault
} // namespace TE
