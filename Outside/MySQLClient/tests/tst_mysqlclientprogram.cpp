// The database client ("MySQL Plugin") in the real program against a private MariaDB:
// framework stand-ins register handlers over settings files, and "Plug&ins" > "MySQL" >
// "Connect to Project Database" opens what the first answering handler names. The
// registration without a client, and with a client that lacks the manager.
#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "Outside/MySQLClient/tests/ClientSteps.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

namespace {

// verifyNoSecret looks for these as raw bytes, so each must be a string that no unrelated output
// could contain. No account is created with kWrongPassword.
const QString kPassword1 = QStringLiteral("pw1-Qx7r-secret");
const QString kPassword2 = QStringLiteral("pw2-Lm3t-secret");
const QString kWrongPassword = QStringLiteral("wrong-Zk8v-secret");

// Puts the client plug-in and the test plug-ins named into the sandbox's program.
bool install(AppSandbox &box, bool client, const QStringList &testPlugins)
{
    // Without the client, ok starts as true and no client library is installed, so only
    // testPlugins decide the result.
    bool ok = !client
              || box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libMySQLClient.so"));
    // installPlugin stands left of the &&, so the remaining plug-ins are still installed after one
    // has failed.
    for (const QString &name : testPlugins)
        ok = box.installPlugin(name) && ok;
    return ok;
}

// The port goes in as text because the test handler reads each field with toString(), which gives
// an empty string for a JSON number.
QJsonObject record(const QString &user, const QString &password, const QString &db, quint16 port)
{
    return {{QStringLiteral("user"), user},
            {QStringLiteral("password"), password},
            {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("port"), QString::number(port)},
            {QStringLiteral("db"), db}};
}

// An explicit false is needed: the handler takes a missing "answer" key as true. ReadConnection
// then returns before it copies any field.
QJsonObject silent()
{
    return {{QStringLiteral("answer"), false}};
}

// A step rather than a direct write, so the file changes while the program runs. The handler opens
// its file anew on each read, so the next command sees the new record.
QJsonObject writeSettings(const QString &path, const QJsonObject &settings)
{
    return step(QStringLiteral("writeDisk"),
                {{QStringLiteral("path"), path},
                 {QStringLiteral("text"), QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact))}});
}

// Every file the program could have written (its folders, trace, probe report) and
// what it wrote to standard error, searched for the secrets.
void verifyNoSecret(AppSandbox &box, const SRun &run, const QStringList &secrets)
{
    // A failing QVERIFY2 returns from this helper only. The failure is recorded, but the calling
    // test goes on with its next statement.
    for (const QString &secret : secrets)
        QVERIFY2(!run.stderrText.contains(secret.toUtf8()), qPrintable(secret));
    // Without QDir::Hidden the walk would pass over dot files and dot folders.
    QDirIterator it(box.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash ends the folder name, so a sibling whose name merely begins like the program
        // folder's is still searched.
        if (path.startsWith(box.appDir() + QLatin1Char('/')))
            continue;
        // Counts only files that are really searched, so an empty walk cannot pass as a clean
        // result.
        ++files;
        const QByteArray bytes = readAll(path);
        for (const QString &secret : secrets)
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(path + QStringLiteral(": ") + secret));
    }
    // The trace, the probe's report and the settings at least.
    QVERIFY(files >= 3);
    QVERIFY(QFileInfo::exists(box.configFile()));
}

} // namespace

// Qt Test runs initTestCase first and then the slots in declaration order. The server and the
// settings folder are shared, while each test builds its own AppSandbox and uses its own file
// names, so neither plug-ins nor records carry over.
class tst_MySQLClientProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectsThroughTheFirstAnsweringHandler();
    void serverDownIsSaidWithoutBlocking();
    void quitWhileConnecting();
    void noClientCreatesNoHandler();
    void clientWithoutManagerIsReportedByTheHost();

private:
    MariaDbServer m_server;
    QTemporaryDir m_settings;
};

