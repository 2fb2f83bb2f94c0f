// Documents whose tab was never shown, in the real program: they hold no editing widget
// until they are shown, their views then raise what a view shown at once raises, and
// everything that works on open documents works on them (Save All, find all, a reload
// after an outside change, session restore, the recent files' caret), closing them
// loses nothing.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A PHP file of about 200 lines, different per index, with one "needle" on line 100.
QByteArray phpFile(int index)
{
    QByteArray text = "<?php\n// file " + QByteArray::number(index) + "\n";
    for (int line = 2; line < 200; ++line) {
        // Lines 10 to 20 are one block: the "{" at column 15 of line 10, the "}" alone
        // on line 20.
        if (line == 10)
            text += "function g($a) {\n";
        else if (line > 10 && line < 20)
            text += "    $a = $a + " + QByteArray::number(index) + ";\n";
        else if (line == 20)
            text += "}\n";
        else if (line == 100)
            text += "$needle = " + QByteArray::number(index) + ";\n";
        else
            text += "function f" + QByteArray::number(line) + "($a) { return $a * " + QByteArray::number(index)
                    + "; }\n";
    }
    return text;
}

QJsonObject openAll(const QStringList &paths, const QStringList &names)
{
    return step(QStringLiteral("openAll"),
                {{QStringLiteral("paths"), QJsonArray::fromStringList(paths)},
                 {QStringLiteral("as"), QJsonArray::fromStringList(names)}});
}

QJsonObject views()
{
    return step(QStringLiteral("views"));
}

QJsonObject insertAt(const QString &doc, int line, const QString &text)
{
    return step(QStringLiteral("insert"),
                {{QStringLiteral("doc"), doc}, {QStringLiteral("line"), line}, {QStringLiteral("column"), 0},
                 {QStringLiteral("text"), text}});
}

// The recent files as an earlier session left them: one file with a caret (column 3,
// line 160) and a collapsed block.
void seedRecentFile(AppSandbox &box, const QString &path)
{
    QSettings raw(box.configFile(), QSettings::IniFormat);
    raw.setValue(QStringLiteral("RFiles/File0/FileName"), path);
    raw.setValue(QStringLiteral("RFiles/File0/CursorPos"), QStringLiteral("3:160"));
    raw.setValue(QStringLiteral("RFiles/File0/Blocks"), QStringLiteral("15:10:1:20;"));
}

// The views step's entry of a file.
QJsonObject viewOf(const QJsonObject &result, const QString &path)
{
    for (const QJsonValue &value : result.value(QStringLiteral("views")).toArray()) {
        if (value.toObject().value(QStringLiteral("name")).toString() == path)
            return value.toObject();
    }
    return {};
}

// The files whose view holds an editing widget.
QStringList withWidget(const QJsonObject &result)
{
    QStringList names;
    for (const QJsonValue &value : result.value(QStringLiteral("views")).toArray()) {
        if (value.toObject().value(QStringLiteral("widgets")).toInt() > 0)
            names << value.toObject().value(QStringLiteral("name")).toString();
    }
    return names;
}

} // namespace

class tst_UnshownDocs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onlyTheShownDocumentHasAWidget();
    void saveAllAndFindAllOnUnshownDocuments();
    void reloadAfterOutsideChangeOnUnshownDocument();
    void sessionRestoreAttachesOnlyWhatIsShown();
    void recentCaretAppliedWhenFirstShown();
    void closingUnshownDocumentsLosesNothing();
    void cloneSharesTheColouring();

private:
    // count PHP files in folder; their paths and the names the steps give them.
    void makeFiles(const QString &folder, int count, QStringList &paths, QStringList &names);

    QTemporaryDir m_dir;
};

void tst_UnshownDocs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Opening and closing hundreds of tabs takes its time on a busy machine; what counts
    // here is what each run keeps, not how fast it is.
    qputenv("TESSEL_RUN_LIMIT_S", "300");
}

void tst_UnshownDocs::makeFiles(const QString &folder, int count, QStringList &paths, QStringList &names)
{
    for (int i = 0; i < count; ++i) {
        const QString path = m_dir.path() + QLatin1Char('/') + folder + QStringLiteral("/f%1.php").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(writeAll(path, phpFile(i)));
        paths << path;
        names << QStringLiteral("f%1").arg(i);
    }
}

