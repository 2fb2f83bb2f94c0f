// The Vantor plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its Plugins Manager rows, the libraries and parked help
// handlers it registers, the version restored from the settings, the switch when a site
// of another version opens (step by step, from the lifecycle log), a project that is
// no site, closing and shutting down, the Plugins Manager's switch, and its file type.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/App/PluginsActivateDialog.h"
#include "App/App/ResourceManager.h"
#include "App/Document/TesselDoc.h"
#include "App/MainFrame/AppLookManager.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The order is that of the plug-in's activate handlers, so an index here is also an index into
// GetActivateHandlers(): 0 is version 6, 3 is version 9. These are the names used for the
// libraries and the stored setting. The rows show them with a space, as "Vantor 7".
const QStringList kVersions{QStringLiteral("Vantor6"),
                            QStringLiteral("Vantor7"),
                            QStringLiteral("Vantor8"),
                            QStringLiteral("Vantor9")};

QStringList HandlerNames(const std::vector<TE::DynHelp::GuidepostHandlerPtr> &handlers)
{
    return HelpHandlerNames(handlers, QStringLiteral("CVantor"));
}

} // namespace

// All tests share one kit and one loaded plug-in, and Qt Test runs them in the order declared.
// rowsLibrariesAndParkedHandlers has to stay first, because it checks the state of a first start.
// Each test that turns a version on ends with none on, and the next one counts on that.
class tst_VantorSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rowsLibrariesAndParkedHandlers();
    void storedVersionRestored_data();
    void storedVersionRestored();
    void siteOfAnotherVersionSwitchesStepByStep();
    void projectThatIsNoSiteKeepsTheVersion();
    void closingThenShuttingDownStoresNothing();
    void pluginsManagerLeavesOneVersion();
    void moduleFilesArePhp();
    void userStyleIconReplacesThePlugins();

private:
    // Looked up by name on each call. initTestCase checks once that it is found, and the tests
    // then use the result unchecked.
    TE::SDK::IPlugin *Plugin() const { return m_pKit->Plugins()->GetPlugin(L"Vantor Plugin"); }
    // The versions whose library is on, whose help handler is active, whose row is
    // active: one list each.
    QStringList LibrariesOn() const;
    QStringList ActiveHelp() const
    {
        return HandlerNames(m_pKit->HelpManager()->GetActiveHandlers());
    }
    QStringList ActiveRows() const;
    // The state is that of one version, or of none for an empty name.
    void VerifyOnly(const QString &version);
    // The switching steps logged since the last call.
    QStringList Steps();
    QString MakeSite(const QString &name, const QString &description, const QByteArray &content);
    void SetStored(const QString &value);
    QString Stored() const;

    std::unique_ptr<CPluginTestKit> m_pKit;
    // Lent to the application by plain pointer, so cleanupTestCase has to clear that pointer
    // before this object goes.
    CResourceManager m_resources;
    QTemporaryDir m_traceDir;
    QString m_traceFile;
    // How many of the plug-in's log lines Steps() has already handed out.
    int m_nSeenSteps = 0;
};

void tst_VantorSwitch::initTestCase()
{
    QVERIFY(m_traceDir.isValid());
    m_traceFile = m_traceDir.path() + QStringLiteral("/trace.txt");
    // Set before the kit is made and the plug-in loaded, so the variable is in place before
    // anything can be logged.
    qputenv("TESSEL_TRACE_FILE", m_traceFile.toLocal8Bit());
    // The tests open projects and ask the help manager for its handlers, so both parts are
    // requested.
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    // The program's icon registry, there when the plug-in is attached.
    static_cast<CPluginKitApp *>(qApp)->m_pResources = &m_resources;
    // With TESSEL_BIN_DIR unset the path becomes /Plugins/libVantor.so, and the check below fails
    // with that path in its message.
    const QString library
        = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libVantor.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
}

void tst_VantorSwitch::cleanupTestCase()
{
    // The kit goes first and the icon registry is detached after it, the reverse of the set-up, so
    // the registry is still there while the plug-in is being taken down.
    m_pKit.reset();
    static_cast<CPluginKitApp *>(qApp)->m_pResources = nullptr;
}

void tst_VantorSwitch::init()
{
    // Qt Test calls init before each test function and each data row. Reading the steps and
    // dropping them means a test sees only those it causes itself.
    Steps();
}

