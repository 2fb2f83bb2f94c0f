// The site's menu paths on the real parser, editor and project model (the plug-in test
// kit): what the menu-path parser finds in menu hooks, the cache in the project file with
// the routes of version 8 sites, and the search dialog with real widgets.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"
#include "Plugins/Vantor/Components/SiteVersion.h"
#include "Plugins/Vantor/Components/VantorCSLoader.h"
#include "Plugins/Vantor/Components/VantorExeption.h"
#include "Plugins/Vantor/Components/VantorMenuDataKeeper.h"
#include "Plugins/Vantor/Components/VantorMenuPathDlg.h"
#include "Plugins/Vantor/Components/VantorMenuPathParser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <set>

using TE::Base::CTextPoint;
using TE::Vantor::MenuPathMap;
using TE::Vantor::SMenuPathRecord;
using TE::Vantor::TextPairs;

namespace {

// Converts the wide strings of the menu-path types to Qt text, so that a failed QCOMPARE prints
// both values readably; W below is the way back.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

std::wstring W(const QString &text)
{
    return text.toStdWString();
}

// Takes columns before lines, in the order of the fields of the data attribute: Record("/f", "g",
// 1, 0, 3, 4) is what "/f;g;1;0;3;4;" stands for. Swapping x and y here would shift the expected
// values of many cases.
SMenuPathRecord Record(const QString &file, const QString &function, int x1, int y1, int x2, int y2)
{
    SMenuPathRecord record;
    record.file = W(file);
    record.function = W(function);
    record.startColumn = x1;
    record.startLine = y1;
    record.endColumn = x2;
    record.endLine = y2;
    return record;
}

// Flattens a map to one line in path order, such as "loose=/n;f;0;0;1;0; p=/m;first;1;2;3;4;".
// Comparing these texts checks paths, files, functions and ranges at once, and a failure shows the
// whole difference.
QString Describe(const MenuPathMap &paths)
{
    QStringList out;
    for (const auto &entry : paths)
        out << Q(entry.first) + QLatin1Char('=') + Q(TE::Vantor::FormatMenuPathData(entry.second));
    return out.join(QLatin1Char(' '));
}

// A menu hook around the statements.
QString Hook(const QString &name, const QString &body)
{
    return QStringLiteral(
               "<?php\n\nfunction %1() {\n  $items = array();\n%2\n  return $items;\n}\n")
        .arg(name, body);
}

} // namespace

// The cases share one running kit, while each builds its own keeper and, where needed, its own
// loader. A case that opens a project closes it at its end, so that the next one starts without an
// open project.
class tst_VantorMenuPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void hookItems_data();
    void hookItems();
    void editsBetweenWholePassesKeepTheFindings();

    void writtenCacheText();
    void cacheThroughTheProjectFile();
    void firstOfTwoEntriesAndBrokenCaches();
    void routesOfVersion8Sites_data();
    void routesOfVersion8Sites();
    void filesOutsideTheProjectAreNotWritten();
    void changedFileIsParsedAgain();

    void filterKeepsContainingRows();
    void downThenReturnAcceptsThatCell();
    void okWithoutSelectionGivesNothing();
    void storedSizeAndColumns();

private:
    // Asks the kit at each use instead of keeping the pointer, as the cases open and close several
    // projects on the same kit.
    TE::Portfolio::IPortfolio *Project() const { return m_pKit->Project(); }
    // A site folder with its description and the files (name, text) below it.
    QString
    Site(const QString &name, const QByteArray &systemInfo, const QMap<QString, QByteArray> &files);
    // The paths the menu-path parser finds in a whole pass over the document.
    MenuPathMap ParsedPaths(const QString &text, QString *path = nullptr);

    // Held by pointer because the kit is built in initTestCase and has to be taken down at a fixed
    // moment in cleanupTestCase, not whenever the test object goes.
    std::unique_ptr<CPluginTestKit> m_pKit;
};

// Qt Test runs this once before the cases. If the kit is not valid the check fails here and the
// cases are not run, so they can use m_pKit without testing it.
void tst_VantorMenuPaths::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    m_pKit->Start();
}

// Runs once after the last case, also when initTestCase failed; reset on an empty pointer does
// nothing.
void tst_VantorMenuPaths::cleanupTestCase()
{
    m_pKit.reset();
}

// Returns the folder, or an empty string as soon as one write fails, which the callers check
// before they open the project. It adds files and removes none, so each case needs a folder name
// of its own.
QString tst_VantorMenuPaths::Site(const QString &name,
                                  const QByteArray &systemInfo,
                                  const QMap<QString, QByteArray> &files)
{
    const QString folder = m_pKit->WorkDir() + QLatin1Char('/') + name;
    // An empty description writes no system.info. The route cases rely on this, as they bring a
    // system.info.yml among their files instead.
    if (!systemInfo.isEmpty()
        && !writeAll(folder + QStringLiteral("/modules/system/system.info"), systemInfo))
        return QString();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!writeAll(folder + QLatin1Char('/') + it.key(), it.value()))
            return QString();
    }
    return folder;
}

