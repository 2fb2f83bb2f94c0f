// A framework plug-in stand-in for the client's tests: at post-initialisation it
// registers a database-connection handler that reads a JSON settings file named by the
// environment variable TESSEL_DBTEST_<key>. The file's keys: "user", "password",
// "host", "port", "socket", "db"; "answer": false makes the read answer false, "throw"
// makes it throw that text. A missing file answers false.

#include "PluginLib/DBConnectionHandler.h"

#include "App/tests/StubPlugin.h"
#include "Lib/Trace.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

class CTestDBHandler final : public TE::PluginLib::CDBConnectionHandler
{
public:
    explicit CTestDBHandler(TE::SDK::IApplication *app)
        : CDBConnectionHandler(app)
    {
        TE::Base::Trace(QStringLiteral("DB test handler %1 created").arg(QLatin1String(DBTEST_KEY)));
    }

    ~CTestDBHandler() override
    {
        TE::Base::Trace(QStringLiteral("DB test handler %1 destroyed").arg(QLatin1String(DBTEST_KEY)));
    }

    bool ReadConnection() override
    {
        QFile file(qEnvironmentVariable("TESSEL_DBTEST_" DBTEST_KEY));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
        if (settings.contains(QStringLiteral("throw")))
            throw std::runtime_error(settings.value(QStringLiteral("throw")).toString().toStdString());
        if (!settings.value(QStringLiteral("answer")).toBool(true))
            return false;
        const auto text = [&settings](const char *key) {
            return settings.value(QLatin1String(key)).toString().toStdWString();
        };
        m_sUserName = text("user");
        m_sPassword = text("password");
        m_sHost = text("host");
        m_sPort = text("port");
        m_sDBName = text("db");
        m_sSocket = text("socket");
        return true;
    }

    TE::SQLClient::SDBConnectionInfo GetConnection() override
    {
        TE::SQLClient::SDBConnectionInfo info = CDBConnectionHandler::GetConnection();
        info.sSocket = m_sSocket;
        return info;
    }

private:
    std::wstring m_sSocket;
};

class CDBTestPlugin final : public CStubPlugin
{
public:
    CDBTestPlugin()
        : CStubPlugin(DBTEST_NAME)
    {}
    void PostInitComponent(TE::SDK::IApplication *app) override
    {
        TE::PluginLib::RegisterDBConnectionHandler<CTestDBHandler>(app);
    }
};

CDBTestPlugin g_plugin;

} // namespace

TESSEL_PLUGIN_ENTRY(&g_plugin)
