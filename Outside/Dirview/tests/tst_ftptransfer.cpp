// Transfers over FTP against pyftpdlib started by the test: the same upload and download
// as over SFTP, a refused login, an unreachable server, hostile names in a listing, and
// a server that stops in the middle of a download; downloads through links in the
// project, an upload that replaces the old file at once, a write the server refuses for
// want of room, and files saved while an upload runs.

#include "Lib/MessageBox.h"
#include "Outside/Dirview/FileTransfer.h"
#include "Outside/Dirview/tests/TransferTestKit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QtTest>

using namespace TE::Dirview;
using TestServers::ReadFile;

namespace {


} // namespace

// Runs uploads, downloads and folder listings against a real FTP server process and judges them by
// what is left on both sides. Each transfer test serves a temporary folder with its own
// CFtpServer, builds a CFileTransfer from Connection and attaches a CLines to collect the report
// lines before the first transfer. UploadItems and DownloadItems can return while the work still
// runs, so TestKit::Wait has to come before the report or the folders are checked, whereas
// GetFolderTree fills its tree before it returns. Take hands over the lines gathered so far and
// empties the collector, so a later Take shows the next transfer alone. Server behaviour is chosen
// through FTP_MODE, which must be set before Start.
class TestFtpTransfer : public QObject
{
    Q_OBJECT

    static SConnectionInfo Connection(int port, const QString &password = TestServers::CFtpServer::Password())
    {
        // The name is quoted in the report lines, so the expected texts below contain "ftpsite".
        // An empty password makes CFileTransfer ask for one, which the password tests rely on.
        SConnectionInfo info;
        info.name = QStringLiteral("ftpsite");
        info.protocol = SConnectionInfo::Ftp;
        info.host = QStringLiteral("127.0.0.1");
        info.port = port;
        info.user = TestServers::CFtpServer::User();
        info.password = password;
        return info;
    }

