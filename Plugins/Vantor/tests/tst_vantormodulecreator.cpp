// The new-module wizard in the real wizard dialog over the real project model and
// document manager: the defaults each kind of site gets, the display name proposed on
// leaving the first page, the checks of Finish, the refusals, and the module files
// byte for byte, each ".module", ".install" and ".test" passed through php -l.

#include "PluginLib/tests/CreatorTestHelpers.h"
#include "Plugins/Vantor/Components/VantorModuleCreator.h"

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IDocManager.h"
#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "Lib/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace TE::Vantor;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike. Comparing the result with non-empty text fails in both cases.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the site declares: "none" no site at all, "5" ... "9" that version.
bool WriteSite(const QString &folder, const QString &kind)
{
    // Makes the parent folders too and succeeds when the folder is already there, so a site name
    // may itself hold a slash.
    if (!QDir().mkpath(folder))
        return false;
    if (kind == QLatin1String("none"))
        return true;
    // From 8 on the version stands in a YAML file below core/, before that in an INI-style file
    // below modules/. "8" writes version '8.3.1' and "7" writes "7.22". "none" has to return
    // before this, as toInt() would make it 0 and give it a version file.
    if (kind.toInt() >= 8)
        return writeAll(folder + QStringLiteral("/core/modules/system/system.info.yml"),
                        "name: System\ntype: module\nversion: '" + kind.toUtf8() + ".3.1'\n");
    return writeAll(folder + QStringLiteral("/modules/system/system.info"),
                    "name = System\nversion = \"" + kind.toUtf8() + ".22\"\n");
}

using CreatorTest::PhpLint;
using Values = QMap<QString, QString>;

} // namespace

// Each test opens a site with OpenSite, makes a creator on the kit's application and drives it
// through RunDialog, then checks the warning returned, the edits recorded in m_shown, the files on
// disk and the paths in m_opened. The kit is shared by all tests, while the folder and both
// records start afresh for every data row, so rows do not depend on each other.
class tst_VantorModuleCreator : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these slots by name: initTestCase and cleanupTestCase run once, init and
    // cleanup around every data row, and a slot ending in _data fills the table for the test it is
    // named after.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void wizardDefaults_data();
    void wizardDefaults();
    void displayNameOnNextPage();
    void finishChecks_data();
    void finishChecks();
    void moduleFiles_data();
    void moduleFiles();
    void refusals_data();
    void refusals();
    void writeFailureLeavesNothing();
    void valuesStayForTheNextRun();

private:
    // Opens a project on a site of that kind; the site's folder.
    QString OpenSite(const QString &kind, const QString &name = QStringLiteral("site"));
    // Runs the creator's wizard in the real dialog: the values typed into its edits,
    // Next pressed on the way, then Finish. The dialog's warning on a refused Finish,
    // or empty when it closed.
    QString RunDialog(CVantorModuleCreator &creator, const Values &typed, bool next = true);

    // Built once for the whole run; what a test changes in it, the open project, is undone in
    // cleanup().
    std::unique_ptr<CPluginTestKit> m_pKit;
    // Holds the site of the current row; replaced in init(), deleted with its contents in
    // cleanup().
    std::unique_ptr<QTemporaryDir> m_pDir;
    // Paths in the order the application announced them, which moduleFiles compares with the
    // writing order.
    QStringList m_opened;
    // Edit texts by object name, as RunDialog found them before typing and again after Next. A
    // later reading of the same name replaces the earlier one.
    QMap<QString, QString> m_shown;
};

// A failed check here makes QtTest skip all the tests, so none of them has to test m_pKit itself.
void tst_VantorModuleCreator::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    // The kit's document manager has no editor windows: the files the creator asks it to
    // open are the ones it announces (the real program's test sees them open).
    m_pKit->App()->sigFileOpening.connect(
        [this](const std::wstring &path) { m_opened << QString::fromStdWString(path); });
}

void tst_VantorModuleCreator::cleanupTestCase()
{
    // Members are destroyed in reverse order of declaration, so left to the destructor the kit
    // would go after m_opened, which its signal handler still refers to.
    m_pKit.reset();
}

// Runs before each data row. Without the two clear() calls, files opened and edits shown in an
// earlier row would count in the next one.
void tst_VantorModuleCreator::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    m_opened.clear();
    m_shown.clear();
}

