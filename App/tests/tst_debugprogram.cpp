// Debugging a Node.js script in the real program, as the user does: F9 on a line of the
// open script, F5 to run it under a real node, the "Call Stack" and "Variables" bars at
// the pause, a value changed in place, F5 to go on, F10 to step, Shift+F5 to stop.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

class tst_DebugProgram : public QObject
{
    Q_OBJECT

private slots:
    void nodeScript();
};

namespace {

QJsonObject keys(const QString &sequence)
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}});
}

QJsonObject debug(const QJsonObject &fields = {})
{
    return step(QStringLiteral("debug"), fields);
}

int freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

QStringList strings(const QJsonObject &result, const QString &key)
{
    QStringList out;
    for (const QJsonValue &value : result.value(key).toArray())
        out << value.toString();
    return out;
}

// The value of a row "path=value" of a "debug" result; empty text when missing.
QString value(const QJsonObject &result, const QString &path)
{
    for (const QString &row : strings(result, QStringLiteral("variables"))) {
        if (row.startsWith(path + QLatin1Char('=')))
            return row.mid(path.size() + 1);
    }
    return QString();
}

} // namespace

void tst_DebugProgram::nodeScript()
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        QSKIP("node is not installed (scripts/deps.sh --test)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = QDir(dir.path()).canonicalPath() + QStringLiteral("/app.js");
    QVERIFY(writeAll(script, "let n = 0;\n"
                             "setInterval(function tick() {\n"
                             "let step = 1;\n"
                             "n += step;\n"
                             "console.log(\"n=\" + n);\n"
                             "}, 100);\n"));
    const int port = freePort();
    QVERIFY(port > 0);
    AppSandbox box;
    QVERIFY(box.isValid());
    {
        QDir().mkpath(QFileInfo(box.configFile()).path());
        QSettings stored(box.configFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("Variables/nodejs_host"), QStringLiteral("http://localhost:%1").arg(port));
    }
    const QJsonArray steps{
        open(script, QStringLiteral("a")),                                                        // 0
        setCaret(QStringLiteral("a"), 3, 0),                                                      // 1
        keys(QStringLiteral("F9")),                                                               // 2
        keys(QStringLiteral("F5")),                                                               // 3
        debug({{QStringLiteral("after"), 0}}),                                                    // 4
        debug({{QStringLiteral("set"), QJsonObject{{QStringLiteral("path"), QJsonArray{QStringLiteral("step")}},
                                                   {QStringLiteral("value"), QStringLiteral("42")}}}}), // 5
        keys(QStringLiteral("F5")),                                                               // 6
        debug({{QStringLiteral("after"), 1}}),                                                    // 7
        keys(QStringLiteral("F10")),                                                              // 8
        debug({{QStringLiteral("after"), 2}}),                                                    // 9
        keys(QStringLiteral("Shift+F5")),                                                         // 10
        waitMs(500),                                                                              // 11
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    for (int i = 0; i < steps.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // The pause on "n += step;": the frame of tick at line 4 of the script, its locals
    // first and the script's scope under "_GLOBAL_".
    const QJsonObject first = resultAt(run, 4);
    QVERIFY2(first.value(QStringLiteral("shown")).toInt() >= 1, qPrintable(run.stderrText.right(2000)));
    QCOMPARE(strings(first, QStringLiteral("frames")).value(0), QStringLiteral("tick|%1|4").arg(script));
    const QStringList rows = strings(first, QStringLiteral("variables"));
    QCOMPARE(rows.value(0), QStringLiteral("step=1"));
    QVERIFY2(rows.contains(QStringLiteral("_GLOBAL_=")), qPrintable(rows.join(',')));
    bool ok = false;
    const int n = value(first, QStringLiteral("_GLOBAL_/n")).toInt(&ok);
    QVERIFY2(ok, qPrintable(rows.join(',')));
    QVERIFY(resultAt(run, 5).value(QStringLiteral("editable")).toBool());

    // Changed to 42 and resumed: the next pause finds n grown by 42.
    const QJsonObject second = resultAt(run, 7);
    QCOMPARE(value(second, QStringLiteral("_GLOBAL_/n")).toInt(), n + 42);
    QCOMPARE(strings(second, QStringLiteral("frames")).value(0), QStringLiteral("tick|%1|4").arg(script));
    // Step over: the next line.
    QCOMPARE(strings(resultAt(run, 9), QStringLiteral("frames")).value(0), QStringLiteral("tick|%1|5").arg(script));

    // Stopped and closed: nothing listens on the inspector's port any more.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(!socket.waitForConnected(500));
}

QTEST_GUILESS_MAIN(tst_DebugProgram)

#include "tst_debugprogram.moc"
