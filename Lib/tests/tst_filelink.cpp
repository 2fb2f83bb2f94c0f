/*
 * Checks how CFileLink splits the text of a link into a path, an anchor and a URL flag, and how
 * ResolveFilePath finds a file from a link text and a base file. A temporary site folder is filled
 * once in initTestCase and only read after that, so the tests do not depend on each other's order.
 * Expected paths are written with a placeholder for that folder, and the test bodies replace it
 * with the canonical path before they compare.
 */
#include "Lib/Exceptions.h"
#include "Lib/FileLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFileLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void links_data();
    void links();
    void malformedEscapeThrows_data();
    void malformedEscapeThrows();
    void extension_data();
    void extension();
    void resolveFilePath_data();
    void resolveFilePath();

private:
    QString Site(const QString &name) const { return m_dir.path() + "/site/" + name; }
    void Touch(const QString &name)
    {
        // A failed QVERIFY returns from this helper alone, so initTestCase goes on to the next
        // file; the failure still counts against it, and QtTest then runs none of the test
        // functions.
        QFile file(Site(name));
        // Opening a file for writing does not create its folders, so site/img has to be made
        // before img/a.png.
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
};

void TestFileLink::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Touch("index.html");
    Touch("img/a.png");
    Touch("a.html");
    Touch("logo.png");
    Touch(QString::fromUtf8("\xC3\xA9.png"));
    // Target of the "%41.css" rows: 0x41 is the letter A, so this file is found only when the
    // escape is decoded.
    Touch("A.css");
}

void TestFileLink::links_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");   // "<site>" stands for the site folder
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("isUrl");

    QTest::newRow("dot slash, file there") << "./img/a.png" << 4 << "<site>/img/a.png" << "" << 0;
    QTest::newRow("dot backslash") << ".\\img/a.png" << 4 << "<site>/img/a.png" << "" << 0;
    // A missing file gives an empty path here, not the text that was passed in.
    QTest::newRow("dot slash, no file") << "./img/b.png" << 4 << "" << "" << 0;
    QTest::newRow("anchor") << "a.html#top" << 4 << "<site>/a.html" << "top" << 0;
    QTest::newRow("mailto") << "mailto:me@example.org" << 4 << "mailto:me@example.org" << ""
                            << 1;
    QTest::newRow("http") << "http://example.org/a.png" << 4 << "http://example.org/a.png"
                          << "" << 1;
    QTest::newRow("https") << "https://example.org/a.png" << 4 << "https://example.org/a.png"
                           << "" << 1;
    QTest::newRow("skype") << "skype:someone" << 4 << "skype:someone" << "" << 1;
    // Decodes to " logo.png"; the space has to be dropped after decoding for logo.png to be found.
    QTest::newRow("escaped leading space") << "%20logo.png" << 4 << "<site>/logo.png" << "" << 0;
    QTest::newRow("escaped utf-8") << "%C3%A9.png" << 4 << QString::fromUtf8("<site>/\xC3\xA9.png")
                                   << "" << 0;
    // No file x exists, yet the text comes back, unlike the missing "./img/b.png" above.
    QTest::newRow("one character stays") << "x" << 4 << "x" << "" << 0;
    QTest::newRow("network path stays") << "//server/a.png" << 4 << "//server/a.png" << ""
                                        << 0;
    // A.css exists, so a decoded escape would give its full path; the unchanged text shows that
    // kind 1 does not decode.
    QTest::newRow("kind 1 keeps escapes") << "%41.css" << 1 << "%41.css" << "" << 0;
    QTest::newRow("kind 2 decodes") << "%41.css" << 2 << "<site>/A.css" << "" << 0;
    QTest::newRow("kind 2, no file") << "%42.css" << 2 << "" << "" << 0;
    QTest::newRow("kind 3 as written") << "http://a/%41" << 3 << "http://a/%41" << "" << 1;
    // "%41" becomes A, but the last "%4" has one digit and no second character, so it stays as it
    // is. With a second character that is not hex, as in "a%4g.png", the constructor throws
    // instead.
    QTest::newRow("trailing percent ends decoding") << "%41%4" << 5 << "A%4" << "" << 0;
}