    // The password prompt is answered with the right password; asked counts the prompts.
    static void AnswerPasswordPrompts(int &asked)
    {
        // The lambda keeps a reference to the caller's counter, so the caller has to install an
        // empty answerer before that counter goes out of scope, as the tests using this do at
        // their end.
        TE::Base::SetDialogAnswerer([&asked](QDialog &dialog) {
            ++asked;
            // The edit is found by its object name and used without a null check, so the prompt
            // must keep a line edit named "password".
            dialog.findChild<QLineEdit *>(QStringLiteral("password"))->setText(TestServers::CFtpServer::Password());
            dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
    }

private slots:
    // QtTest runs init before each test function and each data row, so a mode left in the
    // environment by one test does not reach the server that the next one starts.
    void init() { qunsetenv("FTP_MODE"); }

    // Sends a whole project up, compares the served folder with the source, then lists and
    // downloads part of it through the same CFileTransfer.
    void uploadAndDownloadKeepTheBytes()
    {
        QTemporaryDir served;
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path()));
        QTemporaryDir project;
        TestKit::MakeProject(project.path());
        CFileTransfer transfer(Connection(server.Port()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        transfer.UploadItems(TestKit::UploadList(project.path(), QStringLiteral("/www/")));
        QVERIFY(TestKit::Wait(transfer));
        const QStringList report = lines.Take();
        // The space before the 0 matters: "10 failed" contains "0 failed" but not " 0 failed", so
        // ten failures cannot pass for none.
        QVERIFY2(report.size() == 1 && report.last().contains(QStringLiteral(" 0 failed")),
                 qPrintable(report.join('\n') + server.Log()));
        const QString www = served.path() + QStringLiteral("/www");
        // Comparing listings catches missing and extra entries, folders included; the loop below
        // then compares contents.
        QCOMPARE(TestKit::Listing(www), TestKit::Listing(project.path()));
        const auto files = TestKit::ProjectFiles();
        for (auto it = files.begin(); it != files.end(); ++it) {
            // Keys that end in a slash are folders and have no bytes to compare.
            if (!it.key().endsWith(QLatin1Char('/')))
                QVERIFY2(ReadFile(www + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
        }

        TE::SDK::TransferTree tree;
        QVERIFY(transfer.GetFolderTree(L"/www/dir with space/", tree, true));
        // The children of the tree's first node are the listed entries, so begin().begin() is the
        // first entry in the folder. Its name mixes spaces, accented Latin and Cyrillic letters,
        // which must survive the way to the server and back.
        QCOMPARE(QString::fromStdWString(tree.begin().begin()->path),
                 QStringLiteral("/www/dir with space/na\u00efve \u0444\u0430\u0439\u043b \u00e9.php"));

        QTemporaryDir local;
        transfer.DownloadItems(TestKit::DownloadOne(local.path(), QStringLiteral("/www/"), QStringLiteral("bin/data.bin")));
        QVERIFY(TestKit::Wait(transfer));
        // The local folder started empty, so bin/ had to be created before the file. An exact
        // listing also shows that no temporary file stayed behind.
        QCOMPARE(TestKit::Listing(local.path()), (QStringList{QStringLiteral("bin/"), QStringLiteral("bin/data.bin")}));
        QCOMPARE(ReadFile(local.path() + QStringLiteral("/bin/data.bin")), TestKit::BinaryBytes());
        // A zero-byte file arrives as a zero-byte file.
        transfer.DownloadItems(TestKit::DownloadOne(local.path(), QStringLiteral("/www/"), QStringLiteral("empty.txt")));
        QVERIFY(TestKit::Wait(transfer));
        // QFileInfo::size() is 0 for a missing file too, so the size check below proves something
        // only after this one.
        QVERIFY(QFileInfo(local.path() + QStringLiteral("/empty.txt")).isFile());
        QCOMPARE(QFileInfo(local.path() + QStringLiteral("/empty.txt")).size(), 0);
    }

    // One CFileTransfer without a password gets the same list three times. The prompts are
    // answered with Cancel, a wrong password and the right one, so the count of prompts grows from
    // 1 to 3 and must then stay there.
    void passwordIsAskedWhenUnknownAndKeptInMemoryOnly()
    {
        QTemporaryDir served;
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path()));
        QTemporaryDir project;
        TestServers::WriteFile(project.path() + QStringLiteral("/a.php"), "<?php\n");
        // The user's answers in turn: Cancel, a wrong password, the right one.
        QStringList answers{QString(), QStringLiteral("not-it"), TestServers::CFtpServer::Password()};
        QStringList asked;
        // Both lists are captured by reference and each prompt uses up one answer. There are
        // exactly three, so a fourth prompt would find the list empty.
        TE::Base::SetDialogAnswerer([&answers, &asked](QDialog &dialog) {
            auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("password"));
            // The title and the echo mode are stored as one string, so the comparison with
            // "Password|masked" checks both that the right dialog came up and that typing is
            // hidden.
            asked << dialog.windowTitle() + QLatin1Char('|') + (edit && edit->echoMode() == QLineEdit::Password ? "masked" : "clear");
            const QString answer = answers.takeFirst();
            auto *box = dialog.findChild<QDialogButtonBox *>();
            // An empty answer stands for Cancel.
            if (answer.isEmpty()) {
                box->button(QDialogButtonBox::Cancel)->click();
                return;
            }
            edit->setText(answer);
            box->button(QDialogButtonBox::Ok)->click();
        });
        CFileTransfer transfer(Connection(server.Port(), QString()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        TE::SDK::TransferList items;
        // The last field is 1 for a folder and 0 for a file. The served folder is empty, so /up/
        // is listed ahead of the file that goes into it.
        items.push_back({L"/up/", L"/up/", 1});
        items.push_back({(project.path() + QStringLiteral("/a.php")).toStdWString(), L"/up/a.php", 0});

        transfer.UploadItems(items);
        // The prompt is answered inside UploadItems, so after Cancel nothing is left running and
        // no Wait is needed.
        QVERIFY(!transfer.IsBusy());
        QCOMPARE(lines.Take(), QStringList{QStringLiteral("Transfer of \"ftpsite\" cancelled: no password was given.")});
        QCOMPARE(asked, QStringList{QStringLiteral("Password|masked")});
        QCOMPARE(TestKit::Listing(served.path()), QStringList());

        // A refused password is forgotten: the next list asks again.
        transfer.UploadItems(items);
        // This round uses the wrong password. Nothing may reach the server, and the report has to
        // announce the new prompt.
        QVERIFY(TestKit::Wait(transfer));
        QString report = lines.Take().join('\n');
        QVERIFY2(report.contains(QStringLiteral("asked for again")), qPrintable(report));
        QCOMPARE(TestKit::Listing(served.path()), QStringList());
        transfer.UploadItems(items);
        QVERIFY(TestKit::Wait(transfer));
        report = lines.Take().join('\n');
        // The folder counts as an item of its own, hence 2 for one file.
        QVERIFY2(report.contains(QStringLiteral("2 of 2 item(s) done, 0 failed")), qPrintable(report));
        QCOMPARE(ReadFile(served.path() + QStringLiteral("/up/a.php")), QByteArray("<?php\n"));
        QCOMPARE(asked.size(), 3);

        // Known for the rest of the run: listing asks nothing.
        TE::SDK::TransferTree tree;
        QVERIFY(transfer.GetFolderTree(L"/up/", tree, false));
        QCOMPARE(asked.size(), 3);
        // The answerer refers to local lists, so it is removed before they are destroyed.
        TE::Base::SetDialogAnswerer({});
        QVERIFY(!report.contains(TestServers::CFtpServer::Password()));
        QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
        // The file behind the settings is read directly on the next line, so pending changes have
        // to be written first. Searching its raw bytes finds a plain-text password under whatever
        // key it might be stored.
        settings.sync();
        QVERIFY(!ReadFile(settings.fileName()).contains(TestServers::CFtpServer::Password().toUtf8()));
    }

    // "what" selects the one thing that the test spoils, and "expected" is a part of the report
    // that names the cause.
    void failuresAreReportedAndNothingIsLost_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::newRow("refused login") << QStringLiteral("password") << QStringLiteral("Login denied");
        QTest::newRow("unreachable server") << QStringLiteral("closed port") << QStringLiteral("Couldn't connect");
        // The test changes nothing for this row: the served folder is empty, so keep.php does not
        // exist on the server.
        QTest::newRow("missing remote file") << QStringLiteral("missing") << QStringLiteral("Cannot download");
    }

    // Downloads keep.php over a local file of the same name in three ways that must fail. The
    // local copy has to survive each of them unchanged.
    void failuresAreReportedAndNothingIsLost()
    {
        QFETCH(QString, what);
        QFETCH(QString, expected);
        // The temporary QSettings is destroyed at the end of this statement, which writes the
        // value out before the CFileTransfer is made.
        QSettings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE")).setValue(QStringLiteral("Explorer/ConnectTimeout"), 10);
        QTemporaryDir served;
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path()));
        int port = server.Port();
        QString password = TestServers::CFtpServer::Password();
        if (what == QLatin1String("password"))
            password = QStringLiteral("wrong");
        // The server is running in this row too; the connection is merely pointed at a port where
        // nothing listens.
        if (what == QLatin1String("closed port"))
            port = TestServers::FreePort();
        QTemporaryDir local;
        TestServers::WriteFile(local.path() + QStringLiteral("/keep.php"), "mine");
        CFileTransfer transfer(Connection(port, password));
        TestKit::CLines lines;
        lines.Attach(transfer);
        transfer.DownloadItems(TestKit::DownloadOne(local.path(), QStringLiteral("/"), QStringLiteral("keep.php")));
        QVERIFY(TestKit::Wait(transfer));
        const QString report = lines.Take().join('\n');
        QVERIFY2(report.contains(expected), qPrintable(report));
        // A single entry means that the failed download left no temporary file beside the old one.
        QCOMPARE(TestKit::Listing(local.path()), QStringList{QStringLiteral("keep.php")});
        QCOMPARE(ReadFile(local.path() + QStringLiteral("/keep.php")), QByteArray("mine"));
    }