// Attaches a parser of its own to a freshly opened document, runs one whole pass and takes
// everything down again. The optional path receives the document's file path as the parser knows
// it, which is what the records must name.
MenuPathMap tst_VantorMenuPaths::ParsedPaths(const QString &text, QString *path)
{
    // Counts over all calls, so that each data row opens a new name (hook1.php, hook2.php and so
    // on) and cannot meet the document of an earlier row.
    static int count = 0;
    CTesselDoc *document = m_pKit->Open(QStringLiteral("hook%1.php").arg(++count), text);
    if (!document)
        return MenuPathMap();
    TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(document);
    // The parser writes into this local through a raw pointer. It must therefore outlive the
    // parser's time in the document, which ends with RemoveComponent below.
    TE::Vantor::CVantorMenuDataKeeper keeper;
    auto parser = boost::make_shared<TE::Vantor::CVantorMenuPathParser>(m_pKit->App(), &keeper);
    parser->AttachTo(parsed.get());
    parsed->AddComponent(parser);
    parsed->Parse(1);
    // A copy, since the result is still needed after the component has left the document and the
    // document is closed.
    const MenuPathMap found = parser->GetPaths();
    // What a pass found is what the keeper got.
    if (keeper.GetItems() != found)
        qWarning() << "keeper" << Describe(keeper.GetItems()) << "parser" << Describe(found);
    if (path)
        *path = Q(parsed->GetFilePath());
    // Has to come before the function returns: a parser left in the document would keep a pointer
    // to the keeper of a finished call. The name given here is the component's own, not the
    // file's.
    parsed->RemoveComponent(L"CVantorMenuPathParser");
    m_pKit->Close(document);
    // A disagreement between parser and keeper yields an empty map, so a row that expects paths
    // fails, with the warning above showing both sides.
    return keeper.GetItems() == found ? found : MenuPathMap();
}

// Each row is a whole PHP text with the paths it should give. The rows vary one thing at a time:
// the form of the item, the name of the hook, and where the text ends.
void tst_VantorMenuPaths::hookItems_data()
{
    QTest::addColumn<QString>("text");
    // "path=function" for each path found, in path order.
    QTest::addColumn<QStringList>("expected");

    // With vantor_get_form as page callback the interesting function is the form, so the first
    // string of the page arguments takes its place: x_form, not vantor_get_form.
    QTest::newRow("form builder: its form")
        << Hook(QStringLiteral("example_menu"),
                QStringLiteral("  $items['admin/x'] = array('page callback' => 'vantor_get_form', "
                               "'page arguments' => array('x_form'));"))
        << QStringList{QStringLiteral("admin/x=x_form")};
    // Without arguments there is no form name to take, and the builder's own name stays as the
    // function.
    QTest::newRow("form builder without arguments")
        << Hook(
               QStringLiteral("example_menu"),
               QStringLiteral("  $items['admin/x'] = array('page callback' => 'vantor_get_form');"))
        << QStringList{QStringLiteral("admin/x=vantor_get_form")};
    // The arguments count for the form builder alone. Here the callback is node_add, so 'story' is
    // passed over even though it is the first string of the page arguments.
    QTest::newRow("page callback over lines, the arguments' first string")
        << Hook(QStringLiteral("example_menu"),
                QStringLiteral("  $items['node/add'] = array(\n    'title' => 'Add',\n    'page "
                               "callback' => 'node_add',\n"
                               "    'page arguments' => array('story', 2),\n  );"))
        << QStringList{QStringLiteral("node/add=node_add")};
    // The other way to declare an item: the brackets are empty and the path comes from the 'path'
    // key, with 'callback' in the role of 'page callback'.
    QTest::newRow("path key") << Hook(
        QStringLiteral("example_menu"),
        QStringLiteral("  $items[] = array('path' => 'admin/y', 'callback' => 'y_page');"))
                              << QStringList{QStringLiteral("admin/y=y_page")};
    QTest::newRow("path key: form builder with callback arguments")
        << Hook(QStringLiteral("example_menu"),
                QStringLiteral(
                    "  $items[] = array('path' => 'admin/f', 'callback' => 'vantor_get_form', "
                    "'callback arguments' => array('f_form'));"))
        << QStringList{QStringLiteral("admin/f=f_form")};
    // The order of the keys matters in this form: a callback that stands before its path gives no
    // entry, though the same two keys in the other order do.
    QTest::newRow("callback before path")
        << Hook(QStringLiteral("example_menu"),
                QStringLiteral("  $items[] = array('callback' => 'y_page', 'path' => 'admin/y');"))
        << QStringList();
    // The variable is accepted with a capital letter, unlike the name of the hook, which a later
    // row shows to be case-sensitive.
    QTest::newRow("Items written so")
        << Hook(QStringLiteral("example_menu"),
                QStringLiteral("  $Items['a/b'] = array('page callback' => 'ab');"))
        << QStringList{QStringLiteral("a/b=ab")};
    // The items are written b first, but the findings come from a map sorted by path, so a is
    // expected before b.
    QTest::newRow("two items, the later path replaces nothing")
        << Hook(QStringLiteral("mod_menu"),
                QStringLiteral("  $items['b'] = array('page callback' => 'fb');\n"
                               "  $items['a'] = array('page callback' => 'fa');"))
        << QStringList{QStringLiteral("a=fa"), QStringLiteral("b=fb")};
    // The first "_menu" must be the end of the name. In example_menu_menu it starts at 7 and ends
    // at 12, while the name has 17 characters, so this is no hook although the name does end in
    // _menu.
    QTest::newRow("first _menu does not end the name")
        << Hook(QStringLiteral("example_menu_menu"),
                QStringLiteral("  $items['a'] = array('page callback' => 'f');"))
        << QStringList();
    QTest::newRow("hook name is case-sensitive")
        << Hook(QStringLiteral("Example_Menu"),
                QStringLiteral("  $items['a'] = array('page callback' => 'f');"))
        << QStringList();
    // The closing brace of the if must not be taken for the end of the function, or the item after
    // it would be lost.
    QTest::newRow("nested braces stay in the hook")
        << Hook(QStringLiteral("m_menu"),
                QStringLiteral(
                    "  if (TRUE) { $x = 1; }\n  $items['after'] = array('page callback' => 'h');"))
        << QStringList{QStringLiteral("after=h")};
    // The counterpart of the row before: once the function's own brace closes, the item in other()
    // is no menu item, although it is written in the same way.
    QTest::newRow("the hook's end ends the search") << QStringLiteral(
        "<?php\nfunction m_menu() {\n  $items['in'] = array('page callback' => 'f');\n  return "
        "$items;\n}\n"
        "function other() {\n  $items['out'] = array('page callback' => 'g');\n}\n")
                                                    << QStringList{QStringLiteral("in=f")};
    QTest::newRow("not an array") << Hook(QStringLiteral("m_menu"),
                                          QStringLiteral("  $items['x'] = m_items();"))
                                  << QStringList();
    // The text stops before the array and the function are closed. The path and the callback have
    // both been read by then, but an unfinished item is not reported.
    QTest::newRow("hook cut in the middle") << QStringLiteral(
        "<?php\nfunction m_menu() {\n  $items['cut'] = array('page callback' => 'f'")
                                            << QStringList();
    QTest::newRow("binary text") << QStringLiteral(
        "<?php\nfunction m_menu() { $items['\x01\x02'] = array(\x7f 'page callback' => ;")
                                 << QStringList();
}

