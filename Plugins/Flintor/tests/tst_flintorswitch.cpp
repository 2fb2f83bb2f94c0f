// The Flintor plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its two Plugins Manager rows, the edition an opened folder
// switches on (one table), closing a project, the document manager switched with every
// edition, the help handler of the active edition, and the stored edition.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/App/PluginsActivateDialog.h"
#include "App/Document/TesselDoc.h"
#include "Guidepost/GuidepostManager.h"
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

CPluginCheckBox *Row(CPluginsActivateDialog &dialog, const QString &name)
{
    CPluginsTable *table = dialog.GetTable();
    for (int i = 0; i < table->rowCount(); ++i) {
        CPluginCheckBox *box = table->GetCheckBox(i);
        if (box && QString::fromStdWString(box->GetHandler()->GetName()) == name)
            return box;
    }
    return nullptr;
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_FlintorSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void rowsAndLibraries();
    void openedFolder_data();
    void openedFolder();
    void projectClosedLeavesNone();
    void pluginsManagerSwitchesTheDocuments();
    void switchingEditionsEquipsAnew();
    void helpHandlerOfTheActiveEdition();
    void storedEdition();
    void completionOfTheActiveEdition();

private:
    TE::SDK::IPlugin *Plugin() const { return m_pKit->Plugins()->GetPlugin(L"Flintor Plugin"); }
    TE::SDK::IPluginActivateHandler *Handler(int index) const { return Plugin()->GetActivateHandlers().at(size_t(index)); }
    // "libraries on; rows ticked; documents equipped" of the present state.
    QString State() const;
    void SetStored(const QString &value)
    {
        m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", L"Flintor", value.toStdWString());
    }
    QString Stored() const
    {
        return QString::fromStdWString(m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", L"Flintor"));
    }
    void AllOff();
    // The lines of the lifecycle log written since the last call.
    QStringList NewTrace();

    QTemporaryDir m_traceDir;
    QString m_sTrace;
    int m_traceSeen = 0;
    std::unique_ptr<CPluginTestKit> m_pKit;
    CTesselDoc *m_pDocument = nullptr;
    int m_folders = 0;
};

void tst_FlintorSwitch::initTestCase()
{
    QVERIFY(m_traceDir.isValid());
    m_sTrace = m_traceDir.filePath(QStringLiteral("trace.txt"));
    qputenv("TESSEL_TRACE_FILE", m_sTrace.toUtf8());
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libFlintor.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
    // A PHP document open all along: the document manager equips it or not.
    m_pDocument = m_pKit->Open(QStringLiteral("page.php"), QStringLiteral("<?php\n$x = 1;\n"));
    QVERIFY(m_pDocument);
    QVERIFY(m_pKit->Parsed(m_pDocument));
}

void tst_FlintorSwitch::cleanupTestCase()
{
    if (m_pDocument)
        m_pKit->Close(m_pDocument);
    m_pKit.reset();
}

void tst_FlintorSwitch::cleanup()
{
    if (m_pKit && m_pKit->Project() && !m_pKit->Project()->GetProjectFilePath().empty())
        m_pKit->CloseProject();
    AllOff();
}

void tst_FlintorSwitch::AllOff()
{
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        if (handler->IsActive())
            handler->Activate(false);
    }
}

QStringList tst_FlintorSwitch::NewTrace()
{
    QStringList lines = QString::fromUtf8(Read(m_sTrace)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList fresh;
    for (int i = m_traceSeen; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("Flintor: ")))
            fresh << lines.at(i).mid(9);
    }
    m_traceSeen = lines.size();
    return fresh;
}

QString tst_FlintorSwitch::State() const
{
    QStringList libraries;
    for (const wchar_t *name : {L"Flintor3", L"Flintor4"}) {
        if (m_pKit->Parser()->GetACLibraries()->IsActive(name))
            libraries << QString::fromWCharArray(name);
    }
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        if (handler->IsActive())
            rows << QString::fromStdWString(handler->GetName());
    }
    const size_t marks = m_pKit->Parsed(m_pDocument)->GetComponents(L"CCIDocManager").size();
    return QStringLiteral("%1; %2; %3")
        .arg(libraries.join(QLatin1Char('+')), rows.join(QLatin1Char('+')), QString::number(marks));
}

void tst_FlintorSwitch::rowsAndLibraries()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CCIComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    QStringList rows;
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        rows << QString::fromStdWString(handler->GetName()) + QStringLiteral(": ")
                    + QString::fromStdWString(handler->GetDescription());
        QVERIFY(!handler->GetIcon().isNull());
    }
    QCOMPARE(rows, (QStringList{
                       "Flintor 3: Wizard for installing; Autocomplete for Flintor 3 framework, Context and Dynamic Help",
                       "Flintor 4: Wizard for installing; Autocomplete for Flintor 4 framework, Context and Dynamic Help"}));
    // Both libraries off at the first start, the document not equipped.
    QCOMPARE(State(), QStringLiteral("; ; 0"));
}

