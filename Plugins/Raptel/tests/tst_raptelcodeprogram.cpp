// The Raptel plug-in in the real program on the test's display: "Go to Corresponding
// File" (Ctrl+Alt+O) from a controller's action to its view and from a view back to the
// action, in an application below folders whose names hold capitals; and "{{ name|"
// followed by Ctrl+Space in a Volt view listing the Volt filters.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sends the "Go to Corresponding File" shortcut and asks for a report; navigation() reads "active"
// and "caret" from the results of these steps.
QJsonObject Navigate()
{
    return step(
        QStringLiteral("keys"),
        {{QStringLiteral("keys"), QStringLiteral("Ctrl+Alt+O")}, {QStringLiteral("report"), true}});
}

// Brings an open document back to the front by the label it got in open(). The jumps of steps 2
// and 5 leave a view in front, so the controller must be activated before the next action is
// tried. After step 8 no such call is needed, since that jump is expected to stay in the
// controller.
QJsonObject Activate(const QString &doc)
{
    return step(QStringLiteral("activate"), {{QStringLiteral("doc"), doc}});
}

const char kController[] = "<?php\n"                                         // 0
                           "class IndexController extends ControllerBase\n"  // 1
                           "{\n"                                             // 2
                           "    public function formatDate($d)\n"            // 3
                           "    {\n"                                         // 4
                           "        return $d;\n"                            // 5
                           "    }\n"                                         // 6
                           "    public function showAction()\n"              // 7
                           "    {\n"                                         // 8
                           "        $x = 1;\n"                               // 9
                           "    }\n"                                         // 10
                           "    public function listAction()\n"              // 11
                           "    {\n"                                         // 12
                           "        $y = 2;\n"                               // 13
                           "    }\n"                                         // 14
                           "    public function showActionOld()\n"           // 15
                           "    {\n"                                         // 16
                           "        $z = 3;\n"                               // 17
                           "    }\n"                                         // 18
                           "    public function editAction()\n"              // 19
                           "    {\n"                                         // 20
                           "        $e = 4;\n"                               // 21
                           "    }\n"                                         // 22
                           "    public function aabAction() { $q = 1; }\n"   // 23
                           "    // function a+bAction() is the action a+b\n" // 24
                           "}\n";

const char kUserController[] = "<?php\n"
                               "class UserController\n"
                               "{\n"
                               "    public function showAction()\n"
                               "    {\n"
                               "        $u = 1;\n"
                               "    }\n"
                               "}\n";

} // namespace

// Each test builds its own folder and sandbox, lists its steps in advance, has runSteps play them
// in one run and only then checks the results by step number. A step can't depend on an earlier
// result, and an inserted step shifts the numbers of all later ones, in the trailing comments as
// well as in the resultAt() calls. Q_OBJECT in a source file is why the .moc file is included at
// the end.
class tst_RaptelCodeProgram : public QObject
{
    Q_OBJECT

private slots:
    void navigation();
    void voltCompletion();
};

