// The Ubo plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its two Plugins Manager rows, the edition an opened
// project's folder switches on (with the document manager and the current library),
// the editions switched by the rows, by the stored setting and by closing a project,
// what a shut-down stores, the help handlers of the active edition and the completion
// library of each edition.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/App/PluginsActivateDialog.h"
#include "App/App/ResourceManager.h"
#include "App/Document/TesselDoc.h"
#include "Guidepost/GuidepostManager.h"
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

namespace {


QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class tst_UboSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rowsAndLibraries();
    void openedFolders_data();
    void openedFolders();
    void ubo1ToUbo2KeepsTheDocumentsOff();
    void editions_data();
    void editions();
    void pluginsManagerLeavesOneEdition();
    void saveStateWritesTheKey();
    void helpHandlerOfTheActiveEdition();
    void completionOfTheActiveEdition();

private:
    TE::SDK::IPlugin *Plugin() const { return m_pKit->Plugins()->GetPlugin(L"Ubo Plugin"); }
    TE::SDK::IPluginActivateHandler *Handler(int index) const { return Plugin()->GetActivateHandlers().at(size_t(index)); }
    // "libraries; rows active; documents on or off" (the document manager's last
    // switch in the log).
    QString State() const;
    void SetStored(const QString &value)
    {
        m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", L"Ubo", value.toStdWString());
    }
    QString Stored() const
    {
        return QString::fromStdWString(m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", L"Ubo"));
    }
    // A folder below the work folder holding the given files ("a/" a folder).
    QString Folder(const QString &name, const QStringList &entries);
    void AllOff();
    // The switching steps logged since the last call.
    QStringList Steps();

    std::unique_ptr<CPluginTestKit> m_pKit;
    CResourceManager m_resources;
    QTemporaryDir m_traceDir;
    QString m_traceFile;
    int m_traceSeen = 0;
    int m_folders = 0;
};

void tst_UboSwitch::initTestCase()
{
    QVERIFY(m_traceDir.isValid());
    m_traceFile = m_traceDir.path() + QStringLiteral("/trace.txt");
    qputenv("TESSEL_TRACE_FILE", m_traceFile.toLocal8Bit());
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    static_cast<CPluginKitApp *>(qApp)->m_pResources = &m_resources;
    const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libUbo.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
}

void tst_UboSwitch::cleanupTestCase()
{
    m_pKit.reset();
    static_cast<CPluginKitApp *>(qApp)->m_pResources = nullptr;
}

void tst_UboSwitch::init()
{
    AllOff();
    m_pKit->CloseProject();
    Steps();
}

void tst_UboSwitch::AllOff()
{
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        if (handler->IsActive())
            handler->Activate(false);
    }
}

QStringList tst_UboSwitch::Steps()
{
    const QStringList lines = ReadLines(m_traceFile);
    QStringList steps;
    for (int i = m_traceSeen; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("Ubo: ")))
            steps << lines.at(i).mid(5);
    }
    m_traceSeen = lines.size();
    return steps;
}

QString tst_UboSwitch::State() const
{
    QStringList libraries;
    for (const wchar_t *name : {L"Ubo 1", L"Ubo 2"}) {
        if (m_pKit->Parser()->GetACLibraries()->IsActive(name))
            libraries << QString::fromWCharArray(name);
    }
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        if (handler->IsActive())
            rows << QString::fromStdWString(handler->GetName());
    }
    QString documents = QStringLiteral("documents off");
    for (const QString &line : ReadLines(m_traceFile)) {
        if (line.startsWith(QLatin1String("Ubo: documents ")))
            documents = line.mid(5);
    }
    return QStringLiteral("%1; %2; %3").arg(libraries.join(QLatin1Char('+')), rows.join(QLatin1Char('+')), documents);
}

QString tst_UboSwitch::Folder(const QString &name, const QStringList &entries)
{
    const QString folder = m_pKit->WorkDir() + QStringLiteral("/app%1-").arg(++m_folders) + name;
    QDir().mkpath(folder);
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            QDir().mkpath(folder + QLatin1Char('/') + entry);
        else
            writeAll(folder + QLatin1Char('/') + entry, "<?php\n");
    }
    return folder;
}

