// The Tortel plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its two Plugins Manager rows, the edition switch as one
// table (stored value or action -> edition, library, help handler, documents, what is
// saved), the order of the switching steps, the edition a project's README.md names
// (one table), the sub-menu and its two commands, and the icon after a style change.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/App/ResourceManager.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/MainFrame/AppLookManager.h"
#include "App/Menu/Menu.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"
#include "Portfolio/NewProjectDlg.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char kSite[] = "https://tortel.org";
const wchar_t *const kTopMenus[] = {L"&File", L"&Project", L"Plug&ins", L"&Help"};

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QAction *Entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Notes the addresses the desktop would open.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

} // namespace

class tst_TortelSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rows();
    void editions_data();
    void editions();
    void switchingStepsInOrder();
    void readme_data();
    void readme();
    void projectOverAnEditionThenClosed();
    void menu();
    void createProjectOffersTheTypeAlone();
    void goToOpensTheSite();
    void iconAfterStyleChange();
    void completionOfTheActiveEdition();

private:
    TE::SDK::IPlugin *Plugin() const { return m_pKit->Plugins()->GetPlugin(L"Tortel Plugin"); }
    TE::SDK::IPluginActivateHandler *Handler(int edition) const
    {
        return Plugin()->GetActivateHandlers().at(size_t(edition - 3));
    }
    // "libraries on; rows ticked; active help handlers; documents equipped".
    QString State() const;
    void Store(const QString &value)
    {
        m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", L"Tortel", value.toStdWString());
    }
    QString Stored() const
    {
        return QString::fromStdWString(m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", L"Tortel"));
    }
    void AllOff();
    // The plug-in's lines of the lifecycle log written since the last call.
    QStringList NewTrace();
    // The "Plug&ins" menu after the main frame filled its menus.
    QMenu *FillMenus();

    QTemporaryDir m_traceDir;
    QString m_sTrace;
    int m_traceSeen = 0;
    CResourceManager m_resources;
    std::unique_ptr<CPluginTestKit> m_pKit;
    std::unique_ptr<CRegistryCommandsStorage> m_pCommands;
    std::unique_ptr<QMenuBar> m_pBar;
    std::unique_ptr<CTEMenu> m_pMenu;
    CTesselDoc *m_pDocument = nullptr;
    int m_folders = 0;
};

void tst_TortelSwitch::initTestCase()
{
    QVERIFY(m_traceDir.isValid());
    m_sTrace = m_traceDir.filePath(QStringLiteral("trace.txt"));
    qputenv("TESSEL_TRACE_FILE", m_sTrace.toUtf8());
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    static_cast<CPluginKitApp *>(qApp)->m_pResources = &m_resources;
    const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTortel.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
    // A PHP document open all along: the document manager equips it or not.
    m_pDocument = m_pKit->Open(QStringLiteral("page.php"), QStringLiteral("<?php\n$x = 1;\n"));
    QVERIFY(m_pDocument);
    QVERIFY(m_pKit->Parsed(m_pDocument));
}

void tst_TortelSwitch::cleanupTestCase()
{
    if (m_pDocument)
        m_pKit->Close(m_pDocument);
    m_pMenu.reset();
    m_pBar.reset();
    m_pCommands.reset();
    m_pKit.reset();
    static_cast<CPluginKitApp *>(qApp)->m_pResources = nullptr;
}

void tst_TortelSwitch::init()
{
    if (m_pKit->Project() && m_pKit->Project()->IsProjectOpen())
        m_pKit->CloseProject();
    AllOff();
    NewTrace();
}

void tst_TortelSwitch::AllOff()
{
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        if (handler->IsActive())
            handler->Activate(false);
    }
}

QStringList tst_TortelSwitch::NewTrace()
{
    QStringList lines = QString::fromUtf8(Read(m_sTrace)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList fresh;
    for (int i = m_traceSeen; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("Tortel: ")))
            fresh << lines.at(i).mid(8);
    }
    m_traceSeen = lines.size();
    return fresh;
}

QString tst_TortelSwitch::State() const
{
    QStringList libraries;
    for (const wchar_t *name : {L"Tortel 3", L"Tortel 4"}) {
        if (m_pKit->Parser()->GetACLibraries()->IsActive(name))
            libraries << QString::fromWCharArray(name);
    }
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        if (handler->IsActive())
            rows << QString::fromStdWString(handler->GetName());
    }
    const QStringList help = HelpHandlerNames(m_pKit->HelpManager()->GetActiveHandlers(), QStringLiteral("CTortel"));
    const size_t marks = m_pKit->Parsed(m_pDocument)->GetComponents(L"CCakeDocManager").size();
    return QStringLiteral("%1; %2; %3; %4")
        .arg(libraries.join(QLatin1Char('+')), rows.join(QLatin1Char('+')), help.join(QLatin1Char('+')),
             QString::number(marks));
}

