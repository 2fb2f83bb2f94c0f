// The plug-in manager's enabled states, its "Plugins Manager" menu entry and the plug-ins
// dialog, with small plug-ins that store their states in a real settings store the way
// the shipped plug-ins do; and the enabled state across restarts of the real program.

#include "App/App/PluginManager.h"
#include "App/App/PluginsActivateDialog.h"
#include "App/App/TERegistryManager.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/Menu/Menu.h"
#include "App/Menu/TEAction.h"
#include "App/tests/AppSandbox.h"
#include "App/tests/TestApp.h"
#include "Interface/IMenu.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/SDKImpl.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWhatsThis>
#include <QtTest>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <stdexcept>

using namespace TE::SDK;

namespace {

// The cast is unchecked, so these tests need a main function that creates a CTestApp.
CTestApp *App()
{
    return static_cast<CTestApp *>(qApp);
}

// Parts and plug-in refer to each other, so the name is declared first; CTestPart::Activate() is
// defined after both classes because it uses members of the plug-in.
class CTestPlugin;

// One switchable part. Switched on, it has its entry in "Plug&ins" and listens to the
// application's document events; switched off, it has neither.
class CTestPart final : public IPluginActivateHandler
{
public:
    CTestPart(CTestPlugin *owner, const QString &name)
        : m_pOwner(owner)
        , m_name(name)
    {}

    QIcon GetIcon() override { return {}; }
    std::wstring GetName() override { return m_name.toStdWString(); }
    std::wstring GetDescription() override
    {
        return (QStringLiteral("Support for ") + m_name).toStdWString();
    }
    // Reports the state after the last switch that went through; an Activate() that throws leaves
    // it as it was.
    bool IsActive() override { return m_bActive; }
    void Activate(bool on) override;

    // Used for inserting and for removing the entry, so both must go through this one text.
    QString MenuText() const { return m_name + QStringLiteral(" Settings"); }

    // Does not own the plug-in. The plug-in owns its parts, so it outlives this pointer.
    CTestPlugin *m_pOwner;
    QString m_name;
    bool m_bActive = false;
    // Lets Activate() fail after it has written its log line.
    bool m_bThrowOnActivate = false;
    // Counts document events received while the part is on, which shows whether the connection
    // really exists.
    int m_nEvents = 0;
    // Disconnects when the part is destroyed; the connected function uses the part's own pointer
    // and must not be called after that.
    boost::signals2::scoped_connection m_events;
};

// A plug-in with one part stores "active" or "none" under its state name; one with
// several parts (editions) stores the name of the part that is on, or "none".
class CTestPlugin final : public CStorageImpl<IPlugin>
{
public:
    CTestPlugin(const QString &displayName, const QString &stateName, const QStringList &parts)
        : m_displayName(displayName)
        , m_stateName(stateName)
    {
        // A plug-in may have no parts at all; it then has no handlers and saves "none".
        for (const QString &part : parts)
            m_parts.push_back(std::make_unique<CTestPart>(this, part));
    }

    // The display name is used for sorting and for finding the plug-in. The key in the settings is
    // the separate state name.
    std::wstring GetPluginName() override { return m_displayName.toStdWString(); }
    std::wstring GetClassName() override { return L"CTestPlugin"; }
    // Activate(), SaveState() and LoadState() use this pointer without a check, so the application
    // has to be attached before them.
    void AttachApplication(IApplication *app) override { m_pApp = app; }
    void InitComponent(IApplication *) override {}
    QIcon GetIcon() override { return {}; }
    void PostInitComponent(IApplication *) override {}

    void SaveState() override
    {
        // Throws before anything is written, so the value stored earlier remains.
        if (m_bThrowOnSave)
            throw std::runtime_error("cannot save");
        // Stays in place when no part is on or there are none.
        QString value = QStringLiteral("none");
        for (const auto &part : m_parts) {
            // A lone part is stored as "active", as with Twig; the second edition of Kesmic is
            // stored as "Kesmic 2". If several editions were on, the last one would be stored.
            if (part->m_bActive)
                value = m_parts.size() == 1 ? QStringLiteral("active") : part->m_name;
        }
        m_pApp->GetRegistryManager()->SetValue(
            L"Plugins", m_stateName.toStdWString(), value.toStdWString());
    }

