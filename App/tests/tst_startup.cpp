// The real program, started offscreen from a sandboxed application folder with the
// probe plug-ins, checked through its lifecycle trace and the probe's report.

#include "AppSandbox.h"
#include "ProbeRun.h"
#include "TestHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every line of expected appears in trace, in this order.
bool inOrder(const QStringList &trace, const QStringList &expected, QString *missing)
{
    // Start of the part of the trace not yet matched. It moves past each hit, so a line expected
    // twice must occur twice: trace {a, b, a} satisfies {a, a} with hits at 0 and 2, but {b, b}
    // fails. Lines nobody expected may lie in between.
    int from = 0;
    for (const QString &line : expected) {
        const int at = trace.indexOf(line, from);
        // Either the line is nowhere in the trace or it stands before the previous match; both
        // give -1 here, which is why the macro's message says "out of order or missing".
        if (at < 0) {
            *missing = line;
            return false;
        }
        // One past the match, so that the same trace line cannot serve two expected entries.
        from = at + 1;
    }
    return true;
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here that
// is the test itself, and the failure is reported at the test's own line. The do/while makes it
// one statement. A braced list passed as expected needs parentheses around it, or the preprocessor
// splits it at its commas.
#define VERIFY_IN_ORDER(trace, expected) \
    do { \
        QString missing; \
        QVERIFY2(inOrder(trace, expected, &missing), \
                 qPrintable(QStringLiteral("out of order or missing: ") + missing + \
                            QStringLiteral("\n") + trace.join(QLatin1Char('\n')))); \
    } while (false)

// The order matters: the tests append these names one by one to the trace lines they expect for
// creation, initialisation and release. All three follow this same order, so release is not the
// reverse of creation. CPolyglot is not in the list, and the tests place it by hand ahead of
// these.
const QStringList kBuiltIns = {
    QStringLiteral("IEditor"),
    QStringLiteral("CStdComponent"),
    QStringLiteral("IParserComponent"),
    QStringLiteral("CFindReplCmp"),
    QStringLiteral("IDebuggerComponent"),
    QStringLiteral("IPMComponent"),
    QStringLiteral("IGuidepostComponent"),
    QStringLiteral("IExplorer"),
    QStringLiteral("IWebBrowserComponent"),
    QStringLiteral("ICAComponent"),
    QStringLiteral("ISMComponent"),
    QStringLiteral("IRevkeeperComponent"),
};

// Runs the program once in the box and returns what it left behind. It fails no test: it returns a
// value, and the QtTest macros need a void function to return from. The caller has to compare the
// exit code itself.
AppSandbox::Run startChecked(AppSandbox &box, const QProcessEnvironment &env = {})
{
    AppSandbox::Run run = box.run({}, env);
    // Printed here because a later QCOMPARE on the exit code would show only the two numbers, not
    // the program's error output or how far its trace got.
    if (!run.finished || run.exitCode != 0)
        qWarning() << "exit" << run.exitCode << run.stderrText << run.trace;
    return run;
}

} // namespace

// Each test builds its own AppSandbox, so settings and plug-ins do not leak from one to the next;
// tests about a restart run the same box several times. QtTest finds the tests as private slots
// and calls them in the order declared, and a slot ending in _data supplies the rows for the one
// named before the suffix.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void startUpOrder();
    void firstRunOnlyOnce();
    void mainWindowShownBeforeStartedEvents();
    void shutDownOrder();
    void shutDownDestroysOpenDocuments();
    void preferenceSurvivesRestart();
    void pluginsFolder();
    void pluginEnabledState_data();
    void pluginEnabledState();
    void languageHandOver();
    void menuTree();
    void menuTreeTranslated();
    void burstOfKeysRefreshesOnce();
    void smallIconsFollowTheScale_data();
    void smallIconsFollowTheScale();
    void badInputStillStartsInEnglish_data();
    void badInputStillStartsInEnglish();
    void failingPluginIsNamedInOutput_data();
    void failingPluginIsNamedInOutput();
    void failingPluginStillSavesOthers();
};

