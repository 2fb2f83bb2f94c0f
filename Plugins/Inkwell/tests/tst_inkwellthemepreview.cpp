// The theme preview in-process on the real parser: theme files opened in the editor and
// collected by real passes are turned into pages (copied HTML, sample HTML for the
// template tags, included files pulled in, the source map), and the plug-in's page
// provider writes, names and removes the page files.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Plugins/Inkwell/Components/WPThemeConvertor.h"
#include "Plugins/Inkwell/Components/WPThemePhpParser.h"
#include "Plugins/Inkwell/Components/WPThemePreview.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IParserComponent.h"

#include <boost/make_shared.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using TE::Base::CTextPoint;
using TE::Inkwell::CWPThemeBlockCache;
using TE::Inkwell::CWPThemeConvertor;
using TE::Inkwell::CWPThemeInspectorHandler;
using TE::Inkwell::CWPThemePage;
using TE::Inkwell::CWPThemePhpParser;
using TE::Inkwell::CWPThemeWBManager;
using TE::Inkwell::SWPSourceMapEntry;
using TE::Inkwell::WPSourceMap;

namespace {

// Column first, then line, both from 0. Points are compared as text so that a failed comparison
// shows them readably.
QString Point(const CTextPoint &p)
{
    return QStringLiteral("(%1,%2)").arg(p.x).arg(p.y);
}

// "k<kind> src(b)-(e)@(a) out(b)-(e)" per entry.
QStringList Describe(const WPSourceMap &map)
{
    // Kind 1 marks text copied from the theme file and kind 0 the output of a call or block. The
    // anchor after "@" is the source place that a position inside such output leads back to.
    QStringList out;
    for (const SWPSourceMapEntry &entry : map)
        out << QStringLiteral("k%1 src%2-%3@%4 out%5-%6")
                   .arg(entry.kind)
                   .arg(Point(entry.sourceBegin),
                        Point(entry.sourceEnd),
                        Point(entry.sourceAnchor),
                        Point(entry.outputBegin),
                        Point(entry.outputEnd));
    return out;
}

// A missing file reads as an empty array, just like an empty file; where the difference matters
// the tests ask QFileInfo::exists().
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Data takes one path here: OpenTheme() opens a file and collects its blocks into m_cache,
// m_pEngine builds the page from that cache and the document's text, and a CWPThemeWBManager made
// by the test turns the result into page files. Cache and engine are shared by all tests, while
// files and documents are removed after each row.
class tst_InkwellThemePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void appendMapped_data();
    void appendMapped();
    void themeFolder_data();
    void themeFolder();
    void engine_data();
    void engine();
    void engineAfterEdits();
    void engineOnStaleBlocks();
    void notOpen();
    void wrap_data();
    void wrap();
    void pagePath_data();
    void pagePath();
    void themeFile_data();
    void themeFile();
    void provider();
    void pageNotWritten();
    void includeRequests();
    void pageToSource_data();
    void pageToSource();
    void elementTree();
    void sourceToElement_data();
    void sourceToElement();
    void inspector();

private:
    // A file below the work folder's site theme folder ("t1/index.php"), written with
    // text; opened in the editor unless open is false.
    QString Theme(const QString &relative) const
    {
        // Gives the path alone and creates nothing, so it also serves for files that must not
        // exist.
        return m_pKit->WorkDir() + QStringLiteral("/site/wp-content/themes/") + relative;
    }
    // Writes the file before opening it. With open false the result is null even though the file
    // was written, so null means failure only when opening was asked for.
    CTesselDoc *OpenTheme(const QString &relative, const QString &text, bool open = true);
    // A collector of the test's own into every opened document, and a whole pass.
    void Collect(CTesselDoc *document)
    {
        const auto parsed = m_pKit->Parsed(document);
        // Unlike a cache local to one test, m_cache lives as long as the test object, so the
        // collector can stay in the document until it is closed.
        parsed->AddComponent(
            boost::make_shared<CWPThemePhpParser>(m_pKit->Parser()->GetRegionKinds(), &m_cache));
        parsed->Parse(1);
    }

    CFrameworkPluginFixture m_fixture;
    CPluginTestKit *m_pKit = nullptr;
    // Filled by the collectors and read by the engine, which is given its address at construction.
    CWPThemeBlockCache m_cache;
    // Made in initTestCase(), because it needs the application that exists only once the fixture
    // has started.
    std::unique_ptr<CWPThemeConvertor> m_pEngine;
    std::vector<CTesselDoc *> m_opened;
};

void tst_InkwellThemePreview::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libInkwell.so"),
                              L"Inkwell Plugin",
                              L"Inkwell",
                              {L"Inkwell"},
                              QString()}),
             qPrintable(m_fixture.Error()));
    m_pKit = m_fixture.Kit();
    m_pEngine = std::make_unique<CWPThemeConvertor>(m_pKit->App(), &m_cache);
}