    // Reads one text and brings every part into line with it. A text that matches nothing, an
    // empty one included, means off for all parts.
    void LoadState() override
    {
        const QString value = QString::fromStdWString(
            m_pApp->GetRegistryManager()->GetValue(L"Plugins", m_stateName.toStdWString()));
        // Thrown after reading and before any switch, so the parts keep the state they had.
        if (m_bThrowOnLoad)
            throw std::runtime_error("damaged state: " + value.toStdString());
        for (const auto &part : m_parts) {
            const bool on
                = m_parts.size() == 1 ? value == QLatin1String("active") : value == part->m_name;
            // Parts already in the wanted state are left alone. Loading an empty store on a fresh
            // plug-in therefore writes no log line, which statesSurviveRestart() relies on.
            if (on != part->m_bActive)
                part->Activate(on);
        }
    }

    // Hands out plain pointers in the order of the parts; they stay owned by the plug-in and are
    // valid as long as it lives.
    std::vector<IPluginActivateHandler *> GetActivateHandlers() override
    {
        std::vector<IPluginActivateHandler *> handlers;
        for (const auto &part : m_parts)
            handlers.push_back(part.get());
        return handlers;
    }

    // at() throws for a wrong index, so a mistake in a test ends with an exception and not with a
    // stray pointer.
    CTestPart *Part(int index) const { return m_parts.at(size_t(index)).get(); }

    IApplication *m_pApp = nullptr;
    // May stay null; Activate() then leaves the menu out.
    IMenu *m_pMenu = nullptr;
    // One list shared by all plug-ins of a session, so it shows the order of switches across them.
    QStringList *m_pLog = nullptr;
    QString m_displayName;
    QString m_stateName;
    bool m_bThrowOnSave = false;
    bool m_bThrowOnLoad = false;
    // Held through pointers so that a part keeps its address when the vector grows.
    std::vector<std::unique_ptr<CTestPart>> m_parts;
};

// The order matters: the log line comes first, then the possible failure, then menu and
// connection, and the state last. A failing part is thus logged as tried but has no menu entry, no
// connection and an unchanged state.
void CTestPart::Activate(bool on)
{
    if (m_pOwner->m_pLog)
        *m_pOwner->m_pLog << m_name + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
    if (m_bThrowOnActivate)
        throw std::runtime_error("cannot switch");
    if (IMenu *menu = m_pOwner->m_pMenu) {
        // Looked up at each switch by the text with its ampersand, as SMenus created it.
        MenuItemPtr plugins = menu->GetMenuItem({L"Plug&ins"});
        if (on) {
            ICommand *command = new CEmptyCmd(MenuText().toStdWString());
            plugins->InsertCommand(command);
        } else {
            // Finds the entry by its text, so it must be the same text the command was created
            // with.
            plugins->RemoveItem(MenuText().toStdWString());
        }
    }
    // Assigning to a scoped connection drops the one it held before, so switching on twice in a
    // row would still count each event once.
    if (on)
        m_events
            = m_pOwner->m_pApp->sigDocumentEvent.connect([this](int, IDocument *) { ++m_nEvents; });
    else
        m_events.disconnect();
    // Reached only when nothing above has thrown.
    m_bActive = on;
}

// The menu bar with its "Plug&ins" menu, over a real commands storage.
struct SMenus
{
    // The menu receives the addresses of the storage and the bar, so both are declared before it
    // and destroyed after it.
    SMenus()
        : storage(App())
        , menu(&storage, &bar)
    {
        menu.SetLiteMode(false);
        // "&File" takes position 0 and "Plug&ins" position 1. The ampersand marks the shortcut
        // letter and is part of the text in all lookups.
        menu.InsertSubMenu(new CEmptyCmd(L"&File"), 0);
        menu.InsertSubMenu(new CEmptyCmd(L"Plug&ins"), 1);
        menu.ShowMenuSet(false, true);
    }

    // Lists what stands in the menu at this moment, with "|" for a separator. The list is empty if
    // the menu is missing.
    QStringList PluginsEntries() const
    {
        QStringList texts;
        for (QAction *top : bar.actions()) {
            if (top->text() != QLatin1String("Plug&ins"))
                continue;
            for (QAction *action : top->menu()->actions())
                texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        }
        return texts;
    }

    // Returns the first entry with exactly this text or null, which the caller has to check.
    QAction *PluginsEntry(const QString &text) const
    {
        for (QAction *top : bar.actions()) {
            if (top->text() != QLatin1String("Plug&ins"))
                continue;
            for (QAction *action : top->menu()->actions()) {
                if (action->text() == text)
                    return action;
            }
        }
        return nullptr;
    }

