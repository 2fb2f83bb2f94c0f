// The project model on real folders and files: creating, opening, scanning, closing
// and reopening projects, the project file, reloads, tree edits and upload on save.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Interface/IDocument.h"
#include "Lib/MessageBox.h"
#include "Lib/tests/TestHttpsServer.h"
#include "Outside/Dirview/Dirview.h"
#include "Portfolio/Portfolio.h"

#include <QDateTime>
#include <QDomDocument>
#include <QFileIconProvider>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <sys/stat.h>

using namespace TE::Portfolio;

namespace {

// The application object behind qApp in this program. Its getters hand out whatever the running
// test has put in the two public fields, so a test swaps the preferences or the user data folder
// without a new application.
class CProjectTestApp : public CTestApp
{
public:
    CProjectTestApp(int &argc, char **argv)
        : CTestApp(argc, argv)
    {}
    // Hands out a bare pointer, which is null before init() has made the manager and again after
    // cleanup() has dropped it.
    TE::SDK::IASManager *GetASManager() override { return m_pManager.get(); }
    std::wstring GetUserDataPath() override { return m_userData; }
    std::unique_ptr<TE::SDK::CASManager> m_pManager;
    // Empty unless a test sets it; the frameworks tests point it at their temporary folder, where
    // framework.xml is looked for.
    std::wstring m_userData;
};

// The cast is unchecked and holds because main() constructs a CProjectTestApp as the one
// application object.
CProjectTestApp *App()
{
    return static_cast<CProjectTestApp *>(qApp);
}

// Records what it is asked to upload.
class CRecordingTransfer : public TE::SDK::IFileTransfer
{
public:
    void Upload(const std::vector<TE::SDK::TransferEntry> &entries) override
    {
        // Each entry becomes "source>target" from the first two members of the tuple, so a test
        // can compare both ends of an upload in one string.
        for (const auto &e : entries)
            uploads << QString::fromStdWString(std::get<0>(e)) + QLatin1Char('>')
                           + QString::fromStdWString(std::get<1>(e));
    }
    bool IsBusy() override { return false; }
    bool GetFolderTree(const std::wstring &, TE::SDK::TransferTree &, bool) override { return false; }
    void UploadItems(const TE::SDK::TransferList &) override {}
    void DownloadItems(const TE::SDK::TransferList &) override {}
    QStringList uploads;
};

// A saved document is known to the uploader only by its title.
class CSavedDocument : public TE::SDK::IDocument
{
public:
    explicit CSavedDocument(const QString &path)
        : m_path(path.toStdWString())
    {}
    std::wstring GetTitle() override { return m_path; }
    std::wstring m_path;
};

// A settings store in the test's folder naming the download server.
void UseDownloadServer(CTERegistryManager &registry, const QString &address, const QString &file)
{
    // The settings go to an INI file at the given path, so the user's own store is not touched by
    // the values set here.
    registry.Init(App(), L"Software\\Tessel\\TesselIDE\\", new QSettings(file, QSettings::IniFormat));
    registry.SetValue(L"Network", L"DownloadServer", address.toStdWString());
    // Only the address is stored. The registry belongs to the calling test and has to live as long
    // as its models may ask for the server.
    App()->m_pRegistry = &registry;
}

// An https address on 127.0.0.1 where nobody listens.
QString ClosedAddress()
{
    // Listening without a port number lets the system pick a free one. The port is read before
    // close(), because a server that no longer listens reports 0. After the close a connection to
    // it is refused at once instead of waiting for a timeout.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("https://127.0.0.1:%1/").arg(port);
}

QString S(const std::wstring &s)
{
    return QString::fromStdWString(s);
}

std::wstring W(const QString &s)
{
    return s.toStdWString();
}

// Makes the missing parent folders and then writes the file from the start, so an existing file is
// cut to the new bytes. A QVERIFY that fails here marks the test as failed but returns from
// Touch() alone, not from the test.
void Touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so an empty result does not tell a missing file
// from an empty one.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The names of a node's children, in order.
QStringList Children(IPortfolio::sibling_iterator node)
{
    // Walks the direct children only and keeps the last part of each path: a node for "/tmp/p/lib"
    // is listed as "lib", and the files below it are not listed.
    QStringList names;
    for (auto c = node.begin(); c; ++c)
        names << QFileInfo(S(c->path)).fileName();
    return names;
}

// Lists the tags directly below the document element in file order. A file that does not open or
// parse gives the single entry "<unreadable>", which matches no expected list and shows the cause
// in the failure text.
QStringList TopElements(const QString &file)
{
    QDomDocument doc;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return {QStringLiteral("<unreadable>")};
    QStringList names;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

// A project file whose elements nest depth levels deep, the project element the first.
QByteArray NestedProject(int depth)
{
    const int inner = depth - 1;
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"x\"><settings/>"
           + QByteArray("<n>").repeated(inner) + QByteArray("</n>").repeated(inner) + "</project>\n";
}

// A well-formed project file of exactly size bytes.
QByteArray LargeProject(int size)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n<project name=\"x\"><settings/><big>";
    const QByteArray tail = "</big></project>\n";
    // The filler is what remains after the head and the tail. The head has 56 bytes and the tail
    // 17, so a size of 67108865 gets 67108792 letters. A size below 73 would make the count
    // negative.
    out += QByteArray(size - out.size() - tail.size(), 'a');
    return out + tail;
}

// What the system says of a file: size, inode and modification time.
QString StatOf(const QString &path)
{
    // The content alone would not show a file rewritten with the same bytes. The modification time
    // with its nanoseconds shows a write in place, and the inode shows a file replaced by another
    // of the same name.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("<missing>");
    return QStringLiteral("%1 bytes, inode %2, mtime %3.%4")
        .arg(qint64(info.st_size))
        .arg(quint64(info.st_ino))
        .arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec));
}

// The message on a damaged project file up to its reason.
QString DamagedHead(const QString &file)
{
    // "Warning|" is the box title and the separator that the answerer in init() puts before the
    // text.
    return QStringLiteral("Warning|The project file ") + file + QStringLiteral(" was changed outside and cannot be read: ");
}

} // namespace

// Each test runs against a new model in a new temporary folder. Instead of looking at windows, the
// tests compare three records that init() wires up: the message boxes, the model's signals and the
// answers still waiting to be given.
class TestPortfolio : public QObject
{
    Q_OBJECT

    std::unique_ptr<CPortfolio> m_model;
    // Registered with the application as a component, and kept here too so that uploadOnSave() can
    // add and remove connections on it.
    boost::shared_ptr<CDirview> m_explorer;
    // Owned by hand: init() creates it and cleanup() deletes it as its last step, which also
    // removes the folder and what the test left in it.
    QTemporaryDir *m_dir = nullptr;
    // The boxes shown so far, oldest first, each as "title|text".
    QStringList m_boxes;
    // The model's signals in the order they came. Tests clear it after their setup so that the
    // comparison covers only the step under test.
    QStringList m_events;
    // Replies for coming boxes, used up from the front. With none left a box is answered No.
    QList<int> m_answers;

