// "Upload" and "Download" of project files: the lists of transfers the commands hand to
// the explorer's connection, the dialog in which the user checks files, the messages
// for missing connections and when the commands are enabled. The connection stands on
// a local folder here; the transfers themselves run against real servers in
// Outside/Dirview/tests.

#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Lib/MessageBox.h"
#include "Outside/Dirview/Dirview.h"
#include "Outside/Dirview/FileTransfer.h"
#include "Outside/Dirview/RemoteListing.h"
#include "Outside/Dirview/tests/TransferTestKit.h"
#include "Portfolio/Portfolio.h"
#include "Portfolio/ProjectTransferCmds.h"
#include "Portfolio/ProjectUploadDlg.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::Portfolio;
using TE::SDK::STransferItem;
using TE::SDK::STransferTreeNode;
using TE::SDK::TransferList;
using TE::SDK::TransferTree;

namespace {

// GetASManager() hands out whatever m_pManager holds at that moment, so it returns null until
// init() has filled it and again after cleanup() has reset it.
class CProjectTestApp : public CTestApp
{
public:
    CProjectTestApp(int &argc, char **argv)
        : CTestApp(argc, argv)
    {}
    TE::SDK::IASManager *GetASManager() override { return m_pManager.get(); }
    std::unique_ptr<TE::SDK::CASManager> m_pManager;
};

// The downcast holds because main() creates a CProjectTestApp as the one application object of the
// process.
CProjectTestApp *App()
{
    return static_cast<CProjectTestApp *>(qApp);
}

QString S(const std::wstring &s)
{
    return QString::fromStdWString(s);
}

// Creates the parent folders first, because opening a QFile for writing makes no directories.
void Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// A connection whose remote side is a local folder: lists it, and keeps the lists it
// is handed.
class CFolderConnection : public TE::SDK::IFileTransfer
{
public:
    // The local folder that plays the remote root: a remote path is appended as it is, so
    // "/www/sub" is read from served + "/www/sub".
    QString served;
    bool busy = false;
    TransferList uploaded;
    TransferList downloaded;

    void Upload(const std::vector<TE::SDK::TransferEntry> &) override {}
    bool IsBusy() override { return busy; }
    // A folder that does not exist still gives true and a top node without children, as QDir then
    // lists nothing.
    bool GetFolderTree(const std::wstring &remote, TransferTree &tree, bool recursive) override
    {
        tree.clear();
        STransferTreeNode top;
        const QStringList parts = S(remote).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // "/www/" splits into one part and is named "www"; for "/" no part is left, so the slash
        // itself becomes the name.
        top.name = (parts.isEmpty() ? QStringLiteral("/") : parts.last()).toStdWString();
        top.path = remote;
        top.kind = 1;
        List(tree, tree.append_child(TransferTree::sibling_iterator(), top), S(remote), recursive);
        return true;
    }
    void UploadItems(const TransferList &items) override { uploaded = items; }
    void DownloadItems(const TransferList &items) override { downloaded = items; }

private:
    // Appends in name order, which gives the lists built from the tree a fixed order. Without the
    // recursive flag a folder's node stays childless, and its content needs another GetFolderTree
    // call.
    void List(TransferTree &tree, TransferTree::sibling_iterator at, const QString &remote, bool recursive)
    {
        for (const QFileInfo &e : QDir(served + remote).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
            STransferTreeNode node;
            node.name = e.fileName().toStdWString();
            node.path = TE::Dirview::JoinRemote(remote, e.fileName()).toStdWString();
            node.kind = e.isDir() ? 1 : 0;
            const auto child = tree.append_child(at, node);
            if (recursive && e.isDir())
                List(tree, child, S(node.path), true);
        }
    }
};

// Writes a list as one line of "(local, remote, kind)" groups, kind 1 for a folder and 0 for a
// file, so one comparison covers paths, kinds and order.
QString Show(const TransferList &items)
{
    QStringList out;
    for (const STransferItem &i : items)
        out << QStringLiteral("(%1, %2, %3)").arg(S(i.localPath), S(i.remotePath)).arg(i.kind);
    return out.join(QStringLiteral(" "));
}

// A null parent gives null, because the loop condition tests it before use. The name must match in
// case.
QTreeWidgetItem *Child(QTreeWidgetItem *parent, const QString &name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    }
    return nullptr;
}

