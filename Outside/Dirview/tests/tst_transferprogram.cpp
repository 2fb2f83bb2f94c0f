// Project transfers in the real program, as the user makes them: a connection added in
// the "Explorer" bar through its dialog, named in the project's properties, files chosen
// in the upload and download dialogs opened with Shift+Alt+U and Shift+Alt+D, against
// OpenSSH's sshd started by the test; and the password asked for when the run does not
// know it (against pyftpdlib), never written anywhere.

#include "App/tests/ProbeRun.h"
#include "Outside/Dirview/tests/TransferTestKit.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using TestServers::ReadFile;
using TestServers::WriteFile;

namespace {

QJsonObject keys(const QString &sequence)
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}});
}

QJsonObject answers(const QJsonArray &dialogs)
{
    return step(QStringLiteral("transferAnswers"), {{QStringLiteral("dialogs"), dialogs}});
}

QJsonObject waitFor(const QString &connection)
{
    return step(QStringLiteral("transferWait"),
                {{QStringLiteral("connection"), connection}, {QStringLiteral("timeout"), 120000}});
}

QJsonObject properties(const QString &connection, const QString &folder)
{
    return QJsonObject{{QStringLiteral("choose"), QJsonObject{{QStringLiteral("Connection"), connection}}},
                       {QStringLiteral("fields"), QJsonObject{{QStringLiteral("FtpDirectory"), folder}}},
                       {QStringLiteral("button"), QStringLiteral("ok")}};
}

QJsonObject choose(const QStringList &checked)
{
    return QJsonObject{{QStringLiteral("check"), QJsonArray::fromStringList(checked)},
                       {QStringLiteral("button"), QStringLiteral("ok")}};
}

QString projectFile(const QString &site)
{
    const QString file = site + QStringLiteral("/site.tepprj");
    WriteFile(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n<settings/>\n</project>\n");
    return file;
}

// Whether any file below folder holds bytes.
QString fileHolding(const QString &folder, const QByteArray &bytes)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (ReadFile(path).contains(bytes))
            return path;
    }
    return QString();
}

} // namespace