QStringList tst_VantorSwitch::LibrariesOn() const
{
    // Asks the parser's library manager about each known version, so the result is in the order of
    // kVersions whatever the order of switching was.
    QStringList on;
    for (const QString &version : kVersions) {
        if (m_pKit->Parser()->GetACLibraries()->IsActive(version.toStdWString()))
            on << version;
    }
    return on;
}

QStringList tst_VantorSwitch::ActiveRows() const
{
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        if (handler->IsActive())
            rows << QString::fromStdWString(handler->GetName());
    }
    return rows;
}

// Checks library, help handler and row together, since a switch has to move all three. "Vantor7"
// stands for library "Vantor7", handler "CVantor7DynHelpHandler" and row "Vantor 7". A failing
// QCOMPARE returns only from this function: the test is marked failed, but the caller runs on.
void tst_VantorSwitch::VerifyOnly(const QString &version)
{
    if (version.isEmpty()) {
        QCOMPARE(LibrariesOn(), QStringList());
        QCOMPARE(ActiveHelp(), QStringList());
        QCOMPARE(ActiveRows(), QStringList());
        return;
    }
    QCOMPARE(LibrariesOn(), QStringList{version});
    QCOMPARE(ActiveHelp(), QStringList{QStringLiteral("C%1DynHelpHandler").arg(version)});
    // "Vantor" has six letters, so inserting at 6 puts the space before the digit. insert()
    // changes the string in place, hence the copy.
    QCOMPARE(ActiveRows(), QStringList{QString(version).insert(6, QLatin1Char(' '))});
}

// Reads the whole log anew each time, keeps the lines of this plug-in and returns those beyond the
// count already seen. Each call uses up what it returns, so tests also call it just to discard
// steps. A log that cannot be opened counts as having no lines.
QStringList tst_VantorSwitch::Steps()
{
    QFile file(m_traceFile);
    QStringList lines;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            // The prefix is eight characters long, so "Vantor: library Vantor7 on" becomes
            // "library Vantor7 on".
            if (line.startsWith(QLatin1String("Vantor: ")))
                lines << line.mid(8);
        }
    }
    // With 2 lines seen and 6 in the file this gives the last 4. With nothing new it gives an
    // empty list.
    const QStringList fresh = lines.mid(m_nSeenSteps);
    m_nSeenSteps = lines.size();
    return fresh;
}

// Writes a project folder with an index.php and, unless the description path is empty, one
// description file with the given content. Returns the folder without a trailing slash.
QString tst_VantorSwitch::MakeSite(const QString &name,
                                   const QString &description,
                                   const QByteArray &content)
{
    const QString site = m_pKit->WorkDir() + QLatin1Char('/') + name;
    writeAll(site + QStringLiteral("/index.php"), "<?php\n");
    if (!description.isEmpty())
        writeAll(site + QLatin1Char('/') + description, content);
    return site;
}

void tst_VantorSwitch::SetStored(const QString &value)
{
    // The section and key that LoadState() reads and SavePluginStates() writes, so a test can
    // stand in for an earlier run of the program.
    m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", L"Vantor", value.toStdWString());
}