void tst_UnshownDocs::onlyTheShownDocumentHasAWidget()
{
    QStringList paths, names;
    makeFiles(QStringLiteral("twenty"), 20, paths, names);
    QJsonArray steps{openAll(paths, names), views()};
    // The user looks at every other tab in turn.
    for (int i = 0; i < 19; ++i)
        steps.append(onDoc(QStringLiteral("activate"), names.at(i)));
    steps.append(views());
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(resultAt(run, 0).value(QStringLiteral("opened")).toInt(), 20);

    // Only the last file opened, the one on screen, has an editing widget.
    const QJsonObject before = resultAt(run, 1);
    QCOMPARE(withWidget(before), QStringList{paths.last()});
    QCOMPARE(before.value(QStringLiteral("editWidgets")).toInt(), 1);
    for (int i = 0; i < 19; ++i)
        QCOMPARE(viewOf(before, paths.at(i)).value(QStringLiteral("events")).toArray(), QJsonArray());

    // Once shown, each view raised what the view shown at open raised, in that order,
    // and sits where a view made at open would.
    const QJsonObject after = resultAt(run, 21);
    QCOMPARE(withWidget(after), paths);
    QCOMPARE(after.value(QStringLiteral("editWidgets")).toInt(), 20);
    const QJsonArray shownAtOpen = viewOf(before, paths.last()).value(QStringLiteral("events")).toArray();
    QVERIFY(!shownAtOpen.isEmpty());
    QCOMPARE(shownAtOpen.first().toString(), QStringLiteral("sigViewCreate"));
    for (const QString &path : paths) {
        const QJsonObject view = viewOf(after, path);
        QCOMPARE(view.value(QStringLiteral("events")).toArray(), shownAtOpen);
        QCOMPARE(view.value(QStringLiteral("caret")).toArray(), (QJsonArray{0, 0}));
        QCOMPARE(view.value(QStringLiteral("firstLine")).toInt(), 0);
    }
}

void tst_UnshownDocs::saveAllAndFindAllOnUnshownDocuments()
{
    QStringList paths, names;
    makeFiles(QStringLiteral("saveall"), 20, paths, names);
    const QJsonArray steps{openAll(paths, names),
                           insertAt(names.at(3), 0, QStringLiteral("// three\n")),
                           insertAt(names.at(7), 5, QStringLiteral("// seven\n")),
                           menuCommand(QStringLiteral("File"), QStringLiteral("Sav&e All"), true),
                           step(QStringLiteral("findAll"),
                                {{QStringLiteral("find"), QStringLiteral("$needle")},
                                 {QStringLiteral("flags"), 0},
                                 {QStringLiteral("scope"), 1}}),
                           // The edits are parsed and coloured again meanwhile.
                           waitMs(1500),
                           views()};
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 3).value(QStringLiteral("found")).toBool());
    QCOMPARE(readAll(paths.at(3)), "// three\n" + phpFile(3));
    QByteArray seven = phpFile(7);
    seven.insert(seven.indexOf("function f5("), "// seven\n");
    QCOMPARE(readAll(paths.at(7)), seven);
    QCOMPARE(readAll(paths.at(4)), phpFile(4));

    // One hit per open document, in every one of them.
    const QStringList lines = strings(resultAt(run, 4).value(QStringLiteral("lines")));
    for (int i = 0; i < 20; ++i) {
        const int line = i == 3 || i == 7 ? 102 : 101;
        const QString hit = paths.at(i) + QStringLiteral("(%1):$needle = %2;").arg(line).arg(i);
        QVERIFY2(lines.contains(hit), qPrintable(hit + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))));
    }
    // Neither made an editing widget for the documents nobody looked at.
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("editWidgets")).toInt(), 1);
}