void tst_InkwellThemePreview::cleanupTestCase()
{
    // The engine was built on the kit's application, so it goes before the fixture stops.
    m_pEngine.reset();
    m_fixture.Stop();
}

void tst_InkwellThemePreview::cleanup()
{
    for (CTesselDoc *document : m_opened)
        m_pKit->Close(document);
    m_opened.clear();
    // Removes the whole site after its documents are closed. A header.php left over from one row
    // would otherwise be found by the next and change what its includes give.
    QDir(m_pKit->WorkDir() + QStringLiteral("/site")).removeRecursively();
    m_fixture.Reset();
}

CTesselDoc *
tst_InkwellThemePreview::OpenTheme(const QString &relative, const QString &text, bool open)
{
    const QString path = Theme(relative);
    // The || keeps the order: the file is written in either case, and only then does a false open
    // end the call.
    if (!writeAll(path, text.toUtf8()) || !open)
        return nullptr;
    CTesselDoc *document = m_pKit->OpenFile(path);
    if (document) {
        m_opened.push_back(document);
        // Collected at once, so the cache holds the file's blocks before a test converts it.
        Collect(document);
    }
    return document;
}

void tst_InkwellThemePreview::appendMapped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("entries");
    QTest::newRow("three lines, one character last")
        << QStringLiteral("ab\ncd\ne") << QStringLiteral("(1,4)") << 1;
    QTest::newRow("two characters") << QStringLiteral("ab") << QStringLiteral("(6,2)") << 1;
    // A closing line break moves to column 0 of the next line, so the end lies on a line that has
    // no text yet.
    QTest::newRow("ends in a line break") << QStringLiteral("ab\n") << QStringLiteral("(0,3)") << 1;
    // Empty text moves nothing and must leave no entry of zero length in the map.
    QTest::newRow("empty") << QString() << QStringLiteral("(4,2)") << 0;
}

void tst_InkwellThemePreview::appendMapped()
{
    QFETCH(QString, text);
    QFETCH(QString, end);
    QFETCH(int, entries);
    // The output already holds something, and the position does not match it: new text is
    // appended, and the position is counted on from the point passed in, not from the length of
    // the output.
    std::wstring out = L"x";
    CTextPoint at(4, 2);
    WPSourceMap map;
    CWPThemeConvertor::AppendMapped(out, at, text.toStdWString(), 1, {1, 1}, {2, 2}, {1, 1}, map);
    QCOMPARE(QString::fromStdWString(out), QLatin1Char('x') + text);
    QCOMPARE(Point(at), end);
    QCOMPARE(int(map.size()), entries);
    if (entries)
        QCOMPARE(Describe(map).front(), QStringLiteral("k1 src(1,1)-(2,2)@(1,1) out(4,2)-") + end);
}

void tst_InkwellThemePreview::themeFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("theme file") << QStringLiteral("C:/site/wp-content/themes/demo/index.php")
                                << QStringLiteral("C:/site/wp-content/themes/demo");
    // The answer is the folder directly below themes, however deep the file lies in it.
    QTest::newRow("deeper") << QStringLiteral("/s/wp-content/themes/demo/parts/a.php")
                            << QStringLiteral("/s/wp-content/themes/demo");
    // A path without a theme comes back unchanged, not empty; the same goes for backslashes and
    // for a file lying directly in the themes folder.
    QTest::newRow("no theme") << QStringLiteral("/s/other/index.php")
                              << QStringLiteral("/s/other/index.php");
    QTest::newRow("backslashes") << QStringLiteral("C:\\site\\wp-content\\themes\\demo\\index.php")
                                 << QStringLiteral("C:\\site\\wp-content\\themes\\demo\\index.php");
    QTest::newRow("themes folder itself") << QStringLiteral("/s/wp-content/themes/x.php")
                                          << QStringLiteral("/s/wp-content/themes/x.php");
}

void tst_InkwellThemePreview::themeFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(QString::fromStdWString(CWPThemeConvertor::ThemeFolderOf(path.toStdWString())),
             folder);
}