void tst_FlintorSwitch::openedFolder_data()
{
    QTest::addColumn<QString>("before");   // the edition on before the folder opens
    QTest::addColumn<QStringList>("files"); // "path=text" below the folder
    QTest::addColumn<QString>("state");

    const QString core = QStringLiteral("system/core/Flintor.php=");
    const QString old = QStringLiteral("system/Flintor.php=");
    const QString four = QStringLiteral("<?php\nnamespace Flintor;\nclass Flintor\n{\n    const CI_VERSION = '4.0.0';\n}\n");
    const QString three = QStringLiteral("<?php\ndefined('BASEPATH') OR exit;\nconst CI_VERSION = '3.1.11';\n");
    QTest::newRow("core 4") << "" << QStringList{core + four} << "Flintor4; Flintor 4; 1";
    QTest::newRow("core 3") << "" << QStringList{core + three} << "Flintor3; Flintor 3; 1";
    QTest::newRow("core 3 over 4") << "Flintor4" << QStringList{core + three} << "Flintor3; Flintor 3; 1";
    QTest::newRow("old place 4") << "" << QStringList{old + four} << "Flintor4; Flintor 4; 1";
    QTest::newRow("old place read first") << "" << QStringList{old + three, core + four} << "Flintor3; Flintor 3; 1";
    QTest::newRow("both definitions give 3")
        << "" << QStringList{core + QStringLiteral("<?php\n// CI_VERSION = '4.1.0' next\nconst CI_VERSION = '3.0.0';\n")}
        << "Flintor3; Flintor 3; 1";
    QTest::newRow("CRLF lines") << "" << QStringList{core + QString(three).replace("\n", "\r\n")}
                                << "Flintor3; Flintor 3; 1";
    QTest::newRow("no core file, edition kept") << "Flintor4" << QStringList{QStringLiteral("index.php=<?php\n")}
                                                << "Flintor4; Flintor 4; 1";
    QTest::newRow("no core file, none kept") << "" << QStringList{QStringLiteral("index.php=<?php\n")} << "; ; 0";
    QTest::newRow("no definition") << "Flintor3" << QStringList{core + QStringLiteral("<?php\nclass Flintor {}\n")}
                                   << "Flintor3; Flintor 3; 1";
    QTest::newRow("defined by call") << "" << QStringList{core + QStringLiteral("<?php\ndefine('CI_VERSION', '3.1.0');\n")}
                                     << "; ; 0";
    QTest::newRow("double quotes") << "" << QStringList{core + QStringLiteral("<?php\nconst CI_VERSION = \"4.0.0\";\n")}
                                   << "; ; 0";
    QTest::newRow("case counts") << "" << QStringList{core + QStringLiteral("<?php\nconst ci_version = '4.0.0';\n")}
                                 << "; ; 0";
    QTest::newRow("core folder instead of file") << "Flintor4" << QStringList{QStringLiteral("system/Flintor.php/x=")}
                                                 << "Flintor4; Flintor 4; 1";
    QTest::newRow("version 5") << "" << QStringList{core + QStringLiteral("<?php\nconst CI_VERSION = '5.0.0';\n")}
                               << "; ; 0";
}

void tst_FlintorSwitch::openedFolder()
{
    QFETCH(QString, before);
    QFETCH(QStringList, files);
    QFETCH(QString, state);
    if (!before.isEmpty())
        Handler(before.endsWith(QLatin1Char('3')) ? 0 : 1)->Activate(true);
    const QString folder = m_pKit->WorkDir() + QStringLiteral("/app%1").arg(++m_folders);
    for (const QString &file : files) {
        const QString name = file.section(QLatin1Char('='), 0, 0);
        QVERIFY(writeAll(folder + QLatin1Char('/') + name, file.section(QLatin1Char('='), 1).toUtf8()));
    }
    QDir().mkpath(folder);
    QVERIFY(m_pKit->OpenProject(folder));
    QCOMPARE(State(), state);
}

void tst_FlintorSwitch::projectClosedLeavesNone()
{
    const QString folder = m_pKit->WorkDir() + QStringLiteral("/closing");
    QVERIFY(writeAll(folder + QStringLiteral("/system/core/Flintor.php"), "<?php\nconst CI_VERSION = '4.2.1';\n"));
    QVERIFY(m_pKit->OpenProject(folder));
    QCOMPARE(State(), QStringLiteral("Flintor4; Flintor 4; 1"));
    m_pKit->CloseProject();
    QCOMPARE(State(), QStringLiteral("; ; 0"));
    QCOMPARE(NewTrace().filter(QStringLiteral("documents")).last(), QStringLiteral("documents off"));
}