void tst_UnshownDocs::reloadAfterOutsideChangeOnUnshownDocument()
{
    QStringList paths, names;
    makeFiles(QStringLiteral("reload"), 20, paths, names);
    const QString changed = QStringLiteral("<?php\n$changed = 'outside';\n");
    const QJsonArray steps{openAll(paths, names),
                           step(QStringLiteral("writeDisk"), {{QStringLiteral("path"), paths.at(5)}, {QStringLiteral("text"), changed}}),
                           step(QStringLiteral("activateMain")),
                           onDoc(QStringLiteral("text"), names.at(5)),
                           onDoc(QStringLiteral("activate"), names.at(5)),
                           views()};
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, steps, {QStringLiteral("Yes")});
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("text")).toString(), changed);
    const QJsonObject shown = viewOf(resultAt(run, 5), paths.at(5));
    QCOMPARE(shown.value(QStringLiteral("widgets")).toInt(), 1);
    QCOMPARE(shown.value(QStringLiteral("caret")).toArray(), (QJsonArray{0, 0}));
}

void tst_UnshownDocs::sessionRestoreAttachesOnlyWhatIsShown()
{
    QStringList paths, names;
    makeFiles(QStringLiteral("session"), 8, paths, names);
    AppSandbox box;
    QVERIFY(box.isValid());
    // The user puts the caret in two files, then leaves with all eight open.
    const SRun first = runSteps(box,
                                {openAll(paths, names),
                                 onDoc(QStringLiteral("activate"), names.at(4)),
                                 setCaret(names.at(4), 150, 2),
                                 onDoc(QStringLiteral("activate"), names.at(6)),
                                 setCaret(names.at(6), 40, 1),
                                 step(QStringLiteral("closeWindow"))});
    QVERIFY2(first.ok, first.stderrText.constData());

    const SRun second = runSteps(box,
                                 {waitMs(300), views(),
                                  step(QStringLiteral("caret"), {{QStringLiteral("path"), paths.at(4)}}),
                                  views(),
                                  step(QStringLiteral("caret"), {{QStringLiteral("path"), paths.at(6)}})});
    QVERIFY2(second.ok, second.stderrText.constData());
    const QJsonObject restored = resultAt(second, 1);
    QCOMPARE(restored.value(QStringLiteral("views")).toArray().size(), 8);
    // The document that was active comes back on screen, with its caret; the others wait.
    QCOMPARE(withWidget(restored), QStringList{paths.at(6)});
    QCOMPARE(caretAt(second, 4), QPoint(1, 40));
    const QJsonObject active = viewOf(restored, paths.at(6));
    QVERIFY2(active.value(QStringLiteral("caret")).toArray() == (QJsonArray{1, 40}),
             QJsonDocument(active).toJson().constData());
    // Asked for, a waiting document's view is made with the caret it had.
    QCOMPARE(caretAt(second, 2), QPoint(2, 150));
    QCOMPARE(viewOf(resultAt(second, 3), paths.at(4)).value(QStringLiteral("widgets")).toInt(), 1);
}

void tst_UnshownDocs::recentCaretAppliedWhenFirstShown()
{
    QStringList paths, names;
    makeFiles(QStringLiteral("recent"), 20, paths, names);
    AppSandbox box;
    QVERIFY(box.isValid());
    seedRecentFile(box, paths.at(7));
    const SRun run = runSteps(box, {openAll(paths, names), views(), onDoc(QStringLiteral("activate"), names.at(7)), views()});
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(viewOf(resultAt(run, 1), paths.at(7)).value(QStringLiteral("widgets")).toInt(), 0);
    const QJsonObject shown = viewOf(resultAt(run, 3), paths.at(7));
    QCOMPARE(shown.value(QStringLiteral("widgets")).toInt(), 1);
    QCOMPARE(shown.value(QStringLiteral("caret")).toArray(), (QJsonArray{3, 160}));
    // Scrolled so that the caret is on screen, as when the file is opened on its own.
    QVERIFY2(shown.value(QStringLiteral("firstLine")).toInt() > 0, qPrintable(QString::number(shown.value(QStringLiteral("firstLine")).toInt())));
}