// A limit already in the environment wins, and none is set under TESSEL_SANITIZE. The 240 seconds
// cover the longest series of waits: seven cases of 30 seconds each make 210. If a check fails
// here, Qt Test runs none of the test functions.
void tst_MySQLClientProgram::initTestCase()
{
    // A missing line costs a wait; the run outlives the waits to report what came.
    if (!qEnvironmentVariableIsSet("TESSEL_RUN_LIMIT_S") && !qEnvironmentVariableIsSet("TESSEL_SANITIZE"))
        qputenv("TESSEL_RUN_LIMIT_S", "240");
    QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
    QVERIFY2(m_server.addDatabaseUser(QStringLiteral("site1"), QStringLiteral("u1"), kPassword1), qPrintable(m_server.lastError()));
    QVERIFY2(m_server.addDatabaseUser(QStringLiteral("site2"), QStringLiteral("u2"), kPassword2), qPrintable(m_server.lastError()));
    QString users;
    // mysql.user has one row per pair of user and host, so the three names together must have six
    // accounts.
    QVERIFY(m_server.execute(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE user IN ('u1', 'u2', 'admin')"), &users));
    QCOMPARE(users.trimmed(), QStringLiteral("6"));
    QVERIFY(m_settings.isValid());
}

// All cases run in one program session, so the output bar accumulates. Both the waits and the
// final comparison therefore work on running totals, not on the lines of a single case.
void tst_MySQLClientProgram::connectsThroughTheFirstAnsweringHandler()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(install(box, true, {QStringLiteral("libTesselDBTestA.so"), QStringLiteral("libTesselDBTestB.so")}));
    const QString fileA = m_settings.path() + QStringLiteral("/a.json");
    const QString fileB = m_settings.path() + QStringLiteral("/b.json");
    const quint16 port = m_server.port();
    const QString place = QStringLiteral("127.0.0.1:%1").arg(port);

    // The port 0 passed here is a placeholder. Host and port are both blanked below, which leaves
    // the socket path as the only address.
    QJsonObject socketRecord = record(QStringLiteral("u1"), kPassword1, QStringLiteral("site1"), 0);
    socketRecord[QStringLiteral("host")] = QString();
    socketRecord[QStringLiteral("port")] = QString();
    socketRecord[QStringLiteral("socket")] = m_server.socketPath();

    // The text holds the letter o, not a zero, so it cannot be parsed as a number.
    QJsonObject portless = record(QStringLiteral("u1"), kPassword1, QStringLiteral("site1"), 0);
    portless[QStringLiteral("port")] = QStringLiteral("33o6");

    struct SCase
    {
        const char *name;
        QJsonObject a;
        QJsonObject b;
        QStringList lines; // what the client writes
    };
    // The choice falls on the first handler whose read answers true, not on the first login that
    // works. In the wrong-password row A answers, so its failure is the outcome and B's valid
    // record goes unused. Only a false answer or an exception passes the question on to B.
    const QList<SCase> cases{
        {"both answer: the first registered wins", record(QStringLiteral("u1"), kPassword1, QStringLiteral("site1"), port),
         record(QStringLiteral("u2"), kPassword2, QStringLiteral("site2"), port),
         {QStringLiteral("Connected to site1 on %1 as u1").arg(place)}},
        {"the first does not answer", silent(), record(QStringLiteral("u2"), kPassword2, QStringLiteral("site2"), port),
         {QStringLiteral("Connected to site2 on %1 as u2").arg(place)}},
        {"wrong password, though the second would work",
         record(QStringLiteral("u1"), kWrongPassword, QStringLiteral("site1"), port),
         record(QStringLiteral("u2"), kPassword2, QStringLiteral("site2"), port),
         {QStringLiteral("Cannot connect to site1 on %1: Access denied for user 'u1'@'127.0.0.1' (using password: YES)").arg(place)}},
        {"nobody answers", silent(), silent(), {QStringLiteral("No database connection is known for this project")}},
        {"a socket path instead of host and port", socketRecord, silent(),
         {QStringLiteral("Connected to site1 on %1 as u1").arg(m_server.socketPath())}},
        // Not the driver's default port in its place.
        {"a port that is no number", portless, silent(),
         {QStringLiteral("Cannot connect to site1 on 127.0.0.1:33o6: The port is not a number from 1 to 65535")}},
        {"a throwing handler is skipped", {{QStringLiteral("throw"), QStringLiteral("settings file damaged")}},
         record(QStringLiteral("u2"), kPassword2, QStringLiteral("site2"), port),
         {QStringLiteral("A project database handler failed and was skipped: settings file damaged"),
          QStringLiteral("Connected to site2 on %1 as u2").arg(place)}},
    };

    QJsonArray steps;
    QStringList expected;
    QList<int> menuSteps;
    for (const SCase &c : cases) {
        steps.append(writeSettings(fileA, c.a));
        steps.append(writeSettings(fileB, c.b));
        // Taken before the append, so it is the index of the command itself. Each case adds four
        // steps: the commands sit at 2, 6, 10 and so on, each with its wait one further.
        menuSteps << steps.size();
        steps.append(connectCommand());
        // Must come before the wait, which needs the total including this case. The totals run 1,
        // 2, 3, 4, 5, 6 and then 8, as the throwing handler adds two lines.
        expected += c.lines;
        // The case's lines are written before the next case starts.
        steps.append(waitOutput(expected.size()));
    }
    QProcessEnvironment env;
    // Only the paths travel in the environment; the passwords stay in the files.
    env.insert(QStringLiteral("TESSEL_DBTEST_A"), fileA);
    env.insert(QStringLiteral("TESSEL_DBTEST_B"), fileB);
    const SRun run = runSteps(box, steps, {}, {}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());

    const QJsonObject menu = resultAt(run, menuSteps.first());
    // Compares the whole list, so an additional or repeated entry fails as well.
    QCOMPARE(strings(menu.value(QStringLiteral("items"))), QStringList{QStringLiteral("Connect to Project Database")});
    for (int i = 0; i < cases.size(); ++i) {
        QVERIFY2(resultAt(run, menuSteps[i]).value(QStringLiteral("found")).toBool(), cases[i].name);
        QVERIFY2(resultAt(run, menuSteps[i] + 1).value(QStringLiteral("found")).toBool(), cases[i].name);
    }
    // Other output is filtered out, but the client's own lines must match in full text, number and
    // order.
    QCOMPARE(clientLines(run.probe), expected);

    // The rejected password is searched for too, since a failed login must not reveal it either.
    verifyNoSecret(box, run, {kPassword1, kPassword2, kWrongPassword});

    // Made at start-up in registration order; the client drops them when the program
    // shuts down.
    const int closing = traceIndex(run.trace, QStringLiteral("app closing"));
    // The order checks below need a real position for this line, so it is established first.
    QVERIFY(closing > 0);
    const int createdA = traceIndex(run.trace, QStringLiteral("DB test handler A created"));
    const int createdB = traceIndex(run.trace, QStringLiteral("DB test handler B created"));
    QVERIFY(createdA >= 0 && createdA < createdB && createdB < closing);
    QVERIFY(traceIndex(run.trace, QStringLiteral("DB test handler A destroyed")) > closing);
    QVERIFY(traceIndex(run.trace, QStringLiteral("DB test handler B destroyed")) > closing);
    // Still two, although A stayed silent in some cases and threw in another: FindConnection skips
    // a handler without removing it.
    QVERIFY(traceIndex(run.trace, QStringLiteral("MySQL client: connection handlers dropped: 2")) > closing);
}

// A server that has stopped refuses at once; one that takes the connection and never
// greets is given up after the driver's time-out. Either way the command returns at
// once (its outcome comes later) and the failure is said in the driver's words.
void tst_MySQLClientProgram::serverDownIsSaidWithoutBlocking()
{
    MariaDbServer stopped;
    QVERIFY2(stopped.start(), qPrintable(stopped.lastError()));
    // Read while the server runs; after the stop nothing listens there, so a connection is
    // refused.
    const quint16 downPort = stopped.port();
    stopped.stop();
    // Nothing ever writes to its connections. The system completes the TCP handshake for a
    // listening socket, so the driver connects and then waits for a greeting.
    QTcpServer mute;
    QVERIFY(mute.listen(QHostAddress::LocalHost));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(install(box, true, {QStringLiteral("libTesselDBTestA.so")}));
    const QString fileA = m_settings.path() + QStringLiteral("/down.json");
    QJsonArray steps;
    QList<int> menuSteps;
    int count = 0;
    for (const quint16 port : {downPort, mute.serverPort()}) {
        steps.append(writeSettings(fileA, record(QStringLiteral("u1"), kPassword1, QStringLiteral("site1"), port)));
        menuSteps << steps.size();
        steps.append(connectCommand());
        ++count;
        // Right after the command: no outcome yet.
        steps.append(waitOutput(count, 0));
        // The same total, now with the default 30000 ms. The driver's time-out has to be shorter
        // than that for the step to succeed.
        steps.append(waitOutput(count));
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_DBTEST_A"), fileA);
    const SRun run = runSteps(box, steps, {}, {}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());

    const QStringList lines = clientLines(run.probe);
    QVERIFY2(lines.size() == 2, qPrintable(strings(run.probe.value(QStringLiteral("output"))).join('\n')));
    const QList<quint16> ports{downPort, mute.serverPort()};
    for (int i = 0; i < 2; ++i) {
        // Each port adds four steps, so the commands are at 1 and 5. The step after each is the
        // wait of 0 ms, which must find nothing, and the one after that is the long wait.
        const int at = menuSteps[i];
        QVERIFY(resultAt(run, at).value(QStringLiteral("found")).toBool());
        QVERIFY2(!resultAt(run, at + 1).value(QStringLiteral("found")).toBool(), qPrintable(lines.join('\n')));
        QVERIFY(resultAt(run, at + 2).value(QStringLiteral("found")).toBool());
        const QString start = QStringLiteral("Cannot connect to site1 on 127.0.0.1:%1: ").arg(ports[i]);
        QVERIFY2(lines[i].startsWith(start), qPrintable(lines[i]));
        // Asks for more than ten characters after the prefix, so a missing or token reason fails
        // without fixing the driver's wording.
        QVERIFY2(lines[i].size() > start.size() + 10, qPrintable(lines[i]));
    }
    // Only the refused connection is held to this phrase; the text for the silent server is left
    // open.
    QVERIFY2(lines[0].contains(QLatin1String("Can't connect")), qPrintable(lines[0]));
    verifyNoSecret(box, run, {kPassword1});
}

// The program ends while an opening waits for a server that never greets: the client
// waits for it to give up, then drops its handlers; nothing is posted any more.
void tst_MySQLClientProgram::quitWhileConnecting()
{
    QTcpServer mute;
    QVERIFY(mute.listen(QHostAddress::LocalHost));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(install(box, true, {QStringLiteral("libTesselDBTestA.so")}));
    const QString fileA = m_settings.path() + QStringLiteral("/quit.json");
    QVERIFY(writeAll(fileA, QJsonDocument(record(QStringLiteral("u1"), kPassword1, QStringLiteral("site1"), mute.serverPort())).toJson()));
    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_DBTEST_A"), fileA);
    // The command is the only step. With no wait after it, the program goes on to its end while
    // the worker is still connecting.
    const SRun run = runSteps(box, {connectCommand()}, {}, {}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 0).value(QStringLiteral("found")).toBool());
    QVERIFY(clientLines(run.probe).isEmpty());
    const int closing = traceIndex(run.trace, QStringLiteral("app closing"));
    QVERIFY(closing > 0);
    QVERIFY(traceIndex(run.trace, QStringLiteral("MySQL client: connection handlers dropped: 1")) > closing);
    QVERIFY(traceIndex(run.trace, QStringLiteral("DB test handler A destroyed")) > closing);
}

void tst_MySQLClientProgram::noClientCreatesNoHandler()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(install(box, false, {QStringLiteral("libTesselDBTestA.so")}));
    const QString fileA = m_settings.path() + QStringLiteral("/none.json");
    // The record is complete and would be answered, so a missing client is the only thing that
    // keeps it unused.
    QVERIFY(writeAll(fileA, QJsonDocument(record(QStringLiteral("u1"), kPassword1, QStringLiteral("site1"), 1)).toJson()));
    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_DBTEST_A"), fileA);
    const SRun run = runSteps(box, {}, {}, {}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    // Shows that the plug-in was loaded; otherwise the absence of handler lines below would prove
    // nothing.
    QVERIFY(strings(run.probe.value(QStringLiteral("plugins"))).contains(QStringLiteral("DB Test A")));
    QVERIFY(traceIndex(run.trace, QStringLiteral("app closing")) > 0);
    // Both the constructor and the destructor of the handler write a trace line, so none at all
    // means none was made. A missing client must not count as a failure either.
    for (const QString &line : run.trace)
        QVERIFY2(!line.contains(QLatin1String("DB test handler")) && !line.contains(QLatin1String("failed")), qPrintable(line));
    for (const QString &line : strings(run.probe.value(QStringLiteral("output"))))
        QVERIFY2(!line.contains(QLatin1String("failed")), qPrintable(line));
}

void tst_MySQLClientProgram::clientWithoutManagerIsReportedByTheHost()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(install(box, false, {QStringLiteral("libTesselNoManagerClient.so"), QStringLiteral("libTesselDBTestA.so")}));
    const SRun run = runSteps(box, {});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QString failure = QStringLiteral("Plug-in libTesselDBTestA.so failed in PostInitComponent and was skipped: "
                                           "Critical error: Can't find component IProjectDBConnectionManager");
    // The host's error line.
    QVERIFY2(strings(run.probe.value(QStringLiteral("output"))).contains(QStringLiteral("Error: ") + failure),
             qPrintable(strings(run.probe.value(QStringLiteral("output"))).join('\n')));
    // The trace holds the message without the "Error: " prefix, and contains() on a list matches
    // whole lines only.
    QVERIFY(run.trace.contains(failure));
    // The handler made for it does not outlive the failed registration.
    const int created = traceIndex(run.trace, QStringLiteral("DB test handler A created"));
    QVERIFY(created >= 0);
    QVERIFY(traceIndex(run.trace, QStringLiteral("DB test handler A destroyed")) > created);
    // Destruction before closing shows that the handler went with the failed registration and not
    // with the general shut-down.
    QVERIFY(traceIndex(run.trace, QStringLiteral("DB test handler A destroyed")) < traceIndex(run.trace, QStringLiteral("app closing")));
}

// No GUI application is needed here, as the program under test runs as a process of its own.
QTEST_GUILESS_MAIN(tst_MySQLClientProgram)

#include "tst_mysqlclientprogram.moc"
