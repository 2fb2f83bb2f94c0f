// "Create MVC" in the real wizard dialog over the real project model and document
// manager: the names and actions as typed, the written controller, model and templates
// (php -l over each), the order they are added and opened in, the checks, and the
// failures that must open nothing.

#include "Plugins/Tortel/Components/CakeMVCCreator.h"

#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IPortfolio.h"
#include "Lib/MessageBox.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TE::Tortel;
using namespace CreatorTest;

namespace {

using Values = QMap<QString, QString>;

// The doc comment a written file carries when no author entry is typed: the five tags stay, each
// with its trailing blank. It holds 8 line feeds, the empty line at its end included, a number the
// line count in authorCannotEndTheComment() builds on.
const char kEmptyHeader[] = "/**\n* @author \n* @website \n* @email \n* @copyright \n* @license \n**/\n\n";

} // namespace

// One kit and one creator serve the whole class, while init() gives each test a new folder with an
// opened project. A test types entries through Run(), which drives the wizard in m_frame, and then
// looks at three results: the returned warning, the files on disk and the paths noted in m_opened.
class tst_tortelmvc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void usersPost();
    void names_data();
    void names();
    void secondRunHoldsOnlyItsActions();
    void checks_data();
    void checks();
    void failures_data();
    void failures();
    void authorCannotEndTheComment();
    void withoutProject();

private:
    // The command's wizard run with the entries typed; the warning shown, or empty when
    // the dialog closed.
    QString Run(const Values &typed);
    // The blank in "my app" puts a path with a space under each test that writes to the default
    // folder.
    QString Src() const { return m_pDir->filePath(QStringLiteral("my app/src")); }
    QStringList ProjectFiles() const;

    std::unique_ptr<CPluginTestKit> m_pKit;
    std::unique_ptr<QTemporaryDir> m_pDir;
    WizardTest::CDialogFrame m_frame;
    CCakeMVCCreator m_creator;
    QStringList m_opened;
    QStringList m_messages;
};

void tst_tortelmvc::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    // The creator is handed the application two lines below, so the frame that types the entries
    // and the opening recorder are in place before it. The frame is a member of this class, not of
    // the kit, which is why cleanupTestCase() takes the pointer back.
    static_cast<CPluginKitApp *>(m_pKit->App())->m_pMainFrame = &m_frame;
    m_pKit->App()->sigFileOpening.connect([this](const std::wstring &path) { m_opened << Q(path); });
    m_creator.Init(m_pKit->App());
    // Answers message boxes in place of a user. Without it a warning would wait for a click; here
    // its text is kept for Run() and the box counts as closed with Ok.
    TE::Base::SetMessageBoxAnswerer([this](const QString &, const QString &text, int) {
        m_messages << text;
        return int(QMessageBox::Ok);
    });
}

// The answerer captures this object, so it is removed while the object still exists. The frame
// pointer is cleared through the application and therefore has to go before the kit is reset.
void tst_tortelmvc::cleanupTestCase()
{
    TE::Base::SetMessageBoxAnswerer({});
    static_cast<CPluginKitApp *>(m_pKit->App())->m_pMainFrame = nullptr;
    m_pKit.reset();
}

void tst_tortelmvc::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // Makes "my app" and its src in one call, before the project is opened on the parent folder.
    QVERIFY(QDir().mkpath(Src()));
    QVERIFY(m_pKit->OpenProject(m_pDir->filePath(QStringLiteral("my app"))));
    m_frame.Reset();
    // Cleared after the project is open, so that nothing noted during the opening counts as a
    // result of the test.
    m_opened.clear();
    m_messages.clear();
}

void tst_tortelmvc::cleanup()
{
    // The project is closed first, while its folder still exists; resetting m_pDir deletes the
    // folder from the disk.
    m_pKit->CloseProject();
    m_pDir.reset();
}

// Only the messages are cleared for a new run. Opened files add up over the runs of one test, so a
// test that runs the wizard twice sees the openings of both. A closed dialog gives an empty result
// even if something was shown; several boxes in one run would appear joined by "|".
QString tst_tortelmvc::Run(const Values &typed)
{
    m_frame.typed = typed;
    m_messages.clear();
    m_creator.RunWizard();
    return m_frame.stayedOpen ? m_messages.join(QStringLiteral("|")) : QString();
}

