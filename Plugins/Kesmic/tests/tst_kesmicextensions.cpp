// The component wizard and the module creator in the real wizard dialog over the real
// project model and document manager: the checks of Finish, the folder defaults, the
// generator the version picks, the written trees per template family against the
// expected lists, every PHP file through php -l and every manifest through xmllint, the
// values that could break a file, and the failures that must open nothing.

#include "Plugins/Kesmic/Components/KesmicComponentWizard.h"
#include "Plugins/Kesmic/Components/KesmicModuleCreator.h"

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IApplication.h"
#include "Lib/MessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TE::Kesmic;

namespace {

using Values = QMap<QString, QString>;
using Checks = QMap<QString, bool>;

// The plugin interfaces speak std::wstring; the tests compare QString so that a failed QCOMPARE
// prints both texts.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// A file that cannot be opened reads as empty. A check for some text then fails as it should, but
// a check that a text is absent passes, so such a check needs another one that proves the file is
// there.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder, relative to it, sorted.
QStringList Tree(const QString &folder)
{
    QStringList files;
    // Hidden files are included so that a stray dot file shows up as a difference in the tree
    // comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and the expected lists are compared element by element.
    files.sort();
    return files;
}

// Returns an empty string for success and the tool's own output for failure. Callers compare with
// QString(), so the complaint itself appears in the test log.
QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Both output channels are joined because a tool may complain on either of them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that cannot be started ends here as well, so a missing php or xmllint gives a
    // readable text instead of a silent pass.
    if (!process.waitForFinished(60000))
        return program + QStringLiteral(" did not finish");
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(process.readAll());
}

// php -l over every .php file, xmllint --noout over every .xml file below the folder;
// the complaints, empty when all pass.
QString LintTree(const QString &folder)
{
    QString complaints;
    // A folder without .php or .xml files passes, so this proves that the files are well formed,
    // not that they exist. The comparisons with the expected trees cover that.
    for (const QString &file : Tree(folder)) {
        const QString path = folder + QLatin1Char('/') + file;
        if (file.endsWith(QLatin1String(".php")))
            complaints += Run(QStringLiteral("php"), {QStringLiteral("-l"), path});
        else if (file.endsWith(QLatin1String(".xml")))
            complaints += Run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    }
    return complaints;
}

// The tree a component of name n gets: family "1.5", "2.5" or "3".
QStringList ComponentTree(const QString &family, const QString &n, bool model, bool admin, bool adminModel)
{
    // Lists one side of the component below root. The two sides share one layout and differ in two
    // places: the prefix of the entry file in family 1.5 and the .sys.ini of family 3.
    const auto part = [&](const QString &root, bool withModel, bool isAdmin) {
        QStringList files;
        // For the name hello the administrator entry is admin/com_hello/admin.hello.php in family
        // 1.5 and admin/com_hello/hello.php in the other two. The site entry has no prefix in any
        // family.
        files << root + (isAdmin && family == QLatin1String("1.5") ? QStringLiteral("admin.") : QString()) + n + ".php"
              << root + "controller.php" << root + "index.html";
        if (withModel)
            files << root + "models/index.html" << root + "models/" + n + ".php";
        files << root + "views/index.html" << root + "views/" + n + "/index.html"
              << root + "views/" + n + "/view.html.php" << root + "views/" + n + "/tmpl/index.html"
              << root + "views/" + n + "/tmpl/default.php";
        // Only family 3 has language files. Both sides get the .ini, the administrator side the
        // .sys.ini as well.
        if (family == QLatin1String("3")) {
            files << root + "language/index.html" << root + "language/en-GB/index.html"
                  << root + "language/en-GB/en-GB.com_" + n + ".ini";
            if (isAdmin)
                files << root + "language/en-GB/en-GB.com_" + n + ".sys.ini";
        }
        return files;
    };
    QStringList files = part(QStringLiteral("site/com_") + n + "/", model, false);
    // There is one manifest for the whole component and it lies in the site part, even when an
    // administrator part is written.
    files << QStringLiteral("site/com_") + n + "/" + n + ".xml";
    // Without an administrator part adminModel has no effect.
    if (admin)
        files += part(QStringLiteral("admin/com_") + n + "/", adminModel, true);
    // Sorted over both parts together, so that the result can be compared directly with Tree.
    files.sort();
    return files;
}

} // namespace

// Puts both creators behind the real wizard dialog inside the test process. A test gives field
// values to FinishComponent or FinishModule, which build the wizard XML and pass it to Finish;
// that fills the dialog, presses the button and returns the warning, where an empty string means
// the dialog closed. The kit with its application lives for the whole class, while the temporary
// folder and both creators are new for each data row. What the dialog proposed and which files
// were opened is left in m_shown and m_opened.
class tst_KesmicExtensions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init and cleanup around each data row, not just around each test function, so
    // no row sees the files or values of another.
    void init();
    void cleanup();

    void componentChecks_data();
    void componentChecks();
    void componentDefaults_data();
    void componentDefaults();
    void versionPicksGenerator_data();
    void versionPicksGenerator();
    void componentTrees_data();
    void componentTrees();
    void componentTexts();
    void componentValuesThatBreakFiles();
    void componentFailures();
    void moduleChecks_data();
    void moduleChecks();
    void moduleFiles_data();
    void moduleFiles();
    void moduleDefaultAndDate();
    void moduleFailures();

