// Daily editing in the real program on an X server of its own (1600 x 1000), with a
// window manager and without: typed text lands in a document however it was opened,
// undo takes back typed runs, the "Editor" page changes every view at once and after a
// restart, Save As of a new document starts in the project with LF line ends, and the
// first window gives the documents most of the screen.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Xvfb on a display it picks itself, and openbox on it when asked; both end with the object.
class CXServer
{
public:
    // Works in two phases that share one 20 second budget: the server has to report its display
    // number, then openbox, if asked for, has to answer. A false return means one of them did not
    // get that far, and processes already started are left to the destructor. Environment() is
    // only useful after a true return, because the display name is set here.
    bool Start(bool windowManager)
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        // With -displayfd 1 the server picks a free display and writes its number and a line end
        // to standard output, so several servers can run side by side. Without -noreset it would
        // reset itself when its last client leaves, as happens between two runs of the program on
        // one display.
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")});
        m_server.start();
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        // The number may arrive in pieces, so only the line end shows that it is complete: ":1"
        // could otherwise be read where ":12" was meant. A server that ends early, or never
        // started, stops the loop at once instead of using up the 20 seconds.
        while (!number.contains('\n') && waited.elapsed() < 20000 && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        // The output "99\n" becomes the display name ":99".
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        if (!windowManager)
            return true;
        // A process environment set by hand replaces the inherited one entirely, so the system's
        // variables are copied first and only DISPLAY is changed. The same set serves openbox and
        // xdotool.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_manager.setProcessEnvironment(env);
        m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The manager runs once it answers for the active window.
        while (waited.elapsed() < 20000) {
            // A fresh xdotool is started for each try. It prints this phrase as long as no manager
            // announces the active-window property. The text decides and not the exit code, since
            // asking can also fail on a display that has a manager but no window yet.
            QProcess ask;
            ask.setProcessEnvironment(env);
            ask.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
            ask.waitForFinished(5000);
            if (!ask.readAllStandardError().contains("claims not to support"))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // The manager goes first, because it is a client of the server and would otherwise lose its
    // display while running. Each process is asked to end and gets 5 seconds before it is killed,
    // so a hanging one cannot block the test for long.
    ~CXServer()
    {
        for (QProcess *process : {&m_manager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Holds just the two variables the program needs on top of its usual ones. The xcb platform
    // makes it a real client of this display, so that keys sent through the X server reach it.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        return env;
    }

private:
    QProcess m_server;
    QProcess m_manager;
    // Empty until Start() has read the number.
    QString m_display;
};

// Creates missing parent folders and replaces an existing file. The file is opened without text
// translation, so the line ends in bytes are the ones on disk. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns the raw bytes, so a CR before a line end stays visible to a comparison. A file that
// cannot be opened gives the same result as an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Typing on the keyboard of the display; the step waits until the active text holds expect.
QJsonObject xtype(const QString &text, const QString &expect = QString())
{
    return step(QStringLiteral("xtype"), {{QStringLiteral("text"), text}, {QStringLiteral("expect"), expect}});
}

// Keys typed into the view of document "u", then the completion list once it shows or hides.
QJsonObject complete(const QStringList &keys, const QString &until)
{
    // The name "u" exists only after an "active" step has given it to the current document, so
    // that step has to come earlier in the same run.
    return step(QStringLiteral("complete"), {{QStringLiteral("doc"), QStringLiteral("u")},
                                             {QStringLiteral("keys"), QJsonArray::fromStringList(keys)},
                                             {QStringLiteral("until"), until}});
}

// Keys pressed in turn (xdotool's names); the step waits until the text no longer holds gone.
QJsonObject xkeys(const QStringList &keys, const QString &gone = QString())
{
    // The same step as in xtype(), fed with key names instead of text and waiting for text to
    // vanish instead of appear.
    return step(QStringLiteral("xtype"),
                {{QStringLiteral("keys"), QJsonArray::fromStringList(keys)}, {QStringLiteral("gone"), gone}});
}

// The program's own open dialog stood in for: it answers the open dialog with files.
void useFakeOpenDialog(AppSandbox &box, const QJsonObject &answers)
{
    box.removePath(QStringLiteral("app/libnativedlg.so"));
    QVERIFY(QFile::copy(QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/libTesselFakeNativeDlg.so"),
                        box.appDir() + QStringLiteral("/libnativedlg.so")));
    // The answers lie beside the library in the sandbox's app folder. They are keyed by kind of
    // dialog: "open" in the typing test, "save" in the two tests that use Save As.
    box.writeFile(QStringLiteral("app/nativedlg-answers.json"), QJsonDocument(answers).toJson());
}

QJsonArray dialogCalls(AppSandbox &box)
{
    QFile file(box.appDir() + QStringLiteral("/nativedlg-seen.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
}

// Opens the project file. With an empty path the step opens nothing and is used for its result,
// which carries the project's files and the rows of the Project bar at that moment.
QJsonObject projectStep(const QString &file)
{
    return step(QStringLiteral("project"), {{QStringLiteral("path"), file}});
}

} // namespace

// Each test builds its own AppSandbox, so settings, sessions and recent files do not pass from one
// test or data row to the next. What they do share is the folder below, which keeps the files of
// earlier rows; tests that list or search it therefore need file names of their own, or a folder
// of their own.
class tst_EditingProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typingLandsAtOnce_data();
    void typingLandsAtOnce();
    void undoTakesBackTypedRuns();
    void editorPageChangesOpenViews();
    void saveAsStartsInTheProjectWithLf();
    void projectFollowsFileActions();
    void firstWindowGivesTheDocumentsTheScreen_data();
    void firstWindowGivesTheDocumentsTheScreen();

private:
    QTemporaryDir m_dir;
    // The project's folder, inside m_dir. writeFile() creates it when the project file is written.
    QString m_site;
    QString m_project;
};

// Runs once before the tests; if it fails, Qt Test runs none of them.
void tst_EditingProgram::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_site = m_dir.path() + QStringLiteral("/site");
    m_project = m_site + QStringLiteral("/site.tepprj");
    QVERIFY(writeFile(m_project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n</project>\n"));
}

// Ten ways to open or return to a document, each with and without a window manager, give 20 rows.
// A row is named like "tab switch, openbox", and that name also goes into the names of the files
// the row writes.
void tst_EditingProgram::typingLandsAtOnce_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<QString>("how");
    for (const bool manager : {false, true}) {
        for (const char *how : {"command line", "open dialog", "Project bar", "search result", "recent files",
                                "later instance", "workspace finder", "session restore", "tab switch",
                                "dialog closing"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(how),
                                                                   manager ? QStringLiteral("openbox")
                                                                           : QStringLiteral("no window manager"))))
                << manager << QString::fromLatin1(how);
    }
}

// However a document was opened, the keys typed next go into its text, with no click.
void tst_EditingProgram::typingLandsAtOnce()
{
    QFETCH(bool, windowManager);
    QFETCH(QString, how);
    CXServer server;
    QVERIFY(server.Start(windowManager));
    // The replacement applies to the file name only, not to the folder: the row "tab switch,
    // openbox" gives "typed-tab-switch,-openbox.php". A name per row lets the finder and the
    // search pick exactly this file among those left by earlier rows.
    const QString file = m_site + QStringLiteral("/typed-%1.php").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QVERIFY(writeFile(file, "<?php\necho 'needle';\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    // The branches below fill these three: steps for the running program, arguments for its
    // command line, and more for the answers to dialogs that come up on the way. Whatever they
    // hold, the typing step is appended last.
    QJsonArray steps;
    QStringList arguments;
    QJsonObject more;
    // A second document for the rows where one has to be open already. Text that lands there
    // instead of in file is caught by the title check at the end.
    const QString other = m_site + QStringLiteral("/other-%1.php").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QVERIFY(writeFile(other, "<?php\necho 'other';\n"));
    // Each branch ends with file expected in front and does nothing to give it the focus, since a
    // click or an extra key would hide the very thing under test.
    if (how == QLatin1String("command line")) {
        arguments << file;
    } else if (how == QLatin1String("recent files") || how == QLatin1String("session restore")) {
        // A run before this one leaves the file among the recent files, or open.
        QJsonArray before{open(file, QStringLiteral("f"))};
        // The window is closed as the user leaves: the session is kept.
        before.append(how == QLatin1String("recent files") ? closeDocs({QStringLiteral("f")})
                                                           : step(QStringLiteral("closeWindow")));
        // Uses the same sandbox as the main run, so what this run saves on leaving is what the
        // next start finds.
        const SRun first = runSteps(box, before, {}, {}, {}, server.Environment());
        QVERIFY2(first.ok, first.stderrText.constData());
        // Only the recent files need a menu step. For the session restore the next start has to
        // bring the file back with neither an argument nor a step.
        if (how == QLatin1String("recent files"))
            steps.append(step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("File")},
                                                       {QStringLiteral("sub"), QStringLiteral("Recent Files")},
                                                       {QStringLiteral("text"), file}}));
    } else if (how == QLatin1String("later instance")) {
        arguments << other;
        // The program is already showing other when it is started once more with file as the
        // argument, and the typing has to go to the document that second start asked for.
        steps.append(step(QStringLiteral("startAgain"), {{QStringLiteral("arguments"), QJsonArray{file}}}));
    } else if (how == QLatin1String("workspace finder")) {
        arguments << other;
        steps.append(projectStep(m_project));
        steps.append(menuCommand(QStringLiteral("Project"), QStringLiteral("Open File In Workspace"), true));
        // The finder opens during the menu step, so its answer is handed over in advance: the
        // file's name is typed into it and OK is pressed.
        more[QStringLiteral("dialogs")] = QJsonArray{QJsonObject{{QStringLiteral("keys"), QFileInfo(file).fileName()},
                                                                 {QStringLiteral("button"), QStringLiteral("ok")}}};
    } else if (how == QLatin1String("tab switch")) {
        // Both files are open, and the click goes to the tab of the first one.
        arguments << file << other;
        steps.append(step(QStringLiteral("clickTab"), {{QStringLiteral("title"), file}}));
    } else if (how == QLatin1String("dialog closing")) {
        arguments << file;
        QJsonObject preferences = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
        // The Preferences dialog is rejected after a second, so nothing changes but the focus,
        // which has to return to the text.
        preferences[QStringLiteral("modal")] = QJsonObject{{QStringLiteral("afterMs"), 1000},
                                                           {QStringLiteral("button"), QStringLiteral("reject")}};
        steps.append(preferences);
    } else if (how == QLatin1String("open dialog")) {
        useFakeOpenDialog(box, QJsonObject{{QStringLiteral("open"), QJsonObject{{QStringLiteral("files"), QJsonArray{file}},
                                                                                 {QStringLiteral("encoding"), QStringLiteral("UTF-8")}}}});
        steps.append(menuCommand(QStringLiteral("File"), QStringLiteral("&Open File...")));
    } else if (how == QLatin1String("Project bar")) {
        steps.append(projectStep(m_project));
        steps.append(step(QStringLiteral("browser"), {{QStringLiteral("doubleClick"), QFileInfo(file).fileName()}}));
    } else {
        // Reached by "search result", the one name without a branch of its own; a new name in the
        // data function needs a branch or it ends up here. The mask limits the search to this
        // row's file, because every row writes a file with the same needle.
        steps.append(projectStep(m_project));
        steps.append(step(QStringLiteral("findAll"), {{QStringLiteral("find"), QStringLiteral("needle")},
                                                      {QStringLiteral("flags"), 0},
                                                      {QStringLiteral("scope"), 4},
                                                      {QStringLiteral("masks"), QFileInfo(file).fileName()}}));
        steps.append(step(QStringLiteral("goToResult"), {{QStringLiteral("line"), 1}}));
    }
    // Neither file contains "zq", so finding it in the text proves that the keys arrived.
    steps.append(xtype(QStringLiteral("zq"), QStringLiteral("zq")));
    const SRun run = runSteps(box, steps, {}, more, arguments, server.Environment());
    QVERIFY2(run.ok, run.stderrText.constData());
    // Results are numbered like the steps, so the last index belongs to the typing step just
    // appended.
    const QJsonObject typed = resultAt(run, steps.size() - 1);
    QCOMPARE(typed.value(QStringLiteral("title")).toString(), file);
    // On failure the message shows which widget had the focus and the log of how it moved.
    QVERIFY2(typed.value(QStringLiteral("focus")).toObject().value(QStringLiteral("inView")).toBool(),
             QJsonDocument(QJsonArray{typed.value(QStringLiteral("focus")), typed.value(QStringLiteral("focusLog"))})
                 .toJson(QJsonDocument::Compact)
                 .constData());
    // Only the presence of the text is checked, not its place, since the caret starts at different
    // spots, for instance at a search hit.
    QVERIFY2(typed.value(QStringLiteral("text")).toString().contains(QStringLiteral("zq")),
             qPrintable(typed.value(QStringLiteral("text")).toString()));
}

// Through real key events: Ctrl+Z takes back a whole typed run, and only the run typed
// after the caret moved.
void tst_EditingProgram::undoTakesBackTypedRuns()
{
    CXServer server;
    QVERIFY(server.Start(false));
    const QString file = m_dir.path() + QStringLiteral("/undo.php");
    QVERIFY(writeFile(file, "<?php\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    // The checks below address results by position, counted from 0, so a step added in between
    // shifts them. The caret starts at the top: "one" typed there, Left, then "two" gives
    // "ontwoe". Moving the caret ends the typed run, so the next Ctrl+Z may remove "two" but not
    // "one".
    const QJsonArray steps{xtype(QStringLiteral("abc def ghi"), QStringLiteral("abc def ghi")),
                           xkeys({QStringLiteral("ctrl+z")}, QStringLiteral("a")),
                           xtype(QStringLiteral("one"), QStringLiteral("one")),
                           xkeys({QStringLiteral("Left")}),
                           xtype(QStringLiteral("two"), QStringLiteral("ontwoe")),
                           xkeys({QStringLiteral("ctrl+z")}, QStringLiteral("two")),
                           // 6: a completion chosen from the list after a typed word is a
                           // step of its own, and the typed word another (on a line of
                           // its own before the last line end).
                           xkeys({QStringLiteral("ctrl+End"), QStringLiteral("Return"), QStringLiteral("Up")}),
                           xtype(QStringLiteral("str_rep"), QStringLiteral("str_rep")),
                           step(QStringLiteral("active"), {{QStringLiteral("as"), QStringLiteral("u")}}),
                           complete({QStringLiteral("Ctrl+Space")}, QStringLiteral("list")),
                           complete({QStringLiteral("Return")}, QStringLiteral("noList")),
                           xkeys({QStringLiteral("ctrl+z")}, QStringLiteral("str_repeat")),
                           xkeys({QStringLiteral("ctrl+z")}, QStringLiteral("str_rep"))};
    const SRun run = runSteps(box, steps, {}, {}, {file}, server.Environment());
    QVERIFY2(run.ok, run.stderrText.constData());
    // One Ctrl+Z removed all of "abc def ghi": the spaces between the words do not split the run.
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("text")).toString(), QStringLiteral("<?php\n"));
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("text")).toString(), QStringLiteral("ontwoe<?php\n"));
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("text")).toString(), QStringLiteral("one<?php\n"));
    // Ctrl+End, Return and Up left an empty line before the last line end, and the word went
    // there.
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("text")).toString(), QStringLiteral("one<?php\nstr_rep\n"));
    QVERIFY(resultAt(run, 9).value(QStringLiteral("listVisible")).toBool());
    const QString chosen = resultAt(run, 10).value(QStringLiteral("text")).toString();
    // Some completion has to have been inserted: the line still begins with "str_rep" but goes on
    // after it. A list that closed without inserting anything would leave "str_rep" directly
    // before the line end and fail here.
    QVERIFY2(chosen.startsWith(QStringLiteral("one<?php\nstr_rep")) && chosen.endsWith(QLatin1Char('\n'))
                 && !chosen.contains(QStringLiteral("str_rep\n")),
             qPrintable(chosen));
    QCOMPARE(resultAt(run, 11).value(QStringLiteral("text")).toString(), QStringLiteral("one<?php\nstr_rep\n"));
    // The second undo takes the typed word and leaves the empty line, because Return belongs to an
    // earlier step.
    QCOMPARE(resultAt(run, 12).value(QStringLiteral("text")).toString(), QStringLiteral("one<?php\n\n"));
}