class tst_TransferProgram : public QObject
{
    Q_OBJECT

private slots:
    void sftpUploadAndDownloadThroughTheDialogs()
    {
        TestServers::CSshServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error()));
        // Already on the server: a folder the project does not have.
        const QByteArray remoteBytes = TestKit::BinaryBytes().left(3000) + "\x00\xff";
        QVERIFY(server.PutRemote(QStringLiteral("www/extra/r.bin"), "not wanted"));
        QVERIFY(server.PutRemote(QStringLiteral("www/extra/deeper/s.bin"), remoteBytes));

        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        const QString spaced = QStringLiteral("dir with space/na\u00efve \u0444\u0430\u0439\u043b \u00e9.php");
        const QMap<QString, QByteArray> files{{QStringLiteral("index.php"), "<?php echo 1;\n"},
                                              {QStringLiteral("sub/a.php"), "<?php // a\r\n"},
                                              {QStringLiteral("sub/b.php"), "<?php // b\n"},
                                              {QStringLiteral("bin/data.bin"), TestKit::BinaryBytes()},
                                              {QStringLiteral("bin/deep/empty.txt"), QByteArray()},
                                              {spaced, "<?php // \xc3\xa9\n"}};
        for (auto it = files.begin(); it != files.end(); ++it)
            QVERIFY(WriteFile(site + QLatin1Char('/') + it.key(), it.value()));
        const QString project = projectFile(site);

        const QJsonObject connection{
            {QStringLiteral("choose"), QJsonObject{{QStringLiteral("protocol"), QStringLiteral("SFTP")}}},
            {QStringLiteral("fields"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("site")},
                         {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                         {QStringLiteral("user"), server.User()},
                         {QStringLiteral("keyFile"), server.UserKey()},
                         {QStringLiteral("basePath"), server.Remote()}}},
            {QStringLiteral("spins"), QJsonObject{{QStringLiteral("port"), server.Port()}}},
            {QStringLiteral("button"), QStringLiteral("ok")}};
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box,
                                  {answers({connection,
                                            properties(QStringLiteral("site"), QStringLiteral("www")),
                                            // Only one file of sub, all of bin (never expanded),
                                            // and the folder with the unusual name.
                                            choose({QStringLiteral("sub/a.php"), QStringLiteral("bin"),
                                                    QStringLiteral("dir with space")}),
                                            choose({QStringLiteral("extra/deeper/s.bin")})}),
                                   step(QStringLiteral("explorer"), {{QStringLiteral("click"), QStringLiteral("Add...")}}),
                                   step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
                                   menuCommand(QStringLiteral("Project"), QStringLiteral("&Modify"), true),
                                   keys(QStringLiteral("Shift+Alt+U")),
                                   waitFor(QStringLiteral("site")),
                                   keys(QStringLiteral("Shift+Alt+D")),
                                   waitFor(QStringLiteral("site"))},
                                  {QStringLiteral("Yes")}, {}, {}, onTestDisplay());
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());

        // The connection was added through the bar's dialog and is listed there.
        const QJsonObject added = resultAt(run, 1);
        QVERIFY(added.value(QStringLiteral("clicked")).toBool());
        const QJsonArray addDialogs = added.value(QStringLiteral("dialogs")).toArray();
        QCOMPARE(addDialogs.size(), 1);
        QCOMPARE(addDialogs[0].toObject().value(QStringLiteral("class")).toString(), QStringLiteral("CConnectionDlg"));
        QVERIFY(!addDialogs[0].toObject().value(QStringLiteral("stayedOpen")).toBool());
        QCOMPARE(strings(added.value(QStringLiteral("rows"))),
                 QStringList{QStringLiteral("site  (SFTP %1@127.0.0.1)").arg(server.User())});

        // The project offered it by name.
        QVERIFY(resultAt(run, 3).value(QStringLiteral("found")).toBool());
        QVERIFY(resultAt(run, 4).value(QStringLiteral("handled")).toBool());
        const QJsonObject uploaded = resultAt(run, 5);
        QVERIFY(!uploaded.value(QStringLiteral("busy")).toBool());
        const QJsonArray seen = uploaded.value(QStringLiteral("dialogs")).toArray();
        QCOMPARE(seen.size(), 2);
        const QJsonObject props = seen[0].toObject();
        QCOMPARE(props.value(QStringLiteral("class")).toString(), QStringLiteral("CProjectPropertiesDialog"));
        QCOMPARE(strings(props.value(QStringLiteral("combos")).toObject().value(QStringLiteral("Connection"))),
                 (QStringList{QString(), QStringLiteral("site")}));
        const QJsonObject upload = seen[1].toObject();
        QCOMPARE(upload.value(QStringLiteral("title")).toString(), QStringLiteral("Upload"));
        QCOMPARE(strings(upload.value(QStringLiteral("missing"))), QStringList());
        // Folders first, each listed only when opened.
        QCOMPARE(strings(upload.value(QStringLiteral("tree"))),
                 (QStringList{QStringLiteral(".:0"), QStringLiteral("bin:0"), QStringLiteral("bin/..."),
                              QStringLiteral("dir with space:0"), QStringLiteral("dir with space/..."),
                              QStringLiteral("sub:0"), QStringLiteral("sub/..."), QStringLiteral("index.php:0"),
                              QStringLiteral("site.tepprj:0")}));
        const QStringList chosen = strings(upload.value(QStringLiteral("treeChosen")));
        QVERIFY2(chosen.contains(QStringLiteral("sub:1")) && chosen.contains(QStringLiteral("sub/a.php:2"))
                     && chosen.contains(QStringLiteral("sub/b.php:0")) && chosen.contains(QStringLiteral("bin:2"))
                     && chosen.contains(QStringLiteral("index.php:0")),
                 qPrintable(chosen.join(QLatin1Char(' '))));
        const QStringList upLines = strings(uploaded.value(QStringLiteral("output")));
        QVERIFY2(upLines.contains(QStringLiteral("Status: Uploading to \"site\": 9 of 9 item(s) done, 0 failed.")),
                 qPrintable(upLines.join(QLatin1Char('\n'))));
        // The host key was asked for once, with its fingerprint.
        const QStringList asked = messageTexts(run);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains(QStringLiteral("SHA256:")));

        // Exactly the chosen files, byte for byte.
        const QString www = server.Remote() + QStringLiteral("/www");
        QCOMPARE(TestKit::Listing(www),
                 (QStringList{QStringLiteral("bin/"), QStringLiteral("bin/data.bin"), QStringLiteral("bin/deep/"),
                              QStringLiteral("bin/deep/empty.txt"), QStringLiteral("dir with space/"), spaced,
                              QStringLiteral("extra/"), QStringLiteral("extra/deeper/"),
                              QStringLiteral("extra/deeper/s.bin"), QStringLiteral("extra/r.bin"),
                              QStringLiteral("sub/"), QStringLiteral("sub/a.php")}));
        for (const QString &name : {QStringLiteral("sub/a.php"), QStringLiteral("bin/data.bin"),
                                    QStringLiteral("bin/deep/empty.txt"), spaced})
            QVERIFY2(ReadFile(www + QLatin1Char('/') + name) == files.value(name), qPrintable(name));

        // The download brought exactly the one nested file.
        const QJsonObject downloaded = resultAt(run, 7);
        QVERIFY(!downloaded.value(QStringLiteral("busy")).toBool());
        const QJsonArray downDialogs = downloaded.value(QStringLiteral("dialogs")).toArray();
        QCOMPARE(downDialogs.size(), 1);
        QCOMPARE(downDialogs[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Download"));
        QCOMPARE(strings(downDialogs[0].toObject().value(QStringLiteral("missing"))), QStringList());
        const QStringList downLines = strings(downloaded.value(QStringLiteral("output")));
        QVERIFY2(downLines.contains(QStringLiteral("Status: Downloading from \"site\": 4 of 4 item(s) done, 0 failed.")),
                 qPrintable(downLines.join(QLatin1Char('\n'))));
        QStringList expected;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QStringList parts = it.key().split(QLatin1Char('/'));
            for (int i = 1; i < parts.size(); ++i)
                expected << QStringList(parts.mid(0, i)).join(QLatin1Char('/')) + QLatin1Char('/');
            expected << it.key();
        }
        expected << QStringLiteral("extra/") << QStringLiteral("extra/deeper/") << QStringLiteral("extra/deeper/s.bin")
                 << QStringLiteral("site.tepprj");
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(TestKit::Listing(site), expected);
        QCOMPARE(ReadFile(site + QStringLiteral("/extra/deeper/s.bin")), remoteBytes);
    }

    void unknownPasswordIsAskedForAndNeverWritten()
    {
        QTemporaryDir served;
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path()));
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        QVERIFY(WriteFile(site + QStringLiteral("/a.php"), "<?php echo 'a';\n"));
        const QString project = projectFile(site);
        const QString password = TestServers::CFtpServer::Password();
        const QJsonObject connection{
            {QStringLiteral("choose"), QJsonObject{{QStringLiteral("protocol"), QStringLiteral("FTP")}}},
            {QStringLiteral("fields"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("ftp site")},
                         {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                         {QStringLiteral("user"), TestServers::CFtpServer::User()}}},
            {QStringLiteral("spins"), QJsonObject{{QStringLiteral("port"), server.Port()}}},
            {QStringLiteral("button"), QStringLiteral("ok")}};
        const QJsonObject cancel{{QStringLiteral("button"), QStringLiteral("cancel")}};
        const QJsonObject give{{QStringLiteral("fields"), QJsonObject{{QStringLiteral("password"), password}}},
                               {QStringLiteral("button"), QStringLiteral("ok")}};
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box,
                                  {answers({connection, properties(QStringLiteral("ftp site"), QStringLiteral("www")),
                                            choose({QStringLiteral("a.php")}), cancel,
                                            choose({QStringLiteral("a.php")}), give,
                                            choose({QStringLiteral("a.php")})}),
                                   step(QStringLiteral("explorer"), {{QStringLiteral("click"), QStringLiteral("Add...")}}),
                                   step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
                                   menuCommand(QStringLiteral("Project"), QStringLiteral("&Modify"), true),
                                   keys(QStringLiteral("Shift+Alt+U")),
                                   waitFor(QStringLiteral("ftp site")),
                                   keys(QStringLiteral("Shift+Alt+U")),
                                   waitFor(QStringLiteral("ftp site")),
                                   keys(QStringLiteral("Shift+Alt+U")),
                                   waitFor(QStringLiteral("ftp site"))},
                                  {}, {}, {}, onTestDisplay());
        QVERIFY2(run.ok, run.stderrText.constData());

        // Cancel: one line, nothing sent.
        const QJsonObject cancelled = resultAt(run, 5);
        const QJsonArray first = cancelled.value(QStringLiteral("dialogs")).toArray();
        QCOMPARE(first.size(), 3);
        const QJsonObject prompt = first[2].toObject();
        QCOMPARE(prompt.value(QStringLiteral("class")).toString(), QStringLiteral("CPasswordDlg"));
        QCOMPARE(prompt.value(QStringLiteral("title")).toString(), QStringLiteral("Password"));
        QCOMPARE(strings(prompt.value(QStringLiteral("masked"))), QStringList{QStringLiteral("password")});
        QCOMPARE(strings(cancelled.value(QStringLiteral("output"))),
                 QStringList{QStringLiteral("Status: Transfer of \"ftp site\" cancelled: no password was given.")});

        // Given: the upload runs; the next one asks no more.
        const QJsonObject given = resultAt(run, 7);
        QCOMPARE(given.value(QStringLiteral("dialogs")).toArray().size(), 2);
        QCOMPARE(strings(given.value(QStringLiteral("output"))),
                 QStringList{QStringLiteral("Status: Uploading to \"ftp site\": 2 of 2 item(s) done, 0 failed.")});
        QCOMPARE(ReadFile(served.path() + QStringLiteral("/www/a.php")), QByteArray("<?php echo 'a';\n"));
        const QJsonObject again = resultAt(run, 9);
        QCOMPARE(again.value(QStringLiteral("dialogs")).toArray().size(), 1);
        QCOMPARE(strings(again.value(QStringLiteral("output"))),
                 QStringList{QStringLiteral("Status: Uploading to \"ftp site\": 2 of 2 item(s) done, 0 failed.")});

        // Neither the settings, the program's data nor the project hold it.
        const QString sandbox = QFileInfo(box.appDir()).path();
        for (const QString &folder : {QStringLiteral("/config"), QStringLiteral("/data"), QStringLiteral("/home")})
            QCOMPARE(fileHolding(sandbox + folder, password.toUtf8()), QString());
        QCOMPARE(fileHolding(site, password.toUtf8()), QString());
        QVERIFY(!run.stderrText.contains(password.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(tst_TransferProgram)
#include "tst_transferprogram.moc"