private:
    // The wizard XML in the real dialog: edits typed, check boxes set, Finish pressed.
    // The warning shown, or empty when the dialog closed.
    QString Finish(const std::wstring &xml, TE::SDK::IWizardHandler *handler, const Values &typed, const Checks &checks);
    QString FinishComponent(const Values &typed, const Checks &checks = {});
    QString FinishModule(const Values &typed, const Checks &checks = {});
    Values ComponentValues(const QString &name, const QString &jver) const;

    // Shared by all tests and made before the creators, which hold on to its application through
    // Init; it is released after them in cleanupTestCase.
    std::unique_ptr<CPluginTestKit> m_pKit;
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CKesmicComponentWizard> m_pWizard;
    std::unique_ptr<CKesmicModuleCreator> m_pModules;
    // Cleared only in init, so a second Finish within one test adds its files to those of the
    // first.
    QStringList m_opened;
    // Text of each edit by object name as the dialog opened, before anything was typed. Each
    // Finish overwrites the entries of the edits it finds.
    QMap<QString, QString> m_shown;
};

void tst_KesmicExtensions::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    // The files the creators have the document manager open, in order.
    m_pKit->App()->sigFileOpening.connect([this](const std::wstring &path) { m_opened << Q(path); });
}

void tst_KesmicExtensions::cleanupTestCase()
{
    m_pKit.reset();
}

void tst_KesmicExtensions::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // New creators for each row, so that stored values, a replaced clock or the version of the
    // last run cannot carry over.
    m_pWizard = std::make_unique<CKesmicComponentWizard>();
    m_pWizard->Init(m_pKit->App());
    m_pModules = std::make_unique<CKesmicModuleCreator>();
    m_pModules->Init(m_pKit->App());
    m_opened.clear();
    m_shown.clear();
}

void tst_KesmicExtensions::cleanup()
{
    // The project goes first because its folder may lie inside the temporary folder, which is
    // deleted last. Rows that opened no project pass through here too.
    m_pKit->CloseProject();
    m_pWizard.reset();
    m_pModules.reset();
    m_pDir.reset();
}

QString tst_KesmicExtensions::Finish(const std::wstring &xml, TE::SDK::IWizardHandler *handler, const Values &typed,
                                     const Checks &checks)
{
    CWizardDlg dialog(m_pKit->App(), xml, handler, nullptr);
    dialog.show();
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        // The proposed text has to be noted before setText replaces it, because componentDefaults
        // and moduleDefaultAndDate check the proposals.
        m_shown[edit->objectName()] = edit->text();
        // Edits the caller does not name keep what the wizard XML put there, which is how the
        // tests reach the default values.
        if (typed.contains(edit->objectName()))
            edit->setText(typed.value(edit->objectName()));
    }
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        // Boxes that are not named stay as the wizard sets them. Several tests rely on this to get
        // the models and the helper without asking for them.
        if (checks.contains(box->objectName()))
            box->setChecked(checks.value(box->objectName()));
    }
    QString warning;
    // The answerer stands in for the message box, which would otherwise wait for a user. If more
    // than one message came, the last text would be kept.
    TE::Base::SetMessageBoxAnswerer([&warning](const QString &, const QString &text, int) {
        warning = text;
        return int(QMessageBox::Ok);
    });
    // click() runs the handler before it returns, so the warning, the written files and the
    // dialog's visibility can be read right after it.
    dialog.FinishButton()->click();
    // The answerer holds a reference to the local warning, so it has to be taken out before this
    // method returns.
    TE::Base::SetMessageBoxAnswerer({});
    // A dialog that stays open without a message would look like success to the callers, so it
    // gets a text of its own that no expected warning equals.
    if (dialog.isVisible() && warning.isEmpty())
        warning = QStringLiteral("<stayed open>");
    return warning;
}

QString tst_KesmicExtensions::FinishComponent(const Values &typed, const Checks &checks)
{
    // The default folders go into the wizard XML and come back as the texts of the edits; the
    // typed values then replace those a test names.
    std::wstring user;
    std::wstring admin;
    m_pWizard->DefaultFolders(user, admin);
    return Finish(m_pWizard->BuildWizardXml(user, admin), m_pWizard.get(), typed, checks);
}

QString tst_KesmicExtensions::FinishModule(const Values &typed, const Checks &checks)
{
    // As for the component, the default folder travels through the XML, so a test that leaves
    // loaddir out checks the proposed folder as well.
    return Finish(m_pModules->BuildWizardXml(m_pModules->DefaultFolder()), m_pModules.get(), typed, checks);
}

Values tst_KesmicExtensions::ComponentValues(const QString &name, const QString &jver) const
{
    // Neither folder exists yet; the wizard has to make them. admindir is filled in even where no
    // administrator part is asked for, so its mere presence must not create one.
    return {{QStringLiteral("name"), name},
            {QStringLiteral("loaddir"), m_pDir->filePath(QStringLiteral("site"))},
            {QStringLiteral("admindir"), m_pDir->filePath(QStringLiteral("admin"))},
            {QStringLiteral("jver"), jver}};
}

// --- the component wizard --------------------------------------------------------------

