// Project transfers in the real program, as the user makes them: a connection added in
// the "Explorer" bar through its dialog, named in the project's properties, files chosen
// in the upload and download dialogs opened with Shift+Alt+U and Shift+Alt+D, against
// OpenSSH's sshd started by the test; and the password asked for when the run does not
// know it (against pyftpdlib), never written anywhere; against a slowed pyftpdlib, the
// status bar's progress and the transfer commands while an upload runs and after it, and
// a server folder the login may not write; and files saved during a slow upload.

#include "App/tests/ProbeRun.h"
#include "Outside/Dirview/tests/TransferTestKit.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using TestServers::ReadFile;
using TestServers::WriteFile;

namespace {

// Makes the step that presses a shortcut. The "handled" value in its result tells whether the
// program took the keys.
QJsonObject keys(const QString &sequence)
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}});
}

// Lists the answers for the dialogs in the order in which the run opens them. It goes first in
// each run, so the list is in place before a dialog appears, and it takes result index 0.
QJsonObject answers(const QJsonArray &dialogs)
{
    return step(QStringLiteral("transferAnswers"), {{QStringLiteral("dialogs"), dialogs}});
}

// The result carries "busy", the "dialogs" seen and the "output" lines. A run with several
// transfers gets these separately for each wait, so a test can tell which dialogs belonged to
// which transfer.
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

// The paths are relative to the root of the dialog's tree. Ticking a folder takes everything below
// it, even if the folder was never opened.
QJsonObject choose(const QStringList &checked)
{
    return QJsonObject{{QStringLiteral("check"), QJsonArray::fromStringList(checked)},
                       {QStringLiteral("button"), QStringLiteral("ok")}};
}

// Like waitFor, but the result also holds samples taken during the transfer and the state after
// it, for tests of what the user sees meanwhile.
QJsonObject watch(const QString &connection)
{
    return step(QStringLiteral("transferWatch"),
                {{QStringLiteral("connection"), connection}, {QStringLiteral("timeout"), 120000},
                 {QStringLiteral("settle"), 5000}});
}

// pyftpdlib's server receiving at most about 64 KiB a second (after a first burst), so
// that a transfer of a few hundred KiB lasts seconds.
bool startSlowServer(TestServers::CFtpServer &server, const QString &folder)
{
    // The server is set up through its environment, so the variables must be there before Start.
    // They are removed afterwards so that a server started later in the same test process does not
    // become slow too; the running one keeps its own copy.
    qputenv("FTP_MODE", "slow in");
    qputenv("FTP_READ_LIMIT", "65536");
    const bool started = server.Start(folder, TestServers::kFtpServerScript);
    qunsetenv("FTP_MODE");
    qunsetenv("FTP_READ_LIMIT");
    return started;
}

// The password is given here, so no prompt comes up during the run and the answers need no entry
// for one. There is no base path either: the project's folder counts from the served root.
QJsonObject ftpConnection(const QString &name, int port)
{
    return QJsonObject{
        {QStringLiteral("choose"), QJsonObject{{QStringLiteral("protocol"), QStringLiteral("FTP")}}},
        {QStringLiteral("fields"),
         QJsonObject{{QStringLiteral("name"), name},
                     {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                     {QStringLiteral("user"), TestServers::CFtpServer::User()},
                     {QStringLiteral("password"), TestServers::CFtpServer::Password()}}},
        {QStringLiteral("spins"), QJsonObject{{QStringLiteral("port"), port}}},
        {QStringLiteral("button"), QStringLiteral("ok")}};
}

// A project with empty settings names no connection, so each run has to set one through the
// properties dialog. The file lies in the site folder itself and therefore shows up in the upload
// tree and in local listings.
QString projectFile(const QString &site)
{
    const QString file = site + QStringLiteral("/site.tepprj");
    WriteFile(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n<settings/>\n</project>\n");
    return file;
}

// Whether any file below folder holds bytes.
QString fileHolding(const QString &folder, const QByteArray &bytes)
{
    // Hidden and system files are included, since settings are often kept in dot files that a
    // plain listing leaves out.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Compares raw bytes, so binary files are searched as well as text. The first match ends
        // the search.
        if (ReadFile(path).contains(bytes))
            return path;
    }
    // Empty means not found. Callers compare with an empty string, so a failure prints the path of
    // the file that holds the bytes.
    return QString();
}

} // namespace