// Checks the same start from two sides: the trace gives the order of components and plug-ins, and
// the probe's report gives the events that a plug-in received while the main frame was built.
void tst_Startup::startUpOrder()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // The file names sort the other way round from the display names: libTesselProbeB.so calls
    // itself "another Probe" and is expected first. The lower-case "a" before "P" also shows that
    // the order ignores case, since by character code "P" would come first.
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    box.addTestPlugin(QStringLiteral("libTesselProbeB.so"));
    const AppSandbox::Run run = startChecked(box);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);

    QStringList expected;
    for (const QString &name : kBuiltIns)
        expected << QStringLiteral("component created ") + name;
    // CPolyglot is initialised before every built-in component, and only after all of those have
    // been created.
    expected << QStringLiteral("init CPolyglot");
    for (const QString &name : kBuiltIns)
        expected << QStringLiteral("init ") + name;
    // Plug-ins in display-name order; every first pass before any second pass.
    expected << QStringLiteral("plugin another Probe attach") << QStringLiteral("plugin another Probe init")
             << QStringLiteral("plugin Probe Plugin attach") << QStringLiteral("plugin Probe Plugin init")
             << QStringLiteral("plugin another Probe postinit") << QStringLiteral("plugin Probe Plugin postinit")
             << QStringLiteral("mainframe build") << QStringLiteral("plugin Probe Plugin load state off")
             << QStringLiteral("started");
    VERIFY_IN_ORDER(run.trace, expected);
    // The ordered check looks onward from its last match, so it would overlook an extra postinit
    // earlier in the trace. Comparing the first occurrences of both lines rules that out.
    QVERIFY(run.trace.indexOf(QStringLiteral("plugin Probe Plugin postinit"))
            > run.trace.indexOf(QStringLiteral("plugin Probe Plugin init")));

    const QStringList events = strings(run.probe.value(QStringLiteral("events")));
    const QStringList frameEvents = {
        QStringLiteral("sigMainFrameCreated"), QStringLiteral("sigMainFrameAddBars"),
        QStringLiteral("sigFillLiteMenu"),     QStringLiteral("sigFillMenu"),
        QStringLiteral("sigAfterFillMenu"),    QStringLiteral("sigFillDSMenu"),
        QStringLiteral("sigFillContextMenus"), QStringLiteral("sigFillMDIMenu"),
        QStringLiteral("sigFillToolBar"),      QStringLiteral("sigMainFrameLoaded"),
        QStringLiteral("sigFirstRun"),         QStringLiteral("sigAppStarted"),
    };
    // Stricter than the trace check: the first twelve events must be exactly these, with nothing
    // in between. Events after them are left open. sigFirstRun belongs here because a new sandbox
    // has no settings yet.
    QCOMPARE(events.mid(0, frameEvents.size()), frameEvents);
    QCOMPARE(strings(run.probe.value(QStringLiteral("plugins"))),
             QStringList({QStringLiteral("another Probe"), QStringLiteral("Probe Plugin")}));
    QVERIFY(run.probe.value(QStringLiteral("foundExact")).toBool());
    QVERIFY(!run.probe.value(QStringLiteral("foundOtherCase")).toBool());
    // The reported path ends in a slash while appDir() has none, so callers can append a file name
    // to it directly.
    QCOMPARE(run.probe.value(QStringLiteral("appPath")).toString(), box.appDir() + QLatin1Char('/'));
    QVERIFY(run.probe.value(QStringLiteral("userDataPath")).toString().endsWith(QLatin1Char('/')));
}

// Both starts use one box, so the second finds the settings that the first left. A box per start
// would make each of them a first run.
void tst_Startup::firstRunOnlyOnce()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    const AppSandbox::Run first = startChecked(box);
    QCOMPARE(first.exitCode, 0);
    QVERIFY(strings(first.probe.value(QStringLiteral("events"))).contains(QStringLiteral("sigFirstRun")));
    // Checked between the two starts, since this file is what the first one leaves behind for the
    // second.
    QVERIFY(QFileInfo::exists(box.configFile()));

    const AppSandbox::Run second = startChecked(box);
    QCOMPARE(second.exitCode, 0);
    const QStringList events = strings(second.probe.value(QStringLiteral("events")));
    QVERIFY(!events.contains(QStringLiteral("sigFirstRun")));
    // Shows that the second start got through and reported its events; without it, an empty event
    // list would pass the check above.
    QVERIFY(events.contains(QStringLiteral("sigAppStarted")));
}

