// Replace All writes files through the program's one writer of users' files: a file
// with a second hard link keeps it (both names show the replaced text) and a file of
// another group keeps its group and mode; the bytes are what perl -pi makes of a copy.

#include "Components/FindReplComponent/Finder/Finder.h"
#include "nativedlg/FileWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TE::Find;

namespace {

// One lower-case "hit" on each of two lines, so a full replace counts 2 and the text grows by two
// bytes.
const QByteArray kText("<?php\n// hit one\necho 'hit two';\n");

QByteArray ReadBytes(const QString &path)
{
    // A failed open gives a marker text, so that it can't be mistaken for an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Opening for writing truncates the file; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A group of this process other than its own (root may use any), 0 when there is none.
gid_t OtherGroup()
{
    if (::geteuid() == 0) {
        const group *none = ::getgrnam("nogroup");
        return none ? none->gr_gid : 65534;
    }
    // The first call only asks for the number of groups, the second fills the list, which is then
    // cut to the number returned.
    std::vector<gid_t> groups(size_t(::getgroups(0, nullptr)));
    groups.resize(size_t(::getgroups(int(groups.size()), groups.data())));
    for (gid_t g : groups) {
        // The list may include the effective group, which new files usually have already; choosing
        // it would make the group check prove nothing.
        if (g != ::getegid())
            return g;
    }
    return 0;
}

} // namespace

class tst_ReplaceKeeps : public QObject
{
    Q_OBJECT

private slots:
    void replaceAllKeepsTheFile_data();
    void replaceAllKeepsTheFile();
};

void tst_ReplaceKeeps::replaceAllKeepsTheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("hard link") << "hard link";
    QTest::newRow("0640, another group") << "group";
}

void tst_ReplaceKeeps::replaceAllKeepsTheFile()
{
    QFETCH(QString, kind);
    if (QStandardPaths::findExecutable(QStringLiteral("perl")).isEmpty())
        QSKIP("perl gives the expected bytes");
    const gid_t other = OtherGroup();
    // Only the group row needs a second group; the hard link row runs without one.
    if (kind == QLatin1String("group") && other == 0)
        QSKIP("not root, and the user has no second group");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Copies, the second link and the perl file all lie outside "site", so the search doesn't meet
    // them and the final listing stays exact.
    TE::FileWrite::SetCopyFolder(tmp.path() + QStringLiteral("/copies"));
    const QString folder = tmp.path() + QStringLiteral("/site");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/f.php");
    const QString link = tmp.path() + QStringLiteral("/g.php");
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(WriteBytes(path, kText));
    if (kind == QLatin1String("hard link")) {
        QVERIFY(::link(name.constData(), QFile::encodeName(link).constData()) == 0);
    } else {
        // An owner of -1 leaves the user unchanged. Without root, a file's owner may give it only
        // to a group the process belongs to.
        QVERIFY(::chown(name.constData(), uid_t(-1), other) == 0);
        QVERIFY(::chmod(name.constData(), 0640) == 0);
    }
    // Taken after the link or the group and mode are set, so it holds a link count of 2 or the
    // mode 0640.
    struct stat before;
    QVERIFY(::stat(name.constData(), &before) == 0);

    const QString oracle = tmp.path() + QStringLiteral("/oracle.php");
    QVERIFY(WriteBytes(oracle, kText));
    QCOMPARE(QProcess::execute(QStringLiteral("perl"), {QStringLiteral("-pi"), QStringLiteral("-e"),
                                                        QStringLiteral("s/hit/HIT!/g"), oracle}),
             0);

    CFinder finder;
    finder.GetFindData().SetRequest(QStringLiteral("hit"), QStringLiteral("HIT!"), folder, QString(), FF_MATCH_CASE,
                                    FS_FOLDERS);
    // Counts replaced matches, not files: the folder holds one file with two hits.
    QCOMPARE(finder.RunReplaceAll(), 2);
    QCOMPARE(ReadBytes(path), ReadBytes(oracle));
    struct stat after;
    QVERIFY(::stat(name.constData(), &after) == 0);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    // A writer that renamed a new file over this name would leave a count of 1 here and the old
    // text under the other name.
    QCOMPARE(after.st_nlink, before.st_nlink);
    if (kind == QLatin1String("hard link"))
        QCOMPARE(ReadBytes(link), ReadBytes(oracle));
    // Hidden files are listed too, so a temporary file left beside the target fails the test, even
    // one with a leading dot.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("f.php")});
}

QTEST_GUILESS_MAIN(tst_ReplaceKeeps)
#include "tst_replacekeeps.moc"