// Walks a "/" separated path from the top-level item, expanding folders on the way.
QTreeWidgetItem *Find(CProjectUploadFilesTree *tree, const QString &path)
{
    QTreeWidgetItem *item = tree->topLevelItem(0);
    for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Expanding comes before the lookup, as a folder may get its entries only when it is
        // opened. The item found last is not expanded itself: for "sub" the top item is opened and
        // "sub" is returned still closed.
        item->setExpanded(true);
        item = Child(item, name);
        if (!item)
            return nullptr;
    }
    return item;
}

class CRecordingUI : public TE::SDK::ICommandUI
{
public:
    // Starts at -1, so a command whose Update never calls Enable is told apart from one that
    // answers 0 or 1.
    int enabled = -1;
    void Enable(int e) override { enabled = e; }
    void SetCheck(int) override {}
    void SetRadio(int) override {}
};

} // namespace

// init() gives each test a fresh project folder "p", a served folder with the same file names and
// an explorer whose connection "srv" is m_remote. A test then runs a command, or builds the dialog
// directly through UploadDialog(), and looks at the lists kept in m_remote, at the chosen nodes or
// at the messages in m_boxes. Dialogs and message boxes are answered by callbacks that cleanup()
// takes away again.
class TestProjectTransfer : public QObject
{
    Q_OBJECT

    std::unique_ptr<CPortfolio> m_model;
    boost::shared_ptr<CDirview> m_explorer;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The explorer gets the address of this member, so init() resets it by assignment, which
    // empties the lists and keeps the address.
    CFolderConnection m_remote;
    QStringList m_boxes;
    QString m_project;

    void SetVariable(const wchar_t *name, const QString &value)
    {
        m_model->FindProjectVariable(name)->SetString(value.toStdWString());
    }

    // The first tree of an upload and the dialog over it, as the command builds them.
    struct SUploadDialog
    {
        // The dialog is built on pointers to this tree and to the command. Members are destroyed
        // in reverse order, so the dialog goes before both.
        TransferTree first;
        std::unique_ptr<CUploadPrjCmd> cmd;
        std::unique_ptr<CProjectUploadDlg> dlg;
    };
    std::unique_ptr<SUploadDialog> UploadDialog(const QString &initial)
    {
        auto d = std::make_unique<SUploadDialog>();
        d->cmd = std::make_unique<CUploadPrjCmd>(App(), m_model.get(), L"");
        STransferTreeNode top;
        top.name = L"p";
        top.kind = 1;
        d->first.append_child(TransferTree::sibling_iterator(), top);
        d->cmd->GetFiles(m_project.toStdWString(), d->first, false);
        d->dlg = std::make_unique<CProjectUploadDlg>(App(), d->cmd.get(), &d->first, initial.toStdWString(), L"Upload", nullptr);
        return d;
    }