void tst_KesmicExtensions::componentChecks_data()
{
    QTest::addColumn<Values>("typed");
    QTest::addColumn<Checks>("checks");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("stored");   // the name the values hold afterwards

    // Finish gathers all complaints before it shows them, one per line with a closing line break,
    // so two empty fields give one message box.
    QTest::newRow("empty name and folder") << Values{{"name", ""}, {"loaddir", ""}} << Checks{}
                                           << "You must define component name\nYou must define components directory\n"
                                           << "";
    // Two forbidden characters give a single complaint here, while the module creator gives one
    // for each. The name is stored although it was refused, with its first letter already in upper
    // case.
    QTest::newRow("dash and point") << Values{{"name", "my-com.x"}} << Checks{} << "Incorrect component name\n"
                                    << "My-com.x";
    QTest::newRow("admin without folder") << Values{{"name", "ok"}, {"admindir", ""}}
                                          << Checks{{"createadmin", true}} << "You must define admin directory\n"
                                          << "Ok";
    // The counterpart of the row above: an empty administrator folder matters only when
    // createadmin is ticked.
    QTest::newRow("no admin, no folder") << Values{{"name", "ok"}, {"admindir", ""}} << Checks{} << "" << "Ok";
    QTest::newRow("lower case first") << Values{{"name", "hello"}} << Checks{} << "" << "Hello";
    // Letters outside ASCII, digits and the underscore are accepted, and the first letter is
    // raised in Cyrillic as well.
    QTest::newRow("another script") << Values{{"name", QString::fromUtf8("привет_2")}} << Checks{} << ""
                                    << QString::fromUtf8("Привет_2");
}

void tst_KesmicExtensions::componentChecks()
{
    QFETCH(Values, typed);
    QFETCH(Checks, checks);
    QFETCH(QString, warning);
    QFETCH(QString, stored);
    // A valid set of values comes first and the row's fields are laid over it, so each row names
    // only what it changes.
    Values values = ComponentValues(QString(), QStringLiteral("2.5"));
    for (auto it = typed.begin(); it != typed.end(); ++it)
        values[it.key()] = it.value();
    QCOMPARE(FinishComponent(values, checks), warning);
    QCOMPARE(Q(m_pWizard->GetValues().name), stored);
    // Folder and file names use the lower-case form: the stored name Hello belongs to
    // site/com_hello/hello.php.
    const QString site = m_pDir->filePath(QStringLiteral("site/com_")) + stored.toLower();
    // Checks both directions at once: an accepted name leaves a folder and a refused one must
    // leave none.
    QCOMPARE(QFileInfo::exists(site), warning.isEmpty());
    if (warning.isEmpty()) {
        // Inside the code the stored spelling is used, so com_hello/hello.php asks for
        // getInstance('Hello'), and it does so exactly once.
        QCOMPARE(Read(site + QLatin1Char('/') + stored.toLower() + QStringLiteral(".php")).count(
                     "getInstance('" + stored.toUtf8() + "')"),
                 1);
        QCOMPARE(LintTree(m_pDir->path()), QString());
    } else {
        QVERIFY(m_opened.isEmpty());
    }
}

void tst_KesmicExtensions::componentDefaults_data()
{
    QTest::addColumn<QStringList>("folders");   // below the project; none: no project
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("admin");

    QTest::newRow("both") << QStringList{"components", "administrator/components"} << true << true;
    QTest::newRow("site only") << QStringList{"components"} << true << false;
    // The word none is a marker for componentDefaults and not a folder: no project is opened for
    // this row, and both proposals have to stay empty.
    QTest::newRow("no project") << QStringList{"none"} << false << false;
}

void tst_KesmicExtensions::componentDefaults()
{
    QFETCH(QStringList, folders);
    QFETCH(bool, user);
    QFETCH(bool, admin);
    // A folder name the wizard XML would misread reaches the edits intact.
    const QString project = m_pDir->filePath(QStringLiteral("a'b&c<d/site"));
    if (folders != QStringList{QStringLiteral("none")}) {
        for (const QString &folder : folders)
            QVERIFY(QDir().mkpath(project + QLatin1Char('/') + folder));
        QVERIFY(m_pKit->OpenProject(project));
    }
    // The name is left empty on purpose. Finish is then refused and writes nothing, but the dialog
    // has been opened and its proposals are in m_shown. With a components folder the name is the
    // only complaint; without one the directory line follows it. A missing administrator folder
    // gives none, because createadmin is off.
    QCOMPARE(FinishComponent({{QStringLiteral("name"), QString()}}), QStringLiteral("You must define component name\n")
                                                                      + (user ? QString() : QStringLiteral("You must define components directory\n")));
    QCOMPARE(m_shown.value(QStringLiteral("loaddir")), user ? project + QStringLiteral("/components") : QString());
    QCOMPARE(m_shown.value(QStringLiteral("admindir")),
             admin ? project + QStringLiteral("/administrator/components") : QString());
    QCOMPARE(m_shown.value(QStringLiteral("jver")), QStringLiteral("3.6.5"));
    QCOMPARE(m_shown.value(QStringLiteral("package")), QStringLiteral("Author"));
    // The dialog's own reader may be more lenient than an XML parser, so the same XML is built
    // again and given to xmllint. The project path contains a quote, an ampersand and an angle
    // bracket, which must all arrive escaped.
    std::wstring userFolder;
    std::wstring adminFolder;
    m_pWizard->DefaultFolders(userFolder, adminFolder);
    const QString xmlFile = m_pDir->filePath(QStringLiteral("wizard.xml"));
    QVERIFY(writeAll(xmlFile, Q(m_pWizard->BuildWizardXml(userFolder, adminFolder)).toUtf8()));
    QCOMPARE(Run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xmlFile}), QString());
}