// The main frame is built, with its events, before it is shown; the first-run and
// started events come once the user can see it.
void tst_Startup::mainWindowShownBeforeStartedEvents()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // Held a while, so that what waits for the window has run when the report is written.
    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_PROBE_HOLD"), QStringLiteral("3000"));
    const AppSandbox::Run run = startChecked(box, env);
    QCOMPARE(run.exitCode, 0);
    // Holds, under an event's name, whether the main window was visible when that event arrived.
    const QJsonObject shown = run.probe.value(QStringLiteral("windowShown")).toObject();
    // Compared as QJsonValue and not through toBool(): a missing key gives an undefined value,
    // which toBool() would turn into false, so an event that did not come would pass as "not shown
    // yet".
    QCOMPARE(shown.value(QStringLiteral("sigMainFrameCreated")), QJsonValue(false));
    QCOMPARE(shown.value(QStringLiteral("sigMainFrameLoaded")), QJsonValue(false));
    QCOMPARE(shown.value(QStringLiteral("sigFirstRun")), QJsonValue(true));
    QCOMPARE(shown.value(QStringLiteral("sigAppStarted")), QJsonValue(true));
    // The splash, hidden before the main window showed, is destroyed once that one is up.
    const QJsonArray topLevels = run.probe.value(QStringLiteral("topLevelsShown")).toArray();
    // Must come with the check for the splash: an empty list holds no splash either, and finding
    // the main frame proves that the list was filled.
    QVERIFY2(topLevels.contains(QJsonValue(QStringLiteral("CMainFrame"))),
             qPrintable(QJsonDocument(topLevels).toJson()));
    QVERIFY2(!topLevels.contains(QJsonValue(QStringLiteral("CSplashDlg"))),
             qPrintable(QJsonDocument(topLevels).toJson()));
}

void tst_Startup::shutDownOrder()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    QProcessEnvironment env;
    // Asks the probe for a thread of its own, so that the trace has a "probe thread stopped" line
    // to place between the stop request and the first release.
    env.insert(QStringLiteral("TESSEL_PROBE_THREAD"), QStringLiteral("1"));
    const AppSandbox::Run run = startChecked(box, env);
    QCOMPARE(run.exitCode, 0);

    // States are saved while the plug-ins have not yet been told of the closing, and threads have
    // ended before the first component goes, so that no thread can still reach a released one.
    QStringList expected = {
        QStringLiteral("started"),
        QStringLiteral("write variables"),
        QStringLiteral("save plugin states"),
        QStringLiteral("plugin Probe Plugin save state"),
        QStringLiteral("app closing"),
        QStringLiteral("event sigAppClosing"),
        QStringLiteral("stop threads"),
        QStringLiteral("probe thread stopped"),
        QStringLiteral("component released CPolyglot"),
    };
    for (const QString &name : kBuiltIns)
        expected << QStringLiteral("component released ") + name;
    // The settings store goes last, after every component, so it is still there while they are
    // being released.
    expected << QStringLiteral("settings store destroyed");
    VERIFY_IN_ORDER(run.trace, expected);
    QVERIFY(QFileInfo::exists(box.configFile()));
}

void tst_Startup::shutDownDestroysOpenDocuments()
{
    // The probe ends the event loop without closing the main window, so these documents
    // are still open at shut-down: an unchanged one, a modified one, and one that its
    // close only hid, as a project keeps its files.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray original = "<?php echo 1;\n";
    const QStringList names = {QStringLiteral("plain"), QStringLiteral("edited"), QStringLiteral("kept")};
    // All three files start with the same bytes, which lets the end of the test compare each of
    // them with one original.
    for (const QString &name : names)
        QVERIFY(writeAll(dir.filePath(name + QStringLiteral(".php")), original));
    AppSandbox box;
    QVERIFY(box.isValid());
    // Steps are numbered from 0 in this list, and the results below are read by that number: 2 is
    // the edit of "edited", 5 the close of "kept". Adding or moving a step means changing those
    // numbers too.
    const SRun run = runSteps(box,
                              {open(dir.filePath(QStringLiteral("plain.php")), QStringLiteral("plain")),
                               open(dir.filePath(QStringLiteral("edited.php")), QStringLiteral("edited")),
                               setLine(QStringLiteral("edited"), 0, QStringLiteral("<?php echo 2;")),
                               open(dir.filePath(QStringLiteral("kept.php")), QStringLiteral("kept")),
                               onDoc(QStringLiteral("keepOpen"), QStringLiteral("kept")),
                               closeDocs({QStringLiteral("kept")})});
    QVERIFY(run.ok);
    // Makes sure that the edit took effect; otherwise the test would run with no modified document
    // and prove nothing about one.
    QVERIFY(resultAt(run, 2).value(QStringLiteral("modified")).toInt());
    // Still three titles after the close step: "kept" was marked to stay open, so closing it did
    // not remove it.
    QCOMPARE(stateTitles(stateAt(run, 5)).size(), 3);

    // Each goes after the threads have stopped and before the first component.
    const int closing = run.trace.indexOf(QStringLiteral("close documents"));
    const int released = run.trace.indexOf(QStringLiteral("component released CPolyglot"));
    // indexOf gives -1 for a line that is absent. Should "close documents" be missing, closing is
    // -1, no index lies below it, and this check fails.
    QVERIFY2(run.trace.indexOf(QStringLiteral("stop threads")) < closing, qPrintable(run.trace.join('\n')));
    QVERIFY2(closing < released, qPrintable(run.trace.join('\n')));
    for (const QString &name : names) {
        const int destroyed = run.trace.indexOf(QStringLiteral("event sigDocDestroy ") + name);
        // A document that was not destroyed gives -1 here and fails the first half. The second
        // half keeps the event ahead of the first component's release.
        QVERIFY2(closing < destroyed && destroyed < released,
                 qPrintable(name + QStringLiteral(":\n") + run.trace.join('\n')));
    }
    // Nothing asked, nothing saved.
    QCOMPARE(messageTexts(run), QStringList());
    // This includes "edited", whose change existed only in the editor: its file must still read
    // "echo 1", not "echo 2".
    for (const QString &name : names)
        QCOMPARE(readAll(dir.filePath(name + QStringLiteral(".php"))), original);
}

