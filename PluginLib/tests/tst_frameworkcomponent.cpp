// The framework skeleton's component in-process through the plug-in test kit, on the
// real parser, help manager and project model, with its two test plug-ins: the Plugins
// Manager's rows, what initialisation registers, the edition switch as one table (state,
// action -> library, key, rows), the order of its steps and hooks, the stored state, an
// edition a site declares, the on/off plug-in and its sites, the sub-menu and its commands, the icon
// after a style change.

#include "App/tests/kit/PluginTestKit.h"

#include "App/tests/TestHelpers.h"
#include "App/MainFrame/AppLookManager.h"

#include "App/App/PluginManager.h"
#include "App/App/ResourceManager.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/Menu/Menu.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"
#include "Portfolio/NewProjectDlg.h"
#include "PluginLib/Framework/FrameworkComponent.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// Drives two plug-in libraries, loaded once into a shared kit, through their public interfaces.
// What is on is read back from the parser's libraries, the help manager's handlers and the
// plug-ins' own rows; the order of steps comes from a trace file. Kit, registry values and trace
// file outlive a single test, so init() closes the project, switches both plug-ins off and skips
// the trace lines written so far. Tests then set a state, act, and compare with what an edition
// key stands for. The closing test has to run last, because its signal disconnects the component
// from the kit.
const QStringList kLibraries{QStringLiteral("Probe 1"), QStringLiteral("Probe 2"), QStringLiteral("Toggle Probe")};
const wchar_t kProbe[] = L"Framework Probe Plugin";
const wchar_t kToggle[] = L"Toggle Probe Plugin";
// Their values below "Plugins".
const wchar_t kProbeKey[] = L"FrameworkProbe";
// The value under kProbeKey is an edition key such as "Probe1", or empty for none; the one under
// this key is "active" or "none".
const wchar_t kToggleKey[] = L"ToggleProbe";
// The array order gives the menu positions. The "&" marks are part of the titles: FillMenus finds
// "&File" and "Plug&ins" by the full text.
const wchar_t *const kTopMenus[] = {
    L"&File", L"&Search", L"&View", L"&Debug", L"&Project", L"Plug&ins", L"&Tools", L"&Windows", L"&Help"};

// Handlers without the CProbe prefix are dropped, so the comparisons do not depend on what else
// the help manager holds. The order of the input is kept, and rowsAndRegistrations checks it.
QStringList HandlerNames(const std::vector<TE::DynHelp::GuidepostHandlerPtr> &handlers)
{
    QStringList names;
    for (const TE::DynHelp::GuidepostHandlerPtr &handler : handlers) {
        const QString name = QString::fromStdWString(handler->GetClassName());
        if (name.startsWith(QLatin1String("CProbe")))
            names << name;
    }
    return names;
}

// The texts of a menu's entries, "|" for a separator.
QStringList Texts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// Compares the whole text, including any "&", and gives the first match or null.
QAction *Entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Null both for a missing entry and for an entry that has no menu; closingLetsGo relies on null
// for plug-ins that no longer add theirs.
QMenu *SubMenu(const QMenu *menu, const QString &text)
{
    QAction *action = Entry(menu, text);
    return action ? action->menu() : nullptr;
}

// Notes the addresses the desktop would open.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    // Has to be a slot taking a QUrl, since QDesktopServices calls it by its name, "open".
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

} // namespace

class tst_frameworkcomponent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rowsAndRegistrations();
    void editions_data();
    void editions();
    void switchStepsInOrder();
    void savedState();
    void siteDeclaresAnEdition();
    void siteFolderOfProjectFile_data();
    void siteFolderOfProjectFile();
    void toggle_data();
    void toggle();
    void toggleSwitching_data();
    void toggleSwitching();
    void menu_data();
    void menu();
    void createProjectOffersTheTypeAlone();
    void goToOpensTheSite();
    void iconAfterStyleChange();
    // Last: the application's closing event.
    void closingLetsGo();