void tst_KesmicExtensions::versionPicksGenerator_data()
{
    QTest::addColumn<QString>("jver");
    QTest::addColumn<bool>("three");

    QTest::newRow("3.6.5") << "3.6.5" << true;
    // A bare 3 does not pick the version-3 generator, and neither does 4; componentTrees expects
    // the 2.5 layout for 3.
    QTest::newRow("3") << "3" << false;
    QTest::newRow("2.5") << "2.5" << false;
    QTest::newRow("4") << "4" << false;
}

void tst_KesmicExtensions::versionPicksGenerator()
{
    QFETCH(QString, jver);
    QFETCH(bool, three);
    QCOMPARE(FinishComponent(ComponentValues(QStringLiteral("pick"), jver)), QString());
    QCOMPARE(m_pWizard->LastRunWasVersion3(), three);
    // The language folder exists only in the version-3 layout, so it confirms on disk what
    // LastRunWasVersion3 reports.
    QCOMPARE(QFileInfo::exists(m_pDir->filePath(QStringLiteral("site/com_pick/language"))), three);
}

void tst_KesmicExtensions::componentTrees_data()
{
    QTest::addColumn<QString>("jver");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("model");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("adminModel");

    // Pairs a typed version with the layout it has to give. The longer 1.5.26 counts as 1.5, and
    // an empty version falls back to 2.5.
    const struct
    {
        const char *jver;
        const char *family;
    } versions[] = {{"3.6.5", "3"}, {"3", "2.5"}, {"1.5.26", "1.5"}, {"2.5", "2.5"}, {"", "2.5"}};
    for (const auto &version : versions) {
        QTest::addRow("%s all", version.jver) << version.jver << version.family << true << true << true;
        // Asks for an administrator model without an administrator part, which must add nothing to
        // the tree.
        QTest::addRow("%s none", version.jver) << version.jver << version.family << false << false << true;
        QTest::addRow("%s admin without models", version.jver) << version.jver << version.family << false << true
                                                               << false;
    }
}

void tst_KesmicExtensions::componentTrees()
{
    QFETCH(QString, jver);
    QFETCH(QString, family);
    QFETCH(bool, model);
    QFETCH(bool, admin);
    QFETCH(bool, adminModel);
    QCOMPARE(FinishComponent(ComponentValues(QStringLiteral("hello"), jver),
                             {{QStringLiteral("needmodel"), model},
                              {QStringLiteral("createadmin"), admin},
                              {QStringLiteral("needadminmodel"), adminModel}}),
             QString());
    // The comparison starts at the temporary folder itself, so it covers both parts and also
    // catches a file written outside them.
    QCOMPARE(Tree(m_pDir->path()), ComponentTree(family, QStringLiteral("hello"), model, admin, adminModel));
    QCOMPARE(LintTree(m_pDir->path()), QString());

    // Opened: the PHP files in the order written, the manifest last.
    const QString site = m_pDir->filePath(QStringLiteral("site/com_hello/"));
    QVERIFY(!m_opened.isEmpty());
    QCOMPARE(m_opened.last(), site + QStringLiteral("hello.xml"));
    QCOMPARE(m_opened.first(), site + QStringLiteral("hello.php"));
    // Files such as index.html and the .ini files are written but must not be opened.
    for (const QString &path : m_opened)
        QVERIFY2(path.endsWith(QLatin1String(".php")) || path == m_opened.last(), qPrintable(path));
    // The site part opens four PHP files and the manifest. With everything ticked this gives 5 + 1
    // + 4 + 1 = 11; with the administrator part but no models it is 5 + 0 + 4 + 0 = 9.
    QCOMPARE(m_opened.size(), 5 + (model ? 1 : 0) + (admin ? 4 + (adminModel ? 1 : 0) : 0));
    if (!model && !admin)
        QCOMPARE(m_opened, (QStringList{site + "hello.php", site + "controller.php", site + "views/hello/view.html.php",
                                        site + "views/hello/tmpl/default.php", site + "hello.xml"}));

    const QByteArray manifest = Read(site + QStringLiteral("hello.xml"));
    QCOMPARE(manifest.contains("<administration>"), admin);
    // What the manifest lists is there; the 1.5 form names every file of the part.
    QDomDocument document;
    // The manifest is parsed here rather than searched as text, because each entry has to be
    // matched with a file in the folder its part stands for.
    QVERIFY(document.setContent(manifest));
    const QDomNodeList parts = document.elementsByTagName(QStringLiteral("files"));
    QCOMPARE(parts.size(), admin ? 2 : 1);
    for (int i = 0; i < parts.size(); ++i) {
        const QDomElement part = parts.at(i).toElement();
        // The folder attribute tells the parts apart and decides which of the two written folders
        // the entries are looked up in.
        const bool adminPart = part.attribute(QStringLiteral("folder")) == QLatin1String("admin");
        const QString root = m_pDir->filePath(adminPart ? QStringLiteral("admin/com_hello") : QStringLiteral("site/com_hello"));
        QStringList listed;
        for (QDomElement entry = part.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
            // Holds for both kinds of entry, a single file or a whole folder. A listed name
            // without a file behind it would be an entry that cannot be installed.
            QVERIFY2(QFileInfo::exists(root + QLatin1Char('/') + entry.text()), qPrintable(entry.text()));
            if (entry.tagName() == QLatin1String("filename"))
                listed << entry.text();
            else
                QCOMPARE(entry.tagName(), QStringLiteral("folder"));
        }
        if (family == QLatin1String("1.5")) {
            QStringList files = Tree(root);
            // The manifest does not list itself. In the administrator folder there is no such file
            // and the call changes nothing.
            files.removeAll(QStringLiteral("hello.xml"));
            // Manifest order is not alphabetical, while Tree returns its names sorted.
            listed.sort();
            QCOMPARE(listed, files);
        }
    }
    // Models appear as a folder entry in the newer forms and as single files in 1.5. The search
    // covers the whole manifest, so a model in either part is enough, but an administrator model
    // counts only if that part is written.
    QCOMPARE(manifest.contains("<folder>models</folder>") || manifest.contains("<filename>models/hello.php"),
             model || (admin && adminModel));
    if (admin)
        QVERIFY(manifest.contains(family == QLatin1String("1.5") ? "\t\t<files folder=\"admin\">\n\t\t\t<filename>admin.hello.php"
                                                                 : "\t\t<files folder=\"admin\">\n\t\t\t<filename>hello.php"));
    // A second run over the same folders replaces every file without asking.
    QVERIFY(writeAll(site + QStringLiteral("controller.php"), "changed"));
    QCOMPARE(FinishComponent(ComponentValues(QStringLiteral("hello"), jver),
                             {{QStringLiteral("needmodel"), model},
                              {QStringLiteral("createadmin"), admin},
                              {QStringLiteral("needadminmodel"), adminModel}}),
             QString());
    QVERIFY(Read(site + QStringLiteral("controller.php")).startsWith("<?php\n/**\n"));
}