void TestFileLink::links()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, anchor);
    QFETCH(int, isUrl);

    // The temporary folder may be reached through a symbolic link, so the expected path is made
    // canonical too. canonicalFilePath is empty for a path that does not exist, so the folder must
    // have been filled before.
    const QString site = QFileInfo(m_dir.path() + "/site").canonicalFilePath();
    path.replace("<site>", site);
    const CFileLink link(text.toStdWString(), kind, Site("index.html").toStdWString());
    QCOMPARE(QString::fromStdWString(link.m_sPath), path);
    QCOMPARE(QString::fromStdWString(link.m_sAnchor), anchor);
    QCOMPARE(link.m_nIsURL, isUrl);
    // No line or column is passed in, and -1 stands for that in both fields.
    QCOMPARE(link.m_nLine, -1);
    QCOMPARE(link.m_nColumn, -1);
}

void TestFileLink::malformedEscapeThrows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("not hex, kind 4") << "%zzlogo.png" << 4;
    QTest::newRow("half hex, kind 2") << "a%4g.png" << 2;
}

void TestFileLink::malformedEscapeThrows()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QVERIFY_EXCEPTION_THROWN(CFileLink(text.toStdWString(), kind, Site("index.html").toStdWString()),
                             TE::Base::CWorkError);
    // Taken as written, the same text is no error.
    QCOMPARE(CFileLink(text.toStdWString(), 1, L"").m_sPath, text.toStdWString());
}

void TestFileLink::extension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("windows path") << "C:\\site\\style.css" << "css";
    // Without a folder separator the result is empty, although the name has a dot.
    QTest::newRow("no folder") << "style.css" << "";
    // The dot comes before the last separator and so belongs to the folder, not to the file name.
    QTest::newRow("dot in the folder") << "C:\\my.dir\\file" << "";
    QTest::newRow("unix path") << "/site/style.min.css" << "css";
    QTest::newRow("dot in a unix folder") << "/my.dir/file" << "";
    QTest::newRow("no dot") << "/site/file" << "";
}

void TestFileLink::extension()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    // Kind 1 keeps the path as written, so GetExtension works on exactly the text of the row.
    QCOMPARE(QString::fromStdWString(CFileLink(path.toStdWString(), 1, L"").GetExtension()),
             extension);
}

void TestFileLink::resolveFilePath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");   // "<site>" stands for the site folder
    QTest::addColumn<QString>("path");
    QTest::newRow("beside the base") << "img/a.png" << "<site>/index.html" << "<site>/img/a.png";
    QTest::newRow("escaped") << "img/%61.png" << "<site>/index.html" << "<site>/img/a.png";
    // img/x.html was never created: the base serves for its folder, and "../logo.png" goes from
    // site/img up to site.
    QTest::newRow("up and down") << "../logo.png" << "<site>/img/x.html" << "<site>/logo.png";
    QTest::newRow("absolute") << "<site>/a.html" << "<site>/img/x.html" << "<site>/a.html";
    QTest::newRow("missing") << "img/b.png" << "<site>/index.html" << "";
    // The same kind of text makes the constructor throw for kinds 2 and 4; here the answer is an
    // empty path.
    QTest::newRow("malformed escape names nothing") << "img/%zz.png" << "<site>/index.html" << "";
    // Without a base and without an active document: the decoded text.
    QTest::newRow("no document") << "img/%61.png" << "" << "img/a.png";
}

void TestFileLink::resolveFilePath()
{
    QFETCH(QString, text);
    QFETCH(QString, base);
    QFETCH(QString, path);
    const QString site = QFileInfo(m_dir.path() + "/site").canonicalFilePath();
    // The absolute row has the placeholder in its text as well, so all three strings go through
    // the replacement.
    text.replace("<site>", site);
    base.replace("<site>", site);
    path.replace("<site>", site);
    QCOMPARE(QString::fromStdWString(ResolveFilePath(text.toStdWString(), CFileLink::Relative, base.toStdWString())),
             path);
}

QTEST_GUILESS_MAIN(TestFileLink)
#include "tst_filelink.moc"