QStringList tst_tortelmvc::ProjectFiles() const
{
    std::vector<std::wstring> files;
    m_pKit->Project()->GetFiles(files);
    QStringList list;
    for (const std::wstring &file : files)
        list << Q(file);
    // Sorted because the model's own order is not part of what the tests promise; callers compare
    // with a sorted list.
    list.sort();
    return list;
}

void tst_tortelmvc::usersPost()
{
    // Three rules in one input: "userscontroller" is recognised as already carrying the suffix and
    // gets its capitals, "post" becomes Post, and the actions are split at semicolons with the
    // blanks around them cut, so " view " gives view.
    QCOMPARE(Run({{"controller", "userscontroller"}, {"model", "post"}, {"actions", "index; view ;edit"}}), QString());
    // The default folder was the project's src.
    QCOMPARE(m_frame.edits.value("loaddir"), Src());
    QCOMPARE(m_frame.edits.value("actions"), QStringLiteral("index; view ;edit"));
    QCOMPARE(FileList(Src()), (QStringList{"Controller/UsersController.php", "Model/Post.php", "Template/Users/edit.ctp",
                                        "Template/Users/index.ctp", "Template/Users/view.ctp"}));
    // Compared byte for byte: the functions follow the typed order, the body of each is a line
    // with two tabs, and no line feed comes after the closing tag. The namespace line belongs to
    // the controller; the model below has none.
    QCOMPARE(ReadFile(Src() + "/Controller/UsersController.php"),
             QByteArray("<?php\n") + kEmptyHeader
                 + "namespace App\\Controller;\nclass UsersController extends AppController {\n\n"
                   "\tfunction index() {\n\t\t\n\t}\n\n"
                   "\tfunction view() {\n\t\t\n\t}\n\n"
                   "\tfunction edit() {\n\t\t\n\t}\n\n"
                   "}\n?>");
    QCOMPARE(ReadFile(Src() + "/Model/Post.php"), QByteArray("<?php\n") + kEmptyHeader + "class Post extends AppModel {\n\n}\n?>");
    QCOMPARE(ReadFile(Src() + "/Template/Users/view.ctp"), QByteArray("<?php\n") + kEmptyHeader + "?>");
    for (const QString &file : FileList(Src()))
        QCOMPARE(PhpLint(Src() + QLatin1Char('/') + file), QString());
    // The opening order is controller, model, then templates as typed, which puts edit last. The
    // file list above is alphabetical and starts the templates with edit, so it could not show
    // this.
    const QStringList order{Src() + "/Controller/UsersController.php", Src() + "/Model/Post.php",
                            Src() + "/Template/Users/index.ctp", Src() + "/Template/Users/view.ctp",
                            Src() + "/Template/Users/edit.ctp"};
    QCOMPARE(m_opened, order);
    QStringList sorted = order;
    sorted.sort();
    QCOMPARE(ProjectFiles().join('|'), sorted.join('|'));
}

void tst_tortelmvc::names_data()
{
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("templates");

    // A name that is nothing but the suffix is kept and gets the suffix added, giving
    // ControllerController.php. In the next row the suffix follows a real name and is not doubled.
    QTest::newRow("Controller alone") << "Controller" << "index" << "ControllerController.php" << QStringList{"index.ctp"};
    QTest::newRow("UsersController") << "UsersController" << "a" << "UsersController.php" << QStringList{"a.ctp"};
    // An action with a blank inside is dropped whole, not cut to "my" or joined to "myaction". The
    // semicolon at the end adds no empty action either.
    QTest::newRow("a blank inside an action") << "posts" << "index;my action;" << "PostsController.php"
                                              << QStringList{"index.ctp"};
    QTest::newRow("two semicolons") << "posts" << "index;;view" << "PostsController.php"
                                    << QStringList{"index.ctp", "view.ctp"};
    // No action remains after trimming, yet the run succeeds: the controller is written without
    // functions and no template appears.
    QTest::newRow("only blanks") << "posts" << " ; ;" << "PostsController.php" << QStringList();
    // The first letter is capitalised outside ASCII too, and the letters must survive in the file
    // names and pass the PHP syntax check as identifiers.
    QTest::newRow("another script") << QString::fromUtf8("статьи") << QString::fromUtf8("показ")
                                    << QString::fromUtf8("СтатьиController.php") << QStringList{QString::fromUtf8("показ.ctp")};
}