// QtTest calls this after a failed test as well. The project is closed first, so that it is not
// open on a folder that is being deleted.
void tst_VantorModuleCreator::cleanup()
{
    m_pKit->CloseProject();
    m_pDir.reset();
}

// Reports failure as an empty string, because QVERIFY expands to a plain return and cannot stand
// in a function with a result. Callers therefore check the returned folder before they go on.
QString tst_VantorModuleCreator::OpenSite(const QString &kind, const QString &name)
{
    const QString folder = m_pDir->path() + QLatin1Char('/') + name;
    if (!WriteSite(folder, kind) || !m_pKit->OpenProject(folder))
        return QString();
    return folder;
}

// An empty result means the dialog closed without complaint. Otherwise it is the text of the
// warning, or "<stayed open>" when Finish was refused without one, so a silent refusal cannot pass
// for success.
QString tst_VantorModuleCreator::RunDialog(CVantorModuleCreator &creator, const Values &typed, bool next)
{
    // Starts a new run on the creator, before the XML is built from its values. A creator used for
    // a second dialog goes through here again.
    creator.PrepareWizard();
    CWizardDlg dialog(m_pKit->App(), creator.BuildWizardXml(), &creator, nullptr);
    dialog.show();
    // Read before anything is typed, so these are the defaults the wizard offers.
    for (QLineEdit *edit : dialog.PageControls<QLineEdit>())
        m_shown[edit->objectName()] = edit->text();
    // findChildren reaches the edits of the whole dialog, so values of the second page can be
    // typed without going there. The test is on the key, not the value: an entry with an empty
    // string clears a default, while a name left out of the map keeps it.
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        if (typed.contains(edit->objectName()))
            edit->setText(typed.value(edit->objectName()));
    }
    // Leaving the first page is what proposes the display name. The second reading adds to the
    // first, so m_shown then holds the edits of both moments.
    if (next) {
        dialog.NextButton()->click();
        for (QLineEdit *edit : dialog.PageControls<QLineEdit>())
            m_shown[edit->objectName()] = edit->text();
    }
    // Declared ahead of the answerer, which writes to it by reference while the click on Finish is
    // being handled.
    QString warning;
    // The refusal shows in a warning box, answered here.
    TE::Base::SetMessageBoxAnswerer([&warning](const QString &, const QString &text, int) {
        warning = text;
        return int(QMessageBox::Ok);
    });
    // The answerer has to be in place by now: the refusal comes up inside this click, and nobody
    // is there to press OK.
    dialog.FinishButton()->click();
    // Taken out before returning, as the lambda refers to the local warning and would be left with
    // a dangling reference.
    TE::Base::SetMessageBoxAnswerer({});
    if (dialog.isVisible() && warning.isEmpty())
        warning = QStringLiteral("<stayed open>");
    return warning;
}

// --- the pages -------------------------------------------------------------------------

void tst_VantorModuleCreator::wizardDefaults_data()
{
    // Column names and types must match the QFETCH lines of the test. The site kind is the only
    // input; folder and core are what the wizard should offer for it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("folder");   // the default modules folder below the site
    QTest::addColumn<QString>("core");

    // With no project the site path is empty, so the expected folder is just "/sites/all/modules".
    QTest::newRow("no project") << QString() << QStringLiteral("/sites/all/modules") << QStringLiteral("7.x");
    QTest::newRow("not a site") << QStringLiteral("none") << QStringLiteral("/sites/all/modules")
                                << QStringLiteral("7.x");
    QTest::newRow("v5") << QStringLiteral("5") << QStringLiteral("/sites/all/modules") << QStringLiteral("7.x");
    QTest::newRow("v6") << QStringLiteral("6") << QStringLiteral("/sites/all/modules") << QStringLiteral("7.x");
    QTest::newRow("v7") << QStringLiteral("7") << QStringLiteral("/sites/all/modules") << QStringLiteral("7.x");
    // The only kind with other defaults; 9 goes with the older versions in the next row.
    QTest::newRow("v8") << QStringLiteral("8") << QStringLiteral("/modules") << QStringLiteral("8.x");
    QTest::newRow("v9") << QStringLiteral("9") << QStringLiteral("/sites/all/modules") << QStringLiteral("7.x");
}