void tst_InkwellThemePreview::engine_data()
{
    // Files of the site's themes folder ("name=text" separated by "|", "!" before a name:
    // written, not opened); the converted one is the first.
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("page");
    // The map's first entry, when given.
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("entries");

    // The call fills columns 6 to 17 and its anchor 16 is the closing parenthesis. Its sample text
    // is 18 characters long, and the paragraph behind the block makes the second entry.
    QTest::newRow("block at the start")
        << QStringLiteral("t1/index.php=<?php the_title(); ?><p>x</p>")
        << QStringLiteral("Current Post Title<p>x</p>")
        << QStringLiteral("k0 src(6,0)-(17,0)@(16,0) out(0,0)-(18,0)") << 2;
    // A call without sample output leaves a visible placeholder; the copied text on either side
    // brings the map to three entries.
    QTest::newRow("unknown call") << QStringLiteral("t1/index.php=<p><?php no_such_tag(); ?></p>")
                                  << QStringLiteral("<p><div>PHP Block</div></p>") << QString()
                                  << 3;
    // Inside a tag the placeholder comes without its div, since an element cannot stand in an
    // attribute value.
    QTest::newRow("unknown call in a tag")
        << QStringLiteral("t1/index.php=<a href=\"<?php no_such_tag(); ?>\">l</a>")
        << QStringLiteral("<a href=\" PHP Block \">l</a>") << QString() << 3;
    // Names are compared with their case. A placeholder maps to the whole block, 21 columns, with
    // the anchor at its start.
    QTest::newRow("wrong case") << QStringLiteral("t1/index.php=<?php The_Title(); ?>")
                                << QStringLiteral("<div>PHP Block</div>")
                                << QStringLiteral("k0 src(0,0)-(21,0)@(0,0) out(0,0)-(20,0)") << 1;
    // An entry is made only where output is written. A known call that prints nothing adds neither
    // an entry nor a placeholder.
    QTest::newRow("a call and an empty one")
        << QStringLiteral("t1/index.php=<?php the_title(); wp_title('-', 'false'); ?>")
        << QStringLiteral("Current Post Title") << QString() << 1;
    QTest::newRow("lines mapped") << QStringLiteral(
        "t1/index.php=<ul>\n<li><?php the_title(); ?></li>\n</ul>\n")
                                  << QStringLiteral("<ul>\n<li>Current Post Title</li>\n</ul>\n")
                                  << QStringLiteral("k1 src(0,0)-(4,1)@(0,0) out(0,0)-(4,1)") << 3;
    // Everything the header contributes, copied HTML and sample text alike, counts as one entry
    // for the get_header() call, so the map stays within the converted file.
    QTest::newRow("header opened")
        << QStringLiteral("t1/index.php=<?php get_header(); ?><h2>T</h2>|"
                          "t1/header.php=<h1>Site Header</h1><?php bloginfo('name'); ?>")
        << QStringLiteral("<h1>Site Header</h1>Weblog Name<h2>T</h2>") << QString() << 2;
    // An included file need not be open in the editor: its text comes from disk and its own calls
    // are still replaced.
    QTest::newRow("header not opened")
        << QStringLiteral("t1/index.php=<?php get_header(); ?><h2>T</h2>|"
                          "!t1/header.php=<html><head></head><?php bloginfo('name'); ?>\n")
        << QStringLiteral("<html><head></head>Weblog Name\n<h2>T</h2>") << QString() << 2;
    // The file is already being converted when it asks for itself, so the inner call gives a
    // placeholder instead of running on without end.
    QTest::newRow("header includes itself")
        << QStringLiteral("t1/header.php=<h1>H</h1><?php get_header(); ?>")
        << QStringLiteral("<h1>H</h1><div>PHP Block</div>") << QString() << 2;
    // The theme has no header of its own here, so the one in the folder "default" beside it is
    // used.
    QTest::newRow("default theme's header") << QStringLiteral("t1/index.php=<?php get_header(); ?>|"
                                                              "!default/header.php=<b>Default</b>")
                                            << QStringLiteral("<b>Default</b>") << QString() << 1;
    // The file lies one level up, in the themes folder itself, and is still found by its bare
    // name.
    QTest::newRow("include from a folder above")
        << QStringLiteral("t1/index.php=<?php include 'sidebar.php'; ?>|"
                          "!sidebar.php=<aside>S</aside>")
        << QStringLiteral("<aside>S</aside>") << QString() << 1;
    QTest::newRow("missing include")
        << QStringLiteral("t1/index.php=<?php include 'nowhere.php'; ?>")
        << QStringLiteral("<div>PHP Block</div>") << QString() << 1;
    // A file without PHP blocks gives an empty page and an empty map, yet the conversion still
    // reports success.
    QTest::newRow("no blocks") << QStringLiteral("t1/index.php=<p>only html</p>") << QString()
                               << QString() << 0;
}

