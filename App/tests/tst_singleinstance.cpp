// One instance per user: a later start hands its files to the running one.

#include "App/App/MultipleInstanceResolver.h"
#include "App/tests/AppSandbox.h"
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <QSettings>

#include <signal.h>
#include <unistd.h>

namespace {
// The environment of a program started from the sandbox that stays up (at most 60 s):
// its report and trace go to files named with tag.
QProcessEnvironment heldEnvironment(AppSandbox &box, const QString &tag)
{
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("TESSEL_TRACE_FILE"), root + QStringLiteral("/trace-") + tag + QStringLiteral(".txt"));
    env.insert(QStringLiteral("TESSEL_PROBE_OUT"), root + QStringLiteral("/probe-") + tag + QStringLiteral(".json"));
    env.insert(QStringLiteral("TESSEL_PROBE_HOLD"), QString::number(scaledMs(60000)));
    env.remove(QStringLiteral("TESSEL_PROBE_QUIT"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

void startProgram(AppSandbox &box, QProcess &process, const QProcessEnvironment &env, const QStringList &arguments = {})
{
    process.setProcessEnvironment(env);
    process.setProgram(box.appDir() + QStringLiteral("/Tessel"));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // Its sanitizer reports, if any, reach the test's own standard error.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
}

QByteArray readReport(const QProcessEnvironment &env, const QString &key)
{
    QFile file(env.value(key));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the program of the sandbox so that it stays up until a document opens in it
// (reported under "opened"); returns once it has started.
bool startHeldInstance(AppSandbox &box, QProcess &first)
{
    const QProcessEnvironment env = heldEnvironment(box, QStringLiteral("first"));
    QFile::remove(env.value(QStringLiteral("TESSEL_PROBE_OUT")));
    startProgram(box, first, env);
    if (!first.waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < scaledMs(60000) && first.state() == QProcess::Running) {
        if (readReport(env, QStringLiteral("TESSEL_PROBE_OUT")).contains("sigAppStarted"))
            return true;
        QThread::msleep(20);
    }
    return false;
}

void stopIfRunning(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QJsonArray openedIn(AppSandbox &box)
{
    QFile report(QDir::cleanPath(box.appDir() + QStringLiteral("/../probe-first.json")));
    if (!report.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(report.readAll()).object().value(QStringLiteral("opened")).toArray();
}

bool ranItself(const AppSandbox::Run &run)
{
    return run.trace.contains(QStringLiteral("started"));
}

// A PHP file of about 10 MB that php accepts.
bool writeLargePhp(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<?php\n");
    for (int i = 0; file.size() < 10 * 1024 * 1024; ++i)
        file.write("function f" + QByteArray::number(i) + "($a, $b) { $c = $a + $b * " + QByteArray::number(i)
                   + "; if ($c > 10) { return strlen('text'); } return $c; }\n");
    return true;
}

// The fields of /proc/<pid>/stat after the command's name: state, parent, process group.
struct SProcessState
{
    QByteArray name;
    char state = 0;
    qint64 parent = 0;
    qint64 group = 0;
};

bool readProcess(qint64 pid, SProcessState &out)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int open = line.indexOf('(');
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    out.name = line.mid(open + 1, close - open - 1);
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 3)
        return false;
    out.state = fields.at(0).isEmpty() ? 0 : fields.at(0).at(0);
    out.parent = fields.at(1).toLongLong();
    out.group = fields.at(2).toLongLong();
    return true;
}

// The php processes whose parent is pid.
QList<qint64> phpChildren(qint64 pid)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        SProcessState state;
        if (number && readProcess(child, state) && state.parent == pid && state.name.startsWith("php"))
            found << child;
    }
    return found;
}

// Whether the process runs (a zombie waiting to be reaped counts as gone).
bool isRunning(qint64 pid)
{
    SProcessState state;
    return readProcess(pid, state) && state.state != 'Z';
}
} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void namesCarryUserAndProfile();
    void messageRoundTrip_data();
    void messageRoundTrip();
    void decodeRejectsGarbage_data();
    void decodeRejectsGarbage();
    void secondStartHandsFileOver();
    void preferenceLetsProjectsRunApart();
    void messageInPiecesArrivesWhole();
    void simultaneousStartsServeOnce();
    void closingInstanceLetsTheNextStartOpen();
    void lintDiesWithTheProgram();
};

