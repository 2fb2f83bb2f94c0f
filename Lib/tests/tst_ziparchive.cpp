/*
 * Checks unpacking, listing, path containment and folder copying against real files in a temporary
 * folder. Before each test function and each data row, init replaces the shared folder with a
 * fresh one holding an empty "out". The archive tests write a zip there with WriteZip, call the
 * function under test, and compare what is on disk through Tree and Read. Many checks are about
 * what must not appear, so the listing has to be complete.
 */
#include "Lib/ZipArchive.h"
#include "Lib/tests/ZipFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace TE::Base;

namespace {

std::wstring W(const QString &text)
{
    return text.toStdWString();
}

// Every file and folder below root, relative, sorted.
QStringList Tree(const QString &root)
{
    QStringList found;
    // Hidden and System are asked for so that a stray dot file or a dangling link left by an
    // extraction shows up in the comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare with fixed lists.
    found.sort();
    return found;
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_ZipArchive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void unpacksFilesAndFolders();
    void modesAreMasked();
    void unsafeEntryRefusesTheWholeArchive_data();
    void unsafeEntryRefusesTheWholeArchive();
    void prefixAndStrip();
    void damagedArchiveFails();
    void listsEntriesInOrder();
    void insideIsSeparatorAware_data();
    void insideIsSeparatorAware();
    void copyFolderCopiesTheTree();

private:
    // Assigning a new QTemporaryDir deletes the former one with its contents, so no row sees the
    // files of another.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString Path(const QString &name) const { return m_dir->filePath(name); }
};

void tst_ZipArchive::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(Path(QStringLiteral("out"))));
}

void tst_ZipArchive::unpacksFilesAndFolders()
{
    const QString zip = Path(QStringLiteral("a.zip"));
    // An entry gives its name, its data, whether it is a link, and its Unix mode. The icons folder
    // has no entry of its own, so the extraction must create it for a.png.
    QVERIFY(WriteZip(zip, {{QStringLiteral("MyStyle/"), {}, false, 040755},
                           {QStringLiteral("MyStyle/style.qss"), "QWidget { color: red; }"},
                           {QStringLiteral("MyStyle/icons/a.png"), "PNG"}}));
    QVERIFY(ExtractZipArchive(W(zip), W(Path(QStringLiteral("out"))), false, std::wstring()));
    QCOMPARE(Tree(Path(QStringLiteral("out"))),
             QStringList({QStringLiteral("MyStyle"), QStringLiteral("MyStyle/icons"),
                          QStringLiteral("MyStyle/icons/a.png"), QStringLiteral("MyStyle/style.qss")}));
    QCOMPARE(Read(Path(QStringLiteral("out/MyStyle/style.qss"))), QByteArray("QWidget { color: red; }"));
}

void tst_ZipArchive::modesAreMasked()
{
    const QString zip = Path(QStringLiteral("m.zip"));
    // The modes are octal with the file type included: 0104777 is a regular file with the
    // set-user-ID bit and all permissions, 040777 a folder open to everyone.
    QVERIFY(WriteZip(zip, {{QStringLiteral("d/"), {}, false, 040777},
                           {QStringLiteral("d/run.sh"), "#!/bin/sh\n", false, 0104777}}));
    // With no umask to help, the modes come from the extraction alone.
    const mode_t mask = umask(0);
    const bool extracted = ExtractZipArchive(W(zip), W(Path(QStringLiteral("out"))), false, std::wstring());
    // The umask belongs to the whole process. It is restored before the result is verified,
    // because a failing QVERIFY returns at once and would leave it at 0 for the later tests.
    umask(mask);
    QVERIFY(extracted);
    const QFile::Permissions file = QFile::permissions(Path(QStringLiteral("out/d/run.sh")));
    QCOMPARE(int(file & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::WriteGroup
                         | QFile::WriteOther)),
             0);
    QVERIFY(file & QFile::ReadOwner);
    const QFile::Permissions folder = QFile::permissions(Path(QStringLiteral("out/d")));
    QCOMPARE(int(folder & (QFile::WriteGroup | QFile::WriteOther)), 0);
    // Without the execute bit the owner could not enter the folder.
    QVERIFY(folder & QFile::ExeOwner);
}

void tst_ZipArchive::unsafeEntryRefusesTheWholeArchive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::newRow("parent") << QStringLiteral("../x.qss") << false;
    // One step up leaves MyStyle, the second leaves the target folder.
    QTest::newRow("parent deep") << QStringLiteral("MyStyle/../../x.qss") << false;
    QTest::newRow("backslash parent") << QStringLiteral("MyStyle\\..\\..\\x.qss") << false;
    QTest::newRow("absolute") << QStringLiteral("/tmp/x.qss") << false;
    QTest::newRow("drive") << QStringLiteral("C:/x.qss") << false;
    QTest::newRow("link") << QStringLiteral("MyStyle/link.qss") << true;
}

