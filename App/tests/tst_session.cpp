// The last session in the real program: the documents open when the main window closed
// come back at the next start, in their tab groups, with their carets and the active one.

#include "App/tests/ProbeRun.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a step that finds its document by full path. The short names given to open() belong to
// the run whose steps opened the documents; restored documents are not opened by a step and so
// have no such name.
QJsonObject caretOf(const QString &path)
{
    return step(QStringLiteral("caret"), {{QStringLiteral("path"), path}});
}

// One run of the program; "early" paths open before the session is restored.
SRun runSession(AppSandbox &box,
                const QJsonArray &steps,
                const QStringList &arguments = {},
                const QStringList &early = {})
{
    return runSteps(box, steps, {}, {{QStringLiteral("early"), QJsonArray::fromStringList(early)}}, arguments);
}

QByteArray tenLines()
{
    QByteArray text;
    for (int i = 0; i < 10; ++i)
        text += "line number " + QByteArray::number(i) + '\n';
    return text;
}

} // namespace

// Each test plays one or more runs of the program in a single AppSandbox: what one run leaves in
// the sandbox's config file is what the next one starts from. Between runs a test may read or
// change that file through a QSettings of its own.
class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documentsComeBackInTheirGroups();
    void fileArgumentSkipsTheRestore();
    void missingAndUntitledDocumentsStayAway();
    void restoreSwitchedOff();
    void lastProjectStaysStored();

private:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Opens a, b in the first group and c in the second, with carets, b active, and
    // closes the main window.
    SRun recordThreeDocuments(AppSandbox &box, const QString &folder);

    // Shared by the whole class, so each test keeps its files in a subfolder of its own, such as
    // groups/ or missing/. The settings are not kept here but in the sandbox that each test
    // creates.
    QTemporaryDir m_dir;
};

void tst_Session::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The order of the steps matters to the caller, which picks results by index: 0 to 2 are the
// opens, 3 the move, 4 to 6 the carets, 7 the activation and 8 the closing of the window. A step
// inserted among them shifts the indexes read in documentsComeBackInTheirGroups.
SRun tst_Session::recordThreeDocuments(AppSandbox &box, const QString &folder)
{
    for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")})
        writeAll(path(folder + QLatin1Char('/') + name), tenLines());
    // The move step names no document; it follows the opening of c, and c is the one that ends up
    // in the second group. setCaret takes the line before the column. b is activated last, so the
    // active document is not simply the one opened last.
    const QJsonArray steps{open(path(folder + QStringLiteral("/a.txt")), QStringLiteral("a")),
                           open(path(folder + QStringLiteral("/b.txt")), QStringLiteral("b")),
                           open(path(folder + QStringLiteral("/c.txt")), QStringLiteral("c")),
                           step(QStringLiteral("move")),
                           setCaret(QStringLiteral("a"), 3, 2),
                           setCaret(QStringLiteral("b"), 5, 1),
                           setCaret(QStringLiteral("c"), 7, 4),
                           onDoc(QStringLiteral("activate"), QStringLiteral("b")),
                           step(QStringLiteral("closeWindow"))};
    return runSession(box, steps);
}

void tst_Session::documentsComeBackInTheirGroups()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun first = recordThreeDocuments(box, QStringLiteral("groups"));
    QVERIFY(first.ok);
    // Step 7 is the last state before the window closes. Checking it, and then the result of the
    // close in step 8, makes sure the session was recorded from the intended layout before the
    // second run is judged.
    QCOMPARE(strings(stateAt(first, 7).value(QStringLiteral("group2"))), QStringList{QStringLiteral("c.txt (current)")});
    QVERIFY(first.results.at(8).toObject().value(QStringLiteral("result")).toBool());

    // The documents area follows the keyboard focus, which arrives with the events
    // that follow the start.
    const SRun second = runSession(box,
                                 {waitMs(500),
                                  caretOf(path(QStringLiteral("groups/a.txt"))),
                                  caretOf(path(QStringLiteral("groups/b.txt"))),
                                  caretOf(path(QStringLiteral("groups/c.txt")))});
    QVERIFY(second.ok);
    const QJsonObject state = stateAt(second, 0);
    QCOMPARE(strings(state.value(QStringLiteral("group1"))),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt (current)")}));
    QCOMPARE(strings(state.value(QStringLiteral("group2"))), QStringList{QStringLiteral("c.txt (current)")});
    QCOMPARE(state.value(QStringLiteral("active")).toString(), QStringLiteral("b.txt"));
    QCOMPARE(caretAt(second, 1), QPoint(2, 3));
    QCOMPARE(caretAt(second, 2), QPoint(1, 5));
    QCOMPARE(caretAt(second, 3), QPoint(4, 7));
    // The session was taken out of the store when it was restored.
    QSettings stored(box.configFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("WFiles/Size")).toString(), QStringLiteral("0"));
}

