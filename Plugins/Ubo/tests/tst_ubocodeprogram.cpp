// Ubo's code intelligence in the real program on the test's display, in a fixture Ubo
// application: "Go to Corresponding File" (Ctrl+Alt+O) from inside an action opens its
// view, from the view back to the controller at the action's line, from an action without
// a view to the layout; typing "$this->" in a model lists the behavior it declares and
// the behavior class's members.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One entry per UTF-16 unit, in typing order. A blank is sent by its key name because a bare " "
// would not name a key. "$this->" becomes seven entries: $, t, h, i, s, - and >.
QJsonArray KeysOf(const QString &text)
{
    QJsonArray keys;
    for (const QChar c : text)
        keys.append(c == QLatin1Char(' ') ? QStringLiteral("Space") : QString(c));
    return keys;
}

// The report flag is what makes the step's result carry the "active" path and the "caret" that the
// tests read back later by step index.
QJsonObject Navigate()
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+Alt+O")}, {QStringLiteral("report"), true}});
}

// The tests address this text by zero-based line: 3 declares actionIndex, 5 is the render call, 7
// declares actionAbout and 9 is its return. Adding or removing a line here shifts the carets set
// in navigationAndBehaviors and the caret it expects back.
const char kController[] = "<?php\n"
                           "class SiteController extends Controller\n"
                           "{\n"
                           "    public function actionIndex()\n"
                           "    {\n"
                           "        $this->render('index');\n"
                           "    }\n"
                           "    public function actionAbout()\n"
                           "    {\n"
                           "        return 1;\n"
                           "    }\n"
                           "}\n";

const char kPost[] = "<?php\n"
                     "class Post\n"
                     "{\n"
                     "    public function behaviors()\n"
                     "    {\n"
                     "        return array('ts' => array('class' => 'zii.behaviors.TimeStamp'));\n"
                     "    }\n"
                     "    public function run()\n"
                     "    {\n"
                     "        \n"
                     "    }\n"
                     "}\n";

} // namespace

// Each slot builds its own application on disk, queues all user actions as a list of steps, runs
// that list in one go and only then checks the results by step index. The slots share no state
// beyond the constant PHP texts, so they can run alone or in either order.
class tst_UboCodeProgram : public QObject
{
    Q_OBJECT

private slots:
    void navigationAndBehaviors();
    void layoutsLinksAndViews();
};

void tst_UboCodeProgram::navigationAndBehaviors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("shop"));
    const QString p = app + QStringLiteral("/protected");
    writeAll(p + QStringLiteral("/uboc.php"), "<?php\n");
    writeAll(p + QStringLiteral("/controllers/SiteController.php"), kController);
    writeAll(p + QStringLiteral("/views/site/index.php"), "<p>index</p>\n");
    writeAll(p + QStringLiteral("/views/layouts/main.php"), "<html></html>\n");
    writeAll(p + QStringLiteral("/models/Post.php"), kPost);
    // The model names the class as 'zii.behaviors.TimeStamp' while the file lies in components, so
    // finding touchStamp requires matching on the class name and not on the dotted path.
    writeAll(p + QStringLiteral("/components/TimeStamp.php"),
             "<?php\nclass TimeStamp\n{\n    public function touchStamp()\n    {\n    }\n}\n");
    const QString project = app + QStringLiteral("/shop.tepprj");
    writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"shop\">\n<settings/>\n</project>\n");
    // Declared after the temporary directory, so it is destroyed first, while the fixture files
    // still exist.
    AppSandbox box;
    QVERIFY(box.isValid());
    // The plugin comes from the build directory named by the environment variable, so that
    // variable must be set and the library built before the test runs.
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libUbo.so")));

    // The numbers at the line ends are the indexes used with resultAt below. Inserting a step
    // means renumbering both them and the checks.
    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),         // 0
        step(QStringLiteral("waitReady")),                                            // 1
        open(p + QStringLiteral("/controllers/SiteController.php"), QStringLiteral("c")), // 2
        setCaret(QStringLiteral("c"), 5, 8),                                          // 3
        Navigate(),                                                                   // 4
        Navigate(),                                                                   // 5
        step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("c")}}), // 6
        setCaret(QStringLiteral("c"), 9, 8),                                          // 7
        Navigate(),                                                                   // 8
        open(p + QStringLiteral("/models/Post.php"), QStringLiteral("m")),            // 9
        setCaret(QStringLiteral("m"), 9, 8),                                          // 10
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("m")},
              {QStringLiteral("keys"), KeysOf(QStringLiteral("$this->"))},
              {QStringLiteral("until"), QStringLiteral("list")}}), // 11
    };
    // All steps run in one session, so each starts from the document and caret the previous one
    // left. Step 5 depends on this: it starts from the view that step 4 opened.
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // Cleaning the path removes doubled slashes and dot segments, so the comparison with the
    // fixture path is not upset by its spelling.
    const auto active = [&](int at) {
        return QDir::cleanPath(resultAt(run, at).value(QStringLiteral("active")).toString());
    };
    QCOMPARE(active(4), p + QStringLiteral("/views/site/index.php"));
    QCOMPARE(active(5), p + QStringLiteral("/controllers/SiteController.php"));
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("caret")).toArray(), (QJsonArray{33, 3}));
    QCOMPARE(active(8), p + QStringLiteral("/views/layouts/main.php"));
    const QStringList entries = textsOf(resultAt(run, 11).value(QStringLiteral("entries")));
    // An exact match on the whole entry text: the array key from behaviors() must be offered as a
    // member of its own, next to the methods of the behavior class.
    const int ts = entries.indexOf(QStringLiteral("ts"));
    QVERIFY2(ts >= 0, qPrintable(entries.join(QLatin1Char(' '))));
    QVERIFY2(entries.contains(QStringLiteral("touchStamp")), qPrintable(entries.join(QLatin1Char(' '))));
    // A run that reaches the right files but makes the program emit a message still fails here.
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

