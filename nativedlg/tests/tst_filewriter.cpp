// The writer of users' files: which way it takes for each kind of file (a new file
// renamed over it, or the file written in place with a copy of its old bytes kept), as
// root and as a normal user in a second group; that owner, group, mode and links stay;
// the bytes that arrive; and what a writer killed at each step of an in-place write
// leaves for the next start.

#include "nativedlg/FileWriter.h"
#include "nativedlg/TextFile.h"
#include "nativedlg/tests/TestUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using TE::FileWrite::EWay;
using TE::FileWrite::SInterruptedSave;

// QFETCH and addColumn carry the enums through QVariant, which needs them known as metatypes. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TE::FileWrite::EWay)
Q_DECLARE_METATYPE(TE::FileWrite::SInterruptedSave::EState)

namespace {

// The old text is longer than the new one, so an in-place write that did not cut the file would
// leave a tail behind and fail the byte comparison.
const QByteArray kOld("<?php\necho 'the old text of the file';\n// and a longer tail that the new text does not reach\n");
const QByteArray kNew("<?php\nprint 'new';\n");

QByteArray ReadAll(const QString &path)
{
    // A file that cannot be opened gives a marker text instead of an empty array, so it can never
    // pass for a file that is rightly empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

gid_t NoGroupGid()
{
    const group *none = ::getgrnam("nogroup");
    return none ? none->gr_gid : 65534;
}

// What a writer run as somebody else reported.
struct SOutcome
{
    // Stays false when the pipe, the fork, the change of user or the report fails. A test checks
    // it first, to tell a broken set-up from a write that was refused.
    bool bRan = false;
    bool bOk = false;
    EWay nWay = EWay::Failed;
    QString sError;
};

// Runs WriteUserFile in a child process with the user's ids and groups (uid 0: as
// root), its copies kept in copyFolder.
SOutcome WriteAs(uid_t uid, gid_t gid, const std::vector<gid_t> &groups, const QString &path,
                 const QByteArray &bytes, const QString &copyFolder)
{
    SOutcome outcome;
    int channel[2];
    if (::pipe(channel) != 0)
        return outcome;
    // The ids are given up in a child because setuid as root cannot be undone; the parent stays
    // root for the next rows and for removing the test user.
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return outcome;
    }
    // The child leaves by _exit on every path. Returning would let it run the remaining tests a
    // second time, and exit would run handlers inherited from the parent.
    if (child == 0) {
        ::close(channel[0]);
        // The order matters: setgroups and setgid need root's rights, so setuid comes last. For
        // uid 0 nothing is changed and the groups argument is ignored.
        if (uid != 0
            && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        TE::FileWrite::SetCopyFolder(copyFolder);
        const TE::FileWrite::SResult result = TE::FileWrite::WriteUserFile(path, bytes);
        // The report is the ok flag, the way as a number and the error text, parted by single
        // spaces. The error comes last because it may hold spaces itself.
        const QByteArray report = QByteArray::number(int(result.bOk)) + ' ' + QByteArray::number(int(result.nWay))
                                  + ' ' + result.sError.toUtf8();
        if (::write(channel[1], report.constData(), size_t(report.size())) != report.size())
            ::_exit(4);
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent has closed its own write end, otherwise read would never see the end of the data.
    // Reading comes before waitpid, so a report larger than the pipe's buffer cannot leave both
    // sides waiting for each other.
    QByteArray report;
    char block[512];
    ssize_t got;
    while ((got = ::read(channel[0], block, sizeof block)) > 0)
        report.append(block, int(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit codes 3 (ids not changed) and 4 (report not written) end here, as does death by a
    // signal, with bRan still false.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return outcome;
    const QList<QByteArray> parts = report.split(' ');
    outcome.bRan = parts.size() >= 2;
    outcome.bOk = parts.value(0) == "1";
    outcome.nWay = EWay(parts.value(1).toInt());
    // Cut out by offset, not taken from parts, which splits the error at its spaces too. If the
    // way's number were 3, "0 3 Permission denied" would start its error at 1 + 1 + 2 = 4.
    outcome.sError = QString::fromUtf8(report.mid(parts.value(0).size() + parts.value(1).size() + 2));
    return outcome;
}

} // namespace

// Each test builds its files in fresh folders below m_dir and hands them to WriteUserFile,
// directly or through a child process. A hard link is the usual means to force the in-place way,
// since it works without root. The copy folder set by one test stays in force in this process
// until another test sets it.
class tst_filewriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wayAndAttributes_data();
    void wayAndAttributes();
    void roundTrip_data();
    void roundTrip();
    void symbolicLinkStaysALink();
    void longNameIsWritten();
    void killedWriterLeaves_data();
    void killedWriterLeaves();
    void textWriterKeepsTheGroup();
    void copyFolderRefusedMeansNoWrite();

private:
    QString NewFolder(const QString &name);

    // Members go in reverse order, so the test user is removed before the folder that held its
    // files.
    QTemporaryDir m_dir;
    std::unique_ptr<CTestUser> m_user;
    int m_nFolders = 0;
};

void tst_filewriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Other users reach the files below it.
    QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
    // Made here and not in a constructor, so that a failure of groupadd or useradd is reported as
    // a failed test with its output. Without root the object stays empty and the tests use the
    // current user.
    m_user = std::make_unique<CTestUser>();
    if (::geteuid() == 0)
        QVERIFY2(m_user->IsMade(), qPrintable(m_user->Error()));
}

QString tst_filewriter::NewFolder(const QString &name)
{
    // The counter keeps folders apart that are asked for under the same name: a first row of kind
    // "new" gets "1-new" and "2-copies", and the next row's copies land in another folder.
    const QString folder = m_dir.path() + QStringLiteral("/%1-%2").arg(++m_nFolders).arg(name);
    // mkpath obeys the umask, so the mode is set explicitly afterwards; the test user must be able
    // to enter the folder.
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    return folder;
}

void tst_filewriter::wayAndAttributes_data()
{
    // The string in "kind" selects the set-up in wayAndAttributes, partly by its beginning:
    // "read-only" and "other owner" are matched as prefixes there. A new kind must be checked
    // against those.
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<EWay>("way");
    // As a normal user in a second group.
    QTest::newRow("user: new file") << false << "new" << EWay::Atomic;
    QTest::newRow("user: own file 0640") << false << "own" << EWay::Atomic;
    // An owner may give a file to any group it belongs to, so the replacement can get the same
    // group and renaming loses nothing.
    QTest::newRow("user: 0640, second group") << false << "second group" << EWay::Atomic;
    // The file can be written through its group, but a normal user cannot give a new file to
    // another owner; renaming would change the owner.
    QTest::newRow("user: another owner, writable") << false << "other owner" << EWay::InPlace;
    // The user owns this file but may not hand a new one to a group it is not in, so only writing
    // in place keeps the group.
    QTest::newRow("user: group the user is not in") << false << "foreign group" << EWay::InPlace;
    // A rename would move just one name to the new file and leave the other name with the old
    // bytes.
    QTest::newRow("user: hard link") << false << "hard link" << EWay::InPlace;
    // No new name can be made in the folder, while the file itself is still writable.
    QTest::newRow("user: read-only folder") << false << "read-only folder" << EWay::InPlace;
    QTest::newRow("user: read-only file, read-only folder") << false << "read-only both" << EWay::Failed;
    QTest::newRow("user: another owner, not writable") << false << "other owner, read-only" << EWay::Failed;
    // Equal bytes are noticed before a way is chosen; by its link alone this file would be written
    // in place.
    QTest::newRow("user: same bytes, hard link") << false << "same bytes" << EWay::Unchanged;
    // As root, who may give a new file any owner.
    QTest::newRow("root: new file") << true << "new" << EWay::Atomic;
    QTest::newRow("root: another owner, 0444") << true << "0444" << EWay::Atomic;
    QTest::newRow("root: 0640, second group") << true << "second group" << EWay::Atomic;
    QTest::newRow("root: another owner, writable") << true << "other owner" << EWay::Atomic;
    // Root's rights do not help here: a rename would split the two names for root as well.
    QTest::newRow("root: hard link") << true << "hard link" << EWay::InPlace;
    // Root is not held back by the folder's mode 0555, so the rename works where the normal user
    // has to write in place.
    QTest::newRow("root: read-only folder") << true << "read-only folder" << EWay::Atomic;
}

// Sets up one file of the given kind, notes its attributes, lets the actor write it and compares
// way, bytes, attributes and leftovers. The set-up runs as the test's own user; with root, the
// write runs in a child.
void tst_filewriter::wayAndAttributes()
{
    QFETCH(bool, asRoot);
    QFETCH(QString, kind);
    QFETCH(EWay, way);
    const bool root = ::geteuid() == 0;
    if (asRoot && !root)
        QSKIP("runs as root only");
    // The actor: root, the throw-away user, or (not root) the user running the test.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    // 0 stands for "no second group found" in the branch for a normal user below.
    gid_t second = 0;
    std::vector<gid_t> groups;
    if (!asRoot && root) {
        uid = m_user->Uid();
        gid = m_user->Gid();
        second = m_user->SecondGid();
        groups = {gid, second};
    } else if (asRoot) {
        second = m_user ? m_user->SecondGid() : NoGroupGid();
    } else {
        // The first call asks only for the number of groups, the second fills the list. Of the
        // groups that differ from the effective one, the last is taken.
        std::vector<gid_t> own(size_t(::getgroups(0, nullptr)));
        own.resize(size_t(::getgroups(int(own.size()), own.data())));
        for (gid_t g : own) {
            if (g != gid)
                second = g;
        }
        if ((kind == QLatin1String("second group") || kind == QLatin1String("other owner")) && second == 0)
            QSKIP("not root, and the user has no second group");
        if (kind.startsWith(QLatin1String("other owner")))
            QSKIP("not root: no file of another owner can be made");
        if (kind == QLatin1String("foreign group"))
            QSKIP("not root: no file of a group the user is not in can be made");
    }

    const QString folder = NewFolder(kind);
    const QString copies = NewFolder(QStringLiteral("copies"));
    const QString path = folder + QStringLiteral("/f.php");
    const QString link = folder + QStringLiteral("/g.php");
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray name = QFile::encodeName(path);
    // The actor must be able to create files in both folders. Without root the folders already
    // belong to it, so a refused chown is accepted there, here and below.
    QVERIFY(::chown(copies.toLocal8Bit().constData(), uid, gid) == 0 || !root);
    QVERIFY(::chown(folderName.constData(), uid, gid) == 0 || !root);
    if (kind != QLatin1String("new"))
        QVERIFY(WriteRaw(path, kOld));
    uid_t owner = uid;
    gid_t fileGroup = gid;
    mode_t mode = 0644;
    if (kind == QLatin1String("own")) {
        mode = 0640;
    } else if (kind == QLatin1String("second group")) {
        fileGroup = second;
        mode = 0640;
    } else if (kind == QLatin1String("other owner")) {
        // Mode 0664 with the second group lets the user write through the group though the owner
        // is somebody else.
        owner = NobodyUid();
        fileGroup = second;
        mode = 0664;
    } else if (kind == QLatin1String("other owner, read-only")) {
        // The mode stays 0644 and the group is foreign, so the user counts as "others" and may
        // only read.
        owner = NobodyUid();
        fileGroup = NoGroupGid();
    } else if (kind == QLatin1String("foreign group")) {
        fileGroup = NoGroupGid();
        mode = 0664;
    } else if (kind == QLatin1String("0444")) {
        owner = NobodyUid();
        fileGroup = second;
        mode = 0444;
    } else if (kind == QLatin1String("read-only both")) {
        mode = 0444;
    }
    if (kind != QLatin1String("new")) {
        QVERIFY(::chown(name.constData(), owner, fileGroup) == 0 || !root);
        QVERIFY(::chmod(name.constData(), mode) == 0);
    }
    if (kind == QLatin1String("hard link") || kind == QLatin1String("same bytes"))
        QVERIFY(::link(name.constData(), QFile::encodeName(link).constData()) == 0);
    // Comes after the file and its link are made, since a normal user could add no name
    // afterwards. The mode is put back right after the write, before the checks.
    if (kind.startsWith(QLatin1String("read-only")))
        QVERIFY(::chmod(folderName.constData(), 0555) == 0);
    // Taken once the whole set-up is done. For kind "new" the file does not exist and every field
    // keeps its default, with a link count of 0.
    const SFileStat before = FileStat(path);
    const QByteArray bytes = kind == QLatin1String("same bytes") ? kOld : kNew;

    SOutcome outcome;
    // With root, even root's own rows go through the child, so both actors take the same path.
    // Without root there is no id to change and the write runs in this process.
    if (root) {
        outcome = WriteAs(asRoot ? 0 : uid, gid, groups, path, bytes, copies);
    } else {
        TE::FileWrite::SetCopyFolder(copies);
        const TE::FileWrite::SResult result = TE::FileWrite::WriteUserFile(path, bytes);
        outcome = {true, result.bOk, result.nWay, result.sError};
    }
    ::chmod(folderName.constData(), 0755);
    QVERIFY(outcome.bRan);
    QCOMPARE(outcome.nWay, way);
    // An unchanged file counts as success too; only Failed comes with a false flag.
    QCOMPARE(outcome.bOk, way != EWay::Failed);
    const SFileStat after = FileStat(path);
    if (way == EWay::Failed) {
        QCOMPARE(outcome.sError, QStringLiteral("Permission denied"));
        QCOMPARE(ReadAll(path), kOld);
    } else {
        QCOMPARE(ReadAll(path), bytes);
    }
    if (kind == QLatin1String("new")) {
        // The mask can be read only by setting one, so it is set to 0 and put back at once. With a
        // mask of 022 a new file must get 0666 & ~022 = 0644; the child inherits the same mask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(after.nUid, uid);
        QCOMPARE(after.nMode, mode_t(0666 & ~mask));
    } else {
        QCOMPARE(after.nUid, before.nUid);
        QCOMPARE(after.nGid, before.nGid);
        // Compared as octal text so that a failure shows "640" and not the decimal 416.
        QCOMPARE(QString::number(after.nMode, 8), QString::number(before.nMode, 8));
        QCOMPARE(after.nLinks, before.nLinks);
    }
    // The same inode shows that the file itself was written or left alone, not replaced. The
    // atomic way is left out, since a rename brings in another inode.
    if (way == EWay::InPlace || way == EWay::Unchanged || way == EWay::Failed)
        QCOMPARE(after.nInode, before.nInode);
    if (kind == QLatin1String("hard link") || kind == QLatin1String("same bytes"))
        QCOMPARE(ReadAll(link), bytes);
    // Nothing left behind: no copy, no temporary file.
    QCOMPARE(QDir(copies).entryList(QDir::Files | QDir::Hidden), QStringList());
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Hidden files are listed too, so a leftover under a dotted name would be counted. A new file
    // gives 1, a file with a second link 2 (f.php and g.php), any other 1.
    QCOMPARE(names.size(), kind == QLatin1String("new") ? 1 : before.nLinks == 2 ? 2 : 1);
}

void tst_filewriter::roundTrip_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("bytes");
    // 3145745 bytes, a size that is no multiple of a usual block, with a NUL, CR and LF at offset
    // 1000. The replacement has the same length, so the size stays.
    const QByteArray big = QByteArray(3 * 1024 * 1024 + 17, 'x').replace(1000, 3, QByteArray("\0\r\n", 3));
    // Texts with NULs are given with their length, because QByteArray would otherwise stop at the
    // first NUL: "a\0b\0\0c" is 6 bytes.
    const QList<QPair<const char *, QByteArray>> texts = {
        {"empty", QByteArray()},
        {"one byte", QByteArray("x")},
        {"NULs", QByteArray("a\0b\0\0c", 6)},
        {"CR LF, CR and LF", QByteArray("one\r\ntwo\rthree\nfour")},
        {"UTF-16LE with mark", QByteArray("\xFF\xFEh\0i\0\n\0", 8)},
        {"3 MB", big},
    };
    for (bool inPlace : {false, true}) {
        for (const auto &text : texts) {
            const QByteArray tag = QByteArray(inPlace ? "in place: " : "atomic: ") + text.first;
            // The old file has 5000 bytes more than the new text, which must all be cut off. In
            // the row below it is a single "o", which differs from every text here, so Unchanged
            // never comes up.
            QTest::newRow(tag + ", shorter than before") << inPlace << (text.second + QByteArray(5000, 'o')) << text.second;
            QTest::newRow(tag + ", longer than before") << inPlace << QByteArray("o") << text.second;
        }
    }
}

void tst_filewriter::roundTrip()
{
    QFETCH(bool, inPlace);
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, bytes);
    const QString folder = NewFolder(QStringLiteral("round"));
    const QString path = folder + QStringLiteral("/f.txt");
    QVERIFY(WriteRaw(path, old));
    // The second name is what makes the writer choose the in-place way; without it the same file
    // is replaced.
    if (inPlace)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + QStringLiteral(".2")).constData()) == 0);
    TE::FileWrite::SetCopyFolder(NewFolder(QStringLiteral("copies")));
    const TE::FileWrite::SResult result = TE::FileWrite::WriteUserFile(path, bytes);
    QVERIFY2(result.bOk, qPrintable(result.sError));
    QCOMPARE(result.nWay, inPlace ? EWay::InPlace : EWay::Atomic);
    QVERIFY(ReadAll(path) == bytes);
    QCOMPARE(FileStat(path).nLinks, nlink_t(inPlace ? 2 : 1));
}