// Checks each finding in the loop and the list as a whole at the end. The range is looked up in
// the text, so rows can change their layout without new numbers.
void tst_VantorMenuPaths::hookItems()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QString file;
    const MenuPathMap found = ParsedPaths(text, &file);
    QStringList got;
    for (const auto &entry : found) {
        got << Q(entry.first) + QLatin1Char('=') + Q(entry.second.function);
        QCOMPARE(Q(entry.second.file), file);
        // The range of the path string, without its quotes.
        const CTextPoint at
            = PointOf(text, QLatin1Char('\'') + Q(entry.first) + QLatin1Char('\''), 1);
        // For $items['admin/x'] after two spaces the quote is at column 9, so the path starts at
        // 10 and ends at 17, one past its last character.
        QCOMPARE(entry.second.startColumn, at.x);
        QCOMPARE(entry.second.startLine, at.y);
        QCOMPARE(entry.second.endColumn, at.x + int(entry.first.size()));
        QCOMPARE(entry.second.endLine, at.y);
    }
    // The loop does not run for an empty result, so this comparison is the one that notices a path
    // that was not found, as well as one too many.
    QCOMPARE(got, expected);
}

// Opens its own document instead of using ParsedPaths, because the parser has to stay attached
// while the text is edited.
void tst_VantorMenuPaths::editsBetweenWholePassesKeepTheFindings()
{
    const QString text
        = Hook(QStringLiteral("example_menu"),
               QStringLiteral("  $items['admin/x'] = array('page callback' => 'x_page');"));
    CTesselDoc *document = m_pKit->Open(QStringLiteral("edited.php"), text);
    QVERIFY(document);
    TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(document);
    TE::Vantor::CVantorMenuDataKeeper keeper;
    auto parser = boost::make_shared<TE::Vantor::CVantorMenuPathParser>(m_pKit->App(), &keeper);
    parser->AttachTo(parsed.get());
    parsed->AddComponent(parser);
    parsed->Parse(1);
    const MenuPathMap before = parser->GetPaths();
    QCOMPARE(before.size(), std::size_t(1));

    // The callback renamed and a line put above: passes of edits change nothing found.
    const CTextPoint callback = PointOf(text, QStringLiteral("x_page"));
    // Start and end are the same point, so this inserts: x_page becomes zx_page. Each edit gets
    // its own pending pass, so that neither is folded into the other.
    m_pKit->Replace(document, callback, callback, QStringLiteral("z"));
    m_pKit->RunPendingPass(document);
    // A line break before the hook moves the item down by one line, which makes the stored start
    // line out of date as well as the function.
    m_pKit->Replace(document, CTextPoint(0, 1), CTextPoint(0, 1), QStringLiteral("\n"));
    m_pKit->RunPendingPass(document);
    // Parser and keeper are compared separately, since an edit pass could clear one and leave the
    // other.
    QCOMPARE(Describe(parser->GetPaths()), Describe(before));
    QCOMPARE(Describe(keeper.GetItems()), Describe(before));

    // The next whole pass reads the document as it is.
    parsed->Parse(1);
    // The iterator is compared with the end of a second GetPaths call, which works only while
    // GetPaths hands out the same map each time. If it is changed to return a copy, this must keep
    // the map in a variable.
    const auto found = parser->GetPaths().find(L"admin/x");
    QVERIFY(found != parser->GetPaths().end());
    QCOMPARE(Q(found->second.function), QStringLiteral("zx_page"));
    QCOMPARE(found->second.startLine, before.begin()->second.startLine + 1);
    QCOMPARE(Q(keeper.Find(L"admin/x").function), QStringLiteral("zx_page"));
    parsed->RemoveComponent(L"CVantorMenuPathParser");
    m_pKit->Close(document);
}

