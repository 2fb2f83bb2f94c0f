// The Shopvale plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its identity and one Plugins Manager row, the switch by the
// row, by the stored setting and by opening and closing stores, what a shut-down
// stores, the completion library and the documents equipped while it is on, and the
// project type it registers.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/App/PluginsActivateDialog.h"
#include "App/App/ResourceManager.h"
#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class tst_ShopvaleSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void identity();
    void switching_data();
    void switching();
    void pluginsManagerRow();
    void documentsFollowTheSwitch();
    void projectType();

private:
    TE::SDK::IPlugin *Plugin() const { return m_pKit->Plugins()->GetPlugin(L"Shopvale Plugin"); }
    TE::SDK::IPluginActivateHandler *Row() const { return Plugin()->GetActivateHandlers().at(0); }
    bool LibraryOn() const { return m_pKit->Parser()->GetACLibraries()->IsActive(L"Shopvale"); }
    void SetStored(const QString &value)
    {
        m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", L"Shopvale", value.toStdWString());
    }
    QString Stored() const
    {
        return QString::fromStdWString(m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", L"Shopvale"));
    }
    // The library's switches logged since the last call: "on", "off".
    QStringList Steps();
    // A project folder holding the entries ("name/" a folder, else a file).
    QString Project(const QString &name, const QStringList &entries);

    std::unique_ptr<CPluginTestKit> m_pKit;
    CResourceManager m_resources;
    QTemporaryDir m_traceDir;
    QString m_traceFile;
    int m_nSeenSteps = 0;
    int m_nProject = 0;
};

void tst_ShopvaleSwitch::initTestCase()
{
    QVERIFY(m_traceDir.isValid());
    m_traceFile = m_traceDir.filePath(QStringLiteral("trace.txt"));
    qputenv("TESSEL_TRACE_FILE", m_traceFile.toLocal8Bit());
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    static_cast<CPluginKitApp *>(qApp)->m_pResources = &m_resources;
    const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libShopvale.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
}

void tst_ShopvaleSwitch::cleanupTestCase()
{
    m_pKit.reset();
    static_cast<CPluginKitApp *>(qApp)->m_pResources = nullptr;
}

void tst_ShopvaleSwitch::init()
{
    if (m_pKit->Project()->IsProjectOpen())
        m_pKit->CloseProject();
    Row()->Activate(false);
    QVERIFY(!Row()->IsActive());
}

QStringList tst_ShopvaleSwitch::Steps()
{
    QFile file(m_traceFile);
    QStringList lines;
    const QString prefix = QStringLiteral("Shopvale: library Shopvale ");
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.contains(prefix))
                lines << line.mid(line.indexOf(prefix) + prefix.size()).trimmed();
        }
    }
    const QStringList fresh = lines.mid(m_nSeenSteps);
    m_nSeenSteps = lines.size();
    return fresh;
}

QString tst_ShopvaleSwitch::Project(const QString &name, const QStringList &entries)
{
    const QString folder = m_pKit->WorkDir() + QStringLiteral("/p%1-").arg(++m_nProject) + name;
    if (!QDir().mkpath(folder))
        return QString();
    for (const QString &entry : entries) {
        const bool made = entry.endsWith(QLatin1Char('/')) ? QDir().mkpath(folder + QLatin1Char('/') + entry)
                                                            : writeAll(folder + QLatin1Char('/') + entry, "<?php\n");
        if (!made)
            return QString();
    }
    return folder;
}