void tst_UboSwitch::rowsAndLibraries()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CUboComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        rows << QString::fromStdWString(handler->GetName()) + QStringLiteral(": ")
                    + QString::fromStdWString(handler->GetDescription());
        QVERIFY(!handler->GetIcon().isNull());
    }
    QCOMPARE(rows, (QStringList{
                       "Ubo 1: Wizard for installing Ubo framework, autocomplete, action/view navigation.",
                       "Ubo 2: Wizard for installing Ubo2 framework, autocomplete, action/view navigation."}));
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::openedFolders_data()
{
    QTest::addColumn<QString>("before");       // the key switched on before the project opens
    QTest::addColumn<QStringList>("entries");  // the folder's files ("a/" a folder)
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("steps");    // logged while the project opened
    QTest::addColumn<bool>("bootstrap");       // "bootstrap.css" became the current library

    const QStringList two{"library Ubo 2 on", "help CUboDynHelpHandler2 active"};
    QTest::newRow("both marks: 2") << "" << QStringList{"vendor/ubosoft/ubo2/", "protected/uboc.php"}
                                   << "Ubo 2; Ubo 2; documents off" << two << true;
    QTest::newRow("version 2 mark as a file") << "" << QStringList{"vendor/ubosoft/ubo2"}
                                              << "Ubo 2; Ubo 2; documents off" << two << true;
    QTest::newRow("framework/ubo.php: 1")
        << "" << QStringList{"framework/ubo.php"} << "Ubo 1; Ubo 1; documents on"
        << QStringList{"documents on", "library Ubo 1 on", "help CUboDynHelpHandler1 active"} << false;
    QTest::newRow("protected/uboc.php: 1")
        << "" << QStringList{"protected/uboc.php"} << "Ubo 1; Ubo 1; documents on"
        << QStringList{"documents on", "library Ubo 1 on", "help CUboDynHelpHandler1 active"} << false;
    QTest::newRow("neither: unchanged") << "Ubo2" << QStringList{"index.php", "vendor/ubosoft/"}
                                        << "Ubo 2; Ubo 2; documents off" << QStringList{} << false;
    QTest::newRow("neither, none on") << "" << QStringList{"protected/config/main.php"}
                                      << "; ; documents off" << QStringList{} << false;
    QTest::newRow("2 on, version 1 folder")
        << "Ubo2" << QStringList{"framework/ubo.php"} << "Ubo 1; Ubo 1; documents on"
        << QStringList{"library Ubo 2 off", "help CUboDynHelpHandler2 parked", "documents on", "library Ubo 1 on",
                       "help CUboDynHelpHandler1 active"}
        << false;
}

void tst_UboSwitch::openedFolders()
{
    QFETCH(QString, before);
    QFETCH(QStringList, entries);
    QFETCH(QString, state);
    QFETCH(QStringList, steps);
    QFETCH(bool, bootstrap);
    if (!before.isEmpty()) {
        SetStored(before);
        Plugin()->LoadState();
    }
    m_pKit->Project()->SetCurrentLibrary(L"none.css");
    Steps();
    QVERIFY(m_pKit->OpenProject(Folder(QStringLiteral("app"), entries)));
    QCOMPARE(State(), state);
    QCOMPARE(Steps(), steps);
    QCOMPARE(QString::fromStdWString(m_pKit->Project()->GetCurrentLibrary()),
             bootstrap ? QStringLiteral("bootstrap.css") : QStringLiteral("none.css"));
    // Closing the project leaves none.
    m_pKit->CloseProject();
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::ubo1ToUbo2KeepsTheDocumentsOff()
{
    Handler(0)->Activate(true);
    QCOMPARE(State(), QStringLiteral("Ubo 1; Ubo 1; documents on"));
    Steps();
    QVERIFY(m_pKit->OpenProject(Folder(QStringLiteral("two"), {QStringLiteral("vendor/ubosoft/ubo2/")})));
    QCOMPARE(State(), QStringLiteral("Ubo 2; Ubo 2; documents off"));
    QCOMPARE(Steps(), (QStringList{"documents off", "library Ubo 1 off", "help CUboDynHelpHandler1 parked",
                                   "library Ubo 2 on", "help CUboDynHelpHandler2 active"}));
    // The next project that shows neither leaves Ubo 2; closing switches it off.
    m_pKit->CloseProject();
    QVERIFY(m_pKit->OpenProject(Folder(QStringLiteral("plain"), {QStringLiteral("index.php")})));
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::editions_data()
{
    QTest::addColumn<QString>("before");   // the key switched on first, or none
    QTest::addColumn<QString>("action");   // "on 1", "on 2", "off 1", "stored <text>"
    QTest::addColumn<QString>("state");
    QTest::newRow("none, 2 on") << "" << "on 2" << "Ubo 2; Ubo 2; documents off";
    QTest::newRow("none, 1 on") << "" << "on 1" << "Ubo 1; Ubo 1; documents on";
    QTest::newRow("2, 1 on") << "Ubo2" << "on 1" << "Ubo 1; Ubo 1; documents on";
    QTest::newRow("1, 2 on") << "Ubo1" << "on 2" << "Ubo 2; Ubo 2; documents off";
    QTest::newRow("1, 1 off") << "Ubo1" << "off 1" << "; ; documents off";
    QTest::newRow("stored Ubo2 restored") << "" << "stored Ubo2" << "Ubo 2; Ubo 2; documents off";
    QTest::newRow("stored Ubo1 restored") << "Ubo2" << "stored Ubo1" << "Ubo 1; Ubo 1; documents on";
    QTest::newRow("stored ubo2") << "Ubo2" << "stored ubo2" << "; ; documents off";
    QTest::newRow("stored Ubo3") << "Ubo1" << "stored Ubo3" << "; ; documents off";
    QTest::newRow("stored empty") << "Ubo1" << "stored " << "; ; documents off";
    QTest::newRow("stored the row's name") << "Ubo2" << "stored Ubo 2" << "; ; documents off";
}

void tst_UboSwitch::editions()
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
        Handler(action.endsWith(QLatin1Char('1')) ? 0 : 1)->Activate(action.startsWith(QLatin1String("on")));
    }
    QCOMPARE(State(), state);
    AllOff();
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::pluginsManagerLeavesOneEdition()
{
    Handler(0)->Activate(true);
    CPluginsActivateDialog dialog(nullptr, m_pKit->Plugins());
    CPluginCheckBox *one = FindPluginRow(dialog, QStringLiteral("Ubo 1"));
    CPluginCheckBox *two = FindPluginRow(dialog, QStringLiteral("Ubo 2"));
    QVERIFY(one && two);
    QVERIFY(one->IsChecked() && !two->IsChecked());
    two->GetCheckBox()->click();
    dialog.accept();
    QCOMPARE(State(), QStringLiteral("Ubo 2; Ubo 2; documents off"));

    CPluginsActivateDialog again(nullptr, m_pKit->Plugins());
    CPluginCheckBox *ticked = FindPluginRow(again, QStringLiteral("Ubo 2"));
    QVERIFY(ticked && ticked->IsChecked());
    ticked->GetCheckBox()->click();
    again.accept();
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::saveStateWritesTheKey()
{
    Handler(1)->Activate(true);
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), QStringLiteral("Ubo2"));
    Handler(1)->Activate(false);
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), QString());
}