QMenu *tst_TortelSwitch::FillMenus()
{
    m_pMenu.reset();
    m_pBar = std::make_unique<QMenuBar>();
    m_pCommands = std::make_unique<CRegistryCommandsStorage>(m_pKit->App());
    m_pMenu = std::make_unique<CTEMenu>(m_pCommands.get(), m_pBar.get());
    int position = 0;
    for (const wchar_t *title : kTopMenus)
        m_pMenu->InsertSubMenu(new TE::SDK::CEmptyCmd(title), position++);
    m_pMenu->GetMenuItem({L"&File"})->InsertSubMenu(new TE::SDK::CEmptyCmd(L"&New"), 0);
    m_pKit->App()->GetMainFrame()->sigFillMenu(m_pMenu.get());
    m_pMenu->ShowMenuSet(true, true);
    for (QAction *action : m_pBar->actions()) {
        if (action->text() == QLatin1String("Plug&ins"))
            return action->menu();
    }
    return nullptr;
}

void tst_TortelSwitch::rows()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CCakeComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        rows << QString::fromStdWString(handler->GetName()) + QStringLiteral(": ")
                    + QString::fromStdWString(handler->GetDescription());
        QVERIFY(!handler->GetIcon().isNull());
    }
    QCOMPARE(rows, (QStringList{"Tortel 3: Wizard for installing; Autocomplete for Tortel 3 Core Helpers, "
                                "Components, Behaviors and Dynamic Help",
                                "Tortel 4: Wizard for installing; Autocomplete for Tortel 4 Core Helpers, "
                                "Components, Behaviors and Dynamic Help"}));
    // Nothing on at the first start; both help handlers parked.
    QCOMPARE(State(), QStringLiteral("; ; ; 0"));
    QCOMPARE(HelpHandlerNames(m_pKit->HelpManager()->GetParkedHandlers(), QStringLiteral("CTortel")), (QStringList{"CTortelDynHelpHandler3", "CTortelDynHelpHandler4"}));
}

void tst_TortelSwitch::editions_data()
{
    QTest::addColumn<int>("before");      // the edition on first, 0 for none
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("state");   // as State() gives it
    QTest::addColumn<QString>("saved");   // what SaveState writes then

    const QString three = QStringLiteral("Tortel 3; Tortel 3; CTortelDynHelpHandler3; 1");
    const QString four = QStringLiteral("Tortel 4; Tortel 4; CTortelDynHelpHandler4; 1");
    const QString none = QStringLiteral("; ; ; 0");
    QTest::newRow("stored Tortel3") << 0 << "load Tortel3" << three << "Tortel3";
    QTest::newRow("stored Tortel4 over 3") << 3 << "load Tortel4" << four << "Tortel4";
    QTest::newRow("stored tortel3") << 0 << "load tortel3" << none << "";
    QTest::newRow("stored row name") << 0 << "load Tortel 3" << none << "";
    QTest::newRow("stored empty") << 4 << "load " << none << "";
    QTest::newRow("4 while 3 is on") << 3 << "4 on" << four << "Tortel4";
    QTest::newRow("3 while 4 is on") << 4 << "3 on" << three << "Tortel3";
    QTest::newRow("the active one again") << 3 << "3 on" << three << "Tortel3";
    QTest::newRow("4 off") << 4 << "4 off" << none << "";
    QTest::newRow("3 off while 4 is on") << 4 << "3 off" << four << "Tortel4";
    QTest::newRow("4 off while 3 is on") << 3 << "4 off" << three << "Tortel3";
    QTest::newRow("project closed") << 4 << "close" << none << "";
}

void tst_TortelSwitch::editions()
{
    QFETCH(int, before);
    QFETCH(QString, action);
    QFETCH(QString, state);
    QFETCH(QString, saved);
    if (before)
        Handler(before)->Activate(true);
    if (action.startsWith(QLatin1String("load "))) {
        Store(action.mid(5));
        Plugin()->LoadState();
    } else if (action == QLatin1String("close")) {
        const QString folder = m_pKit->WorkDir() + QStringLiteral("/plain%1").arg(++m_folders);
        QDir().mkpath(folder);
        QVERIFY(m_pKit->OpenProject(folder));
        m_pKit->CloseProject();
    } else {
        Handler(action.left(1).toInt())->Activate(action.endsWith(QLatin1String(" on")));
    }
    QCOMPARE(State(), state);
    Store(QStringLiteral("unchanged"));
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), saved);
}