void tst_VantorMenuPaths::writtenCacheText()
{
    // Filled out of order on purpose, b/2 before a/1, to show that the written entries follow the
    // order of the paths and not that of insertion.
    MenuPathMap paths;
    paths[L"b/2"] = Record(QStringLiteral("/s/a&b.module"), QStringLiteral("f2"), 3, 4, 10, 4);
    paths[L"a/1"] = Record(QStringLiteral("/s/a&b.module"), QStringLiteral("f1"), 0, 1, 5, 1);
    // Quotes and angle brackets in both the path and the file must be escaped, and the negative
    // column must come through unchanged.
    paths[L"c\"<>"] = Record(QStringLiteral("/s/q\"x.module"), QStringLiteral("f3"), -1, 2, 7, 9);
    // Its file is missing from the set below, so this entry must not appear in the text.
    paths[L"gone"] = Record(QStringLiteral("/s/gone.module"), QStringLiteral("f4"), 0, 0, 1, 0);
    const std::set<std::wstring> files{L"/s/a&b.module", L"/s/q\"x.module"};
    // The text is compared exactly, with the space in "name =" and no line break after the last
    // tag. Entries are grouped under their file, and the file stands again in each data attribute.
    QCOMPARE(Q(TE::Vantor::FormatMenuPathCache(paths, files)),
             QStringLiteral(
                 "<dplmenupath>\n"
                 "<vantorfile name =\"/s/a&amp;b.module\">\n"
                 "<pathfunc path=\"a/1\" data=\"/s/a&amp;b.module;f1;0;1;5;1;\"/>\n"
                 "<pathfunc path=\"b/2\" data=\"/s/a&amp;b.module;f2;3;4;10;4;\"/>\n"
                 "</vantorfile>\n"
                 "<vantorfile name =\"/s/q&quot;x.module\">\n"
                 "<pathfunc path=\"c&quot;&lt;&gt;\" data=\"/s/q&quot;x.module;f3;-1;2;7;9;\"/>\n"
                 "</vantorfile>\n"
                 "</dplmenupath>"));
    // Files without paths get no element: two files are passed here and still nothing is written
    // between the outer tags.
    QCOMPARE(Q(TE::Vantor::FormatMenuPathCache(MenuPathMap(), files)),
             QStringLiteral("<dplmenupath>\n</dplmenupath>"));

    // An absent path: the keeper says so.
    TE::Vantor::CVantorMenuDataKeeper keeper;
    keeper.Merge(paths);
    QCOMPARE(Q(keeper.Find(L"a/1").function), QStringLiteral("f1"));
    try {
        // Find throws for an absent path instead of returning an empty record, so callers need a
        // handler. Paths differ by case: A/1 is not a/1.
        keeper.Find(L"A/1");
        QFAIL("found a path of another case");
    } catch (const TE::Vantor::CVantorExeption &error) {
        QCOMPARE(error.GetQText(), QStringLiteral("Critical error: Can not find menu path"));
    }
    // The list holds path and function of each entry in path order. It includes "gone", as the set
    // of files limits the written cache and not the keeper.
    const TextPairs listed = keeper.List();
    QCOMPARE(listed.size(), std::size_t(4));
    QCOMPARE(Q(listed.front().first) + QLatin1Char('=') + Q(listed.front().second),
             QStringLiteral("a/1=f1"));

    // The data attribute, both ways; what is not a number reads 0.
    const SMenuPathRecord record
        = Record(QStringLiteral("/s/x.module"), QStringLiteral("fx"), 2, 3, -4, 5);
    QCOMPARE(TE::Vantor::ParseMenuPathData(TE::Vantor::FormatMenuPathData(record)), record);
    // The unreadable field becomes 0 without moving those after it: "1;x;3;4" gives 1, 0, 3, 4.
    QCOMPARE(TE::Vantor::ParseMenuPathData(L"/f;g;1;x;3;4;"),
             Record(QStringLiteral("/f"), QStringLiteral("g"), 1, 0, 3, 4));
    // Fields that are missing altogether read 0 too, so a shortened attribute still gives its file
    // and function.
    QCOMPARE(TE::Vantor::ParseMenuPathData(L"/f;g"),
             Record(QStringLiteral("/f"), QStringLiteral("g"), 0, 0, 0, 0));
}

// Takes the cache through three states of the project value: filled, present but empty, and
// absent. The last two both leave no paths, but only the absent one asks for a parse.
void tst_VantorMenuPaths::cacheThroughTheProjectFile()
{
    // The ampersand and the quote in the folder names carry the escaping through the real project
    // value, not just through the formatter.
    const QString site = Site(QStringLiteral("cache7"),
                              "core = 7.x\n",
                              {{QStringLiteral("sites/a&b/a.php"), "<?php\n"},
                               {QStringLiteral("sites/q\"x/q.php"), "<?php\n"}});
    QVERIFY(!site.isEmpty());
    QVERIFY(m_pKit->OpenProject(site));
    std::vector<std::wstring> files;
    Project()->GetFiles(files);
    const QString a = QDir(site).absoluteFilePath(QStringLiteral("sites/a&b/a.php"));
    const QString q = QDir(site).absoluteFilePath(QStringLiteral("sites/q\"x/q.php"));
    QStringList listed;
    for (const std::wstring &f : files)
        listed << Q(f);
    // The records below use these absolute paths. Saving leaves out entries of files the project
    // does not list, so a difference in spelling would show up as a lost entry; checking the list
    // first tells the two apart.
    QVERIFY2(std::count(files.begin(), files.end(), W(a)) == 1,
             qPrintable(listed.join(QLatin1Char(' '))));
    QVERIFY(std::count(files.begin(), files.end(), W(q)) == 1);

    TE::Vantor::CVantorMenuDataKeeper keeper;
    TE::Vantor::CVantorMenuPathCSLoader loader(&keeper);
    MenuPathMap paths;
    paths[L"admin/a&b"] = Record(a, QStringLiteral("fa"), 2, 3, 11, 3);
    paths[L"q\"path"] = Record(q, QStringLiteral("fq"), 0, 10, 6, 10);
    keeper.Replace(paths);
    loader.SaveCache(Project());
    // Saving empties the keeper, so what is found after LoadCache can only have come from the
    // project value.
    QVERIFY(keeper.GetItems().empty());
    QVERIFY(!Project()->GetValue(L"dplmenupath").empty());
    loader.LoadCache(Project());
    QCOMPARE(Describe(keeper.GetItems()), Describe(paths));
    QCOMPARE(loader.NeedsFullParse(std::wstring()), 0);

    // An empty keeper: the two lines, read back empty, nothing to parse.
    keeper.Clear();
    loader.SaveCache(Project());
    // Fills the keeper again before loading. That it is empty afterwards shows that an empty cache
    // replaces the old paths and is not merged into them.
    keeper.Replace(paths);
    loader.LoadCache(Project());
    QVERIFY(keeper.GetItems().empty());
    QCOMPARE(loader.NeedsFullParse(std::wstring()), 0);

    // No cache at all: the files are to be parsed.
    Project()->SetValue(L"<other/>", L"dplmenupath");
    QVERIFY(Project()->GetValue(L"dplmenupath").empty());
    loader.LoadCache(Project());
    QCOMPARE(loader.NeedsFullParse(std::wstring()), 1);
    m_pKit->CloseProject();
}

