// Transfers over SFTP against OpenSSH's sshd started by the test: byte-identical upload
// of a project with nested folders, binary, empty and non-ASCII files; download of one
// nested file; refused key; the host key asked for, refused, and changed.

#include "Lib/MessageBox.h"
#include "Outside/Dirview/FileTransfer.h"
#include "Outside/Dirview/tests/TransferTestKit.h"

#include <QMessageBox>
#include <QSettings>
#include <QtTest>

using namespace TE::Dirview;
using TestServers::ReadFile;

// Runs CFileTransfer over SFTP against one sshd that is started before the first test and stopped
// after the last. Each test builds a project in a temporary folder, starts a transfer, waits for
// its end and then compares three things: the report lines, the questions the message box answerer
// recorded, and the files on disk. The server, the recorded questions and the answer are shared
// members, so init() puts the remote folder, the known hosts file and both members back before
// each test. The tests therefore do not depend on their order.
class TestSftpTransfer : public QObject
{
    Q_OBJECT

    TestServers::CSshServer m_server;
    // One entry per message box, as "title|text", so a test can count the questions and match the
    // title as a prefix.
    QStringList m_questions;
    // Read when a question comes up, so a test that wants another answer must set it before it
    // starts the transfer.
    int m_answer = QMessageBox::Yes;

    // Needs the running server, since the port and the paths come from it. Without an argument the
    // server's own user key is used; a test passes another key file to be refused. The name "site"
    // turns up in the report lines that the tests compare.
    SConnectionInfo Connection(const QString &key = QString()) const
    {
        SConnectionInfo info;
        info.name = QStringLiteral("site");
        info.protocol = SConnectionInfo::Sftp;
        info.host = QStringLiteral("127.0.0.1");
        info.port = m_server.Port();
        info.user = m_server.User();
        info.keyFile = key.isEmpty() ? m_server.UserKey() : key;
        info.basePath = m_server.Remote();
        return info;
    }

    // Empties the served folder but keeps the folder itself, which the running server goes on
    // using. Hidden entries are listed too, or a leftover dot file would survive into the next
    // test.
    void ClearRemote()
    {
        for (const QString &entry : QDir(m_server.Remote()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QFileInfo info(m_server.Remote() + QLatin1Char('/') + entry);
            if (info.isDir())
                QDir(info.filePath()).removeRecursively();
            else
                QFile::remove(info.filePath());
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
        // The answerer stands in for the real boxes, which would otherwise wait for a user. It
        // captures this, so cleanupTestCase() has to take it out again before the test object goes
        // away.
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            m_questions << title + QLatin1Char('|') + text;
            return m_answer;
        });
    }

    void init()
    {
        ClearRemote();
        // With no known hosts file each test begins as a first contact; a test that needs a known
        // key writes the file itself.
        QFile::remove(CFileTransfer::KnownHostsFile());
        m_questions.clear();
        m_answer = QMessageBox::Yes;
    }

    void cleanupTestCase()
    {
        TE::Base::SetMessageBoxAnswerer({});
        m_server.Stop();
    }

    void uploadIsByteIdenticalAndDownloadWritesOnlyTheFile()
    {
        QTemporaryDir project;
        TestKit::MakeProject(project.path());
        CFileTransfer transfer(Connection());
        TestKit::CLines lines;
        lines.Attach(transfer);
        const QString root = m_server.Remote() + QStringLiteral("/www/");
        transfer.UploadItems(TestKit::UploadList(project.path(), root));
        // Still busy right after the call: UploadItems returns before the work is done, so results
        // may be read only after Wait.
        QVERIFY(transfer.IsBusy());
        QVERIFY(TestKit::Wait(transfer));
        const QStringList report = lines.Take();
        // The one line is the summary, so no item had anything to report. The blank before the 0
        // matters: "10 failed" would match "0 failed" but not " 0 failed".
        QVERIFY2(report.size() == 1 && report.last().contains(QStringLiteral(" 0 failed")), qPrintable(report.join('\n') + m_server.Log()));

        // First contact asked once, with the fingerprint; the key is kept.
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_questions[0].startsWith(QStringLiteral("Unknown host key|")));
        QVERIFY(m_questions[0].contains(QStringLiteral("SHA256:")));
        QVERIFY(ReadFile(CFileTransfer::KnownHostsFile()).contains("ssh-ed25519"));