void tst_Startup::preferenceSurvivesRestart()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // Each start reports a count one higher than the one before, so 2 can only come from the value
    // that the first start stored and the second read back.
    QCOMPARE(startChecked(box).probe.value(QStringLiteral("runs")).toInt(), 1);
    QCOMPARE(startChecked(box).probe.value(QStringLiteral("runs")).toInt(), 2);
    QFile conf(box.configFile());
    QVERIFY(conf.open(QIODevice::ReadOnly));
    // Looks at the file itself, past the program's own reading of it. The stored text carries the
    // type before the value, so a change of that format shows here as well.
    QVERIFY(conf.readAll().contains("probe_runs=INT:2"));
}

void tst_Startup::pluginsFolder()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    box.addTestPlugin(QStringLiteral("libTesselProbeB.so"));
    // Neither a text file, a folder nor a library without the entry is a plug-in.
    box.writeFile(QStringLiteral("app/Plugins/readme.txt"), "not a library");
    box.writeFile(QStringLiteral("app/Plugins/SomeData/list.xml"), "<list/>");
    // A real, loadable library from the program's own folder, so it gets further than the text
    // file does. The copy is verified because, if it failed, the test would pass without having
    // tried this case.
    QVERIFY(QFile::copy(box.appDir() + QStringLiteral("/libPolyglot.so"),
                        box.appDir() + QStringLiteral("/Plugins/libNoEntry.so")));
    const AppSandbox::Run run = startChecked(box);
    QCOMPARE(run.exitCode, 0);
    // The whole list is compared, not just searched, so anything extra taken from the folder fails
    // the test.
    QCOMPARE(strings(run.probe.value(QStringLiteral("plugins"))),
             QStringList({QStringLiteral("another Probe"), QStringLiteral("Probe Plugin")}));
}

void tst_Startup::pluginEnabledState_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("active");
    // An empty array stands for "no entry": the test then writes no settings file at all.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("active") << QByteArray("active") << true;
    QTest::newRow("none") << QByteArray("none") << false;
    // Only the exact lower-case word switches the plug-in on; the capital letter makes this an
    // unknown value, which counts as off.
    QTest::newRow("other value") << QByteArray("Active") << false;
}

void tst_Startup::pluginEnabledState()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, active);
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // Written before the start, because the program has to find it there. The key is "Probe", not
    // the display name "Probe Plugin".
    if (!stored.isEmpty())
        box.writeFile(QStringLiteral("config/Tessel/TesselIDE.conf"), "[Plugins]\nProbe=" + stored + "\n");
    const AppSandbox::Run run = startChecked(box);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.probe.value(QStringLiteral("active")).toBool(), active);
    // The state is written back at shut-down.
    QFile conf(box.configFile());
    QVERIFY(conf.open(QIODevice::ReadOnly));
    // What is written is the state in force, not the text that was read: the row storing "Active"
    // has active false, so the file must end with "Probe=none", and so must the row that stored
    // nothing.
    QVERIFY(conf.readAll().contains(QByteArray("Probe=") + (active ? "active" : "none")));
}