void tst_InkwellThemePreview::engine()
{
    QFETCH(QString, files);
    QFETCH(QString, page);
    QFETCH(QString, first);
    QFETCH(int, entries);
    QString converted;
    for (const QString &file : files.split(QLatin1Char('|'))) {
        // Only the first "=" separates name and text, so the text may hold attributes such as
        // href="..."; a "|" would split it.
        const int equals = file.indexOf(QLatin1Char('='));
        QString name = file.left(equals);
        const bool open = !name.startsWith(QLatin1Char('!'));
        if (!open)
            name.remove(0, 1);
        OpenTheme(name, file.mid(equals + 1), open);
        // The first file listed is the one converted, whether or not others were opened after it.
        if (converted.isEmpty())
            converted = Theme(name);
    }
    std::wstring html;
    QVERIFY(m_pEngine->ConvertTheme(html, converted.toStdWString()));
    QCOMPARE(QString::fromStdWString(html), page);
    const QStringList map = Describe(m_pEngine->GetSourceMap());
    QVERIFY2(map.size() == entries, qPrintable(map.join(QStringLiteral("; "))));
    if (!first.isEmpty())
        QCOMPARE(map.front(), first);
    QCOMPARE(QString::fromStdWString(m_pEngine->GetThemeFolder()),
             Theme(QStringLiteral("t1")).left(converted.lastIndexOf(QLatin1Char('/'))));
    QCOMPARE(QString::fromStdWString(m_pEngine->GetBaseUrl()),
             QStringLiteral("file://") + QString::fromStdWString(m_pEngine->GetThemeFolder()));
    // Every output range lies in the page.
    for (const SWPSourceMapEntry &entry : m_pEngine->GetSourceMap())
        QVERIFY(!(entry.outputEnd < entry.outputBegin));
}

void tst_InkwellThemePreview::engineAfterEdits()
{
    // Long enough for typing to get passes of its own, which only move the blocks.
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("<p>x</p>\n");
    text += QStringLiteral("<?php  ?>\n<p>b</p>\n<?php bloginfo('name'); ?>\n<p>c</p>\n");
    CTesselDoc *document = OpenTheme(QStringLiteral("t1/index.php"), text);
    QVERIFY(document);
    const std::wstring path = Theme(QStringLiteral("t1/index.php")).toStdWString();
    // A call pasted into the first block: the conversion has the file read whole again.
    m_pKit->Replace(
        document, CTextPoint(6, 3000), CTextPoint(6, 3000), QStringLiteral("the_title();"));
    m_pKit->RunPendingPass(document);
    // The pass after the edit only moved the known blocks, so the cache does not know the pasted
    // call yet. This mark is what tells the conversion to read the file again.
    QVERIFY(m_cache.IsMoved(path));
    std::wstring html;
    QVERIFY(m_pEngine->ConvertTheme(html, path));
    // Only the end is compared, as 3000 equal lines stand in front. The title proves that the new
    // call was read.
    QVERIFY2(QString::fromStdWString(html).endsWith(
                 QStringLiteral("<p>x</p>\nCurrent Post Title\n<p>b</p>\nWeblog Name\n<p>c</p>\n")),
             qPrintable(QString::fromStdWString(html).right(200)));
    // The whole pass started by the conversion has cleared the mark, so the blocks in the cache
    // now come from the current text.
    QVERIFY(!m_cache.IsMoved(path));
}

// No pending pass is run after the edits, on purpose: the cached blocks and the text disagree, and
// the conversion has to cope with positions that no longer exist.
void tst_InkwellThemePreview::engineOnStaleBlocks()
{
    const QString text = QStringLiteral(
        "<p>a</p>\n<?php bloginfo('name'); ?>\n<p>b</p>\n<?php the_title(); ?>\n<p>c</p>\n");
    CTesselDoc *document = OpenTheme(QStringLiteral("t1/index.php"), text);
    QVERIFY(document);
    const std::wstring path = Theme(QStringLiteral("t1/index.php")).toStdWString();
    // The second line cut short, no pass since: the block's end lies past the line, the
    // copy after it starts at the line's end.
    m_pKit->Replace(document, CTextPoint(3, 1), CTextPoint(26, 1), QString());
    std::wstring html;
    QVERIFY(m_pEngine->ConvertTheme(html, path));
    // The second line is down to "<?p", but the cached call still gives its text. The block's end
    // at column 26 is past that line, so copying goes on with the line break.
    QCOMPARE(QString::fromStdWString(html),
             QStringLiteral("<p>a</p>\nWeblog Name\n<p>b</p>\nCurrent Post Title\n<p>c</p>\n"));
    // Lines deleted: blocks beyond the text end the copy at its end.
    m_pKit->Replace(document, CTextPoint(0, 1), CTextPoint(0, 5), QString());
    // ConvertTheme() appends to the string, so the first page has to be cleared out.
    html.clear();
    QVERIFY(m_pEngine->ConvertTheme(html, path));
    QVERIFY2(QString::fromStdWString(html).startsWith(QStringLiteral("<p>a</p>\n")),
             qPrintable(QString::fromStdWString(html)));
}