void tst_UboSwitch::helpHandlerOfTheActiveEdition()
{
    TE::DynHelp::CGuidepostManager *help = m_pKit->HelpManager();
    QVERIFY(help);
    const auto names = [](const std::vector<TE::DynHelp::GuidepostHandlerPtr> &handlers) {
        QStringList list = HelpHandlerNames(handlers, QStringLiteral("CUbo"));
        list.sort();
        return list.join(QLatin1Char(' '));
    };
    const QString both = QStringLiteral("CUboDynHelpHandler1 CUboDynHelpHandler2");
    QCOMPARE(names(help->GetActiveHandlers()), QString());
    QCOMPARE(names(help->GetParkedHandlers()), both);
    Handler(1)->Activate(true);
    QCOMPARE(names(help->GetActiveHandlers()), QStringLiteral("CUboDynHelpHandler2"));
    QCOMPARE(names(help->GetParkedHandlers()), QStringLiteral("CUboDynHelpHandler1"));
    Handler(0)->Activate(true);
    QCOMPARE(names(help->GetActiveHandlers()), QStringLiteral("CUboDynHelpHandler1"));
    Handler(0)->Activate(false);
    QCOMPARE(names(help->GetActiveHandlers()), QString());
    QCOMPARE(names(help->GetParkedHandlers()), both);
}

void tst_UboSwitch::completionOfTheActiveEdition()
{
    const QString text = QStringLiteral("<?php\n$c = UActiveR\n$q = UboActiveQ\n");
    struct SCase
    {
        int handler;
        bool one;
        bool two;
    };
    for (const SCase &entry : {SCase{0, true, false}, SCase{1, false, true}}) {
        Handler(entry.handler)->Activate(true);
        CTesselDoc *document = m_pKit->Open(QStringLiteral("index.php"), text);
        QVERIFY(document);
        QVERIFY(m_pKit->Parsed(document));
        const QStringList one = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("UActiveR")));
        const QStringList two = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("UboActiveQ")));
        QCOMPARE(one.contains(QStringLiteral("UActiveRecord")), entry.one);
        QCOMPARE(two.contains(QStringLiteral("UboActiveQuery")), entry.two);
        m_pKit->Close(document);
        Handler(entry.handler)->Activate(false);
    }
    CTesselDoc *document = m_pKit->Open(QStringLiteral("none.php"), text);
    QVERIFY(!m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("UActiveR")))
                 .contains(QStringLiteral("UActiveRecord")));
    m_pKit->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_UboSwitch)
#include "tst_uboswitch.moc"
