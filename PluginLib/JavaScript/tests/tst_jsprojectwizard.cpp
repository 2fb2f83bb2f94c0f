// The new-project wizards of Kinetra, Glowen and Facetry in the real wizard dialog,
// offscreen, over their project types as the project manager calls them: the page each
// builds (its tool folder and what it found there), what Finish reads, and projects made
// by the real npm and npx against a registry of the test's own on 127.0.0.1, with the
// tools' runs, the commands echoed, the files written and the messages shown; Stop over
// the wizard ends a tool that hangs.

#include "App/MainFrame/StatusBar.h"
#include "Components/Project/ATSProjectType.h"
#include "Components/Project/EJSProjectType.h"
#include "Components/Project/RJSProjectType.h"
#include "PluginLib/JavaScript/tests/NpmTestRegistry.h"
#include "PluginLib/TaskExecutor.h"
#include "PluginLib/tests/TaskTestHelpers.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

using TE::PluginLib::CJsProjectType;
using TE::PluginLib::CTaskExecutor;
using namespace WizardTest;

namespace {

// The application: its user data folder is the test's.
class CWizardTestApp : public CTestApplication<QApplication>
{
public:
    CWizardTestApp(int &argc, char **argv)
        : CTestApplication<QApplication>(argc, argv)
    {}
    // The wizards' local installs go below this folder, so they stay inside the test's temporary
    // folder.
    std::wstring GetUserDataPath() override { return m_sUser.toStdWString(); }
    // Must end with "/": Expand() cuts off exactly one character.
    QString m_sUser;
};

// The cast holds because main() creates the application as a CWizardTestApp.
CWizardTestApp *App()
{
    return static_cast<CWizardTestApp *>(qApp);
}

// The real dialog, with an output bar and a status bar for the tools' runs.
using CWizardFrame = TaskTest::CTaskFrameOf<CDialogFrame>;

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// Makes the parent folders first, so callers can name a file at any depth. The file is closed on
// return, which flushes it before WriteTool() sets the mode.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
           && file.write(bytes) == bytes.size();
}

bool WriteTool(const QString &path, const QByteArray &body)
{
    return WriteFile(path, "#!/bin/sh\n" + body)
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The registry, the runner, the frame and the three project types live for the whole program and
// are shared by the tests. init() therefore clears what an earlier test left in the frame, the
// output, the messages and the registry's list of runs; only the temporary folder is new each
// time.
class tst_JsProjectWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void typeRows_data();
    void typeRows();
    void page_data();
    void page();
    void reading_data();
    void reading();
    void creation_data();
    void creation();
    void cancelAfterASuccessfulRun();
    void plainFailure();
    void stopOverTheWizard();

private:
    CJsProjectType *Type(const QString &plugin) const;
    // The "Command: " lines the runs echoed, and the "Environment: " ones.
    QStringList Echoed(const QString &what) const;
    // Replaces $U with the user data folder without its closing "/", $G with npm's global prefix
    // and $T with the test's temporary folder. Data rows use these marks because the folders are
    // not known when the rows are built.
    QString Expand(QString text) const;

    NpmTest::CNpmTestRegistry m_registry;
    std::unique_ptr<TaskTest::CRecordingOutput> m_pOutput;
    std::unique_ptr<CTEStatusBar> m_pStatus;
    std::unique_ptr<CTaskExecutor> m_pRunner;
    std::unique_ptr<TE::Kinetra::CRJSProjectType> m_pReact;
    std::unique_ptr<TE::Glowen::CEJSProjectType> m_pGlowen;
    std::unique_ptr<TE::Facetry::CATSProjectType> m_pAngular;
    CWizardFrame m_frame;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The message boxes of the current test, in order, each as "title: text".
    QStringList m_messages;
    QByteArray m_path;
};

void tst_JsProjectWizard::initTestCase()
{
    // Saved before anything changes it; page(), creation() and stopOverTheWizard() replace PATH,
    // and cleanup() restores it from here.
    m_path = qgetenv("PATH");
    QVERIFY2(m_registry.Start(), qPrintable(m_registry.Error()));
    m_registry.UseInThisProcess();
    m_pOutput = std::make_unique<TaskTest::CRecordingOutput>();
    m_pStatus = std::make_unique<CTEStatusBar>(App());
    // The frame keeps plain pointers, so the output and status bars must exist before a run and
    // stay until the tests are over.
    m_frame.m_pOutput = m_pOutput.get();
    m_frame.m_pStatus = m_pStatus.get();
    m_frame.m_pBars = m_pOutput.get();
    App()->m_pMainFrame = &m_frame;
    m_pRunner = std::make_unique<CTaskExecutor>();
    m_pRunner->Init(App(), 3600000);
    m_pReact = std::make_unique<TE::Kinetra::CRJSProjectType>();
    m_pGlowen = std::make_unique<TE::Glowen::CEJSProjectType>();
    m_pAngular = std::make_unique<TE::Facetry::CATSProjectType>();
    // The three types share one runner, which is why stopOverTheWizard() can watch m_pRunner for a
    // tool that a wizard started.
    for (CJsProjectType *type : {Type("Kinetra"), Type("Glowen"), Type("Facetry")})
        type->Init(App(), m_pRunner.get());
}