void tst_Startup::languageHandOver()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // Two names in the file, and German is expected below, so the first line is the one that
    // counts.
    box.writeFile(QStringLiteral("app/InterfaseLang.txt"), "Deutsch\nEnglish\n");
    AppSandbox::Run run = startChecked(box);
    QCOMPARE(run.exitCode, 0);
    // The file is used up by the start that reads it. The restart below therefore cannot get its
    // German from here.
    QVERIFY(!QFileInfo::exists(box.appDir() + QStringLiteral("/InterfaseLang.txt")));
    QCOMPARE(run.probe.value(QStringLiteral("language")).toString(), QStringLiteral("Deutsch"));
    QJsonObject texts = run.probe.value(QStringLiteral("texts")).toObject();
    QCOMPARE(texts.value(QStringLiteral("&File")).toString(), QStringLiteral("&Datei"));
    // A text missing from the lexeme file shows in English.
    QCOMPARE(texts.value(QStringLiteral("No such text in any file")).toString(),
             QStringLiteral("No such text in any file"));

    // The choice was stored: the next start is German without a hand-over file.
    run = startChecked(box);
    texts = run.probe.value(QStringLiteral("texts")).toObject();
    QCOMPARE(texts.value(QStringLiteral("&File")).toString(), QStringLiteral("&Datei"));

    // A hand-over file naming English changes nothing; it is only deleted.
    box.writeFile(QStringLiteral("app/InterfaseLang.txt"), "English\n");
    // The file is gone again, yet the menu stays German: English in a hand-over file does not undo
    // the stored choice.
    run = startChecked(box);
    QVERIFY(!QFileInfo::exists(box.appDir() + QStringLiteral("/InterfaseLang.txt")));
    texts = run.probe.value(QStringLiteral("texts")).toObject();
    QCOMPARE(texts.value(QStringLiteral("&File")).toString(), QStringLiteral("&Datei"));
}

namespace {
} // namespace

void tst_Startup::menuTree()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    const AppSandbox::Run run = startChecked(box);
    QCOMPARE(run.exitCode, 0);
    const QJsonArray menus = run.probe.value(QStringLiteral("menus")).toArray();
    // titles() gives one string for each entry, with "-" for a separator, so these comparisons fix
    // the place of the separators too.
    QCOMPARE(titles(menus),
             QStringList({"&File", "&Edit", "&Search", "&View", "&Debug", "&Project", "Plug&ins",
                          "&Terminals", "&Tools", "&Windows", "&Help"}));
    QCOMPARE(titles(entry(menus, QStringLiteral("&Terminals")).value(QStringLiteral("items")).toArray()),
             QStringList({"New terminal", "-", "Settings"}));
    // The debugger's commands in order, each with its key.
    QStringList debugEntries;
    for (const QJsonValue &item : entry(menus, QStringLiteral("&Debug")).value(QStringLiteral("items")).toArray()) {
        const QJsonObject object = item.toObject();
        // Separators come as plain strings and commands as objects. For a string, toObject() gives
        // an empty object, so it has to be caught before text and shortcut are read.
        if (item.isString()) {
            debugEntries << item.toString();
            continue;
        }
        // The space is added even when there is no key, which is why the list below has "Pause "
        // with a trailing blank.
        debugEntries << object.value(QStringLiteral("text")).toString() + QLatin1Char(' ')
                            + object.value(QStringLiteral("shortcut")).toString();
    }
    QCOMPARE(debugEntries,
             QStringList({"Start F5", "Step into F11", "Step over F10", "Pause ", "Stop Shift+F5", "-",
                          "Toggle breakpoint F9"}));

    const QJsonArray view = entry(menus, QStringLiteral("&View")).value(QStringLiteral("items")).toArray();
    QCOMPARE(titles(view),
             QStringList({"Panels", "&View In Browser", "-", "Next view mode", "Previous view mode", "-",
                          "Move to other view", "Clone to other view", "Visual Style", "Full Screen"}));
    // The shipped styles in name order, then the style commands.
    QCOMPARE(titles(entry(view, QStringLiteral("Visual Style")).value(QStringLiteral("items")).toArray()),
             QStringList({"Daylight", "VSCode", "-", "Refresh current style", "-", "Preferences"}));
    // Only searched, unlike the menus compared in full, so the test stays valid when other panels
    // are added.
    QVERIFY(titles(entry(view, QStringLiteral("Panels")).value(QStringLiteral("items")).toArray())
                .contains(QStringLiteral("Main Toolbar")));
    const QJsonObject fullScreen = entry(view, QStringLiteral("Full Screen"));
    QCOMPARE(fullScreen.value(QStringLiteral("shortcut")).toString(), QStringLiteral("Alt+Return"));
    QVERIFY(fullScreen.value(QStringLiteral("icon")).toBool());

    // Every entry of "&Edit" in order, with its hotkey.
    const QJsonArray edit = entry(menus, QStringLiteral("&Edit")).value(QStringLiteral("items")).toArray();
    QStringList editEntries;
    for (const QJsonValue &item : edit) {
        const QJsonObject object = item.toObject();
        const QString shortcut = object.value(QStringLiteral("shortcut")).toString();
        // Here the space is added only together with a key, so a command without one appears as
        // its bare text, such as "Code collapsing".
        editEntries << (item.isString() ? item.toString()
                                        : object.value(QStringLiteral("text")).toString()
                                              + (shortcut.isEmpty() ? QString() : QLatin1Char(' ') + shortcut));
    }
    QCOMPARE(editEntries,
             QStringList({"&Undo Ctrl+Z", "&Redo Ctrl+Y", "-", "Cu&t Ctrl+X", "&Copy Ctrl+C", "&Paste Ctrl+V",
                          "&Delete Del", "-", "Select &All Ctrl+A", "-", "&Indent Tab", "&Outdent Shift+Tab",
                          "O&verwrite Mode Ins", "-", "Complete &Word Ctrl+Space", "-",
                          "Go to Co&rresponding File Ctrl+Alt+O", "Go to Declaration F12", "Code collapsing"}));
    QCOMPARE(titles(entry(edit, QStringLiteral("Code collapsing")).value(QStringLiteral("items")).toArray()),
             QStringList({"Collapse Block", "Expand Block", "Collapse All Blocks", "Expand All Blocks"}));

    const QJsonArray tools = entry(menus, QStringLiteral("&Tools")).value(QStringLiteral("items")).toArray();
    QVERIFY(titles(tools).contains(QStringLiteral("Preferences...")));

    const QJsonArray toolBar = run.probe.value(QStringLiteral("toolbars")).toObject()
                                   .value(QStringLiteral("Main Toolbar")).toArray();
    // The command checked in the "View" menu above must carry its icon on the toolbar as well.
    QVERIFY(entry(toolBar, QStringLiteral("Full Screen")).value(QStringLiteral("icon")).toBool());
}