void tst_KesmicExtensions::componentTexts()
{
    // The test writes the component twice into the same folders, first as 2.5 and then as 3.6.5,
    // so the checks up to the second Finish belong to 2.5 and those after it to version 3.
    Values values = ComponentValues(QStringLiteral("hello"), QStringLiteral("2.5"));
    values[QStringLiteral("author")] = QStringLiteral("A & B");
    QCOMPARE(FinishComponent(values, {{QStringLiteral("createadmin"), true}}), QString());
    const QString site = m_pDir->filePath(QStringLiteral("site/com_hello/"));
    QVERIFY(Read(site + "hello.php").contains("$controller = JController::getInstance('Hello');\n"));
    QVERIFY(Read(site + "models/hello.php").contains("class HelloModelHello extends JModelItem\n"));
    QVERIFY(Read(site + "views/hello/view.html.php").contains("class HelloViewHello extends JView\n"));
    // In a PHP comment the ampersand stays as typed; the manifest below has it as &amp;.
    QVERIFY(Read(site + "controller.php").contains("\n* @author A & B\n"));
    // Compared byte for byte, so tabs, the order of elements and the missing line break at the end
    // all count. Fields that were not filled in stay as empty elements, and the administrator part
    // is indented one level deeper.
    QCOMPARE(Read(site + "hello.xml"),
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<extension type=\"component\" version=\"2.5\" method=\"upgrade\" >\n"
                        "\t<name>Hello</name>\n\t<author>A &amp; B</author>\n\t<creationDate></creationDate>\n"
                        "\t<copyright></copyright>\n\t<license></license>\n\t<authorEmail></authorEmail>\n"
                        "\t<authorUrl></authorUrl>\n\t<version>1.0</version>\n\t<description></description>\n"
                        "\t<files folder=\"site\">\n\t\t<filename>hello.php</filename>\n"
                        "\t\t<filename>controller.php</filename>\n\t\t<filename>index.html</filename>\n"
                        "\t\t<folder>views</folder>\n\t\t<folder>models</folder>\n\t</files>\n"
                        "\t<administration>\n\t\t<menu>Hello</menu>\n\t\t<files folder=\"admin\">\n"
                        "\t\t\t<filename>hello.php</filename>\n\t\t\t<filename>controller.php</filename>\n"
                        "\t\t\t<filename>index.html</filename>\n\t\t\t<folder>views</folder>\n"
                        "\t\t\t<folder>models</folder>\n\t\t</files>\n\t</administration>\n</extension>"));
    // The package was not typed and shows the default Author. Empty values keep their tag with a
    // blank after it, so the header has the same lines whatever was filled in.
    QCOMPARE(Read(site + "controller.php"),
             QByteArray("<?php\n/**\n* @package Author\n* @author A & B\n* @website \n* @email \n* @copyright \n"
                        "* @license \n**/\n\n// no direct access\ndefined('_JEXEC') or die('Restricted access');\n\n"
                        "jimport('kesmic.application.component.controller');\n\nclass HelloController extends JController\n"
                        "{\n\tfunction display()\n\t{\n\t\tparent::display();\n\t}\n}\n\n?>"));
    QCOMPARE(Read(m_pDir->filePath(QStringLiteral("site/com_hello/index.html"))),
             QByteArray("<html><body bgcolor=\"#FFFFFF\"></body></html>"));

    // The version-3 administrator view with its toolbar; the key keeps the stored case.
    values[QStringLiteral("jver")] = QStringLiteral("3.6.5");
    QCOMPARE(FinishComponent(values, {{QStringLiteral("createadmin"), true}}), QString());
    const QByteArray view = Read(m_pDir->filePath(QStringLiteral("admin/com_hello/views/hello/view.html.php")));
    QVERIFY(view.contains("\t\t$this->addToolBar()\n\n;"));
    QVERIFY(view.contains("JToolBarHelper::title(JText::_('COM_Hello_TOOLBAR'));"));
    // The toolbar belongs to the administrator view alone; the site view is written in the same
    // run and must not have it.
    QVERIFY(!Read(site + "views/hello/view.html.php").contains("addToolBar"));
    QVERIFY(Read(site + "models/hello.php").contains("\t\t\t$this->msg = 'Hello';\n"));
    // The administrator model of version 3 has a base class of its own, JModelList, although its
    // class name equals that of the site model.
    QVERIFY(Read(m_pDir->filePath(QStringLiteral("admin/com_hello/models/hello.php")))
                .contains("class HelloModelHello extends JModelList\n"));
    // Lints the tree as the second run left it, with both parts in their version-3 form.
    QCOMPARE(LintTree(m_pDir->path()), QString());
}