QString tst_VantorSwitch::Stored() const
{
    return QString::fromStdWString(
        m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", L"Vantor"));
}

void tst_VantorSwitch::rowsLibrariesAndParkedHandlers()
{
    TE::SDK::IPlugin *plugin = Plugin();
    QCOMPARE(QString::fromStdWString(plugin->GetClassName()), QStringLiteral("CVantorComponent"));
    QVERIFY(!plugin->GetIcon().isNull());
    QStringList names;
    for (TE::SDK::IPluginActivateHandler *handler : plugin->GetActivateHandlers()) {
        names << QString::fromStdWString(handler->GetName());
        QVERIFY(!handler->GetIcon().isNull());
    }
    QCOMPARE(names,
             (QStringList{QStringLiteral("Vantor 6"),
                          QStringLiteral("Vantor 7"),
                          QStringLiteral("Vantor 8"),
                          QStringLiteral("Vantor 9")}));
    // Index 1 is version 7. The text is compared character by character, spaces included.
    QCOMPARE(
        QString::fromStdWString(plugin->GetActivateHandlers().at(1)->GetDescription()),
        QStringLiteral(
            "Autocomplete and tooltips for Vantor7 module's hooks, forms and function theme; "
            "Vantor7 "
            "search for menu path and menu function; help on  API and hooks; powerfull wizard;"));
    // The first start stores nothing: no version is on, the handlers are parked in the
    // order 9, 8, 7, 6.
    VerifyOnly(QString());
    QCOMPARE(HandlerNames(m_pKit->HelpManager()->GetParkedHandlers()),
             (QStringList{QStringLiteral("CVantor9DynHelpHandler"),
                          QStringLiteral("CVantor8DynHelpHandler"),
                          QStringLiteral("CVantor7DynHelpHandler"),
                          QStringLiteral("CVantor6DynHelpHandler")}));
}

void tst_VantorSwitch::storedVersionRestored_data()
{
    // "active" is the version expected after loading, empty for none. Only the exact library name
    // is restored: another case or the row's spelling with a space counts as no version.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("active");
    QTest::newRow("Vantor7") << QStringLiteral("Vantor7") << QStringLiteral("Vantor7");
    QTest::newRow("Vantor9") << QStringLiteral("Vantor9") << QStringLiteral("Vantor9");
    QTest::newRow("lower case") << QStringLiteral("vantor7") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("the row's name") << QStringLiteral("Vantor 7") << QString();
    QTest::newRow("no such version") << QStringLiteral("Vantor5") << QString();
}

void tst_VantorSwitch::storedVersionRestored()
{
    QFETCH(QString, stored);
    QFETCH(QString, active);
    // Another version is on before: whatever is stored, it goes off.
    Plugin()->GetActivateHandlers().at(0)->Activate(true);
    // Makes sure version 6 really is on. Without it, the rows that expect no version would pass
    // even if LoadState() did nothing.
    VerifyOnly(QStringLiteral("Vantor6"));
    SetStored(stored);
    Plugin()->LoadState();
    VerifyOnly(active);
    // The index of the name picks the handler: "Vantor9" is at 3. For an empty name indexOf gives
    // -1, which as a size_t is far out of range and would make at() throw, hence the condition.
    if (!active.isEmpty())
        Plugin()->GetActivateHandlers().at(size_t(kVersions.indexOf(active)))->Activate(false);
    VerifyOnly(QString());
}

void tst_VantorSwitch::siteOfAnotherVersionSwitchesStepByStep()
{
    const QString site = MakeSite(QStringLiteral("nine"),
                                  QStringLiteral("core/modules/system/system.info.yml"),
                                  "name: System\nversion: '9.5.11'\ncore: 8.x\n");
    Plugin()->GetActivateHandlers().at(1)->Activate(true);
    VerifyOnly(QStringLiteral("Vantor7"));
    // Besides checking, this uses up the two steps of the manual activation, so the next
    // comparison starts with what opening the project does.
    QCOMPARE(Steps(),
             (QStringList{QStringLiteral("library Vantor7 on"),
                          QStringLiteral("help CVantor7DynHelpHandler active")}));

    QVERIFY(m_pKit->OpenProject(site));
    // Version 7 goes off, library first, before version 9 comes on.
    QCOMPARE(Steps(),
             (QStringList{QStringLiteral("library Vantor7 off"),
                          QStringLiteral("help CVantor7DynHelpHandler parked"),
                          QStringLiteral("library Vantor9 on"),
                          QStringLiteral("help CVantor9DynHelpHandler active")}));
    VerifyOnly(QStringLiteral("Vantor9"));

    // Closing the project leaves no version on.
    m_pKit->CloseProject();
    // Switching off has the same order as switching on: the library first, then the help handler.
    QCOMPARE(Steps(),
             (QStringList{QStringLiteral("library Vantor9 off"),
                          QStringLiteral("help CVantor9DynHelpHandler parked")}));
    VerifyOnly(QString());

    // The same version again: switched off and on again.
    Plugin()->GetActivateHandlers().at(3)->Activate(true);
    // Drops the two steps of turning version 9 on by hand.
    Steps();
    QVERIFY(m_pKit->OpenProject(site));
    // A site of the version already on is not treated as nothing to do: the full four steps run.
    QCOMPARE(Steps(),
             (QStringList{QStringLiteral("library Vantor9 off"),
                          QStringLiteral("help CVantor9DynHelpHandler parked"),
                          QStringLiteral("library Vantor9 on"),
                          QStringLiteral("help CVantor9DynHelpHandler active")}));
    m_pKit->CloseProject();
    VerifyOnly(QString());
}

void tst_VantorSwitch::projectThatIsNoSiteKeepsTheVersion()
{
    struct SCase
    {
        const char *name;
        const char *description;
        QByteArray content;
    };
    // No description at all, one without a version, one with a version the plug-in does not offer,
    // and one that cannot be opened.
    const SCase cases[] = {
        {"plain", "", QByteArray()},
        {"nocore", "modules/system/system.info", "name = System\n"},
        {"five", "modules/system/system.info", "core = 5.x\n"},
        // A description that cannot be read: a folder in the file's place.
        {"unreadable", "modules/system/system.info/x", "core = 7.x\n"},
    };
    for (const SCase &entry : cases) {
        const QString site
            = MakeSite(QLatin1String(entry.name), QLatin1String(entry.description), entry.content);
        // Index 2 is version 8, which none of the cases declares, so if it is on afterwards it was
        // kept and not detected.
        Plugin()->GetActivateHandlers().at(2)->Activate(true);
        Steps();
        QVERIFY(m_pKit->OpenProject(site));
        // Not one step may be logged. An off and on of version 8 would end in the same state and
        // show only here.
        QVERIFY2(Steps().isEmpty(), entry.name);
        VerifyOnly(QStringLiteral("Vantor8"));
        m_pKit->CloseProject();
        // Closing turns off a version that was on before the project opened too, which also resets
        // the state for the next case.
        VerifyOnly(QString());
    }
}

void tst_VantorSwitch::closingThenShuttingDownStoresNothing()
{
    const QString site = MakeSite(QStringLiteral("seven"),
                                  QStringLiteral("modules/system/system.info"),
                                  "name = System\nversion = \"7.59\"\ncore = 7.x\n");
    // No version was on before, so version 7 can only come from the site's description.
    QVERIFY(m_pKit->OpenProject(site));
    VerifyOnly(QStringLiteral("Vantor7"));
    // A shut-down while the site is open stores its version.
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), QStringLiteral("Vantor7"));
    m_pKit->CloseProject();
    VerifyOnly(QString());
    // The second save replaces the stored "Vantor7" with an empty value, and an empty value
    // restores no version at the next load.
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), QString());
}