void tst_SingleInstance::namesCarryUserAndProfile()
{
    const QString config = QStringLiteral("/home/a/.config");
    const QString mine = CMultipleInstanceResolver::ServerName(1000, config);
    QVERIFY(mine.startsWith(QLatin1String("TesselIDEMultiInst")));
    QVERIFY(CMultipleInstanceResolver::SharedMemoryKey(1000, config).startsWith(QLatin1String("Tessel_IDE_SH_MEM")));
    QCOMPARE(CMultipleInstanceResolver::ServerName(1000, config), mine);
    QVERIFY(CMultipleInstanceResolver::ServerName(1001, config) != mine);
    QVERIFY(CMultipleInstanceResolver::SharedMemoryKey(1001, config)
            != CMultipleInstanceResolver::SharedMemoryKey(1000, config));
    QVERIFY(CMultipleInstanceResolver::ServerName(1000, QStringLiteral("/tmp/other")) != mine);
}

void tst_SingleInstance::messageRoundTrip_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("one") << QStringList{QStringLiteral("/a/b.php")};
    QTest::newRow("several") << QStringList{QStringLiteral("/a/b.php"), QStringLiteral("/c d/é €.txt"),
                                            QStringLiteral("/x/\U0001F600.js")};
}

void tst_SingleInstance::messageRoundTrip()
{
    QFETCH(QStringList, paths);
    QByteArray message = CMultipleInstanceResolver::EncodeMessage(-1000, paths);
    // The wire form: big-endian MIB, then the byte count of the UTF-16 text.
    QCOMPARE(message.left(4), QByteArray::fromHex("fffffc18"));
    const QString joined = paths.join(QStringLiteral(";te;"));
    QCOMPARE(message.size(), 8 + joined.size() * 2);

    qint32 mib = 0;
    QStringList decoded;
    int consumed = 0;
    // Arriving in pieces: nothing is taken until the whole message is there.
    QCOMPARE(CMultipleInstanceResolver::DecodeMessage(message.left(message.size() - 1), mib, decoded, consumed), 0);
    QCOMPARE(CMultipleInstanceResolver::DecodeMessage(message, mib, decoded, consumed), 1);
    QCOMPARE(mib, -1000);
    QCOMPARE(decoded, paths);
    QCOMPARE(consumed, message.size());
}

void tst_SingleInstance::decodeRejectsGarbage_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("odd byte count") << QByteArray::fromHex("fffffc1800000003616263");
    QTest::newRow("huge byte count") << QByteArray::fromHex("fffffc187ffffff0");
    QTest::newRow("text") << QByteArray("GET / HTTP/1.1\r\n\r\n");
}

void tst_SingleInstance::decodeRejectsGarbage()
{
    QFETCH(QByteArray, data);
    qint32 mib = 0;
    QStringList paths;
    int consumed = 0;
    QCOMPARE(CMultipleInstanceResolver::DecodeMessage(data, mib, paths, consumed), -1);
    QVERIFY(paths.isEmpty());
}

