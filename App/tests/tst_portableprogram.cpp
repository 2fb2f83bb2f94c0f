// Portable mode, the about window and a plug-in's wizard in the real program, run from
// a copy of the program folder.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Each test puts this file in place, empty, before the first run. Its presence goes with portable
// mode, and its removal with the platform settings answering again.
const QString kMarker = QStringLiteral("Portable/Portable.hed");
const QString kDataFile = QStringLiteral("Portable/Portable.tev");

// Builds a probe step for one preference variable. Without a "value" in `more` the step only
// reads; with one it also stores. The key and name are set last, so they win over entries of the
// same name in `more`.
QJsonObject setting(const QString &key, const QString &name, const QJsonObject &more = {})
{
    QJsonObject fields = more;
    fields[QStringLiteral("key")] = key;
    fields[QStringLiteral("name")] = name;
    return step(QStringLiteral("setting"), fields);
}

// Paths in the sandbox's program folder.
QString inApp(const AppSandbox &box, const QString &relativePath)
{
    return box.appDir() + QLatin1Char('/') + relativePath;
}

// Writes through the sandbox with a path relative to its root, hence the "app/" prefix, while
// inApp() gives the full path for reading the same file back.
void putInApp(AppSandbox &box, const QString &relativePath, const QByteArray &content)
{
    box.writeFile(QStringLiteral("app/") + relativePath, content);
}

// A file that is missing or can't be opened gives the same empty array as an empty file, so
// callers must check the content before relying on a comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool wellFormed(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    // The reader also reports its end after a parse error, so the loop stops on broken input and
    // hasError() tells the two cases apart. Empty input is an error too, a premature end of the
    // document.
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

// A preference variable stored as an earlier run left it in the platform settings.
void storePlatformValue(const AppSandbox &box, const QString &path, const QString &value)
{
    // The folder may not exist before the program's first run. The QSettings object writes its
    // file when it is destroyed on return, so the value is on disk before a run starts.
    QDir().mkpath(QFileInfo(box.configFile()).path());
    QSettings stored(box.configFile(), QSettings::IniFormat);
    stored.setValue(path, value);
}

// Extends a menu command with instructions for the dialog it opens: go to the Portable page, set
// the given check boxes, then accept. The local `step` hides the step() function inside this body.
QJsonObject openPortablePage(const QJsonObject &checks)
{
    QJsonObject step = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    step[QStringLiteral("modal")] = QJsonObject{{QStringLiteral("button"), QStringLiteral("accept")},
                                                {QStringLiteral("page"), QStringLiteral("Portable")},
                                                {QStringLiteral("checks"), checks}};
    return step;
}

} // namespace

// Each test owns a fresh AppSandbox and starts the program in it through runSteps(). Files stay in
// the sandbox between runs of one test, which is how state left by one run is seen by the next.
// Results are looked up by the position of the step in the list, so adding or moving a step shifts
// the indexes.
class tst_PortableProgram : public QObject
{
    Q_OBJECT

private slots:
    void settingsTravelInThePortableFolder();
    void untickingPortableRemovesTheMarker();
    void brokenDataFileIsKeptAside();
    void aboutShowsTheAboutWindow();
    void pluginWizardRunsToFinish();
};