void tst_VantorSwitch::pluginsManagerLeavesOneVersion()
{
    Plugin()->GetActivateHandlers().at(1)->Activate(true);
    VerifyOnly(QStringLiteral("Vantor7"));
    Steps();

    // The dialog is not shown: the boxes are clicked from code and accept() is called directly.
    CPluginsActivateDialog dialog(nullptr, m_pKit->Plugins());
    CPluginCheckBox *seven = FindPluginRow(dialog, QStringLiteral("Vantor 7"));
    CPluginCheckBox *eight = FindPluginRow(dialog, QStringLiteral("Vantor 8"));
    QVERIFY(seven && eight);
    QVERIFY(seven->IsChecked() && !eight->IsChecked());
    // Only the box of version 8 is clicked. Version 7 is not unticked by the test, yet it has to
    // be off afterwards.
    eight->GetCheckBox()->click();
    dialog.accept();
    VerifyOnly(QStringLiteral("Vantor8"));
    QCOMPARE(Steps(),
             (QStringList{QStringLiteral("library Vantor7 off"),
                          QStringLiteral("help CVantor7DynHelpHandler parked"),
                          QStringLiteral("library Vantor8 on"),
                          QStringLiteral("help CVantor8DynHelpHandler active")}));

    // Unticking the active version leaves none.
    CPluginsActivateDialog again(nullptr, m_pKit->Plugins());
    // A new dialog, so its ticks reflect what the first one left.
    CPluginCheckBox *ticked = FindPluginRow(again, QStringLiteral("Vantor 8"));
    QVERIFY(ticked && ticked->IsChecked());
    ticked->GetCheckBox()->click();
    again.accept();
    VerifyOnly(QString());
}

