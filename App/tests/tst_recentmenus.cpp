// The "Recent Files" and "Recent Projects" sub-menus in the real program: what they
// list after a restart, the open button's drop-down, and choosing an entry.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kFile = QStringLiteral("File");
const QString kRecentFiles = QStringLiteral("Recent Files");
const QString kRecentProjects = QStringLiteral("Recent Projects");

// Chooses the entry text of a sub-menu of a top-level menu; the result lists the
// sub-menu's entries as they were before.
QJsonObject chooseIn(const QString &menuTitle, const QString &sub, const QString &text)
{
    return step(QStringLiteral("menu"),
                {{QStringLiteral("menu"), menuTitle}, {QStringLiteral("sub"), sub}, {QStringLiteral("text"), text}});
}

QJsonObject chooseRecent(const QString &text)
{
    return chooseIn(kFile, kRecentFiles, text);
}

QJsonObject removeFile(const QString &path)
{
    return step(QStringLiteral("removeFile"), {{QStringLiteral("path"), path}});
}

// A sub-menu's entries in the menus the probe wrote at the end of the run.
QStringList subMenuAtEnd(const SRun &run, const QString &menuTitle, const QString &sub)
{
    const QJsonArray menus = run.probe.value(QStringLiteral("menus")).toArray();
    const QJsonArray items = entry(menus, menuTitle).value(QStringLiteral("items")).toArray();
    return titles(entry(items, sub).value(QStringLiteral("items")).toArray());
}

QStringList openDropDownAtEnd(const SRun &run)
{
    const QJsonArray bar = run.probe.value(QStringLiteral("toolbars")).toObject()
                               .value(QStringLiteral("Main Toolbar")).toArray();
    return titles(entry(bar, QStringLiteral("&Open File...")).value(QStringLiteral("items")).toArray());
}

// Recent-file records as an earlier session left them, the first the most recent.
void seedRecentFiles(AppSandbox &box, const QStringList &files, int encoding = -1)
{
    QSettings raw(box.configFile(), QSettings::IniFormat);
    for (int i = 0; i < files.size(); ++i) {
        const QString key = QStringLiteral("RFiles/File%1/").arg(i);
        raw.setValue(key + QStringLiteral("FileName"), files.at(i));
        if (encoding >= 0)
            raw.setValue(key + QStringLiteral("Encoding"), encoding);
    }
}

} // namespace

class tst_RecentMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void listedNewestFirstAfterRestart();
    void hiddenDocumentsNeverRecent();
    void missingLocalFilesLeftOut();
    void missingEntryWarnsOnceAndGoes_data();
    void missingEntryWarnsOnceAndGoes();
    void opensInRecordedEncoding();
    void recentProjectsInBothMenus();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
};