void tst_ShopvaleSwitch::identity()
{
    const QString name = QString::fromStdWString(Plugin()->GetClassName());
    QCOMPARE(name, QStringLiteral(" CShopvaleComponent"));
    QCOMPARE(name.size(), 19);
    QCOMPARE(QString::fromStdWString(Plugin()->GetPluginName()), QStringLiteral("Shopvale Plugin"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    QCOMPARE(Plugin()->GetActivateHandlers().size(), size_t(1));
    QCOMPARE(QString::fromStdWString(Row()->GetName()), QStringLiteral("Shopvale"));
    QCOMPARE(QString::fromStdWString(Row()->GetDescription()),
             QStringLiteral("Autocomplete for Shopvale, Context and Dynamic Help"));
    QVERIFY(!Row()->GetIcon().isNull());
    // Registered and off at the first start.
    QVERIFY(!LibraryOn());
}

void tst_ShopvaleSwitch::switching_data()
{
    // start: "on" (the row ticked), "off", or "stored <text>" read by LoadState.
    // event: "", "open <entries>" (comma-separated, "name/" a folder), "open+close
    // <entries>", "activate", "deactivate".
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("steps");   // the library's switches, start and event
    const QStringList none;
    const QStringList on{"on"};
    const QStringList onOff{"on", "off"};
    QTest::newRow("stored active") << "stored active" << "" << true << "active" << on;
    QTest::newRow("stored Active") << "stored Active" << "" << false << "none" << none;
    QTest::newRow("stored none") << "stored none" << "" << false << "none" << none;
    QTest::newRow("stored empty") << "stored " << "" << false << "none" << none;
    QTest::newRow("stored active, off after") << "on" << "stored none" << false << "none" << onOff;
    QTest::newRow("store with the file bin/shopvale") << "off" << "open bin/shopvale" << true << "active" << on;
    QTest::newRow("bin/shopvale, closed") << "off" << "open+close bin/shopvale" << false << "none" << onOff;
    QTest::newRow("store with app/code/Shopvale/") << "off" << "open app/code/Shopvale/" << true << "active" << on;
    QTest::newRow("store with the file lib/internal/Shopvale") << "off" << "open lib/internal/Shopvale" << true << "active"
                                                               << on;
    QTest::newRow("bin/Shopvale is no store") << "off" << "open bin/Shopvale" << false << "none" << none;
    QTest::newRow("none of the three") << "off" << "open index.php,app/code/" << false << "none" << none;
    QTest::newRow("on, no store opened and closed") << "on" << "open+close index.php" << true << "active" << on;
    QTest::newRow("on, a store opened") << "on" << "open bin/shopvale" << true << "active" << on;
    QTest::newRow("on by the user, a store closed") << "on" << "open+close bin/shopvale" << false << "none" << onOff;
    QTest::newRow("activate twice") << "on" << "activate" << true << "active" << on;
    QTest::newRow("deactivate when off") << "off" << "deactivate" << false << "none" << none;
}

void tst_ShopvaleSwitch::switching()
{
    QFETCH(QString, start);
    QFETCH(QString, event);
    QFETCH(bool, on);
    QFETCH(QString, saved);
    QFETCH(QStringList, steps);
    Steps();
    const auto load = [this](const QString &text) {
        SetStored(text);
        Plugin()->LoadState();
    };
    if (start == QLatin1String("on"))
        Row()->Activate(true);
    else if (start.startsWith(QLatin1String("stored ")))
        load(start.mid(7));
    if (start == QLatin1String("on"))
        QVERIFY(Row()->IsActive() && LibraryOn());

    if (event.startsWith(QLatin1String("stored "))) {
        load(event.mid(7));
    } else if (event.startsWith(QLatin1String("open"))) {
        const QString folder = Project(QStringLiteral("store"), event.section(QLatin1Char(' '), 1).split(QLatin1Char(',')));
        QVERIFY(!folder.isEmpty());
        QVERIFY(m_pKit->OpenProject(folder));
        if (event.startsWith(QLatin1String("open+close")))
            m_pKit->CloseProject();
    } else if (event == QLatin1String("activate")) {
        Row()->Activate(true);
    } else if (event == QLatin1String("deactivate")) {
        Row()->Activate(false);
    }
    QCOMPARE(Row()->IsActive(), on);
    QCOMPARE(LibraryOn(), on);
    QCOMPARE(Steps(), steps);
    // Switching itself writes nothing; the shut-down's save does.
    SetStored(QStringLiteral("untouched"));
    QCOMPARE(Stored(), QStringLiteral("untouched"));
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), saved);
}

void tst_ShopvaleSwitch::pluginsManagerRow()
{
    CPluginsActivateDialog dialog(nullptr, m_pKit->Plugins());
    CPluginCheckBox *row = FindPluginRow(dialog, QStringLiteral("Shopvale"));
    QVERIFY(row);
    QVERIFY(!row->IsChecked());
    row->GetCheckBox()->click();
    dialog.accept();
    QVERIFY(Row()->IsActive() && LibraryOn());

    CPluginsActivateDialog again(nullptr, m_pKit->Plugins());
    CPluginCheckBox *ticked = FindPluginRow(again, QStringLiteral("Shopvale"));
    QVERIFY(ticked && ticked->IsChecked());
    ticked->GetCheckBox()->click();
    again.accept();
    QVERIFY(!Row()->IsActive() && !LibraryOn());
}

void tst_ShopvaleSwitch::documentsFollowTheSwitch()
{
    const auto equipped = [this](CTesselDoc *document) {
        return !m_pKit->Parsed(document)->GetComponents(L"CShopvaleDocManager").empty();
    };
    CTesselDoc *before = m_pKit->Open(QStringLiteral("before.php"), QStringLiteral("<?php\n$a = 1;\n"));
    QVERIFY(before && m_pKit->Parsed(before));
    QVERIFY(!equipped(before));
    Row()->Activate(true);
    QVERIFY(equipped(before));
    CTesselDoc *after = m_pKit->Open(QStringLiteral("after.php"), QStringLiteral("<?php\n$b = 2;\n"));
    QVERIFY(after && equipped(after));
    Row()->Activate(false);
    QVERIFY(!equipped(before));
    QVERIFY(!equipped(after));
    m_pKit->Close(after);
    m_pKit->Close(before);

    // A store's documents are equipped while it is open.
    QVERIFY(m_pKit->OpenProject(Project(QStringLiteral("docs"), {QStringLiteral("bin/shopvale")})));
    CTesselDoc *inStore = m_pKit->Open(QStringLiteral("store.php"), QStringLiteral("<?php\n$c = 3;\n"));
    QVERIFY(inStore && equipped(inStore));
    m_pKit->Close(inStore);
    m_pKit->CloseProject();
}

void tst_ShopvaleSwitch::projectType()
{
    QStringList types;
    for (const auto &type : m_pKit->Project()->GetProjectTypes()) {
        if (type->GetName() == L"Empty Shopvale Site") {
            types << QString::fromStdWString(type->GetDescription());
            QVERIFY(!type->GetImage().isNull());
            QVERIFY(type->GetProjectFolder().empty());
        }
    }
    QCOMPARE(types, QStringList{"Empty project based on Shopvale Framework"});
}

TESSEL_PLUGIN_KIT_MAIN(tst_ShopvaleSwitch)
#include "tst_shopvaleswitch.moc"