private:
    TE::SDK::IPlugin *Plugin(const wchar_t *name = kProbe) const { return m_pKit->Plugins()->GetPlugin(name); }
    QStringList LibrariesOn() const;
    QStringList ActiveHelp() const { return HandlerNames(m_pKit->HelpManager()->GetActiveHandlers()); }
    QStringList ActiveRows(const wchar_t *name = kProbe) const;
    // "" for no edition, else "Probe1" or "Probe2".
    void Verify(const QString &key);
    void SetState(const QString &key);
    void Store(const wchar_t *name, const QString &value);
    QString Stored(const wchar_t *name) const;
    QStringList Steps();
    // The on/off plug-in's switching steps since the last call.
    QStringList ToggleSteps();
    // The "Plug&ins" menu after the main frame filled its menus.
    QMenu *FillMenus();

    std::unique_ptr<CPluginTestKit> m_pKit;
    CResourceManager m_resources;
    QTemporaryDir m_traceDir;
    QString m_traceFile;
    // Counts the lines that passed the filter of Steps(), not the lines of the file; the toggle
    // counter does the same for its own prefix.
    int m_nSeenSteps = 0;
    int m_nSeenToggleSteps = 0;
    // The menu is built on plain pointers to this storage and to the bar, so it has to go first.
    // Members are destroyed in reverse order, which keeps that rule when cleanupTestCase has not
    // run.
    std::unique_ptr<CRegistryCommandsStorage> m_pCommands;
    std::unique_ptr<QMenuBar> m_pBar;
    std::unique_ptr<CTEMenu> m_pMenu;
};

void tst_frameworkcomponent::initTestCase()
{
    QVERIFY(m_traceDir.isValid());
    m_traceFile = m_traceDir.path() + QStringLiteral("/trace.txt");
    // Set before the kit exists and a library is loaded, so that the variable is there for
    // whatever reads it at start-up.
    qputenv("TESSEL_TRACE_FILE", m_traceFile.toLocal8Bit());
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    // The application keeps a plain pointer to a member of this object; cleanupTestCase sets it
    // back to null.
    static_cast<CPluginKitApp *>(qApp)->m_pResources = &m_resources;
    // Both libraries are installed before Start, and the lookups after it show that they came up
    // under the expected names. The check for the file puts the missing path into the failure
    // message.
    for (const char *name : {"libFrameworkProbe.so", "libToggleProbe.so"}) {
        const QString library = QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/") + QLatin1String(name);
        QVERIFY2(QFileInfo::exists(library), qPrintable(library));
        QVERIFY(m_pKit->InstallPlugin(library));
    }
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
    QVERIFY(Plugin(kToggle));
}

// Users go before what they use: the menu holds pointers to bar and storage, and the storage was
// made with the kit's application.
void tst_frameworkcomponent::cleanupTestCase()
{
    m_pMenu.reset();
    m_pBar.reset();
    m_pCommands.reset();
    m_pKit.reset();
    static_cast<CPluginKitApp *>(qApp)->m_pResources = nullptr;
}

void tst_frameworkcomponent::init()
{
    // The project goes first, because closing one can itself switch an edition or the toggle off.
    if (m_pKit->Project() && m_pKit->Project()->IsProjectOpen())
        m_pKit->CloseProject();
    SetState(QString());
    Plugin(kToggle)->GetActivateHandlers().at(0)->Activate(false);
    // The result is thrown away on purpose: it moves the counter past the lines the reset has just
    // caused, so a test sees only its own steps.
    Steps();
}

// Lists in the order of kLibraries, whatever the order of switching. The toggle's library is among
// them, so Verify also fails when that one is on by mistake.
QStringList tst_frameworkcomponent::LibrariesOn() const
{
    QStringList on;
    for (const QString &library : kLibraries) {
        if (m_pKit->Parser()->GetACLibraries()->IsActive(library.toStdWString()))
            on << library;
    }
    return on;
}

QStringList tst_frameworkcomponent::ActiveRows(const wchar_t *name) const
{
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin(name)->GetActivateHandlers()) {
        if (handler->IsActive())
            rows << QString::fromStdWString(handler->GetName());
    }
    return rows;
}

// Checks that library, help handler and row agree on one edition, and that no second one is on. A
// failing QCOMPARE leaves only this function: the test is marked as failed, but its caller goes
// on.
void tst_frameworkcomponent::Verify(const QString &key)
{
    if (key.isEmpty()) {
        QCOMPARE(LibrariesOn(), QStringList());
        QCOMPARE(ActiveHelp(), QStringList());
        QCOMPARE(ActiveRows(), QStringList());
        return;
    }
    // The last character joins the names: "Probe2" gives "2", hence library and row "Probe 2" and
    // handler "CProbeHelpHandler2". This holds for one-digit numbers only.
    const QString number = key.right(1);
    QCOMPARE(LibrariesOn(), QStringList{QStringLiteral("Probe ") + number});
    QCOMPARE(ActiveHelp(), QStringList{QStringLiteral("CProbeHelpHandler") + number});
    QCOMPARE(ActiveRows(), QStringList{QStringLiteral("Probe ") + number});
}