void tst_VantorMenuPaths::firstOfTwoEntriesAndBrokenCaches()
{
    const QString site
        = Site(QStringLiteral("twice7"), "core = 7.x\n", {{QStringLiteral("m.module"), "<?php\n"}});
    QVERIFY(!site.isEmpty());
    QVERIFY(m_pKit->OpenProject(site));
    TE::Vantor::CVantorMenuDataKeeper keeper;
    TE::Vantor::CVantorMenuPathCSLoader loader(&keeper);
    // Two entries share the path p, and "loose" stands outside a vantorfile element. Neither /m
    // nor /n is a file of this site, so loading does not demand what saving does.
    Project()->SetValue(
        L"<dplmenupath>\n<vantorfile name =\"/m\">\n"
        L"<pathfunc path=\"p\" data=\"/m;first;1;2;3;4;\"/>\n"
        L"<pathfunc path=\"p\" data=\"/m;second;5;6;7;8;\"/>\n"
        L"</vantorfile>\n<pathfunc path=\"loose\" data=\"/n;f;0;0;1;0;\"/>\n</dplmenupath>",
        L"dplmenupath");
    loader.LoadCache(Project());
    // The first entry for p wins, and the loose one is taken like the others, since its data
    // attribute names the file.
    QCOMPARE(Describe(keeper.GetItems()),
             QStringLiteral("loose=/n;f;0;0;1;0; p=/m;first;1;2;3;4;"));
    QCOMPARE(loader.NeedsFullParse(std::wstring()), 0);

    // Broken texts leave the keeper as it was and ask for a parse.
    const MenuPathMap before = keeper.GetItems();
    // Three ways to fail: the outer element is never closed, an ampersand is not escaped, and the
    // text is no XML. The first holds a complete entry for x, which must not slip into the keeper
    // before the error is met.
    for (const wchar_t *broken : {L"<dplmenupath><pathfunc path=\"x\" data=\"/x;y;0;0;0;0;\"/>",
                                  L"<dplmenupath><pathfunc path=\"x\" data=\"a&b\"/></dplmenupath>",
                                  L"not xml at all <"}) {
        // Passes the text straight to the loader, so the result does not depend on how the project
        // stores a value that is not well formed.
        loader.LoadCacheText(Project(), broken);
        QCOMPARE(Describe(keeper.GetItems()), Describe(before));
        QCOMPARE(loader.NeedsFullParse(std::wstring()), 1);
    }
    m_pKit->CloseProject();
}

// Both descriptions say "core: 8.x", so the core line alone cannot tell the versions apart; in the
// second row the version line decides for 9.
void tst_VantorMenuPaths::routesOfVersion8Sites_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<bool>("routes");
    QTest::newRow("version 8") << QByteArray("name: System\ncore: 8.x\n") << true;
    QTest::newRow("version 9") << QByteArray("name: System\nversion: '9.5.11'\ncore: 8.x\n")
                               << false;
}