    CRegistryCommandsStorage storage;
    QMenuBar bar;
    // Declared last, so it is destroyed first, while storage and bar still exist.
    CTEMenu menu;
};

// Catches the help pages the dialogs open instead of starting a browser.
class CUrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Qt then calls the slot "open" of this object, found by its name, for web addresses passed to
    // QDesktopServices.
    CUrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    // The handlers hold for the whole process, so they are taken back here and other tests do not
    // reach a catcher that is gone.
    ~CUrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    QList<QUrl> m_opened;

public slots:
    // Has to be a slot with this name, because the handlers are registered with the text "open".
    void open(const QUrl &url) { m_opened << url; }
};

struct SPluginDesc
{
    QString displayName;
    QString stateName;
    QStringList parts;
};

// The entries are not in name order, and one begins with a small letter, so the expected order
// Alpine, Kesmic, Twig shows real sorting without regard to case. Between them they cover a
// plug-in with one part, with two and with none.
const QList<SPluginDesc> kPlugins = {
    {QStringLiteral("Twig Plugin"), QStringLiteral("Twig"), {QStringLiteral("Twig")}},
    {QStringLiteral("Kesmic Plugin"),
     QStringLiteral("Kesmic"),
     {QStringLiteral("Kesmic 1"), QStringLiteral("Kesmic 2")}},
    {QStringLiteral("Empty Plugin"), QStringLiteral("Empty"), {}},
    {QStringLiteral("alpine Plugin"), QStringLiteral("Alpine"), {QStringLiteral("Alpine")}},
};

// One run of the program as far as plug-ins are concerned: a settings store over the
// file, the plug-ins, and the manager with their states restored.
struct SSession
{
    // Sets up the settings, then the plug-ins, then the manager. Stored states are not loaded
    // here; a test that wants them calls LoadPluginStates() itself, and the others start with all
    // parts off.
    SSession(const QString &settingsFile, const QList<SPluginDesc> &descs = kPlugins)
        : manager(App())
    {
        // An INI file at a given path, so that a later session or a separate QSettings can read
        // the same values.
        registry.Init(App(),
                      L"Software\\Tessel\\TesselIDE\\",
                      new QSettings(settingsFile, QSettings::IniFormat));
        // The plug-ins reach the settings through the application, so this must be set before any
        // state is loaded or saved.
        App()->m_pRegistry = &registry;
        std::vector<IPlugin *> list;
        for (const SPluginDesc &desc : descs) {
            plugins.push_back(
                std::make_unique<CTestPlugin>(desc.displayName, desc.stateName, desc.parts));
            // Menu and log are connected before the manager gets the plug-in, so no switch can go
            // by unrecorded.
            plugins.back()->m_pMenu = &menus.menu;
            plugins.back()->m_pLog = &log;
            list.push_back(plugins.back().get());
        }
        manager.AddPlugins(list);
        manager.InitPlugins();
    }
    // The body runs before the members are destroyed, so the application does not keep a pointer
    // to a registry that is going away.
    ~SSession() { App()->m_pRegistry = nullptr; }

    CTestPlugin *Plugin(const QString &displayName) const
    {
        // The cast holds because the manager was given nothing but CTestPlugin objects in the
        // constructor.
        return static_cast<CTestPlugin *>(manager.GetPlugin(displayName.toStdWString()));
    }

    // Row of the part in the dialog's table, or -1.
    static int Row(const CPluginsTable *table, const QString &part)
    {
        for (int row = 0; row < table->rowCount(); ++row) {
            // Column 1 shows the name of the part, not of the plug-in, so "Kesmic 2" is found but
            // "Kesmic Plugin" is not.
            if (table->item(row, 1)->text() == part)
                return row;
        }
        return -1;
    }

    SMenus menus;
    CTERegistryManager registry;
    // Owns the plug-ins while the manager works with plain pointers. Declared before the manager,
    // they are destroyed after it.
    std::vector<std::unique_ptr<CTestPlugin>> plugins;
    CPluginManager manager;
    // Filled by CTestPart::Activate() with lines such as "Twig on"; a test clears it after its own
    // preparations.
    QStringList log;
};

// Menu items come either as plain text or as an object with a "text" value. An item of another
// kind gives an empty text, so the number of items is kept.
QStringList jsonTexts(const QJsonArray &items)
{
    QStringList texts;
    for (const QJsonValue &item : items)
        texts << (item.isString() ? item.toString()
                                  : item.toObject().value(QStringLiteral("text")).toString());
    return texts;
}

} // namespace

class tst_Plugins : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuEntry();
    void dialogRows();
    void dialogAccept_data();
    void dialogAccept();
    void cancelChangesNothing();
    void untickingLeavesSiblings();
    void switchedOffPartLosesMenuAndHandlers();
    void failingPartDoesNotStopTheOthers();
    void statesSurviveRestart();
    void faultyStatesDoNotStopTheOthers();
    void columnWidthsFollowResize_data();
    void columnWidthsFollowResize();
    void helpOnF1AndWhatsThis();
    void noHelpWithEmptyAddress();
    void enabledStateSurvivesRestartOfTheProgram();