void tst_Session::fileArgumentSkipsTheRestore()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(recordThreeDocuments(box, QStringLiteral("argument")).ok);
    QVERIFY(writeAll(path(QStringLiteral("argument/d.txt")), "d\n"));

    // Without a closeWindow step this run records no session of its own, so the count of 3 read
    // below is still the one left by the first run.
    const SRun withFile = runSession(box, {step(QStringLiteral("state"))}, {path(QStringLiteral("argument/d.txt"))});
    QVERIFY(withFile.ok);
    // These titles are full paths, unlike the bare file names in the groups. They are sorted
    // because the check is about which documents are open, not about their order.
    QCOMPARE(sorted(stateTitles(stateAt(withFile, 0))), QStringList{path(QStringLiteral("argument/d.txt"))});
    {
        QSettings stored(box.configFile(), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("WFiles/Size")).toString(), QStringLiteral("3"));
    }

    // A later start without arguments still finds the session.
    const SRun later = runSession(box, {step(QStringLiteral("state"))});
    QVERIFY(later.ok);
    QCOMPARE(sorted(stateTitles(stateAt(later, 0))),
             (QStringList{path(QStringLiteral("argument/a.txt")),
                          path(QStringLiteral("argument/b.txt")),
                          path(QStringLiteral("argument/c.txt"))}));
}

void tst_Session::missingAndUntitledDocumentsStayAway()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(writeAll(path(QStringLiteral("missing/a.txt")), tenLines()));
    QVERIFY(writeAll(path(QStringLiteral("missing/b.txt")), tenLines()));
    // The untitled document is created between the two files, so leaving it out must not disturb
    // the entry of b.txt that follows. closeWindow is step 4, whose result is checked below.
    const SRun first = runSession(box,
                                {open(path(QStringLiteral("missing/a.txt")), QStringLiteral("a")),
                                 step(QStringLiteral("new"), {{QStringLiteral("as"), QStringLiteral("n")}}),
                                 open(path(QStringLiteral("missing/b.txt")), QStringLiteral("b")),
                                 setCaret(QStringLiteral("b"), 9, 3),
                                 step(QStringLiteral("closeWindow"))});
    QVERIFY(first.ok);
    QVERIFY(first.results.at(4).toObject().value(QStringLiteral("result")).toBool());
    {
        // The untitled document is not part of the session.
        QSettings stored(box.configFile(), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("WFiles/Size")).toString(), QStringLiteral("2"));
    }
    QVERIFY(QFile::remove(path(QStringLiteral("missing/a.txt"))));

    const SRun second = runSession(box, {step(QStringLiteral("state")), caretOf(path(QStringLiteral("missing/b.txt")))});
    QVERIFY(second.ok);
    QCOMPARE(sorted(stateTitles(stateAt(second, 0))), QStringList{path(QStringLiteral("missing/b.txt"))});
    QCOMPARE(caretAt(second, 1), QPoint(3, 9));
}

void tst_Session::restoreSwitchedOff()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(writeAll(path(QStringLiteral("off/a.txt")), tenLines()));
    QVERIFY(writeAll(path(QStringLiteral("off/b.txt")), tenLines()));
    QVERIFY(writeAll(path(QStringLiteral("off/c.txt")), tenLines()));
    // a is activated although c was opened last, so the second run can tell the session's active
    // document from the one opened last.
    const SRun first = runSession(box,
                                {open(path(QStringLiteral("off/a.txt")), QStringLiteral("a")),
                                 open(path(QStringLiteral("off/c.txt")), QStringLiteral("c")),
                                 onDoc(QStringLiteral("activate"), QStringLiteral("a")),
                                 step(QStringLiteral("closeWindow"))});
    QVERIFY(first.ok);
    {
        // The inner scope destroys the QSettings, which writes both changes to the file before the
        // next run starts.
        QSettings stored(box.configFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("Variables/te_restoreview"), QStringLiteral("0"));
        stored.setValue(QStringLiteral("RestoreView/left"), QStringLiteral("1"));
    }

    // a and b open before the restore, b last; c of the session stays closed, and the
    // session's active document a is brought forward.
    const SRun second = runSession(box,
                                 {step(QStringLiteral("state"))},
                                 {},
                                 {path(QStringLiteral("off/a.txt")), path(QStringLiteral("off/b.txt"))});
    QVERIFY(second.ok);
    const QJsonObject state = stateAt(second, 0);
    QCOMPARE(sorted(stateTitles(state)), (QStringList{path(QStringLiteral("off/a.txt")), path(QStringLiteral("off/b.txt"))}));
    QCOMPARE(state.value(QStringLiteral("active")).toString(), QStringLiteral("a.txt"));
    QSettings stored(box.configFile(), QSettings::IniFormat);
    // The entry was planted before the run; its absence shows that it is cleared even when the
    // restore is switched off.
    QVERIFY(!stored.contains(QStringLiteral("RestoreView/left")));
    // Switched off, the session is neither opened nor taken out of the store.
    QCOMPARE(stored.value(QStringLiteral("WFiles/Size")).toString(), QStringLiteral("2"));
}

void tst_Session::lastProjectStaysStored()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // The project file is not created: the test needs no more than the stored path.
    const QString project = path(QStringLiteral("project/site.tepprj"));
    {
        QSettings stored(box.configFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("WFiles/LastProject"), project);
    }
    // No project can be opened yet: the path goes through a session unchanged.
    const SRun run = runSession(box, {step(QStringLiteral("closeWindow"))});
    QVERIFY(run.ok);
    QSettings stored(box.configFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("WFiles/LastProject")).toString(), project);
    // The window closed with no document open, so the size is 0. LastProject lies in the same
    // WFiles group and has to survive the recording of that empty session.
    QCOMPARE(stored.value(QStringLiteral("WFiles/Size")).toString(), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(tst_Session)
#include "tst_session.moc"