// Through the Plugins Manager's rows, as its dialog does.
void tst_frameworkcomponent::SetState(const QString &key)
{
    const std::vector<TE::SDK::IPluginActivateHandler *> rows = Plugin()->GetActivateHandlers();
    for (TE::SDK::IPluginActivateHandler *row : rows) {
        // Rows already off are left alone, so a reset with nothing on asks the plug-in for no
        // switch.
        if (row->IsActive())
            row->Activate(false);
    }
    // An empty key matches neither branch and leaves every row off. Other unknown keys do the same
    // here; to test them, store the text and call LoadState.
    if (key == QLatin1String("Probe1"))
        rows.at(0)->Activate(true);
    else if (key == QLatin1String("Probe2"))
        rows.at(1)->Activate(true);
}

void tst_frameworkcomponent::Store(const wchar_t *name, const QString &value)
{
    // Writes behind the plug-in's back: tests call LoadState afterwards to make it act on the new
    // text.
    m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", name, value.toStdWString());
}

QString tst_frameworkcomponent::Stored(const wchar_t *name) const
{
    return QString::fromStdWString(m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", name));
}

// Reads the whole trace again, keeps the lines of the edition plug-in and returns those past the
// counter. With 5 lines seen and 13 now in the file, the last 8 come back and the counter becomes
// 13. A file that cannot be opened gives an empty list and sets the counter to 0.
QStringList tst_frameworkcomponent::Steps()
{
    QFile file(m_traceFile);
    QStringList lines;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Probe: ")) || line.startsWith(QLatin1String("Probe hook: ")))
                lines << line;
        }
    }
    const QStringList fresh = lines.mid(m_nSeenSteps);
    m_nSeenSteps = lines.size();
    return fresh;
}

// Works like Steps() with a prefix and a counter of its own, so reading one plug-in's steps does
// not use up the other's. init() does not call it; a test has to skip old lines itself.
QStringList tst_frameworkcomponent::ToggleSteps()
{
    QFile file(m_traceFile);
    QStringList lines;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Toggle: ")))
                lines << line;
        }
    }
    const QStringList fresh = lines.mid(m_nSeenToggleSteps);
    m_nSeenToggleSteps = lines.size();
    return fresh;
}

QMenu *tst_frameworkcomponent::FillMenus()
{
    // The old menu points to the old bar and storage, which the next two lines destroy, so it is
    // released before them.
    m_pMenu.reset();
    m_pBar = std::make_unique<QMenuBar>();
    m_pCommands = std::make_unique<CRegistryCommandsStorage>(m_pKit->App());
    m_pMenu = std::make_unique<CTEMenu>(m_pCommands.get(), m_pBar.get());
    int position = 0;
    for (const wchar_t *title : kTopMenus)
        m_pMenu->InsertSubMenu(new TE::SDK::CEmptyCmd(title), position++);
    // The project model's entries go below "&File" > "&New".
    m_pMenu->GetMenuItem({L"&File"})->InsertSubMenu(new TE::SDK::CEmptyCmd(L"&New"), 0);
    // The plug-ins add their sub-menus in answer to this signal, so the top menus have to exist by
    // now. A component that is no longer connected adds nothing.
    m_pKit->App()->GetMainFrame()->sigFillMenu(m_pMenu.get());
    m_pMenu->ShowMenuSet(true, true);
    for (QAction *action : m_pBar->actions()) {
        // The menu returned belongs to the bar kept in m_pBar, so it and its actions are valid
        // only until the next FillMenus.
        if (action->text() == QLatin1String("Plug&ins"))
            return action->menu();
    }
    return nullptr;
}

void tst_frameworkcomponent::rowsAndRegistrations()
{
    TE::SDK::IPlugin *plugin = Plugin();
    QCOMPARE(QString::fromStdWString(plugin->GetClassName()), QStringLiteral("CFrameworkProbeComponent"));
    QVERIFY(!plugin->GetIcon().isNull());
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : plugin->GetActivateHandlers()) {
        rows << QString::fromStdWString(handler->GetName()) + QStringLiteral(": ")
                    + QString::fromStdWString(handler->GetDescription());
        // The icons are checked row by row, since the text comparison below would not notice a
        // missing one.
        QVERIFY(!handler->GetIcon().isNull());
    }
    QCOMPARE(rows, (QStringList{QStringLiteral("Probe 1: Completion and help for Probe 1"),
                                QStringLiteral("Probe 2: Completion and help for Probe 2")}));
    // The same rows on every call, owned by the plug-in.
    QCOMPARE(plugin->GetActivateHandlers(), plugin->GetActivateHandlers());
    // Nothing stored: no edition on, the help handlers parked in their order.
    Verify(QString());
    QCOMPARE(HandlerNames(m_pKit->HelpManager()->GetParkedHandlers()),
             (QStringList{QStringLiteral("CProbeHelpHandler1"), QStringLiteral("CProbeHelpHandler2")}));
    // The project type is the project manager's.
    QStringList types;
    for (const auto &type : m_pKit->Project()->GetProjectTypes())
        types << QString::fromStdWString(type->GetName());
    // Asks only whether the type is among the others, so further types in the list do no harm.
    QVERIFY2(types.contains(QStringLiteral("Empty Probe Site")), qPrintable(types.join(QLatin1Char(','))));
}

