// The Kesmic plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its two Plugins Manager rows, the editions switched by the
// rows, by the stored setting and by closing a project, what a shut-down stores, the
// project type it registers, the completion of the active edition, and the icon of a
// user's style.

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
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QtTest>

class tst_KesmicSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rowsAndLibraries();
    void editions_data();
    void editions();
    void pluginsManagerLeavesOneEdition();
    void projectClosedLeavesNone();
    void saveStateWritesTheKey();
    void projectType();
    void helpHandlerOfTheActiveEdition();
    void completionOfTheActiveEdition();
    void userStyleIconReplacesThePlugins();

private:
    TE::SDK::IPlugin *Plugin() const { return m_pKit->Plugins()->GetPlugin(L"Kesmic Plugin"); }
    TE::SDK::IPluginActivateHandler *Handler(int index) const { return Plugin()->GetActivateHandlers().at(size_t(index)); }
    // "library name, key, rows active" of the present state.
    QString State() const;
    void SetStored(const QString &value)
    {
        m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", L"Kesmic", value.toStdWString());
    }
    QString Stored() const
    {
        return QString::fromStdWString(m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", L"Kesmic"));
    }

    std::unique_ptr<CPluginTestKit> m_pKit;
    CResourceManager m_resources;
};

void tst_KesmicSwitch::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    static_cast<CPluginKitApp *>(qApp)->m_pResources = &m_resources;
    const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libKesmic.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
}

void tst_KesmicSwitch::cleanupTestCase()
{
    m_pKit.reset();
    static_cast<CPluginKitApp *>(qApp)->m_pResources = nullptr;
}

QString tst_KesmicSwitch::State() const
{
    QStringList libraries;
    for (const wchar_t *name : {L"Kesmic 3", L"Kesmic 4"}) {
        if (m_pKit->Parser()->GetACLibraries()->IsActive(name))
            libraries << QString::fromWCharArray(name);
    }
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        if (handler->IsActive())
            rows << QString::fromStdWString(handler->GetName());
    }
    return QStringLiteral("%1; %2").arg(libraries.join(QLatin1Char('+')), rows.join(QLatin1Char('+')));
}

void tst_KesmicSwitch::rowsAndLibraries()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CKesmicComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        rows << QString::fromStdWString(handler->GetName()) + QStringLiteral(": ")
                    + QString::fromStdWString(handler->GetDescription());
        QVERIFY(!handler->GetIcon().isNull());
    }
    QCOMPARE(rows, (QStringList{
                       "Kesmic 3: Wizard for installing; Autocomplete for Kesmic 3 Framework API, Context and Dynamic Help",
                       "Kesmic 4: Wizard for installing; Autocomplete for Kesmic 4 Framework API, Context and Dynamic Help"}));
    // Both libraries off at the first start.
    QCOMPARE(State(), QStringLiteral("; "));
}

void tst_KesmicSwitch::editions_data()
{
    QTest::addColumn<QString>("before");   // the key switched on first, or none
    QTest::addColumn<QString>("action");   // "on 3", "on 4", "off 4", "stored <text>"
    QTest::addColumn<QString>("state");
    QTest::newRow("none, 4 on") << "" << "on 4" << "Kesmic 4; Kesmic 4";
    QTest::newRow("4, 3 on") << "Kesmic4" << "on 3" << "Kesmic 3; Kesmic 3";
    QTest::newRow("3, 4 on") << "Kesmic3" << "on 4" << "Kesmic 4; Kesmic 4";
    QTest::newRow("4, 4 off") << "Kesmic4" << "off 4" << "; ";
    QTest::newRow("4, stored Kesmic3") << "Kesmic4" << "stored Kesmic3" << "Kesmic 3; Kesmic 3";
    QTest::newRow("none, stored Kesmic4") << "" << "stored Kesmic4" << "Kesmic 4; Kesmic 4";
    QTest::newRow("4, stored Kesmic5") << "Kesmic4" << "stored Kesmic5" << "; ";
    QTest::newRow("4, stored kesmic4") << "Kesmic4" << "stored kesmic4" << "; ";
    QTest::newRow("3, stored empty") << "Kesmic3" << "stored " << "; ";
    QTest::newRow("3, stored the row's name") << "Kesmic3" << "stored Kesmic 3" << "; ";
}

void tst_KesmicSwitch::editions()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QString, state);
    if (!before.isEmpty()) {
        SetStored(before);
        Plugin()->LoadState();
    }
    if (action.startsWith(QLatin1String("stored "))) {
        SetStored(action.mid(7));
        Plugin()->LoadState();
    } else {
        Handler(action.endsWith(QLatin1Char('3')) ? 0 : 1)->Activate(action.startsWith(QLatin1String("on")));
    }
    QCOMPARE(State(), state);
    // Back to none for the next row.
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        if (handler->IsActive())
            handler->Activate(false);
    }
    QCOMPARE(State(), QStringLiteral("; "));
}

void tst_KesmicSwitch::pluginsManagerLeavesOneEdition()
{
    Handler(0)->Activate(true);
    CPluginsActivateDialog dialog(nullptr, m_pKit->Plugins());
    CPluginCheckBox *three = FindPluginRow(dialog, QStringLiteral("Kesmic 3"));
    CPluginCheckBox *four = FindPluginRow(dialog, QStringLiteral("Kesmic 4"));
    QVERIFY(three && four);
    QVERIFY(three->IsChecked() && !four->IsChecked());
    four->GetCheckBox()->click();
    dialog.accept();
    QCOMPARE(State(), QStringLiteral("Kesmic 4; Kesmic 4"));

    CPluginsActivateDialog again(nullptr, m_pKit->Plugins());
    CPluginCheckBox *ticked = FindPluginRow(again, QStringLiteral("Kesmic 4"));
    QVERIFY(ticked && ticked->IsChecked());
    ticked->GetCheckBox()->click();
    again.accept();
    QCOMPARE(State(), QStringLiteral("; "));
}