void tst_RecentMenus::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_RecentMenus::listedNewestFirstAfterRestart()
{
    const QString a = path(QStringLiteral("restart/a.txt"));
    const QString b = path(QStringLiteral("restart/b.txt"));
    const QString c = path(QStringLiteral("restart/c.txt"));
    for (const QString &file : {a, b, c})
        QVERIFY(writeAll(file, "text\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    // A file becomes recent when its window closes: a last of all.
    const SRun first = runSteps(box, {open(c, QStringLiteral("c")), closeDocs({QStringLiteral("c")}),
                                      open(b, QStringLiteral("b")), closeDocs({QStringLiteral("b")}),
                                      open(a, QStringLiteral("a")), closeDocs({QStringLiteral("a")})});
    QVERIFY(first.ok);

    const SRun second = runSteps(box, {chooseRecent(b)});
    QVERIFY(second.ok);
    const QJsonObject chosen = resultAt(second, 0);
    QCOMPARE(strings(chosen.value(QStringLiteral("items"))), (QStringList{a, b, c}));
    QVERIFY(chosen.value(QStringLiteral("found")).toBool());
    QVERIFY(second.messages.isEmpty());
    QCOMPARE(documentTitles(chosen), QStringList{b});

    QCOMPARE(subMenuAtEnd(second, QStringLiteral("&File"), kRecentFiles), (QStringList{a, b, c}));
    // The drop-down takes each entry in at its top: the most recent ends at the bottom.
    QCOMPARE(openDropDownAtEnd(second), (QStringList{c, b, a}));
}

// Documents opened without a window (as components open files they only read) are no
// recent files, whether closed during the session or still open at its end.
void tst_RecentMenus::hiddenDocumentsNeverRecent()
{
    const QString shown = path(QStringLiteral("hidden/shown.txt"));
    const QString closed = path(QStringLiteral("hidden/closed.txt"));
    const QString kept = path(QStringLiteral("hidden/kept.txt"));
    for (const QString &file : {shown, closed, kept})
        QVERIFY(writeAll(file, "text\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun first = runSteps(box, {open(closed, QStringLiteral("closed"), 0), open(kept, QStringLiteral("kept"), 0),
                                      open(shown, QStringLiteral("shown")), closeDocs({QStringLiteral("closed")}),
                                      closeDocs({QStringLiteral("shown")})});
    QVERIFY(first.ok);
    QVERIFY(!documentTitles(resultAt(first, 4)).contains(shown));

    const SRun second = runSteps(box, {});
    QVERIFY(second.ok);
    QCOMPARE(subMenuAtEnd(second, QStringLiteral("&File"), kRecentFiles), QStringList{shown});
    QCOMPARE(openDropDownAtEnd(second), QStringList{shown});
}

void tst_RecentMenus::missingLocalFilesLeftOut()
{
    const QString here = path(QStringLiteral("missing/here.txt"));
    QVERIFY(writeAll(here, "text\n"));
    const QString gone = path(QStringLiteral("missing/gone.txt"));
    const QString drive = QStringLiteral("C:/missing/gone.txt");
    // A network path that cannot be reached is still listed.
    const QString network = QStringLiteral("//nohost.invalid/share/gone.txt");
    AppSandbox box;
    QVERIFY(box.isValid());
    seedRecentFiles(box, {gone, network, here, drive});
    const SRun run = runSteps(box, {});
    QVERIFY(run.ok);
    QCOMPARE(subMenuAtEnd(run, QStringLiteral("&File"), kRecentFiles), (QStringList{network, here}));
    QCOMPARE(openDropDownAtEnd(run), (QStringList{here, network}));
}

void tst_RecentMenus::missingEntryWarnsOnceAndGoes_data()
{
    QTest::addColumn<bool>("network");
    QTest::newRow("local file deleted after the menu was built") << false;
    // Its record passes every rebuild: the failed entry must stay out all the same.
    QTest::newRow("unreachable network file") << true;
}

void tst_RecentMenus::missingEntryWarnsOnceAndGoes()
{
    QFETCH(bool, network);
    const QString kept = path(QStringLiteral("warn/kept.txt"));
    QVERIFY(writeAll(kept, "text\n"));
    const QString local = path(QStringLiteral("warn/deleted.txt"));
    QVERIFY(writeAll(local, "text\n"));
    const QString chosen = network ? QStringLiteral("//nohost.invalid/share/gone.txt") : local;
    AppSandbox box;
    QVERIFY(box.isValid());
    seedRecentFiles(box, {chosen, kept});
    const SRun run = runSteps(box, {removeFile(local), chooseRecent(chosen), chooseRecent(chosen)},
                              {QStringLiteral("Ok")});
    QVERIFY(run.ok);
    QCOMPARE(strings(resultAt(run, 1).value(QStringLiteral("items"))), (QStringList{chosen, kept}));
    QVERIFY(resultAt(run, 1).value(QStringLiteral("found")).toBool());
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messages.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Warning"));
    QCOMPARE(messageTexts(run), QStringList{QStringLiteral("File doesn't exist!")});
    QCOMPARE(documentTitles(resultAt(run, 1)), QStringList());

    // The second try finds no entry to choose.
    QCOMPARE(strings(resultAt(run, 2).value(QStringLiteral("items"))), QStringList{kept});
    QVERIFY(!resultAt(run, 2).value(QStringLiteral("found")).toBool());
    QCOMPARE(subMenuAtEnd(run, QStringLiteral("&File"), kRecentFiles), QStringList{kept});
    QCOMPARE(openDropDownAtEnd(run), QStringList{kept});
    // The record itself stays.
    QSettings raw(box.configFile(), QSettings::IniFormat);
    QCOMPARE(raw.value(QStringLiteral("RFiles/File0/FileName")).toString(), chosen);
}

void tst_RecentMenus::opensInRecordedEncoding()
{
    const QString file = path(QStringLiteral("encoding/koi8.txt"));
    // "Привет" in KOI8-R: not valid UTF-8, so only the record tells the encoding.
    QVERIFY(writeAll(file, QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4\n")));
    AppSandbox box;
    QVERIFY(box.isValid());
    seedRecentFiles(box, {file}, 2084);
    const SRun run = runSteps(box, {chooseRecent(file), step(QStringLiteral("active"), {{QStringLiteral("as"), QStringLiteral("koi")}})});
    QVERIFY(run.ok);
    const QJsonArray documents = stateAt(run, 0).value(QStringLiteral("documents")).toArray();
    QCOMPARE(documents.size(), 1);
    QCOMPARE(documents.at(0).toObject().value(QStringLiteral("encoding")).toString(), QStringLiteral("KOI8-R"));
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("text")).toString(),
             QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n"));
}

void tst_RecentMenus::recentProjectsInBothMenus()
{
    const QString one = path(QStringLiteral("projects/one/one.tepprj"));
    const QString two = path(QStringLiteral("projects/two/two.tepprj"));
    for (const QString &project : {one, two})
        QVERIFY(writeAll(project, "<?xml version=\"1.0\"?>\n<project name=\"p\"><settings/></project>\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    {
        QSettings raw(box.configFile(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("RFiles/Project0/FileName"), two);
        raw.setValue(QStringLiteral("RFiles/Project1/FileName"), one);
    }
    // The chosen project opens and goes to the top of both menus.
    const SRun run = runSteps(box, {chooseIn(QStringLiteral("Project"), kRecentProjects, one)});
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 0).value(QStringLiteral("found")).toBool());
    QVERIFY(run.messages.isEmpty());
    QCOMPARE(documentTitles(resultAt(run, 0)), QStringList());
    QCOMPARE(subMenuAtEnd(run, QStringLiteral("&File"), kRecentProjects), (QStringList{one, two}));
    QCOMPARE(subMenuAtEnd(run, QStringLiteral("&Project"), kRecentProjects), (QStringList{one, two}));
}

QTEST_GUILESS_MAIN(tst_RecentMenus)
#include "tst_recentmenus.moc"