// The action is "row N on" or "row N off", "load <stored text>", "open", "close" or "close, open".
// State and active are edition keys as Verify takes them, empty for none.
void tst_frameworkcomponent::editions_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("active");

    QTest::newRow("none, Probe 2 on") << "" << "row 2 on" << "Probe2";
    QTest::newRow("Probe 2, Probe 1 on") << "Probe2" << "row 1 on" << "Probe1";
    QTest::newRow("Probe 1, Probe 2 on") << "Probe1" << "row 2 on" << "Probe2";
    QTest::newRow("Probe 1, off") << "Probe1" << "row 1 off" << "";
    // Switching off a row that is not the active one must leave the active edition alone.
    QTest::newRow("Probe 2, Probe 1 off") << "Probe2" << "row 1 off" << "Probe2";
    QTest::newRow("none, Probe 1 off") << "" << "row 1 off" << "";
    QTest::newRow("stored Probe2") << "Probe1" << "load Probe2" << "Probe2";
    // From here to the empty text, what is stored is no exact key: an unknown number, another
    // case, the row's name with its blank, nothing at all. Each must switch off the edition that
    // was on instead of keeping it.
    QTest::newRow("stored Probe5") << "Probe1" << "load Probe5" << "";
    QTest::newRow("stored probe2") << "Probe2" << "load probe2" << "";
    QTest::newRow("stored row name") << "Probe2" << "load Probe 2" << "";
    QTest::newRow("stored empty") << "Probe2" << "load " << "";
    QTest::newRow("project closed") << "Probe2" << "close" << "";
    // Closing drops the edition, and opening the same plain folder again must not bring it back.
    QTest::newRow("next project keeps none") << "Probe1" << "close, open" << "";
    QTest::newRow("a project keeps the edition") << "Probe1" << "open" << "Probe1";
}

void tst_frameworkcomponent::editions()
{
    QFETCH(QString, state);
    QFETCH(QString, action);
    QFETCH(QString, active);
    // The folder gets no edition.txt, so opening it declares no edition and the table shows the
    // effect of opening and closing alone.
    const QString site = m_pKit->WorkDir() + QStringLiteral("/plain");
    QDir().mkpath(site);
    SetState(state);
    Verify(state);
    if (action.startsWith(QLatin1String("row "))) {
        // "row 2 on" has its digit at position 4, which gives index 1.
        const size_t row = size_t(action.mid(4, 1).toInt() - 1);
        Plugin()->GetActivateHandlers().at(row)->Activate(action.endsWith(QLatin1String(" on")));
    } else if (action.startsWith(QLatin1String("load "))) {
        // Cuts off "load " with its blank: "load Probe 2" stores "Probe 2", and "load " stores an
        // empty text.
        Store(kProbeKey, action.mid(5));
        Plugin()->LoadState();
    } else if (action == QLatin1String("close")) {
        QVERIFY(m_pKit->OpenProject(site));
        // The edition is still on while the project is open, so the change found at the end comes
        // from closing it.
        Verify(state);
        m_pKit->CloseProject();
    } else if (action == QLatin1String("close, open")) {
        QVERIFY(m_pKit->OpenProject(site));
        m_pKit->CloseProject();
        QVERIFY(m_pKit->OpenProject(site));
    } else if (action == QLatin1String("open")) {
        QVERIFY(m_pKit->OpenProject(site));
    }
    Verify(active);
}