// Plays every jump in a single run, in both directions. Where a jump should lead nowhere, the
// check is that the document in front before the shortcut is still the active one after it.
void tst_RaptelCodeProgram::navigation()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The capitals in "X/App" matter on a case-sensitive file system: a search that lowered the
    // path's case would find neither views nor controllers.
    const QString app = dir.filePath(QStringLiteral("X/App"));
    const QString controller = app + QStringLiteral("/controllers/IndexController.php");
    const QString views = app + QStringLiteral("/views/");
    QVERIFY(writeAll(controller, kController));
    QVERIFY(
        writeAll(app + QStringLiteral("/controllers/admin/UserController.php"), kUserController));
    const QByteArray view = "<h1>{{ title }}</h1>\n";
    // The files present decide the cases. "show" exists as .phtml and as .php, and step 2 expects
    // the .phtml one; "list" exists only as .php, which step 5 must then accept; "edit" has no
    // view at all, for step 8.
    for (const char *name : {"index/show.phtml",
                             "index/show.php",
                             "index/list.php",
                             "index/a+b.phtml",
                             "index/missing.phtml",
                             "index/partials/x.phtml",
                             "index/show.volt",
                             "layout.phtml",
                             "user/show.phtml",
                             "admin/user/show.phtml"})
        QVERIFY(writeAll(views + QLatin1String(name), view));
    // A second tree that differs from "views" only in its capital V. Step 28 starts from this
    // file, and no jump is expected although IndexController does have a showAction.
    QVERIFY(writeAll(app + QStringLiteral("/Views/index/show.phtml"), view));
    // A folder where the controller file would be.
    QVERIFY(writeAll(views + QStringLiteral("odd/show.phtml"), view));
    // mkpath makes a directory of this name, so the path exists but can't be opened as a
    // controller.
    QVERIFY(QDir().mkpath(app + QStringLiteral("/controllers/OddController.php")));
    AppSandbox box;
    QVERIFY(box.isValid());
    // TESSEL_BIN_DIR must be set for the test run. An unset variable reads as empty, and the path
    // would become "/Plugins/libRaptel.so".
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libRaptel.so")));

    const QJsonArray steps{
        open(controller, QStringLiteral("c")),                                 // 0
        setCaret(QStringLiteral("c"), 9, 8),                                   // 1
        Navigate(),                                                            // 2: showAction
        Activate(QStringLiteral("c")),                                         // 3
        setCaret(QStringLiteral("c"), 13, 8),                                  // 4
        Navigate(),                                                            // 5: listAction
        Activate(QStringLiteral("c")),                                         // 6
        setCaret(QStringLiteral("c"), 21, 8),                                  // 7
        Navigate(),                                                            // 8: no edit view
        setCaret(QStringLiteral("c"), 5, 8),                                   // 9
        Navigate(),                                                            // 10: formatDate
        setCaret(QStringLiteral("c"), 1, 3),                                   // 11
        Navigate(),                                                            // 12: no function
        setCaret(QStringLiteral("c"), 17, 8),                                  // 13
        Navigate(),                                                            // 14: showActionOld
        open(views + QStringLiteral("index/show.phtml"), QStringLiteral("v")), // 15
        Navigate(),                                                            // 16: back
        open(views + QStringLiteral("index/a+b.phtml"), QStringLiteral("p")),  // 17
        Navigate(),                                                            // 18: a+b as text
        setCaret(QStringLiteral("c"), 0, 0),                                   // 19
        open(views + QStringLiteral("index/missing.phtml"), QStringLiteral("m")),    // 20
        Navigate(),                                                                  // 21: no line
        open(views + QStringLiteral("layout.phtml"), QStringLiteral("l")),           // 22
        Navigate(),                                                                  // 23
        open(views + QStringLiteral("index/partials/x.phtml"), QStringLiteral("x")), // 24
        Navigate(),                                                                  // 25
        open(views + QStringLiteral("index/show.volt"), QStringLiteral("t")),        // 26
        Navigate(),                                                                  // 27
        open(app + QStringLiteral("/Views/index/show.phtml"), QStringLiteral("V")),  // 28
        Navigate(),                                                                  // 29
        open(app + QStringLiteral("/controllers/admin/UserController.php"),
             QStringLiteral("u")),                                           // 30
        setCaret(QStringLiteral("u"), 5, 8),                                 // 31
        Navigate(),                                                          // 32: sub-folder
        open(views + QStringLiteral("odd/show.phtml"), QStringLiteral("o")), // 33
        Navigate(),                                                          // 34: a folder
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    // A failed run shows the last 3000 characters of the program's error output, as the step
    // results alone would not tell why it stopped.
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // Gives the active document's path after a step, cleaned so that it compares equal to the
    // paths built above whatever separators or dots the program reports.
    const auto active = [&](int at) {
        return QDir::cleanPath(resultAt(run, at).value(QStringLiteral("active")).toString());
    };
    // The path keeps its capitals; the view's own spelling is found.
    QCOMPARE(active(2), views + QStringLiteral("index/show.phtml"));
    // Only list.php exists for this action, so the second extension is tried when the first finds
    // nothing.
    QCOMPARE(active(5), views + QStringLiteral("index/list.php"));
    // The next four jumps stay in the controller for different reasons: an action without a view,
    // a method that is no action, a caret on the class line outside any function, and a name that
    // goes on after "Action".
    QCOMPARE(active(8), controller);
    QCOMPARE(active(10), controller);
    QCOMPARE(active(12), controller);
    QCOMPARE(active(14), controller);
    // Back at the end of the action's declaration.
    QCOMPARE(active(16), controller);
    QCOMPARE(resultAt(run, 16).value(QStringLiteral("caret")).toArray(), (QJsonArray{32, 7}));
    QCOMPARE(active(18), controller);
    QCOMPARE(resultAt(run, 18).value(QStringLiteral("caret")).toArray(), (QJsonArray{45, 24}));
    // A controller without the action's line is opened all the same.
    QCOMPARE(active(21), controller);
    // Step 19 set this caret. Without it the caret would still be where step 18 left it, at {45,
    // 24}, and the check could not tell an untouched caret from a wrong match.
    QCOMPARE(resultAt(run, 21).value(QStringLiteral("caret")).toArray(), (QJsonArray{0, 0}));
    // layout.phtml lies directly in "views", so no folder names a controller for it.
    QCOMPARE(active(23), views + QStringLiteral("layout.phtml"));
    // One folder too deep: the file's own folder is "partials", not the controller's.
    QCOMPARE(active(25), views + QStringLiteral("index/partials/x.phtml"));
    // The .phtml file of the same name in the same folder does lead to the controller; the .volt
    // one is expected to stay.
    QCOMPARE(active(27), views + QStringLiteral("index/show.volt"));
    QCOMPARE(active(29), app + QStringLiteral("/Views/index/show.phtml"));
    // The controller's sub-folder rules out the jump, even with both candidate views on disk.
    QCOMPARE(active(32), app + QStringLiteral("/controllers/admin/UserController.php"));
    QCOMPARE(active(34), views + QStringLiteral("odd/show.phtml"));
    // The jumps that lead nowhere must also be silent, so one message from any step fails the
    // test.
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

// Asks for completion twice at one spot. The second request types on from the first, so the line
// grows from "{{ name|" to "{{ name| en", and only the blank and the two letters account for the
// different list.
void tst_RaptelCodeProgram::voltCompletion()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString view = dir.filePath(QStringLiteral("show.volt"));
    QVERIFY(writeAll(view, "<h1>{{ title }}</h1>\n\n<p>{% for x in list %}</p>\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libRaptel.so")));
    // Ctrl+Space joins the typed characters in one key list, so a single step types the text and
    // then asks for the list.
    QJsonArray typed = typingKeys(QStringLiteral("{{ name|"));
    typed.append(QStringLiteral("Ctrl+Space"));
    QJsonArray blank = typingKeys(QStringLiteral(" en"));
    blank.append(QStringLiteral("Ctrl+Space"));
    // Escape in step 3 dismisses the first list, so that the keys of step 4 go to the document and
    // not to an open list.
    const QJsonArray steps{
        open(view, QStringLiteral("v")),     // 0
        setCaret(QStringLiteral("v"), 1, 0), // 1
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("v")}, // 2
              {QStringLiteral("keys"), typed},
              {QStringLiteral("until"), QStringLiteral("list")}}),
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Escape")}}), // 3
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("v")}, // 4
              {QStringLiteral("keys"), blank},
              {QStringLiteral("until"), QStringLiteral("list")}}),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QStringList filters = textsOf(resultAt(run, 2).value(QStringLiteral("entries")));
    for (const char *filter : {"upper", "lower", "escape", "length"})
        QVERIFY2(filters.contains(QLatin1String(filter)),
                 qPrintable(filters.join(QLatin1Char(' '))));
    // contains() compares whole entries, so a filter that merely has "for" inside its name would
    // not fail here.
    for (const char *other : {"for", "endfor", "range", "date"})
        QVERIFY2(!filters.contains(QLatin1String(other)),
                 qPrintable(filters.join(QLatin1Char(' '))));
    // A blank after "|": keywords and functions, the list narrowed to what starts with "en".
    const QStringList words = textsOf(resultAt(run, 4).value(QStringLiteral("entries")));
    // "endfor" is refused in the list of step 2 and required here, which shows that the blank
    // changes the kind of list and does not just shorten it.
    QVERIFY2(words.contains(QStringLiteral("endfor")) && words.contains(QStringLiteral("endif")),
             qPrintable(words.join(QLatin1Char(' '))));
    QVERIFY2(!words.contains(QStringLiteral("escape")), qPrintable(words.join(QLatin1Char(' '))));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

// This process needs no more than a QCoreApplication, since the windows belong to the program that
// runSteps drives.
QTEST_GUILESS_MAIN(tst_RaptelCodeProgram)
#include "tst_raptelcodeprogram.moc"