        const QString www = m_server.Remote() + QStringLiteral("/www");
        // Compares names only, in both directions: a missing entry and a surplus one both fail
        // here. The loop below adds the contents.
        QCOMPARE(TestKit::Listing(www), TestKit::Listing(project.path()));
        const auto files = TestKit::ProjectFiles();
        for (auto it = files.begin(); it != files.end(); ++it) {
            // A key ending in a slash is a folder; it has no bytes to read and is covered by the
            // listing above.
            if (!it.key().endsWith(QLatin1Char('/')))
                QVERIFY2(ReadFile(www + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
        }

        // The listing as the download dialog shows it.
        TE::SDK::TransferTree tree;
        QVERIFY(transfer.GetFolderTree(root.toStdWString(), tree, false));
        QStringList names;
        // The first begin() gives the root and the second its first child, so the loop sees direct
        // children only: "a/" appears, "a/b/" does not. A nonzero kind gets the slash.
        for (auto c = tree.begin().begin(); c; ++c)
            names << QString::fromStdWString(c->name) + (c->kind ? QStringLiteral("/") : QString());
        // Sorted so that the comparison does not rest on the order in which the server lists the
        // folder.
        names.sort();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("a/"), QStringLiteral("bin/"),
                              QStringLiteral("dir with space/"), QStringLiteral("empty.txt"),
                              QStringLiteral("emptydir/"), QStringLiteral("index.php")}));
        QCOMPARE(m_questions.size(), 1); // the key is known now

        QTemporaryDir local;
        transfer.DownloadItems(TestKit::DownloadOne(local.path(), root, QStringLiteral("a/b/c/deep.php")));
        QVERIFY(TestKit::Wait(transfer));
        // The parents a, b and c have to be created on the way, and nothing else from the server
        // may appear beside them.
        QCOMPARE(TestKit::Listing(local.path()),
                 (QStringList{QStringLiteral("a/"), QStringLiteral("a/b/"), QStringLiteral("a/b/c/"),
                              QStringLiteral("a/b/c/deep.php")}));
        QCOMPARE(ReadFile(local.path() + QStringLiteral("/a/b/c/deep.php")), files.value(QStringLiteral("a/b/c/deep.php")));
    }

    void refusedKeyReportsAndWritesNothing()
    {
        QTemporaryDir keys;
        // A valid key pair, but not the one the server was set up with, so the login fails on the
        // key and not on an unreadable file.
        QVERIFY(TestServers::MakeKey(keys.path() + QStringLiteral("/other")));
        QTemporaryDir project;
        TestKit::MakeProject(project.path());
        CFileTransfer transfer(Connection(keys.path() + QStringLiteral("/other")));
        TestKit::CLines lines;
        lines.Attach(transfer);
        transfer.UploadItems(TestKit::UploadList(project.path(), m_server.Remote() + QStringLiteral("/www/")));
        QVERIFY(TestKit::Wait(transfer));
        const QStringList report = lines.Take();
        // The remote folder is the first thing to be created, so the refused login shows up there
        // first; at least one more line follows it.
        QVERIFY2(report.size() >= 2 && report.first().contains(QStringLiteral("Cannot create the folder")), qPrintable(report.join('\n')));
        QVERIFY(report.join('\n').contains(QStringLiteral("not transferred")));
        QCOMPARE(TestKit::Listing(m_server.Remote()), QStringList());
    }

    void unknownHostKeyAnsweredNoTransfersNothing()
    {
        m_answer = QMessageBox::No;
        QTemporaryDir project;
        TestKit::MakeProject(project.path());
        CFileTransfer transfer(Connection());
        TestKit::CLines lines;
        lines.Attach(transfer);
        transfer.UploadItems(TestKit::UploadList(project.path(), m_server.Remote() + QStringLiteral("/www/")));
        QVERIFY(TestKit::Wait(transfer));
        // One question although the project has many items: after a No the remaining items do not
        // ask again.
        QCOMPARE(m_questions.size(), 1);
        const QString report = lines.Take().join('\n');
        QVERIFY2(report.contains(QStringLiteral("was not accepted")), qPrintable(report));
        QCOMPARE(TestKit::Listing(m_server.Remote()), QStringList());
        // init() removed the file, so its presence now would mean that a refused key was stored.
        QVERIFY(!QFileInfo::exists(CFileTransfer::KnownHostsFile()));
    }

    void twoServersOnOneHostKeepTheirOwnKeys()
    {
        TestServers::CSshServer second;
        QVERIFY2(second.Start(), qPrintable(second.Error()));
        QTemporaryDir project;
        TestServers::WriteFile(project.path() + QStringLiteral("/a.php"), "<?php // a\n");
        // Both servers share the address, so the port tells them apart, and each accepts its own
        // user key.
        const auto connection = [this](const TestServers::CSshServer &server) {
            SConnectionInfo info = Connection();
            info.port = server.Port();
            info.keyFile = server.UserKey();
            return info;
        };
        // Uploads the single file and returns the report as one string. Wait's result is not
        // checked here because QVERIFY returns without a value and cannot be used in a lambda that
        // returns one; the callers check the summary line instead.
        const auto upload = [&project](CFileTransfer &transfer, const QString &remote) {
            TestKit::CLines lines;
            lines.Attach(transfer);
            TE::SDK::TransferList items;
            items.push_back({(project.path() + QStringLiteral("/a.php")).toStdWString(), (remote + QStringLiteral("/a.php")).toStdWString(), 0});
            transfer.UploadItems(items);
            TestKit::Wait(transfer);
            return lines.Take().join('\n');
        };
        // A key kept under the host alone, as older versions did, of neither server.
        QTemporaryDir keys;
        QVERIFY(TestServers::MakeKey(keys.path() + QStringLiteral("/other")));
        // A public key file holds "type key comment"; a known hosts line needs the first two
        // fields only.
        const QByteArray other = ReadFile(keys.path() + QStringLiteral("/other.pub")).split(' ').mid(0, 2).join(' ');
        QVERIFY(TestServers::WriteFile(CFileTransfer::KnownHostsFile(), "127.0.0.1 " + other + '\n'));
        // First contact with each: asked once each, both accepted.
        for (const TestServers::CSshServer *server : {&m_server, &second}) {
            CFileTransfer transfer(connection(*server));
            const QString report = upload(transfer, server->Remote());
            QVERIFY2(report.contains(QStringLiteral("1 of 1 item(s) done, 0 failed")), qPrintable(report));
        }
        QCOMPARE(m_questions.size(), 2);
        // Each key under its host and port, as OpenSSH finds it.
        for (const TestServers::CSshServer *server : {&m_server, &second}) {
            QByteArray found;
            // ssh-keygen -F searches the file given with -f for one host, which checks the written
            // format with OpenSSH's own reader.
            QVERIFY(TestServers::Run(QStringLiteral("ssh-keygen"),
                                     {QStringLiteral("-F"), QStringLiteral("[127.0.0.1]:%1").arg(server->Port()),
                                      QStringLiteral("-f"), CFileTransfer::KnownHostsFile()},
                                     &found));
            // Field 1 of "type key comment" is the key itself, the part that has to agree.
            const QByteArray key = ReadFile(server->HostPublicKey()).split(' ').value(1);
            QVERIFY2(found.contains(key), found.constData());
        }
        QCOMPARE(ReadFile(CFileTransfer::KnownHostsFile()).count("127.0.0.1 "), 1);
        // As after a restart: new transfer objects, no question, both work.
        for (const TestServers::CSshServer *server : {&m_server, &second}) {
            // Removed first, so that finding it afterwards proves the second upload and not the
            // first.
            QFile::remove(server->Remote() + QStringLiteral("/a.php"));
            CFileTransfer transfer(connection(*server));
            const QString report = upload(transfer, server->Remote());
            QVERIFY2(report.contains(QStringLiteral("1 of 1 item(s) done, 0 failed")), qPrintable(report));
            QCOMPARE(ReadFile(server->Remote() + QStringLiteral("/a.php")), QByteArray("<?php // a\n"));
        }
        QCOMPARE(m_questions.size(), 2);
    }

    void uploadOverAnExistingFileSaysHowItWasReplaced()
    {
        QVERIFY(m_server.PutRemote(QStringLiteral("www/a.php"), "old"));
        QTemporaryDir project;
        TestServers::WriteFile(project.path() + QStringLiteral("/a.php"), "new");
        CFileTransfer transfer(Connection());
        TestKit::CLines lines;
        lines.Attach(transfer);
        TE::SDK::TransferList items;
        items.push_back({(project.path() + QStringLiteral("/a.php")).toStdWString(),
                         (m_server.Remote() + QStringLiteral("/www/a.php")).toStdWString(), 0});
        transfer.UploadItems(items);
        QVERIFY(TestKit::Wait(transfer));
        // OpenSSH's server renames only to a free name.
        const QStringList report = lines.Take();
        QCOMPARE(report.size(), 2);
        QVERIFY2(report[0].contains(QStringLiteral("does not rename over an existing file")), qPrintable(report.join('\n')));
        QCOMPARE(report[1], QStringLiteral("Uploading to \"site\": 1 of 1 item(s) done, 0 failed."));
        QCOMPARE(ReadFile(m_server.Remote() + QStringLiteral("/www/a.php")), QByteArray("new"));
        // Nothing but the target may be left in the folder, so a temporary name used during the
        // replacement would show here.
        QCOMPARE(TestKit::Listing(m_server.Remote()), (QStringList{QStringLiteral("www/"), QStringLiteral("www/a.php")}));
    }

    void fullDiskKeepsTheOldFileAndSaysSo()
    {
        const QString full = m_server.Remote() + QStringLiteral("/full");
        // Without the mount the large file would simply fit and the test would prove nothing,
        // hence the skip.
        const TestServers::CSmallDisk disk(full);
        if (!disk.Mounted())
            QSKIP("mounting a small file system needs root");
        // Written after mounting, so that the old file lies on the small disk and not beneath the
        // mount point.
        QVERIFY(m_server.PutRemote(QStringLiteral("full/big.bin"), "old bytes"));
        QTemporaryDir project;
        const QString big = project.path() + QStringLiteral("/big.bin");
        QVERIFY(TestServers::WriteFile(big, TestKit::FiftyMiB()));
        TestServers::WriteFile(project.path() + QStringLiteral("/small.txt"), "small");
        CFileTransfer transfer(Connection());
        TestKit::CLines lines;
        lines.Attach(transfer);
        TE::SDK::TransferList items;
        // The large file goes first: only then does the small one show that the transfer carries
        // on after the failure.
        items.push_back({big.toStdWString(), (full + QStringLiteral("/big.bin")).toStdWString(), 0});
        items.push_back({(project.path() + QStringLiteral("/small.txt")).toStdWString(), (full + QStringLiteral("/small.txt")).toStdWString(), 0});
        transfer.UploadItems(items);
        QVERIFY(TestKit::Wait(transfer));
        const QStringList report = lines.Take();
        QCOMPARE(report.size(), 2);
        QVERIFY2(report[0].startsWith(QStringLiteral("Upload of %1 failed: the server's disk is full").arg(big)), qPrintable(report.join('\n')));
        // Not taken for a broken connection: the next file went up.
        QCOMPARE(report[1], QStringLiteral("Uploading to \"site\": 1 of 2 item(s) done, 1 failed."));
        QCOMPARE(ReadFile(full + QStringLiteral("/big.bin")), QByteArray("old bytes"));
        QCOMPARE(TestKit::Listing(full), (QStringList{QStringLiteral("big.bin"), QStringLiteral("small.txt")}));
    }

    void changedHostKeyIsRefused()
    {
        QTemporaryDir keys;
        QVERIFY(TestServers::MakeKey(keys.path() + QStringLiteral("/other")));
        const QByteArray other = ReadFile(keys.path() + QStringLiteral("/other.pub")).split(' ').mid(0, 2).join(' ');
        // Same host and port form as the program writes, but with another key. The entry is
        // therefore found and differs, unlike one that is absent, which would lead to a question.
        QVERIFY(TestServers::WriteFile(CFileTransfer::KnownHostsFile(),
                                       "[127.0.0.1]:" + QByteArray::number(m_server.Port()) + ' ' + other + '\n'));
        QTemporaryDir project;
        TestKit::MakeProject(project.path());
        CFileTransfer transfer(Connection());
        TestKit::CLines lines;
        lines.Attach(transfer);
        transfer.UploadItems(TestKit::UploadList(project.path(), m_server.Remote() + QStringLiteral("/www/")));
        QVERIFY(TestKit::Wait(transfer));
        // The answer is set to Yes here, yet no question may come: a changed key cannot be
        // accepted by a click.
        QCOMPARE(m_questions, QStringList());
        const QString report = lines.Take().join('\n');
        QVERIFY2(report.contains(QStringLiteral("has changed")), qPrintable(report));
        QCOMPARE(TestKit::Listing(m_server.Remote()), QStringList());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it.
QTEST_MAIN(TestSftpTransfer)
#include "tst_sftptransfer.moc"