void tst_SingleInstance::secondStartHandsFileOver()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/handed.txt"), "handed over\n");
    const QString file = root + QStringLiteral("/work/handed.txt");

    QProcess first;
    QVERIFY(startHeldInstance(box, first));
    // A failed check must not leave the first instance behind.
    const auto stop = qScopeGuard([&first] {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
    });

    // Garbage on the channel is ignored, and does not stop the instance listening.
    const QString server
        = CMultipleInstanceResolver::ServerName(getuid(), root + QStringLiteral("/config"));
    for (const QByteArray &garbage : {QByteArray("not a message at all, just text"),
                                      QByteArray::fromHex("fffffc1800000003616263"),
                                      QByteArray::fromHex("fffffc1800001000")}) {
        QLocalSocket socket;
        socket.connectToServer(server);
        QVERIFY2(socket.waitForConnected(5000), qPrintable(server));
        socket.write(garbage);
        socket.flush();
        socket.waitForBytesWritten(5000);
        socket.disconnectFromServer();
    }
    QVERIFY(first.state() == QProcess::Running);

    // Nothing to hand over (no arguments, or only options, missing files and folders):
    // the later start ends at once and the first one gets nothing.
    for (const QStringList &arguments : {QStringList{},
                                         QStringList{QStringLiteral("--no-sandbox"),
                                                     root + QStringLiteral("/work/missing.txt"),
                                                     root + QStringLiteral("/work")}}) {
        const AppSandbox::Run empty = box.run(arguments);
        QVERIFY(empty.finished);
        QCOMPARE(empty.exitCode, 0);
        for (const QString &line : empty.trace)
            QVERIFY2(!line.startsWith(QLatin1String("plugin")), qPrintable(line));
    }
    QVERIFY(first.state() == QProcess::Running);

    const AppSandbox::Run second = box.run({file});
    QVERIFY(second.finished);
    QCOMPARE(second.exitCode, 0);
    // The second instance made no main frame.
    QVERIFY(!second.trace.contains(QStringLiteral("started")));
    QVERIFY(!second.trace.contains(QStringLiteral("event sigMainFrameCreated")));
    for (const QString &line : second.trace)
        QVERIFY2(!line.startsWith(QLatin1String("plugin")), qPrintable(line));

    QVERIFY(first.waitForFinished(scaledMs(60000)));
    QCOMPARE(first.exitCode(), 0);
    const QJsonArray opened = openedIn(box);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QDir::cleanPath(opened.at(0).toString()), file);
}

// With "te_allowmultiinstance" on, a start with a project runs on its own; a plain file
// still goes to the running instance.
void tst_SingleInstance::preferenceLetsProjectsRunApart()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("config/Tessel/TesselIDE.conf"), "[Variables]\nte_allowmultiinstance=INT:1\n");
    box.writeFile(QStringLiteral("work/site.tepprj"), "<project/>\n");
    box.writeFile(QStringLiteral("work/plain.txt"), "plain\n");

    QProcess first;
    QVERIFY(startHeldInstance(box, first));
    const auto stop = qScopeGuard([&first] {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
    });

    const AppSandbox::Run project = box.run({root + QStringLiteral("/work/site.tepprj")});
    QVERIFY(project.finished);
    QCOMPARE(project.exitCode, 0);
    QVERIFY2(ranItself(project), qPrintable(project.trace.join(QLatin1Char('\n')) + QString::fromUtf8(project.stderrText)));
    QVERIFY(first.state() == QProcess::Running);

    const AppSandbox::Run plain = box.run({root + QStringLiteral("/work/plain.txt")});
    QVERIFY(plain.finished);
    QCOMPARE(plain.exitCode, 0);
    QVERIFY(!ranItself(plain));
    QVERIFY(first.waitForFinished(scaledMs(60000)));
    const QJsonArray opened = openedIn(box);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QDir::cleanPath(opened.at(0).toString()), root + QStringLiteral("/work/plain.txt"));
}