void tst_frameworkcomponent::switchStepsInOrder()
{
    Plugin()->GetActivateHandlers().at(0)->Activate(true);
    // The two library hooks enclose the library step, help follows, and the "on" hook comes last,
    // when both parts are in place.
    QCOMPARE(Steps(), (QStringList{QStringLiteral("Probe hook: before library Probe1"),
                                   QStringLiteral("Probe: library Probe 1 on"),
                                   QStringLiteral("Probe hook: after library Probe1"),
                                   QStringLiteral("Probe: help CProbeHelpHandler1 active"),
                                   QStringLiteral("Probe hook: on Probe1")}));
    // The active edition goes off whole before the next comes on.
    Plugin()->GetActivateHandlers().at(1)->Activate(true);
    // Eight lines: three take Probe1 off, then five bring Probe2 on in the same order as above.
    // Mixing them would leave a moment with two editions on.
    QCOMPARE(Steps(), (QStringList{QStringLiteral("Probe hook: before off Probe1"),
                                   QStringLiteral("Probe: library Probe 1 off"),
                                   QStringLiteral("Probe: help CProbeHelpHandler1 parked"),
                                   QStringLiteral("Probe hook: before library Probe2"),
                                   QStringLiteral("Probe: library Probe 2 on"),
                                   QStringLiteral("Probe hook: after library Probe2"),
                                   QStringLiteral("Probe: help CProbeHelpHandler2 active"),
                                   QStringLiteral("Probe hook: on Probe2")}));
    Plugin()->GetActivateHandlers().at(1)->Activate(false);
    // Going to no edition ends with the parked help handler; no hook follows it.
    QCOMPARE(Steps(), (QStringList{QStringLiteral("Probe hook: before off Probe2"),
                                   QStringLiteral("Probe: library Probe 2 off"),
                                   QStringLiteral("Probe: help CProbeHelpHandler2 parked")}));
    // An unknown key switches nothing on and calls no hook.
    Store(kProbeKey, QStringLiteral("Probe3"));
    Plugin()->LoadState();
    QCOMPARE(Steps(), QStringList());
}

void tst_frameworkcomponent::savedState()
{
    Plugin()->SaveState();
    // Earlier tests leave texts under this key, such as "Probe3", so saving without an edition has
    // to write an empty value over them, not skip the writing.
    QCOMPARE(Stored(kProbeKey), QString());
    SetState(QStringLiteral("Probe2"));
    Plugin()->SaveState();
    QCOMPARE(Stored(kProbeKey), QStringLiteral("Probe2"));
    // What is stored comes back.
    SetState(QString());
    Plugin()->LoadState();
    Verify(QStringLiteral("Probe2"));
}

void tst_frameworkcomponent::siteDeclaresAnEdition()
{
    // The texts before and after are edition keys, empty for none. A case without a declaration
    // has a null pointer, which is not the same as declaring something unknown.
    struct SCase
    {
        const char *name;
        const char *declared;   // null: no edition.txt
        const char *before;
        const char *after;
    };
    // The last two cases differ: an unknown declaration switches off what was on, while a missing
    // file leaves it as it was.
    const SCase cases[] = {
        {"two", "Probe2", "", "Probe2"},
        {"one", "Probe1", "Probe2", "Probe1"},
        {"unknown", "Probe9", "Probe2", ""},
        {"none", nullptr, "Probe1", "Probe1"},
    };
    for (const SCase &entry : cases) {
        const QString site = m_pKit->WorkDir() + QStringLiteral("/site-") + QLatin1String(entry.name);
        QDir().mkpath(site);
        if (entry.declared) {
            QFile file(site + QStringLiteral("/edition.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(entry.declared);
        }
        SetState(QLatin1String(entry.before));
        // Skips the lines SetState has just caused; otherwise the first step below would not be
        // the detect hook.
        Steps();
        QVERIFY(m_pKit->OpenProject(site));
        // The hook had the project file's folder.
        const QStringList steps = Steps();
        QVERIFY2(!steps.isEmpty() && steps.first().startsWith(QStringLiteral("Probe hook: detect ")), entry.name);
        // The prefix "Probe hook: detect " has 19 characters, and the rest is the folder. Both
        // sides are made canonical, so another spelling of the same folder, through a link for
        // example, still matches.
        QCOMPARE(QFileInfo(steps.first().mid(19)).canonicalFilePath(), QFileInfo(site).canonicalFilePath());
        Verify(QLatin1String(entry.after));
        m_pKit->CloseProject();
    }
}

void tst_frameworkcomponent::siteFolderOfProjectFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::newRow("slashes") << "/srv/www/site/site.tpr" << "/srv/www/site";
    QTest::newRow("backslashes") << "C:\\www\\site\\site.tpr" << "C:\\www\\site";
    QTest::newRow("a share") << "\\\\host\\share\\p.tpr" << "\\\\host\\share";
    // Cut at the last "/", then at the last "\" of what is left.
    QTest::newRow("mixed") << "/srv/a\\b/p.tpr" << "/srv/a";
    QTest::newRow("no folder") << "p.tpr" << "p.tpr";
    QTest::newRow("empty") << "" << "";
}

// A cut that finds no separator leaves the text whole, so "p.tpr" comes back unchanged. For
// "/srv/www/site/site.tpr" the first cut gives "/srv/www/site" and the second finds nothing; for
// the "C:" path only the second one cuts.
void tst_frameworkcomponent::siteFolderOfProjectFile()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QCOMPARE(QString::fromStdWString(TE::PluginLib::CFrameworkComponent::SiteFolderOf(file.toStdWString())), folder);
}