void tst_Startup::menuTreeTranslated()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // The hand-over file is the means of starting in German; a new box has no stored language.
    box.writeFile(QStringLiteral("app/InterfaseLang.txt"), "Deutsch\n");
    const AppSandbox::Run run = startChecked(box);
    QCOMPARE(run.exitCode, 0);
    const QStringList top = titles(run.probe.value(QStringLiteral("menus")).toArray());
    // The same eleven menus that menuTree lists in English: translation changes the texts but must
    // not drop or add a menu.
    QCOMPARE(top.size(), 11);
    QCOMPARE(top.first(), QStringLiteral("&Datei"));
    QVERIFY(!top.contains(QStringLiteral("&File")));
}

void tst_Startup::burstOfKeysRefreshesOnce()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    QProcessEnvironment env;
    // Makes the probe produce the burst and count what follows; the three counters below are read
    // from its report.
    env.insert(QStringLiteral("TESSEL_PROBE_REFRESH"), QStringLiteral("1"));
    const AppSandbox::Run run = startChecked(box, env);
    QCOMPARE(run.exitCode, 0);
    // Exactly one: 0 would mean that the burst left the display stale, and more that the keys were
    // not gathered into one refresh.
    QCOMPARE(run.probe.value(QStringLiteral("refreshes")).toInt(), 1);
    // One timer event made that refresh, and no timer restarted by the burst kept firing.
    QCOMPARE(run.probe.value(QStringLiteral("refreshTimerEvents")).toInt(), 1);
    QCOMPARE(run.probe.value(QStringLiteral("strayTimerEvents")).toInt(), 0);
}

void tst_Startup::smallIconsFollowTheScale_data()
{
    QTest::addColumn<QString>("dpi");
    // The scale times ten, so that 1.5 can be compared as the integer 15 without rounding trouble.
    QTest::addColumn<int>("scaleX10");
    QTest::addColumn<int>("smallIcon");
    QTest::newRow("96 dpi") << QStringLiteral("96") << 10 << 16;
    // 144 / 96 is 1.5, hence 15 in tenths, and a small icon of 16 pixels becomes 16 * 1.5 = 24.
    QTest::newRow("144 dpi") << QStringLiteral("144") << 15 << 24;
}