void tst_VantorSwitch::moduleFilesArePhp()
{
    // Stays false when no file type has the filter below, so a type that was not registered fails
    // the test and does not slip through the loop.
    bool registered = false;
    for (TE::SDK::IFileType *type : m_pKit->App()->GetDocManager()->GetFileTypes()) {
        if (type->GetFilter()
            == L"Vantor files (*.module *.install *.theme *.engine *.profile *.test)") {
            registered = type->GetLanguageName() == L"PHP";
            QCOMPARE(type->GetExtensions(),
                     (std::vector<std::wstring>{
                         L"module", L"install", L"theme", L"engine", L"profile", L"test"}));
        }
    }
    QVERIFY(registered);
    // A module file parses as PHP and gets the active version's library.
    Plugin()->GetActivateHandlers().at(1)->Activate(true);
    // The bare "vantor_" is an unfinished name for completion to continue, and PointAfter finds
    // the position right behind it.
    const QString text = QStringLiteral("<?php\nfunction mymodule_menu() {\n  vantor_\n}\n");
    for (const QString &name :
         {QStringLiteral("mymodule.module"), QStringLiteral("mymodule.install")}) {
        CTesselDoc *document = m_pKit->Open(name, text);
        QVERIFY(document);
        QVERIFY(m_pKit->Parsed(document));
        QCOMPARE(QString::fromStdWString(m_pKit->Parsed(document)->GetFactoryName()),
                 QStringLiteral("PHPGRDocFactory"));
        const QStringList items
            = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("vantor_")));
        // One name that has to be offered while version 7 is on and one that must not be. Without
        // the second check, a list mixing several versions would pass.
        QVERIFY2(items.contains(QStringLiteral("vantor_static")),
                 qPrintable(items.join(QLatin1Char(' '))));
        QVERIFY(!items.contains(QStringLiteral("vantor_messenger")));
        m_pKit->Close(document);
    }
    // Turned off by hand, because no project is open here whose closing would do it.
    Plugin()->GetActivateHandlers().at(1)->Activate(false);
    VerifyOnly(QString());
}

void tst_VantorSwitch::userStyleIconReplacesThePlugins()
{
    TE::SDK::IApplication *app = m_pKit->App();
    // Taken before the style is applied, to compare with afterwards.
    const QImage shipped = Plugin()->GetIcon().pixmap(32, 32).toImage();
    QVERIFY(!shipped.isNull());

    // A user's style that brings its own "vantor" icon: a plain red square.
    CAppLookManager look(nullptr, app);
    const QString style = look.UserStylesFolder() + QStringLiteral("/Red");
    QVERIFY(writeAll(style + QStringLiteral("/style.qss"), "QWidget { }\n"));
    QPixmap red(32, 32);
    red.fill(Qt::red);
    // QPixmap::save() does not create folders, so the icons folder has to exist first.
    QDir().mkpath(style + QStringLiteral("/icons"));
    QVERIFY(red.save(style + QStringLiteral("/icons/vantor.ico"), "ICO"));
    // The styles are loaded only after the files are written, so that the new folder is found. The
    // style is then applied under its folder's name, "Red".
    look.LoadStyles();
    look.ApplyStyle(QStringLiteral("Red"), false);
    m_resources.SetLookManager(&look);
    m_resources.Init(app);
    m_resources.ReloadAndNotify();
    QVERIFY(!m_resources.GetIcon(L"vantor").isNull());

    // The same plug-in object is asked again, without loading it anew, so the icon has to be
    // looked up on request and not kept from the start.
    const QImage replaced = Plugin()->GetIcon().pixmap(32, 32).toImage();
    QCOMPARE(replaced.pixelColor(16, 16), QColor(Qt::red));
    // Without this the check above would prove nothing, had the shipped icon been red at the same
    // point.
    QVERIFY(shipped.pixelColor(16, 16) != QColor(Qt::red));
    // The Plugins Manager's rows show it too.
    QCOMPARE(Plugin()->GetActivateHandlers().at(0)->GetIcon().pixmap(32, 32).toImage().pixelColor(
                 16, 16),
             QColor(Qt::red));
    // The look manager is local to this function while m_resources lives on, so the pointer has to
    // be taken back before the function ends.
    m_resources.SetLookManager(nullptr);
    // The style sheet belongs to the whole application, so it is cleared to keep the red style
    // from outlasting the test.
    qApp->setStyleSheet(QString());
}

TESSEL_PLUGIN_KIT_MAIN(tst_VantorSwitch)
#include "tst_vantorswitch.moc"