// Only the exact text "active" means on; another case or the plug-in's own key counts as off.
void tst_frameworkcomponent::toggle_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("active") << "active" << true;
    QTest::newRow("other case") << "Active" << false;
    QTest::newRow("none") << "none" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("the key") << "ToggleProbe" << false;
}

void tst_frameworkcomponent::toggle()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    TE::SDK::IPlugin *plugin = Plugin(kToggle);
    QCOMPARE(plugin->GetActivateHandlers().size(), size_t(1));
    QCOMPARE(QString::fromStdWString(plugin->GetActivateHandlers().at(0)->GetName()), QStringLiteral("Toggle Probe"));
    // Whatever was on before, the stored text decides.
    plugin->GetActivateHandlers().at(0)->Activate(true);
    Store(kToggleKey, stored);
    plugin->LoadState();
    QCOMPARE(m_pKit->Parser()->GetACLibraries()->IsActive(L"Toggle Probe"), on);
    QCOMPARE(ActiveRows(kToggle), on ? QStringList{QStringLiteral("Toggle Probe")} : QStringList());
    plugin->SaveState();
    // Saving writes one of two texts, whatever was read: "Active" loads as off and is stored again
    // as "none".
    QCOMPARE(Stored(kToggleKey), on ? QStringLiteral("active") : QStringLiteral("none"));
    // The other plug-in's edition is its own.
    QCOMPARE(ActiveRows(), QStringList());
}

// The steps column lists real library changes only, so an event that asks for the state already
// there adds no line to it.
void tst_frameworkcomponent::toggleSwitching_data()
{
    QTest::addColumn<bool>("start");
    // Blank-separated: "on", "off" (the row ticked or unticked), "open:<folder>", "close".
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("steps");

    const QString libOn = QStringLiteral("Toggle: library Toggle Probe on");
    const QString libOff = QStringLiteral("Toggle: library Toggle Probe off");
    QTest::newRow("ticked") << false << "on" << true << QStringList{libOn};
    QTest::newRow("ticked twice") << false << "on on" << true << QStringList{libOn};
    QTest::newRow("unticked") << true << "off" << false << QStringList{libOff};
    QTest::newRow("unticked twice") << true << "off off" << false << QStringList{libOff};
    QTest::newRow("site folder opened") << false << "open:dir-site" << true << QStringList{libOn};
    QTest::newRow("site file opened") << false << "open:file-site" << true << QStringList{libOn};
    QTest::newRow("site opened and closed") << false << "open:dir-site close" << false
                                            << QStringList{libOn, libOff};
    // Closing a site switches the plug-in off even if the user had it on before; a plain project,
    // two rows below, leaves it on.
    QTest::newRow("site closed, on by the user") << true << "open:dir-site close" << false << QStringList{libOff};
    QTest::newRow("site opened, already on") << true << "open:file-site" << true << QStringList();
    QTest::newRow("plain project, on by the user") << true << "open:plain close" << true << QStringList();
    QTest::newRow("plain project, off") << false << "open:plain close" << false << QStringList();
    // The user's "off" gives the one off step; closing the site afterwards finds nothing left to
    // switch.
    QTest::newRow("site switched off by the user, closed") << false << "open:dir-site off close" << false
                                                           << QStringList{libOn, libOff};
    QTest::newRow("plain after a site") << false << "open:dir-site close open:plain close" << false
                                        << QStringList{libOn, libOff};
    // Opening and closing the site give on and off, the tick gives the second on, and the plain
    // project adds no step, which makes three.
    QTest::newRow("on by the user after a site") << false << "open:dir-site close on open:plain close" << true
                                                 << QStringList{libOn, libOff, libOn};
}

void tst_frameworkcomponent::toggleSwitching()
{
    QFETCH(bool, start);
    QFETCH(QString, events);
    QFETCH(bool, on);
    QFETCH(QStringList, steps);
    const QString work = m_pKit->WorkDir() + QStringLiteral("/toggle");
    // A project counts as a site when "toggle-site" lies directly in its folder, be it a folder,
    // as here, or a file, as in file-site.
    QDir().mkpath(work + QStringLiteral("/dir-site/toggle-site"));
    QDir().mkpath(work + QStringLiteral("/file-site"));
    QVERIFY(writeAll(work + QStringLiteral("/file-site/toggle-site"), ""));
    // "toggle-site" below a folder of its own is not the project's.
    QDir().mkpath(work + QStringLiteral("/plain/sub/toggle-site"));
    TE::SDK::IPluginActivateHandler *row = Plugin(kToggle)->GetActivateHandlers().at(0);
    row->Activate(start);
    QCOMPARE(row->IsActive(), start);
    // A text that SaveState does not write, so a save made on the way would replace it and show at
    // the end.
    Store(kToggleKey, QStringLiteral("untouched"));
    // Skips the line that setting the start state may have written, along with those of earlier
    // tests.
    ToggleSteps();
    for (const QString &event : events.split(QLatin1Char(' '))) {
        if (event == QLatin1String("on") || event == QLatin1String("off"))
            row->Activate(event == QLatin1String("on"));
        else if (event == QLatin1String("close"))
            m_pKit->CloseProject();
        else
            QVERIFY(m_pKit->OpenProject(work + QLatin1Char('/') + event.mid(5)));
    }
    QCOMPARE(row->IsActive(), on);
    QCOMPARE(m_pKit->Parser()->GetACLibraries()->IsActive(L"Toggle Probe"), on);
    QCOMPARE(ToggleSteps(), steps);
    // Switching by projects stores nothing; the state is written when it is saved.
    QCOMPARE(Stored(kToggleKey), QStringLiteral("untouched"));
    // The edition plug-in is its own.
    QCOMPARE(ActiveRows(), QStringList());
}