void tst_InkwellThemePreview::notOpen()
{
    OpenTheme(QStringLiteral("t1/index.php"), QStringLiteral("<?php the_title(); ?>"));
    // The starting text shows two things at once: a page is appended to it, and a failed
    // conversion leaves it as it was.
    std::wstring html = L"kept";
    QVERIFY(m_pEngine->ConvertTheme(html, Theme(QStringLiteral("t1/index.php")).toStdWString()));
    const WPSourceMap before = m_pEngine->GetSourceMap();
    OpenTheme(QStringLiteral("t1/other.php"), QStringLiteral("<?php the_title(); ?>"), false);
    // The file exists on disk, but a page is made only from a document that is open. An included
    // file is treated differently and may be read from disk.
    QVERIFY(!m_pEngine->ConvertTheme(html, Theme(QStringLiteral("t1/other.php")).toStdWString()));
    QCOMPARE(QString::fromStdWString(html), QStringLiteral("keptCurrent Post Title"));
    // The map of the last successful conversion stays, so a failure does not spoil the positions
    // of a page already shown.
    QVERIFY(m_pEngine->GetSourceMap() == before);
}

void tst_InkwellThemePreview::wrap_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("shift");
    const QString link = QStringLiteral(
        "<html>\n<link rel=\"stylesheet\" href=\"file:///t/style.css\" type=\"text/css\" />\n");
    // The shift is the number of lines put in front: html, link and body here, hence 3. With a
    // body tag of its own the text needs 2, and with an html tag none.
    QTest::newRow("bare") << QStringLiteral("<p>x</p>")
                          << link + QStringLiteral("<body>\n<p>x</p>\n</body>\n</html>") << 3;
    QTest::newRow("with a body") << QStringLiteral("<body><p>x</p>")
                                 << link + QStringLiteral("<body><p>x</p>\n</body>\n</html>") << 2;
    // Tags are recognised in either case, and a complete page is passed through untouched, without
    // the style sheet link.
    QTest::newRow("whole") << QStringLiteral("<HTML><body></body></HTML>")
                           << QStringLiteral("<HTML><body></body></HTML>") << 0;
    // Only the missing end tags are added. Nothing goes in front, so the map is not shifted.
    QTest::newRow("html without a body end")
        << QStringLiteral("<html><body>x") << QStringLiteral("<html><body>x\n</body>\n</html>")
        << 0;
    QTest::newRow("empty") << QString() << link + QStringLiteral("<body>\n\n</body>\n</html>") << 3;
}

void tst_InkwellThemePreview::wrap()
{
    QFETCH(QString, html);
    QFETCH(QString, page);
    QFETCH(int, shift);
    WPSourceMap map{SWPSourceMapEntry{{0, 0}, {3, 0}, {0, 0}, 1, {0, 0}, {3, 1}}};
    QCOMPARE(QString::fromStdWString(CWPThemePage::Wrap(html.toStdWString(), L"file:///t", map)),
             page);
    QCOMPARE(map.front().outputBegin.y, shift);
    QCOMPARE(map.front().outputEnd.y, 1 + shift);
    QCOMPARE(map.front().outputEnd.x, 3);
}

void tst_InkwellThemePreview::pagePath_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("page");
    QTest::newRow("theme file") << QStringLiteral("/s/wp-content/themes/t1/index.php")
                                << QStringLiteral("/s/wp-content/themes/t1/index_tewptetmp.html");
    // The name is cut at the last dot, so "a.b" survives.
    QTest::newRow("two dots") << QStringLiteral("/s/t1/a.b.php")
                              << QStringLiteral("/s/t1/a.b_tewptetmp.html");
    QTest::newRow("no dot") << QStringLiteral("/s/t1/index")
                            << QStringLiteral("/s/t1/index_tewptetmp.html");
}

void tst_InkwellThemePreview::pagePath()
{
    QFETCH(QString, title);
    QFETCH(QString, page);
    // This is the first choice of name; provider() shows that a number is added when such a file
    // exists already.
    QCOMPARE(QString::fromStdWString(CWPThemePage::PagePathOf(title.toStdWString())), page);
}

void tst_InkwellThemePreview::themeFile_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("theme");
    QTest::newRow("theme file") << QStringLiteral("D:/site/wp-content/themes/t1/index.php") << true;
    // The path is judged as text: forward slashes, the themes folder and a lower-case ".php" are
    // needed, and the file need not exist.
    QTest::newRow("backslashes") << QStringLiteral("D:\\site\\wp-content\\themes\\t1\\index.php")
                                 << false;
    QTest::newRow("style sheet") << QStringLiteral("/s/wp-content/themes/t1/style.css") << false;
    QTest::newRow("outside the themes")
        << QStringLiteral("/s/wp-content/plugins/p/index.php") << false;
    QTest::newRow("upper-case suffix")
        << QStringLiteral("/s/wp-content/themes/t1/INDEX.PHP") << false;
}