private:
    // The tests share this one path, and init() deletes the file, so each starts with nothing
    // stored.
    QString SettingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    QTemporaryDir m_dir;
};

// Runs before each test function and before each data row.
void tst_Plugins::init()
{
    QVERIFY(m_dir.isValid());
    // The result is ignored because there is usually nothing to delete the first time.
    QFile::remove(SettingsFile());
    App()->m_fScale = 1.0f;
}

// Runs after a failed test too. A failed check leaves the test function early, so what it changed
// in the application is put back here.
void tst_Plugins::cleanup()
{
    App()->m_pRegistry = nullptr;
    App()->m_fScale = 1.0f;
}

// Calls OnFillMenu() on a manager without plug-ins and follows the new entry from the menu to the
// command behind it.
void tst_Plugins::menuEntry()
{
    SMenus menus;
    ICommand *other = new CEmptyCmd(L"Twig Settings");
    // Something has to stand in the menu already, so that the separator before "Plugins Manager"
    // has entries to divide.
    menus.menu.GetMenuItem({L"Plug&ins"})->InsertCommand(other);
    CPluginManager manager(App());
    manager.OnFillMenu(&menus.menu);
    QCOMPARE(menus.PluginsEntries(),
             (QStringList{QStringLiteral("Twig Settings"),
                          QStringLiteral("|"),
                          QStringLiteral("Plugins Manager")}));
    auto *action = qobject_cast<CTEAction *>(menus.PluginsEntry(QStringLiteral("Plugins Manager")));
    QVERIFY(action);
    // The entry carries just an id; the storage must turn it into the command, which shows that
    // the command was registered there.
    ICommand *command = menus.storage.GetCommand(action->GetCommandId());
    QVERIFY(command);
    QCOMPARE(QString::fromStdWString(command->GetName()), QStringLiteral("CActivatePluginsCmd"));
}