    // Mixes entries that must be refused with one good file, and checks that the refusals neither
    // stop the good one nor touch the server.
    void unsendableAndLinkedFilesAreReportedAndSkipped()
    {
        QTemporaryDir served;
        TestServers::WriteFile(served.path() + QStringLiteral("/keep.php"), "kept");
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path()));
        QTemporaryDir project;
        TestServers::WriteFile(project.path() + QStringLiteral("/ok.php"), "ok");
        // A newline would end the FTP command and start another one.
        TestServers::WriteFile(project.path() + QStringLiteral("/x\nDELE keep.php"), "bad");
        // The link points to a file within the same project and is still skipped: an upload does
        // not follow links, wherever they lead.
        QVERIFY(QFile::link(project.path() + QStringLiteral("/ok.php"), project.path() + QStringLiteral("/link.php")));
        CFileTransfer transfer(Connection(server.Port()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        TE::SDK::TransferList items;
        items.push_back({L"/up/", L"/up/", 1});
        for (const QString &name : {QStringLiteral("x\nDELE keep.php"), QStringLiteral("link.php"), QStringLiteral("ok.php")})
            items.push_back({(project.path() + QLatin1Char('/') + name).toStdWString(), (QStringLiteral("/up/") + name).toStdWString(), 0});
        // A folder entry with the same kind of name. Together with the file above it gives the two
        // "control characters" lines expected below.
        items.push_back({project.path().toStdWString() + L"/x\nDELE keep.php", L"/x\nDELE keep.php", 1});
        transfer.UploadItems(items);
        QVERIFY(TestKit::Wait(transfer));
        const QStringList report = lines.Take();
        QCOMPARE(report.filter(QStringLiteral("control characters")).size(), 2);
        QCOMPARE(report.filter(QStringLiteral("symbolic links are not followed")).size(), 1);
        // If the newline had gone through, the server would have seen DELE keep.php, so the
        // presence of keep.php shows that the command was not split. link.php is absent because it
        // was skipped.
        QCOMPARE(TestKit::Listing(served.path()),
                 (QStringList{QStringLiteral("keep.php"), QStringLiteral("up/"), QStringLiteral("up/ok.php")}));
    }

    // Covers both directions from which a bad path can come: names in a server's listing, and
    // local targets in a download list.
    void hostileNamesCreateNothingOutside()
    {
        qputenv("FTP_MODE", "hostile");
        QTemporaryDir served;
        TestServers::WriteFile(served.path() + QStringLiteral("/site/good.php"), "good");
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path(), TestServers::kFtpServerScript));
        CFileTransfer transfer(Connection(server.Port()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        TE::SDK::TransferTree tree;
        // Bad names must not spoil the whole listing: the call still succeeds and good.php still
        // appears.
        QVERIFY2(transfer.GetFolderTree(L"/site/", tree, true), qPrintable(server.Log()));
        QStringList names;
        for (auto c = tree.begin().begin(); c; ++c)
            names << QString::fromStdWString(c->name);
        QCOMPARE(names, QStringList{QStringLiteral("good.php")});
        const QStringList skipped = lines.Take();
        QCOMPARE(skipped.size(), 4);
        // The quotes around the name make the match exact. Without them ".." would also be found
        // in the lines for "../evil" and "..\evil", and the count would be 3 instead of 1.
        for (const QString &name : {QStringLiteral(".."), QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("..\\evil")})
            QVERIFY2(skipped.filter(QStringLiteral("\"") + name + QStringLiteral("\"")).size() == 1, qPrintable(name));

        // Local targets that leave the folder, also through a link in it, are skipped.
        QTemporaryDir outer;
        const QString project = outer.path() + QStringLiteral("/p");
        QDir().mkpath(project);
        QVERIFY(QFile::link(outer.path(), project + QStringLiteral("/link")));
        TE::SDK::TransferList items;
        // The project folder itself, with an empty remote path. The targets below are judged by
        // whether they stay inside it.
        items.push_back({project.toStdWString(), std::wstring(), 1});
        // Resolves to "evil" beside the project, although the text of the path begins with the
        // project folder.
        items.push_back({(project + QStringLiteral("/../evil")).toStdWString(), L"/site/good.php", 0});
        // "p2" begins with the same characters as "p", so a plain comparison of path beginnings
        // would take this target for one inside the project.
        items.push_back({(outer.path() + QStringLiteral("/p2/x")).toStdWString(), L"/site/good.php", 0});
        // The link leads back to the outer folder, so this would create evil2 there. The text of
        // the path alone does not show it; the link has to be resolved.
        items.push_back({(project + QStringLiteral("/link/evil2")).toStdWString(), L"/site/good.php", 0});
        items.push_back({(project + QStringLiteral("/good.php")).toStdWString(), L"/site/good.php", 0});
        transfer.DownloadItems(items);
        QVERIFY(TestKit::Wait(transfer));
        const QStringList report = lines.Take();
        QCOMPARE(report.filter(QStringLiteral("leaves the folder")).size(), 3);
        // None of evil, evil2 or p2 may exist. The link to a folder is listed as "p/link/" and is
        // not entered.
        QCOMPARE(TestKit::Listing(outer.path()), (QStringList{QStringLiteral("p/"), QStringLiteral("p/good.php"), QStringLiteral("p/link/")}));
    }

    void downloadNeverWritesThroughALinkThatLeaves_data()
    {
        // The project holds link -> target (relative to the outer folder, or to the link's
        // folder when it starts with "./" or "../"); file is the downloaded path.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("refused"); // items refused: the link's and those below it
        // The target does not exist, so a check limited to existing files would miss it, and
        // opening the link for writing would create the file outside.
        QTest::newRow("dangling link to a file outside") << "config.php" << "elsewhere/config.php" << "config.php" << 1;
        QTest::newRow("link to a read-only file outside") << "ro.php" << "ro.php" << "ro.php" << 1;
        // A relative target is resolved from the folder that holds the link: "../up.php" in p/
        // means up.php in the outer folder.
        QTest::newRow("relative dangling link leaving") << "up.php" << "../up.php" << "up.php" << 1;
        // Two refusals, for the folder entry sub and for sub/a.php below it.
        QTest::newRow("dangling folder link outside") << "sub" << "nowhere" << "sub/a.php" << 2;
        // This link stays inside the project, so the download is allowed, but it must replace the
        // link and not write into real.php.
        QTest::newRow("link to a read-only file inside") << "alias.php" << "./real.php" << "alias.php" << 0;
    }

    // Downloads one file over or below a prepared link, then checks the report, the folder tree
    // and both read-only files. Rows with refused above 0 must change nothing; the row with 0 must
    // turn the link into a plain file.
    void downloadNeverWritesThroughALinkThatLeaves()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFETCH(int, refused);
        QTemporaryDir served;
        TestServers::WriteFile(served.path() + QStringLiteral("/site/") + file, "remote bytes");
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path()));
        QTemporaryDir outer;
        const QString project = outer.path() + QStringLiteral("/p");
        QVERIFY(QDir().mkpath(project));
        TestServers::WriteFile(outer.path() + QStringLiteral("/ro.php"), "outside, read-only");
        TestServers::WriteFile(project + QStringLiteral("/real.php"), "inside, read-only");
        for (const QString &readOnly : {outer.path() + QStringLiteral("/ro.php"), project + QStringLiteral("/real.php")})
            QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        // Targets that begin with a dot are stored in the link as they are. The others become
        // absolute: "nowhere" turns into the outer folder's path followed by /nowhere.
        const bool relative = target.startsWith(QLatin1Char('.'));
        QVERIFY(QFile::link(relative ? target : outer.path() + QLatin1Char('/') + target, project + QLatin1Char('/') + link));
        // Taken after the link and the files are in place, so any later difference comes from the
        // download.
        const QStringList before = TestKit::Listing(outer.path());

        CFileTransfer transfer(Connection(server.Port()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        const TE::SDK::TransferList items = TestKit::DownloadOne(project, QStringLiteral("/site/"), file);
        transfer.DownloadItems(items);
        QVERIFY(TestKit::Wait(transfer));
        const QStringList report = lines.Take();
        // The count is taken from the list because DownloadOne adds folder entries too: for
        // sub/a.php it holds at least sub and the file.
        const int count = int(items.size());
        if (refused) {
            // One line for each refused item, the file's last; the count says they failed.
            const QStringList refusals = report.filter(QStringLiteral("leaves the folder"));
            QCOMPARE(refusals.size(), refused);
            QVERIFY2(refusals.last().contains(QStringLiteral("local path \"%1/%2\"").arg(project, file)), qPrintable(report.join('\n')));
            QCOMPARE(report.last(), QStringLiteral("Downloading from \"ftpsite\": %1 of %2 item(s) done, %3 failed.")
                                        .arg(count - refused)
                                        .arg(count)
                                        .arg(refused));
            // Nothing was created or changed anywhere.
            QCOMPARE(TestKit::Listing(outer.path()), before);
            // The listing compares names, so it would not notice a link swapped for a file; this
            // does.
            QVERIFY(QFileInfo(project + QLatin1Char('/') + link).isSymLink());
        } else {
            // A single arg() call fills both places, since it replaces each occurrence of the
            // lowest-numbered marker.
            QCOMPARE(report, QStringList{QStringLiteral("Downloading from \"ftpsite\": %1 of %1 item(s) done, 0 failed.").arg(count)});
            // The link itself was replaced; what it pointed to is as it was.
            QVERIFY(!QFileInfo(project + QLatin1Char('/') + link).isSymLink());
            QCOMPARE(ReadFile(project + QLatin1Char('/') + link), QByteArray("remote bytes"));
            // Still equal to the first listing, because the new file took over the link's name and
            // no temporary file remained.
            QCOMPARE(TestKit::Listing(outer.path()), before);
        }
        QCOMPARE(ReadFile(outer.path() + QStringLiteral("/ro.php")), QByteArray("outside, read-only"));
        QCOMPARE(ReadFile(project + QStringLiteral("/real.php")), QByteArray("inside, read-only"));
    }

    // Polls the served file while a slowed upload replaces it. The old content must stay in place
    // until the new file is complete, with the new bytes gathering under another name in the same
    // folder.
    void completedUploadReplacesTheOldFileAtOnce()
    {
        qputenv("FTP_MODE", "slow in");
        QTemporaryDir served;
        // 1000 bytes against up to 1 MiB for the new file: the sizes must differ, since the
        // polling loop tells old from new by size alone.
        const QByteArray old(1000, 'o');
        TestServers::WriteFile(served.path() + QStringLiteral("/www/page.bin"), old);
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path(), TestServers::kFtpServerScript));
        QTemporaryDir project;
        const QByteArray fresh = TestKit::BinaryBytes().repeated(64).left(1024 * 1024);
        TestServers::WriteFile(project.path() + QStringLiteral("/page.bin"), fresh);
        CFileTransfer transfer(Connection(server.Port()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        TE::SDK::TransferList items;
        // The doubled slash is deliberate input: the file must still replace www/page.bin.
        items.push_back({(project.path() + QStringLiteral("/page.bin")).toStdWString(), L"/www//page.bin", 0});
        transfer.UploadItems(items);
        // A reader on the server's side: the file is always the old one or the new one.
        const QString remote = served.path() + QStringLiteral("/www/page.bin");
        QSet<qint64> sizes;
        bool sawTemporary = false;
        while (transfer.IsBusy()) {
            struct stat st;
            // A failed stat is stored as -1, so even a brief moment without the file shows up in
            // the set and fails the check below.
            sizes << (stat(QFile::encodeName(remote).constData(), &st) == 0 ? qint64(st.st_size) : qint64(-1));
            // A second file in the folder, hidden ones included, is the upload's temporary file.
            sawTemporary = sawTemporary || QDir(served.path() + QStringLiteral("/www")).entryList(QDir::Files | QDir::Hidden).size() > 1;
            // Keeps this thread's events flowing, so that the transfer can finish and IsBusy can
            // turn false.
            QCoreApplication::processEvents();
        }
        QVERIFY(TestKit::Wait(transfer));
        // Proves that the loop looked while the upload was under way; otherwise the check on sizes
        // could pass without having seen anything.
        QVERIFY(sawTemporary);
        // Taking away the old and the new size must leave nothing. A truncated file would leave 0
        // here, a half-written one some size in between.
        QVERIFY2((sizes - QSet<qint64>{old.size(), fresh.size()}).isEmpty(), qPrintable(QString::number(sizes.size())));
        QCOMPARE(lines.Take(), QStringList{QStringLiteral("Uploading to \"ftpsite\": 1 of 1 item(s) done, 0 failed.")});
        QCOMPARE(ReadFile(remote), fresh);
        QCOMPARE(TestKit::Listing(served.path()), (QStringList{QStringLiteral("www/"), QStringLiteral("www/page.bin")}));
    }

    // One file out of three items is refused with a 552 reply. The item after it must still be
    // sent, the old remote file must stay, and the refusal must not be mistaken for a bad login.
    void refusedWriteKeepsTheOldFileAndThePassword()
    {
        qputenv("FTP_MODE", "full");
        QTemporaryDir served;
        TestServers::WriteFile(served.path() + QStringLiteral("/www/big.bin"), "old bytes");
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path(), TestServers::kFtpServerScript));
        QTemporaryDir project;
        const QString big = project.path() + QStringLiteral("/big.bin");
        TestServers::WriteFile(big, TestKit::BinaryBytes().repeated(64));
        TestServers::WriteFile(project.path() + QStringLiteral("/small.txt"), "small");
        int asked = 0;
        AnswerPasswordPrompts(asked);
        CFileTransfer transfer(Connection(server.Port(), QString()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        TE::SDK::TransferList items;
        items.push_back({L"/www/", L"/www/", 1});
        items.push_back({big.toStdWString(), L"/www/big.bin", 0});
        items.push_back({(project.path() + QStringLiteral("/small.txt")).toStdWString(), L"/www/small.txt", 0});
        transfer.UploadItems(items);
        QVERIFY(TestKit::Wait(transfer));
        const QStringList report = lines.Take();
        // The whole report is compared: the folder and small.txt make up the 2 that are done, and
        // big.bin is the one failure, with the server's own reply quoted.
        QCOMPARE(report, (QStringList{QStringLiteral("Upload of %1 failed: the server's disk is full "
                                                     "(552 Disk full: no room left for the file.)").arg(big),
                                      QStringLiteral("Uploading to \"ftpsite\": 2 of 3 item(s) done, 1 failed.")}));
        QCOMPARE(ReadFile(served.path() + QStringLiteral("/www/big.bin")), QByteArray("old bytes"));
        QCOMPARE(TestKit::Listing(served.path()),
                 (QStringList{QStringLiteral("www/"), QStringLiteral("www/big.bin"), QStringLiteral("www/small.txt")}));
        // The password was right and is still known.
        transfer.UploadItems({items.front(), items.back()});
        QVERIFY(TestKit::Wait(transfer));
        QCOMPARE(lines.Take(), QStringList{QStringLiteral("Uploading to \"ftpsite\": 2 of 2 item(s) done, 0 failed.")});
        // A refused login makes the transfer forget the password and ask again, so one prompt for
        // two uploads shows that the full disk was not treated as one.
        QCOMPARE(asked, 1);
        TE::Base::SetDialogAnswerer({});
    }

    // Here the space really runs out while the bytes are flowing, so the failure comes in the
    // middle of the data and not as a prompt refusal.
    void fullDiskBreaksTheTransferButNotTheConnection()
    {
        QTemporaryDir served;
        const QString full = served.path() + QStringLiteral("/full");
        // Declared after the served folder and before the server. Locals are destroyed in reverse
        // order, so the server goes first, then the disk, then the folder that contains its mount
        // point.
        const TestServers::CSmallDisk disk(full);
        if (!disk.Mounted())
            QSKIP("mounting a small file system needs root");
        TestServers::WriteFile(full + QStringLiteral("/big.bin"), "old bytes");
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path()));
        QTemporaryDir project;
        const QString big = project.path() + QStringLiteral("/big.bin");
        QVERIFY(TestServers::WriteFile(big, TestKit::FiftyMiB()));
        TestServers::WriteFile(project.path() + QStringLiteral("/small.txt"), "small");
        int asked = 0;
        AnswerPasswordPrompts(asked);
        CFileTransfer transfer(Connection(server.Port(), QString()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        TE::SDK::TransferList items;
        items.push_back({big.toStdWString(), L"/full/big.bin", 0});
        items.push_back({(project.path() + QStringLiteral("/small.txt")).toStdWString(), L"/full/small.txt", 0});
        transfer.UploadItems(items);
        QVERIFY(TestKit::Wait(transfer));
        const QStringList report = lines.Take();
        // The server breaks off the transfer; it is still there, so the rest goes on.
        QCOMPARE(report.size(), 2);
        // Only the beginning is compared, because how much the server takes before it stops is not
        // fixed.
        QVERIFY2(report[0].startsWith(QStringLiteral("Upload of %1 failed: the server stopped taking it after ").arg(big)),
                 qPrintable(report.join('\n')));
        QCOMPARE(report[1], QStringLiteral("Uploading to \"ftpsite\": 1 of 2 item(s) done, 1 failed."));
        QCOMPARE(ReadFile(full + QStringLiteral("/big.bin")), QByteArray("old bytes"));
        // Neither a partial file nor a temporary name may remain beside the old big.bin.
        QCOMPARE(TestKit::Listing(full), (QStringList{QStringLiteral("big.bin"), QStringLiteral("small.txt")}));
        // The password is still known.
        transfer.UploadItems({items.back()});
        QVERIFY(TestKit::Wait(transfer));
        QCOMPARE(lines.Take(), QStringList{QStringLiteral("Uploading to \"ftpsite\": 1 of 1 item(s) done, 0 failed.")});
        QCOMPARE(asked, 1);
        TE::Base::SetDialogAnswerer({});
    }

    // Saves one file three times in quick succession. The first save starts an upload; the two
    // that follow arrive while it runs and must be merged into one later upload that carries the
    // newest content.
    void fileSavedDuringATransferIsUploadedAfterIt()
    {
        qputenv("FTP_MODE", "slow store");
        QTemporaryDir served;
        QTemporaryDir notes;
        const QString stores = notes.path() + QStringLiteral("/stores");
        // Like the mode, the log's path reaches the server through the environment, so it is set
        // before Start.
        qputenv("FTP_STORE_LOG", QFile::encodeName(stores));
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path(), TestServers::kFtpServerScript));
        QTemporaryDir project;
        const QString file = project.path() + QStringLiteral("/f.php");
        CFileTransfer transfer(Connection(server.Port()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        const std::vector<TE::SDK::TransferEntry> saved{TE::SDK::TransferEntry(file.toStdWString(), L"/www/f.php", 0)};
        // Saved as the editor saves: a new file renamed over the old one.
        for (const char *text : {"A", "BA", "CBA"}) {
            // commit() renames a finished temporary file over f.php, so the path then names a
            // different file from the one that an upload may already have opened.
            QSaveFile save(file);
            QVERIFY(save.open(QIODevice::WriteOnly) && save.write(text) > 0 && save.commit());
            transfer.Upload(saved);
        }
        // This one Wait has to cover the follow-up upload as well, since both results are checked
        // right after it.
        QVERIFY(TestKit::Wait(transfer));
        QCOMPARE(ReadFile(served.path() + QStringLiteral("/www/f.php")), QByteArray("CBA"));
        const QStringList report = lines.Take();
        // One line each for the second and the third save.
        QCOMPARE(report.filter(QStringLiteral("when the running transfer ends")).size(), 2);
        // Two finished transfers for three saves: "A" first, then "CBA". "BA" was overtaken before
        // its turn came.
        QVERIFY2(report.filter(QStringLiteral("1 of 1 item(s) done, 0 failed")).size() == 2, qPrintable(report.join(QLatin1Char(10)) + server.Log().right(3000)));
        // The first save, then the latest once.
        QCOMPARE(ReadFile(stores).count('\n'), 2);
    }

    // Stops the server only after part of the file has arrived, then checks that the partial data
    // is gone and the old local file is intact.
    void serverStoppedMidDownloadLeavesNoPartialFile()
    {
        qputenv("FTP_MODE", "slow");
        QTemporaryDir served;
        QByteArray big(2 * 1024 * 1024, 'x');
        TestServers::WriteFile(served.path() + QStringLiteral("/big.bin"), big);
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path(), TestServers::kFtpServerScript));
        QTemporaryDir local;
        TestServers::WriteFile(local.path() + QStringLiteral("/big.bin"), "old bytes");
        CFileTransfer transfer(Connection(server.Port()));
        TestKit::CLines lines;
        lines.Attach(transfer);
        transfer.DownloadItems(TestKit::DownloadOne(local.path(), QStringLiteral("/"), QStringLiteral("big.bin")));
        // Stopped once the file beside the target holds part of the bytes. The file may
        // have no name yet (O_TMPFILE): it is found among this process's open files.
        QElapsedTimer timer;
        timer.start();
        bool partial = false;
        // No events are processed here, so the download has to advance outside this thread's event
        // loop. The 30 seconds keep the test from hanging if it does not.
        while (!partial && timer.elapsed() < 30000) {
            // QDir::System is needed because it includes links whose target has no name in the
            // file system, which is how an open unnamed or deleted file appears here.
            for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
                const QString target = fd.symLinkTarget();
                struct stat st;
                // A path in the download folder other than big.bin itself is the temporary file.
                // Calling stat on the descriptor's entry reaches the open file even without a
                // name, and a size above 0 means that bytes have arrived.
                if (target.startsWith(local.path()) && !target.endsWith(QLatin1String("/big.bin"))
                    && stat(QFile::encodeName(fd.filePath()).constData(), &st) == 0 && st.st_size > 0)
                    partial = true;
            }
            QThread::msleep(10);
        }
        // Without a partial file seen first, stopping the server would only test a refused
        // connection.
        QVERIFY2(partial, qPrintable(lines.Take().join('\n') + server.Log()));
        server.Stop();
        QVERIFY(TestKit::Wait(transfer));
        QVERIFY(lines.Take().join('\n').contains(QStringLiteral("Cannot download")));
        QCOMPARE(TestKit::Listing(local.path()), QStringList{QStringLiteral("big.bin")});
        QCOMPARE(ReadFile(local.path() + QStringLiteral("/big.bin")), QByteArray("old bytes"));
    }
};

// The password prompts are widgets, so this test needs the full application object that QTEST_MAIN
// creates.
QTEST_MAIN(TestFtpTransfer)
#include "tst_ftptransfer.moc"