void tst_PortableProgram::settingsTravelInThePortableFolder()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    putInApp(box, kMarker, QByteArray());
    storePlatformValue(box, QStringLiteral("Variables/te_maxrecfilessize"), QStringLiteral("INT:17"));

    // First run: the data file is not there yet; the platform settings answer.
    const SRun first = runSteps(box, {setting(QStringLiteral("Variables"), QStringLiteral("te_maxrecfilessize"),
                                              {{QStringLiteral("otherKey"), QStringLiteral("NeverStored")}}),
                                      setting(QStringLiteral("Travel"), QStringLiteral("text"),
                                              {{QStringLiteral("value"), QString::fromUtf8("d\u00e9j\u00e0 <vu> & 'co'")}})});
    QVERIFY(first.ok);
    QVERIFY(resultAt(first, 0).value(QStringLiteral("portable")).toBool());
    QCOMPARE(resultAt(first, 0).value(QStringLiteral("value")).toString(), QStringLiteral("INT:17"));
    // A key that neither store holds must be reported as absent and not as an empty value.
    QVERIFY(!resultAt(first, 0).value(QStringLiteral("otherExists")).toBool());
    // The portable page is there before the components initialise.
    const int page = traceIndex(first.trace, QStringLiteral("preferences created"));
    // Checked first so that a missing trace line can't pass as an early one in the comparison
    // below.
    QVERIFY(page >= 0);
    QVERIFY(page < traceIndex(first.trace, QStringLiteral("init CPolyglot")));

    const QByteArray written = readFile(inApp(box, kDataFile));
    QVERIFY(written.startsWith("<data>\n"));
    QVERIFY(wellFormed(written));
    // The first step only read this value from the platform settings, so finding it here shows
    // that it was carried over into the data file. The path separator changes from '/' to '@':
    // Variables/te_maxrecfilessize becomes Variables@te_maxrecfilessize.
    QVERIFY(written.contains("\t<reg path=\"Variables@te_maxrecfilessize\">INT:17</reg>\n"));
    // The parser-cache entries of the loaded plug-ins are reset at shut-down: one entry
    // (by class name) with two empty values.
    QVERIFY(written.contains("\t<parsercache val=\"Q1Byb2JlUGx1Z2lu1\"></parsercache>\n"
                             "\t<parsercache val=\"Q1Byb2JlUGx1Z2lu2\"></parsercache>\n"));
    QVERIFY(QFile::exists(inApp(box, kMarker)));

    // Second run, on "another system": no platform settings at all.
    QVERIFY(QFile::remove(box.configFile()));
    const SRun second = runSteps(box, {setting(QStringLiteral("Variables"), QStringLiteral("te_maxrecfilessize"),
                                               {{QStringLiteral("otherKey"), QStringLiteral("NeverStored")}}),
                                       setting(QStringLiteral("Travel"), QStringLiteral("text"))});
    QVERIFY(second.ok);
    QVERIFY(resultAt(second, 0).value(QStringLiteral("portable")).toBool());
    QCOMPARE(resultAt(second, 0).value(QStringLiteral("value")).toString(), QStringLiteral("INT:17"));
    QVERIFY(resultAt(second, 0).value(QStringLiteral("exists")).toBool());
    QVERIFY(!resultAt(second, 0).value(QStringLiteral("otherExists")).toBool());
    // This step has no "value", so the text can only come from the data file. Its accents, angle
    // brackets, ampersand and quotes must survive being written as XML and read back.
    QCOMPARE(resultAt(second, 1).value(QStringLiteral("value")).toString(),
             QString::fromUtf8("d\u00e9j\u00e0 <vu> & 'co'"));
    QVERIFY(wellFormed(readFile(inApp(box, kDataFile))));
}

void tst_PortableProgram::untickingPortableRemovesTheMarker()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    putInApp(box, kMarker, QByteArray());
    const SRun first = runSteps(box, {setting(QStringLiteral("Kept"), QStringLiteral("v"),
                                              {{QStringLiteral("value"), QStringLiteral("here")}})});
    QVERIFY(first.ok);
    const QByteArray before = readFile(inApp(box, kDataFile));
    // Makes sure the snapshot has content; otherwise the later comparison could succeed with two
    // empty arrays.
    QVERIFY(before.contains(">here<"));

    box.useRealDisplay();
    const SRun second = runSteps(box, {openPortablePage({{QStringLiteral("Portable"), false}}),
                                       setting(QStringLiteral("Kept"), QStringLiteral("v"))});
    QVERIFY(second.ok);
    const QJsonObject modal = resultAt(second, 0).value(QStringLiteral("modal")).toObject();
    const QJsonObject boxes = modal.value(QStringLiteral("checkBoxes")).toObject();
    // The box states are those found before the step changed them: Portable is still ticked
    // although the step unticks it. Comparing with QJsonValue instead of using toBool() makes a
    // missing box fail, as undefined is not equal to false.
    QCOMPARE(boxes.value(QStringLiteral("Portable")), QJsonValue(true));
    QCOMPARE(boxes.value(QStringLiteral("Standard")), QJsonValue(false));
    // Off at once: the value now comes from the platform settings.
    QVERIFY(!resultAt(second, 1).value(QStringLiteral("portable")).toBool());
    QVERIFY(!QFile::exists(inApp(box, kMarker)));
    // Leaving portable mode deletes only the marker. The data file must stay byte for byte the
    // same, even after the program has shut down.
    QCOMPARE(readFile(inApp(box, kDataFile)), before);

    // A new process must also start without portable mode, so the change has outlived the run that
    // made it.
    const SRun third = runSteps(box, {setting(QStringLiteral("Kept"), QStringLiteral("v"))});
    QVERIFY(third.ok);
    QVERIFY(!resultAt(third, 0).value(QStringLiteral("portable")).toBool());
}

