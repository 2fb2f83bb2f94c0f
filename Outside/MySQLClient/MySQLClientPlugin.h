#pragma once
// The database client ("MySQL Plugin"): it holds the project connection handlers the
// framework plug-ins register, and its "Plug&ins" > "MySQL" > "Connect to Project
// Database" opens the database the first answering handler names.

#include "Interface/Command.h"
#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"
#include "Interface/Signals.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <memory>

namespace TE {
namespace SDK {
class IMenu;
}

namespace SQLClient {

class CProjectDBConnectionManager;
struct SDBConnectionInfo;

class CMySQLClientPlugin final : public SDK::CStorageImpl<SDK::IPlugin>
{
public:
    CMySQLClientPlugin();
    ~CMySQLClientPlugin() override;

    std::wstring GetPluginName() override { return L"MySQL Plugin"; }
    std::wstring GetClassName() override { return L"CMySQLClientPlugin"; }
    void AttachApplication(SDK::IApplication *app) override { m_pApp = app; }
    void InitComponent(SDK::IApplication *app) override;
    QIcon GetIcon() override { return QIcon(); }
    void PostInitComponent(SDK::IApplication *) override {}
    void SaveState() override {}
    void LoadState() override {}
    std::vector<SDK::IPluginActivateHandler *> GetActivateHandlers() override { return {}; }

    // Asks the handlers and opens the database in a worker thread; the outcome reaches
    // the output bar when it is known.
    void ConnectToProjectDatabase();
    bool IsConnecting() const { return m_worker != nullptr; }

private:
    void FillMenu(SDK::IMenu *menu);
    void Post(const QString &line);
    void Finish(const QString &line);
    void ShutDown();

    SDK::IApplication *m_pApp = nullptr;
    boost::shared_ptr<CProjectDBConnectionManager> m_manager;
    // Lives on the GUI thread; the worker's outcome is delivered through it.
    std::unique_ptr<QObject> m_pContext;
    std::unique_ptr<QThread> m_worker;
    boost::signals2::scoped_connection m_fillMenu;
    boost::signals2::scoped_connection m_closing;
};

class CConnectProjectDBCmd final : public SDK::CEmptyCmd
{
public:
    explicit CConnectProjectDBCmd(CMySQLClientPlugin *plugin);
    void Execute(int) override;
    void Update(SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CConnectProjectDBCmd"; }
    std::wstring GetCategory() override { return L"MySQL"; }

private:
    CMySQLClientPlugin *m_pPlugin;
};

} // namespace SQLClient
} // namespace TE
