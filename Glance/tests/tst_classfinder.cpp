// The CSS class finder's own rules: which selectors define a class, which links name a
// local style sheet and where they lead, and the tables it answers from.

#include "App/tests/TestApp.h"
#include "Glance/WBNew/ClassFinder/ClassFinder.h"
#include "Interface/IDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using TE::CTextPoint;
using TE::Glance::CClassFinder;
using TE::Glance::SParsedItem;
using TE::Glance::STextRange;

namespace {

// Stands in for an open page: its title is the path it was built with, and the finder uses that
// path to pick the tables belonging to the page.
class CFakeDocument : public TE::SDK::IDocument
{
public:
    explicit CFakeDocument(const std::wstring &path)
        : m_sPath(path)
    {}
    // Fired in this destructor, not a base one, so a listener that calls GetTitle() still reaches
    // the override and a live m_sPath.
    ~CFakeDocument() override { sigDocDestroy(this); }
    std::wstring m_sPath;
    std::wstring GetTitle() override { return m_sPath; }
};

// Builds one parser record. CTextPoint takes the column first, then the line, so item("div.b", 3)
// runs from (2, 3) to (7, 3). The default column of 2 puts the selector away from the line start,
// which lets a test see whether the column is reset.
SParsedItem item(const QString &name, int line, int column = 2)
{
    return SParsedItem{name.toStdWString(), CTextPoint(column, line), CTextPoint(column + name.size(), line)};
}

// Creates the missing folders first, because QFile::open() does not. The single byte makes the
// file a real, non-empty one, and false means that it could not be opened or written.
bool makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class tst_ClassFinder : public QObject
{
    Q_OBJECT

private slots:
    void matchesClass_data();
    void matchesClass();
    void styleSheetLinks_data();
    void styleSheetLinks();
    void resolveLinks();
    void definitionsAndClasses();
    void resultsOutOfRange();
    void tablesRebuiltInPlace();
    void withoutApplication();
};

// The rows pin down one rule: the selector has to end in the class name, letter case aside. What
// stands before that name may vary; what follows it, other than a line break, rules the match out.
void tst_ClassFinder::matchesClass_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<bool>("matches");
    QTest::newRow("descendant") << "active" << ".menu li.active" << true;
    QTest::newRow("after an id") << "active" << "#main .active" << true;
    QTest::newRow("letter case") << "active" << ".Active" << true;
    // The text after the last dot is "active:hover" here, not "active". The pseudo-element and
    // attribute rows fail for the same reason.
    QTest::newRow("pseudo-class") << "active" << "a.active:hover" << false;
    QTest::newRow("pseudo-element") << "b" << ".b::after" << false;
    QTest::newRow("attribute") << "b" << ".b[x]" << false;
    QTest::newRow("trailing blank") << "active" << ".active " << false;
    QTest::newRow("compound, last class") << "b" << ".a.b" << true;
    // A compound selector counts for its last class alone, so ".a.b" defines b and not a.
    QTest::newRow("compound, first class") << "a" << ".a.b" << false;
    QTest::newRow("only the last part") << "menu" << ".menu li" << false;
    // The blank inside the quoted attribute value must not upset the split into parts; the class
    // after the brackets is still found.
    QTest::newRow("space inside brackets") << "b" << "a[title='x y'] .b" << true;
    QTest::newRow("universal before") << "b" << "*.b" << true;
    QTest::newRow("id, not class") << "main" << "#main" << false;
    // The whole name is compared, so a name that is merely the beginning of the class does not
    // match.
    QTest::newRow("longer name") << "act" << ".active" << false;
    QTest::newRow("line break around") << "b" << "\n.b\r\n" << true;
}

void tst_ClassFinder::matchesClass()
{
    QFETCH(QString, name);
    QFETCH(QString, selector);
    QFETCH(bool, matches);
    QCOMPARE(CClassFinder::MatchesClass(name.toStdWString(), selector.toStdWString()), matches);
}

// A link is followed when something precedes a lower-case ".css" and the first ".css" is also the
// end of the text. That is why "a.css.css" is refused although it ends correctly.
void tst_ClassFinder::styleSheetLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("followed");
    QTest::newRow("plain") << "site.css" << true;
    QTest::newRow("folders") << "../css/a.css" << true;
    QTest::newRow("only the suffix") << ".css" << false;
    QTest::newRow("capitals") << "SITE.CSS" << false;
    QTest::newRow("query") << "a.css?v=2" << false;
    QTest::newRow("suffix twice") << "a.css.css" << false;
    QTest::newRow("script") << "app.js" << false;
}