void tst_tortelmvc::names()
{
    QFETCH(QString, controller);
    QFETCH(QString, actions);
    QFETCH(QString, file);
    QFETCH(QStringList, templates);
    QCOMPARE(Run({{"controller", controller}, {"model", "m"}, {"actions", actions}}), QString());
    const QString path = Src() + QStringLiteral("/Controller/") + file;
    QVERIFY2(QFileInfo::exists(path), qPrintable(FileList(Src()).join(' ')));
    QCOMPARE(PhpLint(path), QString());
    // Cuts the 14 characters of "Controller.php", so "PostsController.php" leaves "Posts", the
    // name of the template folder.
    const QString name = file.chopped(int(qstrlen("Controller.php")));
    QStringList written;
    for (const QString &item : FileList(Src() + QStringLiteral("/Template/") + name))
        written << item;
    QCOMPARE(written, templates);
    // Ties the two outputs together: each accepted action gives one function and one template. The
    // check after it catches an empty action that was written as a function without a name.
    QCOMPARE(ReadFile(path).count("\tfunction "), templates.size());
    QVERIFY(!ReadFile(path).contains("function ()"));
}

void tst_tortelmvc::secondRunHoldsOnlyItsActions()
{
    // The creator lives on between runs, so actions could pile up in it. Leftovers of this run
    // would show as index and view in the last controller, and leftovers of the rejected one as a
    // second add; the count of 1 rules out both. The last run also has to replace the controller
    // written here.
    QCOMPARE(Run({{"controller", "users"}, {"model", "user"}, {"actions", "index;view"}}), QString());
    // A rejected Finish first, then the run that writes.
    QCOMPARE(Run({{"controller", "users"}, {"model", ""}, {"actions", "add"}}), QStringLiteral("You must define model name\n"));
    QCOMPARE(Run({{"controller", "users"}, {"model", "user"}, {"actions", "add"}}), QString());
    const QByteArray text = ReadFile(Src() + "/Controller/UsersController.php");
    QCOMPARE(text.count("\tfunction "), 1);
    QVERIFY(text.contains("\tfunction add() {"));
}

void tst_tortelmvc::checks_data()
{
    QTest::addColumn<Values>("typed");
    QTest::addColumn<QString>("warning");
    // An empty name is reported as missing, not as incorrect, and the complaints come together in
    // one message in the order of the fields. The empty loaddir is typed on purpose, since the
    // default folder would otherwise fill it.
    QTest::newRow("all empty") << Values{{"loaddir", ""}, {"controller", ""}, {"model", ""}}
                               << "You must define app directory\nYou must define controller name\nYou must define model name\n";
    QTest::newRow("blank in the controller") << Values{{"controller", "us ers"}, {"model", "m"}} << "Incorrect controller name\n";
    QTest::newRow("dash in the model") << Values{{"controller", "users"}, {"model", "my-model"}} << "Incorrect models name\n";
    QTest::newRow("quote in both") << Values{{"controller", "a'b"}, {"model", "c\"d"}}
                                   << "Incorrect controller name\nIncorrect models name\n";
}

// A rejected Finish must leave no trace: nothing is opened and src stays empty, even where just
// one of the entries is wrong.
void tst_tortelmvc::checks()
{
    QFETCH(Values, typed);
    QFETCH(QString, warning);
    QCOMPARE(Run(typed), warning);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(FileList(Src()), QStringList());
}

void tst_tortelmvc::failures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("warning");   // %1: the path
    // This warning has no %1. QString::arg() then leaves the text as it is and merely logs a
    // complaint, so the one call in failures() serves all rows.
    QTest::newRow("a file where the folder must go") << "file as folder" << "Cannot create MFC because error:\nInvalid path\n";
    QTest::newRow("a folder named like the model file") << "folder as model"
                                                          << "Cannot create MFC because error:\nInvalid path: %1\n";
    QTest::newRow("a folder named like a template") << "folder as template"
                                                      << "Cannot create MFC because error:\nInvalid path: %1\n";
}