void tst_Startup::smallIconsFollowTheScale()
{
    QFETCH(QString, dpi);
    QFETCH(int, scaleX10);
    QFETCH(int, smallIcon);
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    QProcessEnvironment env;
    // Qt reads this variable itself and takes it as the logical resolution. It has to be in the
    // environment before the program starts, so it cannot be changed in a running one.
    env.insert(QStringLiteral("QT_FONT_DPI"), dpi);
    const AppSandbox::Run run = startChecked(box, env);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.probe.value(QStringLiteral("scaleX10")).toInt(), scaleX10);
    QCOMPARE(run.probe.value(QStringLiteral("smallIcon")).toInt(), smallIcon);
}

void tst_Startup::badInputStillStartsInEnglish_data()
{
    // A row uses either "remove", a path to delete, or "path" with "content", a file to overwrite.
    // The unused columns stay empty and the test skips them.
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no Data folder") << QStringLiteral("app/Data") << QString() << QByteArray();
    QTest::newRow("broken language list")
        << QString() << QStringLiteral("app/Data/Language/LangKeeper.xml") << QByteArray("<LanguageSupport><lang name=");
    // The language list stays intact in this row, so German is still on offer and only loading its
    // texts fails.
    QTest::newRow("broken lexeme file")
        << QString() << QStringLiteral("app/Data/Language/German.xml") << QByteArray("<LanguageSupport><Lexem english=");
    QTest::newRow("damaged config file")
        << QString() << QStringLiteral("config/Tessel/TesselIDE.conf") << QByteArray("[Variables\n\x01\x02=\xff\xfe\n[[[\n");
}

void tst_Startup::badInputStillStartsInEnglish()
{
    QFETCH(QString, remove);
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // Asks for German, so that English at the end can only come from the fallback and not from the
    // default of a new box.
    box.writeFile(QStringLiteral("app/InterfaseLang.txt"), "Deutsch\n");
    // In this row the language files are intact, so the hand-over would rightly switch to German
    // and the check for English would fail. Comparing with a QByteArray compares the text of the
    // tag, not two pointers.
    if (QTest::currentDataTag() == QByteArray("damaged config file"))
        box.removePath(QStringLiteral("app/InterfaseLang.txt"));
    if (!remove.isEmpty())
        box.removePath(remove);
    if (!path.isEmpty())
        box.writeFile(path, content);
    const AppSandbox::Run run = startChecked(box);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject texts = run.probe.value(QStringLiteral("texts")).toObject();
    // The lexeme for this text exists in German, as languageHandOver shows, so getting it back
    // unchanged means that no translation was in use.
    QCOMPARE(texts.value(QStringLiteral("&File")).toString(), QStringLiteral("&File"));
}

void tst_Startup::failingPluginIsNamedInOutput_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("what");      // what the plug-in throws
    // Holds the attach, init, postinit and save state calls only. The test does not compare "load
    // state", so the rows do not mention it.
    QTest::addColumn<QStringList>("calls"); // the failing plug-in's calls that begin
    const QString refuses = QStringLiteral("Internal exception: probe refuses ");
    // Not even loaded: the plug-in is not listed, and none of its calls are made.
    QTest::newRow("GetPluginComponent") << "GetPluginComponent" << refuses + "GetPluginComponent" << QStringList();
    // The failing call itself is in the list, since its trace line is written as it begins; the
    // calls after it are not.
    QTest::newRow("AttachApplication") << "AttachApplication" << refuses + "AttachApplication" << QStringList{"attach"};
    QTest::newRow("InitComponent") << "InitComponent" << refuses + "InitComponent" << QStringList{"attach", "init"};
    QTest::newRow("PostInitComponent") << "PostInitComponent" << refuses + "PostInitComponent"
                                       << QStringList{"attach", "init", "postinit"};
    // Its state could not be read: it is still asked to write it.
    QTest::newRow("LoadState") << "LoadState" << refuses + "LoadState"
                               << QStringList{"attach", "init", "postinit", "save state"};
    QTest::newRow("not a standard exception")
        << "InitComponent:other" << "an exception of unknown type" << QStringList{"attach", "init"};
}

