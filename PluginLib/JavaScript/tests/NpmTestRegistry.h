#pragma once
// The real npm and npx kept off the network: the packages of tests/fixtures/npm packed
// by npm itself, tests/fixtures/npm/registry.py serving them on a free 127.0.0.1 port,
// and the environment that points npm at it with its cache, global prefix, user
// configuration (an empty file) and HOME in a temporary folder. The packages' programs
// log how they were started, one JSON line each, to $TESSEL_FAKE_TOOL_LOG.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#ifndef TESSEL_NPM_FIXTURES
#error "TESSEL_NPM_FIXTURES names tests/fixtures/npm"
#endif

namespace NpmTest {

class CNpmTestRegistry
{
public:
    ~CNpmTestRegistry() { Stop(); }

    // False, with Error(), when npm, python3 or the registry fail.
    bool Start()
    {
        if (!m_dir.isValid())
            return Fail(QStringLiteral("no temporary folder"));
        for (const char *tool : {"npm", "npx", "node", "python3"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                return Fail(QStringLiteral("no %1 on PATH").arg(QLatin1String(tool)));
        }
        for (const char *folder : {"cache", "g", "home", "packs", "registry"})
            QDir().mkpath(Path(QLatin1String(folder)));
        QFile config(Path(QStringLiteral("npmrc")));
        if (!config.open(QIODevice::WriteOnly))
            return Fail(QStringLiteral("no npmrc"));
        config.close();

        const QString fixtures = QStringLiteral(TESSEL_NPM_FIXTURES);
        QProcess pack;
        pack.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment(), false));
        pack.setWorkingDirectory(Path(QStringLiteral("packs")));
        pack.setProcessChannelMode(QProcess::MergedChannels);
        pack.start(QStringLiteral("npm"),
                   {QStringLiteral("pack"),
                    fixtures + QStringLiteral("/create-react-app"),
                    fixtures + QStringLiteral("/ember-cli"),
                    fixtures + QStringLiteral("/angular-cli"),
                    QStringLiteral("--pack-destination"),
                    Path(QStringLiteral("packs"))});
        if (!pack.waitForFinished(120000) || pack.exitCode() != 0)
            return Fail(QStringLiteral("npm pack: ") + QString::fromLocal8Bit(pack.readAll()));
        QStringList arguments{fixtures + QStringLiteral("/registry.py"),
                              QStringLiteral("0"),
                              Path(QStringLiteral("registry"))};
        for (const QString &tgz :
             QDir(Path(QStringLiteral("packs"))).entryList({QStringLiteral("*.tgz")}))
            arguments << Path(QStringLiteral("packs/") + tgz);
        if (arguments.size() != 6)
            return Fail(QStringLiteral("npm pack made %1 packages").arg(arguments.size() - 3));
        m_server = std::make_unique<QProcess>();
        m_server->start(QStringLiteral("python3"), arguments);
        if (!m_server->waitForStarted(30000))
            return Fail(QStringLiteral("the registry did not start"));
        while (!m_server->canReadLine()) {
            if (!m_server->waitForReadyRead(30000))
                return Fail(QStringLiteral("the registry did not listen: ")
                            + QString::fromLocal8Bit(m_server->readAllStandardError()));
        }
        const QString line = QString::fromLatin1(m_server->readLine()).trimmed();
        m_port = line.section(QLatin1Char(' '), 1).toInt();
        if (!line.startsWith(QStringLiteral("listening ")) || m_port <= 0)
            return Fail(QStringLiteral("the registry said ") + line);
        return true;
    }

    void Stop()
    {
        if (m_server && m_server->state() != QProcess::NotRunning) {
            m_server->kill();
            m_server->waitForFinished(10000);
        }
        m_server.reset();
    }

    QString Error() const { return m_sError; }
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // npm's global prefix: global installs put their programs into its "bin".
    QString GlobalPrefix() const { return Path(QStringLiteral("g")); }
    QString ToolLogFile() const { return Path(QStringLiteral("tools.log")); }
    int Port() const { return m_port; }

    // base with npm pointed at the registry and kept inside the temporary folder.
    QProcessEnvironment Environment(QProcessEnvironment base, bool registry = true) const
    {
        if (registry)
            base.insert(QStringLiteral("npm_config_registry"),
                        QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
        base.insert(QStringLiteral("npm_config_cache"), Path(QStringLiteral("cache")));
        base.insert(QStringLiteral("npm_config_prefix"), GlobalPrefix());
        base.insert(QStringLiteral("npm_config_userconfig"), Path(QStringLiteral("npmrc")));
        base.insert(QStringLiteral("npm_config_update_notifier"), QStringLiteral("false"));
        base.insert(QStringLiteral("npm_config_audit"), QStringLiteral("false"));
        base.insert(QStringLiteral("npm_config_fund"), QStringLiteral("false"));
        // npx asks before it installs a package unless told --yes; with "yes" false it
        // refuses instead.
        base.insert(QStringLiteral("npm_config_yes"), QStringLiteral("false"));
        base.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        base.insert(QStringLiteral("TESSEL_FAKE_TOOL_LOG"), ToolLogFile());
        return base;
    }

    // The same for this process (and the children it starts).
    void UseInThisProcess() const
    {
        const QProcessEnvironment env = Environment(QProcessEnvironment());
        for (const QString &name : env.keys())
            qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
    }

    // What the packages' programs logged since the last call: "tool|argv joined by
    // ','|folder" each.
    QStringList TakeToolRuns() const
    {
        QStringList runs;
        QFile log(ToolLogFile());
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : log.readAll().split('\n')) {
                if (line.trimmed().isEmpty())
                    continue;
                const QJsonObject run = QJsonDocument::fromJson(line).object();
                runs << run.value(QStringLiteral("tool")).toString() + QLatin1Char('|')
                            + run.value(QStringLiteral("argv"))
                                  .toVariant()
                                  .toStringList()
                                  .join(QLatin1Char(','))
                            + QLatin1Char('|') + run.value(QStringLiteral("cwd")).toString();
            }
            log.close();
            log.remove();
        }
        return runs;
    }

private:
    bool Fail(const QString &error)
    {
        m_sError = error;
        return false;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    int m_port = 0;
    QString m_sError;
};

} // namespace NpmTest
