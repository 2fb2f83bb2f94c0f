// Tortel's code intelligence in the real program on the test's display, in a fixture
// Tortel application whose README names edition 4: "$this->" typed in a controller lists
// what it declares, typed in a view template the helpers; "Go to Corresponding File"
// (Ctrl+Alt+O) from templates to their actions and from an action to its template.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The step asks for a report, and the checks below read its "active" path and its "caret" to see
// where Ctrl+Alt+O led.
QJsonObject Navigate()
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+Alt+O")}, {QStringLiteral("report"), true}});
}

// Types the text key by key into the named document, with "list" as the condition to wait for. The
// names offered come back under "entries" in the step's result.
QJsonObject Complete(const QString &doc, const QString &text)
{
    return step(QStringLiteral("complete"), {{QStringLiteral("doc"), doc},
                                             {QStringLiteral("keys"), typingKeys(text)},
                                             {QStringLiteral("until"), QStringLiteral("list")}});
}

// The name is the one given to open(). A successful Navigate() leaves its target active, so a
// later step that starts from an earlier document has to bring that one back first.
QJsonObject Activate(const QString &doc)
{
    return step(QStringLiteral("activate"), {{QStringLiteral("doc"), doc}});
}

const char kController[] = "<?php\n"
                           "class PostsController extends AppController {\n"
                           "    public $helpers = array('Html');\n"
                           "    public $components = array('Session', 'Auth' => array('x' => 1));\n"
                           "    public function reindex() {}\n"
                           "    public function index() {\n"
                           "        \n"
                           "    }\n"
                           "    public function view($id) {\n"
                           "        return 1;\n"
                           "    }\n"
                           "    public function reax() {}\n"
                           "}\n";

} // namespace

// A single slot, because one run of the program serves all the checks.
class tst_TortelCodeProgram : public QObject
{
    Q_OBJECT

private slots:
    void completionAndNavigation();
};

