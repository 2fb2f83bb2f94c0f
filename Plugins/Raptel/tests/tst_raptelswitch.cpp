// The Raptel component run in-process on the plug-in kit's real parser, project model and
// help manager (the kit's test plug-in as the host), started as the program starts a
// plug-in: the switch as one table (stored state -> library, row, document manager, what
// is saved), the row, the framework-project
// notifications, projects that switch nothing, and the completion handler that Volt
// documents get whether the plug-in is on or off.

#include "RaptelComponent.h"

#include "App/Document/TesselDoc.h"
#include "App/tests/kit/FrameworkPluginFixture.h"
#include "Interface/ITERegistryManager.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

using TE::Raptel::CRaptelComponent;

// One kit and one component serve the whole run, so a case inherits whatever the case before it
// left switched. The cases drive the component through its row, its stored value or the document
// manager's signals, and then compare State(), which reads the outcome from three separate places.
class tst_RaptelSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each test function and, for the functions with a data table,
    // before each row of it. A failed check here skips the case it was meant to prepare.
    void init();

    void stored_data();
    void stored();
    void row();
    void frameworkProjects_data();
    void frameworkProjects();
    void projectsSwitchNothing();
    void voltDocumentsGetCompletion();
    void completionInVolt_data();
    void completionInVolt();

private:
    // Takes the first handler the component offers, so the list must not be empty and the Raptel
    // row has to stay in front.
    TE::SDK::IPluginActivateHandler *Row() { return m_component.GetActivateHandlers().front(); }
    // "row; library; document manager", each "on" or "off".
    QString State()
    {
        // The three words come from the row, the parser's library list and the document manager,
        // asked separately. A switch that reached the row and the manager but not the library
        // would read "on; off; on", so a half-done switch fails the comparison and shows which
        // part lagged.
        const auto word = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
        return word(Row()->IsActive()) + QStringLiteral("; ")
               + word(m_pKit->Parser()->GetACLibraries()->IsActive(L"Raptel"))
               + QStringLiteral("; ") + word(m_component.GetDocManager().IsActive());
    }
    void SetStored(const QString &value)
    {
        // Goes straight to the registry manager and leaves the component alone: a value set here
        // has no effect on the switch until LoadState() reads it.
        m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", L"Raptel", value.toStdWString());
    }
    QString Stored()
    {
        return QString::fromStdWString(
            m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", L"Raptel"));
    }

    CFrameworkPluginFixture m_fixture;
    // Borrowed from the fixture: valid between Start() and Stop(), null outside that span.
    CPluginTestKit *m_pKit = nullptr;
    // Built together with the test object, before there is an application; it gets one in
    // initTestCase().
    CRaptelComponent m_component;
};

void tst_RaptelSwitch::initTestCase()
{
    // The kit started with its test plug-in, whose library lies outside the program's
    // Plugins folder.
    QVERIFY2(m_fixture.Start({QStringLiteral("../../tests/plugins/libModuleProbe.so"),
                              L"Module Probe",
                              L"ModuleProbe",
                              {},
                              QString()}),
             qPrintable(m_fixture.Error()));
    // Taken after the start has been verified: QVERIFY2 leaves the function on failure, so the kit
    // is not touched when the fixture could not start.
    m_pKit = m_fixture.Kit();
    TE::SDK::IApplication *app = m_pKit->App();
    // The plug-in's data beside the kit's application, as the program has it.
    const QString data
        = QString::fromStdWString(app->GetAppPath()) + QStringLiteral("Plugins/RaptelData");
    // mkpath() also succeeds when the folder is already there, but QFile::copy() refuses to
    // overwrite, so the setup needs a folder without an earlier volt_ac.xml.
    QVERIFY(QDir().mkpath(data));
    // TESSEL_BIN_DIR has to name the folder that holds the built Plugins folder; the word list
    // used by the completion cases is the one found there.
    QVERIFY(QFile::copy(qEnvironmentVariable("TESSEL_BIN_DIR")
                            + QStringLiteral("/Plugins/RaptelData/volt_ac.xml"),
                        data + QStringLiteral("/volt_ac.xml")));
    // The order is that of a program start: the application is attached first, the two
    // initialisation steps follow, and the stored state is loaded last, when the parts it switches
    // have been set up. The data file is copied before any of this so that it is in place whenever
    // the component reads it.
    m_component.AttachApplication(app);
    m_component.InitComponent(app);
    m_component.PostInitComponent(app);
    m_component.LoadState();
}

void tst_RaptelSwitch::cleanupTestCase()
{
    m_fixture.Stop();
    m_pKit = nullptr;
}

void tst_RaptelSwitch::init()
{
    // Switches through the row, and only when it is on; the comparison after it then proves that
    // the library and the document manager followed the row down. Without this reset a row such as
    // "closed while off" could start from the state of an earlier case.
    if (Row()->IsActive())
        Row()->Activate(false);
    QCOMPARE(State(), QStringLiteral("off; off; off"));
}