void tst_KesmicExtensions::componentValuesThatBreakFiles()
{
    // A value that would close the header comment, one with a line break, a version
    // that would break the manifest's attribute.
    Values values = ComponentValues(QStringLiteral("hello"), QStringLiteral("1'<\""));
    values[QStringLiteral("author")] = QStringLiteral("*/ echo 1; /*");
    values[QStringLiteral("license")] = QStringLiteral("GPL */\n<?php echo 2;");
    values[QStringLiteral("description")] = QStringLiteral("</description><x>");
    // None of these values is a reason to refuse: Finish has to accept them and make them harmless
    // while writing.
    QCOMPARE(FinishComponent(values, {{QStringLiteral("createadmin"), true}}), QString());
    QCOMPARE(LintTree(m_pDir->path()), QString());
    const QString site = m_pDir->filePath(QStringLiteral("site/com_hello/"));
    const QByteArray entry = Read(site + "hello.php");
    // A blank is put between the star and the slash, so the typed text can no longer end the
    // comment. The opening sign at the end does no harm inside a comment and stays.
    QVERIFY(entry.contains("\n* @author * / echo 1; /*\n"));
    QVERIFY(entry.contains("\n* @license GPL * / <?php echo 2;\n**/\n"));
    // Only the entry's own code runs: php prints nothing of the values.
    const QString stub = m_pDir->filePath(QStringLiteral("run.php"));
    // The stub takes the generated file up to the line about direct access, which is the header
    // comment alone, since the code after it needs classes that are not loaded here. The leading
    // ?> makes eval start outside PHP code, so the file's own opening tag is read as such. It
    // prints the length of whatever the header put out.
    QVERIFY(writeAll(stub, "<?php define('_JEXEC', 1); $text = file_get_contents($argv[1]);"
                           " $code = substr($text, 0, strpos($text, \"// no direct access\"));"
                           " ob_start(); eval('?>' . $code); echo strlen(ob_get_clean());"));
    QProcess php;
    // The generated file is passed as the first argument, which the stub reads as $argv[1].
    php.start(QStringLiteral("php"), {stub, site + "hello.php"});
    QVERIFY(php.waitForFinished(60000));
    // A length of 0 means that neither echo from the typed values was run and that no text fell
    // out of the comment.
    QCOMPARE(php.readAllStandardOutput(), QByteArray("0"));
    const QByteArray manifest = Read(site + "hello.xml");
    // In the attribute all three characters are escaped: 1'<" becomes 1&apos;&lt;&quot;.
    QVERIFY(manifest.contains("version=\"1&apos;&lt;&quot;\""));
    QVERIFY(manifest.contains("<description>&lt;/description&gt;&lt;x&gt;</description>"));
}

void tst_KesmicExtensions::componentFailures()
{
    // The site folder cannot be made (a file stands in its way): the Part's message.
    QVERIFY(writeAll(m_pDir->filePath(QStringLiteral("file")), "x"));
    Values values = ComponentValues(QStringLiteral("hello"), QStringLiteral("2.5"));
    // The components folder named here is an ordinary file, so com_hello cannot be made below it.
    // For the site folder the message carries no path, unlike in the two cases that follow.
    values[QStringLiteral("loaddir")] = m_pDir->filePath(QStringLiteral("file"));
    QCOMPARE(FinishComponent(values), QStringLiteral("Cannot create module because error:\nInvalid path"));
    QVERIFY(m_opened.isEmpty());

    // The administrator folder cannot be made: the run ends with its path, nothing opens.
    values = ComponentValues(QStringLiteral("hello"), QStringLiteral("3.6.5"));
    values[QStringLiteral("admindir")] = m_pDir->filePath(QStringLiteral("file"));
    QCOMPARE(FinishComponent(values, {{QStringLiteral("createadmin"), true}}),
             QStringLiteral("Cannot create module because error:\nInvalid path: ") + m_pDir->filePath("file/com_hello"));
    // The site folder was usable in this run, so an empty list shows that files are opened only
    // once the whole run has succeeded.
    QVERIFY(m_opened.isEmpty());

    // A file that cannot be written (a folder holds its name).
    QVERIFY(QDir(m_pDir->filePath(QStringLiteral("site"))).removeRecursively());
    QVERIFY(QDir().mkpath(m_pDir->filePath(QStringLiteral("site/com_hello/controller.php"))));
    values = ComponentValues(QStringLiteral("hello"), QStringLiteral("2.5"));
    // The message names the very file that could not be written, not just the folder.
    QCOMPARE(FinishComponent(values), QStringLiteral("Cannot create module because error:\nInvalid path: ")
                                          + m_pDir->filePath("site/com_hello/controller.php"));
    QVERIFY(m_opened.isEmpty());
}