// The whole application is written to disk first, then one session of the program goes through the
// steps, and the recorded results are examined after it has ended. A result is found by its step's
// index, so a step put in the middle shifts every index used after it.
void tst_TortelCodeProgram::completionAndNavigation()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("blog"));
    QDir().mkpath(app + QStringLiteral("/vendor/tortel"));
    // The same wording, link text followed by "4.x", is what tst_tortelcreator expects in the
    // README of a newly created application.
    writeAll(app + QStringLiteral("/README.md"), "# Blog\n\nA [Tortel](https://tortel.org) 4.x application.\n");
    writeAll(app + QStringLiteral("/app/Controller/PostsController.php"), kController);
    const QString view = "<h1>Posts</h1>\n<?php  ?>\n";
    // Each name is a case: index has an action and a longer namesake, view has an action of its
    // own, addPost has none, and "a(b" holds an unclosed bracket that would break a search pattern
    // built from it unescaped.
    for (const char *name : {"index", "view", "addPost", "a(b"})
        writeAll(app + QStringLiteral("/app/View/Posts/") + QLatin1String(name) + QStringLiteral(".ctp"), view.toUtf8());
    // There is no CommentsController in the fixture, so navigation from here has no target.
    writeAll(app + QStringLiteral("/app/View/Comments/index.ctp"), view.toUtf8());
    // An action's name is text, not a pattern: re.x does not find reax.
    writeAll(app + QStringLiteral("/app/View/Posts/re.x.ctp"), view.toUtf8());
    // Classes that are not controllers.
    writeAll(app + QStringLiteral("/app/Controller/Controller.php"), "<?php\nclass Controller {\n    function f() {\n        \n    }\n}\n");
    // The name contains "Controller" but does not end in it. Cutting ten characters off its end
    // regardless would leave "Contro", and the template Contro/f.ctp written below would then be
    // opened from f().
    writeAll(app + QStringLiteral("/app/Controller/ControllerHelper.php"),
             "<?php\nclass ControllerHelper {\n    function f() {\n        \n    }\n}\n");
    // What its name would lead to, were it taken for a controller.
    writeAll(app + QStringLiteral("/app/View/Contro/f.ctp"), view.toUtf8());
    // The newer layout: src/Controller and templates.
    writeAll(app + QStringLiteral("/src/Controller/TagsController.php"),
             "<?php\nclass TagsController {\n    function index() {\n        \n    }\n}\n");
    // The counterpart of TagsController above. Both layouts live in one project, so each lookup
    // must find its own pair.
    writeAll(app + QStringLiteral("/templates/Tags/index.ctp"), view.toUtf8());
    // A template outside app/View: its last two parts name the controller and action.
    writeAll(app + QStringLiteral("/plugins/Shop/Posts/index.ctp"), view.toUtf8());
    // The project file sits in the application's root, beside the README, app, src and templates.
    const QString project = app + QStringLiteral("/blog.tepprj");
    // The settings are empty, so the project file itself says nothing about an edition.
    writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"blog\">\n<settings/>\n</project>\n");
    const QString controller = app + QStringLiteral("/app/Controller/PostsController.php");
    // Ends in a slash, since file paths are appended to it directly.
    const QString views = app + QStringLiteral("/app/View/");
    AppSandbox box;
    QVERIFY(box.isValid());
    // TESSEL_BIN_DIR must name the folder of the build. When it is unset, qEnvironmentVariable
    // gives an empty text and the path becomes /Plugins/libTortel.so.
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTortel.so")));

    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}), // 0
        step(QStringLiteral("waitReady")),                                    // 1
        open(controller, QStringLiteral("c")),                                // 2
        setCaret(QStringLiteral("c"), 6, 8),                                  // 3
        Complete(QStringLiteral("c"), QStringLiteral("$this->")),             // 4
        open(views + QStringLiteral("Posts/index.ctp"), QStringLiteral("v")), // 5
        setCaret(QStringLiteral("v"), 1, 6),                                  // 6
        Complete(QStringLiteral("v"), QStringLiteral("$this->")),             // 7
        Navigate(),                                                           // 8: to index()
        open(views + QStringLiteral("Posts/addPost.ctp"), QStringLiteral("a")), // 9
        Navigate(),                                                           // 10: no addpost(
        open(views + QStringLiteral("Posts/a(b.ctp"), QStringLiteral("b")),   // 11
        Navigate(),                                                           // 12
        open(views + QStringLiteral("Comments/index.ctp"), QStringLiteral("m")), // 13
        Navigate(),                                                           // 14: no controller
        Activate(QStringLiteral("c")),                                        // 15
        setCaret(QStringLiteral("c"), 9, 8),                                  // 16
        Navigate(),                                                           // 17: view() to view.ctp
        Activate(QStringLiteral("c")),                                        // 18
        setCaret(QStringLiteral("c"), 1, 0),                                  // 19
        Navigate(),                                                           // 20: outside an action
        setCaret(QStringLiteral("c"), 7, 0),                                  // 21
        open(views + QStringLiteral("Posts/re.x.ctp"), QStringLiteral("r")),  // 22
        Navigate(),                                                           // 23: caret unmoved
        open(app + QStringLiteral("/app/Controller/Controller.php"), QStringLiteral("k")), // 24
        setCaret(QStringLiteral("k"), 3, 8),                                  // 25
        Navigate(),                                                           // 26
        open(app + QStringLiteral("/app/Controller/ControllerHelper.php"), QStringLiteral("h")), // 27
        setCaret(QStringLiteral("h"), 3, 8),                                  // 28
        Navigate(),                                                           // 29
        open(app + QStringLiteral("/templates/Tags/index.ctp"), QStringLiteral("t")), // 30
        Navigate(),                                                           // 31: to src/Controller
        open(app + QStringLiteral("/src/Controller/TagsController.php"), QStringLiteral("g")), // 32
        setCaret(QStringLiteral("g"), 3, 8),                                  // 33
        Navigate(),                                                           // 34: back to templates
        open(app + QStringLiteral("/plugins/Shop/Posts/index.ctp"), QStringLiteral("p")), // 35
        Navigate(),                                                           // 36
        Activate(QStringLiteral("c")),                                        // 37
        setCaret(QStringLiteral("c"), 11, 28),                                // 38: in reax()
        Navigate(),                                                           // 39: no reax.ctp
    };
    // The program gets its environment from onTestDisplay(), which points it at the test's
    // display.
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    // Only the end of the error output is shown, its last 3000 characters, as a long session can
    // write much more.
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // The reported path is cleaned so that it can be compared as text with the paths built above.
    // A report without "active" gives an empty text, which equals none of them.
    const auto active = [&](int at) {
        return QDir::cleanPath(resultAt(run, at).value(QStringLiteral("active")).toString());
    };
    // Session is a plain element of $components and Auth is a key with its own settings array, so
    // both ways of declaring a component are covered. Html comes from $helpers.
    const QStringList inController = textsOf(resultAt(run, 4).value(QStringLiteral("entries")));
    QVERIFY2(inController.contains(QStringLiteral("Session")) && inController.contains(QStringLiteral("Auth"))
                 && inController.contains(QStringLiteral("Html")),
             qPrintable(inController.join(QLatin1Char(' '))));
    // The fixture lists Session under $components and not under $helpers, yet the template's list
    // must offer it as well as Html.
    const QStringList inView = textsOf(resultAt(run, 7).value(QStringLiteral("entries")));
    QVERIFY2(inView.contains(QStringLiteral("Html")) && inView.contains(QStringLiteral("Session")),
             qPrintable(inView.join(QLatin1Char(' '))));
    // The first "function ...index(" line: reindex's comes first.
    QCOMPARE(active(8), controller);
    QCOMPARE(resultAt(run, 8).value(QStringLiteral("caret")).toArray(), (QJsonArray{0, 4}));
    // The controller opens even though it declares no action of that name.
    QCOMPARE(active(10), controller);
    // The bracket in "a(b" must not keep the controller from opening either.
    QCOMPARE(active(12), controller);
    // With no controller to go to, the template stays active.
    QCOMPARE(active(14), views + QStringLiteral("Comments/index.ctp"));
    QCOMPARE(active(17), views + QStringLiteral("Posts/view.ctp"));
    QCOMPARE(active(20), controller);
    QCOMPARE(active(23), controller);
    QCOMPARE(resultAt(run, 23).value(QStringLiteral("caret")).toArray(), (QJsonArray{0, 7}));
    // Without its suffix this class name is empty, so there is no folder to look in and the file
    // stays active.
    QCOMPARE(active(26), app + QStringLiteral("/app/Controller/Controller.php"));
    // Staying here shows that Contro/f.ctp was not taken for the template of f().
    QCOMPARE(active(29), app + QStringLiteral("/app/Controller/ControllerHelper.php"));
    QCOMPARE(active(31), app + QStringLiteral("/src/Controller/TagsController.php"));
    QCOMPARE(resultAt(run, 31).value(QStringLiteral("caret")).toArray(), (QJsonArray{0, 2}));
    QCOMPARE(active(34), app + QStringLiteral("/templates/Tags/index.ctp"));
    QCOMPARE(active(36), controller);
    QCOMPARE(resultAt(run, 36).value(QStringLiteral("caret")).toArray(), (QJsonArray{0, 4}));
    // No reax.ctp exists, and re.x.ctp must not be accepted in its place.
    QCOMPARE(active(39), controller);
    // The navigations that lead nowhere must do so silently, without a message to the user.
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

// The test process needs no GUI application of its own, as the windows belong to the program that
// runSteps starts.
QTEST_GUILESS_MAIN(tst_TortelCodeProgram)
#include "tst_tortelcodeprogram.moc"