void tst_VantorModuleCreator::wizardDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QString, folder);
    QFETCH(QString, core);
    // For the empty kind no project is opened, and cleanup() has closed the one of the row before.
    const QString site = kind.isEmpty() ? QString() : OpenSite(kind);
    // An empty site is right only for the empty kind; for the others it means that OpenSite
    // failed.
    QVERIFY(kind.isEmpty() || !site.isEmpty());
    CVantorModuleCreator creator(m_pKit->App());
    // Only the recorded defaults matter here. Finish is refused for want of a module name, and
    // that warning is dropped.
    RunDialog(creator, {}, false);
    QCOMPARE(m_shown.value(QStringLiteral("loaddir")), site + folder);
    QCOMPARE(m_shown.value(QStringLiteral("modulename")), QString());
    // The second page's values, read by the dialog's result.
    creator.PrepareWizard();
    const QString xml = QString::fromStdWString(creator.BuildWizardXml());
    // The closing quote is part of the searched text, so a longer value that merely begins with
    // "7.x" does not match.
    QVERIFY2(xml.contains(QStringLiteral("name='infocore' value='") + core + QLatin1Char('\'')), qPrintable(xml));
    QVERIFY(xml.startsWith(QStringLiteral("<plugin>\n<title text='New Vantor module' "
                                          "image='Plugins/VantorData/Wizard/head.gif'/>\n")));
}