void tst_TortelSwitch::switchingStepsInOrder()
{
    Handler(3)->Activate(true);
    QCOMPARE(NewTrace(), (QStringList{"library Tortel 3 on", "help CTortelDynHelpHandler3 active", "documents on"}));
    // The edition on goes off whole, the documents first, before the next comes on.
    Handler(4)->Activate(true);
    QCOMPARE(NewTrace(), (QStringList{"documents off", "library Tortel 3 off", "help CTortelDynHelpHandler3 parked",
                                      "library Tortel 4 on", "help CTortelDynHelpHandler4 active", "documents on"}));
    // The active edition again: off, then on.
    Handler(4)->Activate(true);
    QCOMPARE(NewTrace(), (QStringList{"documents off", "library Tortel 4 off", "help CTortelDynHelpHandler4 parked",
                                      "library Tortel 4 on", "help CTortelDynHelpHandler4 active", "documents on"}));
    // Another row's switching off touches nothing.
    Handler(3)->Activate(false);
    QCOMPARE(NewTrace(), QStringList());
    Handler(4)->Activate(false);
    QCOMPARE(NewTrace(), (QStringList{"documents off", "library Tortel 4 off", "help CTortelDynHelpHandler4 parked"}));
}

void tst_TortelSwitch::readme_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QByteArray>("readme"); // "none": no README.md; "folder": a folder of that name
    QTest::addColumn<QString>("edition");

    const QByteArray site(kSite);
    QTest::newRow("4.x") << 0 << "# App\n[Tortel](" + site + ") 4.x\n" << "Tortel4";
    QTest::newRow("3.x") << 0 << "[![Tortel](logo.png)](" + site + ") 3.x" << "Tortel3";
    QTest::newRow("3.x over 4") << 4 << "[x](" + site + ") 3.x" << "Tortel3";
    QTest::newRow("both markers") << 0 << "[x](" + site + ") 3.x and [y](" + site + ") 4.x" << "Tortel4";
    QTest::newRow("CRLF lines") << 0 << "Built on\r\n[x](" + site + ") 4.x\r\n" << "Tortel4";
    QTest::newRow("http") << 3 << QByteArray("[x](http://tortel.org) 4.x") << "Tortel3";
    QTest::newRow("trailing slash") << 3 << "[x](" + site + "/) 4.x" << "Tortel3";
    QTest::newRow("no scheme") << 3 << QByteArray("[x](tortel.org) 4.x") << "Tortel3";
    QTest::newRow("host alone") << 0 << QByteArray("tortel.org) 4.x") << "";
    QTest::newRow("blank before the edition") << 4 << "[x](" + site + ")  3.x" << "Tortel4";
    QTest::newRow("case counts") << 0 << "[x](" + site + ") 4.X" << "";
    QTest::newRow("5.x") << 4 << "[x](" + site + ") 5.x" << "Tortel4";
    QTest::newRow("no README") << 4 << QByteArray("none") << "Tortel4";
    QTest::newRow("README is a folder") << 3 << QByteArray("folder") << "Tortel3";
    QTest::newRow("binary") << 3 << QByteArray("\xff\xfe\0\0\x01[x](", 8) + site + QByteArray("\0) 4.x", 6)
                            << "Tortel3";
    QTest::newRow("binary around the marker")
        << 0 << QByteArray("\xff\xfe\0\x01", 4) + "(" + site + ") 4.x" + QByteArray("\0\x80", 2) << "Tortel4";
    QTest::newRow("marker after 4 MiB") << 0 << QByteArray(4 << 20, 'a') + "(" + site + ") 3.x" << "Tortel3";
}

void tst_TortelSwitch::readme()
{
    QFETCH(int, before);
    QFETCH(QByteArray, readme);
    QFETCH(QString, edition);
    if (before)
        Handler(before)->Activate(true);
    const QString folder = m_pKit->WorkDir() + QStringLiteral("/readme%1").arg(++m_folders);
    QVERIFY(QDir().mkpath(folder));
    if (readme == "folder")
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/README.md")));
    else if (readme != "none")
        QVERIFY(writeAll(folder + QStringLiteral("/README.md"), readme));
    QVERIFY(m_pKit->OpenProject(folder));
    const QString active = Handler(4)->IsActive() ? QStringLiteral("Tortel4")
                         : Handler(3)->IsActive() ? QStringLiteral("Tortel3")
                                                  : QString();
    QCOMPARE(active, edition);
}

void tst_TortelSwitch::projectOverAnEditionThenClosed()
{
    Handler(3)->Activate(true);
    const QString folder = m_pKit->WorkDir() + QStringLiteral("/four");
    QVERIFY(writeAll(folder + QStringLiteral("/README.md"), QByteArray("[Tortel](") + kSite + ") 4.x\n"));
    QVERIFY(m_pKit->OpenProject(folder));
    QCOMPARE(State(), QStringLiteral("Tortel 4; Tortel 4; CTortelDynHelpHandler4; 1"));
    m_pKit->CloseProject();
    QCOMPARE(State(), QStringLiteral("; ; ; 0"));
    Store(QStringLiteral("Tortel4"));
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), QString());
}