void tst_UnshownDocs::closingUnshownDocumentsLosesNothing()
{
    // Many small files at once: all open, edits to some that were never shown, every
    // tab closed before it was shown.
    QStringList paths, names;
    // The sanitizers slow the program several times over: fewer files keep the run in
    // the test's time limit and still close most of them unshown.
    const int count = qEnvironmentVariableIsSet("TESSEL_SANITIZE") ? 100 : 500;
    makeFiles(QStringLiteral("many"), count, paths, names);
    AppSandbox box;
    QVERIFY(box.isValid());
    seedRecentFile(box, paths.at(7));
    QJsonArray steps{openAll(paths, names), views()};
    for (int i : {2, count / 2, count - 2})
        steps.append(insertAt(names.at(i), 1, QStringLiteral("// edited %1\n").arg(i)));
    // The file the recent files know is closed last: it stays among the newest entries.
    QStringList closing = names;
    closing.move(7, closing.size() - 1);
    steps.append(closeDocs(closing));
    steps.append(views());
    const SRun run = runSteps(box, steps, {QStringLiteral("Save"), QStringLiteral("Save"), QStringLiteral("Save")});
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QCOMPARE(resultAt(run, 0).value(QStringLiteral("opened")).toInt(), count);
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("editWidgets")).toInt(), 1);
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("views")).toArray().size(), 0);
    for (int i : {2, count / 2, count - 2}) {
        QByteArray expected = phpFile(i);
        expected.insert(expected.indexOf('\n') + 1, "// edited " + QByteArray::number(i) + "\n");
        QCOMPARE(readAll(paths.at(i)), expected);
    }
    QCOMPARE(readAll(paths.at(3)), phpFile(3));

    // The recent files keep what they knew of a file that was never shown, and list the
    // files that were closed.
    QSettings stored(box.configFile(), QSettings::IniFormat);
    bool found = false;
    for (int i = 0; stored.contains(QStringLiteral("RFiles/File%1/FileName").arg(i)); ++i) {
        const QString key = QStringLiteral("RFiles/File%1/").arg(i);
        if (stored.value(key + QStringLiteral("FileName")).toString() != paths.at(7))
            continue;
        found = true;
        QCOMPARE(stored.value(key + QStringLiteral("CursorPos")).toString(), QStringLiteral("3:160"));
        QCOMPARE(stored.value(key + QStringLiteral("Blocks")).toString(), QStringLiteral("15:10:1:20;"));
    }
    QVERIFY(found);
}

void tst_UnshownDocs::cloneSharesTheColouring()
{
    if (qEnvironmentVariableIsSet("TESSEL_SANITIZE"))
        QSKIP("the address sanitizer's allocator does not report through mallinfo2");
    // A large coloured file; its heap cost, then the cost of a second view over a clone.
    QByteArray text = "<?php\n";
    for (int i = 0; i < 6000; ++i)
        text += "function f" + QByteArray::number(i) + "($a, $b) { return \"x\" . $a * $b + " + QByteArray::number(i)
                + "; } // note\n";
    const QString path = m_dir.path() + QStringLiteral("/clone/big.php");
    QVERIFY(writeAll(path, text));
    const QJsonArray steps{step(QStringLiteral("heap")),
                           open(path, QStringLiteral("big")),
                           waitMs(3000),
                           step(QStringLiteral("heap")),
                           onDoc(QStringLiteral("clone"), QStringLiteral("big")),
                           waitMs(3000),
                           step(QStringLiteral("heap")),
                           views()};
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 4).value(QStringLiteral("ok")).toBool());
    const double empty = resultAt(run, 0).value(QStringLiteral("bytes")).toDouble();
    const double one = resultAt(run, 3).value(QStringLiteral("bytes")).toDouble();
    const double two = resultAt(run, 6).value(QStringLiteral("bytes")).toDouble();
    qInfo("heap: empty %.0f, one view %.0f, with the clone %.0f (text %d bytes)", empty, one, two, int(text.size()));
    // The clone's view reads the master's text and colours: it costs a view, a few
    // percent of what the document holds, not a second copy of its colouring.
    QVERIFY(one - empty > double(text.size()));
    QVERIFY2(two - one < 0.1 * (one - empty), qPrintable(QStringLiteral("%1 of %2").arg(two - one).arg(one - empty)));
    const QJsonArray both = resultAt(run, 7).value(QStringLiteral("views")).toArray();
    QCOMPARE(both.size(), 1);
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("editWidgets")).toInt(), 2);
}

QTEST_GUILESS_MAIN(tst_UnshownDocs)
#include "tst_unshowndocs.moc"
