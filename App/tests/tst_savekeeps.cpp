// A save keeps what the file was: files with another group, another owner, a read-only
// mode, a second hard link or a read-only folder are edited in the real program and
// saved with Ctrl+S, as a normal user in a second group (a throw-away user when the
// test runs as root) and as root; the bytes are the new text and owner, group, mode and
// links are as before. A program killed at each step of a write in place leaves the old
// or the new bytes, or, at the next start, the offer to restore the old ones.

#include "App/tests/ProbeRun.h"
#include "nativedlg/tests/TestUser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longer than the new text on purpose: a write in place that did not cut the file would leave a
// tail of the old bytes and fail the comparison.
const QByteArray kOld("<?php\necho 'the old text of the file, longer than the new';\n// the last line stays\n");
const QByteArray kNew("<?php\necho 'new';\n// the last line stays\n");
const char kNewLine[] = "echo 'new';";

QJsonObject Keys(const QString &sequence)
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}});
}

// Open, edit line 1, let the idle refresh enable the command, Ctrl+S, report the state.
void AddSave(QJsonArray &steps, const QString &path, const QString &as)
{
    // Each call adds exactly five steps: open, edit, wait, keys, state. ctrlSKeepsTheFile finds
    // its results by that count, so a step added or moved here needs the offsets changed there.
    steps.append(open(path, as));
    steps.append(setLine(as, 1, QString::fromLatin1(kNewLine)));
    steps.append(waitMs(300));
    steps.append(Keys(QStringLiteral("Ctrl+S")));
    steps.append(step(QStringLiteral("state")));
}

// A program run as another user cannot write its sanitizer reports into the test's
// folder: they go into the sandbox (which that user owns) and are moved there after the
// run, where the test wrapper finds them.
QString SanitizerLogOf(const QString &options)
{
    // Sanitizer options are separated by colons, and log_path= is 9 characters long. From
    // "a=1:log_path=/tmp/san" the result is "/tmp/san"; with no such option it is an empty string,
    // which callers take as nothing to redirect.
    for (const QString &option : options.split(QLatin1Char(':'))) {
        if (option.startsWith(QLatin1String("log_path=")))
            return option.mid(9);
    }
    return QString();
}

void RedirectSanitizerLogs(QProcessEnvironment &extra, const QString &folder)
{
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS"}) {
        QString options = qEnvironmentVariable(name);
        const QString log = SanitizerLogOf(options);
        if (log.isEmpty())
            continue;
        // Swaps only the log path and leaves the other options as they are. The change goes into
        // the environment of the started program; the test's own variable keeps the original path,
        // which PassOnSanitizerLogs reads later.
        options.replace(QStringLiteral("log_path=") + log, QStringLiteral("log_path=") + folder + QStringLiteral("/report"));
        extra.insert(QString::fromLatin1(name), options);
    }
}

void PassOnSanitizerLogs(const QString &folder)
{
    const QString log = SanitizerLogOf(qEnvironmentVariable("ASAN_OPTIONS"));
    if (log.isEmpty())
        return;
    // The sanitizer adds a dot and the process id to the path it was given. Cutting the 6
    // characters of "report" turns report.123 into the original path plus .123. Without a
    // redirected run the folder does not exist, the list is empty and nothing is moved.
    for (const QString &report : QDir(folder).entryList({QStringLiteral("report.*")}, QDir::Files))
        QFile::rename(folder + QLatin1Char('/') + report, log + report.mid(6));
}

// Uses the chown command because the system call changes one path and does not descend into
// folders. A failed start, a timeout after 60 seconds, a crash and a non-zero exit code all give
// false.
bool Chown(const QString &path, uid_t uid, gid_t gid)
{
    QProcess chown;
    chown.start(QStringLiteral("chown"),
                {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(uid).arg(gid), path});
    return chown.waitForFinished(60000) && chown.exitStatus() == QProcess::NormalExit && chown.exitCode() == 0;
}

} // namespace

class tst_SaveKeeps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ctrlSKeepsTheFile_data();
    void ctrlSKeepsTheFile();
    void killedSave_data();
    void killedSave();

private:
    // One file under test. sLink stays empty except for the hard link kind, and the checks use
    // that to tell whether a second name exists; before is the state that the save has to
    // preserve.
    struct SRow
    {
        QString sPath;
        QString sLink;
        SFileStat before;
    };
    // Makes the file of a row for the actor (uid, gid, second group).
    bool MakeRow(const QString &kind, uid_t uid, gid_t gid, gid_t second, SRow &row);

    QTemporaryDir m_dir;
    // Set only when the test runs as root, since making a user needs root; otherwise it stays null
    // and must not be used.
    std::unique_ptr<CTestUser> m_user;
    // Counts the rows made so far. It gives each row a folder of its own and each killed save its
    // own marker name.
    int m_nRows = 0;
};