void tst_filewriter::symbolicLinkStaysALink()
{
    const QString folder = NewFolder(QStringLiteral("symlink"));
    const QString file = folder + QStringLiteral("/real.php");
    const QString link = folder + QStringLiteral("/link.php");
    QVERIFY(WriteRaw(file, kOld));
    QVERIFY(QFile::link(file, link));
    // The write is given the link's name, yet the bytes must arrive in the file it points to.
    // Renaming a new file over the given name would turn the link into a plain file and leave
    // real.php old.
    const TE::FileWrite::SResult result = TE::FileWrite::WriteUserFile(link, kNew);
    QVERIFY(result.bOk);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(file), kNew);
}

// The new file's name must fit beside a name of 250 bytes.
void tst_filewriter::longNameIsWritten()
{
    // Linux file systems commonly allow 255 bytes for a name, so just 5 are left. A temporary name
    // made by adding a longer ending to this one would be refused.
    const QString path = NewFolder(QStringLiteral("long")) + QLatin1Char('/') + QString(250, QLatin1Char('n'));
    QVERIFY(WriteRaw(path, kOld));
    const TE::FileWrite::SResult result = TE::FileWrite::WriteUserFile(path, kNew);
    QVERIFY2(result.bOk, qPrintable(result.sError));
    QCOMPARE(result.nWay, EWay::Atomic);
    QCOMPARE(ReadAll(path), kNew);
}