// Font size 16 and tab width 2 set on the "Editor" page: an open PHP view's lines grow
// and its tab narrows at once, and a restart shows the same.
void tst_EditingProgram::editorPageChangesOpenViews()
{
    CXServer server;
    QVERIFY(server.Start(false));
    const QString file = m_dir.path() + QStringLiteral("/tabs.php");
    // The second line begins with a tab, so there is a tab stop to see in the view.
    QVERIFY(writeFile(file, "<?php\n\tx;\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QJsonObject metrics = step(QStringLiteral("metrics"), {{QStringLiteral("line"), 1}});
    QJsonObject preferences = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    // A spin box is picked by the value it holds: the one at 10 becomes 16 and the one at 4
    // becomes 2. These are the values of a fresh sandbox, so a new default for font size or tab
    // width has to be followed here.
    preferences[QStringLiteral("modal")] = QJsonObject{
        {QStringLiteral("page"), QStringLiteral("Editor")},
        {QStringLiteral("setSpins"),
         QJsonArray{QJsonObject{{QStringLiteral("from"), 10}, {QStringLiteral("to"), 16}},
                    QJsonObject{{QStringLiteral("from"), 4}, {QStringLiteral("to"), 2}}}},
        {QStringLiteral("button"), QStringLiteral("accept")}};
    // Measuring before and after within one run, with the document open throughout, shows that the
    // view changes without being reopened.
    const SRun first = runSteps(box, {metrics, preferences, metrics}, {}, {}, {file}, server.Environment());
    QVERIFY2(first.ok, first.stderrText.constData());
    const QJsonObject before = resultAt(first, 0);
    const QJsonObject after = resultAt(first, 2);
    QVERIFY(resultAt(first, 1).value(QStringLiteral("modal")).toObject().value(QStringLiteral("pageFound")).toBool());
    // A tab stop is so many character cells (whose widths the view rounds down).
    auto cells = [](const QJsonObject &metrics) {
        // Rounding is why the checks allow half a cell. A cell of 7.8 pixels may be reported as 7
        // and a tab of four cells as 31, which gives 31 / 7 = 4.43, still within 0.5 of 4. Without
        // the conversion to double the division would drop the fraction.
        return double(metrics.value(QStringLiteral("tabWidth")).toInt()) / metrics.value(QStringLiteral("cellWidth")).toInt();
    };
    QVERIFY2(qAbs(cells(before) - 4) < 0.5, QJsonDocument(before).toJson().constData());
    QCOMPARE(after.value(QStringLiteral("pointSize")).toInt(), 16);
    QVERIFY2(after.value(QStringLiteral("lineHeight")).toInt() > before.value(QStringLiteral("lineHeight")).toInt(),
             QJsonDocument(QJsonArray{before, after}).toJson().constData());
    QVERIFY2(qAbs(cells(after) - 2) < 0.5, QJsonDocument(after).toJson().constData());

    // The same sandbox is started again without the Preferences step, so the values can come only
    // from what the first run saved.
    const SRun again = runSteps(box, {metrics}, {}, {}, {file}, server.Environment());
    QVERIFY2(again.ok, again.stderrText.constData());
    const QJsonObject restarted = resultAt(again, 0);
    for (const char *key : {"pointSize", "lineHeight", "cellWidth", "tabWidth"})
        QCOMPARE(restarted.value(QLatin1String(key)).toInt(), after.value(QLatin1String(key)).toInt());
}

// A new document saved as: the dialog starts in the open project's folder with LF chosen,
// and the file on disk has LF line ends.
void tst_EditingProgram::saveAsStartsInTheProjectWithLf()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString target = m_site + QStringLiteral("/fresh.php");
    // The answer names a file but no line end, so the line ends on disk do not come from the test.
    useFakeOpenDialog(box, QJsonObject{{QStringLiteral("save"), QJsonObject{{QStringLiteral("files"), QJsonArray{target}}}}});
    // The project is opened before the document is created and saved, because its folder is the
    // one the dialog should start in.
    const SRun run = runSteps(box, {projectStep(m_project),
                                    step(QStringLiteral("new"), {{QStringLiteral("as"), QStringLiteral("n")}}),
                                    step(QStringLiteral("insert"), {{QStringLiteral("doc"), QStringLiteral("n")},
                                                                    {QStringLiteral("line"), 0},
                                                                    {QStringLiteral("text"), QStringLiteral("<?php\necho 1;\n")}}),
                                    menuCommand(QStringLiteral("File"), QStringLiteral("Save &As..."), true)});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonArray calls = dialogCalls(box);
    // Comes before the entry is read, and also fails if the program asked twice.
    QCOMPARE(calls.size(), 1);
    const QJsonObject asked = calls.at(0).toObject();
    // The file name checked is the one the program proposed, not the answer. The slash at the end
    // keeps a sibling folder such as "site2" from matching.
    QVERIFY2(asked.value(QStringLiteral("fileName")).toString().startsWith(m_site + QLatin1Char('/')),
             qPrintable(asked.value(QStringLiteral("fileName")).toString()));
    QCOMPARE(asked.value(QStringLiteral("lineEnd")).toString(), QStringLiteral("\n"));
    QCOMPARE(readFile(target), QByteArray("<?php\necho 1;\n"));
}

// The file the program saves as into the project folder is in the Project bar and the
// workspace finder at once; renamed in the bar, the finder lists the new name only;
// deleted from the disk in the bar, it is in neither. Nothing rescans the folder.
void tst_EditingProgram::projectFollowsFileActions()
{
    // A folder of its own, because the exact file lists compared below would otherwise include
    // what other tests wrote to m_site.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/shop");
    const QString project = folder + QStringLiteral("/shop.tepprj");
    QVERIFY(writeFile(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"shop\">\n</project>\n"));
    // The project file does not list this one, yet it is expected in every list below: the project
    // takes in what its folder holds when it is opened.
    QVERIFY(writeFile(folder + QStringLiteral("/lib/old.php"), "<?php\n"));
    const QString saved = folder + QStringLiteral("/cart.php");
    const QString renamed = folder + QStringLiteral("/basket.php");
    AppSandbox box;
    QVERIFY(box.isValid());
    useFakeOpenDialog(box, QJsonObject{{QStringLiteral("save"), QJsonObject{{QStringLiteral("files"), QJsonArray{saved}}}}});
    // The finder shows three times and is cancelled; the bar's question whether to remove
    // the file is answered "remove it from the drive" and OK.
    const QJsonObject cancel{{QStringLiteral("button"), QStringLiteral("cancel")}};
    // Answers are used up in the order the dialogs appear: finder, finder, the question about
    // removing, finder. A step that brings up another dialog needs its answer inserted at the
    // right place.
    const QJsonObject dialogs{{QStringLiteral("dialogs"),
                               QJsonArray{cancel, cancel,
                                          QJsonObject{{QStringLiteral("checks"), QJsonObject{{QStringLiteral("RemovePhysically"), true}}},
                                                      {QStringLiteral("button"), QStringLiteral("ok")}},
                                          cancel}}};
    auto finder = [] { return menuCommand(QStringLiteral("Project"), QStringLiteral("Open File In Workspace"), true); };
    const QJsonObject remove = step(QStringLiteral("browser"), {{QStringLiteral("select"), QStringLiteral("basket.php")},
                                                                {QStringLiteral("keys"), QJsonArray{QStringLiteral("Del")}}});
    // Counted from 0, the empty project steps are 4, 7 and 11, each taken right after an action
    // and followed by the finder. The document is closed in step 9, before its file is deleted in
    // step 10, so the deletion does not meet an open document.
    const QJsonArray steps{projectStep(project),
                           step(QStringLiteral("new"), {{QStringLiteral("as"), QStringLiteral("n")}}),
                           step(QStringLiteral("insert"), {{QStringLiteral("doc"), QStringLiteral("n")},
                                                           {QStringLiteral("line"), 0},
                                                           {QStringLiteral("text"), QStringLiteral("<?php\necho 1;\n")}}),
                           menuCommand(QStringLiteral("File"), QStringLiteral("Save &As..."), true),
                           projectStep(QString()),
                           finder(),
                           step(QStringLiteral("browser"), {{QStringLiteral("rename"), QStringLiteral("cart.php")},
                                                            {QStringLiteral("name"), QStringLiteral("basket.php")}}),
                           projectStep(QString()),
                           finder(),
                           closeDocs({QStringLiteral("n")}),
                           remove,
                           projectStep(QString()),
                           finder()};
    const SRun run = runSteps(box, steps, {}, dialogs);
    QVERIFY2(run.ok, run.stderrText.constData());
    const QString report = QString::fromUtf8(QJsonDocument(run.results).toJson(QJsonDocument::Compact));
    // The first file has to be gone through the renaming, the second through the deletion.
    QVERIFY2(!QFile::exists(saved) && !QFile::exists(renamed), qPrintable(report));
    // Sorted, so that only the contents count and not the order in which the project keeps them.
    auto files = [&run](int index) {
        QStringList out;
        for (const QJsonValue &file : resultAt(run, index).value(QStringLiteral("files")).toArray())
            out << file.toString();
        out.sort();
        return out;
    };
    // The rows the finder listed the nth time it showed.
    const QJsonArray shown = run.docs.value(QStringLiteral("dialogs")).toArray();
    // nth counts every dialog shown, not just the finder. Number 2 is the question about removing,
    // so the finder's third list is rows(3).
    auto rows = [&shown](int nth) {
        QStringList out;
        for (const QJsonValue &row : shown.at(nth).toObject().value(QStringLiteral("tableRows")).toArray())
            out << row.toString();
        out.sort();
        return out;
    };
    // Compact JSON has no spaces, so a text such as ["lib","cart.php" can be searched for
    // directly. It also fixes the order: the folder comes first and the new file right after it.
    auto bar = [&run](int index) {
        return QString::fromUtf8(QJsonDocument(resultAt(run, index).value(QStringLiteral("browser")).toArray()).toJson(QJsonDocument::Compact));
    };
    const QString old = folder + QStringLiteral("/lib/old.php");
    QCOMPARE(files(4), (QStringList{saved, old}));
    QVERIFY2(bar(4).contains(QStringLiteral("[\"lib\",\"cart.php\"")), qPrintable(bar(4)));
    // Guards the row checks below against a missing entry, and fails if a dialog nobody expected
    // came up.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(rows(0), (QStringList{saved, old}));
    // The renaming went through the bar's own edit field.
    QVERIFY2(resultAt(run, 6).value(QStringLiteral("editing")).toBool(), qPrintable(report));
    QCOMPARE(files(7), (QStringList{renamed, old}));
    QVERIFY2(bar(7).contains(QStringLiteral("[\"lib\",\"basket.php\"")) && !bar(7).contains(QStringLiteral("cart")),
             qPrintable(bar(7)));
    QCOMPARE(rows(1), (QStringList{renamed, old}));
    QVERIFY2(resultAt(run, 10).value(QStringLiteral("selected")).toBool(), qPrintable(report));
    QCOMPARE(files(11), QStringList{old});
    QVERIFY2(!bar(11).contains(QStringLiteral("basket")), qPrintable(bar(11)));
    QCOMPARE(rows(3), QStringList{old});
}

void tst_EditingProgram::firstWindowGivesTheDocumentsTheScreen_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
}