void tst_InkwellThemePreview::themeFile()
{
    QFETCH(QString, title);
    QFETCH(bool, theme);
    QCOMPARE(CWPThemeWBManager::IsThemeFile(title.toStdWString()), theme);
}

// Follows one page file through its life: refused documents, the choice of a free name, rebuilding
// on request, and removal once the last holder lets go, which may be the preview handler or the
// provider.
void tst_InkwellThemePreview::provider()
{
    CTesselDoc *index = OpenTheme(QStringLiteral("t1/index.php"),
                                  QStringLiteral("<h2><?php the_title(); ?></h2>"));
    CTesselDoc *style = OpenTheme(QStringLiteral("t1/style.css"), QStringLiteral("h2 { }"));
    CTesselDoc *second
        = OpenTheme(QStringLiteral("t1/single.php"), QStringLiteral("<?php the_title(); ?>"));
    QVERIFY(index && style && second);
    // The user's own file of the page's name stays; the page takes another name.
    const QString own = Theme(QStringLiteral("t1/index_tewptetmp.html"));
    QVERIFY(writeAll(own, "mine"));

    // A provider of the test's own, which starts switched off and shares the engine with the other
    // tests.
    CWPThemeWBManager provider(m_pKit->App(), m_pEngine.get());
    QVERIFY(!provider.AttachDocument(index)); // off
    provider.SetEnabled(true);
    QVERIFY(!provider.AttachDocument(style));
    QVERIFY(!provider.GetPage());
    QVERIFY(provider.AttachDocument(index));
    // The caller owns the handler. It also keeps the page alive, as the steps further down show.
    std::unique_ptr<TE::Glance::IHTMLPreviewHandlerWraper> handler(provider.CreatePreviewHandler());
    // Asking for the address is what converts the theme file and writes the page.
    const QString url = QString::fromStdWString(handler->GetPreviewUrl());
    const QString page = Theme(QStringLiteral("t1/index_tewptetmp1.html"));
    QCOMPARE(url, QStringLiteral("file://") + page);
    // The name index_tewptetmp.html was taken, so the page got a 1 added and the user's file must
    // be unchanged.
    QCOMPARE(ReadAll(own), QByteArray("mine"));
    const QByteArray bytes = ReadAll(page);
    // The page starts with the three-byte UTF-8 mark, so a browser reads non-English text
    // correctly without a charset tag.
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF<html>\n<link rel=\"stylesheet\" href=\"file://"),
             bytes.constData());
    QVERIFY2(bytes.contains("/t1/style.css\" type=\"text/css\" />\n<body>\n<h2>Current Post "
                            "Title</h2>\n</body>\n</html>"),
             bytes.constData());
    // The page's map is the engine's, shifted by the three lines in front.
    const QStringList map = Describe(provider.GetPage()->GetSourceMap());
    QCOMPARE(map.size(), 3);
    QCOMPARE(map.at(1), QStringLiteral("k0 src(10,0)-(21,0)@(20,0) out(4,3)-(22,3)"));
    QVERIFY(provider.GetPage()->GetParsedPage());

    // Built again on the next preview, from the text as it is now.
    m_pKit->Replace(index, CTextPoint(0, 0), CTextPoint(4, 0), QStringLiteral("<h3>"));
    m_pKit->RunPendingPass(index);
    // The same file is written again; the page's own earlier file does not push it on to the next
    // number.
    QCOMPARE(QString::fromStdWString(handler->GetPreviewUrl()), url);
    // Only the opening tag was edited, so the uneven pair of tags shows that the new text was
    // used.
    QVERIFY(ReadAll(page).contains("<h3>Current Post Title</h2>"));

    // Another document: the page goes with the handler that still held it.
    QVERIFY(provider.AttachDocument(second));
    // The provider has moved on to another document, but the old handler still holds the page, so
    // its file may not vanish under an open preview.
    QVERIFY(QFileInfo::exists(page));
    handler.reset();
    QVERIFY(!QFileInfo::exists(page));
    QCOMPARE(ReadAll(own), QByteArray("mine"));
    // A document that does not qualify leaves no page.
    QVERIFY(!provider.AttachDocument(style));
    QVERIFY(!provider.GetPage());
    // Switched off: the page goes with the switch.
    QVERIFY(provider.AttachDocument(index));
    handler.reset(provider.CreatePreviewHandler());
    // The number 1 is free again because the earlier page file was removed.
    QCOMPARE(QString::fromStdWString(handler->GetPreviewUrl()), url);
    handler.reset();
    // This time the handler goes first and the provider still holds the page, so the file stays
    // until the switch.
    QVERIFY(QFileInfo::exists(page));
    provider.SetEnabled(false);
    QVERIFY(!QFileInfo::exists(page));
    QCOMPARE(ReadAll(own), QByteArray("mine"));
}