    // Cuts base and the slash after it: with base "/t/p", "/t/p/sub/a.php" becomes "sub/a.php".
    // The base folder itself becomes an empty string, which the tests expect as the first name.
    static QStringList Names(const std::list<STransferTreeNode> &nodes, const QString &base)
    {
        QStringList out;
        for (const STransferTreeNode &n : nodes) {
            QString p = S(n.path);
            out << (p.startsWith(base) ? p.mid(base.size() + 1) : p);
        }
        return out;
    }

private slots:
    // The message box answerer is in place before the project is created, so a box shown by that
    // step is recorded. The two connection variables come last, because SetVariable needs the open
    // project.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        App()->m_pManager = std::make_unique<TE::SDK::CASManager>(App());
        m_explorer = boost::make_shared<CDirview>();
        App()->AddComponent(m_explorer);
        m_model = std::make_unique<CPortfolio>();
        m_model->Init(App());
        m_model->GetExtensionsManager().OnMainFrameCreated(nullptr);
        App()->m_pManager->FindVariable(L"project_extensions")->SetString(L"*.php;");
        m_boxes.clear();
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            m_boxes << title + QLatin1Char('|') + text;
            return int(QMessageBox::Ok);
        });
        m_project = m_dir->path() + QStringLiteral("/p");
        Touch(m_project + QStringLiteral("/sub/a.php"));
        Touch(m_project + QStringLiteral("/sub/b.php"));
        Touch(m_project + QStringLiteral("/top.php"));
        m_model->CreateProject(L"p", (m_project + QLatin1Char('/')).toStdWString(), L"New Project", L"http://localhost/p/");
        QVERIFY(m_model->IsProjectOpen());
        m_remote = CFolderConnection();
        m_remote.served = m_dir->path() + QStringLiteral("/served");
        Touch(m_remote.served + QStringLiteral("/www/sub/a.php"));
        Touch(m_remote.served + QStringLiteral("/www/sub/b.php"));
        Touch(m_remote.served + QStringLiteral("/www/top.php"));
        m_explorer->AddConnection(L"srv", L"", &m_remote);
        // lists() passes only if the commands trim these blanks before they look for "srv".
        SetVariable(L"PM_FTP_CONNECTION", QStringLiteral(" srv "));
        SetVariable(L"PM_FTP_DIR", QStringLiteral("www"));
    }

    // The model goes first, then the explorer and the manager. The message box answerer stays
    // until they are gone, so a box shown during teardown still finds an answer, and the folder is
    // deleted last.
    void cleanup()
    {
        TE::Base::SetDialogAnswerer({});
        m_model.reset();
        App()->RemoveComponent(L"IExplorer");
        m_explorer.reset();
        App()->m_pManager.reset();
        TE::Base::SetMessageBoxAnswerer({});
        m_dir.reset();
    }

    // The root ends in exactly one slash in each row: "www\site" below "/srv" gives
    // "/srv/www/site/", an empty folder leaves the prefix alone, and "  /www/  " loses its blanks
    // but gets no second slash.
    void remoteRoot_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("root");
        QTest::newRow("backslashes") << "/srv" << "www\\site" << "/srv/www/site/";
        QTest::newRow("empty") << "/srv" << "" << "/srv/";
        QTest::newRow("blanks and slashes kept") << "" << "  /www/  " << "/www/";
    }

    void remoteRoot()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, folder);
        QFETCH(QString, root);
        QCOMPARE(S(RemoteRoot(prefix.toStdWString(), folder.toStdWString())), root);
    }

    // A checked file brings the folders above it, listed before it. Upload joins the root "/www/"
    // with the path below the project, "/sub", hence "/www//sub"; download takes the paths from
    // the served tree and leaves the remote path of the project folder empty.
    void lists_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected"); // {p} is the project folder
        QTest::newRow("upload only sub/a.php")
            << true << "sub/a.php" << "(/www/, /www/, 1) ({p}/sub, /www//sub, 1) ({p}/sub/a.php, /www//sub/a.php, 0)";
        QTest::newRow("download only /www/sub/a.php")
            << false << "sub/a.php" << "({p}, , 1) ({p}/sub, /www/sub, 1) ({p}/sub/a.php, /www/sub/a.php, 0)";
        QTest::newRow("download the whole unexpanded folder")
            << false << "sub" << "({p}, , 1) ({p}/sub, /www/sub, 1) ({p}/sub/a.php, /www/sub/a.php, 0) ({p}/sub/b.php, /www/sub/b.php, 0)";
    }

    // The commands open their dialog inside Execute, so the answerer has to be set before. It
    // checks one item and accepts, and the connection holds the finished list when Execute
    // returns.
    void lists()
    {
        QFETCH(bool, upload);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QString title;
        TE::Base::SetDialogAnswerer([&](QDialog &dialog) {
            title = dialog.windowTitle();
            auto *tree = dialog.findChild<CProjectUploadFilesTree *>();
            QTreeWidgetItem *item = Find(tree, check);
            // A failed QVERIFY leaves only this lambda, before the dialog is accepted; the test
            // itself goes on to the comparisons below.
            QVERIFY(item);
            item->setCheckState(0, Qt::Checked);
            dialog.accept();
        });
        if (upload)
            CUploadPrjCmd(App(), m_model.get(), L"").Execute(0);
        else
            CDownloadPrjCmd(App(), m_model.get(), L"").Execute(0);
        QCOMPARE(title, upload ? QStringLiteral("Upload") : QStringLiteral("Download"));
        QCOMPARE(Show(upload ? m_remote.uploaded : m_remote.downloaded), QString(expected).replace(QStringLiteral("{p}"), m_project));
        QVERIFY(m_boxes.isEmpty());
    }

    // Uses a real FTP server instead of m_remote. The base path is written in three ways, and with
    // the folder "www" each has to lead to /srv/www and give the same local copy.
    void downloadMapsEveryFormOfTheBasePathToTheProject()
    {
        // On the server: /srv/www with files at three depths and an empty folder.
        QTemporaryDir served;
        const QString www = served.path() + QStringLiteral("/srv/www");
        TestServers::WriteFile(www + QStringLiteral("/top.php"), "remote top");
        TestServers::WriteFile(www + QStringLiteral("/sub/a.php"), "remote a");
        TestServers::WriteFile(www + QStringLiteral("/new/deep/c.bin"), TestKit::BinaryBytes());
        // No file would bring this folder along, so the comparison at the end fails if the
        // download drops empty folders.
        QVERIFY(QDir().mkpath(www + QStringLiteral("/new/empty")));
        TestServers::CFtpServer server;
        QVERIFY(server.Start(served.path()));
        const QString projectFile = S(m_model->GetProjectFilePath());
        // Spares the project file, which belongs to the project still open. Hidden entries are
        // included, so nothing of an earlier round stays behind.
        const auto clearProject = [this, &projectFile] {
            for (const QFileInfo &e : QDir(m_project).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                if (e.isDir())
                    QDir(e.filePath()).removeRecursively();
                else if (e.filePath() != projectFile)
                    QFile::remove(e.filePath());
            }
        };
        // The whole tree: the top-level folder checked, nothing expanded.
        TE::Base::SetDialogAnswerer([](QDialog &dialog) {
            dialog.findChild<CProjectUploadFilesTree *>()->topLevelItem(0)->setCheckState(0, Qt::Checked);
            dialog.accept();
        });
        SetVariable(L"PM_FTP_CONNECTION", QStringLiteral("ftp"));
        for (const QString &base : {QStringLiteral("/srv"), QStringLiteral("/srv/"), QStringLiteral("/srv//")}) {
            TE::Dirview::SConnectionInfo info;
            info.name = QStringLiteral("ftp");
            info.protocol = TE::Dirview::SConnectionInfo::Ftp;
            info.host = QStringLiteral("127.0.0.1");
            info.port = server.Port();
            info.user = TestServers::CFtpServer::User();
            info.password = TestServers::CFtpServer::Password();
            info.basePath = base;
            QVERIFY(m_explorer->SaveConnection(info));
            // Without this, the files of the round before would satisfy the comparison even if
            // nothing were downloaded.
            clearProject();
            CDownloadPrjCmd(App(), m_model.get(), L"").Execute(0);
            // The transfer goes on after Execute returns, so the folders can be compared only when
            // it has ended.
            QVERIFY(TestKit::Wait(*m_explorer->GetTransfer(QStringLiteral("ftp"))));
            QByteArray differences;
            // diff -r reports files found on one side only as well as different contents. The
            // project file is excluded, since it exists only locally.
            const bool same = TestServers::Run(QStringLiteral("diff"),
                                               {QStringLiteral("-r"), QStringLiteral("-x"), QFileInfo(projectFile).fileName(), www, m_project},
                                               &differences);
            QVERIFY2(same, qPrintable(base + QLatin1Char('\n') + QString::fromLocal8Bit(differences)));
        }
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    }

    void checkedFolderNeverExpandedYieldsItsWholeSubtree()
    {
        Touch(m_project + QStringLiteral("/sub/deeper/c.php"));
        auto d = UploadDialog(QString());
        QTreeWidgetItem *sub = Child(d->dlg->GetTree()->topLevelItem(0), QStringLiteral("sub"));
        QVERIFY(sub && !sub->isExpanded());
        sub->setCheckState(0, Qt::Checked);
        d->dlg->accept();
        const QStringList chosen = Names(d->dlg->GetChosenNodes(), m_project);
        QCOMPARE(chosen.mid(0, 2), (QStringList{QString(), QStringLiteral("sub")}));
        QStringList rest = chosen.mid(2);
        // Tested before the sort, which would hide the order. A missing folder gives -1 and would
        // pass here; the comparison of the sorted names catches that.
        QVERIFY(rest.indexOf(QStringLiteral("sub/deeper")) < rest.indexOf(QStringLiteral("sub/deeper/c.php")));
        rest.sort();
        QCOMPARE(rest, (QStringList{QStringLiteral("sub/a.php"), QStringLiteral("sub/b.php"), QStringLiteral("sub/deeper"),
                                    QStringLiteral("sub/deeper/c.php")}));
    }

    // The entries take over the check of their folder when it is opened. With a.php unchecked the
    // folder is only partly checked, yet it still stands in the result before b.php.
    void expandingACheckedFolderChecksItsEntries()
    {
        auto d = UploadDialog(QString());
        QTreeWidgetItem *sub = Child(d->dlg->GetTree()->topLevelItem(0), QStringLiteral("sub"));
        sub->setCheckState(0, Qt::Checked);
        sub->setExpanded(true);
        QCOMPARE(sub->childCount(), 2);
        QCOMPARE(Child(sub, QStringLiteral("a.php"))->checkState(0), Qt::Checked);
        QCOMPARE(Child(sub, QStringLiteral("b.php"))->checkState(0), Qt::Checked);
        Child(sub, QStringLiteral("a.php"))->setCheckState(0, Qt::Unchecked);
        QCOMPARE(sub->checkState(0), Qt::PartiallyChecked);
        d->dlg->accept();
        QCOMPARE(Names(d->dlg->GetChosenNodes(), m_project),
                 (QStringList{QString(), QStringLiteral("sub"), QStringLiteral("sub/b.php")}));
    }

    // For "nosuch/top.php" the search stays in the top folder and finds top.php there. For
    // "sub/none.php" the folder is opened but no file is checked.
    void initialPathIsOpenedAndChecked_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("checked");
        QTest::newRow("nested file") << "sub/a.php" << "sub/a.php";
        QTest::newRow("case does not matter") << "SUB/B.PHP" << "sub/b.php";
        QTest::newRow("missing folder: the deepest reached") << "nosuch/top.php" << "top.php";
        QTest::newRow("missing name checks nothing") << "sub/none.php" << "";
    }

    // The chosen nodes also hold the folders above a file, so only names ending in ".php" are
    // compared. "SUB/B.PHP" does not reach the last check, because startsWith() heeds the case.
    void initialPathIsOpenedAndChecked()
    {
        QFETCH(QString, initial);
        QFETCH(QString, checked);
        auto d = UploadDialog(initial);
        d->dlg->accept();
        QStringList files;
        for (const QString &name : Names(d->dlg->GetChosenNodes(), m_project)) {
            if (name.endsWith(QStringLiteral(".php")))
                files << name;
        }
        QCOMPARE(files, checked.isEmpty() ? QStringList() : QStringList{checked});
        if (initial.startsWith(QStringLiteral("sub")))
            QVERIFY(Child(d->dlg->GetTree()->topLevelItem(0), QStringLiteral("sub"))->isExpanded());
    }

    // Sorting by character code would put "Zdir" before "adir" and "C.PHP" before "b.php"; the
    // expected order shows that case is ignored within folders and within files.
    void foldersFirstThenNamesIgnoringCase()
    {
        QDir(m_project).removeRecursively();
        for (const QString &name : {QStringLiteral("b.php"), QStringLiteral("A.php"), QStringLiteral("C.PHP")})
            Touch(m_project + QLatin1Char('/') + name);
        QDir().mkpath(m_project + QStringLiteral("/Zdir"));
        QDir().mkpath(m_project + QStringLiteral("/adir"));
        auto d = UploadDialog(QString());
        QTreeWidgetItem *top = d->dlg->GetTree()->topLevelItem(0);
        QStringList names;
        for (int i = 0; i < top->childCount(); ++i)
            names << top->child(i)->text(0);
        QCOMPARE(names, (QStringList{QStringLiteral("adir"), QStringLiteral("Zdir"), QStringLiteral("A.php"),
                                     QStringLiteral("b.php"), QStringLiteral("C.PHP")}));
    }

    // A name that is blank or unknown counts as undefined. A known name without a transfer object,
    // or with no explorer to ask, gets the message that names the connection.
    void missingConnectionsAreReported_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("explorer");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty") << "  " << true << "Warning|FTP/SFTP connection is undefined!";
        QTest::newRow("unknown") << "gone" << true << "Warning|FTP/SFTP connection is undefined!";
        QTest::newRow("no transfer object") << "bare" << true << "Warning|Cannot find connection bare. Check it in Explorer tab.";
        QTest::newRow("no explorer") << "srv" << false << "Warning|Cannot find connection srv. Check it in Explorer tab.";
    }

    // Both commands stop at the message: the same box comes twice, no dialog opens and no list
    // reaches the connection. The answerer rejects, so a dialog opened by mistake could not hold
    // up the test.
    void missingConnectionsAreReported()
    {
        QFETCH(QString, connection);
        QFETCH(bool, explorer);
        QFETCH(QString, box);
        m_explorer->AddConnection(L"bare", L"", nullptr);
        SetVariable(L"PM_FTP_CONNECTION", connection);
        if (!explorer)
            App()->RemoveComponent(L"IExplorer");
        bool dialogShown = false;
        TE::Base::SetDialogAnswerer([&](QDialog &dialog) {
            dialogShown = true;
            dialog.reject();
        });
        CUploadPrjCmd(App(), m_model.get(), L"").Execute(0);
        CDownloadPrjNoHotkeyCmd(App(), m_model.get(), L"").Execute(0);
        QCOMPARE(m_boxes, (QStringList{box, box}));
        QVERIFY(!dialogShown);
        QVERIFY(m_remote.uploaded.empty() && m_remote.downloaded.empty());
        CRecordingUI ui;
        CUploadPrjCmd(App(), m_model.get(), L"").Update(&ui);
        QCOMPARE(ui.enabled, explorer ? 0 : 1); // without the explorer Execute tells
    }

    // Each digit is the state of one command in the order of the vector. The explorer holds a
    // pointer to m_remote, so setting busy here is seen at the next Update.
    void enabledStates()
    {
        std::vector<std::unique_ptr<TE::SDK::ICommand>> commands;
        commands.emplace_back(new CUploadPrjCmd(App(), m_model.get(), L""));
        commands.emplace_back(new CDownloadPrjCmd(App(), m_model.get(), L""));
        commands.emplace_back(new CUploadPrjNoHotkeyCmd(App(), m_model.get(), L""));
        commands.emplace_back(new CDownloadPrjNoHotkeyCmd(App(), m_model.get(), L""));
        const auto states = [&commands] {
            QString out;
            for (auto &c : commands) {
                CRecordingUI ui;
                c->Update(&ui);
                out += QString::number(ui.enabled);
            }
            return out;
        };
        QCOMPARE(states(), QStringLiteral("1111"));
        m_remote.busy = true;
        QCOMPARE(states(), QStringLiteral("0000"));
        m_remote.busy = false;
        m_model->CloseProject(0);
        QVERIFY(!m_model->IsProjectOpen());
        QCOMPARE(states(), QStringLiteral("0000"));
        // Names, hotkeys and categories as the menus and the hotkeys tab show them.
        QCOMPARE(S(commands[0]->GetName()) + S(commands[2]->GetName()), QStringLiteral("CUploadPrjCmdCUploadPrjNoHotkeyCmd"));
        QCOMPARE(commands[0]->GetDefaultHotKeys().size(), size_t(1));
        QCOMPARE(commands[0]->GetDefaultHotKeys()[0].nKey, int(Qt::Key_U));
        QCOMPARE(commands[1]->GetDefaultHotKeys()[0].nKey, int(Qt::Key_D));
        QVERIFY(commands[2]->GetDefaultHotKeys().empty() && commands[3]->GetDefaultHotKeys().empty());
        QCOMPARE(S(commands[1]->GetCategory() + commands[3]->GetCategory()), QStringLiteral("Project-"));
    }
};

// Written out instead of QTEST_MAIN, because App() needs a CProjectTestApp as the application
// object.
int main(int argc, char **argv)
{
    CProjectTestApp app(argc, argv);
    TestProjectTransfer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_projecttransfer.moc"