// Drives the real program through scripted steps and checks what it reports and what ends up on
// disk. Each test starts its own server, writes a small project and hands runSteps a list that
// begins with the dialog answers, adds a connection, opens the project and names the connection in
// its properties. A shortcut or a save then starts the transfer, and a wait or watch step collects
// the outcome. Results are read by step index, counted from 0, so inserting a step shifts every
// later resultAt. No state is shared between the tests.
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
        // Lies beside the wanted branch, so that a download taking too much would bring it along.
        QVERIFY(server.PutRemote(QStringLiteral("www/extra/r.bin"), "not wanted"));
        // Two folders deep, neither of which exists locally, so the download has to create both.
        QVERIFY(server.PutRemote(QStringLiteral("www/extra/deeper/s.bin"), remoteBytes));

        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        // Blanks, accented Latin and Cyrillic letters in one path. The escapes keep the name
        // independent of the encoding the source is read in.
        const QString spaced = QStringLiteral("dir with space/na\u00efve \u0444\u0430\u0439\u043b \u00e9.php");
        // CR LF in one file and LF in the others would show a conversion of line ends; the empty
        // file and the binary one cover the remaining kinds of content.
        const QMap<QString, QByteArray> files{{QStringLiteral("index.php"), "<?php echo 1;\n"},
                                              {QStringLiteral("sub/a.php"), "<?php // a\r\n"},
                                              {QStringLiteral("sub/b.php"), "<?php // b\n"},
                                              {QStringLiteral("bin/data.bin"), TestKit::BinaryBytes()},
                                              {QStringLiteral("bin/deep/empty.txt"), QByteArray()},
                                              {spaced, "<?php // \xc3\xa9\n"}};
        for (auto it = files.begin(); it != files.end(); ++it)
            QVERIFY(WriteFile(site + QLatin1Char('/') + it.key(), it.value()));
        const QString project = projectFile(site);

        // The base path is the server's own folder, so "www" in the project's properties ends up
        // as Remote()/www, where the files above were put.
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
        // Result indices used below: 0 answers, 1 explorer, 2 open project, 3 Modify, 4 upload
        // keys, 5 upload wait, 6 download keys, 7 download wait. The "Yes" answers the host key
        // question, which is a message box and not one of the listed dialogs.
        const SRun run
            = runSteps(box,
                       {answers({connection,
                                 properties(QStringLiteral("site"), QStringLiteral("www")),
                                 // Only one file of sub, all of bin (never expanded),
                                 // and the folder with the unusual name.
                                 choose({QStringLiteral("sub/a.php"),
                                         QStringLiteral("bin"),
                                         QStringLiteral("dir with space")}),
                                 choose({QStringLiteral("extra/deeper/s.bin")})}),
                        step(QStringLiteral("explorer"),
                             {{QStringLiteral("click"), QStringLiteral("Add...")}}),
                        openProjectStep(project),
                        menuCommand(QStringLiteral("Project"), QStringLiteral("&Modify"), true),
                        keys(QStringLiteral("Shift+Alt+U")),
                        waitFor(QStringLiteral("site")),
                        keys(QStringLiteral("Shift+Alt+D")),
                        waitFor(QStringLiteral("site"))},
                       {QStringLiteral("Yes")},
                       {},
                       {},
                       onTestDisplay());
        // Checked before anything else, as the step results mean something only if the run went
        // through; the program's error output is shown on failure.
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());

        // The connection was added through the bar's dialog and is listed there.
        const QJsonObject added = resultAt(run, 1);
        QVERIFY(added.value(QStringLiteral("clicked")).toBool());
        const QJsonArray addDialogs = added.value(QStringLiteral("dialogs")).toArray();
        QCOMPARE(addDialogs.size(), 1);
        QCOMPARE(addDialogs[0].toObject().value(QStringLiteral("class")).toString(), QStringLiteral("CConnectionDlg"));
        // The dialog closed on OK, so it accepted the values and did not hold them back for
        // correction.
        QVERIFY(!addDialogs[0].toObject().value(QStringLiteral("stayedOpen")).toBool());
        QCOMPARE(strings(added.value(QStringLiteral("rows"))),
                 QStringList{QStringLiteral("site  (SFTP %1@127.0.0.1)").arg(server.User())});

        // The project offered it by name.
        QVERIFY(resultAt(run, 3).value(QStringLiteral("found")).toBool());
        QVERIFY(resultAt(run, 4).value(QStringLiteral("handled")).toBool());
        const QJsonObject uploaded = resultAt(run, 5);
        // Still busy here would mean that the wait gave up before the transfer ended.
        QVERIFY(!uploaded.value(QStringLiteral("busy")).toBool());
        const QJsonArray seen = uploaded.value(QStringLiteral("dialogs")).toArray();
        // The properties dialog opened two steps earlier but is reported with this wait, so it
        // comes first and the upload dialog second.
        QCOMPARE(seen.size(), 2);
        const QJsonObject props = seen[0].toObject();
        QCOMPARE(props.value(QStringLiteral("class")).toString(), QStringLiteral("CProjectPropertiesDialog"));
        // The empty entry stands for no connection. "site" is there in the same run in which it
        // was added, so the list needs no restart.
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
        // The states are 0 for not ticked, 1 for partly and 2 for ticked. One of the two files in
        // sub is chosen, so sub shows 1; bin was ticked as a whole and shows 2.
        QVERIFY2(chosen.contains(QStringLiteral("sub:1")) && chosen.contains(QStringLiteral("sub/a.php:2"))
                     && chosen.contains(QStringLiteral("sub/b.php:0")) && chosen.contains(QStringLiteral("bin:2"))
                     && chosen.contains(QStringLiteral("index.php:0")),
                 qPrintable(chosen.join(QLatin1Char(' '))));
        const QStringList upLines = strings(uploaded.value(QStringLiteral("output")));
        // Folders count as items: www, bin, bin/data.bin, bin/deep, bin/deep/empty.txt, "dir with
        // space" and its file, sub and sub/a.php make 9. The contents of bin are included although
        // the folder was never opened in the dialog.
        QVERIFY2(upLines.contains(QStringLiteral("Status: Uploading to \"site\": 9 of 9 item(s) done, 0 failed.")),
                 qPrintable(upLines.join(QLatin1Char('\n'))));
        // The host key was asked for once, with its fingerprint.
        const QStringList asked = messageTexts(run);
        // The run made an upload and a download, so a single question also shows that the accepted
        // key was kept for the second.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains(QStringLiteral("SHA256:")));

        // Exactly the chosen files, byte for byte.
        const QString www = server.Remote() + QStringLiteral("/www");
        // index.php, sub/b.php and site.tepprj were not ticked and must be absent, while extra,
        // which only the server had, must still be there.
        QCOMPARE(TestKit::Listing(www),
                 (QStringList{QStringLiteral("bin/"), QStringLiteral("bin/data.bin"), QStringLiteral("bin/deep/"),
                              QStringLiteral("bin/deep/empty.txt"), QStringLiteral("dir with space/"), spaced,
                              QStringLiteral("extra/"), QStringLiteral("extra/deeper/"),
                              QStringLiteral("extra/deeper/s.bin"), QStringLiteral("extra/r.bin"),
                              QStringLiteral("sub/"), QStringLiteral("sub/a.php")}));
        // The listing above proves the names only; this compares the contents of the four uploaded
        // files.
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
        // The four items are the site folder itself, extra, extra/deeper and s.bin.
        QVERIFY2(downLines.contains(QStringLiteral("Status: Downloading from \"site\": 4 of 4 item(s) done, 0 failed.")),
                 qPrintable(downLines.join(QLatin1Char('\n'))));
        QStringList expected;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QStringList parts = it.key().split(QLatin1Char('/'));
            // Adds each parent folder with a slash. For "bin/deep/empty.txt" i runs from 1 to 2
            // and gives "bin/" and "bin/deep/"; the file itself follows after the loop.
            for (int i = 1; i < parts.size(); ++i)
                expected << QStringList(parts.mid(0, i)).join(QLatin1Char('/')) + QLatin1Char('/');
            expected << it.key();
        }
        expected << QStringLiteral("extra/") << QStringLiteral("extra/deeper/") << QStringLiteral("extra/deeper/s.bin")
                 << QStringLiteral("site.tepprj");
        // Folders with several files were added once per file, such as "sub/" for a.php and b.php,
        // whereas the listing names each folder once.
        expected.removeDuplicates();
        expected.sort();
        // The untouched local files must still be there, and extra/r.bin must not have come along.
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
        // The password field is left out on purpose, which is what makes the program ask for it
        // later.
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
        // The answers after the first two spread over three uploads: choose and cancel, then
        // choose and give, then choose alone. The waits are at indices 5, 7 and 9. A prompt in the
        // third upload would find no answer left in the list.
        const SRun run
            = runSteps(box,
                       {answers({connection,
                                 properties(QStringLiteral("ftp site"), QStringLiteral("www")),
                                 choose({QStringLiteral("a.php")}),
                                 cancel,
                                 choose({QStringLiteral("a.php")}),
                                 give,
                                 choose({QStringLiteral("a.php")})}),
                        step(QStringLiteral("explorer"),
                             {{QStringLiteral("click"), QStringLiteral("Add...")}}),
                        openProjectStep(project),
                        menuCommand(QStringLiteral("Project"), QStringLiteral("&Modify"), true),
                        keys(QStringLiteral("Shift+Alt+U")),
                        waitFor(QStringLiteral("ftp site")),
                        keys(QStringLiteral("Shift+Alt+U")),
                        waitFor(QStringLiteral("ftp site")),
                        keys(QStringLiteral("Shift+Alt+U")),
                        waitFor(QStringLiteral("ftp site"))},
                       {},
                       {},
                       {},
                       onTestDisplay());
        QVERIFY2(run.ok, run.stderrText.constData());

        // Cancel: one line, nothing sent.
        const QJsonObject cancelled = resultAt(run, 5);
        const QJsonArray first = cancelled.value(QStringLiteral("dialogs")).toArray();
        // The properties, the upload dialog and the password prompt, in that order, so the prompt
        // is at index 2.
        QCOMPARE(first.size(), 3);
        const QJsonObject prompt = first[2].toObject();
        QCOMPARE(prompt.value(QStringLiteral("class")).toString(), QStringLiteral("CPasswordDlg"));
        QCOMPARE(prompt.value(QStringLiteral("title")).toString(), QStringLiteral("Password"));
        // The field is reported as masked, so the typed password is not readable on the screen.
        QCOMPARE(strings(prompt.value(QStringLiteral("masked"))), QStringList{QStringLiteral("password")});
        // The whole output is compared, so any other line, such as an attempt to connect that
        // failed, would show.
        QCOMPARE(strings(cancelled.value(QStringLiteral("output"))),
                 QStringList{QStringLiteral("Status: Transfer of \"ftp site\" cancelled: no password was given.")});

        // Given: the upload runs; the next one asks no more.
        const QJsonObject given = resultAt(run, 7);
        // The upload dialog and the prompt: the cancelled attempt must not be remembered as an
        // answer.
        QCOMPARE(given.value(QStringLiteral("dialogs")).toArray().size(), 2);
        // The two items are the folder www and a.php.
        QCOMPARE(strings(given.value(QStringLiteral("output"))),
                 QStringList{QStringLiteral("Status: Uploading to \"ftp site\": 2 of 2 item(s) done, 0 failed.")});
        QCOMPARE(ReadFile(served.path() + QStringLiteral("/www/a.php")), QByteArray("<?php echo 'a';\n"));
        const QJsonObject again = resultAt(run, 9);
        // Only the upload dialog: the password given before is still known within this run.
        QCOMPARE(again.value(QStringLiteral("dialogs")).toArray().size(), 1);
        // The folder www exists by now and still counts as done, so the total stays at 2.
        QCOMPARE(strings(again.value(QStringLiteral("output"))),
                 QStringList{QStringLiteral("Status: Uploading to \"ftp site\": 2 of 2 item(s) done, 0 failed.")});

        // Neither the settings, the program's data nor the project hold it.
        const QString sandbox = QFileInfo(box.appDir()).path();
        // These folders lie beside the program's own in the sandbox. The search comes after the
        // run, when whatever the program saves on closing has been written too.
        for (const QString &folder : {QStringLiteral("/config"), QStringLiteral("/data"), QStringLiteral("/home")})
            QCOMPARE(fileHolding(sandbox + folder, password.toUtf8()), QString());
        QCOMPARE(fileHolding(site, password.toUtf8()), QString());
        // The error output is searched as well, since a logged command or address could carry the
        // password.
        QVERIFY(!run.stderrText.contains(password.toUtf8()));
    }

    void progressShowsAndCommandsWaitWhileATransferRuns()
    {
        QTemporaryDir served;
        TestServers::CFtpServer server;
        QVERIFY(startSlowServer(server, served.path()));
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        // The server lets a data connection's first 128 KiB through at once, then about
        // 64 KiB a second: about two seconds a file, so the states are seen while it runs.
        const QStringList names{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")};
        QMap<QString, QByteArray> files;
        for (int i = 0; i < names.size(); ++i) {
            // 12 copies cut to 160 KiB, which is 163840 bytes; the source needs at least 13654
            // bytes for the copies to reach that length. Shorter files could pass within the
            // server's first burst and leave nothing to observe.
            QByteArray bytes = TestKit::BinaryBytes().repeated(12).left(160 * 1024);
            // A different first byte in each file, so that contents stored under the wrong name
            // would be noticed.
            bytes[0] = char('a' + i);
            files[names[i]] = bytes;
            QVERIFY(WriteFile(site + QLatin1Char('/') + names[i], bytes));
        }
        const QString project = projectFile(site);
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run
            = runSteps(box,
                       {answers({ftpConnection(QStringLiteral("slow"), server.Port()),
                                 properties(QStringLiteral("slow"), QStringLiteral("www")),
                                 choose(names)}),
                        step(QStringLiteral("explorer"),
                             {{QStringLiteral("click"), QStringLiteral("Add...")}}),
                        openProjectStep(project),
                        menuCommand(QStringLiteral("Project"), QStringLiteral("&Modify"), true),
                        keys(QStringLiteral("Shift+Alt+U")),
                        watch(QStringLiteral("slow"))},
                       {},
                       {},
                       {},
                       onTestDisplay());
        QVERIFY2(run.ok, run.stderrText.constData());
        // Index 5 is the watch step, the last of the run.
        const QJsonObject watched = resultAt(run, 5);
        QVERIFY(watched.value(QStringLiteral("found")).toBool());
        QVERIFY(!watched.value(QStringLiteral("busy")).toBool());
        // What was seen, compactly, for a failure's message.
        QString report = strings(watched.value(QStringLiteral("labels"))).join(QLatin1Char(' '));
        // Each sample goes on a line of its own, so a failed check below shows the course of the
        // whole transfer.
        for (const QJsonValue &sample : watched.value(QStringLiteral("samples")).toArray())
            report += QLatin1Char('\n') + QString::fromUtf8(QJsonDocument(sample.toObject()).toJson(QJsonDocument::Compact));

        // The menu's entries and the project bar's buttons.
        const QStringList labels = strings(watched.value(QStringLiteral("labels")));
        QVERIFY2(labels.contains(QStringLiteral("menu:Upload")) && labels.contains(QStringLiteral("menu:Download")),
                 qPrintable(report));
        // Exactly one Upload and one Download button on the project bar, whatever the bar's own
        // name between the colons is.
        QCOMPARE(labels.filter(QRegularExpression(QStringLiteral("^bar:.*:(Upload|Download)$"))).size(), 2);
        // The "entries" strings hold one digit per label, 1 for enabled and 0 for disabled, so the
        // expected strings follow the number of labels: four labels give "0000" and "1111".
        const QString allOff(labels.size(), QLatin1Char('0'));
        const QString allOn(labels.size(), QLatin1Char('1'));

        // Samples taken before the start or after the end say nothing about a running transfer and
        // are left out.
        QList<QJsonObject> running;
        for (const QJsonValue &sample : watched.value(QStringLiteral("samples")).toArray()) {
            if (sample.toObject().value(QStringLiteral("busy")).toBool())
                running << sample.toObject();
        }
        // The transfer's end gives the commands back a moment before the bar goes: a
        // last sample may fall between the two.
        while (running.size() > 1
               && running.last().value(QStringLiteral("commands")).toString() == QLatin1String("1111"))
            running.removeLast();
        QVERIFY2(!running.isEmpty(), qPrintable(report));
        // While it runs the four commands say disabled, and what the user sees follows
        // them: once off, the entries stay off until the end.
        bool off = false;
        bool midway = false;
        for (const QJsonObject &sample : running) {
            QVERIFY2(sample.value(QStringLiteral("commands")).toString() == QLatin1String("0000"), qPrintable(report));
            const QString entries = sample.value(QStringLiteral("entries")).toString();
            // The visible entries may follow the commands a little later, so samples before the
            // first "all off" are let through. From then on an entry that comes back on is a
            // failure.
            if (off)
                QVERIFY2(entries == allOff, qPrintable(report));
            off = off || entries == allOff;
            // The status bar shows the transfer and how far it got: four items, the
            // folder and the three files.
            const int value = sample.value(QStringLiteral("value")).toInt();
            // One sample strictly between 0 and 4 is enough. Requiring it of all would fail at the
            // start, before the first item is done.
            if (sample.value(QStringLiteral("text")).toString().startsWith(QLatin1String("Uploading to slow "))
                && sample.value(QStringLiteral("maximum")).toInt() == 4 && value > 0 && value < 4)
                midway = true;
        }
        // Needed besides the loop: entries that never went off would pass every check in it.
        QVERIFY2(off, qPrintable(report));
        QVERIFY2(midway, qPrintable(report));
        // After it the commands and the entries are on again, and the bar says so.
        QCOMPARE(watched.value(QStringLiteral("commandsAfter")).toString(), QStringLiteral("1111"));
        QCOMPARE(watched.value(QStringLiteral("after")).toString(), allOn);
        QCOMPARE(watched.value(QStringLiteral("progressAfter")).toString(), QStringLiteral("Done"));
        QCOMPARE(strings(watched.value(QStringLiteral("output"))),
                 QStringList{QStringLiteral("Status: Uploading to \"slow\": 4 of 4 item(s) done, 0 failed.")});
        for (const QString &name : names)
            QVERIFY2(ReadFile(served.path() + QStringLiteral("/www/") + name) == files.value(name), qPrintable(name));
    }

    void savesDuringAnUploadAreUploadedAfterIt()
    {
        QTemporaryDir served;
        // The store log gets a folder of its own, so it does not turn up among the served files.
        QTemporaryDir notes;
        const QString stores = notes.path() + QStringLiteral("/stores");
        // The server notes each stored file there as one line; the test counts the lines to learn
        // how many uploads really took place.
        qputenv("FTP_STORE_LOG", QFile::encodeName(stores));
        qputenv("FTP_MODE", "slow store");
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path(), TestServers::kFtpServerScript));
        qunsetenv("FTP_MODE");
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        const QString file = site + QStringLiteral("/a.php");
        QVERIFY(WriteFile(file, "\n"));
        const QString project = projectFile(site);
        QJsonObject props = properties(QStringLiteral("onsave"), QStringLiteral("www"));
        // Adds a tick box to the usual answer: with UploadOnSave on, saving alone starts a
        // transfer, so this run presses no upload shortcut.
        props[QStringLiteral("boxes")] = QJsonObject{{QStringLiteral("UploadOnSave"), true}};
        AppSandbox box;
        QVERIFY(box.isValid());
        // Three saves within a second; the server takes a second for each upload.
        const SRun run
            = runSteps(box,
                       {answers({ftpConnection(QStringLiteral("onsave"), server.Port()), props}),
                        step(QStringLiteral("explorer"),
                             {{QStringLiteral("click"), QStringLiteral("Add...")}}),
                        openProjectStep(project),
                        menuCommand(QStringLiteral("Project"), QStringLiteral("&Modify"), true),
                        open(file, QStringLiteral("a"), 1),
                        setLine(QStringLiteral("a"), 0, QStringLiteral("A")),
                        onDoc(QStringLiteral("save"), QStringLiteral("a")),
                        setLine(QStringLiteral("a"), 0, QStringLiteral("BA")),
                        onDoc(QStringLiteral("save"), QStringLiteral("a")),
                        setLine(QStringLiteral("a"), 0, QStringLiteral("CBA")),
                        onDoc(QStringLiteral("save"), QStringLiteral("a")),
                        waitFor(QStringLiteral("onsave"))},
                       {},
                       {},
                       {},
                       onTestDisplay());
        QVERIFY2(run.ok, run.stderrText.constData());
        // A 1 means that the save itself succeeded, although the transfer was busy by then.
        for (int i : {6, 8, 10})
            QCOMPARE(resultAt(run, i).value(QStringLiteral("result")).toInt(), 1);
        const QJsonObject waited = resultAt(run, 11);
        QVERIFY(!waited.value(QStringLiteral("busy")).toBool());
        const QStringList lines = strings(waited.value(QStringLiteral("output")));
        const QString report = lines.join(QLatin1Char('\n'));
        // The latest text is on the server, after one upload more than the first.
        QCOMPARE(ReadFile(served.path() + QStringLiteral("/www/a.php")), QByteArray("CBA\n"));
        // Three saves but two stores: the first save starts an upload, and the two made while it
        // runs are joined into one that follows it.
        QCOMPARE(ReadFile(stores).count('\n'), 2);
        // Each of the two later saves is announced, even though a single upload serves both.
        QVERIFY2(lines.filter(QStringLiteral("is uploaded to \"onsave\" when the running transfer ends.")).size() == 2,
                 qPrintable(report));
        // One summary per upload, each with the file as its only item; unlike an upload from the
        // dialog, no folder is counted.
        QVERIFY2(lines.filter(QStringLiteral("Uploading to \"onsave\": 1 of 1 item(s) done, 0 failed.")).size() == 2,
                 qPrintable(report));
        // No save may be turned away because a transfer is running.
        QVERIFY2(lines.filter(QStringLiteral("is not started")).isEmpty(), qPrintable(report));
    }

    void permissionDeniedFailsEachItem()
    {
        QTemporaryDir served;
        // Has to exist beforehand, because the login may not create anything within it. The
        // project's folder "locked/www" is below it and missing, so creating it is the first thing
        // to be refused.
        QVERIFY(QDir().mkpath(served.path() + QStringLiteral("/locked")));
        TestServers::CFtpServer server;
        QVERIFY(startSlowServer(server, served.path()));
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        QVERIFY(WriteFile(site + QStringLiteral("/a.php"), "<?php echo 'a';\n"));
        // A file in a sub-folder, so that a refused folder and a file inside it both occur below
        // the root.
        QVERIFY(WriteFile(site + QStringLiteral("/sub/b.php"), "<?php echo 'b';\n"));
        const QString project = projectFile(site);
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run
            = runSteps(box,
                       {answers({ftpConnection(QStringLiteral("locked"), server.Port()),
                                 properties(QStringLiteral("locked"), QStringLiteral("locked/www")),
                                 choose({QStringLiteral("a.php"), QStringLiteral("sub")})}),
                        step(QStringLiteral("explorer"),
                             {{QStringLiteral("click"), QStringLiteral("Add...")}}),
                        openProjectStep(project),
                        menuCommand(QStringLiteral("Project"), QStringLiteral("&Modify"), true),
                        keys(QStringLiteral("Shift+Alt+U")),
                        waitFor(QStringLiteral("locked"))},
                       {},
                       {},
                       {},
                       onTestDisplay());
        QVERIFY2(run.ok, run.stderrText.constData());
        const QJsonObject waited = resultAt(run, 5);
        QVERIFY(!waited.value(QStringLiteral("busy")).toBool());
        const QStringList lines = strings(waited.value(QStringLiteral("output")));
        const QString report = lines.join(QLatin1Char('\n'));
        // The remote folder, the file, the sub-folder and its file: each refused once,
        // and none counted as done.
        QCOMPARE(lines.size(), 5);
        // The summary is the last line and starts with "Error", where the successful runs above
        // have "Status".
        QVERIFY2(lines.last() == QLatin1String("Error: Uploading to \"locked\": 0 of 4 item(s) done, 4 failed."),
                 qPrintable(report));
        const QStringList failures = lines.mid(0, 4);
        // The closing quote in the folder patterns keeps them apart: "/locked/www" alone would
        // also match the line for "/locked/www/sub". The file patterns end in " failed" because
        // those lines name the file before that word.
        const QStringList items{QStringLiteral("/locked/www\""), QStringLiteral("/a.php failed"),
                                QStringLiteral("/locked/www/sub\""), QStringLiteral("/sub/b.php failed")};
        // A size of 1 catches both an item that went unreported and one reported twice, as after a
        // silent retry.
        for (const QString &item : items)
            QVERIFY2(failures.filter(item).size() == 1, qPrintable(item + QLatin1Char('\n') + report));
        // Each says it failed and why: the server's refusal.
        for (const QString &line : failures)
            QVERIFY2((line.startsWith(QLatin1String("Error: Cannot ")) || line.startsWith(QLatin1String("Error: Upload of ")))
                         && (line.contains(QLatin1String("550")) || line.contains(QLatin1String("denied"))),
                     qPrintable(report));
        // Neither www nor sub was created, so the refusals were real and not just reported.
        QCOMPARE(TestKit::Listing(served.path()), QStringList{QStringLiteral("locked/")});
    }
};

// The program runs as a separate process with its own display, so the test itself needs no GUI
// application object.
QTEST_GUILESS_MAIN(tst_TransferProgram)
#include "tst_transferprogram.moc"