void tst_InkwellThemePreview::pageNotWritten()
{
    // The theme's folder went away under the open file: no page, no address (the preview
    // then shows the file as usual), nothing written anywhere.
    CTesselDoc *index = OpenTheme(QStringLiteral("t2/index.php"),
                                  QStringLiteral("<h2><?php the_title(); ?></h2>"));
    QVERIFY(index);
    // Removed after opening, so the text and its blocks are still in memory and the writing of the
    // page is what fails.
    QVERIFY(QDir(Theme(QStringLiteral("t2"))).removeRecursively());
    CWPThemeWBManager provider(m_pKit->App(), m_pEngine.get());
    provider.SetEnabled(true);
    QVERIFY(provider.AttachDocument(index));
    std::unique_ptr<TE::Glance::IHTMLPreviewHandlerWraper> handler(provider.CreatePreviewHandler());
    // An empty address is how failure is reported; the handler itself is still created.
    QVERIFY(handler->GetPreviewUrl().empty());
    QVERIFY(!QFileInfo::exists(Theme(QStringLiteral("t2"))));
    handler.reset();
    provider.SetEnabled(false);
    // Neither the failed writing nor the later clean-up may bring the folder back.
    QVERIFY(!QFileInfo::exists(Theme(QStringLiteral("t2"))));
}

void tst_InkwellThemePreview::includeRequests()
{
    // The plug-in's handler of the parser's text requests answers 0 to each.
    TE::SyntaxParser::IParserComponent *parser = m_pKit->Parser();
    // Without a connected handler the calls below would prove nothing about the plug-in.
    QVERIFY(parser->sigStringRequest.num_slots() >= 1);
    for (const wchar_t *text : {L"header.php", L"", L"../x.php"})
        QCOMPARE(parser->sigStringRequest(text), 0);
}

namespace {

// A page of three stretches: "<ul>\n<li>" copied from (2, 5), the title's output for the
// call at (9, 6), and "</li>\n</ul>" copied from (30, 6); the page has three lines in
// front.
WPSourceMap PageMap()
{
    // The fields are source begin, end and anchor, kind, then output begin and end. The stretches
    // join without gaps: the title begins at (4,4), where the copied part ends, and its 18 columns
    // lead to (22,4), where the next part begins.
    return {
        SWPSourceMapEntry{{2, 5}, {4, 6}, {2, 5}, 1, {0, 3}, {4, 4}},
        SWPSourceMapEntry{{9, 6}, {20, 6}, {19, 6}, 0, {4, 4}, {22, 4}},
        SWPSourceMapEntry{{30, 6}, {5, 7}, {30, 6}, 1, {22, 4}, {5, 5}},
    };
}

// The elements of that page: <ul> over its lines, <li> around the title, closing
// records after each.
TE::Glance::HTMLElementTree PageElements()
{
    // An element's end lies behind its closing tag: 4 columns for "<li>", 18 for the title and 5
    // for "</li>" give column 27.
    TE::SyntaxParser::CSymbolRecordTree records;
    TE::SyntaxParser::SHtmlSymbolRecord ul;
    ul.m_sName = L"ul";
    ul.m_start = {0, 3};
    ul.m_end = {5, 5};
    ul.m_nNodeKind = 1;
    // Add() returns the place of the new record, which serves as the parent for the records inside
    // it.
    const int list = records.Add(records.Root(), ul);
    // Copied from the list record so that the node kind carries over; name and range are then
    // replaced.
    TE::SyntaxParser::SHtmlSymbolRecord li = ul;
    li.m_sName = L"li";
    li.m_start = {0, 4};
    li.m_end = {27, 4};
    const int item = records.Add(list, li);
    TE::SyntaxParser::SHtmlSymbolRecord text;
    text.m_sName = L"#text";
    text.m_start = {4, 4};
    text.m_end = {22, 4};
    text.m_nNodeKind = 0;
    records.Add(item, text);
    return CWPThemeInspectorHandler::ElementsOf(records);
}

// Prints name:kind^parent, where the parent is an index into the same list and -1 means the top
// level.
QStringList Names(const TE::Glance::HTMLElementTree &tree)
{
    QStringList out;
    for (const auto &element : tree)
        out << QStringLiteral("%1:%2^%3")
                   .arg(QString::fromStdWString(element.name))
                   .arg(element.kind)
                   .arg(element.parent);
    return out;
}

} // namespace