// On 1600 x 1000: the first window takes about 85% of the screen, centred; the documents
// at least 60% of it each way; the Project bar in front; the bottom bars about a quarter
// of the height. The next start shows the window as the user left it.
void tst_EditingProgram::firstWindowGivesTheDocumentsTheScreen()
{
    QFETCH(bool, windowManager);
    CXServer server;
    QVERIFY(server.Start(windowManager));
    AppSandbox box;
    QVERIFY(box.isValid());
    // The step reports the first geometry as "geometry" and the size after its own change as
    // "resized", so one run serves both halves of the test. Closing the window afterwards, as a
    // user would, lets the program save it.
    const SRun run = runSteps(box, {step(QStringLiteral("layout"), {{QStringLiteral("resize"), QJsonArray{1100, 700}}}),
                                    step(QStringLiteral("closeWindow"))},
                              {}, {}, {}, server.Environment());
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject layout = resultAt(run, 0);
    auto rect = [&layout](const char *key) {
        // The arrays hold x, y, width and height. A missing key yields a rectangle of zeros, which
        // then fails the size checks.
        const QJsonArray r = layout.value(QLatin1String(key)).toArray();
        return QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
    };
    const QRect screen = rect("screen");
    const QRect window = rect("geometry");
    const QRect documents = rect("documents");
    const QString report = QString::fromUtf8(QJsonDocument(layout).toJson());
    QCOMPARE(screen.size(), QSize(1600, 1000));
    // This is a share of the area, not of each side: 1475 x 922 gives 0.85, whereas 85% of both
    // sides, 1360 x 850, would give only 0.72 and fail.
    const double share = double(window.width()) * window.height() / (double(screen.width()) * screen.height());
    QVERIFY2(share > 0.78 && share < 0.92, qPrintable(report));
    // The 40 pixels leave room for rounding and for the frame a window manager adds.
    QVERIFY2(qAbs(window.center().x() - screen.center().x()) < 40 && qAbs(window.center().y() - screen.center().y()) < 40,
             qPrintable(report));
    // Measured against the window, not against the screen.
    QVERIFY2(documents.width() >= window.width() * 0.6 && documents.height() >= window.height() * 0.6, qPrintable(report));
    bool projectInFront = false;
    int bottom = 0;
    for (const QJsonValue &value : layout.value(QStringLiteral("frames")).toArray()) {
        const QJsonObject frame = value.toObject();
        if (frame.value(QStringLiteral("current")).toArray().contains(QStringLiteral("Project")))
            projectInFront = true;
        // Keeps the height of the frame found; with several in this area the last one counts. If
        // there is none, bottom stays 0 and the check below fails.
        if (frame.value(QStringLiteral("area")).toInt() == 8)
            bottom = frame.value(QStringLiteral("rect")).toArray().at(3).toInt();
    }
    QVERIFY2(projectInFront, qPrintable(report));
    // For a window 922 high this allows roughly 166 to 295 pixels.
    QVERIFY2(bottom > window.height() * 0.18 && bottom < window.height() * 0.32, qPrintable(report));

    // The window the user left comes back.
    QCOMPARE(rect("resized").size(), QSize(1100, 700));
    // No resize this time, so 1100 x 700 can come only from what the first run saved.
    const SRun second = runSteps(box, {step(QStringLiteral("layout"))}, {}, {}, {}, server.Environment());
    QVERIFY2(second.ok, second.stderrText.constData());
    const QJsonArray again = resultAt(second, 0).value(QStringLiteral("geometry")).toArray();
    // Only the size is compared, not the position.
    QCOMPARE(QSize(again.at(2).toInt(), again.at(3).toInt()), QSize(1100, 700));
}

QTEST_MAIN(tst_EditingProgram)
#include "tst_editingprogram.moc"