void tst_JsProjectWizard::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Two levels below the temporary folder, so that a row can put a file into data/, above the
    // user folder. Only the name is set here; the folder itself is not created.
    App()->m_sUser = m_dir->filePath(QStringLiteral("data/Tessel/"));
    m_frame.Reset();
    m_pOutput->Clear();
    m_messages.clear();
    // Called for its effect, with the result dropped: runs recorded during an earlier test must
    // not appear in this one's comparison.
    m_registry.TakeToolRuns();
    // Answers with Ok at once, because a real box would hold up CreateProject() until someone
    // closed it.
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_messages << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
}

void tst_JsProjectWizard::cleanup()
{
    qputenv("PATH", m_path);
    // Set by the "registryDown" step of creation(). That step also replaces npm_config_registry
    // and npm_config_cache, so the process is pointed at the test's registry again on the next
    // line.
    qunsetenv("npm_config_fetch_retries");
    m_registry.UseInThisProcess();
    TE::Base::SetMessageBoxAnswerer({});
    m_dir.reset();
    // The registry is itself a child process of the test, so the expected count is 1 and not 0; a
    // second child would be a tool that outlived its run.
    QCOMPARE(TaskTest::RunningChildren().size(), 1); // the registry alone
}

void tst_JsProjectWizard::cleanupTestCase()
{
    // The frame is a member of the test object, which main() destroys before the application, so
    // the application must not keep its address.
    App()->m_pMainFrame = nullptr;
    m_registry.Stop();
}

// Any name other than Kinetra or Glowen gives the Facetry type, so a misspelled name in a data row
// tests Facetry instead of failing.
CJsProjectType *tst_JsProjectWizard::Type(const QString &plugin) const
{
    if (plugin == QLatin1String("Kinetra"))
        return m_pReact.get();
    if (plugin == QLatin1String("Glowen"))
        return m_pGlowen.get();
    return m_pAngular.get();
}

QStringList tst_JsProjectWizard::Echoed(const QString &what) const
{
    QStringList lines;
    for (const QString &line : m_pOutput->All().split(QLatin1Char('\n'))) {
        // For what = "Command" the line "Command: npm install ember-cli" is cut at 7 + 2 = 9 and
        // gives "npm install ember-cli". Blanks at the end are kept, which creation() relies on
        // for the Environment lines.
        if (line.startsWith(what + QStringLiteral(": ")))
            lines << line.mid(what.size() + 2);
    }
    return lines;
}

QString tst_JsProjectWizard::Expand(QString text) const
{
    QString user = App()->m_sUser;
    // "…/data/Tessel/" becomes "…/data/Tessel", so that "$U/node_modules" expands with a single
    // slash.
    user.chop(1);
    return text.replace(QStringLiteral("$U"), user)
        .replace(QStringLiteral("$G"), m_registry.GlobalPrefix())
        .replace(QStringLiteral("$T"), m_dir->path());
}

void tst_JsProjectWizard::typeRows_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("Kinetra") << "Kinetra"
                             << "Empty React Project"
                             << "Empty project based on React Library";
    QTest::newRow("Glowen") << "Glowen"
                            << "Empty Glowen Project"
                            << "Empty project based on Glowen Framework";
    QTest::newRow("Facetry") << "Facetry"
                             << "Empty Angular Project"
                             << "Empty project based on Angular Framework";
}

void tst_JsProjectWizard::typeRows()
{
    QFETCH(QString, plugin);
    QFETCH(QString, name);
    QFETCH(QString, description);
    CJsProjectType *type = Type(plugin);
    QCOMPARE(Q(type->GetName()), name);
    QCOMPARE(Q(type->GetDescription()), description);
    QVERIFY(type->GetProjectFolder().empty());
    // The picture of the plug-in's resources.
    QVERIFY(!type->GetImage().isNull());
    // An image that loaded but is only a tiny placeholder would pass the check for null, hence the
    // least width.
    QVERIFY(type->GetImage().width() >= 32);
}