// --- the module creator ----------------------------------------------------------------

void tst_KesmicExtensions::moduleChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("warning");

    QTest::newRow("empty") << "" << "" << "You must define module name\nYou must define modules directory\n";
    QTest::newRow("one blank") << "my mod" << "m" << "Incorrect module name\n";
    // One complaint for each forbidden character: the two dashes in a-b-c give the same line
    // twice. The component wizard reports such a name once.
    QTest::newRow("two dashes") << "a-b-c" << "m" << "Incorrect module name\nIncorrect module name\n";
    // Complaints about the name come before the one about the folder, and both are in the same
    // message.
    QTest::newRow("bad name, no folder") << "a.b" << "" << "Incorrect module name\nYou must define modules directory\n";
    QTest::newRow("another script") << QString::fromUtf8("меню_1") << "m" << "";
}

void tst_KesmicExtensions::moduleChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, warning);
    QCOMPARE(FinishModule({{QStringLiteral("modulename"), name},
                           {QStringLiteral("loaddir"), folder.isEmpty() ? QString() : m_pDir->filePath(folder)}}),
             warning);
    // The folder m is made by the creator itself, so it may exist only after an accepted Finish.
    QCOMPARE(QFileInfo::exists(m_pDir->filePath(QStringLiteral("m"))), warning.isEmpty());
}

void tst_KesmicExtensions::moduleFiles_data()
{
    QTest::addColumn<QString>("jver");
    QTest::addColumn<bool>("helper");
    QTest::addColumn<bool>("tmpl");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QByteArray>("files");   // the manifest's <files> element

    // Each variant starts its file list this way; what follows depends on the version and on the
    // two check boxes.
    const QByteArray head = "\t<files>\n\t\t<filename module=\"mod_menu\">mod_menu.php</filename>\n"
                            "\t\t<filename>index.html</filename>\n";
    // The 1.5 form names the two layout files one by one and closes with install. The newer form
    // in the next row names the tmpl folder and closes with extension.
    QTest::newRow("1.5 both") << "1.5" << true << true
                              << QStringList{"helper.php", "index.html", "mod_menu.php", "mod_menu.xml",
                                             "tmpl/default.php", "tmpl/index.html"}
                              << head + "\t\t<filename>helper.php</filename>\n"
                                        "\t\t<filename>tmpl/index.html</filename>\n"
                                        "\t\t<filename>tmpl/default.php</filename>\n\t</files>\n</install>";
    QTest::newRow("3.6.5 both") << "3.6.5" << true << true
                                << QStringList{"helper.php", "index.html", "mod_menu.php", "mod_menu.xml",
                                               "tmpl/default.php", "tmpl/index.html"}
                                << head + "\t\t<filename>helper.php</filename>\n"
                                          "\t\t<folder>tmpl</folder>\n\t</files>\n</extension>";
    QTest::newRow("no helper") << "3.6.5" << false << true
                               << QStringList{"index.html", "mod_menu.php", "mod_menu.xml", "tmpl/default.php",
                                              "tmpl/index.html"}
                               << head + "\t\t<folder>tmpl</folder>\n\t</files>\n</extension>";
    QTest::newRow("no layout") << "1.5.26" << true << false
                               << QStringList{"helper.php", "index.html", "mod_menu.php", "mod_menu.xml"}
                               << head + "\t\t<filename>helper.php</filename>\n\t</files>\n</install>";
    // Version 4 gets the newer manifest form, and without helper and layout the list ends after
    // index.html.
    QTest::newRow("neither") << "4" << false << false << QStringList{"index.html", "mod_menu.php", "mod_menu.xml"}
                             << head + "\t</files>\n</extension>";
}