// The entry shows the host alone: blanks around the address are trimmed and the path is left out.
// An empty address, a scheme other than http or https, or an address without a host falls back to
// the plug-in's own site.
void tst_frameworkcomponent::menu_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("goTo");
    QTest::newRow("no edition") << "" << "" << "Go to www.probe.example";
    QTest::newRow("Probe 1") << "Probe1" << "" << "Go to www.probe.example";
    QTest::newRow("Probe 2, own address") << "Probe2" << " https://docs.probe.test/start " << "Go to docs.probe.test";
    QTest::newRow("http address") << "" << "http://old.probe.test/" << "Go to old.probe.test";
    QTest::newRow("not a web address") << "" << "ftp://files.probe.test/" << "Go to www.probe.example";
    QTest::newRow("no host") << "" << "https://" << "Go to www.probe.example";
}

void tst_frameworkcomponent::menu()
{
    QFETCH(QString, state);
    QFETCH(QString, address);
    QFETCH(QString, goTo);
    SetState(state);
    // Written before the menu is filled and without a LoadState, so the entry has to follow the
    // registry value as it stands at that time.
    m_pKit->App()->GetRegistryManager()->SetValue(L"FrameworkProbe", L"SiteAddress", address.toStdWString());
    QMenu *plugins = FillMenus();
    QVERIFY(plugins);
    QMenu *probe = SubMenu(plugins, QStringLiteral("Probe"));
    QVERIFY2(probe, qPrintable(Texts(plugins).join(QLatin1Char(','))));
    QCOMPARE(Texts(probe), (QStringList{QStringLiteral("Create Project"), QStringLiteral("Probe Extra"), goTo}));
    for (QAction *action : probe->actions())
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    QMenu *toggle = SubMenu(plugins, QStringLiteral("Toggle"));
    QVERIFY(toggle);
    // The separator closes the list although no entry comes after it.
    QCOMPARE(Texts(toggle), (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to toggle.example"),
                                         QStringLiteral("|")}));
    m_pKit->App()->GetRegistryManager()->SetValue(L"FrameworkProbe", L"SiteAddress", L"");
}

void tst_frameworkcomponent::createProjectOffersTheTypeAlone()
{
    QMenu *probe = SubMenu(FillMenus(), QStringLiteral("Probe"));
    QVERIFY(probe);
    QStringList offered;
    bool asked = false;
    // Answers the dialog in place of a user: it notes the types on offer and rejects. It captures
    // locals by reference, so it has to be taken out again before the test ends.
    TE::Base::SetDialogAnswerer([&](QDialog &dialog) {
        asked = true;
        for (TE::Portfolio::CPrjTemplateListCtrl *list : dialog.findChildren<TE::Portfolio::CPrjTemplateListCtrl *>()) {
            for (int i = 0; i < list->count(); ++i) {
                // Items of another class give null in the cast and are passed over.
                if (auto *item = dynamic_cast<TE::Portfolio::QPrjTemplateListItem *>(list->item(i)))
                    offered << QString::fromStdWString(item->GetProjectType()->GetName());
            }
        }
        dialog.reject();
    });
    Entry(probe, QStringLiteral("Create Project"))->trigger();
    TE::Base::SetDialogAnswerer({});
    // Tells a dialog that did not appear from one that appeared with an empty list.
    QVERIFY(asked);
    QCOMPARE(offered, QStringList{QStringLiteral("Empty Probe Site")});
    // Refused: no project.
    QVERIFY(!m_pKit->Project()->IsProjectOpen());
}