void tst_tortelmvc::failures()
{
    QFETCH(QString, situation);
    QFETCH(QString, warning);
    Values typed{{"controller", "users"}, {"model", "post"}, {"actions", "index;view"}};
    QString path;
    if (situation == "file as folder") {
        // "plain" is a file, so the folder "plain/src" below it cannot be made. Typing it as
        // loaddir replaces the default src.
        path = m_pDir->filePath(QStringLiteral("plain"));
        QVERIFY(WriteFile(path, "a file"));
        typed.insert("loaddir", path + QStringLiteral("/src"));
    } else if (situation == "folder as model") {
        // mkpath() makes a folder that bears the name of the file to be written, which fails the
        // write whatever rights the test's user has. The template case below does the same with
        // view.ctp, the second of the two actions.
        path = Src() + QStringLiteral("/Model/Post.php");
        QVERIFY(QDir().mkpath(path));
    } else {
        path = Src() + QStringLiteral("/Template/Users/view.ctp");
        QVERIFY(QDir().mkpath(path));
    }
    QCOMPARE(Run(typed), warning.arg(path));
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(ProjectFiles().filter(QStringLiteral(".php")), QStringList());
    // The entries stay in the open dialog.
    QCOMPARE(m_frame.edits.value("controller"), QStringLiteral("users"));
}

void tst_tortelmvc::authorCannotEndTheComment()
{
    QCOMPARE(Run({{"controller", "users"},
                  {"model", "post"},
                  {"actions", "index"},
                  {"author", "*/ echo 1; /*"},
                  {"authormail", "a@b\r\nx"},
                  {"authorurl", "http://x/*/"},
                  {"copyright", QString::fromUtf8("© 2026 Ünïcode")},
                  {"license", "<?php ?> '\"\\$"}}),
             QString());
    for (const QString &file : FileList(Src()))
        QCOMPARE(PhpLint(Src() + QLatin1Char('/') + file), QString());
    const QByteArray text = ReadFile(Src() + "/Model/Post.php");
    QVERIFY(text.contains("* @author * / echo 1; /*\n"));
    // The line break the edit kept is no line of its own.
    QCOMPARE(text.count('\n'), 12);
    QVERIFY(text.contains(QString::fromUtf8("* @copyright © 2026 Ünïcode\n").toUtf8()));
    // Run, the model prints nothing: the header stayed a comment.
    QProcess php;
    // The stub AppModel lets the model's "extends" resolve without the framework. The "--" ends
    // PHP's own options, so the path arrives as $argv[1]. Had the comment ended early, the "echo
    // 1" of the author entry would show up in the output.
    php.start(QStringLiteral("php"), {QStringLiteral("-r"),
                                      QStringLiteral("class AppModel {} require $argv[1];"), QStringLiteral("--"),
                                      Src() + "/Model/Post.php"});
    QVERIFY(php.waitForFinished(60000));
    QCOMPARE(php.exitCode(), 0);
    QCOMPARE(php.readAllStandardOutput(), QByteArray());
}

void tst_tortelmvc::withoutProject()
{
    // Undoes what init() opened. With no project there is no src to offer, so the folder entry
    // starts empty and the first run is turned down for it.
    m_pKit->CloseProject();
    const QString folder = m_pDir->filePath(QStringLiteral("elsewhere"));
    QCOMPARE(Run({{"controller", "users"}, {"model", "post"}, {"actions", "index"}}),
             QStringLiteral("You must define app directory\n"));
    QCOMPARE(m_frame.edits.value("loaddir"), QString());
    QCOMPARE(Run({{"loaddir", folder}, {"controller", "users"}, {"model", "post"}, {"actions", "index"}}), QString());
    // Controller, model and one template, all from the second run, as the rejected one opened
    // nothing. The folder "elsewhere" was not there before, so the run had to make it.
    QCOMPARE(m_opened.size(), 3);
    QCOMPARE(m_opened.first(), folder + QStringLiteral("/Controller/UsersController.php"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_tortelmvc)

#include "tst_tortelmvc.moc"