void tst_RaptelSwitch::stored_data()
{
    // "stored" is what the registry holds before loading, "state" is State() after it, and "saved"
    // is what SaveState() leaves behind.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("saved");
    QTest::newRow("active") << "active"
                            << "on; on; on"
                            << "active";
    // The stored word is compared with its case: "Active" does not switch on, and the save then
    // replaces it with "none".
    QTest::newRow("Active") << "Active"
                            << "off; off; off"
                            << "none";
    QTest::newRow("none") << "none"
                          << "off; off; off"
                          << "none";
    QTest::newRow("empty") << ""
                           << "off; off; off"
                           << "none";
    // The value is not trimmed, so one trailing blank is enough to keep the plug-in off.
    QTest::newRow("active with a blank") << "active "
                                         << "off; off; off"
                                         << "none";
}

void tst_RaptelSwitch::stored()
{
    // Starts from "off; off; off", so an "on" in the result can only come from LoadState(). For
    // the first row: "active" is stored, loading gives "on; on; on", the marker overwrites the
    // stored word, and the save puts "active" back.
    QFETCH(QString, stored);
    QFETCH(QString, state);
    QFETCH(QString, saved);
    SetStored(stored);
    m_component.LoadState();
    QCOMPARE(State(), state);
    // Switching writes nothing; the shut-down's save does.
    SetStored(QStringLiteral("untouched"));
    // The marker must be gone afterwards in the off rows too: being off is written out as "none",
    // not skipped. A save that wrote nothing would leave "untouched" and fail.
    m_component.SaveState();
    QCOMPARE(Stored(), saved);
}

void tst_RaptelSwitch::row()
{
    TE::SDK::IPluginActivateHandler *row = Row();
    QCOMPARE(QString::fromStdWString(row->GetName()), QStringLiteral("Raptel"));
    QCOMPARE(QString::fromStdWString(row->GetDescription()),
             QStringLiteral("Autocomplete for Raptel, code highlighting for Volt"));
    // As every framework plug-in's row: on or off as asked, nothing when it already is.
    row->Activate(true);
    QCOMPARE(State(), QStringLiteral("on; on; on"));
    // The repeated call tells setting from toggling: a toggle would end at "off; off; off" here
    // and at "on; on; on" after the second Activate(false).
    row->Activate(true);
    QCOMPARE(State(), QStringLiteral("on; on; on"));
    row->Activate(false);
    QCOMPARE(State(), QStringLiteral("off; off; off"));
    row->Activate(false);
    QCOMPARE(State(), QStringLiteral("off; off; off"));
}

void tst_RaptelSwitch::frameworkProjects_data()
{
    // Before: the row on or off; then the notifications: "o" opened, "c" closed.
    QTest::addColumn<bool>("onBefore");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("state");
    QTest::newRow("opened while off") << false << "o"
                                      << "on; on; on";
    // A second opening while already on must not flip the switch back.
    QTest::newRow("opened twice") << false << "oo"
                                  << "on; on; on";
    QTest::newRow("opened while on") << true << "o"
                                     << "on; on; on";
    QTest::newRow("opened, then closed") << false << "oc"
                                         << "off; off; off";
    // The row was switched on by hand, not by a project, and closing still switches it off: the
    // notification does not look at who switched it on.
    QTest::newRow("closed while on") << true << "c"
                                     << "off; off; off";
    QTest::newRow("closed while off") << false << "c"
                                      << "off; off; off";
    QTest::newRow("closed twice") << true << "cc"
                                  << "off; off; off";
    // The last event decides: off, on, off, on.
    QTest::newRow("opened, closed, opened") << false << "oco"
                                            << "on; on; on";
}

void tst_RaptelSwitch::frameworkProjects()
{
    QFETCH(bool, onBefore);
    QFETCH(QString, events);
    QFETCH(QString, state);
    if (onBefore)
        Row()->Activate(true);
    // The signals are raised directly on the component's own document manager, so no project is
    // needed. State() is read without a turn of the event loop in between, which means the
    // component has to act inside the signal call itself.
    for (const QChar event : events) {
        if (event == QLatin1Char('o'))
            m_component.GetDocManager().sigFrameworkProjectOpened();
        else
            m_component.GetDocManager().sigFrameworkProjectClosed();
    }
    QCOMPARE(State(), state);
}

