// The workspace pop-ups: the rows they gather, how typing narrows them, what OK hands
// back, the sizes and column widths they keep, and the shortened paths they paint.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Lib/MessageBox.h"
#include "Portfolio/FindSymbolsInWorkspace.h"
#include "Portfolio/OpenFileInWorkspace.h"
#include "Portfolio/SymbolSelector.h"
#include "Portfolio/WorkSpaceCommandCtrl.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::Portfolio;

namespace {

// The cast is unchecked, so it holds only while the running application object is a CTestApp; the
// fixture reaches the registry pointer and the scale through it.
CTestApp *App()
{
    return static_cast<CTestApp *>(qApp);
}

// The name is cut from the path text alone, so the files need not exist. The icon and the last
// member stay null, which is enough for filtering and for reading paths back.
std::vector<Item> Rows(const QStringList &paths)
{
    std::vector<Item> rows;
    for (const QString &path : paths)
        rows.push_back(Item{QFileInfo(path).fileName().toStdWString(), path.toStdWString(), QIcon(), nullptr});
    return rows;
}

// Keeps the model's own order, so a comparison with the result checks the order of the rows as
// well as which ones are left.
QStringList ShownPaths(const CWorkSpaceSpeedListModel &model)
{
    QStringList out;
    for (const Item &row : model.GetShownItems())
        out << QString::fromStdWString(row.path);
    return out;
}

using namespace TE::SyntaxParser;

// Column comes before line in both pairs. Lines count from 0 and the end column lies one past the
// last character: foo at columns 9 to 11 of the second line is 9, 1, 12, 1.
SSymbolRange Place(const wchar_t *file, int startColumn, int startLine, int endColumn, int endLine)
{
    SSymbolRange range;
    range.file = file;
    range.startColumn = startColumn;
    range.startLine = startLine;
    range.endColumn = endColumn;
    range.endLine = endLine;
    return range;
}

class CFakeSymbol : public IGRSymbol
{
public:
    CFakeSymbol(const std::wstring &name, std::vector<SSymbolRange> places)
        : m_name(name)
        , m_places(std::move(places))
    {}
    std::wstring GetName() const override { return m_name; }
    ISynRegion *GetKind() const override { return nullptr; }
    std::vector<SSymbolRange> GetPlaces() const override { return m_places; }
    const IGRClassInfo *GetClassInfo() const override { return nullptr; }
    const ISymbolInfo &GetInfo() const override { return m_info; }
    // Not part of the symbol interface: a test fills it directly, and CFakeTree::GetChildren is
    // what reads it.
    std::vector<GRSymbolPtr> m_children;

private:
    std::wstring m_name;
    std::vector<SSymbolRange> m_places;
    CSymbolInfo m_info;
};

class CFakeTree : public ISymbolTree
{
public:
    std::vector<GRSymbolPtr> GetTopSymbols() override { return m_top; }
    std::vector<GRSymbolPtr> GetChildren(const GRSymbolPtr &symbol) override
    {
        // Unchecked cast: every symbol put into this tree, at any depth, must be a CFakeSymbol.
        return static_cast<CFakeSymbol *>(symbol.get())->m_children;
    }
    std::vector<GRSymbolPtr> m_top;
};

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot of the same name ending
// in _data, with init before and cleanup after each run. State that must not pass from one row to
// the next therefore belongs in those two; m_dir is the exception and lives as long as the object.
class TestWorkspace : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the registry. The application gets only a raw pointer to it, which has to be cleared
    // before this is reset.
    std::unique_ptr<CTERegistryManager> m_registry;

private slots:
    void init()
    {
        // Counts across all runs, so each one opens a fresh file (w1.ini, w2.ini and so on) in the
        // shared folder. With one fixed name, the widths saved by one row of columnWidths would
        // still be there for the "none stored" row.
        static int round = 0;
        m_registry = std::make_unique<CTERegistryManager>();
        m_registry->Init(App(),
                         L"Software\\Tessel\\TesselIDE\\",
                         new QSettings(m_dir.filePath(QStringLiteral("w%1.ini").arg(++round)), QSettings::IniFormat));
        App()->m_pRegistry = m_registry.get();
        App()->m_fScale = 1.0f;
    }