void tst_VantorModuleCreator::displayNameOnNextPage()
{
    // A site folder whose name XML would misread reaches the edit intact.
    const QString site = OpenSite(QStringLiteral("8"), QStringLiteral("a'b<c&d/site8"));
    QVERIFY(!site.isEmpty());
    CVantorModuleCreator creator(m_pKit->App());
    // The wizard XML over that folder is well-formed to xmllint.
    creator.PrepareWizard();
    const QString xmlFile = m_pDir->filePath(QStringLiteral("wizard.xml"));
    QVERIFY(writeAll(xmlFile, QString::fromStdWString(creator.BuildWizardXml()).toUtf8()));
    QProcess lint;
    // Needs xmllint on the PATH. With --noout it prints no document, only its complaints, which
    // become the failure message below.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xmlFile});
    // Also false when the program could not be started, so the exit code is read only after a real
    // run.
    QVERIFY(lint.waitForFinished(60000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
    // No display name is typed: the one that satisfies Finish has to come from pressing Next.
    QCOMPARE(RunDialog(creator, {{QStringLiteral("modulename"), QStringLiteral("my_mod")},
                                 {QStringLiteral("infodescrip"), QStringLiteral("Does things")}}),
             QString());
    // Recorded after Next: "my_mod" with its first letter raised.
    QCOMPARE(m_shown.value(QStringLiteral("infoname")), QStringLiteral("My_mod"));
    QCOMPARE(m_shown.value(QStringLiteral("infocore")), QStringLiteral("8.x"));
    QCOMPARE(QString::fromStdWString(creator.GetModulesFolder()), site + QStringLiteral("/modules"));
    QCOMPARE(Read(site + QStringLiteral("/modules/my_mod/my_mod.info.yml")),
             QByteArray("name: My_mod\ntype: module\ndescription: 'Does things'\ncore: '8.x'\n"));

    // A display name the user has stays when the first page is left again; names are
    // compared exactly.
    creator.OnControlChanged(L"infoname", L"Mine", nullptr);
    // Called directly, without a dialog. "other" would propose "Other", but "Mine" is already
    // there and stays; "InfoName" on the next line differs in case and changes nothing.
    creator.OnControlChanged(L"modulename", L"other", nullptr);
    creator.OnControlChanged(L"InfoName", L"Else", nullptr);
    QCOMPARE(creator.GetDisplayName(), std::wstring(L"Mine"));
    // With the display name emptied a proposal would be taken again, yet "ModuleName" is not the
    // exact name and so leaves it empty.
    creator.OnControlChanged(L"infoname", std::wstring(), nullptr);
    creator.OnControlChanged(L"ModuleName", L"other", nullptr);
    QCOMPARE(creator.GetDisplayName(), std::wstring());
    // The exact name does propose. Not only is the first letter raised, the rest is lowered:
    // "OTHER_Mod" becomes "Other_mod".
    creator.OnControlChanged(L"modulename", L"OTHER_Mod", nullptr);
    QCOMPARE(creator.GetDisplayName(), std::wstring(L"Other_mod"));
}

// --- Finish ----------------------------------------------------------------------------

void tst_VantorModuleCreator::finishChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Values>("typed");
    QTest::addColumn<QString>("warning");

    const Values complete{{QStringLiteral("modulename"), QStringLiteral("good")},
                          {QStringLiteral("infoname"), QStringLiteral("Good")},
                          {QStringLiteral("infodescrip"), QStringLiteral("d")}};
    // The folder and the core version have defaults and must be cleared by hand; the other edits
    // start out empty.
    Values empty{{QStringLiteral("loaddir"), QString()}, {QStringLiteral("infocore"), QString()}};
    // All the complaints come in one warning, in this fixed order, each closed by a line break.
    QTest::newRow("everything empty")
        << QStringLiteral("7") << empty
        << QStringLiteral("You must define module name\nYou must define modules directory\n"
                          "You must define display name for .info file\n"
                          "You must define module description for .info file\n"
                          "You must define module core for .info file\n");
    Values noDescription = complete;
    // Removing the key is enough here, as the description has no default.
    noDescription.remove(QStringLiteral("infodescrip"));
    QTest::newRow("no description") << QStringLiteral("7") << noDescription
                                    << QStringLiteral("You must define module description for .info file\n");
    Values noCore = complete;
    // Set to empty rather than removed: without the key the edit would keep its default, "8.x" on
    // this site, and Finish would pass.
    noCore[QStringLiteral("infocore")] = QString();
    QTest::newRow("no core") << QStringLiteral("8") << noCore
                             << QStringLiteral("You must define module core for .info file\n");
    // A version 5 site needs no core version.
    QTest::newRow("v5 without core") << QStringLiteral("5") << noCore << QString();
    QTest::newRow("complete") << QStringLiteral("7") << complete << QString();
}

void tst_VantorModuleCreator::finishChecks()
{
    QFETCH(QString, kind);
    QFETCH(Values, typed);
    QFETCH(QString, warning);
    QVERIFY(!OpenSite(kind).isEmpty());
    CVantorModuleCreator creator(m_pKit->App());
    // Finish is pressed straight from the first page, so the checks must also cover values of the
    // second, such as the core version.
    QCOMPARE(RunDialog(creator, typed, false), warning);
}

// --- the files -------------------------------------------------------------------------

void tst_VantorModuleCreator::moduleFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Values>("typed");
    // Runs parallel to texts: entry i of one belongs to entry i of the other, so both need the
    // same length in every row.
    QTest::addColumn<QStringList>("files");     // below the modules folder, in writing order
    QTest::addColumn<QList<QByteArray>>("texts");

    // Shared by all rows but the version 5 one, whose help and menu functions take other
    // parameters.
    const QByteArray module7 = "<?php\n\nfunction my_mod_help($path, $arg){\n\t\n}\n\n"
                               "function my_mod_perm(){\n\t\n}\n\nfunction my_mod_menu(){\n\t\n}\n\n";
    const QByteArray install = "<?php\n\nfunction my_mod_install(){\n\t\n}\n\nfunction my_mod_uninstall(){\n\t\n}\n\n";
    const QByteArray test = "<?php\n\n/**\n* @file\n* Tests file for the my_mod module.\n*/\n"
                            "class My_modTestCase extends VantorWebTestCase {\n\t\n}";
    // The order counts, because the opened files are compared with this list as a whole.
    const QStringList set7{QStringLiteral("my_mod/my_mod.info"), QStringLiteral("my_mod/my_mod.module"),
                           QStringLiteral("my_mod/my_mod.install"), QStringLiteral("my_mod/my_mod.test")};
    // No ".test" file in this set; the count of files in the module folder would show one written
    // in excess.
    const QStringList set8{QStringLiteral("my_mod/my_mod.info.yml"), QStringLiteral("my_mod/my_mod.module"),
                           QStringLiteral("my_mod/my_mod.install")};
    // The two blanks between the dependencies are deliberate: they must give two entries, not an
    // empty third one. The core version is left out, so each row takes the site's default unless
    // it sets its own.
    const Values base{{QStringLiteral("modulename"), QStringLiteral("my_mod")},
                      {QStringLiteral("infoname"), QStringLiteral("My module")},
                      {QStringLiteral("infodescrip"), QStringLiteral("Does things")},
                      {QStringLiteral("infodepend"), QStringLiteral("views  ctools")},
                      {QStringLiteral("infoversion"), QStringLiteral("7.x-1.0")}};

    QTest::newRow("v7") << QStringLiteral("7") << base << set7
                        << QList<QByteArray>{"name = My module\ndescription = Does things\n"
                                             "dependencies[] = views\ndependencies[] = ctools\n"
                                             "version = 7.x-1.0\ncore = 7.x\nfiles[] = my_mod.test\n",
                                             module7, install, test};
    Values v8 = base;
    v8[QStringLiteral("infoversion")] = QStringLiteral("8.x-1.0");
    QTest::newRow("v8") << QStringLiteral("8") << v8 << set8
                        << QList<QByteArray>{"name: My module\ntype: module\ndescription: 'Does things'\n"
                                             "dependencies: \n  - views\n  - ctools\nversion: '8.x-1.0'\ncore: '8.x'\n",
                                             module7, install};
    // A version 9 site left at the 7.x default gets the version 7 set.
    Values plain = base;
    // With these two values gone their lines vanish from the expected text, rather than staying
    // with nothing after them.
    plain.remove(QStringLiteral("infodepend"));
    plain.remove(QStringLiteral("infoversion"));
    QTest::newRow("v9 at 7.x") << QStringLiteral("9") << plain << set7
                               << QList<QByteArray>{"name = My module\ndescription = Does things\ncore = 7.x\n"
                                                    "files[] = my_mod.test\n",
                                                    module7, install, test};
    // Version 5: no core needed, the version 5 forms of the functions.
    Values v5 = plain;
    // Emptied explicitly, as the wizard offers "7.x" on a version 5 site. The expected text then
    // has no core line.
    v5[QStringLiteral("infocore")] = QString();
    QTest::newRow("v5") << QStringLiteral("5") << v5 << set8
                        << QList<QByteArray>{"name: My module\ntype: module\ndescription: 'Does things'\n",
                                             "<?php\n\nfunction my_mod_help($section){\n\t\n}\n\n"
                                             "function my_mod_perm(){\n\t\n}\n\nfunction my_mod_menu($may_cache){\n\t\n}\n\n",
                                             install};
    // "10.x" reads as version 1: the set of the versions other than 7.
    Values ten = plain;
    ten[QStringLiteral("infocore")] = QStringLiteral("10.x");
    // Blanks alone are not the same as no value: the "dependencies: " line is written, with no
    // entries below it.
    ten[QStringLiteral("infodepend")] = QStringLiteral("   ");
    QTest::newRow("10.x") << QStringLiteral("7") << ten << set8
                          << QList<QByteArray>{"name: My module\ntype: module\ndescription: 'Does things'\n"
                                               "dependencies: \ncore: '10.x'\n",
                                               module7, install};
    // Values that would end a YAML string or start a comment stay values.
    Values yaml = plain;
    // A colon followed by a blank, or a blank followed by "#", has a meaning in YAML, so this name
    // is written in single quotes, with its own apostrophe doubled.
    yaml[QStringLiteral("infoname")] = QStringLiteral("It's: #1");
    yaml[QStringLiteral("infodescrip")] = QStringLiteral("Bob's 'own'");
    yaml[QStringLiteral("infoversion")] = QStringLiteral("1'2");
    // Typed on a version 7 site, where the default is "7.x": the set follows the core version
    // entered, not the version of the site.
    yaml[QStringLiteral("infocore")] = QStringLiteral("8.x");
    QTest::newRow("yaml quotes") << QStringLiteral("7") << yaml << set8
                                 << QList<QByteArray>{"name: 'It''s: #1'\ntype: module\n"
                                                      "description: 'Bob''s ''own'''\nversion: '1''2'\ncore: '8.x'\n",
                                                      module7, install};
    Values plainYaml = yaml;
    // An apostrophe inside a word is harmless in an unquoted YAML value, so this name is written
    // as it is. The description is quoted in either case.
    plainYaml[QStringLiteral("infoname")] = QStringLiteral("Bob's module");
    QTest::newRow("plain name") << QStringLiteral("8") << plainYaml << set8
                                << QList<QByteArray>{"name: Bob's module\ntype: module\n"
                                                     "description: 'Bob''s ''own'''\nversion: '1''2'\ncore: '8.x'\n",
                                                     module7, install};
}