void tst_PortableProgram::brokenDataFileIsKeptAside()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    putInApp(box, kMarker, QByteArray());
    // Ends inside an open element, so parsing fails after a value for Kept@v has begun. The
    // platform store gets a different value for the same variable, which shows which of the two
    // answered.
    const QByteArray broken("<data>\n\t<reg path=\"Kept@v\">cut off");
    putInApp(box, kDataFile, broken);
    storePlatformValue(box, QStringLiteral("Kept/v"), QStringLiteral("platform"));
    const SRun run = runSteps(box, {setting(QStringLiteral("Kept"), QStringLiteral("v"))});
    QVERIFY(run.ok);
    QCOMPARE(resultAt(run, 0).value(QStringLiteral("value")).toString(), QStringLiteral("platform"));
    // The damaged bytes must be kept unchanged under the added suffix, while a new, well-formed
    // data file takes the original name.
    QCOMPARE(readFile(inApp(box, kDataFile) + QStringLiteral(".broken")), broken);
    QVERIFY(wellFormed(readFile(inApp(box, kDataFile))));
    QVERIFY(messageTexts(run).isEmpty());
}

void tst_PortableProgram::aboutShowsTheAboutWindow()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QProcessEnvironment env;
    // Pins the font resolution, because the window size is compared below in exact pixels.
    env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96"));
    const SRun run = runSteps(box, {menuCommand(QStringLiteral("Help"), QStringLiteral("&About"))},
                              {}, {{QStringLiteral("dialogs"), QJsonArray{QJsonObject{}}}}, {}, env);
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 0).value(QStringLiteral("found")).toBool());
    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    // Exactly one dialog may have been recorded; a failure here ends the test before the first
    // entry is read.
    QCOMPARE(dialogs.size(), 1);
    const QJsonObject about = dialogs.at(0).toObject();
    QCOMPARE(about.value(QStringLiteral("class")).toString(), QStringLiteral("CAboutDlg"));
    QCOMPARE(about.value(QStringLiteral("title")).toString(), QStringLiteral("TesselIDE"));
    QCOMPARE(about.value(QStringLiteral("width")).toInt(), 515);
    QCOMPARE(about.value(QStringLiteral("height")).toInt(), 287);
    QVERIFY(about.value(QStringLiteral("modal")).toBool());
    QVERIFY(messageTexts(run).isEmpty());
    QVERIFY(traceIndex(run.trace, QStringLiteral("splash shown")) >= 0);
}

void tst_PortableProgram::pluginWizardRunsToFinish()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // Two pages with three controls: an empty edit, a ticked check box and an edit preset to
    // "root". The answer below fills in only the host, so the other two must come through with
    // their initial values.
    const QString xml = QStringLiteral(
        "<plugin name='CDBPlugin'><title text='New connection'/>"
        "<page tab='Server' name='Server' desc='Where'><line><element type='edit' name='host' value=''/></line>"
        "<line><element type='checkbox' name='ssl' value='SSL' checked='true'/></line></page>"
        "<page tab='Account' name='Account' desc='Who'><line><element type='edit' name='user' value='root'/></line></page>"
        "</plugin>");
    const QJsonObject answer{{QStringLiteral("fill"), QJsonObject{{QStringLiteral("host"), QStringLiteral("db.local")}}},
                             {QStringLiteral("button"), QStringLiteral("finish")}};
    const SRun run = runSteps(box, {step(QStringLiteral("wizard"), {{QStringLiteral("xml"), xml}})}, {},
                              {{QStringLiteral("dialogs"), QJsonArray{answer}}});
    QVERIFY(run.ok);
    const QJsonObject result = resultAt(run, 0);
    QCOMPARE(result.value(QStringLiteral("returned")).toString(), QString());
    // Both pages end up in a single page element, with the edits before the check box: host, user,
    // ssl, although ssl stands on the first page. The ticked box yields its value attribute,
    // "SSL".
    const QString expected = QStringLiteral("<root>\n<page>\n<control name='host' value='db.local'/>\n"
                                            "<control name='user' value='root'/>\n"
                                            "<control name='ssl' value='SSL'/>\n</page>\n</root>");
    // Comparing whole arrays also checks the count: the result must arrive exactly once in each
    // list.
    QCOMPARE(result.value(QStringLiteral("finished")).toArray(), QJsonArray{expected});
    QCOMPARE(result.value(QStringLiteral("results")).toArray(), QJsonArray{expected});
    const QJsonObject seen = run.docs.value(QStringLiteral("dialogs")).toArray().at(0).toObject();
    QCOMPARE(seen.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QCOMPARE(seen.value(QStringLiteral("title")).toString(), QStringLiteral("New connection"));
    QVERIFY(seen.value(QStringLiteral("finishPressed")).toBool());
}

// The test process needs no GUI application of its own, since the windows belong to the program it
// starts. The moc include after it is required because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(tst_PortableProgram)
#include "tst_portableprogram.moc"