void tst_ClassFinder::styleSheetLinks()
{
    QFETCH(QString, text);
    QFETCH(bool, followed);
    QCOMPARE(CClassFinder::IsStyleSheetLink(text.toStdWString()), followed);
}

void tst_ClassFinder::resolveLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The canonical form resolves symbolic links in the temporary folder's path, so the string
    // comparisons below do not depend on how the system spells it.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(makeFile(root + QStringLiteral("/site/css/site.css")));
    QVERIFY(makeFile(root + QStringLiteral("/site/site main.css")));
    const std::wstring page = (root + QStringLiteral("/site/index.html")).toStdWString();
    const QString site = root + QStringLiteral("/site/css/site.css");
    const auto resolve = [&page](const QString &link) {
        return QString::fromStdWString(CClassFinder::ResolveLink(page, link.toStdWString()));
    };
    QCOMPARE(resolve(QStringLiteral("css/site.css")), site);
    // A leading slash does not mean the root of the file system: for a page in /site it leads to
    // the same file as the relative link above.
    QCOMPARE(resolve(QStringLiteral("/css/site.css")), site);
    QCOMPARE(resolve(QStringLiteral("./css/../css/site.css")), site);
    // Percent escapes are decoded before the file is looked for, so %20 finds the name with a
    // blank.
    QCOMPARE(resolve(QStringLiteral("site%20main.css")), root + QStringLiteral("/site/site main.css"));
    // Nothing of the same name in another letter case, and no file on a web server.
    QVERIFY(!QFileInfo(resolve(QStringLiteral("CSS/SITE.css"))).isFile());
    QVERIFY(!QFileInfo(resolve(QStringLiteral("http://h/x.css"))).isFile());
    // Dot segments are resolved before two paths are compared, while letter case still tells them
    // apart in the next check.
    QVERIFY(CClassFinder::SamePath(site.toStdWString(), (root + QStringLiteral("/site/css/../css/site.css")).toStdWString()));
    QVERIFY(!CClassFinder::SamePath(site.toStdWString(), (root + QStringLiteral("/site/CSS/site.css")).toStdWString()));
}

void tst_ClassFinder::definitionsAndClasses()
{
    CTestHost host;
    CClassFinder finder;
    finder.SetApplication(&host);
    CFakeDocument page(L"/w/index.html");
    CFakeDocument other(L"/w/other.html");
    // The first path is the page that owns the table, the second the sheet the selectors came
    // from. The calls here make three tables: two for index.html and one for other.html, which
    // shares a.css.
    finder.CollectSelectors(L"/w/index.html", L"/w/a.css",
                            {item(QStringLiteral(".a"), 0), item(QStringLiteral("div.b"), 3), item(QStringLiteral("#c"), 5),
                             item(QStringLiteral(".menu li.active"), 7)});
    finder.CollectSelectors(L"/w/index.html", L"/w/b.css", {item(QStringLiteral("#main .a"), 1), item(QStringLiteral(".a"), 4)});
    finder.CollectSelectors(L"/w/other.html", L"/w/a.css", {item(QStringLiteral(".a"), 0)});

    // The return value is 1 although three rules match; the number of hits comes from
    // GetClassCount(). They are ".a" in a.css and "#main .a" and ".a" in b.css. The table of
    // other.html adds nothing.
    QCOMPARE(finder.FindClassDefinitions(&page, L"a"), 1);
    QCOMPARE(finder.GetClassCount(), 3);
    QStringList found;
    for (int i = 0; i < finder.GetClassCount(); ++i) {
        STextRange range;
        const QString path = QString::fromStdWString(finder.GetClass(i, &range));
        found << path + QLatin1Char(':') + QString::number(range.start.y) + QLatin1Char(':') + QString::number(range.start.x);
    }
    // In table order, entries in parser order; the range starts at the rule's line start.
    QCOMPARE(found, (QStringList{"/w/a.css:0:0", "/w/b.css:1:0", "/w/b.css:4:0"}));
    finder.FindClassDefinitions(&page, L"active");
    // A new query replaces the previous result, so the three hits for "a" are gone and the one in
    // ".menu li.active" remains.
    QCOMPARE(finder.GetClassCount(), 1);

    finder.FindClasses(&page);
    QStringList names;
    for (int i = 0; i < finder.GetSelectorCount(); ++i)
        names << QString::fromStdWString(finder.GetSelector(i, nullptr));
    // "#c" is left out because it names no class. A leading dot is dropped and dots further in
    // stay, so ".menu li.active" becomes "menu li.active" and "div.b" is unchanged.
    QCOMPARE(names, (QStringList{"a", "div.b", "menu li.active", "#main .a", "a"}));
    // After FindClasses() the class list holds the page's style sheets, one entry for each of its
    // two tables, instead of single rules.
    QCOMPARE(finder.GetClassCount(), 2);
    QCOMPARE(finder.GetClass(0, nullptr), std::wstring(L"/w/a.css"));
    QCOMPARE(finder.GetClass(1, nullptr), std::wstring(L"/w/b.css"));

    // The other page sees only its own table.
    finder.FindClassDefinitions(&other, L"b");
    QCOMPARE(finder.GetClassCount(), 0);
}