// Covers the choices between several candidates: own against inherited layout, a controller in a
// subfolder, a widget's views, and which class "$this" stands for in a view file.
void tst_UboCodeProgram::layoutsLinksAndViews()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("blog"));
    const QString p = app + QStringLiteral("/protected");
    writeAll(p + QStringLiteral("/uboc.php"), "<?php\n");
    writeAll(p + QStringLiteral("/components/CController.php"),
             "<?php\nclass CController\n{\n    public function renderPartial()\n    {\n    }\n}\n");
    // The layout is assigned in init(), not declared as a property. NewsController has no init()
    // of its own and so inherits 'column1', while PostController overrides it.
    writeAll(p + QStringLiteral("/components/BaseController.php"),
             "<?php\nclass BaseController extends CController\n{\n    public function init()\n    {\n"
             "        $this->layout = 'column1';\n    }\n}\n");
    writeAll(p + QStringLiteral("/controllers/PostController.php"),
             "<?php\nclass PostController extends BaseController\n{\n    public function init()\n    {\n"
             "        $this->layout = '//layouts/column2';\n    }\n    public function actionList()\n    {\n"
             "        return 1;\n    }\n}\n");
    writeAll(p + QStringLiteral("/controllers/NewsController.php"),
             "<?php\nclass NewsController extends BaseController\n{\n    public function actionList()\n    {\n"
             "        return 1;\n    }\n}\n");
    writeAll(p + QStringLiteral("/controllers/SiteController.php"), kController);
    writeAll(p + QStringLiteral("/controllers/admin/UserController.php"),
             "<?php\nclass UserController\n{\n    public function actionIndex()\n    {\n        return 1;\n    }\n}\n");
    // Decoys for the controller in controllers/admin: one folder matches only the subfolder, the
    // other only the controller name. Neither may be taken as the view of its actionIndex.
    writeAll(p + QStringLiteral("/views/admin/index.php"), "<p>admin</p>\n");
    writeAll(p + QStringLiteral("/views/user/index.php"), "<p>user</p>\n");
    writeAll(p + QStringLiteral("/views/layouts/column1.php"), "<div></div>\n");
    writeAll(p + QStringLiteral("/views/layouts/column2.php"), "<div></div>\n");
    writeAll(p + QStringLiteral("/views/layouts/main.php"), "<?php\n\n");
    writeAll(p + QStringLiteral("/views/site/contact.php"), "<?php\n\n");
    writeAll(p + QStringLiteral("/views/site/index.php"), "<?php\n\n");
    writeAll(p + QStringLiteral("/views/nope/index.php"), "<?php\n\n");
    writeAll(p + QStringLiteral("/views/site/partials/_form.php"), "<?php\n\n");
    writeAll(p + QStringLiteral("/views/lone.php"), "<?php\n\n");
    // The view rendered here is expected in the views folder beside the class,
    // components/views/list.php, not under protected/views.
    writeAll(p + QStringLiteral("/components/MenuWidget.php"),
             "<?php\nclass MenuWidget\n{\n    public function run()\n    {\n        $this->render('list');\n    }\n}\n");
    writeAll(p + QStringLiteral("/components/views/list.php"), "<ul></ul>\n");
    const QString project = app + QStringLiteral("/blog.tepprj");
    writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"blog\">\n<settings/>\n</project>\n");
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libUbo.so")));

    QJsonArray steps{step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
                     step(QStringLiteral("waitReady"))};
    // Opens the file, puts the caret there and asks for the corresponding file: the
    // index of the step that reports.
    const auto jump = [&](const QString &file, int line, int column) {
        // The list only grows, so its size gives a unique alias. The first call finds two steps
        // and uses d2, its report lands at index 4, and the next call uses d5.
        const QString alias = QStringLiteral("d%1").arg(steps.size());
        steps.append(open(p + file, alias));
        steps.append(setCaret(alias, line, column));
        steps.append(Navigate());
        return steps.size() - 1;
    };
    // Queues four steps and returns the index of the third, the one that opens the list. For the
    // first call below that is 22, with the Escape step at 23.
    const auto complete = [&](const QString &file) {
        const QString alias = QStringLiteral("d%1").arg(steps.size());
        steps.append(open(p + file, alias));
        steps.append(setCaret(alias, 1, 0));
        steps.append(step(QStringLiteral("complete"), {{QStringLiteral("doc"), alias},
                                                       {QStringLiteral("keys"), KeysOf(QStringLiteral("$this->"))},
                                                       {QStringLiteral("until"), QStringLiteral("list")}}));
        const int at = steps.size() - 1;
        // Closes the list and waits until it is gone, so that the next file's completion cannot
        // pick up a list left open here.
        steps.append(step(QStringLiteral("complete"), {{QStringLiteral("doc"), alias},
                                                       {QStringLiteral("keys"), QJsonArray{QStringLiteral("Escape")}},
                                                       {QStringLiteral("until"), QStringLiteral("noList")}}));
        return at;
    };
    const int own = jump(QStringLiteral("/controllers/PostController.php"), 9, 8);
    const int parent = jump(QStringLiteral("/controllers/NewsController.php"), 5, 8);
    const int subfolder = jump(QStringLiteral("/controllers/admin/UserController.php"), 5, 8);
    const int deeper = jump(QStringLiteral("/views/site/partials/_form.php"), 0, 0);
    const int widget = jump(QStringLiteral("/components/MenuWidget.php"), 5, 8);
    const int noLine = jump(QStringLiteral("/views/site/contact.php"), 0, 0);
    const int withClass = complete(QStringLiteral("/views/site/index.php"));
    const int withoutClass = complete(QStringLiteral("/views/nope/index.php"));
    const int layout = complete(QStringLiteral("/views/layouts/main.php"));
    // The same file is opened a second time under a new alias, this time for completion.
    const int partial = complete(QStringLiteral("/views/site/partials/_form.php"));
    const int lone = complete(QStringLiteral("/views/lone.php"));
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const auto active = [&](int at) {
        return QDir::cleanPath(resultAt(run, at).value(QStringLiteral("active")).toString());
    };
    // '//layouts/column2' leads to views/layouts/column2.php, and the controller's own init() wins
    // over the 'column1' of its parent.
    QCOMPARE(active(own), p + QStringLiteral("/views/layouts/column2.php"));
    QCOMPARE(active(parent), p + QStringLiteral("/views/layouts/column1.php"));
    // The active file stays the same: with only the decoy views present the command opens nothing,
    // not even layouts/main.php.
    QCOMPARE(active(subfolder), p + QStringLiteral("/controllers/admin/UserController.php"));
    // A view one folder deeper than views/site is not traced back to SiteController, so the view
    // stays active.
    QCOMPARE(active(deeper), p + QStringLiteral("/views/site/partials/_form.php"));
    QCOMPARE(active(widget), p + QStringLiteral("/components/views/list.php"));
    QCOMPARE(active(noLine), p + QStringLiteral("/controllers/SiteController.php"));
    // SiteController has no actionContact, so the controller opens without a target line. No
    // earlier step asks for this file, so the caret is at its start.
    QCOMPARE(resultAt(run, noLine).value(QStringLiteral("caret")).toArray(), (QJsonArray{0, 0}));
    const auto entries = [&](int at) { return textsOf(resultAt(run, at).value(QStringLiteral("entries"))); };
    QVERIFY2(entries(withClass).contains(QStringLiteral("actionIndex")), qPrintable(entries(withClass).join(' ')));
    // There is no controller for the folder "nope", so the members come from CController alone:
    // renderPartial is offered, SiteController's actionIndex is not.
    QVERIFY2(!entries(withoutClass).contains(QStringLiteral("actionIndex"))
                 && entries(withoutClass).contains(QStringLiteral("renderPartial")),
             qPrintable(entries(withoutClass).join(' ')));
    QVERIFY2(entries(layout).contains(QStringLiteral("renderPartial")), qPrintable(entries(layout).join(' ')));
    // Neither a file below a controller's view folder nor one directly in views gets controller
    // members. Only absence is checked, so other entries in the list do not matter.
    for (int at : {partial, lone})
        QVERIFY2(!entries(at).contains(QStringLiteral("renderPartial")) && !entries(at).contains(QStringLiteral("actionIndex")),
                 qPrintable(entries(at).join(' ')));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

// The test process needs no GUI application object of its own, because the windows belong to the
// program that the steps drive.
QTEST_GUILESS_MAIN(tst_UboCodeProgram)
#include "tst_ubocodeprogram.moc"