void tst_filewriter::killedWriterLeaves_data()
{
    // Each step leaves another content beside the copy: all old bytes, a mixture, or all new
    // bytes. The state tells which of these the search must report.
    QTest::addColumn<QString>("step");
    QTest::addColumn<SInterruptedSave::EState>("state");
    QTest::newRow("killed after the copy") << "copied" << SInterruptedSave::HoldsOld;
    QTest::newRow("killed halfway through the new bytes") << "half" << SInterruptedSave::HoldsOther;
    QTest::newRow("killed before the copy was removed") << "written" << SInterruptedSave::HoldsNew;
}

// A writer held at a step of an in-place write and killed there: the copy is found, it
// knows what the file holds, and restoring gives the old bytes back.
void tst_filewriter::killedWriterLeaves()
{
    QFETCH(QString, step);
    QFETCH(SInterruptedSave::EState, state);
    const QString folder = NewFolder(QStringLiteral("killed"));
    const QString copies = NewFolder(QStringLiteral("copies"));
    const QString path = folder + QStringLiteral("/f.php");
    const QString marker = folder + QStringLiteral("/paused");
    QVERIFY(WriteRaw(path, kOld));
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(folder + QStringLiteral("/g.php")).constData()) == 0);
    // Set before the fork, so that the writer and the later search in the parent use the same
    // folder.
    TE::FileWrite::SetCopyFolder(copies);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The pause is set only in the child's environment, as the step, a colon and the marker's
    // path, for example "half:" and then ".../paused". Later writes in the parent are not held up.
    if (child == 0) {
        ::setenv("TESSEL_TEST_SAVE_PAUSE", (step + QLatin1Char(':') + marker).toLocal8Bit().constData(), 1);
        TE::FileWrite::WriteUserFile(path, kNew);
        ::_exit(0);
    }
    // Until the writer holds at the step, or ends without reaching it.
    int status = 0;
    // waitpid with WNOHANG gives 0 while the child runs, so this becomes the child's id only once
    // it has ended.
    pid_t ended = 0;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) || (ended = ::waitpid(child, &status, WNOHANG)) == child, 30000);
    // Must come before the kill: a child that has ended is already reaped, and its id could belong
    // to another process.
    QVERIFY2(ended != child, "the writer never reached the step");
    QVERIFY(::kill(child, SIGKILL) == 0);
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Death by the signal proves that the writer was still held and did not finish its clean-up.
    QVERIFY(WIFSIGNALED(status));
    if (step == QLatin1String("half")) {
        const QByteArray now = ReadAll(path);
        QVERIFY(now != kOld && now != kNew);
    }

    // The parent never wrote this file itself, so what it finds can come only from what the killed
    // child left on disk.
    const std::vector<SInterruptedSave> found = TE::FileWrite::FindInterruptedSaves();
    QCOMPARE(int(found.size()), 1);
    QCOMPARE(found[0].sTarget, path);
    QCOMPARE(found[0].nState, state);
    QString error;
    QVERIFY2(TE::FileWrite::RestoreInterruptedSave(found[0], &error), qPrintable(error));
    QCOMPARE(ReadAll(path), kOld);
    // The second name has the old bytes as well, so the restore wrote into the file and did not
    // replace it. Afterwards the copy is gone and a further search finds nothing.
    QCOMPARE(ReadAll(folder + QStringLiteral("/g.php")), kOld);
    QCOMPARE(QDir(copies).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(TE::FileWrite::FindInterruptedSaves().empty());
}