void tst_ZipArchive::unsafeEntryRefusesTheWholeArchive()
{
    QFETCH(QString, name);
    QFETCH(bool, link);
    const QString zip = Path(QStringLiteral("bad.zip"));
    // A sound entry first: it must not be written either.
    QVERIFY(WriteZip(zip, {{QStringLiteral("MyStyle/style.qss"), "ok"},
                           {name, link ? QByteArray("/etc/passwd") : QByteArray("evil"), link}}));
    // The target lies one level below "out", so an entry that climbs one level would land in
    // "out". The tree comparison below would then list it beside "inner", as it would list the
    // sound first entry.
    const QString out = Path(QStringLiteral("out/inner"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(!ExtractZipArchive(W(zip), W(out), false, std::wstring()));
    QCOMPARE(Tree(Path(QStringLiteral("out"))), QStringList{QStringLiteral("inner")});
    QVERIFY(!QFile::exists(Path(QStringLiteral("x.qss"))));
    // The file in /tmp counts only for the row with that absolute name, so an unrelated file there
    // cannot fail the others.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/x.qss")) || name != QStringLiteral("/tmp/x.qss"));
}

void tst_ZipArchive::prefixAndStrip()
{
    const QString zip = Path(QStringLiteral("p.zip"));
    QVERIFY(WriteZip(zip, {{QStringLiteral("Top/A/one.txt"), "1"},
                           {QStringLiteral("Top/B/two.txt"), "2"},
                           {QStringLiteral("Other/A/three.txt"), "3"}}));
    // With the flag set, the first folder is dropped before the prefix is matched and removed:
    // Top/A/one.txt becomes A/one.txt and then one.txt, while B/two.txt does not match.
    QVERIFY(ExtractZipArchive(W(zip), W(Path(QStringLiteral("out"))), true, L"A/"));
    QCOMPARE(Tree(Path(QStringLiteral("out"))),
             QStringList({QStringLiteral("one.txt"), QStringLiteral("three.txt")}));
    // Without the flag the prefix is matched against the full name. The folder out2 does not exist
    // yet, so the extraction has to make it.
    QVERIFY(ExtractZipArchive(W(zip), W(Path(QStringLiteral("out2"))), false, L"Top/B/"));
    QCOMPARE(Tree(Path(QStringLiteral("out2"))), QStringList{QStringLiteral("two.txt")});
}

void tst_ZipArchive::damagedArchiveFails()
{
    const QString zip = Path(QStringLiteral("d.zip"));
    QVERIFY(WriteZip(zip, {{QStringLiteral("S/style.qss"), QByteArray(5000, 'a') + "tail"}}));
    // In a zip the entry's name stands between its local header and its data, so the place of the
    // data depends on the length of the name.
    QVERIFY(SpoilZipData(zip, QStringLiteral("S/style.qss").size()));
    QVERIFY(!ExtractZipArchive(W(zip), W(Path(QStringLiteral("out"))), false, std::wstring()));
    // A failed entry must not leave a partly written file behind.
    QVERIFY(!QFile::exists(Path(QStringLiteral("out/S/style.qss"))));

    QFile junk(Path(QStringLiteral("junk.zip")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip at all");
    junk.close();
    QVERIFY(!ExtractZipArchive(W(junk.fileName()), W(Path(QStringLiteral("out"))), false, std::wstring()));
    QVERIFY(ListZipEntries(W(junk.fileName())).isEmpty());
}

void tst_ZipArchive::listsEntriesInOrder()
{
    const QString zip = Path(QStringLiteral("l.zip"));
    QVERIFY(WriteZip(zip, {{QStringLiteral("b/"), {}, false, 040755},
                           {QStringLiteral("b/z.txt"), "z"},
                           {QStringLiteral("a.txt"), "a"}}));
    // The names come in archive order, not sorted, and a folder keeps its closing slash.
    QCOMPARE(ListZipEntries(W(zip)),
             QStringList({QStringLiteral("b/"), QStringLiteral("b/z.txt"), QStringLiteral("a.txt")}));
}

void tst_ZipArchive::insideIsSeparatorAware_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    QTest::newRow("child") << "/a/proj" << "/a/proj/x" << true;
    QTest::newRow("same") << "/a/proj/" << "/a/proj" << true;
    // As plain text /a/proj2/x starts with /a/proj, so a bare prefix comparison would wrongly
    // accept it.
    QTest::newRow("sibling prefix") << "/a/proj" << "/a/proj2/x" << false;
    // The path has to be resolved before the comparison: it means /a/x.
    QTest::newRow("dot dot") << "/a/proj" << "/a/proj/../x" << false;
}

void tst_ZipArchive::insideIsSeparatorAware()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QFETCH(bool, inside);
    QCOMPARE(IsPathInside(folder, path), inside);
}

void tst_ZipArchive::copyFolderCopiesTheTree()
{
    const QString source = Path(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/icons")));
    // The unnamed QFile is destroyed at the end of the statement, which closes it and leaves an
    // empty file; the test compares names, not contents.
    QFile(source + QStringLiteral("/style.qss")).open(QIODevice::WriteOnly);
    QFile(source + QStringLiteral("/icons/a.png")).open(QIODevice::WriteOnly);
    QVERIFY(CopyFolder(source, Path(QStringLiteral("copy"))));
    QCOMPARE(Tree(Path(QStringLiteral("copy"))),
             QStringList({QStringLiteral("icons"), QStringLiteral("icons/a.png"), QStringLiteral("style.qss")}));
    QVERIFY(MakePath(W(Path(QStringLiteral("x/y/z")))));
    QVERIFY(FolderExists(W(Path(QStringLiteral("x/y/z")))));
    QVERIFY(!MakePath(std::wstring()));
}

QTEST_GUILESS_MAIN(tst_ZipArchive)
#include "tst_ziparchive.moc"