void tst_VantorMenuPaths::routesOfVersion8Sites()
{
    QFETCH(QByteArray, description);
    QFETCH(bool, routes);
    const QByteArray routing
        = "m.settings:\n"
          "  path: '/admin/config/m'\n"
          "  defaults:\n"
          "    _controller: '\\Vantor\\m\\Controller\\SettingsController::build'\n"
          "m.plain:\n"
          "  path: '/m/plain'\n"
          "  defaults:\n"
          "    _controller: 'plain_function'\n"
          "m.late:\n"
          "  defaults:\n"
          "    _controller: 'Late::page'\n"
          "  path:   '/m/late'\n";
    const QString name = QStringLiteral("routes%1").arg(routes ? 8 : 9);
    // The file in folder n holds the same routes, but its name does not match its folder. The
    // expected records name m.routing.yml alone.
    const QString site = Site(name,
                              QByteArray(),
                              {{QStringLiteral("core/modules/system/system.info.yml"), description},
                               {QStringLiteral("core/modules/m/m.routing.yml"), routing},
                               {QStringLiteral("core/modules/n/other.routing.yml"), routing}});
    QVERIFY(!site.isEmpty());
    // Checked before the project is opened, so that a wrong version is not mistaken for a fault in
    // reading the routes.
    QCOMPARE(TE::Vantor::DetectSiteVersion(W(site)), routes ? 8 : 9);
    QVERIFY(m_pKit->OpenProject(site));
    TE::Vantor::CVantorMenuDataKeeper keeper;
    TE::Vantor::CVantorMenuPathCSLoader loader(&keeper);
    // The new project has no cache yet, so whatever the keeper holds after this call comes from
    // the routing files.
    loader.LoadCache(Project());
    if (!routes) {
        QVERIFY(keeper.GetItems().empty());
        m_pKit->CloseProject();
        return;
    }
    // The route's name line: column 0 to its length less one.
    const QList<QByteArray> lines = routing.split('\n');
    const QString file
        = QDir(site).absoluteFilePath(QStringLiteral("core/modules/m/m.routing.yml"));
    MenuPathMap expected;
    // "m.settings:" has 11 characters, so the range ends at column 10, before the colon; "m.late:"
    // gives 6 in the same way. The function is the part of the controller after "::".
    expected[L"/admin/config/m"]
        = Record(file, QStringLiteral("build"), 0, 0, lines.at(0).size() - 1, 0);
    expected[L"/m/late"] = Record(file, QStringLiteral("page"), 0, 8, lines.at(8).size() - 1, 8);
    QCOMPARE(Describe(keeper.GetItems()), Describe(expected));
    m_pKit->CloseProject();
}

// Sends one path inside the project and one outside through a save and a load. The outside file
// lies in the work folder next to the site, and its entry is the one that must be missing
// afterwards.
void tst_VantorMenuPaths::filesOutsideTheProjectAreNotWritten()
{
    const QString site
        = Site(QStringLiteral("outside7"), "core = 7.x\n", {{QStringLiteral("in.php"), "<?php\n"}});
    QVERIFY(!site.isEmpty());
    QVERIFY(m_pKit->OpenProject(site));
    const QString in = QDir(site).absoluteFilePath(QStringLiteral("in.php"));
    TE::Vantor::CVantorMenuDataKeeper keeper;
    TE::Vantor::CVantorMenuPathCSLoader loader(&keeper);
    MenuPathMap paths;
    paths[L"in"] = Record(in, QStringLiteral("f"), 0, 1, 2, 1);
    paths[L"out"] = Record(
        m_pKit->WorkDir() + QStringLiteral("/elsewhere.module"), QStringLiteral("g"), 0, 1, 2, 1);
    keeper.Replace(paths);
    loader.SaveCache(Project());
    loader.LoadCache(Project());
    paths.erase(L"out");
    QCOMPARE(Describe(keeper.GetItems()), Describe(paths));
    m_pKit->CloseProject();
}