void tst_JsProjectWizard::page_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("tools"); // what the folder with node on PATH holds
    // The expected page as text, one entry a line. @STATUS@ and @FOLDER@ are filled in by page(),
    // because the tool folder lies in a temporary folder that does not exist when the rows are
    // built. The captions are compared letter for letter, so a change to one in a wizard needs the
    // same change here.
    QTest::addColumn<QStringList>("outline");

    const QStringList react{"title React project|Plugins/KinetraData/rjs_head.png",
                            "Install|NPX folder|Choose NPX location",
                            "  label:You should have Node.js and NPX installed on yout PC.!",
                            "  label:@STATUS@",
                            "  edit:loaddir=@FOLDER@ + browse:Browse",
                            "  "};
    // Glowen and Facetry share one layout with a choice of installation. The name in the texts and
    // the name in the picture's path are separate parameters because they differ for Facetry: its
    // title says "Angular" while its picture is Plugins/FacetryData/ats_head.png.
    const auto twoStep = [](const QString &name, const QString &product, const QString &tool) {
        return QStringList{
            "title " + name + " project|Plugins/" + product + "Data/" + tool + "_head.png",
            "Install|Type of installation|To set up your project select installation type",
            "  label:You should have Node.js and NPM installed on yout PC.!",
            "  label:@STATUS@",
            "  edit:loaddir=@FOLDER@ + browse:Browse",
            "  radiobutton:global=Install for project only*",
            "  radiobutton:global=Install " + name
                + " CLI global. Required root/Administrator rights."};
    };
    QTest::newRow("Kinetra, npx beside node") << "Kinetra"
                                              << "node,npx" << react;
    QTest::newRow("Kinetra, node alone") << "Kinetra"
                                         << "node" << react;
    // The folder on PATH is created but left empty, so no node is found and the page must propose
    // /usr/bin/.
    QTest::newRow("Kinetra, no node on PATH: /usr/bin/") << "Kinetra"
                                                         << "" << react;
    QTest::newRow("Glowen, npm beside node") << "Glowen"
                                             << "node,npm" << twoStep("Glowen", "Glowen", "ejs");
    // npx alone does not satisfy a wizard that needs npm: the folder is still proposed because
    // node is there, but the status must read "NPM not found."
    QTest::newRow("Glowen, npx is not npm") << "Glowen"
                                            << "node,npx" << twoStep("Glowen", "Glowen", "ejs");
    QTest::newRow("Facetry, npm beside node") << "Facetry"
                                              << "node,npm" << twoStep("Angular", "Facetry", "ats");
    QTest::newRow("Facetry, node alone") << "Facetry"
                                         << "node" << twoStep("Angular", "Facetry", "ats");
}