void tst_FlintorSwitch::pluginsManagerSwitchesTheDocuments()
{
    CPluginsActivateDialog dialog(nullptr, m_pKit->Plugins());
    CPluginCheckBox *three = Row(dialog, QStringLiteral("Flintor 3"));
    CPluginCheckBox *four = Row(dialog, QStringLiteral("Flintor 4"));
    QVERIFY(three && four);
    QVERIFY(!three->IsChecked() && !four->IsChecked());
    four->GetCheckBox()->click();
    dialog.accept();
    QCOMPARE(State(), QStringLiteral("Flintor4; Flintor 4; 1"));

    CPluginsActivateDialog again(nullptr, m_pKit->Plugins());
    CPluginCheckBox *ticked = Row(again, QStringLiteral("Flintor 4"));
    QVERIFY(ticked && ticked->IsChecked());
    ticked->GetCheckBox()->click();
    again.accept();
    QCOMPARE(State(), QStringLiteral("; ; 0"));
}

void tst_FlintorSwitch::switchingEditionsEquipsAnew()
{
    NewTrace();
    Handler(0)->Activate(true);
    QCOMPARE(State(), QStringLiteral("Flintor3; Flintor 3; 1"));
    Handler(1)->Activate(true);
    QCOMPARE(State(), QStringLiteral("Flintor4; Flintor 4; 1"));
    Handler(1)->Activate(false);
    QCOMPARE(State(), QStringLiteral("; ; 0"));
    // The documents go off before the old edition's library, and on again between the
    // new library and its help handler.
    QCOMPARE(NewTrace(), (QStringList{"library Flintor3 on", "documents on", "help CCI3DynHelpHandler active",
                                      "documents off", "library Flintor3 off", "help CCI3DynHelpHandler parked",
                                      "library Flintor4 on", "documents on", "help CCI4DynHelpHandler active",
                                      "documents off", "library Flintor4 off", "help CCI4DynHelpHandler parked"}));
}

void tst_FlintorSwitch::helpHandlerOfTheActiveEdition()
{
    TE::DynHelp::CGuidepostManager *help = m_pKit->HelpManager();
    QVERIFY(help);
    const auto names = [](const std::vector<TE::DynHelp::GuidepostHandlerPtr> &handlers) {
        QStringList list;
        for (const auto &handler : handlers) {
            const QString name = QString::fromStdWString(handler->GetClassName());
            if (name.startsWith(QLatin1String("CCI")))
                list << name;
        }
        list.sort();
        return list.join(QLatin1Char(' '));
    };
    const QString both = QStringLiteral("CCI3DynHelpHandler CCI4DynHelpHandler");
    QCOMPARE(names(help->GetActiveHandlers()), QString());
    QCOMPARE(names(help->GetParkedHandlers()), both);
    Handler(1)->Activate(true);
    QCOMPARE(names(help->GetActiveHandlers()), QStringLiteral("CCI4DynHelpHandler"));
    QCOMPARE(names(help->GetParkedHandlers()), QStringLiteral("CCI3DynHelpHandler"));
    Handler(0)->Activate(true);
    QCOMPARE(names(help->GetActiveHandlers()), QStringLiteral("CCI3DynHelpHandler"));
    Handler(0)->Activate(false);
    QCOMPARE(names(help->GetActiveHandlers()), QString());
    QCOMPARE(names(help->GetParkedHandlers()), both);
}

void tst_FlintorSwitch::storedEdition()
{
    SetStored(QStringLiteral("Flintor4"));
    Plugin()->LoadState();
    QCOMPARE(State(), QStringLiteral("Flintor4; Flintor 4; 1"));
    SetStored(QString());
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), QStringLiteral("Flintor4"));
    SetStored(QStringLiteral("Flintor 3"));
    Plugin()->LoadState();
    QCOMPARE(State(), QStringLiteral("; ; 0"));
    m_pKit->Plugins()->SavePluginStates();
    QCOMPARE(Stored(), QString());
}

void tst_FlintorSwitch::completionOfTheActiveEdition()
{
    const QString text = QStringLiteral("<?php\n$load = FL_Lo\n$builder = Buil\n");
    struct SCase
    {
        int handler;
        bool loader;
        bool builder;
    };
    for (const SCase &entry : {SCase{0, true, false}, SCase{1, false, true}}) {
        Handler(entry.handler)->Activate(true);
        CTesselDoc *document = m_pKit->Open(QStringLiteral("complete.php"), text);
        QVERIFY(document);
        const QStringList loader = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("FL_Lo")));
        const QStringList builder = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("Buil")));
        QCOMPARE(loader.contains(QStringLiteral("FL_Loader")), entry.loader);
        QCOMPARE(builder.contains(QStringLiteral("Builder")), entry.builder);
        m_pKit->Close(document);
        Handler(entry.handler)->Activate(false);
    }
    CTesselDoc *document = m_pKit->Open(QStringLiteral("none.php"), text);
    QVERIFY(!m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("FL_Lo"))).contains(QStringLiteral("FL_Loader")));
    m_pKit->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_FlintorSwitch)
#include "tst_flintorswitch.moc"