void tst_ClassFinder::resultsOutOfRange()
{
    CTestHost host;
    CClassFinder finder;
    finder.SetApplication(&host);
    CFakeDocument page(L"/w/index.html");
    // With an empty owner the table is found through the file's own path, as for styles written in
    // the page itself.
    finder.CollectSelectors(std::wstring(), L"/w/index.html", {item(QStringLiteral(".a"), 2)});
    finder.FindClassDefinitions(&page, L"a");
    QCOMPARE(finder.GetClassCount(), 1);
    // Odd values that no lookup would produce, so a write to the range on a failed call would
    // show.
    STextRange untouched{CTextPoint(7, 8), CTextPoint(9, 10)};
    QCOMPARE(finder.GetClass(1, &untouched), std::wstring());
    QCOMPARE(finder.GetClass(-1, &untouched), std::wstring());
    QCOMPARE(untouched.start, CTextPoint(7, 8));
    QCOMPARE(untouched.end, CTextPoint(9, 10));
    // FindClassDefinitions() leaves the selector list empty, so even index 0 is out of range and
    // gives an empty string.
    QCOMPARE(finder.GetSelector(0, nullptr), std::wstring());
}

void tst_ClassFinder::tablesRebuiltInPlace()
{
    CTestHost host;
    CClassFinder finder;
    finder.SetApplication(&host);
    finder.CollectSelectors(L"/w/one.html", L"/w/s.css", {item(QStringLiteral(".x"), 0)});
    finder.CollectSelectors(L"/w/two.html", L"/w/s.css", {item(QStringLiteral(".x"), 0)});
    // The same owner and sheet as the first call: the entries are replaced, not added to, and the
    // table keeps its place at index 0. The table of two.html uses the same sheet and must keep
    // its single entry.
    finder.CollectSelectors(L"/w/one.html", L"/w/s.css", {item(QStringLiteral(".y"), 1), item(QStringLiteral(".z"), 2)});
    QCOMPARE(int(finder.Tables().size()), 2);
    QCOMPARE(finder.Tables().at(0)->sOwnerPath, std::wstring(L"/w/one.html"));
    QCOMPARE(int(finder.Tables().at(0)->aEntries.size()), 2);
    QCOMPARE(int(finder.Tables().at(1)->aEntries.size()), 1);
    // A path that differs in letter case is another file.
    finder.CollectSelectors(L"/w/ONE.html", L"/w/s.css", {item(QStringLiteral(".q"), 0)});
    QCOMPARE(int(finder.Tables().size()), 3);
    // An owner that goes takes its tables with it.
    {
        CFakeDocument one(L"/w/one.html");
        finder.OnDocumentDestroyed(&one);
    }
    // Three tables less the one owned by one.html. The others close up in their old order, and
    // ONE.html survives because owners are compared with letter case.
    QCOMPARE(int(finder.Tables().size()), 2);
    QCOMPARE(finder.Tables().at(0)->sOwnerPath, std::wstring(L"/w/two.html"));
    QCOMPARE(finder.Tables().at(1)->sOwnerPath, std::wstring(L"/w/ONE.html"));
}

void tst_ClassFinder::withoutApplication()
{
    CClassFinder finder;
    CFakeDocument page(L"/w/index.html");
    finder.CollectSelectors(std::wstring(), L"/w/index.html", {item(QStringLiteral(".a"), 2)});
    // Without an application the call still returns 1, yet no result is stored, so the return
    // value alone does not say that something was found.
    QCOMPARE(finder.FindClassDefinitions(&page, L"a"), 1);
    QCOMPARE(finder.GetClassCount(), 0);
    QCOMPARE(finder.FindClasses(&page), 1);
    QCOMPARE(finder.GetSelectorCount(), 0);
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_ClassFinder)
#include "tst_classfinder.moc"