// A later instance whose message reaches the socket in two pieces, with a pause between
// them: the first instance waits for the rest and opens the file.
void tst_SingleInstance::messageInPiecesArrivesWhole()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/pieces.txt"), "in two pieces\n");
    const QString file = root + QStringLiteral("/work/pieces.txt");

    QProcess first;
    QVERIFY(startHeldInstance(box, first));
    const auto stop = qScopeGuard([&first] { stopIfRunning(first); });

    const QByteArray message = CMultipleInstanceResolver::EncodeMessage(-1000, {file});
    // Cut inside the header and inside the text.
    for (const int cut : {5, 8 + 6}) {
        QLocalSocket socket;
        socket.connectToServer(CMultipleInstanceResolver::ServerName(getuid(), root + QStringLiteral("/config")));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(message.left(cut));
        QVERIFY(socket.waitForBytesWritten(5000));
        QTest::qWait(400);
        QVERIFY(first.state() == QProcess::Running);
        socket.write(message.mid(cut));
        QVERIFY(socket.waitForBytesWritten(5000));
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(5000);
        if (cut == 5) {
            // The first instance stops holding once a document opened.
            QVERIFY(first.waitForFinished(scaledMs(60000)));
            QCOMPARE(first.exitCode(), 0);
            const QJsonArray opened = openedIn(box);
            QCOMPARE(opened.size(), 1);
            QCOMPARE(QDir::cleanPath(opened.at(0).toString()), file);
            QVERIFY(startHeldInstance(box, first));
        }
    }
    QVERIFY(first.waitForFinished(scaledMs(60000)));
    const QJsonArray opened = openedIn(box);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QDir::cleanPath(opened.at(0).toString()), file);
}

// Two starts at the same moment, each with a file: exactly one serves, and it gets both
// files; the other hands its file over and ends without a main window.
void tst_SingleInstance::simultaneousStartsServeOnce()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/one.txt"), "one\n");
    box.writeFile(QStringLiteral("work/two.txt"), "two\n");
    const QStringList files{root + QStringLiteral("/work/one.txt"), root + QStringLiteral("/work/two.txt")};

    QProcess instances[2];
    QProcessEnvironment envs[2];
    const auto stop = qScopeGuard([&instances] {
        for (QProcess &process : instances)
            stopIfRunning(process);
    });
    for (int i = 0; i < 2; ++i) {
        envs[i] = heldEnvironment(box, QString::number(i));
        envs[i].insert(QStringLiteral("TESSEL_PROBE_HOLD_DOCS"), QStringLiteral("2"));
        envs[i].insert(QStringLiteral("TESSEL_PROBE_HOLD"), QStringLiteral("20000"));
        // Each start stays a while in its check, so that the two overlap there.
        envs[i].insert(QStringLiteral("TESSEL_TEST_INSTANCE_PAUSE_MS"), QStringLiteral("1500"));
    }
    for (int i = 0; i < 2; ++i)
        startProgram(box, instances[i], envs[i], {files.at(i)});
    for (QProcess &process : instances) {
        QVERIFY(process.waitForFinished(scaledMs(60000)));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    int serving = -1;
    for (int i = 0; i < 2; ++i) {
        const QByteArray trace = readReport(envs[i], QStringLiteral("TESSEL_TRACE_FILE"));
        if (!trace.split('\n').contains("started"))
            continue;
        QVERIFY2(serving < 0, "both starts served");
        serving = i;
    }
    QVERIFY2(serving >= 0, "no start served");
    const QJsonObject report = QJsonDocument::fromJson(readReport(envs[serving], QStringLiteral("TESSEL_PROBE_OUT"))).object();
    QStringList documents;
    for (const QJsonValue &document : report.value(QStringLiteral("documents")).toArray())
        documents << QDir::cleanPath(document.toString());
    documents.sort();
    QCOMPARE(documents, files);
    // The other one made no main window.
    const QByteArray other = readReport(envs[1 - serving], QStringLiteral("TESSEL_TRACE_FILE"));
    for (const QByteArray &line : other.split('\n'))
        QVERIFY2(!line.startsWith("plugin ") && line != "mainframe build", other.constData());
}