// The text writer goes through the same writer: a file of the second group keeps it.
void tst_filewriter::textWriterKeepsTheGroup()
{
    const QString folder = NewFolder(QStringLiteral("text"));
    const QString path = folder + QStringLiteral("/f.txt");
    const QString link = folder + QStringLiteral("/g.txt");
    QVERIFY(WriteRaw(path, kOld));
    // The second link is the trait to be kept: the text must show under g.txt and the count must
    // stay 2, which a rename over f.txt would break.
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
    TE::FileWrite::SetCopyFolder(NewFolder(QStringLiteral("copies")));
    CTextFileWrite file(path, CTextFileBase::Utf8);
    QVERIFY(file.IsOpen());
    QVERIFY(file.Write(L"written by the text writer"));
    QVERIFY(file.Close());
    // The comparison is exact: the 26 characters are one byte each in UTF-8, and no byte order
    // mark may stand in front.
    QCOMPARE(ReadAll(link), QByteArray("written by the text writer"));
    QCOMPARE(FileStat(path).nLinks, nlink_t(2));
}

// Without a place for the copy, nothing is written in place.
void tst_filewriter::copyFolderRefusedMeansNoWrite()
{
    const QString folder = NewFolder(QStringLiteral("nocopy"));
    const QString path = folder + QStringLiteral("/f.php");
    QVERIFY(WriteRaw(path, kOld));
    // The link rules out a rename, so the writer needs its copy before it may touch the file.
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(folder + QStringLiteral("/g.php")).constData()) == 0);
    // A plain file where the copy folder should be.
    const QString blocker = folder + QStringLiteral("/copies");
    QVERIFY(WriteRaw(blocker, "x"));
    // A folder cannot be made below a plain file, not even by root, whom a read-only mode would
    // not stop.
    TE::FileWrite::SetCopyFolder(blocker + QStringLiteral("/inside"));
    const TE::FileWrite::SResult result = TE::FileWrite::WriteUserFile(path, kNew);
    QVERIFY(!result.bOk);
    // The message must name the path that was in the way, not only say that the write failed.
    QVERIFY2(result.sError.contains(blocker), qPrintable(result.sError));
    QCOMPARE(ReadAll(path), kOld);
}

QTEST_GUILESS_MAIN(tst_filewriter)
#include "tst_filewriter.moc"