void tst_KesmicSwitch::projectClosedLeavesNone()
{
    const QString site = m_pKit->WorkDir() + QStringLiteral("/site3");
    QVERIFY(writeAll(site + QStringLiteral("/libraries/kesmic/version.php"), "<?php\n$RELEASE = '3.9';\n"));
    Handler(1)->Activate(true);
    QVERIFY(m_pKit->OpenProject(site));
    // Opening a site detects its release and leaves the edition.
    QCOMPARE(State(), QStringLiteral("Kesmic 4; Kesmic 4"));
    m_pKit->CloseProject();
    QCOMPARE(State(), QStringLiteral("; "));
    // The next project does not bring one back.
    QVERIFY(m_pKit->OpenProject(site));
    QCOMPARE(State(), QStringLiteral("; "));
    m_pKit->CloseProject();
}

void tst_KesmicSwitch::saveStateWritesTheKey()
{
    Handler(0)->Activate(true);
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), QStringLiteral("Kesmic3"));
    Handler(0)->Activate(false);
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), QString());
}

void tst_KesmicSwitch::projectType()
{
    QStringList types;
    for (const auto &type : m_pKit->Project()->GetProjectTypes()) {
        if (type->GetName() == L"Empty Kesmic Site") {
            types << QString::fromStdWString(type->GetDescription());
            QVERIFY(!type->GetImage().isNull());
            QVERIFY(type->GetProjectFolder().empty());
        }
    }
    QCOMPARE(types, QStringList{"Empty project based on Kesmic CMS"});
}

void tst_KesmicSwitch::helpHandlerOfTheActiveEdition()
{
    TE::DynHelp::CGuidepostManager *help = m_pKit->HelpManager();
    QVERIFY(help);
    const auto names = [](const std::vector<TE::DynHelp::GuidepostHandlerPtr> &handlers) {
        QStringList list;
        for (const auto &handler : handlers) {
            const QString name = QString::fromStdWString(handler->GetClassName());
            if (name.startsWith(QLatin1String("CKesmic")))
                list << name;
        }
        list.sort();
        return list.join(QLatin1Char(' '));
    };
    const QString both = QStringLiteral("CKesmicDynHelpHandler3 CKesmicDynHelpHandler4");
    QCOMPARE(names(help->GetActiveHandlers()), QString());
    QCOMPARE(names(help->GetParkedHandlers()), both);
    Handler(1)->Activate(true);
    QCOMPARE(names(help->GetActiveHandlers()), QStringLiteral("CKesmicDynHelpHandler4"));
    QCOMPARE(names(help->GetParkedHandlers()), QStringLiteral("CKesmicDynHelpHandler3"));
    Handler(0)->Activate(true);
    QCOMPARE(names(help->GetActiveHandlers()), QStringLiteral("CKesmicDynHelpHandler3"));
    Handler(0)->Activate(false);
    QCOMPARE(names(help->GetActiveHandlers()), QString());
    QCOMPARE(names(help->GetParkedHandlers()), both);
}

void tst_KesmicSwitch::completionOfTheActiveEdition()
{
    const QString text = QStringLiteral("<?php\n$input = KIn\n$request = KReq\n");
    struct SCase
    {
        int handler;
        bool input;
        bool request;
    };
    for (const SCase &entry : {SCase{1, true, false}, SCase{0, false, true}}) {
        Handler(entry.handler)->Activate(true);
        CTesselDoc *document = m_pKit->Open(QStringLiteral("index.php"), text);
        QVERIFY(document);
        QVERIFY(m_pKit->Parsed(document));
        const QStringList input = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("KIn")));
        const QStringList request = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("KReq")));
        QCOMPARE(input.contains(QStringLiteral("KInput")), entry.input);
        QCOMPARE(request.contains(QStringLiteral("KRequest")), entry.request);
        m_pKit->Close(document);
        Handler(entry.handler)->Activate(false);
    }
    CTesselDoc *document = m_pKit->Open(QStringLiteral("none.php"), text);
    QVERIFY(!m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("KIn"))).contains(QStringLiteral("KInput")));
    m_pKit->Close(document);
}

void tst_KesmicSwitch::userStyleIconReplacesThePlugins()
{
    TE::SDK::IApplication *app = m_pKit->App();
    const QImage shipped = Plugin()->GetIcon().pixmap(32, 32).toImage();
    QVERIFY(!shipped.isNull());
    CAppLookManager look(nullptr, app);
    const QString style = look.UserStylesFolder() + QStringLiteral("/Red");
    QVERIFY(writeAll(style + QStringLiteral("/style.qss"), "QWidget { }\n"));
    QPixmap red(32, 32);
    red.fill(Qt::red);
    QDir().mkpath(style + QStringLiteral("/icons"));
    QVERIFY(red.save(style + QStringLiteral("/icons/kesmic.ico"), "ICO"));
    look.LoadStyles();
    look.ApplyStyle(QStringLiteral("Red"), false);
    m_resources.SetLookManager(&look);
    m_resources.Init(app);
    m_resources.ReloadAndNotify();
    QCOMPARE(Plugin()->GetIcon().pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
    QVERIFY(shipped.pixelColor(16, 16) != QColor(Qt::red));
    QCOMPARE(Handler(1)->GetIcon().pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
    m_resources.SetLookManager(nullptr);
    qApp->setStyleSheet(QString());
}

TESSEL_PLUGIN_KIT_MAIN(tst_KesmicSwitch)
#include "tst_kesmicswitch.moc"
