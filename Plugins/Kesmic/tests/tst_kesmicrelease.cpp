// The release of a Kesmic site read from the files of its folder, one table of sites.

#include "Plugins/Kesmic/Components/KesmicRelease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace TE::Kesmic;

using FileMap = QMap<QString, QByteArray>;
// Lets QtTest keep the map in a QVariant for addColumn and QFETCH. The alias is needed because the
// macro would take the comma in QMap<QString, QByteArray> as a separator between two arguments.
Q_DECLARE_METATYPE(FileMap)

class tst_kesmicrelease : public QObject
{
    Q_OBJECT

private slots:
    void detects_data();
    void detects();
    void keptUntilTheNextDetection();
};

// Each row maps relative paths to file contents. An empty expected text means that no release is
// found.
void tst_kesmicrelease::detects_data()
{
    QTest::addColumn<FileMap>("files");
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<QString>("expected");

    // Its 2.5.28 appears in no other file, so a result shows whether the manifest or a version
    // file was used.
    const QByteArray manifest = "<?xml version=\"1.0\"?>\n<install>\n  <version>2.5.28</version>\n</install>\n";
    QTest::newRow("single quotes") << FileMap{{"libraries/kesmic/version.php", "<?php\nclass V {\n  public $RELEASE = '3.9';\n}\n"}}
                                   << false << "3.9";
    QTest::newRow("double quotes") << FileMap{{"libraries/kesmic/version.php", "<?php\n\t$RELEASE=\"3.10\";\n"}} << true
                                   << "3.10";
    QTest::newRow("first matching line") << FileMap{{"libraries/kesmic/version.php", "$RELEASE = '3.1';\n$RELEASE = '3.2';\n"}}
                                         << false << "3.1";
    // A libraries/kesmic/version.php that is present settles the matter even without a $RELEASE
    // line: the result is empty, not 2.5.28.
    QTest::newRow("no match, manifest not read")
        << FileMap{{"libraries/kesmic/version.php", "<?php\n$DEV_LEVEL = '1';\n"}, {"kesmic.xml", manifest}} << false << "";
    QTest::newRow("manifest alone") << FileMap{{"kesmic.xml", manifest}} << false << "2.5.28";
    QTest::newRow("manifest, trailing slash") << FileMap{{"kesmic.xml", manifest}} << true << "2.5.28";
    // Major version 4 gives an empty release although a manifest lies beside it. With 5, in the
    // next row, the manifest is read after all.
    QTest::newRow("4.x site") << FileMap{{"libraries/src/Version.php", "<?php\nconst MAJOR_VERSION = 4;\n"}, {"kesmic.xml", manifest}}
                              << false << "";
    QTest::newRow("other Version.php, manifest read")
        << FileMap{{"libraries/src/Version.php", "<?php\nconst MAJOR_VERSION = 5;\n"}, {"kesmic.xml", manifest}} << false << "2.5.28";
    // The bytes c3 a9 are one letter in UTF-8, so a byte-by-byte conversion would give two wrong
    // characters and fail.
    QTest::newRow("UTF-8 release") << FileMap{{"libraries/kesmic/version.php", "$RELEASE = '3.9 \xc3\xa9t\xc3\xa9';\n"}} << false
                                   << QString::fromUtf8("3.9 \xc3\xa9t\xc3\xa9");
    QTest::newRow("nothing") << FileMap{{"index.php", "<?php\n"}} << false << "";
}

void tst_kesmicrelease::detects()
{
    QFETCH(FileMap, files);
    QFETCH(bool, trailingSlash);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = dir.filePath(it.key());
        // QFile does not create missing folders, so the parent folder has to exist before open.
        // The file is closed at the end of each turn, which puts its bytes on disk before the
        // detection reads them.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
    const QString folder = dir.path() + (trailingSlash ? QStringLiteral("/") : QString());
    QCOMPARE(QString::fromStdWString(DetectKesmicRelease(folder.toStdWString())), expected);
    // The getter takes no folder: it returns what the last detection found, so it has to come
    // after the call above.
    QCOMPARE(QString::fromStdWString(GetDetectedKesmicRelease()), expected);
}

void tst_kesmicrelease::keptUntilTheNextDetection()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("libraries/kesmic"))));
    QFile file(dir.filePath(QStringLiteral("libraries/kesmic/version.php")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("$RELEASE = '3.8';\n");
    // The file object lives on to the end of the test, so without this close the buffered line
    // might not be on disk when the detection reads it.
    file.close();
    DetectKesmicRelease(dir.path().toStdWString());
    QCOMPARE(GetDetectedKesmicRelease(), std::wstring(L"3.8"));
    QTemporaryDir empty;
    // A detection that finds nothing also replaces the kept value, so 3.8 from the earlier site
    // does not linger.
    QCOMPARE(DetectKesmicRelease(empty.path().toStdWString()), std::wstring());
    QCOMPARE(GetDetectedKesmicRelease(), std::wstring());
}

QTEST_GUILESS_MAIN(tst_kesmicrelease)
#include "tst_kesmicrelease.moc"