void tst_VantorModuleCreator::moduleFiles()
{
    QFETCH(QString, kind);
    QFETCH(Values, typed);
    QFETCH(QStringList, files);
    QFETCH(QList<QByteArray>, texts);
    const QString site = OpenSite(kind);
    QVERIFY(!site.isEmpty());
    CVantorModuleCreator creator(m_pKit->App());
    // Every row types its own display name, so the run does not need Next to propose one.
    QCOMPARE(RunDialog(creator, typed, false), QString());

    // No row types a folder, so this is the site's default, asked of the creator rather than
    // repeated here.
    const QString modules = QString::fromStdWString(creator.GetModulesFolder());
    QStringList expected;
    for (int i = 0; i < files.size(); ++i) {
        const QString path = modules + QLatin1Char('/') + files.at(i);
        expected << path;
        // Compared as bytes, so line ends, tabs and a missing last line break count too.
        QCOMPARE(Read(path), texts.at(i));
        // The ".info" and ".yml" files are not PHP; php -l is meant for the others only.
        if (!path.endsWith(QLatin1String(".info")) && !path.endsWith(QLatin1String(".yml")))
            QVERIFY2(PhpLint(path).isEmpty(), qPrintable(PhpLint(path)));
    }
    // Nothing beside the set.
    QCOMPARE(QDir(modules + QStringLiteral("/my_mod")).entryList(QDir::Files | QDir::Hidden).size(), files.size());
    // Opened in the order written; the folder in the project.
    QCOMPARE(m_opened, expected);
    // The module's folder is a node of the project tree (its files show by their types,
    // which the plug-in registers in the program).
    const QString folder = QFileInfo(expected.first()).path();
    bool found = false;
    // A std::function, because the lambda calls itself and needs a name to do it by. It visits
    // siblings in the loop and children by recursion, until the iterator turns false.
    std::function<void(TE::Portfolio::ProjectTree::sibling_iterator)> walk
        = [&](TE::Portfolio::ProjectTree::sibling_iterator first) {
              for (auto it = first; it; ++it) {
                  // Once true, found stays true while the walk goes on. The kind is checked too,
                  // so a file node with the same path would not do.
                  found = found || (it->path == folder.toStdWString() && it->kind == TE::Portfolio::SProjectNode::Folder);
                  walk(it.begin());
              }
          };
    walk(m_pKit->Project()->GetProjectTree()->begin());
    QVERIFY2(found, qPrintable(folder));
}