void tst_frameworkcomponent::goToOpensTheSite()
{
    CUrlRecorder recorder;
    // Takes over https addresses, so the test opens no browser. The recorder is a local object,
    // hence the handler is unset before the checks that follow.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    m_pKit->App()->GetRegistryManager()->SetValue(L"FrameworkProbe", L"SiteAddress", L"https://docs.probe.test/a b");
    QMenu *probe = SubMenu(FillMenus(), QStringLiteral("Probe"));
    QVERIFY(probe);
    QAction *goTo = Entry(probe, QStringLiteral("Go to docs.probe.test"));
    QVERIFY(goTo);
    goTo->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    m_pKit->App()->GetRegistryManager()->SetValue(L"FrameworkProbe", L"SiteAddress", L"");
    // The blank in the stored path arrives encoded as %20, and exactly one address is opened.
    QCOMPARE(recorder.urls, (QList<QUrl>{QUrl(QStringLiteral("https://docs.probe.test/a%20b"))}));
}

void tst_frameworkcomponent::iconAfterStyleChange()
{
    TE::SDK::IApplication *app = m_pKit->App();
    // Taken before the style changes, as an image, so it stays what it was for the comparison
    // further down.
    const QImage shipped = Plugin()->GetIcon().pixmap(16, 16).toImage();
    QVERIFY(!shipped.isNull());

    // A user's style that brings its own icon of the plug-in's key: a plain red square.
    CAppLookManager look(nullptr, app);
    const QString style = look.UserStylesFolder() + QStringLiteral("/Red");
    QVERIFY(writeAll(style + QStringLiteral("/style.qss"), "QWidget { }\n"));
    QPixmap red(32, 32);
    red.fill(Qt::red);
    QDir().mkpath(style + QStringLiteral("/icons"));
    // The file is named after the plug-in's icon key, the same name the resource manager is asked
    // for below.
    QVERIFY(red.save(style + QStringLiteral("/icons/frameworkprobe.ico"), "ICO"));
    look.LoadStyles();
    look.ApplyStyle(QStringLiteral("Red"), false);
    m_resources.SetLookManager(&look);
    m_resources.Init(app);
    // Nothing reloads the plug-in after this, so it has to take up the new icon from the
    // notification.
    m_resources.ReloadAndNotify();
    // Checked apart, so that an icon the resource manager did not find is not mistaken for one the
    // plug-in did not take up.
    QVERIFY(!m_resources.GetIcon(L"frameworkprobe").isNull());

    // Samples the middle of a 32 by 32 rendering, away from the edges; the red test picture is one
    // colour throughout.
    const auto centre = [](const QIcon &icon) { return icon.pixmap(32, 32).toImage().pixelColor(16, 16); };
    QCOMPARE(centre(Plugin()->GetIcon()), QColor(Qt::red));
    // If the shipped icon were red at its centre too, the comparison above would prove nothing.
    QVERIFY(shipped.pixelColor(8, 8) != QColor(Qt::red));
    // The Plugins Manager's rows and the project type show it too.
    QCOMPARE(centre(Plugin()->GetActivateHandlers().at(0)->GetIcon()), QColor(Qt::red));
    // Without this flag the loop would pass in silence when the project type is not listed.
    bool typeSeen = false;
    for (const auto &type : m_pKit->Project()->GetProjectTypes()) {
        if (type->GetName() == L"Empty Probe Site") {
            typeSeen = true;
            QCOMPARE(centre(type->GetIcon()), QColor(Qt::red));
        }
    }
    QVERIFY(typeSeen);
    // The look manager is a local object and the resource manager outlives it, so the pointer is
    // taken back before the test returns.
    m_resources.SetLookManager(nullptr);
    // The style sheet belongs to the whole application and would otherwise stay on for the tests
    // that follow.
    qApp->setStyleSheet(QString());
}

void tst_frameworkcomponent::closingLetsGo()
{
    SetState(QStringLiteral("Probe2"));
    // Only the signal is sent; the kit goes on running, so icons, menus and saving can still be
    // tried afterwards.
    m_pKit->App()->sigAppClosing();
    // The icon is let go, and nothing the component connected to reaches it any more.
    QVERIFY(Plugin()->GetIcon().isNull());
    // Sends the icon notice by hand: a component still connected would fetch its icon again, and
    // the next check would find it.
    m_resources.sigIconsChanged();
    QVERIFY(Plugin()->GetIcon().isNull());
    QMenu *plugins = FillMenus();
    QVERIFY(plugins);
    QVERIFY(!SubMenu(plugins, QStringLiteral("Probe")));
    QVERIFY(!SubMenu(plugins, QStringLiteral("Toggle")));
    // The edition stays what it was until the state is saved.
    Plugin()->SaveState();
    QCOMPARE(Stored(kProbeKey), QStringLiteral("Probe2"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_frameworkcomponent)

#include "tst_frameworkcomponent.moc"