void tst_SaveKeeps::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QTemporaryDir creates its folder for the owner alone. The other user has to pass through it
    // to reach the row folders, so it is opened for reading and entering.
    QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
    if (::geteuid() == 0) {
        m_user = std::make_unique<CTestUser>();
        QVERIFY2(m_user->IsMade(), qPrintable(m_user->Error()));
    }
}

// Returns false at the first call that fails. The order matters: the file is written and linked
// while the folder still allows it, and the state is recorded last, when owner, mode and link
// count are final.
bool tst_SaveKeeps::MakeRow(const QString &kind, uid_t uid, gid_t gid, gid_t second, SRow &row)
{
    const bool root = ::geteuid() == 0;
    const QString folder = m_dir.path() + QStringLiteral("/row%1").arg(++m_nRows);
    const QByteArray folderName = QFile::encodeName(folder);
    if (!QDir().mkpath(folder) || ::chmod(folderName.constData(), 0755) != 0)
        return false;
    // The folder goes to the actor even when the file belongs to someone else, so the actor could
    // create a replacement file there. That is the case where owner or group could get lost.
    if (root && ::chown(folderName.constData(), uid, gid) != 0)
        return false;
    row.sPath = folder + QStringLiteral("/f.php");
    const QByteArray name = QFile::encodeName(row.sPath);
    QFile file(row.sPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(kOld) != kOld.size())
        return false;
    file.close();
    // The starting point is a 0644 file of the actor in its first group; the hard link and
    // read-only folder kinds keep it.
    uid_t owner = uid;
    gid_t group = gid;
    mode_t mode = 0644;
    if (kind == QLatin1String("0640, second group")) {
        group = second;
        mode = 0640;
    } else if (kind == QLatin1String("another owner, writable")) {
        // The actor may write this file only through its second group. A file newly created by the
        // actor would have the actor as owner, so a change of owner would show.
        owner = NobodyUid();
        group = second;
        mode = 0664;
    } else if (kind == QLatin1String("0444, another owner")) {
        // No mode bit allows writing here. Root can write regardless of the bits, which is why
        // this kind is added for the root actor only.
        owner = NobodyUid();
        group = second;
        mode = 0444;
    }
    // Changing the owner needs root, but an ordinary user may give an own file to another group it
    // belongs to. The call is skipped when there is nothing to change.
    if ((root || owner != uid || group != gid) && ::chown(name.constData(), owner, group) != 0)
        return false;
    if (::chmod(name.constData(), mode) != 0)
        return false;
    if (kind == QLatin1String("hard link")) {
        row.sLink = folder + QStringLiteral("/g.php");
        if (::link(name.constData(), QFile::encodeName(row.sLink).constData()) != 0)
            return false;
    }
    // Done after the file and its link exist, since nothing can be created in a 0555 folder by an
    // ordinary user. Such a user cannot put a new file beside the old one either, so the save has
    // to write into the file itself.
    if (kind == QLatin1String("read-only folder") && ::chmod(folderName.constData(), 0555) != 0)
        return false;
    row.before = FileStat(row.sPath);
    return true;
}

void tst_SaveKeeps::ctrlSKeepsTheFile_data()
{
    QTest::addColumn<bool>("asRoot");
    for (bool asRoot : {false, true})
        QTest::newRow(asRoot ? "as root" : "as a normal user in a second group") << asRoot;
}