// A plug-in that throws is skipped with a line in the output window naming its file, the
// step and what it threw; the program and the other plug-ins go on.
void tst_Startup::failingPluginIsNamedInOutput()
{
    QFETCH(QString, step);
    QFETCH(QString, what);
    QFETCH(QStringList, calls);
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    box.addTestPlugin(QStringLiteral("libTesselProbeB.so"));
    QProcessEnvironment env;
    // The value names the plug-in, then the step, and may end in ":other". Only the second probe
    // throws; the first gets the same environment and has to stay unaffected.
    env.insert(QStringLiteral("TESSEL_PROBE_THROW"), QStringLiteral("ProbeB:") + step);
    const AppSandbox::Run run = startChecked(box, env);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);

    // Cuts off the ending, so that "InitComponent:other" becomes "InitComponent", the name that
    // the output line shows.
    const QString name = step.section(QLatin1Char(':'), 0, 0);
    const QString line = QStringLiteral("Error: Plug-in libTesselProbeB.so failed in ") + name
                         + QStringLiteral(" and was skipped: ") + what;
    // Filtered and then compared as a whole list: exactly one line may speak of a plug-in, so a
    // failure reported twice or a complaint about the other one fails the test.
    QCOMPARE(strings(run.probe.value(QStringLiteral("output"))).filter(QStringLiteral("Plug-in")), QStringList{line});

    // The other plug-in went through every step, and the program started.
    VERIFY_IN_ORDER(run.trace,
                    (QStringList{"plugin Probe Plugin attach", "plugin Probe Plugin init", "plugin Probe Plugin postinit",
                                 "plugin Probe Plugin load state off", "started", "plugin Probe Plugin save state"}));
    QVERIFY(strings(run.probe.value(QStringLiteral("events"))).contains(QStringLiteral("sigAppStarted")));
    QStringList listed{QStringLiteral("another Probe"), QStringLiteral("Probe Plugin")};
    // A plug-in that throws from this entry gave the program no component to list. One that fails
    // in a later step stays in the list, although it was skipped. "another Probe" is the first
    // entry, so that is the one removed.
    if (name == QLatin1String("GetPluginComponent"))
        listed.removeFirst();
    QCOMPARE(strings(run.probe.value(QStringLiteral("plugins"))), listed);

    // The failing plug-in gets none of its later calls once its initialisation failed.
    for (const QString &call : QStringList{"attach", "init", "postinit", "save state"}) {
        // Comparing two booleans checks both directions: a call in the row must have been made,
        // and a call not in it must not. For the "InitComponent" row, "init" has to be in the
        // trace and "postinit" must be absent.
        QVERIFY2(run.trace.contains(QStringLiteral("plugin another Probe ") + call) == calls.contains(call),
                 qPrintable(call + QLatin1Char('\n') + run.trace.join(QLatin1Char('\n'))));
    }
}

// A plug-in that throws while saving its state does not keep the others from saving theirs.
void tst_Startup::failingPluginStillSavesOthers()
{
    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    box.addTestPlugin(QStringLiteral("libTesselProbeB.so"));
    // "old" is neither of the two words the program writes for a state, so finding it again at the
    // end shows that the failed save left the entry as it was.
    box.writeFile(QStringLiteral("config/Tessel/TesselIDE.conf"), "[Plugins]\nProbe=active\nProbeB=old\n");
    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_PROBE_THROW"), QStringLiteral("ProbeB:SaveState"));
    const AppSandbox::Run run = startChecked(box, env);
    QCOMPARE(run.exitCode, 0);
    // contains() on a string list matches whole lines, so this is the full trace line. It has no
    // "Error: " in front, unlike the line in the output window.
    QVERIFY2(run.trace.contains(QStringLiteral(
                 "Plug-in libTesselProbeB.so failed in SaveState and was skipped: Internal exception: probe refuses SaveState")),
             qPrintable(run.trace.join(QLatin1Char('\n'))));
    // The failing plug-in saves first, which is the case that matters: the other one's save and
    // the rest of the shut-down have to follow its exception.
    VERIFY_IN_ORDER(run.trace, (QStringList{"plugin another Probe save state", "plugin Probe Plugin save state",
                                            "app closing", "settings store destroyed"}));
    QFile conf(box.configFile());
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QByteArray saved = conf.readAll();
    QVERIFY(saved.contains("Probe=active"));
    QVERIFY(saved.contains("ProbeB=old"));
}

// Creates a QCoreApplication only, so the test process needs no display; the windows belong to the
// program that it starts.
QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