void tst_JsProjectWizard::page()
{
    QFETCH(QString, plugin);
    QFETCH(QString, tools);
    QFETCH(QStringList, outline);

    // The blank in the folder's name shows that the folder reaches the page whole.
    const QString bin = m_dir->filePath(QStringLiteral("node bin"));
    QVERIFY(QDir().mkpath(bin));
    for (const QString &tool : tools.split(QLatin1Char(','), Qt::SkipEmptyParts))
        QVERIFY(WriteTool(bin + QLatin1Char('/') + tool, "exit 0\n"));
    // PATH holds this folder alone, so a node installed on the machine cannot be picked up
    // instead.
    qputenv("PATH", bin.toLocal8Bit());
    const QString folder = tools.isEmpty() ? QStringLiteral("/usr/bin/") : bin + QLatin1Char('/');
    const QString tested
        = plugin == QLatin1String("Kinetra") ? QStringLiteral("npx") : QStringLiteral("npm");
    const QString toolName = tested.toUpper();
    // Worked out from the disk and not fixed in the row, because for /usr/bin/ the answer depends
    // on whether the machine has the tool there.
    const QString status = QFileInfo::exists(folder + tested)
                               ? toolName + QStringLiteral(" path:")
                               : toolName + QStringLiteral(" not found.");
    // Where the test made the folder itself the answer is known, so the computed status is checked
    // against the row. "node,npx" does not contain "npm", so Glowen's status must not end with
    // "path:".
    if (!tools.isEmpty())
        QCOMPARE(status.endsWith(QLatin1String("path:")), tools.contains(tested));
    outline.replaceInStrings(QStringLiteral("@STATUS@"), status);
    outline.replaceInStrings(QStringLiteral("@FOLDER@"), folder);

    // The project manager's call; the dialog is cancelled.
    m_frame.cancel = true;
    // The folder is not created: the dialog is cancelled, so no tool ever needs it.
    const QString project = m_dir->filePath(QStringLiteral("w/demo"));
    QVERIFY(
        !Type(plugin)->CreateProject(L"demo", project.toStdWString(), L"http://localhost/demo/"));
    QCOMPARE(Outline(m_frame.pages), outline);
    // The page has been built by now, so the real PATH can return; until here it named the test's
    // folder alone.
    qputenv("PATH", m_path);
    QCOMPARE(Lint(m_frame.pages), QString());
    // The page names the framework, not the plug-in: Kinetra appears as React and Facetry as
    // Angular, while Glowen keeps its name.
    const QString framework = plugin == QLatin1String("Kinetra")  ? QStringLiteral("React")
                              : plugin == QLatin1String("Glowen") ? QStringLiteral("Glowen")
                                                                  : QStringLiteral("Angular");
    QVERIFY2(m_frame.pages.startsWith(
                 QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<plugin name='")
                 + framework + QStringLiteral("'>")),
             qPrintable(m_frame.pages));
    // The dialog's edit holds the folder proposed; nothing ran.
    QCOMPARE(m_frame.edits.value(QStringLiteral("loaddir")), folder);
    QVERIFY(m_pOutput->posted.isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void tst_JsProjectWizard::reading_data()
{
    QTest::addColumn<QString>("plugin");
    // The dialog's result as "name=value" pairs separated by "|", in the order the wizard reads
    // them.
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QString>("toolFolder");
    QTest::addColumn<bool>("global");

    // A control the wizard does not know changes nothing, so the values are those after a reset:
    // an empty tool folder and a global install.
    QTest::newRow("no loaddir: no tool folder") << "Kinetra"
                                                << "other=x"
                                                << "" << true;
    QTest::newRow("the folder as Browse gives it") << "Kinetra"
                                                   << "loaddir=/opt/node/bin"
                                                   << "/opt/node/bin" << true;
    QTest::newRow("a later loaddir wins") << "Glowen"
                                          << "loaddir=/a/|loaddir=/b/"
                                          << "/b/" << true;
    // The choice comes back as its caption. This one does not contain "global", so the install is
    // local.
    QTest::newRow("Install for project only: local")
        << "Glowen"
        << "loaddir=/n/|global=Install for project only"
        << "/n/" << false;
    QTest::newRow("the global caption: global")
        << "Glowen"
        << "global=Install Glowen CLI global. Required root/Administrator rights."
        << "" << true;
    QTest::newRow("no choice came: global") << "Facetry"
                                            << "loaddir=/n/"
                                            << "/n/" << true;
    // "Global" with a capital G does not match, so a caption that reads as global to a person
    // still gives a local install. A change to the captions in the wizards must keep the word in
    // lower case.
    QTest::newRow("\"global\" compared with its case") << "Facetry"
                                                       << "global=Install Angular CLI Global"
                                                       << "" << false;
}

void tst_JsProjectWizard::reading()
{
    QFETCH(QString, plugin);
    QFETCH(QString, controls);
    QFETCH(QString, toolFolder);
    QFETCH(bool, global);
    TE::PluginLib::CJsProjectWizard &wizard = Type(plugin)->Wizard();
    // The wizard belongs to the shared project type and keeps what it read last, so without the
    // reset a row would start from the values of the row before.
    wizard.ResetValues();
    wizard.ReadResult(ResultOf(controls));
    QCOMPARE(Q(wizard.GetToolFolder()), toolFolder);
    QCOMPARE(wizard.IsGlobalInstall(), global);
}

void tst_JsProjectWizard::creation_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("folder");  // below $T, or as it stands when it has no "/"
    QTest::addColumn<QString>("install"); // "global": the second choice clicked
    // Steps done in order before the creation, as "what:value". "file" writes a file below the
    // temporary folder, "loaddir" types a tool folder into the dialog, "noPath" leaves nothing to
    // be found on PATH, "first" creates another project beforehand, and "registryDown" makes the
    // registry unreachable.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("message");  // the warning; none: created
    QTest::addColumn<QStringList>("runs"); // tool|arguments|folder
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("files");

    // The texts wrapped around a creator's error. The rows add the error itself with its closing
    // newline, since the whole message is compared.
    const QString react
        = QStringLiteral("Cannot create React project because error:\nCritical error: ");
    const QString glowen
        = QStringLiteral("Cannot create Glowen project because error:\nCritical error: ");
    const QString angular
        = QStringLiteral("Cannot create Angular project because error:\nCritical error: ");
    const QStringList none;

    // The project's folder is split at its last "/": the tool runs in $T/w and gets "demo" as its
    // argument, so that it makes the folder's content itself.
    QTest::newRow("Kinetra: create-react-app through npx")
        << "Kinetra"
        << "$T/w/demo"
        << "" << none << "" << QStringList{"create-react-app|demo|$T/w"}
        << QStringList{"npx --yes create-react-app demo"}
        << QStringList{"w/demo/package.json", "w/demo/node_modules/react"};
    QTest::newRow("Kinetra: a name with a blank is one argument")
        << "Kinetra"
        << "$T/w/my app"
        << "" << none << "" << QStringList{"create-react-app|my app|$T/w"}
        << QStringList{"npx --yes create-react-app 'my app'"}
        << QStringList{"w/my app/package.json"};
    // In the echo a single quote closes the quoted text, stands escaped, and opens it again: it's
    // "q" is shown as 'it'\''s "q"'. The tool still receives the plain name, as the runs column
    // shows.
    QTest::newRow("Kinetra: quotes in the name")
        << "Kinetra"
        << "$T/w/it's \"q\""
        << "" << none << "" << QStringList{"create-react-app|it's \"q\"|$T/w"}
        << QStringList{"npx --yes create-react-app 'it'\\''s \"q\"'"}
        << QStringList{"w/it's \"q\"/package.json"};
    // Split without this care, "$T/w/slash/" would give an empty name after the last "/".
    QTest::newRow("Kinetra: one closing / goes")
        << "Kinetra"
        << "$T/w/slash/"
        << "" << none << "" << QStringList{"create-react-app|slash|$T/w"}
        << QStringList{"npx --yes create-react-app slash"} << QStringList{"w/slash/package.json"};
    // The tool did start here, so the run and the command are both expected; the warning comes
    // from its failing exit. In the rows below that run nothing, both lists are empty.
    QTest::newRow("Kinetra: the tool refuses MyApp")
        << "Kinetra"
        << "$T/w/MyApp"
        << "" << none << react + "Cannot install React\n"
        << QStringList{"create-react-app|MyApp|$T/w"}
        << QStringList{"npx --yes create-react-app MyApp"} << none;
    // Passed on, "-x" would be read by the tool as an option and not as a name, so it is refused
    // before any command is echoed.
    QTest::newRow("Kinetra: a name that is an option runs nothing")
        << "Kinetra"
        << "$T/w/-x"
        << "" << none << react + "Invalid project name -x\n"
        << none << none << none;
    QTest::newRow("Kinetra: a folder with a file runs nothing")
        << "Kinetra"
        << "$T/w/full"
        << "" << QStringList{"file:w/full/readme.txt"}
        << react + "Cannot install React folder $T/w/full not empty\n"
        << none << none << none;
    // A fresh repository must stay usable as a project folder, and its .git must survive the
    // creation.
    QTest::newRow("Kinetra: only .git in it counts as empty")
        << "Kinetra"
        << "$T/w/repo"
        << "" << QStringList{"file:w/repo/.git/HEAD"} << ""
        << QStringList{"create-react-app|repo|$T/w"}
        << QStringList{"npx --yes create-react-app repo"}
        << QStringList{"w/repo/package.json", "w/repo/.git/HEAD"};
    // There is no parent folder to run the tool in. finish() does not create such a folder either,
    // or it would appear in the test's working directory.
    QTest::newRow("Kinetra: a folder without / runs nothing")
        << "Kinetra"
        << "demo"
        << "" << none << react + "Cannot install React folder demo not exist\n"
        << none << none << none;
    // The dialog's edit is emptied, so the run has no search folder and npx has to come from the
    // PATH of the program.
    QTest::newRow("Kinetra: an empty tool folder, npx from the program's PATH")
        << "Kinetra"
        << "$T/w/plain"
        << "" << QStringList{"loaddir:"} << "" << QStringList{"create-react-app|plain|$T/w"}
        << QStringList{"npx --yes create-react-app plain"} << QStringList{"w/plain/package.json"};
    // PATH and the tool folder both name the same empty folder. The command is echoed before the
    // start fails, so it is expected although no run is. Two messages follow: the runner's Error
    // box and the wizard's warning.
    QTest::newRow("Kinetra: no npx anywhere: the Error box, then the message")
        << "Kinetra"
        << "$T/w/demo"
        << "" << QStringList{"noPath", "loaddir:$T/empty/"}
        << "Error: Can't execute command\n" + react + "Cannot install React\n"
        << none << QStringList{"npx --yes create-react-app demo"} << none;

    // The framework's tool is installed below the user folder first and then started from its .bin
    // folder, with the project's parent as working folder. The runs list names only ember, since
    // npm's own work shows in the commands and files.
    QTest::newRow("Glowen: local install, then ember new")
        << "Glowen"
        << "$T/w/shop"
        << "" << none << "" << QStringList{"ember|new,shop|$T/w"}
        << QStringList{"npm install ember-cli", "$U/node_modules/.bin/ember new shop"}
        << QStringList{"data/Tessel/node_modules/ember-cli/package.json",
                       "w/shop/node_modules/ember-cli"};
    // npm looks for a package.json in the folders above the one it is started in and would install
    // beside the one it finds, here in data/. The file expected below data/Tessel shows that the
    // install stays in the user folder.
    QTest::newRow("Glowen: local install with a package.json above the user folder")
        << "Glowen"
        << "$T/w/shop"
        << "" << QStringList{"file:data/package.json"} << "" << QStringList{"ember|new,shop|$T/w"}
        << QStringList{"npm install ember-cli", "$U/node_modules/.bin/ember new shop"}
        << QStringList{"data/Tessel/node_modules/ember-cli/package.json"};
    // After a global install the tool's place is not known in advance, so npm is asked for its
    // prefix and ember is run from the bin folder below it.
    QTest::newRow("Glowen: global install, ember from npm's prefix")
        << "Glowen"
        << "$T/w/shop"
        << "global" << none << "" << QStringList{"ember|new,shop|$T/w"}
        << QStringList{"npm -g install ember-cli", "npm prefix -g", "$G/bin/ember new shop"}
        << QStringList{"w/shop/package.json"};
    QTest::newRow("Glowen: ember refuses app")
        << "Glowen"
        << "$T/w/app"
        << "" << none << glowen + "Cannot install Glowen\n"
        << QStringList{"ember|new,app|$T/w"}
        << QStringList{"npm install ember-cli", "$U/node_modules/.bin/ember new app"} << none;
    QTest::newRow("Glowen: a folder without / runs nothing")
        << "Glowen"
        << "shop"
        << "" << none << glowen + "Cannot install Glowen folder shop not exist\n"
        << none << none << none;
    // A plain file stands where the folder has to be made, so creation stops before npm is started
    // and the commands stay empty.
    QTest::newRow("Glowen: node_modules a plain file runs nothing")
        << "Glowen"
        << "$T/w/shop"
        << "" << QStringList{"file:data/Tessel/node_modules"}
        << glowen + "Cannot create folder $U/node_modules\n"
        << none << none << none;
    // Nothing is cleared between the two creations, so the runs and commands of both are expected,
    // one after the other. npm install is repeated although the tool is already there.
    QTest::newRow("Glowen: a second local creation installs again")
        << "Glowen"
        << "$T/w/second"
        << "" << QStringList{"first:$T/w/first"} << ""
        << QStringList{"ember|new,first|$T/w", "ember|new,second|$T/w"}
        << QStringList{"npm install ember-cli",
                       "$U/node_modules/.bin/ember new first",
                       "npm install ember-cli",
                       "$U/node_modules/.bin/ember new second"}
        << QStringList{"w/first/package.json", "w/second/package.json"};
    // The failing install ends the creation: no ember command may follow the one for npm.
    QTest::newRow("Glowen: the registry is down")
        << "Glowen"
        << "$T/w/shop"
        << "" << QStringList{"registryDown"} << glowen + "Cannot install Glowen\n"
        << none << QStringList{"npm install ember-cli"} << none;

    QTest::newRow("Facetry: local install, then ng new")
        << "Facetry"
        << "$T/w/shop"
        << "" << none << "" << QStringList{"ng|new,shop|$T/w"}
        << QStringList{"npm install @angular/cli", "$U/node_modules/.bin/ng new shop"}
        << QStringList{"data/Tessel/node_modules/@angular/cli/package.json",
                       "w/shop/node_modules/@angular/core"};
    // The option follows "install" here and precedes it for Glowen; the echoed commands are
    // compared word for word.
    QTest::newRow("Facetry: global install, ng from npm's prefix")
        << "Facetry"
        << "$T/w/shop"
        << "global" << none << "" << QStringList{"ng|new,shop|$T/w"}
        << QStringList{"npm install -g @angular/cli", "npm prefix -g", "$G/bin/ng new shop"}
        << QStringList{"w/shop/node_modules/@angular/core"};
    QTest::newRow("Facetry: ng refuses MyApp")
        << "Facetry"
        << "$T/w/MyApp"
        << "" << none << angular + "Cannot install Angular\n"
        << QStringList{"ng|new,MyApp|$T/w"}
        << QStringList{"npm install @angular/cli", "$U/node_modules/.bin/ng new MyApp"} << none;
}

void tst_JsProjectWizard::creation()
{
    QFETCH(QString, plugin);
    QFETCH(QString, folder);
    QFETCH(QString, install);
    QFETCH(QStringList, setup);
    QFETCH(QString, message);
    QFETCH(QStringList, runs);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, files);

    CJsProjectType *type = Type(plugin);
    // One creation as the project manager does it, used for the row's own project and for the
    // "first" step. An empty version leaves the page's proposed choice, which is the local
    // install.
    const auto finish = [&](const QString &projectFolder) {
        m_frame.version
            = install == QLatin1String("global") ? Q(type->Row().globalCaption) : QString();
        // The project manager makes the folder before it asks the type.
        if (projectFolder.contains(QLatin1Char('/')) && !QDir().mkpath(Expand(projectFolder)))
            return false;
        // The name passed is never seen again: the commands expected in the rows use the last part
        // of the folder, so the project's name comes from there.
        return type->CreateProject(
                   L"ignored", Expand(projectFolder).toStdWString(), L"http://localhost/")
               != 0;
    };
    for (const QString &step : setup) {
        const QString what = step.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so a value may contain colons itself. A step
        // without a colon gives an empty value.
        const QString value = step.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("file")) {
            QVERIFY(WriteFile(m_dir->filePath(value), "x\n"));
        } else if (what == QLatin1String("loaddir")) {
            m_frame.typed.insert(QStringLiteral("loaddir"), Expand(value));
            // An empty folder is typed as it is; any other is created, so the tool folder exists
            // even when it holds nothing.
            QVERIFY(value.isEmpty() || QDir().mkpath(Expand(value)));
        } else if (what == QLatin1String("noPath")) {
            qputenv("PATH", m_dir->filePath(QStringLiteral("empty")).toLocal8Bit());
        } else if (what == QLatin1String("first")) {
            QVERIFY(finish(value));
        } else if (what == QLatin1String("registryDown")) {
            // A port nobody listens on, and a cache that knows nothing.
            QTcpServer closed;
            // Without a port given the system picks a free one. Closing the server at once leaves
            // an address that refuses connections quickly instead of waiting for an answer.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            qputenv("npm_config_registry",
                    QStringLiteral("http://127.0.0.1:%1/").arg(port).toLocal8Bit());
            // With the usual cache npm might install packages fetched for an earlier row and
            // succeed without the registry.
            qputenv("npm_config_cache",
                    m_dir->filePath(QStringLiteral("fresh cache")).toLocal8Bit());
            // npm would otherwise repeat the failed request with pauses in between.
            qputenv("npm_config_fetch_retries", "0");
        }
    }
    const bool created = finish(folder);
    // On a mismatch the messages and the tools' whole output are printed, as the reason usually
    // lies there.
    QVERIFY2(created == message.isEmpty(), qPrintable(m_messages.join('\n') + m_pOutput->All()));
    // After a failure the dialog stays open; it closes only when the project was created.
    QCOMPARE(m_frame.stayedOpen, !message.isEmpty());
    QStringList expectedMessages;
    // The separator is the Error box's own text. "Error: Can't execute command\nCannot create…"
    // splits into an empty part, which stands for the box, and the rest, which becomes a warning.
    // A message without the box gives one part and so one warning.
    for (const QString &shown : message.split(QStringLiteral("Error: Can't execute command\n"))) {
        if (shown.isEmpty())
            expectedMessages << QStringLiteral("Error: Can't execute command");
        else
            expectedMessages << QStringLiteral("Warning: ") + Expand(shown);
    }
    // Splitting an empty message still yields one empty part, which the loop has just taken for an
    // Error box.
    if (message.isEmpty())
        expectedMessages.clear();
    QCOMPARE(m_messages, expectedMessages);
    // The list is joined so that Expand() can treat it in one call, then split again. An empty
    // list becomes an empty string, and skipping empty parts turns that back into an empty list.
    QCOMPARE(m_registry.TakeToolRuns(),
             Expand(runs.join(QLatin1Char('\n'))).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    QCOMPARE(Echoed(QStringLiteral("Command")),
             Expand(commands.join(QLatin1Char('\n'))).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    // Every run names the tool folder of the dialog.
    const QString toolFolder = m_frame.edits.value(QStringLiteral("loaddir"));
    // The runner writes a blank after the folder, so "/opt/bin/" is echoed as "/opt/bin/ " and an
    // empty folder as a single blank.
    for (const QString &environment : Echoed(QStringLiteral("Environment")))
        QCOMPARE(environment, toolFolder + QLatin1Char(' '));
    for (const QString &file : files)
        QVERIFY2(QFileInfo::exists(m_dir->filePath(file)), qPrintable(file));
    if (!created) {
        // A refused project leaves no project of the tool behind.
        QVERIFY(!QFileInfo::exists(Expand(folder) + QStringLiteral("/package.json")));
    }
}

// The project type and its wizard are used twice: the success of the first creation must not make
// the cancelled second one report success, nor start the tool again.
void tst_JsProjectWizard::cancelAfterASuccessfulRun()
{
    CJsProjectType *type = Type(QStringLiteral("Kinetra"));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("w/one"))));
    QVERIFY(
        type->CreateProject(L"one", m_dir->filePath(QStringLiteral("w/one")).toStdWString(), L""));
    QVERIFY(!m_frame.stayedOpen);
    m_frame.cancel = true;
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("w/two"))));
    QVERIFY(
        !type->CreateProject(L"two", m_dir->filePath(QStringLiteral("w/two")).toStdWString(), L""));
    // Only the first project's run is recorded.
    QCOMPARE(m_registry.TakeToolRuns(),
             QStringList{QStringLiteral("create-react-app|one|")
                         + m_dir->filePath(QStringLiteral("w"))});
    QVERIFY(m_messages.isEmpty());
}