    void cleanup()
    {
        TE::Base::SetDialogAnswerer({});
        // Cleared before the registry is destroyed, so the application never holds a pointer to a
        // dead object.
        App()->m_pRegistry = nullptr;
        m_registry.reset();
        // defaultSize changes the scale, and a failed check leaves the test early, so it is put
        // back here and not at the end of that test.
        App()->m_fScale = 1.0f;
    }

    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        // The same paths in the same order as the rows fileFilter loads; the two lists must be
        // changed together, since the empty filter expects all of them back unsorted.
        const QString all = QStringLiteral("/w/index.php|/w/x/Index.php|/w/index.html|/w/view/a.php|/w/views/b.php|"
                                           "/x/a1/y/b2.php|/w/sub/viewer.php");
        QTest::newRow("empty: everything") << "" << all.split(QLatin1Char('|'));
        // The name must begin with the filter.
        QTest::newRow("inside a name") << "dex" << QStringList();
        QTest::newRow("beginning, any case")
            << "ind" << QStringList{"/w/index.php", "/w/x/Index.php", "/w/index.html"};
        QTest::newRow("capitals") << "IND" << QStringList{"/w/index.php", "/w/x/Index.php", "/w/index.html"};
        // A separator switches to the path rule: the path holds the filter, or its
        // segments in order.
        QTest::newRow("folder") << "view/" << QStringList{"/w/view/a.php", "/w/views/b.php", "/w/sub/viewer.php"};
        QTest::newRow("backslash is a separator too")
            << "view\\" << QStringList{"/w/view/a.php", "/w/views/b.php", "/w/sub/viewer.php"};
        // Two paths that pass "view/" drop out here. In /w/views/b.php the part after views has no
        // "a", and in /w/sub/viewer.php the match for "view" is already in the last part, so no
        // later part is left for "a".
        QTest::newRow("whole path part") << "/view/a" << QStringList{"/w/view/a.php"};
        // "a" is found in a1, the folder y is passed over, and "b" is found in b2.php. Segments
        // need not fill a whole part of the path nor stand in neighbouring ones.
        QTest::newRow("segments in order") << "a/b" << QStringList{"/x/a1/y/b2.php"};
        QTest::newRow("segments out of order") << "b2/x" << QStringList();
        QTest::newRow("no such path") << "q/" << QStringList();
    }

    void fileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        CFileWorkSpaceSpeedListModel model;
        model.SetItems(Rows({"/w/index.php", "/w/x/Index.php", "/w/index.html", "/w/view/a.php", "/w/views/b.php",
                             "/x/a1/y/b2.php", "/w/sub/viewer.php"}));
        model.ApplyFilter(filter.toStdWString());
        QCOMPARE(ShownPaths(model), shown);
        // The view asks rowCount how much to draw, so it has to agree with the filtered list and
        // not with the full one.
        QCOMPARE(model.rowCount(), shown.size());
    }

    void matchPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("match");
        QTest::newRow("segments") << "/x/a1/y/b2.php" << "a/b" << true;
        QTest::newRow("reversed") << "/x/a1/y/b2.php" << "b/a" << false;
        QTest::newRow("contained") << "/w/src/app/main.php" << "src/app" << true;
        // The path does not hold "src/main" as it stands; it matches because "main" is found in a
        // part after src, with app skipped.
        QTest::newRow("segments over a folder") << "/w/src/app/main.php" << "src/main" << true;
        QTest::newRow("later segment first") << "/w/src/app/main.php" << "main/src" << false;
        // After the last separator there is nothing left to look in.
        QTest::newRow("nothing after the name") << "/w/ab.php" << "ab/b" << false;
        // The doubled slashes keep the path from holding the filter whole, so the match rests on
        // src and then a, while the empty segments ask for nothing.
        QTest::newRow("empty segments") << "/w/src/a.php" << "//src//a" << true;
    }

    void matchPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(bool, match);
        QCOMPARE(MatchPath(path.toStdWString(), filter.toStdWString()), match);
    }

    // The plain model looks for the text anywhere in the name, unlike the file model, where the
    // name must begin with it. The row zz has "bc" only in its path and must stay hidden, while
    // Shop::ABC matches in the middle and in other case.
    void symbolFilterLooksAtTheNameOnly()
    {
        CWorkSpaceSpeedListModel model;
        std::vector<Item> rows{Item{L"abcd", L"/p/x.php", QIcon(), nullptr},
                               Item{L"zz", L"/p/bc.php", QIcon(), nullptr},
                               Item{L"Shop::ABC", L"/p/y.php", QIcon(), nullptr}};
        model.SetItems(rows);
        model.ApplyFilter(L"bc");
        QCOMPARE(ShownPaths(model), (QStringList{"/p/x.php", "/p/y.php"}));
        model.ApplyFilter(L"BC");
        QCOMPARE(ShownPaths(model), (QStringList{"/p/x.php", "/p/y.php"}));
        model.ApplyFilter(L"nothing");
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Symbol"));
        CFileWorkSpaceSpeedListModel files;
        QCOMPARE(files.headerData(0, Qt::Horizontal).toString(), QStringLiteral("File name"));
        QCOMPARE(files.headerData(1, Qt::Horizontal).toString(), QStringLiteral("File path"));
    }

    // Nodes at every depth are gathered into one flat list. The mixed case matters: a
    // case-sensitive sort would give A, C, b, d instead of A, b, C, d.
    void projectFilesAreTheRows()
    {
        ProjectTree tree;
        auto root = tree.append_child({}, SProjectNode(L"/p/p.tepprj", QIcon(), 2));
        auto lib = tree.append_child(root, SProjectNode(L"/p/lib", QIcon(), 1));
        tree.append_child(lib, SProjectNode(L"/p/lib/b.php", QIcon(), 0));
        auto deep = tree.append_child(lib, SProjectNode(L"/p/lib/deep", QIcon(), 1));
        tree.append_child(deep, SProjectNode(L"/p/lib/deep/C.php", QIcon(), 0));
        tree.append_child(root, SProjectNode(L"/p/A.php", QIcon(), 0));
        tree.append_child(root, SProjectNode(L"/p/empty", QIcon(), 1));
        tree.append_child(root, SProjectNode(L"/p/d.php", QIcon(), 0));
        CWorkSpaceItemsSource source(&tree);
        std::vector<Item> got;
        // Connected before Publish, and got is read as soon as Publish returns, so the rows have
        // to arrive within that call. The slot copies them because it is only lent a reference.
        source.sigItemsReady.connect([&got](std::vector<Item> &rows) { got = rows; });
        source.Publish();
        QStringList names, paths;
        for (const Item &row : got) {
            names << QString::fromStdWString(row.name);
            paths << QString::fromStdWString(row.path);
        }
        // Folders are never rows; the rows come sorted by name without regard to case.
        QCOMPARE(names, (QStringList{"A.php", "b.php", "C.php", "d.php"}));
        // Checked beside the names to show that sorting moves whole rows, so each name keeps its
        // own path.
        QCOMPARE(paths, (QStringList{"/p/A.php", "/p/lib/b.php", "/p/lib/deep/C.php", "/p/d.php"}));
    }

    void symbolRows()
    {
        CFakeTree tree;
        auto shop = boost::make_shared<CFakeSymbol>(L"Shop", std::vector<SSymbolRange>{Place(L"/p/shop.php", 6, 0, 10, 0)});
        shop->m_children.push_back(
            boost::make_shared<CFakeSymbol>(L"add", std::vector<SSymbolRange>{Place(L"/p/shop.php", 22, 0, 25, 0)}));
        // Declared in two files, and twice in one (inside conditions).
        auto f = boost::make_shared<CFakeSymbol>(
            L"f", std::vector<SSymbolRange>{Place(L"/p/a.php", 9, 1, 10, 1), Place(L"/p/b.php", 9, 1, 10, 1),
                                            Place(L"/p/b.php", 9, 5, 10, 5)});
        // Without a place it gives no row, but its members do.
        auto bare = boost::make_shared<CFakeSymbol>(L"Bare", std::vector<SSymbolRange>{});
        bare->m_children.push_back(
            boost::make_shared<CFakeSymbol>(L"m", std::vector<SSymbolRange>{Place(L"/p/c.php", 0, 2, 1, 2)}));
        tree.m_top = {shop, f, bare};
        CWorkSpaceItemsSource source(&tree);
        QStringList rows;
        for (const Item &row : source.GetItems())
            rows << QString::fromStdWString(row.name) + QLatin1Char('@') + QString::fromStdWString(row.path);
        // One row per place, not per symbol: f has three places and gives three rows, two of them
        // with the same name and file. Members carry their owner's name in front, even when the
        // owner has no row itself, as with Bare::m.
        QCOMPARE(rows,
                 (QStringList{"Bare::m@/p/c.php", "f@/p/a.php", "f@/p/b.php", "f@/p/b.php", "Shop@/p/shop.php",
                              "Shop::add@/p/shop.php"}));

        // Each row hands back its own place.
        CFindSymbolsInWorkSpaceCtrl popup(nullptr, App());
        popup.InitControls();
        std::vector<Item> items = source.GetItems();
        popup.SetItems(items);
        QCOMPARE(popup.windowTitle(), QStringLiteral("Find symbols"));
        QList<int> lines;
        QStringList files;
        // Rows 1 to 3 are the three f rows of the sorted list above, row 0 being Bare::m. The last
        // two differ only in their line, 1 against 5, so a result looked up by name and file would
        // fail here.
        for (int row = 1; row <= 3; ++row) {
            popup.GetList()->selectRow(row);
            popup.accept();
            QVERIFY(popup.GetResult());
            QCOMPARE(popup.GetResult()->name, std::wstring(L"f"));
            files << QString::fromStdWString(popup.GetResult()->range.file);
            lines << popup.GetResult()->range.startLine;
        }
        QCOMPARE(files, (QStringList{"/p/a.php", "/p/b.php", "/p/b.php"}));
        QCOMPARE(lines, (QList<int>{1, 1, 5}));
        // Typing keeps the qualified names that hold the text.
        QTest::keyClicks(popup.GetEdit(), QStringLiteral("ADD"));
        // The filter ignores case, so only Shop::add is left. The test selects nothing itself: the
        // change of filter has to select that row for the accept below to return it.
        QCOMPARE(popup.GetList()->GetModel()->rowCount(), 1);
        popup.accept();
        QCOMPARE(popup.GetResult()->name, std::wstring(L"Shop::add"));
        // Nothing matches: OK closes without a result.
        QTest::keyClicks(popup.GetEdit(), QStringLiteral("zzz"));
        // The keys are added to the text already there, making the filter "ADDzzz". This accept
        // must also drop the result of the one before, or Shop::add would be returned again.
        popup.accept();
        QVERIFY(!popup.GetResult());
    }

    void narrowToTheName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("range");
        QTest::addColumn<QList<int>>("selected");
        // range and selected: start column, start line, end column, end line.
        QTest::newRow("function") << "<?php\nfunction foo() {}" << "foo" << QList<int>{0, 1, 18, 1} << QList<int>{9, 1, 12, 1};
        // Only the part after "::" is looked for in the text. "public static function " is 23
        // characters long, so from column 4 the name starts at 27 and ends at 30.
        QTest::newRow("modifiers")
            << "<?php class A {\n    public static function foo() {}\n}" << "A::foo" << QList<int>{4, 1, 35, 1}
            << QList<int>{27, 1, 30, 1};
        QTest::newRow("final readonly class") << "<?php final readonly class P {}" << "P" << QList<int>{6, 0, 31, 0}
                                              << QList<int>{27, 0, 28, 0};
        QTest::newRow("enum") << "<?php enum Suit {}" << "Suit" << QList<int>{6, 0, 18, 0} << QList<int>{11, 0, 15, 0};
        QTest::newRow("trait") << "<?php trait T {}" << "T" << QList<int>{6, 0, 16, 0} << QList<int>{12, 0, 13, 0};
        // The namespace is not written at the declaration, so only Shop, the part after the last
        // backslash, can be found there.
        QTest::newRow("namespaced class") << "<?php class Shop {}" << "App\\Shop" << QList<int>{6, 0, 19, 0}
                                          << QList<int>{12, 0, 16, 0};
        // A name that is also the end of a keyword or modifier before it.
        QTest::newRow("keyword tail") << "<?php function on() {}" << "on" << QList<int>{6, 0, 22, 0}
                                      << QList<int>{15, 0, 17, 0};
        // The "f" that opens the word function at column 6 must not be taken; the name is the one
        // standing alone at column 15.
        QTest::newRow("one letter") << "<?php function f() {}" << "f" << QList<int>{6, 0, 21, 0} << QList<int>{15, 0, 16, 0};
        // The letters "at" also stand inside static at column 13, so the first occurrence in the
        // range is the wrong one and the selection belongs at 27.
        QTest::newRow("modifier tail") << "<?php class A {\n    public static function at() {}\n}" << "A::at"
                                       << QList<int>{4, 1, 34, 1} << QList<int>{27, 1, 29, 1};
        // The index may give the name's own place already.
        QTest::newRow("name only") << "<?php function foo() {}" << "foo" << QList<int>{15, 0, 18, 0} << QList<int>{15, 0, 18, 0};
        QTest::newRow("variable keeps its $") << "<?php $total = 1;" << "$total" << QList<int>{6, 0, 16, 0}
                                              << QList<int>{6, 0, 12, 0};
        // The $ is selected although the name lacks it: the selection starts at 6, not 7, the same
        // as in the row above.
        QTest::newRow("variable named without $") << "<?php $total = 1;" << "total" << QList<int>{6, 0, 16, 0}
                                                  << QList<int>{6, 0, 12, 0};
        QTest::newRow("blank lines first") << "<?php\n\n  \t\nconst LIMIT = 3;" << "LIMIT" << QList<int>{5, 0, 16, 3}
                                           << QList<int>{6, 3, 11, 3};
        // A name not in the range: its length from the first character that is not blank.
        QTest::newRow("name not found") << "<?php   xyz();" << "abc" << QList<int>{5, 0, 14, 0} << QList<int>{8, 0, 11, 0};
        // Columns count QString's UTF-16 units, in which the emoji takes two. Counted as one
        // character it would move g from column 22 to 21.
        QTest::newRow("emoji before the name") << QString::fromUtf8("<?php /*\xF0\x9F\x98\x80*/ function g() {}") << "g"
                                               << QList<int>{6, 0, 30, 0} << QList<int>{22, 0, 23, 0};
    }

    void narrowToTheName()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QList<int>, range);
        QFETCH(QList<int>, selected);
        // Filled in by Narrow, with the column in x and the line in y; they mean something only
        // when it returns true.
        QPoint start, end;
        QVERIFY(CSymbolSelector::Narrow(name.toStdWString(), Place(L"/f.php", range[0], range[1], range[2], range[3]),
                                        text.split(QLatin1Char('\n')), start, end));
        QCOMPARE((QList<int>{start.x(), start.y(), end.x(), end.y()}), selected);
    }

    void narrowOutsideTheText()
    {
        QPoint start, end;
        QVERIFY(!CSymbolSelector::Narrow(L"f", Place(L"/f.php", 0, 5, 1, 5), QStringList{"<?php", "function f() {}"},
                                         start, end));
        QVERIFY(!CSymbolSelector::Narrow(L"f", Place(L"/f.php", 0, -1, 1, 0), QStringList{"x"}, start, end));
    }

    void shortenedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "/a/b.php" << 80 << 100 << "/a/b.php";
        // 18 characters twice as wide as the cell: 18 / 2 - 3 = 6 kept.
        QTest::newRow("twice too wide") << "/a/b/c/d/e/f/g.php" << 180 << 90 << ".../g.php";
        // 23 characters at 250 / 200 = 1.25 times the cell: 23 / 1.25 = 18, less 3 for the leading
        // dots, leaves the last 15, "/site/index.php".
        QTest::newRow("a little too wide") << "/srv/www/site/index.php" << 250 << 200 << ".../site/index.php";
        // The text is 36 times as wide as the cell, so not even one character would fit after the
        // dots, and nothing of the path is shown.
        QTest::newRow("very narrow") << "/a/b/c/d/e/f/g.php" << 180 << 5 << "......";
        // The ratio of text to cell cannot be formed with a width of 0, so the path comes back
        // whole.
        QTest::newRow("no width") << "/a/b.php" << 80 << 0 << "/a/b.php";
    }

    void shortenedPaths()
    {
        QFETCH(QString, path);
        QFETCH(int, textWidth);
        QFETCH(int, cellWidth);
        QFETCH(QString, shown);
        // Both widths are passed in as plain numbers, so the expected texts do not depend on the
        // fonts of the machine.
        QCOMPARE(CFilePathItemDelegate::ShortenPath(path, textWidth, cellWidth), shown);
    }

    void columnWidths_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QList<int>>("widths");
        // 100 and 150 make 250 of the table's 400, so the last column is widened from 150 to 300
        // to fill it.
        QTest::newRow("two stored, short of the table") << QStringList{"100", "150"} << QList<int>{100, 300};
        // With nothing stored the two columns share the width equally.
        QTest::newRow("none stored") << QStringList() << QList<int>{200, 200};
        // 550 is more than 400, and the stored widths are kept without being shrunk to fit.
        QTest::newRow("wider than the table") << QStringList{"300", "250"} << QList<int>{300, 250};
        // A value that is not a number counts as 0.
        QTest::newRow("not a number") << QStringList{"x", "150"} << QList<int>{0, 400};
    }

    void columnWidths()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, widths);
        // A dialog 410 wide leaves the table 400 within its margins.
        m_registry->SaveDialogSize(L"FWSCTRL", QSize(410, 300));
        // Written before the pop-up is built, since that is when stored values are taken up. With
        // an empty list no key is written at all, which is the "none stored" case.
        for (int i = 0; i < stored.size(); ++i)
            m_registry->SetValue(L"Dialogs/FWSCTRL", L"column" + std::to_wstring(i), stored[i].toStdWString());
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        popup.InitControls();
        // The layout gives the table its real width when the dialog is shown, so the checks on
        // widths come after this.
        popup.show();
        QCOMPARE(popup.size(), QSize(410, 300));
        QCOMPARE(popup.GetList()->width(), 400);
        QHeaderView *header = popup.GetList()->horizontalHeader();
        QCOMPARE((QList<int>{header->sectionSize(0), header->sectionSize(1)}), widths);
    }

    void sizesAndWidthsAreKeptAlsoOnCancel_data()
    {
        QTest::addColumn<bool>("files");
        QTest::newRow("open file") << true;
        QTest::newRow("symbols") << false;
    }

    void sizesAndWidthsAreKeptAlsoOnCancel()
    {
        QFETCH(bool, files);
        std::unique_ptr<CWorkSpaceCommandCtrl> popup;
        if (files)
            popup = std::make_unique<COpenFileInWorkSpaceCtrl>(nullptr, App());
        else
            popup = std::make_unique<CFindSymbolsInWorkSpaceCtrl>(nullptr, App());
        // Each pop-up keeps its values under its own name, so resizing one leaves the other alone.
        const std::wstring name = files ? L"FWSCTRL" : L"FSCTRL";
        popup->InitControls();
        popup->show();
        popup->resize(520, 330);
        // 123 and 77 together fall far short of the table, so finding them stored shows that the
        // columns are saved as they stand and not as stretched to fill it.
        popup->GetList()->horizontalHeader()->resizeSection(0, 123);
        popup->GetList()->horizontalHeader()->resizeSection(1, 77);
        // Clicks the real button instead of calling reject, so its connection is tested as well.
        popup->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(popup->result(), int(QDialog::Rejected));
        QCOMPARE(m_registry->LoadDialogSize(name), QSize(520, 330));
        QCOMPARE(m_registry->GetValue(L"Dialogs/" + name, L"column0"), std::wstring(L"123"));
        QCOMPARE(m_registry->GetValue(L"Dialogs/" + name, L"column1"), std::wstring(L"77"));
    }

    void defaultSize_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("size");
        // One side too small discards both: the height of 500 is dropped with the width of 10, and
        // the default of 700 by 400 is used times the scale, 1050 by 600 at 1.5.
        QTest::newRow("too narrow") << QSize(10, 500) << 1.5f << QSize(1050, 600);
        QTest::newRow("too low") << QSize(500, 19) << 1.0f << QSize(700, 400);
        QTest::newRow("none") << QSize() << 1.0f << QSize(700, 400);
        QTest::newRow("kept") << QSize(640, 320) << 1.0f << QSize(640, 320);
    }

    void defaultSize()
    {
        QFETCH(QSize, stored);
        QFETCH(float, scale);
        QFETCH(QSize, size);
        // Set before the pop-up is built, because the default size depends on it.
        App()->m_fScale = scale;
        // The "none" row holds an invalid QSize, which stands for storing nothing.
        if (stored.isValid())
            m_registry->SaveDialogSize(L"FWSCTRL", stored);
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        popup.InitControls();
        QCOMPARE(popup.size(), size);
        QVERIFY(popup.isModal());
        QCOMPARE(popup.windowTitle(), QStringLiteral("Open File In Workspace"));
    }

    void typingAndKeys()
    {
        // Real files are needed because OK returns only a path that exists. The third row,
        // gone.php, is never created.
        QTemporaryDir dir;
        const QString a = dir.path() + QStringLiteral("/alpha.php");
        const QString b = dir.path() + QStringLiteral("/beta.php");
        QFile(a).open(QIODevice::WriteOnly);
        QFile(b).open(QIODevice::WriteOnly);
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        popup.InitControls();
        std::vector<Item> rows = Rows({a, b, dir.path() + QStringLiteral("/gone.php")});
        popup.SetItems(rows);
        popup.show();
        QCOMPARE(popup.GetSelectedItem()->path, a.toStdWString());
        // Up and Down in the edit move the table's selection.
        QTest::keyClick(popup.GetEdit(), Qt::Key_Down);
        QCOMPARE(popup.GetSelectedItem()->path, b.toStdWString());
        QTest::keyClick(popup.GetEdit(), Qt::Key_Up);
        QCOMPARE(popup.GetSelectedItem()->path, a.toStdWString());
        // Every change of the filter selects the first row.
        QTest::keyClicks(popup.GetEdit(), QStringLiteral("b"));
        QCOMPARE(popup.GetSelectedItem()->path, b.toStdWString());
        // Emptying the filter brings back all three rows, and the selection goes to the first,
        // alpha.php, instead of staying on beta.php.
        QTest::keyClick(popup.GetEdit(), Qt::Key_Backspace);
        QCOMPARE(popup.GetSelectedItem()->path, a.toStdWString());
        QTest::keyClicks(popup.GetEdit(), QStringLiteral("be"));
        QTest::keyClick(popup.GetEdit(), Qt::Key_Return);
        QCOMPARE(popup.result(), int(QDialog::Accepted));
        QCOMPARE(popup.GetResult(), b.toStdWString());
    }

    void okWithoutAFileGivesNothing_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("nothing matches") << "zzz";
        // Here a row does match and is selected, but no such file was created in the folder, so
        // the result is empty for a different reason than in the row above.
        QTest::newRow("file deleted since") << "gone";
    }

    void okWithoutAFileGivesNothing()
    {
        QFETCH(QString, filter);
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        popup.InitControls();
        std::vector<Item> rows = Rows({m_dir.path() + QStringLiteral("/gone.php")});
        popup.SetItems(rows);
        popup.show();
        QTest::keyClicks(popup.GetEdit(), filter);
        popup.accept();
        // The dialog still counts as accepted, so a caller has to look at the returned path and
        // cannot rely on the dialog's result code alone.
        QCOMPARE(popup.result(), int(QDialog::Accepted));
        QVERIFY(popup.GetResult().empty());
    }

    void iconsByExtension()
    {
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        // A platform without file icons gives a null icon here, and the checks below would then
        // say nothing about the pop-up.
        if (QFileIconProvider().icon(QFileInfo(QStringLiteral("/w/a.php"))).isNull())
            QSKIP("no file icons on this platform");
        // Files that share the text after their last dot share one icon.
        const QIcon first = popup.GetItemIcon(Item{L"a.php", L"/w/a.php", {}, nullptr});
        const QIcon second = popup.GetItemIcon(Item{L"b.php", L"/other/b.php", {}, nullptr});
        // Copies of one QIcon have the same cache key, while icons made separately do not, so
        // equal keys show that the second call reused the first icon although the folders differ.
        QCOMPARE(first.cacheKey(), second.cacheKey());
        // A name without a dot has no extension to go by and must still get an icon.
        QVERIFY(!popup.GetItemIcon(Item{L"README", L"/nowhere/README", {}, nullptr}).isNull());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class is complete.
TESSEL_TEST_APP_MAIN(TestWorkspace)
#include "tst_workspace.moc"