void tst_VantorModuleCreator::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("existing");   // a file of the set there before, below the module folder
    QTest::addColumn<QString>("blocked");    // a plain file in place of the modules folder
    QTest::addColumn<QString>("error");

    // Each name breaks the rule in its own way: a capital, a blank, a slash, an apostrophe, a
    // digit or underscore in front, a hyphen, other punctuation. The name serves as the row's name
    // as well.
    for (const QString &name : {QStringLiteral("My_mod"), QStringLiteral("my mod"), QStringLiteral("a/b"),
                                QStringLiteral("it's"), QStringLiteral("9lives"), QStringLiteral("_x"),
                                QStringLiteral("a-b"), QStringLiteral("x();")})
        QTest::newRow(qPrintable(name)) << name << QString() << QString() << QStringLiteral("Invalid module name");
    // %1 stands for the modules folder, which is known only once the test has its temporary
    // directory.
    QTest::newRow("existing .module") << QStringLiteral("my_mod") << QStringLiteral("my_mod.module") << QString()
                                      << QStringLiteral("File already exists: %1/my_mod/my_mod.module");
    // The ".test" file is the last of its set, so this row shows that the whole set is checked
    // before the first file is written.
    QTest::newRow("existing .test") << QStringLiteral("my_mod") << QStringLiteral("my_mod.test") << QString()
                                    << QStringLiteral("File already exists: %1/my_mod/my_mod.test");
    // A plain file named "sites" makes it impossible to create sites/all/modules below it.
    QTest::newRow("folder is a file") << QStringLiteral("my_mod") << QString() << QStringLiteral("sites")
                                      << QStringLiteral("Invalid path");
}