// A 10 MB PHP file open, the window closed 3 s later, then a start with another file: that
// start opens its file itself (the closing instance no longer serves), and the large file
// was never given to php in the background.
void tst_SingleInstance::closingInstanceLetsTheNextStartOpen()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    const QString large = root + QStringLiteral("/work/large.php");
    const QString other = root + QStringLiteral("/work/other.php");
    QVERIFY(writeLargePhp(large));
    box.writeFile(QStringLiteral("work/other.php"), "<?php\necho 1;\n");

    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_TRACE_FILE"), root + QStringLiteral("/trace-first.txt"));
    env.insert(QStringLiteral("TESSEL_PROBE_OUT"), root + QStringLiteral("/probe-first.json"));
    // The question about a file this long is answered "Yes".
    setProbeScript(env, probeScript({open(large, QStringLiteral("large")), waitMs(3000), step(QStringLiteral("closeWindow"))},
                                    {QStringLiteral("Yes")}));
    QProcess first;
    box.start(first, {}, env);
    QVERIFY(first.waitForStarted(10000));
    const auto stop = qScopeGuard([&first] { stopIfRunning(first); });
    // Until the window has closed: the trace shows the shut-down begun.
    bool linted = false;
    bool closing = false;
    QElapsedTimer waited;
    waited.start();
    while (!closing && waited.elapsed() < scaledMs(60000) && first.state() == QProcess::Running) {
        linted = linted || !phpChildren(first.processId()).isEmpty();
        closing = readReport(env, QStringLiteral("TESSEL_TRACE_FILE")).contains("write variables");
        QThread::msleep(10);
    }
    QVERIFY(closing || first.state() == QProcess::NotRunning);

    const SRun second = runSteps(box, {waitMs(100)}, {}, {}, {other});
    QVERIFY2(second.ok, second.stderrText.constData());
    QVERIFY2(second.trace.contains(QStringLiteral("started")), qPrintable(second.trace.join(QLatin1Char('\n'))));
    QCOMPARE(documentTitles(resultAt(second, 0)), QStringList{other});

    QVERIFY(first.state() == QProcess::NotRunning || first.waitForFinished(scaledMs(60000)));
    QCOMPARE(first.exitCode(), 0);
    QVERIFY2(!linted, "the large file was linted in the background");
}

// With the size limit raised the open 10 MB file is linted in the background: php runs in
// the program's process group, and a kill -9 of the program takes it along. The test holds
// php stopped, so that it cannot end by itself meanwhile.
void tst_SingleInstance::lintDiesWithTheProgram()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    const QString large = root + QStringLiteral("/work/large.php");
    QVERIFY(writeLargePhp(large));
    {
        QDir().mkpath(QFileInfo(box.configFile()).path());
        QSettings stored(box.configFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("CodeAnalyzer/LintMaxSize"), 100 * 1024 * 1024);
    }
    QProcessEnvironment env;
    setProbeScript(env, probeScript({open(large, QStringLiteral("large")), waitMs(60000)}, {QStringLiteral("Yes")}));
    QProcess first;
    box.start(first, {}, env);
    QVERIFY(first.waitForStarted(10000));
    const auto stop = qScopeGuard([&first] { stopIfRunning(first); });
    qint64 php = 0;
    QElapsedTimer waited;
    waited.start();
    while (!php && waited.elapsed() < scaledMs(60000) && first.state() == QProcess::Running) {
        const QList<qint64> children = phpChildren(first.processId());
        if (!children.isEmpty()) {
            php = children.first();
            ::kill(pid_t(php), SIGSTOP);
        }
        QThread::msleep(5);
    }
    QVERIFY2(php, "php never ran");
    const auto stopPhp = qScopeGuard([php] { ::kill(pid_t(php), SIGKILL); });
    SProcessState program;
    SProcessState child;
    QVERIFY(readProcess(first.processId(), program));
    QVERIFY(readProcess(php, child));
    QCOMPARE(child.group, program.group);

    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(php), 10000);
    QCOMPARE(phpChildren(first.processId()), QList<qint64>());
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