    QString Dir() const { return m_dir->path(); }

    // Sets the file patterns and the ignored folders in the preferences. No reload is needed for
    // the queries: table() changes them with a project open and the next IsProjectFile() already
    // answers by the new list.
    void SetFilters(const QString &include, const QString &ignore)
    {
        App()->m_pManager->FindVariable(L"project_extensions")->SetString(W(include));
        App()->m_pManager->FindVariable(L"project_ignore_folders")->SetString(W(ignore));
    }

    // A site folder with a project of the built-in type.
    QString MakeProject(const QString &name, const QString &folder)
    {
        // CreateProject() also opens the project. The path returned is worked out here and not
        // asked of the model: name "site" in "/tmp/x/site/" gives "/tmp/x/site/site.tepprj", with
        // one trailing slash of the folder dropped first. It is returned even if the creation
        // failed.
        m_model->CreateProject(W(name), W(folder), L"New Project", L"http://localhost/" + W(name) + L"/");
        QString base = folder;
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        return base + QLatin1Char('/') + name + QStringLiteral(".tepprj");
    }

private slots:
    // Qt Test calls this before every test function, and before every data row of one. The
    // preferences and the explorer are in place before the model is initialised with the
    // application, and SetFilters() needs the manager to exist.
    void init()
    {
        m_dir = new QTemporaryDir;
        App()->m_pManager = std::make_unique<TE::SDK::CASManager>(App());
        m_explorer = boost::make_shared<CDirview>();
        App()->AddComponent(m_explorer);
        m_model = std::make_unique<CPortfolio>();
        m_model->Init(App());
        // There is no main window in this program, so the step that follows its creation is run by
        // hand with null.
        m_model->GetExtensionsManager().OnMainFrameCreated(nullptr);
        // The starting point for all tests: PHP files belong to a project and .git folders are
        // skipped. A test that needs other rules sets them itself.
        SetFilters(QStringLiteral("*.php;"), QStringLiteral(".git;"));
        m_boxes.clear();
        m_answers.clear();
        m_events.clear();
        // Without an answerer a modal box would wait for a user and hang the run. The lambda
        // captures this test object, so cleanup() takes it out again.
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            m_boxes << title + QLatin1Char('|') + text;
            return m_answers.isEmpty() ? int(QMessageBox::No) : m_answers.takeFirst();
        });
        m_model->sigProjectOpened.connect([this](IPortfolio *) { m_events << QStringLiteral("opened"); });
        m_model->sigProjectClosed.connect([this](IPortfolio *) { m_events << QStringLiteral("closed"); });
        // The list is written out even when it is empty, as "removed[]", so a test can tell a
        // signal with nothing in it from no signal.
        m_model->sigFilesRemoved.connect([this](std::list<std::wstring> &l) {
            QStringList names;
            for (const auto &p : l)
                names << S(p);
            m_events << QStringLiteral("removed[") + names.join(QLatin1Char(',')) + QLatin1Char(']');
        });
        m_model->sigFilesAdded.connect([this](std::list<std::wstring> &l) {
            QStringList names;
            for (const auto &p : l)
                names << S(p);
            m_events << QStringLiteral("added[") + names.join(QLatin1Char(',')) + QLatin1Char(']');
        });
        m_model->sigTreeAboutToReload.connect([this] { m_events << QStringLiteral("about"); });
        m_model->sigTreeReloaded.connect([this] { m_events << QStringLiteral("reloaded"); });
    }

    void cleanup()
    {
        // A store a test made on its stack is gone by now.
        App()->m_pRegistry = nullptr;
        // The model goes first, while the explorer and the preferences it was initialised with
        // still exist, and while its message boxes are still answered by the test.
        m_model.reset();
        App()->RemoveComponent(L"IExplorer");
        m_explorer.reset();
        App()->m_pManager.reset();
        App()->m_userData.clear();
        TE::Base::SetMessageBoxAnswerer({});
        delete m_dir;
    }

    // A node without an extension shows the theme's file or folder icon.
    void nodesWithoutExtensionTakeTheFileAndFolderIcons()
    {
        QVERIFY(QDir(Dir()).mkpath(QStringLiteral("lib")));
        QFile readme(Dir() + QStringLiteral("/README"));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.close();
        // QIcon has no comparison, so the icons are compared by the 16 pixel images they draw.
        const auto image = [](const QIcon &icon) { return icon.pixmap(16).toImage(); };
        QFileIconProvider provider;
        const QImage folder = image(provider.icon(QFileIconProvider::Folder));
        const QImage file = image(provider.icon(QFileIconProvider::File));
        // If the theme drew both alike, the comparisons below would pass whatever the model
        // returned.
        QVERIFY(folder != file);
        QCOMPARE(image(m_model->GetItemIcon(W(Dir() + QStringLiteral("/lib")))), folder);
        QCOMPARE(image(m_model->GetItemIcon(W(Dir() + QStringLiteral("/README")))), file);
        // The folder is asked for again after the file. Both have an empty extension, so an icon
        // remembered by extension alone would now come back as the file's.
        QCOMPARE(image(m_model->GetItemIcon(W(Dir() + QStringLiteral("/lib")))), folder);
    }

    void createProjectWritesAValidFile()
    {
        const QString folder = Dir() + QStringLiteral("/site");
        // The folder is given with a trailing slash here; GetProjectFolder() below has to return
        // it without one.
        const QString file = MakeProject(QStringLiteral("site"), folder + QLatin1Char('/'));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(';')));
        QCOMPARE(m_events, QStringList{QStringLiteral("opened")});
        QVERIFY(m_model->IsProjectOpen());
        QCOMPARE(S(m_model->GetProjectFilePath()), file);
        QCOMPARE(S(m_model->GetProjectFolder()), folder);
        QCOMPARE(S(m_model->GetProjectName()), QStringLiteral("site"));
        // Checks the file with a parser other than Qt's. The xmllint program has to be installed:
        // if it does not start, waitForFinished() returns false and the test fails.
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
        QVERIFY(lint.waitForFinished());
        QCOMPARE(lint.exitCode(), 0);
        QDomDocument doc;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(doc.setContent(&f));
        const QDomElement project = doc.documentElement();
        QCOMPARE(project.tagName(), QStringLiteral("project"));
        // The name attribute holds the full path of the project file, not the short name that
        // GetProjectName() returns.
        QCOMPARE(project.attribute(QStringLiteral("name")), file);
        const QDomElement settings = project.firstChildElement(QStringLiteral("settings"));
        QStringList vars;
        for (QDomElement e = settings.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            vars << e.tagName() + QLatin1Char('=') + e.text();
        // A new file holds just these four settings in this order, with the given address in both
        // URL entries and the empty ones written out as well.
        QCOMPARE(vars,
                 (QStringList{QStringLiteral("PM_URL=http://localhost/site/"),
                              QStringLiteral("PM_HOME_URL=http://localhost/site/"),
                              QStringLiteral("PM_LIBS="),
                              QStringLiteral("PM_LANGUAGE=")}));
        // PM_Path can be found as a variable although it is not among the settings in the file.
        QCOMPARE(S(m_model->FindProjectVariable(L"PM_Path")->GetString()), file);
    }

    void unknownTypeCreatesNothing()
    {
        const QString folder = Dir() + QStringLiteral("/other");
        // The type differs from the built-in "New Project" only in case, so this also shows that
        // type names are matched with regard to case.
        m_model->CreateProject(L"other", W(folder), L"new project", L"http://x/");
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Warning|Unknown project type")});
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/other.tepprj")));
        QVERIFY(!m_model->IsProjectOpen());
    }

    void scanOrdersAndFilters()
    {
        const QString folder = Dir() + QStringLiteral("/p");
        for (const char *name : {"b.php", "A.php", "c.txt", "lib/x.php", ".git/y.php", "lib/z.txt"})
            Touch(folder + QLatin1Char('/') + QLatin1String(name));
        // A link back to the project folder must not send the scan round in circles.
        QVERIFY(QFile::link(folder, folder + QStringLiteral("/lib/back")));
        const QString file = MakeProject(QStringLiteral("p"), folder);
        auto root = m_model->GetProjectTree()->begin();
        QVERIFY(root);
        QCOMPARE(root->kind, int(SProjectNode::ProjectFile));
        // Folders come before files, and within each group the names run backwards, "b.php" before
        // "A.php". Other tests rely on this order when they pick a child by its position. The text
        // file and the .git folder are filtered out.
        QCOMPARE(Children(root), (QStringList{"lib", "b.php", "A.php"}));
        QVERIFY(m_model->ContainsFile(W(folder + QStringLiteral("/b.php"))));
        // Names differ by case, but a path written with backslashes, as in the check after this
        // one, finds the same file.
        QVERIFY(!m_model->ContainsFile(W(folder + QStringLiteral("/B.php"))));
        QVERIFY(m_model->ContainsFile(W(folder + QStringLiteral("\\b.php"))));
        std::vector<std::wstring> files;
        m_model->GetFiles(files);
        QStringList names;
        // Cuts the folder and the slash after it, leaving paths relative to the project folder.
        for (const auto &p : files)
            names << S(p).mid(folder.size() + 1);
        // GetFiles() returns files without their folders, going down into a folder where it stands
        // in the tree: lib/x.php comes before b.php. The link back adds no second copy.
        QCOMPARE(names, (QStringList{"lib/x.php", "b.php", "A.php"}));
        Q_UNUSED(file);
    }

    void removedAndAddedSurviveReopen()
    {
        const QString folder = Dir() + QStringLiteral("/p");
        for (const char *name : {"b.php", "c.txt", "lib/x.php"})
            Touch(folder + QLatin1Char('/') + QLatin1String(name));
        const QString file = MakeProject(QStringLiteral("p"), folder);
        auto root = m_model->GetProjectTree()->begin();
        // The first child is lib, since folders come first.
        m_model->RemoveItem(root.begin(), true); // lib
        m_model->AddFilePaths(root, {W(folder + QStringLiteral("/c.txt"))});
        // A file added by hand is shown although c.txt does not match "*.php": the added items
        // pass by the extension filter.
        QCOMPARE(Children(m_model->GetProjectTree()->begin()), (QStringList{"c.txt", "b.php"}));
        m_model->CloseProject(0);
        QVERIFY(!m_model->IsProjectOpen());
        // The tree is built again from disk, so the same children can only come from the removed
        // and added lists stored in the file.
        m_model->OpenProject(W(file));
        QCOMPARE(Children(m_model->GetProjectTree()->begin()), (QStringList{"c.txt", "b.php"}));
        // Taking the text file out of the project drops it from the added items.
        m_model->RemoveItem(m_model->GetProjectTree()->begin().begin(), true);
        m_model->ReloadProject();
        QCOMPARE(Children(m_model->GetProjectTree()->begin()), (QStringList{"b.php"}));
        // Adding the folder again takes it out of the removed items.
        m_model->AddFolderPath(W(folder + QStringLiteral("/lib/")));
        m_model->ReloadProject();
        QCOMPARE(Children(m_model->GetProjectTree()->begin()), (QStringList{"lib", "b.php"}));
    }

    void closeKeepsStateAndForeignElements()
    {
        // The ampersands in the folder, the file and the project name have to be escaped wherever
        // the project file mentions them.
        const QString folder = Dir() + QStringLiteral("/a&b");
        Touch(folder + QStringLiteral("/x&y.php"));
        const QString file = MakeProject(QStringLiteral("s&t"), folder);
        m_model->SetValue(L"<twigtemplate><t name=\"a&amp;b\"><![CDATA[{{ x }}]]></t></twigtemplate>",
                          L"twigtemplate");
        // The stored text is read back once and used as the reference from here on, because the
        // model may write the fragment differently from how it was passed in.
        const QString twig = S(m_model->GetValue(L"twigtemplate"));
        QVERIFY2(twig.contains(QStringLiteral("{{ x }}")), qPrintable(twig));
        // A fragment that does not parse changes nothing.
        m_model->SetValue(L"<twigtemplate><broken>", L"twigtemplate");
        QCOMPARE(S(m_model->GetValue(L"twigtemplate")), twig);
        // The value contains "]]>", which would end a CDATA section early, besides characters that
        // XML reserves.
        m_model->FindProjectVariable(L"PM_URL")->SetString(L"http://h/]]>&<>]]>");
        m_model->FindProjectVariable(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(1);
        m_model->RemoveItem(m_model->GetProjectTree()->begin().begin(), true);
        m_model->CloseProject(0);
        // The model's own elements come first in a fixed order, and the element another component
        // stored follows them. The lasttime element is there because the project was closed.
        QCOMPARE(TopElements(file),
                 (QStringList{"settings", "removed", "added", "lastopfiles", "lasttime", "twigtemplate"}));
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
        QVERIFY(lint.waitForFinished());
        QCOMPARE(lint.exitCode(), 0);
        // The variables are changed in memory while no project is open, so the values compared
        // after the reopening must have come from the file.
        m_model->FindProjectVariable(L"PM_URL")->SetString(L"reset");
        m_model->FindProjectVariable(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(0);
        m_model->OpenProject(W(file));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(';')));
        QVERIFY(m_model->IsProjectOpen());
        QCOMPARE(S(m_model->FindProjectVariable(L"PM_URL")->GetString()), QStringLiteral("http://h/]]>&<>]]>"));
        QCOMPARE(m_model->FindProjectVariable(L"PM_FTP_UPLOAD_ON_SAVE")->GetInt(), 1);
        QCOMPARE(S(m_model->GetValue(L"twigtemplate")), twig);
        // Each entry of the list ends in ";", and toHtmlEscaped() turns the "&" of the folder into
        // "&amp;" as it stands in the file.
        QCOMPARE(S(m_model->GetValue(L"removed")),
                 QStringLiteral("<removed value=\"") + folder.toHtmlEscaped() + QStringLiteral("/x&amp;y.php;\"/>"));
        QCOMPARE(Children(m_model->GetProjectTree()->begin()), QStringList());
        QCOMPARE(S(m_model->GetProjectFilePath()), file);
        // The file carries the lasttime that the close wrote, so the comparison with it is valid.
        QCOMPARE(m_model->GetChangedFiles().valid, 1);
        // An element that is not in the file gives an empty string, with no message.
        QVERIFY(m_model->GetValue(L"nothing").empty());
    }

    void closeThatCannotWriteKeepsTheFile()
    {
        const QString folder = Dir() + QStringLiteral("/w");
        const QString file = MakeProject(QStringLiteral("w"), folder);
        const QByteArray before = ReadAll(file);
        // The folder goes away and a plain file takes its name: no one, root included,
        // can write below it.
        QVERIFY(QDir().rename(folder, Dir() + QStringLiteral("/moved")));
        Touch(folder);
        m_model->CloseProject(0);
        // The failed save is reported once, and the project is closed all the same. The file in
        // the moved folder keeps its old bytes.
        QCOMPARE(m_boxes,
                 QStringList{QStringLiteral("Error|Cannot save project settings!!!\r\nCannot open file ") + file});
        QVERIFY(!m_model->IsProjectOpen());
        QCOMPARE(ReadAll(Dir() + QStringLiteral("/moved/w.tepprj")), before);
    }

    void refusedCloseStopsTheOpen()
    {
        const QString first = MakeProject(QStringLiteral("one"), Dir() + QStringLiteral("/one"));
        const QString second = MakeProject(QStringLiteral("two"), Dir() + QStringLiteral("/two"));
        // The handler refuses the close by setting allow to 0. The scoped connection ends with the
        // test body, so the refusal does not last into cleanup().
        boost::signals2::scoped_connection keep
            = m_model->sigProjectClosing.connect([](IPortfolio *, int &allow) { allow = 0; });
        m_model->OpenProject(W(first));
        // Creating the second project closed the first one. Opening the first again needs the
        // second closed, which is refused, so the second stays open.
        QCOMPARE(S(m_model->GetProjectFilePath()), second);
        // The lasttime element is missing here, while it is there after a close that went through,
        // as in closeKeepsStateAndForeignElements().
        QCOMPARE(TopElements(second), (QStringList{"settings", "removed", "added", "lastopfiles"}));
    }

    void reloadReportsChangesInOrder()
    {
        const QString folder = Dir() + QStringLiteral("/r");
        Touch(folder + QStringLiteral("/a.php"));
        Touch(folder + QStringLiteral("/sub/b.php"));
        MakeProject(QStringLiteral("r"), folder);
        m_events.clear();
        QVERIFY(QFile::remove(folder + QStringLiteral("/sub/b.php")));
        m_model->ReloadProject();
        // The file lists come before the two tree signals, and both lists are signalled even when
        // one is empty.
        QCOMPARE(m_events,
                 (QStringList{QStringLiteral("removed[") + folder + QStringLiteral("/sub/b.php]"),
                              QStringLiteral("added[]"),
                              QStringLiteral("about"),
                              QStringLiteral("reloaded")}));
        m_events.clear();
        Touch(folder + QStringLiteral("/sub/c.php"));
        // A.php next to a.php needs a file system that tells names apart by case.
        Touch(folder + QStringLiteral("/A.php"));
        m_model->ReloadProject();
        QCOMPARE(m_events.value(0), QStringLiteral("removed[]"));
        // The added files are listed in tree order, so the one in the folder comes before the one
        // at the top.
        QCOMPARE(m_events.value(1),
                 QStringLiteral("added[") + folder + QStringLiteral("/sub/c.php,") + folder + QStringLiteral("/A.php]"));
        // A file renamed on disk: the old name goes, the new one comes.
        m_events.clear();
        QVERIFY(QFile::rename(folder + QStringLiteral("/a.php"), folder + QStringLiteral("/z.php")));
        m_model->ReloadProject();
        // Only the first two events are compared; the tree signals that follow are covered by the
        // first step.
        QCOMPARE(m_events.mid(0, 2),
                 (QStringList{QStringLiteral("removed[") + folder + QStringLiteral("/a.php]"),
                              QStringLiteral("added[") + folder + QStringLiteral("/z.php]")}));
        // Reloading an unchanged tree reports nothing.
        m_events.clear();
        m_model->ReloadProject();
        QCOMPARE(m_events.mid(0, 2), (QStringList{"removed[]", "added[]"}));
    }

    void changedFilesAfterLastClose_data()
    {
        // The word "past" is replaced in the test by a real time, an empty text takes the element
        // out of the file, and other text is written as it is.
        QTest::addColumn<QString>("lasttime");
        QTest::addColumn<int>("valid");
        QTest::addColumn<int>("modified");
        QTest::newRow("before the change") << "past" << 1 << 1;
        // A value that is not a number still counts as a stored time, so the result is valid, but
        // no file is listed as modified.
        QTest::newRow("not a number") << "abc" << 1 << 0;
        QTest::newRow("missing") << "" << 0 << 0;
    }
    void changedFilesAfterLastClose()
    {
        QFETCH(QString, lasttime);
        QFETCH(int, valid);
        QFETCH(int, modified);
        const QString folder = Dir() + QStringLiteral("/c");
        const QString php = folder + QStringLiteral("/m.php");
        Touch(php);
        const QString file = MakeProject(QStringLiteral("c"), folder);
        m_model->CloseProject(0);
        // The times are whole seconds since the epoch. The file is made at about now, its
        // modification time is set to now + 200 and the last close to now + 100. It is therefore
        // older than the close by creation and newer by modification, and is listed as modified,
        // not as created.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Born now, modified later than the last close.
        QFile f(php);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::fromSecsSinceEpoch(now + 200), QFileDevice::FileModificationTime));
        f.close();
        QString text = QString::fromUtf8(ReadAll(file));
        const QRegularExpression re(QStringLiteral("<lasttime value=\"[0-9]*\"/>"));
        // A replace() that finds nothing changes nothing and says nothing, so the pattern is
        // checked first.
        QVERIFY(text.contains(re));
        if (lasttime.isEmpty())
            text.replace(re, QString());
        else
            text.replace(re, QStringLiteral("<lasttime value=\"%1\"/>")
                                 .arg(lasttime == QLatin1String("past") ? QString::number(now + 100) : lasttime));
        Touch(file, text.toUtf8());
        m_model->OpenProject(W(file));
        const SChangedFiles changed = m_model->GetChangedFiles();
        QCOMPARE(changed.valid, valid);
        QCOMPARE(int(changed.modified.size()), modified);
        if (modified)
            QCOMPARE(S(changed.modified.front()), php);
        QVERIFY(changed.created.empty());
        m_model->CloseProject(0);
        // The result belongs to the open project; after the close it is no longer valid.
        QCOMPARE(m_model->GetChangedFiles().valid, 0);
    }

    void table()
    {
        const QString folder = Dir() + QStringLiteral("/t");
        Touch(folder + QStringLiteral("/my.tepprj.bak"),
              "<?xml version=\"1.0\"?>\n<project name=\"x\"><settings/></project>");
        m_model->OpenProject(W(folder + QStringLiteral("/my.tepprj.bak")));
        // The name comes from the file name with both endings taken off, not from the name
        // attribute, which is "x".
        QCOMPARE(S(m_model->GetProjectName()), QStringLiteral("my"));
        auto *libs = m_model->FindProjectVariable(L"PM_LIBS");
        int changed = 0;
        boost::signals2::scoped_connection c = m_model->sigProjectChanged.connect([&] { ++changed; });
        // The list has no closing ";" yet. Adding " /lib/ " trims the blanks and the last slash
        // and puts in the missing separator, so "/a" becomes "/a;/lib;".
        libs->SetString(L"/a");
        m_model->AddLibraryPath(L" /lib/ ");
        QCOMPARE(S(libs->GetString()), QStringLiteral("/a;/lib;"));
        QVERIFY(changed >= 2);
        // A path of blanks adds nothing, not even an empty entry.
        m_model->AddLibraryPath(L"  ");
        QCOMPARE(S(libs->GetString()), QStringLiteral("/a;/lib;"));
        libs->SetString(L"a;;b");
        // The empty entry between the two separators is skipped.
        QCOMPARE(m_model->GetLibraryPaths(), (std::vector<std::wstring>{L"a", L"b"}));

        // The lists mix case, blanks, an empty entry and a lone "*", to show how they are cleaned
        // up.
        SetFilters(QStringLiteral("*.PHP; *.Js;;*"), QStringLiteral(" .Git ;node_modules"));
        // The patterns come out in lower case and in alphabetical order, with "*" written as
        // "*.*". The expected text has "**" in that place and replace() turns it into "*.*"; the
        // single star in "(*)" is left alone.
        QCOMPARE(m_model->GetExtensionsManager().GetSupportedFilesFilter(),
                 QStringLiteral("Supported file types (** *.js *.php );;All files (*)").replace("**", "*.*"));
        // The "*" entry takes in names without an extension. The same name is refused below once
        // the entry is gone.
        QVERIFY(m_model->IsProjectFile(L"/q/Makefile"));
        SetFilters(QStringLiteral("*.tar.gz;*.php"), QStringLiteral(" .Git ;node_modules"));
        // Only the last part of "*.tar.gz" counts, so any .gz file belongs to the project.
        QVERIFY(m_model->IsProjectFile(L"/q/b.gz"));
        QVERIFY(m_model->IsProjectFile(L"/q/x.PHP"));
        QVERIFY(!m_model->IsProjectFile(L"/q/Makefile"));
        // The extension comes from the file name, not from a dotted folder.
        QVERIFY(!m_model->IsProjectFile(L"/q/v1.php/README"));
        // The entry was stored as " .Git ", so blanks and case are ignored. The whole name has to
        // match: "node" is not "node_modules".
        QVERIFY(m_model->IsIgnoredFolder(L".GIT"));
        QVERIFY(m_model->IsIgnoredFolder(L"node_modules"));
        QVERIFY(!m_model->IsIgnoredFolder(L"node"));
        QVERIFY(!m_model->IsIgnoredFolder(L""));

        QVERIFY(m_model->IsInProjectFolder(W(folder + QStringLiteral("/x.php"))));
        // This folder only begins with the project's path, as in "/tmp/t2" against "/tmp/t", so
        // the comparison has to respect the end of a folder name.
        QVERIFY(!m_model->IsInProjectFolder(W(folder + QStringLiteral("2/x.php"))));
        QVERIFY(!m_model->IsInProjectFolder(W(folder.toUpper() + QStringLiteral("/x.php"))));
        QVERIFY(!m_model->IsInProjectFolder(L""));

        auto root = m_model->GetProjectTree()->begin();
        // The first free number is taken: the first call makes NewFile0.php and the second,
        // finding it there, NewFile1.php. Children() lists them backwards.
        m_model->CreateNewFile(root, L"php");
        m_model->CreateNewFile(root, L"php");
        QCOMPARE(Children(m_model->GetProjectTree()->begin()), (QStringList{"NewFile1.php", "NewFile0.php"}));
        m_model->CreateNewFolder(root);
        QVERIFY(QFileInfo(folder + QStringLiteral("/NewFolder0")).isDir());

        int raised = 0;
        boost::signals2::scoped_connection l
            = m_model->sigCurrentLibraryChanged.connect([&](IPortfolio *) { ++raised; });
        // With no library added, the name is not accepted and nothing is signalled.
        m_model->SetCurrentLibrary(L"zend");
        QCOMPARE(raised, 0);
        m_model->AddLibrary(L"ze");
        m_model->AddLibrary(L"zen");
        // The same name is accepted now. Both added names are beginnings of "zend", yet the signal
        // comes once and not once for each of them.
        m_model->SetCurrentLibrary(L"zend");
        QCOMPARE(raised, 1);
        QCOMPARE(S(m_model->GetCurrentLibrary()), QStringLiteral("zend"));
    }

    void renameRootReopensUnderTheNewName()
    {
        const QString folder = Dir() + QStringLiteral("/n");
        MakeProject(QStringLiteral("old"), folder);
        m_events.clear();
        // The new name is given without an extension and the file keeps its own. The model closes
        // the project and opens it under the new path, as the two events show.
        QVERIFY(m_model->RenameItem(m_model->GetProjectTree()->begin(), L"new"));
        QCOMPARE(S(m_model->GetProjectFilePath()), folder + QStringLiteral("/new.tepprj"));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/old.tepprj")));
        QCOMPARE(m_events, (QStringList{"closed", "opened"}));
        QCOMPARE(TopElements(folder + QStringLiteral("/new.tepprj")).mid(0, 5),
                 (QStringList{"settings", "removed", "added", "lastopfiles", "lasttime"}));
    }

    void renameOntoAnExistingFolderIsRefused()
    {
        const QString folder = Dir() + QStringLiteral("/rn");
        Touch(folder + QStringLiteral("/one/a.php"));
        Touch(folder + QStringLiteral("/two/b.php"));
        Touch(folder + QStringLiteral("/f.php"));
        MakeProject(QStringLiteral("rn"), folder);
        auto root = m_model->GetProjectTree()->begin();
        QCOMPARE(Children(root), (QStringList{"two", "one", "f.php"}));
        // The second child, by the order checked just above. The iterator is used again for the
        // rename at the end, after the refused one.
        auto one = root.begin().next();
        QVERIFY(!m_model->RenameItem(one, L"two"));
        QCOMPARE(m_boxes.value(0),
                 QStringLiteral("Warning|Cannot rename folder.\r\n Folder ") + folder
                     + QStringLiteral("/two already exists"));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/one/a.php")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/two/b.php")));
        // A file onto a folder: refused as well.
        m_boxes.clear();
        auto f = root.begin().next().next();
        QVERIFY(!m_model->RenameItem(f, L"one"));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/f.php")));
        // A folder rename carries its files along.
        m_events.clear();
        QVERIFY(m_model->RenameItem(one, L"three"));
        // No reload signals come here. Each file in the folder is reported as removed under its
        // old path and added under its new one.
        QCOMPARE(m_events,
                 (QStringList{QStringLiteral("removed[") + folder + QStringLiteral("/one/a.php]"),
                              QStringLiteral("added[") + folder + QStringLiteral("/three/a.php]")}));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/three/a.php")));
    }

    void uploadOnSave()
    {
        CRecordingTransfer transfer;
        m_explorer->AddConnection(L"srv", L"/var/www", &transfer);
        // A connection that is known by name but has no transfer behind it.
        m_explorer->AddConnection(L"bare", L"/x", nullptr);
        const QString folder = Dir() + QStringLiteral("/u");
        Touch(folder + QStringLiteral("/sub/a.php"));
        MakeProject(QStringLiteral("u"), folder);
        m_model->RefreshFtpConnectionList();
        m_model->FindProjectVariable(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(1);
        // The backslash has to become a slash in the remote path, and the blanks around "srv" have
        // to be trimmed before the connection is looked up.
        m_model->FindProjectVariable(L"PM_FTP_DIR")->SetString(L"site\\docs");
        m_model->FindProjectVariable(L"PM_FTP_CONNECTION")->SetString(L" srv ");
        CSavedDocument inside(folder + QStringLiteral("/sub/a.php"));
        // The path begins with the project's path but lies in the sibling folder "u2", so it must
        // neither be uploaded nor cause a message.
        CSavedDocument outside(Dir() + QStringLiteral("/u2/a.php"));
        m_model->GetUploader().OnDocumentSaved(&inside);
        m_model->GetUploader().OnDocumentSaved(&outside);
        // The target is made of the connection's root, PM_FTP_DIR and the path relative to the
        // project folder: "/var/www", "site/docs" and "sub/a.php".
        QCOMPARE(transfer.uploads,
                 QStringList{folder + QStringLiteral("/sub/a.php>/var/www/site/docs/sub/a.php")});
        QVERIFY(m_boxes.isEmpty());

        m_model->FindProjectVariable(L"PM_FTP_CONNECTION")->SetString(L"");
        m_model->GetUploader().OnDocumentSaved(&inside);
        m_model->FindProjectVariable(L"PM_FTP_CONNECTION")->SetString(L"gone");
        m_model->GetUploader().OnDocumentSaved(&inside);
        m_model->FindProjectVariable(L"PM_FTP_CONNECTION")->SetString(L"bare");
        m_model->GetUploader().OnDocumentSaved(&inside);
        // Three saves give two messages: none for the connection without a transfer, which is
        // passed over silently.
        QCOMPARE(m_boxes,
                 (QStringList{QStringLiteral("Warning|FTP/SFTP connection is undefined!"),
                              QStringLiteral("Warning|Cannot find connection gone. Check it in Explorer tab.")}));
        QCOMPARE(transfer.uploads.size(), 1);
        QCOMPARE(S(m_model->FindProjectVariable(L"PM_FTP_CONNECTION")->GetString()), QStringLiteral("bare"));
        // A stored "<Create new>" reads back as no connection.
        m_model->FindProjectVariable(L"PM_FTP_CONNECTION")->SetString(L"<Create new>");
        // The path is taken before the close and kept in a variable for opening the project again.
        const std::wstring file = m_model->GetProjectFilePath();
        m_model->CloseProject(0);
        m_model->OpenProject(file);
        QVERIFY(m_model->GetFtpConnection().empty());
        // An explorer change rescans the project.
        m_events.clear();
        m_explorer->RemoveConnection(L"bare");
        QVERIFY(m_events.contains(QStringLiteral("reloaded")));
    }

    void frameworksListFromTheLocalCopy()
    {
        // Nobody answers: only the local copy is read, once, and kept.
        CTERegistryManager registry;
        UseDownloadServer(registry, ClosedAddress(), Dir() + QStringLiteral("/settings.ini"));
        App()->m_userData = W(Dir());
        Touch(Dir() + QStringLiteral("/framework.xml"), "<frameworks>\r\n<f name=\"a\"/>\n</frameworks>");
        // The local copy is read line by line in effect: "\r\n" comes back as "\n", and the last
        // line gets a line end that the file does not have.
        QCOMPARE(S(m_model->GetFrameworksList()),
                 QStringLiteral("<frameworks>\n<f name=\"a\"/>\n</frameworks>\n"));
        // With the file gone, the same answer can only come from what the model has kept in
        // memory.
        QVERIFY(QFile::remove(Dir() + QStringLiteral("/framework.xml")));
        QCOMPARE(S(m_model->GetFrameworksList()),
                 QStringLiteral("<frameworks>\n<f name=\"a\"/>\n</frameworks>\n"));
        // A second model has kept nothing and finds neither a server nor a file, so its list is
        // empty.
        CPortfolio fresh;
        fresh.Init(App());
        QVERIFY(fresh.GetFrameworksList().empty());
    }

    // The list comes from the download server's frameworks folder unless the project
    // model's own address is set; a fresh download replaces the local copy.
    void frameworksListFromTheDownloadServer()
    {
        TestHttps::CHttpsServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error()));
        // The server's certificate has to be trusted before the first request, or the download
        // would fail and the local copy be used.
        QVERIFY(TestHttps::CHttpsServer::TrustInThisProcess(server.CaFile()));
        QVERIFY(server.Serve(QStringLiteral("/download/frameworks2/frameworks.xml"), "<root><a/></root>"));
        QVERIFY(server.Serve(QStringLiteral("/own/list.xml"), "<root><own/></root>"));
        CTERegistryManager registry;
        UseDownloadServer(registry, server.Url(), Dir() + QStringLiteral("/settings.ini"));
        App()->m_userData = W(Dir());
        // An older local copy that must lose against the download and then be replaced by it.
        Touch(Dir() + QStringLiteral("/framework.xml"), "<root><old/></root>");

        // A model keeps its list after the first reading, so each address needs a model of its
        // own.
        CPortfolio first;
        first.Init(App());
        QCOMPARE(S(first.GetFrameworksList()), QStringLiteral("<root><a/></root>"));
        QCOMPARE(ReadAll(Dir() + QStringLiteral("/framework.xml")), QByteArray("<root><a/></root>"));

        // This address is read from the application's own settings store, not from the INI file of
        // the registry above. It is synced so that another QSettings object sees it, and removed
        // after the check.
        QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
        settings.setValue(QStringLiteral("Project/FrameworksAddress"), server.Url(QStringLiteral("/own/list.xml")));
        settings.sync();
        CPortfolio second;
        second.Init(App());
        QCOMPARE(S(second.GetFrameworksList()), QStringLiteral("<root><own/></root>"));
        settings.remove(QStringLiteral("Project/FrameworksAddress"));
        settings.sync();
        // One request for each model, and the second did not ask for the default list at all.
        QCOMPARE(server.Requests(), (QStringList{QStringLiteral("/download/frameworks2/frameworks.xml"),
                                                 QStringLiteral("/own/list.xml")}));
    }

    // Damage made on disk while the project is open: the program says so once and
    // writes nothing to the file, neither for a value nor at the close.
    void damagedFileIsNeverWrittenOver_data()
    {
        // The kind picks the bytes in the test. The reason is only the beginning of the expected
        // text, cut before line numbers that depend on the file.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unclosed tag") << "unclosed" << "Opening and ending tag mismatch (line ";
        QTest::newRow("empty") << "empty" << "Premature end of document (line 1, column 0)";
        QTest::newRow("cut short") << "truncated" << "Premature end of document (line ";
        QTest::newRow("not a project") << "other" << "no project element";
        QTest::newRow("binary") << "binary" << "Encountered incorrectly encoded content (line 1, column 1)";
        QTest::newRow("100000 levels") << "deep" << "elements are nested deeper than 256 levels (line 2, column ";
        QTest::newRow("over 64 MB") << "large" << "the file is larger than 64 MB";
    }

    void damagedFileIsNeverWrittenOver()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString folder = Dir() + QStringLiteral("/d");
        Touch(folder + QStringLiteral("/a.php"));
        const QString file = MakeProject(QStringLiteral("d"), folder);
        m_model->SetValue(L"<twigtemplate><t name=\"page\"><![CDATA[{{ x }}]]></t></twigtemplate>", L"twigtemplate");
        // SetValue() writes to the file at once, without waiting for a save or a close, so the
        // good bytes already hold the element.
        const QByteArray good = ReadAll(file);
        QVERIFY(good.contains("twigtemplate"));
        // The row "empty" matches no branch and leaves this empty, which writes a file of no
        // bytes. The binary row passes its length of 20, since the text contains zero bytes that
        // would end it early.
        QByteArray bytes;
        if (kind == QLatin1String("unclosed"))
            bytes = QByteArray(good).replace("</project>", "<twigtemplate>\n</project>");
        else if (kind == QLatin1String("truncated"))
            bytes = good.left(good.size() / 2);
        else if (kind == QLatin1String("other"))
            bytes = "<?xml version=\"1.0\"?>\n<other/>\n";
        else if (kind == QLatin1String("binary"))
            bytes = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
        else if (kind == QLatin1String("deep"))
            bytes = NestedProject(100000);
        else if (kind == QLatin1String("large"))
            bytes = LargeProject(64 * 1024 * 1024 + 1);
        Touch(file, bytes);
        // Taken right after the write and before events are handled, so a later write by the model
        // would show as a difference.
        const QString before = StatOf(file);
        // The model notices the change by itself once events are processed, which this macro does
        // while it waits. The long limit leaves time for the 64 MB row.
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 30000);
        // The reason begins with the row's text.
        QVERIFY2(m_boxes[0].startsWith(DamagedHead(file) + reason), qPrintable(m_boxes[0]));
        QVERIFY2(m_boxes[0].endsWith(QStringLiteral(". Tessel will not overwrite it.")), qPrintable(m_boxes[0]));
        QVERIFY(m_model->IsProjectOpen());

        // The settings stay with the program; nothing reaches the file.
        m_model->FindProjectVariable(L"PM_URL")->SetString(L"http://memory/");
        QCOMPARE(S(m_model->FindProjectVariable(L"PM_URL")->GetString()), QStringLiteral("http://memory/"));
        m_model->SetValue(L"<errors><e/></errors>", L"errors");
        m_model->CloseProject(1);
        QVERIFY(!m_model->IsProjectOpen());
        // The close does not repeat the message.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(StatOf(file), before);
        QVERIFY(ReadAll(file) == bytes);
    }

    // Damage the close is the first to see: the same message, nothing written.
    void closeFindsTheDamageFirst()
    {
        const QString folder = Dir() + QStringLiteral("/c");
        const QString file = MakeProject(QStringLiteral("c"), folder);
        m_model->SetValue(L"<twigtemplate><t/></twigtemplate>", L"twigtemplate");
        const QByteArray broken = ReadAll(file).replace("</project>", "<lasttime>\n</project>");
        // No events are processed between this write and the close, so the close is the first to
        // read the damaged file.
        Touch(file, broken);
        const QString before = StatOf(file);
        m_model->CloseProject(0);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].startsWith(DamagedHead(file) + QStringLiteral("Opening and ending tag mismatch (line ")),
                 qPrintable(m_boxes[0]));
        QVERIFY(!m_model->IsProjectOpen());
        QCOMPARE(StatOf(file), before);
        QCOMPARE(ReadAll(file), broken);
        // The file as it is still refuses to open, and stays as it is.
        m_model->OpenProject(W(file));
        QVERIFY(!m_model->IsProjectOpen());
        QCOMPARE(ReadAll(file), broken);
    }

    // A damaged file repaired by hand: the program offers to read it again; either way
    // the next save keeps the elements other components stored.
    void repairedFileOffersReload_data()
    {
        // The reply to the question about reloading, put into m_answers by the test.
        QTest::addColumn<int>("answer");
        QTest::newRow("reload") << int(QMessageBox::Yes);
        QTest::newRow("keep the program's settings") << int(QMessageBox::No);
    }

    void repairedFileOffersReload()
    {
        QFETCH(int, answer);
        const QString folder = Dir() + QStringLiteral("/r");
        Touch(folder + QStringLiteral("/a.php"));
        Touch(folder + QStringLiteral("/b.php"));
        const QString file = MakeProject(QStringLiteral("r"), folder);
        m_model->SetValue(L"<twigtemplate><t name=\"page\"><![CDATA[{{ x }}]]></t></twigtemplate>", L"twigtemplate");
        const QString twig = S(m_model->GetValue(L"twigtemplate"));
        // The value stays in memory until the next save. The file read in the next step still has
        // the address from MakeProject(), which the repair below replaces.
        m_model->FindProjectVariable(L"PM_URL")->SetString(L"http://memory/");
        const QByteArray good = ReadAll(file);
        Touch(file, QByteArray(good).replace("</project>", "<removed value=\"\">\n</project>"));
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 30000);

        // Repaired: another address, and a.php taken out of the project.
        m_answers << answer;
        const QByteArray repaired = QByteArray(good)
                                        .replace("http://localhost/r/", "http://repaired/")
                                        .replace("</project>",
                                                 "<removed value=\"" + folder.toUtf8() + "/a.php;\"/>\n</project>");
        Touch(file, repaired);
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 2, 30000);
        QCOMPARE(m_boxes[1],
                 QStringLiteral("Question|The project file ") + file
                     + QStringLiteral(" can be read again. Reload the project from it?"));
        const bool reloaded = answer == QMessageBox::Yes;
        const QString url = reloaded ? QStringLiteral("http://repaired/") : QStringLiteral("http://memory/");
        QCOMPARE(S(m_model->FindProjectVariable(L"PM_URL")->GetString()), url);
        // After a reload the repaired list takes a.php out of the tree. With No both files stay,
        // listed backwards as usual.
        QCOMPARE(Children(m_model->GetProjectTree()->begin()),
                 reloaded ? QStringList{"b.php"} : (QStringList{"b.php", "a.php"}));
        // The file reads again: values are stored again.
        m_model->SetValue(L"<errors><e/></errors>", L"errors");
        QVERIFY(ReadAll(file).contains("<errors>"));
        m_model->CloseProject(0);
        QCOMPARE(m_boxes.size(), 2);
        // Both foreign elements survive, also when the program's own settings won over the
        // repaired file.
        QCOMPARE(TopElements(file),
                 (QStringList{"settings", "removed", "added", "lastopfiles", "lasttime", "twigtemplate", "errors"}));
        m_model->OpenProject(W(file));
        QCOMPARE(S(m_model->FindProjectVariable(L"PM_URL")->GetString()), url);
        QCOMPARE(S(m_model->GetValue(L"twigtemplate")), twig);
        QCOMPARE(m_boxes.size(), 2);
    }

    // Files the DOM could not parse or write back without running out of stack, or
    // too large to hold, are refused before they are parsed.
    void projectFilesAreReadWithinBounds_data()
    {
        // An empty reason means that the file has to open.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString deeper = QStringLiteral("elements are nested deeper than 256 levels (line 2, column ");
        QTest::newRow("256 levels") << NestedProject(256) << QString();
        QTest::newRow("257 levels") << NestedProject(257) << deeper;
        QTest::newRow("300 levels") << NestedProject(300) << deeper;
        QTest::newRow("100000 levels") << NestedProject(100000) << deeper;
        // Levels an entity brings count as well.
        QTest::newRow("levels from an entity")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE project [<!ENTITY deep \"" + QByteArray("<e>").repeated(100)
                          + QByteArray("</e>").repeated(100) + "\">]>\n<project name=\"x\">" + QByteArray("<n>").repeated(200)
                          + "&deep;" + QByteArray("</n>").repeated(200) + "</project>\n")
            << QStringLiteral("elements are nested deeper than 256 levels (line 3, column ");
        QTest::newRow("64 MB and one byte") << LargeProject(64 * 1024 * 1024 + 1)
                                           << QStringLiteral("the file is larger than 64 MB");
    }

    void projectFilesAreReadWithinBounds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString file = Dir() + QStringLiteral("/b/b.tepprj");
        Touch(file, bytes);
        m_model->OpenProject(W(file));
        // The file at the limit has 255 <n> elements below the project element. The count further
        // on looks for "<n", which does not match "</n>", so it finds each element once.
        if (reason.isEmpty()) {
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(';')));
            QVERIFY(m_model->IsProjectOpen());
            m_model->CloseProject(1);
            // Written back whole, and it opens again.
            QCOMPARE(ReadAll(file).count("<n"), 255);
            m_model->OpenProject(W(file));
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(';')));
            QVERIFY(m_model->IsProjectOpen());
            m_model->CloseProject(1);
            return;
        }
        QVERIFY(!m_model->IsProjectOpen());
        QCOMPARE(m_boxes.size(), 1);
        // A file refused when it is opened gets this message, not the one for an open project
        // whose file was damaged.
        const QString head = QStringLiteral("Warning|Can't open project\n") + file + QLatin1Char('\n') + reason;
        QVERIFY2(m_boxes[0].startsWith(head), qPrintable(m_boxes[0].left(300)));
        // With no project open the close has nothing to save, and the file must keep its bytes.
        m_model->CloseProject(1);
        QVERIFY(ReadAll(file) == bytes);
    }

    // A value nested too deep for the file is not stored; the file stays readable.
    void valuesAreStoredWithinBounds()
    {
        const QString file = MakeProject(QStringLiteral("v"), Dir() + QStringLiteral("/v"));
        // Builds a fragment of the given depth: the outer <deep> is the first level and the <n>
        // elements are the rest.
        const auto nested = [](int depth) {
            return L"<deep>" + W(QString(QStringLiteral("<n>")).repeated(depth - 1))
                   + W(QString(QStringLiteral("</n>")).repeated(depth - 1)) + L"</deep>";
        };
        // In the file the value hangs below the project element, which adds one level: 256 would
        // become 257 and is refused, while 255 becomes 256 and just fits.
        m_model->SetValue(nested(256), L"deep");
        QVERIFY(m_model->GetValue(L"deep").empty());
        m_model->SetValue(nested(255), L"deep");
        QVERIFY(!m_model->GetValue(L"deep").empty());
        // Reopening shows that what SetValue() accepts at the limit is also accepted when the file
        // is read.
        m_model->CloseProject(0);
        m_model->OpenProject(W(file));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(';')));
        QVERIFY(!m_model->GetValue(L"deep").empty());
    }

    void badInput()
    {
        m_model->OpenProject(W(Dir() + QStringLiteral("/none.tepprj")));
        QCOMPARE(m_boxes,
                 QStringList{QStringLiteral("Warning|Cannot open project\nProject file is not exist")});
        QVERIFY(!m_model->IsProjectOpen());

        m_boxes.clear();
        const QString bad = Dir() + QStringLiteral("/bad/bad.tepprj");
        const QByteArray broken = "<?xml version=\"1.0\"?>\n<project name=\"x\">\n<settings>\n</project>\n";
        Touch(bad, broken);
        m_model->OpenProject(W(bad));
        QVERIFY(!m_model->IsProjectOpen());
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].startsWith(QStringLiteral("Warning|Can't open project\n") + bad + QLatin1Char('\n')),
                 qPrintable(m_boxes[0]));
        QVERIFY2(m_boxes[0].contains(QStringLiteral("line 4")), qPrintable(m_boxes[0]));
        m_model->CloseProject(0);
        QCOMPARE(ReadAll(bad), broken);

        // A project file that cannot be written: no project.
        m_boxes.clear();
        // The slash in the name makes the file path point into a folder "no" below the project
        // folder, which does not exist.
        m_model->CreateProject(L"no/such", W(Dir() + QStringLiteral("/cp")), L"New Project", L"http://x/");
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Warning|Cannot create project. Undefined error.")});
        QVERIFY(!m_model->IsProjectOpen());

        // A removed list without its final ";" loses its last entry only.
        const QString folder = Dir() + QStringLiteral("/rm");
        for (const char *name : {"a/x.php", "b/y.php", "c/z.php"})
            Touch(folder + QLatin1Char('/') + QLatin1String(name));
        const QString file = folder + QStringLiteral("/rm.tepprj");
        Touch(file,
              (QStringLiteral("<?xml version=\"1.0\"?>\n<project name=\"x\"><settings/><removed value=\"")
               + folder + QStringLiteral("/a;") + folder + QStringLiteral("/b\"/></project>"))
                  .toUtf8());
        m_model->OpenProject(W(file));
        // Only the entry for a ends in ";" and is taken out. The one for b is cut off and dropped,
        // so b stays in the tree.
        QCOMPARE(Children(m_model->GetProjectTree()->begin()), (QStringList{"c", "b"}));
    }
};

// QTEST_MAIN would create a plain Qt application, but the tests cast qApp to CProjectTestApp, so
// the application is made here before the test object.
int main(int argc, char **argv)
{
    CProjectTestApp app(argc, argv);
    TestPortfolio test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_portfolio.moc"