// One run of the program per actor saves every row of the table.
void tst_SaveKeeps::ctrlSKeepsTheFile()
{
    QFETCH(bool, asRoot);
    const bool root = ::geteuid() == 0;
    if (asRoot && !root)
        QSKIP("runs as root only");
    QStringList kinds{QStringLiteral("0640, second group"), QStringLiteral("another owner, writable"),
                      QStringLiteral("hard link"), QStringLiteral("read-only folder")};
    if (asRoot)
        kinds << QStringLiteral("0444, another owner");
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    gid_t second = 0;
    if (root && !asRoot) {
        uid = m_user->Uid();
        gid = m_user->Gid();
        second = m_user->SecondGid();
    } else if (root) {
        second = m_user->SecondGid();
    } else {
        // Not root: the user running the test, with the rows it can make.
        std::vector<gid_t> groups(size_t(::getgroups(0, nullptr)));
        groups.resize(size_t(::getgroups(int(groups.size()), groups.data())));
        for (gid_t g : groups) {
            if (g != gid)
                second = g;
        }
        kinds.removeAll(QStringLiteral("another owner, writable"));
        if (second == 0)
            kinds.removeAll(QStringLiteral("0640, second group"));
        qInfo("not root: rows needing another owner%s are left out",
              second == 0 ? " or a second group" : "");
    }

    std::vector<SRow> rows(size_t(kinds.size()));
    QJsonArray steps;
    for (int i = 0; i < kinds.size(); ++i) {
        // The index i ties together the kind, the row, the document name such as d0 and the
        // position of the results, so kinds must not change after this loop.
        QVERIFY2(MakeRow(kinds[i], uid, gid, second, rows[size_t(i)]), qPrintable(kinds[i]));
        AddSave(steps, rows[size_t(i)].sPath, QStringLiteral("d%1").arg(i));
    }
    AppSandbox box;
    QProcessEnvironment extra;
    // The program is to run as the made user. Everything it needs in the sandbox, the plugin and
    // both folders, is put there first, because the Chown below hands over only what exists by
    // then.
    if (root && !asRoot) {
        box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
        const QString runtime = box.root() + QStringLiteral("/runtime");
        QVERIFY(QDir().mkpath(runtime));
        // A runtime folder is expected to belong to the user and to be closed to others, so it
        // gets 0700 here and its owner through the Chown below.
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        extra.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        QVERIFY(QDir().mkpath(box.root() + QStringLiteral("/sanitize")));
        RedirectSanitizerLogs(extra, box.root() + QStringLiteral("/sanitize"));
        QVERIFY(Chown(box.root(), uid, gid));
        box.setLauncher(m_user->Launcher());
    }
    const SRun run = runSteps(box, steps, {}, {}, {}, extra);
    // Comes before the checks because a failing QVERIFY leaves the function at once, and the
    // reports of a failed run would then stay in the sandbox.
    PassOnSanitizerLogs(box.root() + QStringLiteral("/sanitize"));
    QVERIFY(run.ok);
    QCOMPARE(messageTexts(run), QStringList());
    for (int i = 0; i < kinds.size(); ++i) {
        const SRow &row = rows[size_t(i)];
        const QByteArray tag = kinds[i].toUtf8();
        // With five steps per row, the keys result is the fourth and the state the fifth. For the
        // second row, i = 1, they are results 8 and 9.
        const QJsonObject keys = resultAt(run, i * 5 + 3);
        QVERIFY2(keys.value(QStringLiteral("handled")).toBool(), tag.constData());
        const QJsonArray documents = stateAt(run, i * 5 + 4).value(QStringLiteral("documents")).toArray();
        QVERIFY2(!documents.isEmpty(), tag.constData());
        QFile file(row.sPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == kNew, tag.constData());
        const SFileStat after = FileStat(row.sPath);
        QVERIFY2(DescribeStat(after) == DescribeStat(row.before),
                 qPrintable(kinds[i] + QStringLiteral(": ") + DescribeStat(row.before) + QStringLiteral(" became ")
                            + DescribeStat(after)));
        // Both names must show the new text. A save that put a new file in place of the old one
        // would leave the second name on the old bytes.
        if (!row.sLink.isEmpty()) {
            QFile link(row.sLink);
            QVERIFY(link.open(QIODevice::ReadOnly));
            QVERIFY2(link.readAll() == kNew, "the other name keeps the old text");
        }
        // Nothing left beside the file.
        QCOMPARE(QDir(QFileInfo(row.sPath).path()).entryList(QDir::Files | QDir::Hidden).size(),
                 row.sLink.isEmpty() ? 1 : 2);
    }
    // Also covers the copies taken for writes in place: after a completed save none may remain.
    QCOMPARE(QDir(box.userDataDir() + QStringLiteral("/SaveCopies")).entryList(QDir::Files | QDir::Hidden),
             QStringList());
    // Gives the read-only folder its write permission back, so that an ordinary user can delete
    // the temporary folder at the end.
    for (const SRow &row : rows)
        ::chmod(QFile::encodeName(QFileInfo(row.sPath).path()).constData(), 0755);
}

// An empty afterKill means the file must be neither the old nor the new text, and an empty
// afterRestart means it must stay as the kill left it. Only the halfway rows lead to a question:
// after "copied" the file still holds the old text, and after "written" all of the new text, so
// the leftover copy goes without asking.
void tst_SaveKeeps::killedSave_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QByteArray>("afterKill");
    QTest::addColumn<QByteArray>("afterRestart");
    QTest::newRow("killed after the copy") << "copied" << "" << false << kOld << kOld;
    QTest::newRow("killed halfway, Yes restores") << "half" << "Yes" << true << QByteArray() << kOld;
    QTest::newRow("killed halfway, No keeps the file") << "half" << "No" << true << QByteArray() << QByteArray();
    QTest::newRow("killed before the copy went") << "written" << "" << false << kNew << kNew;
}