void tst_JsProjectWizard::plainFailure()
{
    // Something other than the creator's exception: the plain text.
    TE::PluginLib::CJsProjectWizard &wizard = Type(QStringLiteral("Glowen"))->Wizard();
    // A std::runtime_error is not the creator's own exception, so its text must not be shown: the
    // user gets the short warning without "out of memory".
    wizard.SetCreator([](const std::wstring &) { throw std::runtime_error("out of memory"); });
    const bool created
        = Type(QStringLiteral("Glowen"))
              ->CreateProject(
                  L"shop", m_dir->filePath(QStringLiteral("w/shop")).toStdWString(), L"");
    // Put back before the checks, because a failing check returns from the test at once and the
    // wizard is shared with the tests that follow.
    wizard.SetCreatorObject(&Type(QStringLiteral("Glowen"))->Creator());
    QVERIFY(!created);
    QVERIFY(m_frame.stayedOpen);
    QCOMPARE(m_messages, QStringList{QStringLiteral("Warning: Cannot create Glowen project\n")});
}

void tst_JsProjectWizard::stopOverTheWizard()
{
    // The only npx is one that hangs, with a child it started.
    const QString hang = m_dir->filePath(QStringLiteral("hang/"));
    // The sleep is named by its full path since PATH will lead nowhere. $0.child is npx.child
    // beside the script. The id is written before "started" is printed, so once the runner has
    // output the file is complete.
    QVERIFY(WriteTool(hang + QStringLiteral("npx"),
                      "/bin/sleep 300 &\necho $! > \"$0.child\"\necho started\nwait\n"));
    // Leaves the folder typed into the dialog as the only place where an npx can be found.
    qputenv("PATH", m_dir->filePath(QStringLiteral("empty")).toLocal8Bit());
    m_frame.typed.insert(QStringLiteral("loaddir"), hang);
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("w/demo"))));

    bool refusedClosing = false;
    bool stopped = false;
    QTimer timer;
    // CreateProject() returns only after the dialog is done, so the test acts from a timer while
    // the tool runs. Until the tool has printed something, a tick does nothing.
    connect(&timer, &QTimer::timeout, this, [&] {
        if (stopped || !m_pRunner->IsRunning() || m_pRunner->GetOutput().empty())
            return;
        CWizardDlg *wizard = nullptr;
        // CreateProject() makes the dialog itself and hands out no pointer, so it is looked up
        // among the visible top-level windows.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<CWizardDlg *>(widget); dialog && dialog->isVisible())
                wizard = dialog;
        }
        auto *panel = wizard ? wizard->findChild<QProgressDialog *>(QStringLiteral("TaskProgress"))
                             : nullptr;
        if (!panel || !panel->isVisible())
            return;
        // Escape and the close button are refused while the tool runs.
        QTest::keyClick(wizard, Qt::Key_Escape);
        wizard->close();
        // Noted after both attempts and checked at the end; a dialog closed by either of them
        // would leave this false.
        refusedClosing = wizard->isVisible();
        for (QPushButton *button : panel->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Stop")) {
                // Set before the click, so that a tick arriving while the click is handled returns
                // at once.
                stopped = true;
                button->click();
            }
        }
    });
    timer.start(20);
    QVERIFY(!Type(QStringLiteral("Kinetra"))
                 ->CreateProject(
                     L"demo", m_dir->filePath(QStringLiteral("w/demo")).toStdWString(), L""));
    // The lambda refers to local variables, so no tick may come after the checks begin.
    timer.stop();
    QVERIFY(stopped);
    QVERIFY(refusedClosing);
    QVERIFY(m_frame.stayedOpen);
    // A stopped tool is reported like one that failed; there is no message of its own for a stop.
    QCOMPARE(m_messages,
             QStringList{QStringLiteral("Warning: Cannot create React project because "
                                        "error:\nCritical error: Cannot install React\n")});
    QFile pid(hang + QStringLiteral("npx.child"));
    QVERIFY(pid.open(QIODevice::ReadOnly));
    // The file holds "4711\n"; anything that is not a number becomes 0 and fails the next check.
    const qint64 child = pid.readAll().trimmed().toLongLong();
    QVERIFY(child > 0);
    // The child would sleep for 300 seconds, so its end within 10 shows that Stop ended it
    // together with the npx that started it.
    QTRY_VERIFY_WITH_TIMEOUT(!TaskTest::ProcessRuns(child), 10000);
}

int main(int argc, char **argv)
{
    // Created before the test object and as this type, since App() casts qApp to it.
    CWizardTestApp app(argc, argv);
    tst_JsProjectWizard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jsprojectwizard.moc"