void tst_RaptelSwitch::projectsSwitchNothing()
{
    // A project laid out as a Raptel application is not taken for one: opening and
    // closing it leave the switch as the user set it.
    const QString folder
        = m_pKit->MakeFolder(QStringLiteral("raptel"),
                             {QStringLiteral("index.php"),
                              QStringLiteral("app/controllers/IndexController.php"),
                              QStringLiteral("app/views/index/")});
    // Both positions are needed. A project wrongly taken for a Raptel one would show on opening
    // when the switch is off, and on closing when it is on; in the other position the same mistake
    // would change nothing.
    for (const bool on : {false, true}) {
        if (Row()->IsActive() != on)
            Row()->Activate(on);
        // Read after the switch is in position, so both comparisons are against the user's setting
        // for this round.
        const QString before = State();
        QVERIFY(m_pKit->OpenProject(folder));
        QCOMPARE(State(), before);
        m_pKit->CloseProject();
        QCOMPARE(State(), before);
    }
}

void tst_RaptelSwitch::voltDocumentsGetCompletion()
{
    // Collected over both rounds and compared as one string, so a failure prints the whole table
    // instead of stopping at the first document.
    QStringList equipped;
    for (const bool on : {false, true}) {
        if (Row()->IsActive() != on)
            Row()->Activate(on);
        // The text is the same for each name, so the name alone decides; "b.Volt" shows that the
        // case of the ending does not matter.
        for (const QString &name : {QStringLiteral("a.volt"),
                                    QStringLiteral("b.Volt"),
                                    QStringLiteral("c.html"),
                                    QStringLiteral("d.php")}) {
            CTesselDoc *document = m_pKit->Open(name, QStringLiteral("<p>{{ x|e }}</p>\n"));
            QVERIFY(document);
            // A count, not a yes or no: a handler attached twice would show as 2.
            equipped << name + QLatin1Char('=')
                            + QString::number(m_pKit->HandlerCount(document, L"CVoltACHandler"));
            m_pKit->Close(document);
        }
    }
    QCOMPARE(
        equipped.join(QLatin1Char(' ')),
        QStringLiteral("a.volt=1 b.Volt=1 c.html=0 d.php=0 a.volt=1 b.Volt=1 c.html=0 d.php=0"));
}

void tst_RaptelSwitch::completionInVolt_data()
{
    // The text with the caret at "|", and which of the Volt words completion offers there.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("offered");
    // The caret mark is the second "|", which is removed; the first stays and is the character
    // just left of the caret.
    QTest::newRow("right after |") << "<p>{{ name||}}</p>\n"
                                   << "filters";
    QTest::newRow("a filter being typed") << "<p>{{ name|up| }}</p>\n"
                                          << "filters";
    QTest::newRow("a blank before the word") << "<p>{{ name| up| }}</p>\n"
                                             << "keywords, functions";
    QTest::newRow("a statement") << "<p>{% | %}</p>\n"
                                 << "keywords, functions";
    // The text has no "||", so the last "|" is the caret. After its removal the second line begins
    // "|up" with the caret at column 3; the "|" at column 0 does not count as a filter sign.
    QTest::newRow("| in the first column") << "<p>{{ name\n|up| }}</p>\n"
                                           << "keywords, functions";
    QTest::newRow("in the HTML") << "<p>a|b</p>{{ x }}\n"
                                 << "none";
}

void tst_RaptelSwitch::completionInVolt()
{
    // Runs with the switch off, as init() leaves it, so the words offered here do not depend on
    // the plug-in being active.
    QFETCH(QString, text);
    QFETCH(QString, offered);
    QString body = text;
    // The first "|" that is not the caret's stays: "||" is a "|" then the caret.
    const int caret = body.indexOf(QStringLiteral("||")) >= 0
                          ? body.indexOf(QStringLiteral("||")) + 1
                          : body.lastIndexOf(QLatin1Char('|'));
    body.remove(caret, 1);
    const TE::Base::CTextPoint at(caret - (body.lastIndexOf(QLatin1Char('\n'), caret - 1) + 1),
                                  body.left(caret).count(QLatin1Char('\n')));
    CTesselDoc *document = m_pKit->Open(QStringLiteral("view.volt"), body);
    QVERIFY(document);
    const QStringList items = m_pKit->CompletionTexts(document, at);
    // Two sample words stand for each list, and both must be offered before the list counts as
    // found. Other items are ignored, so HTML completions do not disturb "none". The order of the
    // three checks fixes the order of the names in the result.
    QStringList found;
    if (items.contains(QStringLiteral("upper")) && items.contains(QStringLiteral("escape")))
        found << QStringLiteral("filters");
    if (items.contains(QStringLiteral("endfor")) && items.contains(QStringLiteral("if")))
        found << QStringLiteral("keywords");
    if (items.contains(QStringLiteral("range")) && items.contains(QStringLiteral("date")))
        found << QStringLiteral("functions");
    QCOMPARE(found.isEmpty() ? QStringLiteral("none") : found.join(QStringLiteral(", ")), offered);
    m_pKit->Close(document);
}

// The macro takes the place of a hand-written main(). The moc output is included below because the
// Q_OBJECT class is declared in a source file, not in a header.
TESSEL_PLUGIN_KIT_MAIN(tst_RaptelSwitch)
#include "tst_raptelswitch.moc"