void tst_Plugins::dialogRows()
{
    SSession session(SettingsFile());
    session.manager.LoadPluginStates();
    // Switched on directly, without the dialog, so the ticks below have to come from the state of
    // the part.
    session.Plugin(QStringLiteral("Kesmic Plugin"))->Part(1)->Activate(true);

    // Set before the dialog is created, since the size is compared right after construction. 900
    // by 1200 at a scale of 1.5 corresponds to 600 by 800 at 1.
    App()->m_fScale = 1.5f;
    CPluginsActivateDialog dialog(nullptr, &session.manager);
    QCOMPARE(dialog.size(), QSize(900, 1200));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Plugins"));
    QVERIFY(dialog.isModal());

    CPluginsTable *table = dialog.GetTable();
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Status"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Plugin"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Description"));
    QVERIFY(table->verticalHeader()->isHidden());

    // Plug-ins in display-name order (case ignored), parts in their own order; the
    // plug-in without parts has no row.
    QStringList names;
    QList<bool> ticked;
    for (int row = 0; row < table->rowCount(); ++row) {
        names << table->item(row, 1)->text();
        ticked << table->GetCheckBox(row)->IsChecked();
        QCOMPARE(table->item(row, 2)->text(), QStringLiteral("Support for ") + names.last());
        QCOMPARE(table->GetCheckBox(row)->GetCheckBox()->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(names,
             (QStringList{QStringLiteral("Alpine"),
                          QStringLiteral("Kesmic 1"),
                          QStringLiteral("Kesmic 2"),
                          QStringLiteral("Twig")}));
    // Part(1) of Kesmic is "Kesmic 2", the third row.
    QCOMPARE(ticked, (QList<bool>{false, false, true, false}));
    // Row 1 is "Kesmic 1"; its check box must know the plug-in it belongs to, which ties the
    // editions together.
    QCOMPARE(table->GetCheckBox(1)->GetPlugin(),
             static_cast<IPlugin *>(session.Plugin(QStringLiteral("Kesmic Plugin"))));
}

// The "switched" column holds the exact log after OK, so it covers both the order and the absence
// of needless switches.
void tst_Plugins::dialogAccept_data()
{
    QTest::addColumn<QStringList>("activeBefore");
    QTest::addColumn<QStringList>("clicks"); // parts whose check box is clicked, in order
    QTest::addColumn<QStringList>("switched");
    QTest::addColumn<QStringList>("activeAfter");

    QTest::newRow("no change switches nothing")
        << QStringList{"Twig"} << QStringList{} << QStringList{} << QStringList{"Twig"};
    QTest::newRow("switch one on")
        << QStringList{} << QStringList{"Twig"} << QStringList{"Twig on"} << QStringList{"Twig"};
    QTest::newRow("switch one off, leave the others")
        << QStringList{"Twig", "Alpine"} << QStringList{"Twig"} << QStringList{"Twig off"}
        << QStringList{"Alpine"};
    QTest::newRow("ticked and unticked again is no change")
        << QStringList{} << QStringList{"Twig", "Twig"} << QStringList{} << QStringList{};
    // The old edition goes off before the new one comes on, so the two are not active together at
    // any time.
    QTest::newRow("another edition replaces the active one")
        << QStringList{"Kesmic 1"} << QStringList{"Kesmic 2"}
        << QStringList{"Kesmic 1 off", "Kesmic 2 on"} << QStringList{"Kesmic 2"};
    // The second click clears the first tick. As nothing is switched before OK, "Kesmic 1" does
    // not appear in the log at all.
    QTest::newRow("only one edition can be ticked")
        << QStringList{} << QStringList{"Kesmic 1", "Kesmic 2"} << QStringList{"Kesmic 2 on"}
        << QStringList{"Kesmic 2"};
    // The expected log follows the rows of the dialog, Alpine, Kesmic, Twig.
    QTest::newRow("several plug-ins at once")
        << QStringList{"Alpine"} << QStringList{"Alpine", "Kesmic 1", "Twig"}
        << QStringList{"Alpine off", "Kesmic 1 on", "Twig on"} << QStringList{"Kesmic 1", "Twig"};
}

void tst_Plugins::dialogAccept()
{
    QFETCH(QStringList, activeBefore);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, switched);
    QFETCH(QStringList, activeAfter);

    SSession session(SettingsFile());
    for (const auto &plugin : session.plugins) {
        for (const auto &part : plugin->m_parts) {
            // Puts the parts into their starting state before the dialog is built.
            if (activeBefore.contains(part->m_name))
                part->Activate(true);
        }
    }
    // Removes the lines written by that preparation; what follows comes from the dialog.
    session.log.clear();

    CPluginsActivateDialog dialog(nullptr, &session.manager);
    QSignalSpy states(&dialog, &QDialog::accepted);
    int raised = 0;
    // Counts the manager's signal. One is expected for each OK, even when no part was switched.
    boost::signals2::scoped_connection counting
        = session.manager.sigStatesLoaded.connect([&] { ++raised; });
    CPluginsTable *table = dialog.GetTable();
    for (const QString &part : clicks) {
        const int row = SSession::Row(table, part);
        QVERIFY(row >= 0);
        // A click goes through the check box like one from the user, with the signals that make
        // editions exclude each other.
        table->GetCheckBox(row)->GetCheckBox()->click();
    }
    QVERIFY(session.log.isEmpty()); // nothing switches before OK
    dialog.accept();

    QCOMPARE(session.log, switched);
    QStringList active;
    for (const auto &plugin : session.plugins) {
        for (const auto &part : plugin->m_parts) {
            if (part->m_bActive)
                active << part->m_name;
        }
    }
    // The parts were collected in the order of kPlugins, where Twig comes before Kesmic, so both
    // lists are sorted before they are compared.
    active.sort();
    activeAfter.sort();
    QCOMPARE(active, activeAfter);
    QCOMPARE(raised, 1);
    QCOMPARE(states.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_Plugins::cancelChangesNothing()
{
    SSession session(SettingsFile());
    CPluginsActivateDialog dialog(nullptr, &session.manager);
    int raised = 0;
    boost::signals2::scoped_connection counting
        = session.manager.sigStatesLoaded.connect([&] { ++raised; });
    // Ticks the rows so that there would be something to switch if reject() did not drop it.
    for (int row = 0; row < dialog.GetTable()->rowCount(); ++row)
        dialog.GetTable()->GetCheckBox(row)->SetChecked(true);
    dialog.reject();
    QVERIFY(session.log.isEmpty());
    QCOMPARE(raised, 0);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_Plugins::untickingLeavesSiblings()
{
    SSession session(SettingsFile());
    CPluginsActivateDialog dialog(nullptr, &session.manager);
    CPluginsTable *table = dialog.GetTable();
    CPluginCheckBox *first = table->GetCheckBox(SSession::Row(table, QStringLiteral("Kesmic 1")));
    CPluginCheckBox *second = table->GetCheckBox(SSession::Row(table, QStringLiteral("Kesmic 2")));
    CPluginCheckBox *twig = table->GetCheckBox(SSession::Row(table, QStringLiteral("Twig")));
    twig->SetChecked(true);
    first->SetChecked(true);
    // Ticking the second edition must clear the first, which was ticked just before.
    second->SetChecked(true);
    QVERIFY(!first->IsChecked());
    QVERIFY(twig->IsChecked()); // another plug-in is not touched
    // Clearing the second edition must not bring the first one back; no edition at all is a valid
    // choice.
    second->SetChecked(false);
    QVERIFY(!first->IsChecked());
    QVERIFY(!second->IsChecked());
}

void tst_Plugins::switchedOffPartLosesMenuAndHandlers()
{
    // The temporary settings object writes its value to the file when it is destroyed at the end
    // of this statement, before the session opens the file.
    QSettings(SettingsFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("Plugins/Twig"), QStringLiteral("active"));
    SSession session(SettingsFile());
    session.manager.LoadPluginStates();
    CTestPart *twig = session.Plugin(QStringLiteral("Twig Plugin"))->Part(0);
    QVERIFY(session.menus.PluginsEntries().contains(QStringLiteral("Twig Settings")));
    // Raises the application's event by hand; the count shows whether the part is connected.
    App()->sigDocumentEvent(0, nullptr);
    QCOMPARE(twig->m_nEvents, 1);

    // Builds a new dialog each time, so its ticks start from the current state and one click is
    // always a change.
    auto toggleTwig = [&] {
        CPluginsActivateDialog dialog(nullptr, &session.manager);
        CPluginsTable *table = dialog.GetTable();
        table->GetCheckBox(SSession::Row(table, QStringLiteral("Twig")))->GetCheckBox()->click();
        dialog.accept();
    };

    toggleTwig();
    QVERIFY(!session.menus.PluginsEntries().contains(QStringLiteral("Twig Settings")));
    App()->sigDocumentEvent(0, nullptr);
    // Still 1 after a second event: the connection is gone and not just the menu entry.
    QCOMPARE(twig->m_nEvents, 1);

    toggleTwig();
    // Counted, because a mere search would not notice an entry inserted twice.
    QCOMPARE(session.menus.PluginsEntries().count(QStringLiteral("Twig Settings")), 1);
    App()->sigDocumentEvent(0, nullptr);
    QCOMPARE(twig->m_nEvents, 2);
    QCOMPARE(session.log, (QStringList{"Twig on", "Twig off", "Twig on"}));
}

void tst_Plugins::failingPartDoesNotStopTheOthers()
{
    SSession session(SettingsFile());
    // "alpine Plugin" comes first in name order, so its failure happens before the others have had
    // their turn.
    session.Plugin(QStringLiteral("alpine Plugin"))->Part(0)->m_bThrowOnActivate = true;
    CPluginsActivateDialog dialog(nullptr, &session.manager);
    // Going down the rows, "Kesmic 2" clears the tick of "Kesmic 1", which is why only the second
    // edition is in the log.
    for (int row = 0; row < dialog.GetTable()->rowCount(); ++row)
        dialog.GetTable()->GetCheckBox(row)->SetChecked(true);
    dialog.accept();
    // "Alpine on" is there although the switch failed, since the part writes its line before it
    // throws.
    QCOMPARE(session.log, (QStringList{"Alpine on", "Kesmic 2 on", "Twig on"}));
    QVERIFY(session.Plugin(QStringLiteral("Twig Plugin"))->Part(0)->m_bActive);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_Plugins::statesSurviveRestart()
{
    {
        // The inner block stands for one run of the program: its end destroys the dialog and then
        // the session with its settings.
        SSession first(SettingsFile());
        first.manager.LoadPluginStates();
        QVERIFY(first.log.isEmpty()); // nothing stored: everything starts off
        CPluginsActivateDialog dialog(nullptr, &first.manager);
        CPluginsTable *table = dialog.GetTable();
        table->GetCheckBox(SSession::Row(table, QStringLiteral("Twig")))->SetChecked(true);
        table->GetCheckBox(SSession::Row(table, QStringLiteral("Kesmic 2")))->SetChecked(true);
        dialog.accept();
        // Saving is a separate step here; the plug-ins write their values to the store when the
        // manager asks them to.
        first.manager.SavePluginStates();
    }
    QSettings stored(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Plugins/Twig")).toString(), QStringLiteral("active"));
    // Alpine was not touched, yet its state is written out as "none".
    QCOMPARE(stored.value(QStringLiteral("Plugins/Alpine")).toString(), QStringLiteral("none"));

    {
        // A new session has new plug-ins with all parts off, so what is on afterwards comes from
        // the file.
        SSession second(SettingsFile());
        second.manager.LoadPluginStates();
        QVERIFY(second.Plugin(QStringLiteral("Twig Plugin"))->Part(0)->m_bActive);
        QVERIFY(!second.Plugin(QStringLiteral("Kesmic Plugin"))->Part(0)->m_bActive);
        QVERIFY(second.Plugin(QStringLiteral("Kesmic Plugin"))->Part(1)->m_bActive);
        QVERIFY(!second.Plugin(QStringLiteral("alpine Plugin"))->Part(0)->m_bActive);
        // The menu is new as well. Its entries follow the order in which the states were loaded,
        // Kesmic before Twig.
        QCOMPARE(
            second.menus.PluginsEntries(),
            (QStringList{QStringLiteral("Kesmic 2 Settings"), QStringLiteral("Twig Settings")}));

        // Switched off in this run, off in the next.
        CPluginsActivateDialog dialog(nullptr, &second.manager);
        CPluginsTable *table = dialog.GetTable();
        table->GetCheckBox(SSession::Row(table, QStringLiteral("Twig")))->SetChecked(false);
        dialog.accept();
        second.manager.SavePluginStates();
    }
    SSession third(SettingsFile());
    third.manager.LoadPluginStates();
    QVERIFY(!third.Plugin(QStringLiteral("Twig Plugin"))->Part(0)->m_bActive);
    // Not touched in the second run, "Kesmic 2" must have been saved again with its state.
    QVERIFY(third.Plugin(QStringLiteral("Kesmic Plugin"))->Part(1)->m_bActive);
}

void tst_Plugins::faultyStatesDoNotStopTheOthers()
{
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Plugins/Twig"), QStringLiteral("active"));
    settings.setValue(QStringLiteral("Plugins/Alpine"), QStringLiteral("active"));
    // Matches neither edition, so both parts of Kesmic must stay off.
    settings.setValue(QStringLiteral("Plugins/Kesmic"), QStringLiteral("\x01garbage\x7f"));
    // Writes the values out before the session opens its own settings over the file.
    settings.sync();

    SSession session(SettingsFile());
    // Its stored value is "active", but LoadState() throws before using it. The plug-in sorts
    // first, so the others are loaded after the failure.
    session.Plugin(QStringLiteral("alpine Plugin"))->m_bThrowOnLoad = true;
    int raised = 0;
    boost::signals2::scoped_connection counting
        = session.manager.sigStatesLoaded.connect([&] { ++raised; });
    session.manager.LoadPluginStates();
    // The signal still comes once, although one plug-in failed to load.
    QCOMPARE(raised, 1);
    QVERIFY(session.Plugin(QStringLiteral("Twig Plugin"))->Part(0)->m_bActive);
    QVERIFY(!session.Plugin(QStringLiteral("Kesmic Plugin"))->Part(0)->m_bActive);
    QVERIFY(!session.Plugin(QStringLiteral("Kesmic Plugin"))->Part(1)->m_bActive);

    // A plug-in that cannot save does not keep the ones after it from saving.
    session.Plugin(QStringLiteral("alpine Plugin"))->m_bThrowOnSave = true;
    // Gives Kesmic a new state to save, so the check below cannot be met by the old stored text.
    session.Plugin(QStringLiteral("Kesmic Plugin"))->Part(0)->Activate(true);
    session.manager.SavePluginStates();
    // Settings objects of one process over one file share what they hold.
    QSettings stored(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Plugins/Kesmic")).toString(), QStringLiteral("Kesmic 1"));
    QCOMPARE(stored.value(QStringLiteral("Plugins/Twig")).toString(), QStringLiteral("active"));
}

void tst_Plugins::columnWidthsFollowResize_data()
{
    QTest::addColumn<QSize>("size");
    // A default QSize is invalid, and the test then leaves the dialog at its own size.
    QTest::newRow("default") << QSize();
    QTest::newRow("narrow") << QSize(301, 400);
    QTest::newRow("wide") << QSize(1003, 500);
}

void tst_Plugins::columnWidthsFollowResize()
{
    QFETCH(QSize, size);
    SSession session(SettingsFile());
    CPluginsActivateDialog dialog(nullptr, &session.manager);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (size.isValid())
        dialog.resize(size);
    CPluginsTable *table = dialog.GetTable();
    // The table may get its width some time after the window appears, so this waits instead of
    // reading a zero.
    QTRY_VERIFY(table->viewport()->width() > 0);
    const int width = table->viewport()->width();
    // Repeats until the resize has reached the columns or the waiting time is over; the two checks
    // below can then compare once.
    QTRY_COMPARE(table->columnWidth(0), width / 7);
    QCOMPARE(table->columnWidth(1), width / 4);
    // The last column takes what the whole-number divisions leave, so the three fill the viewport
    // exactly. At 1003 pixels they are 143, 250 and 610, where three separate fractions would
    // leave a gap.
    QCOMPARE(table->columnWidth(2), width - width / 4 - width / 7);
}

void tst_Plugins::helpOnF1AndWhatsThis()
{
    // Created first, so it catches addresses until the dialog is gone.
    CUrlCatcher catcher;
    SSession session(SettingsFile());
    CPluginsActivateDialog dialog(nullptr, &session.manager);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QTest::keyClick(&dialog, Qt::Key_F1);
    QCOMPARE(catcher.m_opened.size(), 1);
    QVERIFY(catcher.m_opened.at(0).toString().endsWith(QLatin1String("plugins_manager.html")));
    // Asking for help must not close the dialog.
    QVERIFY(dialog.isVisible());

    // The question mark button of a title bar enters the same mode. The dialog answers it by
    // opening the help page a second time.
    QWhatsThis::enterWhatsThisMode();
    QCOMPARE(catcher.m_opened.size(), 2);
    QCOMPARE(catcher.m_opened.at(1), catcher.m_opened.at(0));
    // The mode must have ended again; otherwise the next click would be taken as a question about
    // a widget.
    QVERIFY(!QWhatsThis::inWhatsThisMode());
}

void tst_Plugins::noHelpWithEmptyAddress()
{
    CUrlCatcher catcher;
    // Uses the base dialog itself, since here the help address has to be empty.
    CDialogWithOnlineHelp dialog(nullptr, QString());
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    QVERIFY(catcher.m_opened.isEmpty());
    QVERIFY(dialog.isVisible());
    // The dialog's own keys still work.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The signal shows that Escape really reached the dialog and closed it.
    QCOMPARE(rejected.count(), 1);
}

void tst_Plugins::enabledStateSurvivesRestartOfTheProgram()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // The library provides the "Probe Plugin" whose stored state is followed through the runs.
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // Starts the program, waits for its report and prints details if it did not end well. It does
    // not fail the test by itself, so each caller checks the exit code.
    auto start = [&box] {
        const AppSandbox::Run run = box.run();
        if (!run.finished || run.exitCode != 0)
            qWarning() << "exit" << run.exitCode << run.stderrText << run.trace;
        return run;
    };
    // The settings object is destroyed at the end of the function and so writes the file before
    // the next start.
    auto setStored = [&box](const QString &value) {
        QSettings settings(box.configFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Plugins/Probe"), value);
    };

    // First start with nothing stored for the plug-in, which must come up switched off.
    AppSandbox::Run run = start();
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.probe.value(QStringLiteral("active")).toBool());
    // The "Plugins Manager" entry closes the "Plug&ins" menu.
    QStringList entries;
    // Picks the "Plug&ins" menu out of the reported menu bar; if it is missing the list stays
    // empty and the next check fails.
    for (const QJsonValue &menu : run.probe.value(QStringLiteral("menus")).toArray()) {
        if (menu.toObject().value(QStringLiteral("text")).toString() == QLatin1String("Plug&ins"))
            entries = jsonTexts(menu.toObject().value(QStringLiteral("items")).toArray());
    }
    // Makes sure there are two entries before the last two are taken; a failure prints those that
    // were found.
    QVERIFY2(entries.size() >= 2, qPrintable(entries.join(QLatin1Char(','))));
    QCOMPARE(entries.mid(entries.size() - 2),
             (QStringList{QStringLiteral("-"), QStringLiteral("Plugins Manager")}));

    // Switched on once, it stays on over two more runs that leave the settings alone;
    // switched off, it stays off.
    setStored(QStringLiteral("active"));
    // The first start reads the value written by the test; the second reads what the first left
    // behind, so a program that lost the state on exit would fail here.
    for (int i = 0; i < 2; ++i) {
        run = start();
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.probe.value(QStringLiteral("active")).toBool());
        // The trace shows that the plug-in got the stored text itself and did not merely end up
        // active.
        QVERIFY(run.trace.contains(QStringLiteral("plugin Probe Plugin load state active")));
    }
    setStored(QStringLiteral("none"));
    for (int i = 0; i < 2; ++i) {
        run = start();
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.probe.value(QStringLiteral("active")).toBool());
    }
    // Read from the file after the last run has ended, so it is the value the program left there.
    QCOMPARE(QSettings(box.configFile(), QSettings::IniFormat)
                 .value(QStringLiteral("Plugins/Probe"))
                 .toString(),
             QStringLiteral("none"));
}

TESSEL_TEST_APP_MAIN(tst_Plugins)
#include "tst_plugins.moc"