void tst_VantorModuleCreator::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, existing);
    QFETCH(QString, blocked);
    QFETCH(QString, error);
    const QString site = OpenSite(QStringLiteral("7"));
    QVERIFY(!site.isEmpty());
    const QString modules = site + QStringLiteral("/sites/all/modules");
    if (!existing.isEmpty())
        QVERIFY(writeAll(modules + QStringLiteral("/my_mod/") + existing, "kept"));
    if (!blocked.isEmpty())
        QVERIFY(writeAll(site + QLatin1Char('/') + blocked, "a file"));
    CVantorModuleCreator creator(m_pKit->App());
    // The display name is typed before Next is pressed, so the refusal concerns the module name
    // alone.
    QCOMPARE(RunDialog(creator, {{QStringLiteral("modulename"), name},
                                 {QStringLiteral("infoname"), QStringLiteral("N")},
                                 {QStringLiteral("infodescrip"), QStringLiteral("D")}}),
             QStringLiteral("Cannot create module because error:\n")
                 + (error.contains(QLatin1String("%1")) ? error.arg(modules) : error) + QLatin1Char('\n'));
    // Nothing written, nothing opened, the file there before as it was.
    QCOMPARE(m_opened, QStringList());
    if (!existing.isEmpty()) {
        // The listing must hold just the earlier file: no other file of the set may have been
        // written before the refusal.
        QCOMPARE(QDir(modules + QStringLiteral("/my_mod")).entryList(QDir::Files), QStringList{existing});
        QCOMPARE(Read(modules + QStringLiteral("/my_mod/") + existing), QByteArray("kept"));
    } else if (blocked.isEmpty()) {
        // An invalid name is refused before any folder is made, so even the modules folder, absent
        // until then, must not appear.
        QVERIFY(!QFileInfo::exists(modules + QLatin1Char('/') + name));
        QVERIFY(!QFileInfo::exists(modules));
    }
}

void tst_VantorModuleCreator::writeFailureLeavesNothing()
{
    // A name the folder, ".info" and ".module" can carry but not ".install" (a file name
    // over 255 bytes): the module is taken back whole.
    const QString name = QStringLiteral("m") + QString(247, QLatin1Char('x'));
    const QString site = OpenSite(QStringLiteral("7"));
    QVERIFY(!site.isEmpty());
    const QString folder = site + QStringLiteral("/sites/all/modules/") + name;
    CVantorModuleCreator creator(m_pKit->App());
    // The display name is left to the proposal on Next, so the run gets past the checks of Finish
    // and fails only in writing.
    const QString warning = RunDialog(creator, {{QStringLiteral("modulename"), name},
                                                {QStringLiteral("infodescrip"), QStringLiteral("D")}});
    // The message names the file that failed, the third in order; by then ".info" and ".module"
    // had been written.
    QCOMPARE(warning, QStringLiteral("Cannot create module because error:\nCannot write file: ") + folder
                          + QLatin1Char('/') + name + QStringLiteral(".install\n"));
    // The folder itself must be gone, and with it the two files already in it.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(m_opened, QStringList());
}

void tst_VantorModuleCreator::valuesStayForTheNextRun()
{
    const QString site = OpenSite(QStringLiteral("7"));
    QVERIFY(!site.isEmpty());
    // One creator serves both runs, since the test is about what it carries from one to the next.
    CVantorModuleCreator creator(m_pKit->App());
    QCOMPARE(RunDialog(creator, {{QStringLiteral("modulename"), QStringLiteral("first")},
                                 {QStringLiteral("infodescrip"), QStringLiteral("D")}}),
             QString());
    // Still there after the dialog has closed; it is the start of the next run that drops it.
    QCOMPARE(creator.GetDisplayName(), std::wstring(L"First"));
    // The next run starts without a display name, which comes from the new name.
    QCOMPARE(RunDialog(creator, {{QStringLiteral("modulename"), QStringLiteral("second")},
                                 {QStringLiteral("infodescrip"), QStringLiteral("D")}}),
             QString());
    // Had "First" been kept, the proposal would have left it alone and the file would read "name =
    // First".
    QCOMPARE(Read(site + QStringLiteral("/sites/all/modules/second/second.info")),
             QByteArray("name = Second\ndescription = D\ncore = 7.x\nfiles[] = second.test\n"));
}

// Takes the place of a main() function. The moc file is included after it because the Q_OBJECT
// class is declared in this source file, not in a header.
TESSEL_PLUGIN_KIT_MAIN(tst_VantorModuleCreator)
#include "tst_vantormodulecreator.moc"