void tst_TortelSwitch::menu()
{
    for (int edition : {0, 3, 4}) {
        if (edition)
            Handler(edition)->Activate(true);
        QMenu *plugins = FillMenus();
        QVERIFY(plugins);
        QAction *tortel = Entry(plugins, QStringLiteral("Tortel"));
        QVERIFY(tortel && tortel->menu());
        QStringList texts;
        for (const QAction *action : tortel->menu()->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        }
        QCOMPARE(texts, (QStringList{"Create Project", "Create MVC", "Go to tortel.org", "-"}));
    }
}

void tst_TortelSwitch::createProjectOffersTheTypeAlone()
{
    QMenu *tortel = Entry(FillMenus(), QStringLiteral("Tortel"))->menu();
    QStringList offered;
    bool asked = false;
    TE::Base::SetDialogAnswerer([&](QDialog &dialog) {
        asked = true;
        for (TE::Portfolio::CPrjTemplateListCtrl *list : dialog.findChildren<TE::Portfolio::CPrjTemplateListCtrl *>()) {
            for (int i = 0; i < list->count(); ++i) {
                if (auto *item = dynamic_cast<TE::Portfolio::QPrjTemplateListItem *>(list->item(i)))
                    offered << QString::fromStdWString(item->GetProjectType()->GetName());
            }
        }
        dialog.reject();
    });
    Entry(tortel, QStringLiteral("Create Project"))->trigger();
    TE::Base::SetDialogAnswerer({});
    QVERIFY(asked);
    QCOMPARE(offered, QStringList{QStringLiteral("Empty Tortel Site")});
    QVERIFY(!m_pKit->Project()->IsProjectOpen());
}

void tst_TortelSwitch::goToOpensTheSite()
{
    CUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QAction *goTo = Entry(Entry(FillMenus(), QStringLiteral("Tortel"))->menu(), QStringLiteral("Go to tortel.org"));
    QVERIFY(goTo);
    goTo->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.urls, (QList<QUrl>{QUrl(QString::fromLatin1(kSite))}));
    QCOMPARE(recorder.urls.value(0).toString(), QString::fromLatin1(kSite));
}

void tst_TortelSwitch::iconAfterStyleChange()
{
    TE::SDK::IApplication *app = m_pKit->App();
    // A user's style that brings its own "cake" icon: a plain red square.
    CAppLookManager look(nullptr, app);
    const QString style = look.UserStylesFolder() + QStringLiteral("/Red");
    QVERIFY(writeAll(style + QStringLiteral("/style.qss"), "QWidget { }\n"));
    QPixmap red(32, 32);
    red.fill(Qt::red);
    QDir().mkpath(style + QStringLiteral("/icons"));
    QVERIFY(red.save(style + QStringLiteral("/icons/cake.ico"), "ICO"));
    const auto centre = [](const QIcon &icon) { return icon.pixmap(32, 32).toImage().pixelColor(16, 16); };
    QVERIFY(centre(Plugin()->GetIcon()) != QColor(Qt::red));
    look.LoadStyles();
    look.ApplyStyle(QStringLiteral("Red"), false);
    m_resources.SetLookManager(&look);
    m_resources.Init(app);
    m_resources.ReloadAndNotify();
    QCOMPARE(centre(Plugin()->GetIcon()), QColor(Qt::red));
    QCOMPARE(centre(Handler(4)->GetIcon()), QColor(Qt::red));
    m_resources.SetLookManager(nullptr);
    qApp->setStyleSheet(QString());
}

void tst_TortelSwitch::completionOfTheActiveEdition()
{
    // Edition 3 has Model, edition 4 Table; both have FlashComponent.
    const QString text = QStringLiteral("<?php\n$a = Mode\n$b = Tabl\n$c = FlashComp\n");
    const auto offered = [&](int edition) {
        AllOff();
        if (edition)
            Handler(edition)->Activate(true);
        CTesselDoc *document = m_pKit->Open(QStringLiteral("complete%1.php").arg(edition), text);
        QStringList found;
        for (const char *word : {"Mode", "Tabl", "FlashComp"}) {
            const QStringList texts = m_pKit->CompletionTexts(document, PointAfter(text, QLatin1String(word)));
            for (const char *name : {"Model", "Table", "FlashComponent"}) {
                if (QLatin1String(name).startsWith(QLatin1String(word)) && texts.contains(QLatin1String(name)))
                    found << QLatin1String(name);
            }
        }
        m_pKit->Close(document);
        return found;
    };
    QCOMPARE(offered(3), (QStringList{"Model", "FlashComponent"}));
    QCOMPARE(offered(4), (QStringList{"Table", "FlashComponent"}));
    QCOMPARE(offered(0), QStringList());
}

TESSEL_PLUGIN_KIT_MAIN(tst_TortelSwitch)
#include "tst_tortelswitch.moc"