void tst_VantorMenuPaths::changedFileIsParsedAgain()
{
    // The loader on the parser's project events, and a menu-path parser in every
    // document the parser makes, as the plug-in has them.
    const QString hook
        = Hook(QStringLiteral("m_menu"),
               QStringLiteral("  $items['m/page'] = array('page callback' => 'm_page');"));
    // Only m.php declares a path. The second file gives the parser something without findings, so
    // that one entry is the right count in the stored project.
    const QString site
        = Site(QStringLiteral("changed7"),
               "core = 7.x\n",
               {{QStringLiteral("m.php"), hook.toUtf8()}, {QStringLiteral("n.php"), "<?php\n"}});
    QVERIFY(!site.isEmpty());
    // Declared before the loaders and the connection, and so destroyed after them; both reach the
    // keeper through its address.
    TE::Vantor::CVantorMenuDataKeeper keeper;
    TE::Vantor::CVantorCSLoaderManager loaders;
    auto loader = boost::make_shared<TE::Vantor::CVantorMenuPathCSLoader>(&keeper);
    // The loader is added before Init ties the manager to the application's project events, so it
    // is in place when the first project opens.
    loaders.AddLoader(loader);
    loaders.Init(m_pKit->App());
    QStringList passed;
    // The lambda holds references to locals. The scoped connection cuts it off even when a failed
    // check leaves the function early, and being declared last it goes before the things it refers
    // to.
    boost::signals2::scoped_connection created
        = m_pKit->Parser()->GetDocManager()->sigDocumentCreated.connect(
            [this, &keeper, &passed](const TE::SyntaxParser::GRDocumentPtr &document) {
                passed << QFileInfo(Q(document->GetFilePath())).fileName();
                auto parser
                    = boost::make_shared<TE::Vantor::CVantorMenuPathParser>(m_pKit->App(), &keeper);
                parser->AttachTo(document.get());
                document->AddComponent(parser);
            });

    // No cache: every file is parsed.
    QVERIFY(m_pKit->OpenProject(site));
    // Parsing goes on after OpenProject has returned, so the test runs the event loop until the
    // file turns up, for at most 30 seconds. The document is created before its pass, hence the
    // second wait for the paths.
    QTRY_VERIFY_WITH_TIMEOUT(passed.contains(QStringLiteral("m.php")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!keeper.GetItems().empty(), 30000);
    const QString m = QDir(site).absoluteFilePath(QStringLiteral("m.php"));
    QCOMPARE(Q(keeper.Find(L"m/page").file), m);
    m_pKit->CloseProject();
    // Closing saves the cache and empties the keeper, so the next opening cannot live on paths
    // left in memory.
    QVERIFY(keeper.GetItems().empty());
    const QString stored = QString::fromUtf8(readAll(site + QStringLiteral("/changed7.tepprj")));
    QVERIFY2(stored.count(QStringLiteral("<pathfunc ")) == 1, qPrintable(stored));

    // Nothing changed: the cache alone, no parse.
    passed.clear();
    QVERIFY(m_pKit->OpenProject(site));
    QTRY_VERIFY_WITH_TIMEOUT(!keeper.GetItems().empty(), 30000);
    // With an up-to-date cache the loader asks for no parse; the paths waited for above came from
    // the project file.
    QCOMPARE(loader->NeedsFullParse(std::wstring()), 0);
    QCOMPARE(Q(keeper.Find(L"m/page").function), QStringLiteral("m_page"));
    m_pKit->CloseProject();
    // Compared after the close, so that a document created at any moment between opening and
    // closing would be seen.
    QCOMPARE(passed, QStringList());

    // The hook changed after the save: its cached entry goes, and the files are parsed.
    const QString changed
        = Hook(QStringLiteral("m_menu"),
               QStringLiteral("  $items['m/new'] = array('page callback' => 'm_new');"));
    QVERIFY(writeAll(m, changed.toUtf8()));
    QFile file(m);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Puts the file's time 200 seconds ahead. The save and this write may fall within the same
    // tick of the file system's clock, and then the change could not be told by time.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(200),
                             QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(m_pKit->OpenProject(site));
    QTRY_VERIFY_WITH_TIMEOUT(passed.contains(QStringLiteral("m.php")), 30000);
    // The old entry is dropped on loading, so the keeper fills only when the new hook has been
    // parsed. The check for m/page below catches an old entry that ended this wait too early.
    QTRY_VERIFY_WITH_TIMEOUT(!keeper.GetItems().empty(), 30000);
    QCOMPARE(loader->NeedsFullParse(std::wstring()), 1);
    QCOMPARE(Describe(keeper.GetItems()).count(QStringLiteral("m/page")), 0);
    QCOMPARE(Q(keeper.Find(L"m/new").function), QStringLiteral("m_new"));
    m_pKit->CloseProject();
    created.disconnect();
}

// --- the dialog --------------------------------------------------------------------------

namespace {

// "admin" stands at the start of two paths and at the end of a third, and "fa" occurs in the
// second texts only; the filter cases build on both.
const TextPairs kRows = {
    {L"admin/a", L"fa"}, {L"admin/b", L"fb"}, {L"node/add", L"node_add"}, {L"user/admin", L"fu"}};

QStringList FirstTexts(const TE::Vantor::CVantorMenuPathDlg &dialog)
{
    QStringList out;
    for (const auto &row : dialog.Model()->Shown())
        out << Q(row.first);
    return out;
}

// The dialogs store their column widths and size in settings that outlive them. This overwrites
// those values, so that neither an earlier case nor an earlier run shapes the sizes checked here.
void ForgetStored(TE::SDK::IApplication *app)
{
    TE::SDK::ITERegistryManager *settings = app->GetRegistryManager();
    for (int i = 0; i < 10; ++i)
        settings->SetValue(L"Dialogs/DRPMENU", L"column" + std::to_wstring(i), std::wstring());
    settings->SetValue(L"Dialogs/DRPMENU", L"dlgwidth", std::wstring());
    settings->SetValue(L"Dialogs/DRPMENU", L"dlgheight", std::wstring());
}

} // namespace

// Tries the filter with typed keys and with setText, as the rows must follow the text however it
// changes.
void tst_VantorMenuPaths::filterKeepsContainingRows()
{
    TE::Vantor::CVantorMenuPathDlg dialog(
        m_pKit->App(), kRows, QStringLiteral("Path"), QStringLiteral("Function"));
    dialog.show();
    QCOMPARE(dialog.Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Path"));
    QCOMPARE(dialog.Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Function"));
    QCOMPARE(dialog.Model()->rowCount(), 4);
    QTest::keyClicks(dialog.Filter(), QStringLiteral("admin"));
    // "user/admin" stays, so the text may stand anywhere in the path and not just at its start;
    // the rows keep their order.
    QCOMPARE(FirstTexts(dialog), (QStringList{"admin/a", "admin/b", "user/admin"}));
    // The filter is exact: no other case.
    dialog.Filter()->clear();
    QCOMPARE(dialog.Model()->rowCount(), 4);
    QTest::keyClicks(dialog.Filter(), QStringLiteral("Admin"));
    QCOMPARE(FirstTexts(dialog), QStringList());
    // Only the first text counts.
    dialog.Filter()->setText(QStringLiteral("fa"));
    QCOMPARE(FirstTexts(dialog), QStringList());
    dialog.reject();
}

void tst_VantorMenuPaths::downThenReturnAcceptsThatCell()
{
    TE::Vantor::CVantorMenuPathDlg dialog(
        m_pKit->App(), kRows, QStringLiteral("Path"), QStringLiteral("Function"));
    dialog.show();
    QTest::keyClicks(dialog.Filter(), QStringLiteral("admin"));
    // Filtering selects nothing by itself. Return pressed at this point would therefore accept
    // without a row.
    QVERIFY(dialog.Table()->selectionModel()->selectedIndexes().isEmpty());
    // Both keys go to the filter field, which passes them on to the table: the first Down selects
    // admin/a, the second admin/b. The field keeps its text, so the filter does not change on the
    // way.
    QTest::keyClick(dialog.Filter(), Qt::Key_Down);
    QTest::keyClick(dialog.Filter(), Qt::Key_Down);
    QCOMPARE(dialog.Filter()->text(), QStringLiteral("admin"));
    QTest::keyClick(dialog.Filter(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The result is the second text of the selected row. Among the filtered rows the second is
    // admin/b, hence fb.
    QCOMPARE(Q(dialog.GetResult()), QStringLiteral("fb"));
}

void tst_VantorMenuPaths::okWithoutSelectionGivesNothing()
{
    TE::Vantor::CVantorMenuPathDlg dialog(
        m_pKit->App(), kRows, QStringLiteral("Function"), QStringLiteral("Path"));
    dialog.show();
    QPushButton *ok = nullptr;
    // Finds the button by its label, including the ampersand that marks its shortcut key; a
    // changed label would leave the pointer null and stop the test at the check below.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("&OK"))
            ok = button;
    }
    QVERIFY(ok);
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Accepted does not mean chosen: callers must be ready for an empty result before they look
    // for a path or a function.
    QCOMPARE(Q(dialog.GetResult()), QString());

    // An empty table gives nothing either.
    TE::Vantor::CVantorMenuPathDlg empty(
        m_pKit->App(), TextPairs(), QStringLiteral("Function"), QStringLiteral("Path"));
    empty.show();
    // Down has no row to go to here and must do no harm; Return still closes the dialog as
    // accepted.
    QTest::keyClick(empty.Filter(), Qt::Key_Down);
    QTest::keyClick(empty.Filter(), Qt::Key_Return);
    QCOMPARE(empty.result(), int(QDialog::Accepted));
    QCOMPARE(Q(empty.GetResult()), QString());
}

void tst_VantorMenuPaths::storedSizeAndColumns()
{
    TE::SDK::IApplication *app = m_pKit->App();
    TE::SDK::ITERegistryManager *settings = app->GetRegistryManager();
    const float scale = app->GetScaleFactor();
    // Sizes grow with the display scale and are cut to whole pixels: at 1.25 the standard is 1000
    // by 750.
    const QSize standard(int(800 * scale), int(600 * scale));
    ForgetStored(app);
    {
        // The inner block destroys the dialog before the settings are read, and lets the next one
        // start from what was stored.
        TE::Vantor::CVantorMenuPathDlg dialog(
            app, kRows, QStringLiteral("Path"), QStringLiteral("Function"));
        QCOMPARE(dialog.size(), standard);
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.Table()->verticalHeader()->defaultSectionSize(), int(17 * scale));
        dialog.show();
        // The column widths are worked out from the table's real width, which is settled only when
        // the shown dialog has handled its events.
        QCoreApplication::processEvents();
        // No widths stored: the columns share the table.
        const int inner = dialog.Table()->width() - 2 * dialog.Table()->frameWidth();
        // The frame takes its width on both sides, and the rest is halved as whole numbers: 781
        // inner pixels would give 390 for each column.
        QCOMPARE(dialog.Table()->horizontalHeader()->sectionSize(0), inner / 2);
        QCOMPARE(dialog.Table()->horizontalHeader()->sectionSize(1), inner / 2);
        dialog.Table()->horizontalHeader()->resizeSection(0, 123);
        dialog.reject();
    }
    // Closing stored the widths and the size.
    QCOMPARE(Q(settings->GetValue(L"Dialogs/DRPMENU", L"column0")), QStringLiteral("123"));
    // Only its presence is checked, as the second width follows from the table's size and has no
    // fixed number like the 123 set above.
    QVERIFY(!settings->GetValue(L"Dialogs/DRPMENU", L"column1").empty());
    QCOMPARE(settings->LoadDialogSize(L"DRPMENU"), standard);

    // A size too small is not taken.
    settings->SaveDialogSize(L"DRPMENU", QSize(10, 500));
    {
        TE::Vantor::CVantorMenuPathDlg dialog(
            app, kRows, QStringLiteral("Path"), QStringLiteral("Function"));
        // The stored height is dropped together with the width: the dialog falls back to the whole
        // standard size and does not become standard width by 500.
        QCOMPARE(dialog.size(), standard);
    }
    // Stored widths: the last one takes what is left of the table.
    settings->SaveDialogSize(L"DRPMENU", QSize(int(700 * scale), int(400 * scale)));
    settings->SetValue(L"Dialogs/DRPMENU", L"column0", L"100");
    settings->SetValue(L"Dialogs/DRPMENU", L"column1", L"100");
    {
        TE::Vantor::CVantorMenuPathDlg dialog(
            app, kRows, QStringLiteral("Path"), QStringLiteral("Function"));
        QCOMPARE(dialog.size(), QSize(int(700 * scale), int(400 * scale)));
        dialog.show();
        QCoreApplication::processEvents();
        const int inner = dialog.Table()->width() - 2 * dialog.Table()->frameWidth();
        // Guards the check of the second column: with no more than 200 pixels inside there would
        // be nothing left over for it to take beyond its stored 100.
        QVERIFY(inner > 200);
        QCOMPARE(dialog.Table()->horizontalHeader()->sectionSize(0), 100);
        // The stored 100 is not kept for the last column: with 690 pixels inside it would get 590.
        QCOMPARE(dialog.Table()->horizontalHeader()->sectionSize(1), inner - 100);
        dialog.reject();
    }
    // Leaves no widths or size behind for dialogs opened later on the same settings.
    ForgetStored(app);
}

// The include after this line is needed because the Q_OBJECT class is declared in a source file
// and not in a header; without it the class's meta-object code would be missing at link time.
TESSEL_PLUGIN_KIT_MAIN(tst_VantorMenuPaths)
#include "tst_vantormenupaths.moc"