// The program is held at a step of an in-place save (a second hard link makes the save
// write in place) and killed there with SIGKILL; then it starts again.
void tst_SaveKeeps::killedSave()
{
    // This local variable hides the function of the same name, hence the ::step call further down.
    QFETCH(QString, step);
    QFETCH(QString, answer);
    QFETCH(bool, offered);
    QFETCH(QByteArray, afterKill);
    QFETCH(QByteArray, afterRestart);
    SRow row;
    QVERIFY(MakeRow(QStringLiteral("hard link"), ::geteuid(), ::getegid(), 0, row));
    // MakeRow has already raised the counter, so the name is new for each data row and a marker
    // left by an earlier row cannot be taken for this one.
    const QString marker = m_dir.path() + QStringLiteral("/paused-%1").arg(m_nRows);

    AppSandbox box;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    QJsonArray steps;
    AddSave(steps, row.sPath, QStringLiteral("d"));
    QProcessEnvironment env;
    setProbeScript(env, probeScript(steps));
    // The value is the step and the marker path joined by a colon, such as half:/tmp/x/paused-2.
    // The marker file appearing is the sign that the save has reached the step.
    env.insert(QStringLiteral("TESSEL_TEST_SAVE_PAUSE"), step + QLatin1Char(':') + marker);
    QProcess program;
    box.start(program, {}, env);
    QVERIFY(program.waitForStarted(30000));
    // Also stops waiting when the program has ended, so an early exit fails on the next line and
    // not after two minutes.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) || program.state() == QProcess::NotRunning, 120000);
    QVERIFY2(QFile::exists(marker), "the save never reached the step");
    // SIGKILL cannot be caught, so the program gets no chance to finish the write or tidy up.
    QVERIFY(::kill(pid_t(program.processId()), SIGKILL) == 0);
    QVERIFY(program.waitForFinished(30000));

    const QString copies = box.userDataDir() + QStringLiteral("/SaveCopies");
    // One copy is expected at each of the three steps, including those where the file itself is
    // whole.
    QCOMPARE(QDir(copies).entryList({QStringLiteral("*.copy")}, QDir::Files).size(), 1);
    QByteArray partial;
    {
        // Read before the second start, because that start may restore the file. With the answer
        // No, these bytes are what must still be there afterwards.
        QFile file(row.sPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        partial = file.readAll();
    }
    if (afterKill.isEmpty())
        QVERIFY2(partial != kOld && partial != kNew, "the kill came when the file was whole");
    else
        QCOMPARE(partial, afterKill);

    QJsonObject more{{QStringLiteral("answerAtStart"), true}};
    // Uses the same sandbox, so the new start finds the copy left behind. The pause variable is
    // not passed on this time, so nothing holds the program.
    const SRun again = runSteps(box, {::step(QStringLiteral("state"))},
                                answer.isEmpty() ? QStringList() : QStringList{answer}, more);
    QVERIFY(again.ok);
    const QStringList messages = messageTexts(again);
    if (offered) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("Saving ") + row.sPath + QStringLiteral(" was interrupted.")),
                 qPrintable(messages[0]));
        QVERIFY(messages[0].contains(QStringLiteral("Restore the file from that copy?")));
    } else {
        QCOMPARE(messages, QStringList());
    }
    QFile file(row.sPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // For the Yes row this compares with the old text; for the No row afterRestart is empty and
    // the half-written bytes are expected.
    QCOMPARE(file.readAll(), afterRestart.isEmpty() ? partial : afterRestart);
    QFile link(row.sLink);
    QVERIFY(link.open(QIODevice::ReadOnly));
    // The second name must match too, so a restore has to write into the existing file; replacing
    // it would leave this name with the half-written bytes.
    QCOMPARE(link.readAll(), afterRestart.isEmpty() ? partial : afterRestart);
    // The copy is gone, or (No) set aside and not offered again.
    QCOMPARE(QDir(copies).entryList({QStringLiteral("*.copy")}, QDir::Files), QStringList());
    // Only the answer No leaves a .kept file, exactly one; in the other rows the copy is removed
    // altogether.
    QCOMPARE(QDir(copies).entryList({QStringLiteral("*.kept")}, QDir::Files).size(), answer == QLatin1String("No") ? 1 : 0);
    QCOMPARE(DescribeStat(FileStat(row.sPath)), DescribeStat(row.before));
}

// The test process shows no windows itself and needs no GUI application object; the editor runs as
// a separate process.
QTEST_GUILESS_MAIN(tst_SaveKeeps)
#include "tst_savekeeps.moc"