void tst_InkwellThemePreview::pageToSource_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("source");
    // On the first line of a copied stretch the column moves with it: page column 1 plus source
    // column 2, and the answer counts one higher, which gives 4.
    QTest::newRow("copied, first line: columns shift") << 1 << 3 << QStringLiteral("(4,5)");
    QTest::newRow("copied, a later line: only the line") << 2 << 4 << QStringLiteral("(3,6)");
    // Sample text has no counterpart in the source, so any place in it leads to the call's anchor,
    // without the added column.
    QTest::newRow("output of a call: its anchor") << 10 << 4 << QStringLiteral("(19,6)");
    QTest::newRow("outside every entry") << 0 << 0 << QStringLiteral("(0,0)");
}

void tst_InkwellThemePreview::pageToSource()
{
    QFETCH(int, column);
    QFETCH(int, line);
    QFETCH(QString, source);
    QCOMPARE(Point(CWPThemeInspectorHandler::PageToSource(PageMap(), column, line, 0)), source);
}

void tst_InkwellThemePreview::elementTree()
{
    // The tree is laid out in document order with a closing record after the contents. A closing
    // record has the same parent as its element, so "/li" points to 0 like "li" does, and text
    // gets no closing record.
    QCOMPARE(Names(PageElements()),
             (QStringList{QStringLiteral("ul:3^-1"),
                          QStringLiteral("li:3^0"),
                          QStringLiteral("#text:0^1"),
                          QStringLiteral("/li:34^0"),
                          QStringLiteral("/ul:34^-1")}));
    const TE::Glance::HTMLElementTree tree = PageElements();
    // A closing record begins where its element ends.
    QCOMPARE(Point(tree.at(3).begin), QStringLiteral("(27,4)"));
    QVERIFY(tree.at(3).ordered);
    QVERIFY(CWPThemeInspectorHandler::ElementsOf(TE::SyntaxParser::CSymbolRecordTree()).empty());
}

void tst_InkwellThemePreview::sourceToElement_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("element");
    QTest::newRow("copied tag") << 3 << 5 << QStringLiteral("ul");
    QTest::newRow("copied li on the next line") << 1 << 6 << QStringLiteral("li");
    // Source column 12 lies within the call, columns 9 to 20. The text record also covers the
    // output, but the answer is the element around it.
    QTest::newRow("inside a call: the element showing its output")
        << 12 << 6 << QStringLiteral("li");
    // A place that no entry covers falls back to the first element instead of failing.
    QTest::newRow("nowhere: the first") << 0 << 0 << QStringLiteral("ul");
}

void tst_InkwellThemePreview::sourceToElement()
{
    QFETCH(int, column);
    QFETCH(int, line);
    QFETCH(QString, element);
    const TE::Glance::HTMLElementTree tree = PageElements();
    const int index = CWPThemeInspectorHandler::SourceToElement(PageMap(), tree, column, line);
    QVERIFY(index >= 0);
    QCOMPARE(QString::fromStdWString(tree.at(std::size_t(index)).name), element);
    // Without any element there is nothing to fall back to, so the index is -1.
    QCOMPARE(CWPThemeInspectorHandler::SourceToElement(PageMap(), {}, column, line), -1);
}

void tst_InkwellThemePreview::inspector()
{
    CTesselDoc *index = OpenTheme(QStringLiteral("t1/index.php"),
                                  QStringLiteral("<h2><?php the_title(); ?></h2>"));
    QVERIFY(index);
    CWPThemeWBManager provider(m_pKit->App(), m_pEngine.get());
    provider.SetEnabled(true);
    QVERIFY(provider.AttachDocument(index));
    std::unique_ptr<TE::Glance::IHTMLPreviewHandlerWraper> preview(provider.CreatePreviewHandler());
    // The page has to be built first, since the inspector works on the provider's current page and
    // its map.
    QVERIFY(!preview->GetPreviewUrl().empty());
    std::unique_ptr<TE::Glance::IHTMLInspectorHandlerWraper> inspector(
        provider.CreateInspectorHandler());
    QVERIFY(inspector);
    QVERIFY(inspector->IsEnabled());
    inspector->ForwardLine(3); // no code view to forward to: nothing happens
    QCOMPARE(Point(inspector->PageToSource(0, 3, 0)), QStringLiteral("(1,0)"));
    const QString page = QString::fromStdWString(provider.GetPage()->GetPath());
    // Refresh builds again only after a change was marked.
    m_pKit->Replace(index, CTextPoint(0, 0), CTextPoint(4, 0), QStringLiteral("<h3>"));
    m_pKit->RunPendingPass(index);
    inspector->Refresh();
    // The document has changed, but no change was marked, so Refresh() must leave the old page
    // file alone.
    QVERIFY(!ReadAll(page).contains("<h3>"));
    inspector->MarkChanged();
    inspector->Refresh();
    // After MarkChanged() the same call writes the page again from the edited text.
    QVERIFY(ReadAll(page).contains("<h3>Current Post Title</h2>"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_InkwellThemePreview)
#include "tst_inkwellthemepreview.moc"