void tst_KesmicExtensions::moduleFiles()
{
    QFETCH(QString, jver);
    QFETCH(bool, helper);
    QFETCH(bool, tmpl);
    QFETCH(QStringList, tree);
    QFETCH(QByteArray, files);
    // The name is typed with a capital letter: folder and files become mod_menu, while the
    // manifest and the helper class keep Menu. The author holds a character that matters to XML
    // and a sequence that matters to PHP.
    QCOMPARE(FinishModule({{QStringLiteral("modulename"), QStringLiteral("Menu")},
                           {QStringLiteral("loaddir"), m_pDir->path()},
                           {QStringLiteral("jver"), jver},
                           {QStringLiteral("author"), QStringLiteral("A & B */ x")}},
                          {{QStringLiteral("needhelper"), helper}, {QStringLiteral("needtmpl"), tmpl}}),
             QString());
    const QString folder = m_pDir->filePath(QStringLiteral("mod_menu"));
    QCOMPARE(Tree(folder), tree);
    QCOMPARE(LintTree(folder), QString());
    const QByteArray manifest = Read(folder + QStringLiteral("/mod_menu.xml"));
    // Comparing the end of the manifest fixes the whole file list, its order and the closing root
    // element, without repeating the header in each row.
    QVERIFY2(manifest.endsWith(files), manifest.constData());
    QVERIFY(manifest.contains(jver.startsWith(QLatin1String("1.5"))
                                  ? "<install type=\"module\" version=\"" + jver.toUtf8() + "\">\n"
                                  : "<extension type=\"module\" version=\"" + jver.toUtf8()
                                        + "\" client=\"site\" method=\"upgrade\">\n"));
    QVERIFY(manifest.contains("\t<name>Menu</name>\n\t<author>A &amp; B */ x</author>\n"));
    const QByteArray entry = Read(folder + QStringLiteral("/mod_menu.php"));
    QVERIFY(entry.contains("\n* @author A & B * / x\n"));
    QCOMPARE(entry.contains("require_once(dirname(__FILE__).DS.'helper.php');\n"), helper);
    // The layout call is written whether or not a layout was asked for, so this line does not
    // depend on tmpl.
    QVERIFY(entry.endsWith("\nrequire(JModuleHelper::getLayoutPath('mod_menu'));\n"));
    if (helper)
        QVERIFY(Read(folder + QStringLiteral("/helper.php")).endsWith("class modMenuHelper\n{\n\n}"));
    // Files are opened in the order entry, helper, layout, manifest. The index.html files are
    // written but not opened.
    QStringList opened{folder + QStringLiteral("/mod_menu.php")};
    if (helper)
        opened << folder + QStringLiteral("/helper.php");
    if (tmpl)
        opened << folder + QStringLiteral("/tmpl/default.php");
    opened << folder + QStringLiteral("/mod_menu.xml");
    QCOMPARE(m_opened, opened);
}

void tst_KesmicExtensions::moduleDefaultAndDate()
{
    // Months count from 1 as in QDate. Numbers on either side of the range, here 0 and 13, give an
    // empty text instead of a wrong month.
    QCOMPARE(MonthName(0), std::wstring());
    QCOMPARE(MonthName(1), std::wstring(L"January"));
    QCOMPARE(MonthName(13), std::wstring());
    // With a project open the folder is its "modules" even before it exists.
    const QString project = m_pDir->filePath(QStringLiteral("site"));
    // Only the site folder is made, so the modules folder below it has to come from the creator.
    QVERIFY(QDir().mkpath(project));
    QVERIFY(m_pKit->OpenProject(project));
    // A fixed clock makes the creation date predictable. It has to be set before Finish, which
    // writes the date, and it goes with this creator at the end of the test.
    m_pModules->SetClock([] { return QDate(2026, 12, 20); });
    // The folder is not typed, so this run works in the proposed one, which m_shown is checked for
    // next.
    QCOMPARE(FinishModule({{QStringLiteral("modulename"), QStringLiteral("Menu")}}), QString());
    QCOMPARE(m_shown.value(QStringLiteral("loaddir")), project + QStringLiteral("/modules"));
    QCOMPARE(m_shown.value(QStringLiteral("jver")), QStringLiteral("3.6.5"));
    QVERIFY(Read(project + QStringLiteral("/modules/mod_menu/mod_menu.xml"))
                .contains("\t<creationDate>December 2026</creationDate>\n"));
    // Another month over the same module shows that the date is read anew for each run and that
    // the old manifest is replaced.
    m_pModules->SetClock([] { return QDate(2025, 3, 1); });
    QCOMPARE(FinishModule({{QStringLiteral("modulename"), QStringLiteral("Menu")}}), QString());
    QVERIFY(Read(project + QStringLiteral("/modules/mod_menu/mod_menu.xml"))
                .contains("\t<creationDate>March 2025</creationDate>\n"));
}

void tst_KesmicExtensions::moduleFailures()
{
    // The module folder cannot be made.
    QVERIFY(writeAll(m_pDir->filePath(QStringLiteral("file")), "x"));
    QCOMPARE(FinishModule({{QStringLiteral("modulename"), QStringLiteral("Menu")},
                           {QStringLiteral("loaddir"), m_pDir->filePath(QStringLiteral("file"))}}),
             QStringLiteral("Cannot create module because error:\nInvalid path\n"));
    // A file that cannot be written: its path, nothing opened.
    const QString folder = m_pDir->filePath(QStringLiteral("mod_menu"));
    // A folder with the helper's name blocks the write. The helper box is left alone, so this also
    // relies on its being ticked at the start.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/helper.php")));
    QCOMPARE(FinishModule({{QStringLiteral("modulename"), QStringLiteral("Menu")},
                           {QStringLiteral("loaddir"), m_pDir->path()}}),
             QStringLiteral("Cannot create module because error:\nInvalid path: ") + folder + QStringLiteral("/helper.php\n"));
    QVERIFY(m_opened.isEmpty());
    // The manifest is written after the helper, so a run that stops at the helper must not leave
    // one behind.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/mod_menu.xml")));
}

TESSEL_PLUGIN_KIT_MAIN(tst_KesmicExtensions)
#include "tst_kesmicextensions.moc"
