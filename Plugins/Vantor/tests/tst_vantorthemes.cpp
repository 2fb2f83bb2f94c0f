// Theme names on the real parser and editor, through the plug-in test kit: the themes of
// a site folder, the prefixes of the open project's theme functions, the theme-name
// items completed in a real view, the tooltip of a theme() call and the declarations of
// theme functions found for names written in strings.

#include "App/tests/kit/PluginTestKit.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "PluginLib/ComponentQuery.h"
#include "Plugins/Vantor/Components/SiteThemes.h"
#include "Plugins/Vantor/Components/VantorGoToSymbol.h"
#include "Plugins/Vantor/Components/VantorThemeToolTip.h"
#include "Plugins/Vantor/Components/VantorThemesAC.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using TE::Base::CTextPoint;
using namespace TE::Vantor;

namespace {

// Missing parent folders are made first, and an existing file is overwritten. With the default
// content the file is created empty and still counts as written, since 0 bytes written equals a
// size of 0; false means that the open failed or fewer bytes were accepted.
bool Write(const QString &path, const QByteArray &content = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Keeps the order and the duplicates of the items, since the tests count how often a name is
// offered.
QStringList Texts(const TE::SyntaxParser::ACItems &items)
{
    QStringList texts;
    for (const TE::SyntaxParser::ACItemPtr &item : items)
        texts << QString::fromStdWString(item->GetText());
    return texts;
}

// Takes its own copy, so the caller's list keeps its order. Used on both sides of a comparison
// where the order of the results is not part of what is tested.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// The site's theme functions, one file of the project.
const char kThemeFunctions[] = "<?php\n"
                               "/** Items as a list. */\n"
                               "function theme_item_list($items, $title = NULL) {}\n"
                               "function garland_item_list($items, $title) {}\n"
                               "function garland_breadcrumb($breadcrumb) {}\n"
                               "function minnelli_menu_item($link, $has_children) {}\n"
                               "function theme_() {}\n"
                               "function node_teaser_helper() {}\n"
                               "function theme_node_teaser($node) {}\n";

} // namespace

// The tests share one kit and one open project, both set up in initTestCase(). Whatever a test
// changes in that shared state has to be put back by cleanup(), which Qt Test runs after each test
// function and after each data row. Documents opened through OpenAt() are closed there too.
class tst_VantorThemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name plus _data: the data slot fills the
    // table, then the test slot runs once per row.
    void siteThemesList_data();
    void siteThemesList();
    void prefixesAndItems();
    void noProjectNoItems();
    void themeNameCompletesInOneUndoStep_data();
    void themeNameCompletesInOneUndoStep();
    void openParenListsOnlyInThemeCall();
    void noParenthesisTakesNothingBefore();
    void extractHookName_data();
    void extractHookName();
    void tooltipMarksTheArgument_data();
    void tooltipMarksTheArgument();
    void tooltipNestedCallAndEarlierLine();
    void tooltipRangeEnds();
    void tooltipThroughTheLayer();
    void declarationsOfThemeFunctions();
    void noActiveViewChangesNothing();

private:
    // Asks the parser anew on each call, so no test holds on to a table while the project is
    // closed and opened again.
    TE::SyntaxParser::ISymbolTable *Table() const
    {
        return m_pKit->Parser()->GetCodeStructure()->GetSymbolTable(0);
    }
    // The raw pointer carries no ownership. Callers use it at once, while the document is still
    // open.
    TE::SyntaxParser::IACManager *ACManager(CTesselDoc *document) const
    {
        return TE::SDK::QueryComponent<TE::SyntaxParser::IACManager>(m_pKit->Parsed(document).get(),
                                                                     L"IACManager")
            .get();
    }
    // Opens a document, makes it the active one and puts the caret just after the given piece of
    // its text. Returns null if the kit could not open it, so each caller verifies the result
    // before going on.
    CTesselDoc *OpenAt(const QString &name, const QString &text, const QString &caretAfter);
    void SetCaret(CTesselDoc *document, const CTextPoint &at);

    // Lives from initTestCase() to cleanupTestCase(); the other slots rely on it being set.
    std::unique_ptr<CPluginTestKit> m_pKit;
    // Kept beyond the setup because cleanup() opens the project again from this path.
    QString m_sProject;
    // The documents of the running test, held without ownership: cleanup() closes them through the
    // kit and then empties the list, so that none is closed twice.
    std::vector<CTesselDoc *> m_documents;
};

void tst_VantorThemes::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    m_pKit->Start();
    // A site with two themes (and a hidden folder and a plain file, which are no themes).
    m_sProject = m_pKit->WorkDir() + QStringLiteral("/site");
    // The folder names matter: garland and minnelli become the prefixes garland_ and minnelli_
    // that prefixesAndItems() expects. The template files themselves may be empty.
    QVERIFY(Write(m_sProject + QStringLiteral("/themes/garland/page.tpl.php")));
    QVERIFY(Write(m_sProject + QStringLiteral("/themes/minnelli/page.tpl.php")));
    QVERIFY(Write(m_sProject + QStringLiteral("/themes/.hidden/page.tpl.php")));
    QVERIFY(Write(m_sProject + QStringLiteral("/themes/README.txt")));
    // The same functions go into two files on purpose, so each name has two declarations in the
    // symbol table. The counts of 2 throughout the tests come from this.
    QVERIFY(Write(m_sProject + QStringLiteral("/includes/template.php"), kThemeFunctions));
    QVERIFY(Write(m_sProject + QStringLiteral("/includes/theme.php"), kThemeFunctions));
    QVERIFY(m_pKit->OpenProject(m_sProject));
    // Opening the project does not mean that its files are parsed yet. Two entries for this name
    // show that both copies have reached the table; without the wait the tests would race with the
    // parser.
    QTRY_VERIFY_WITH_TIMEOUT(Table()->Find(L"minnelli_menu_item").size() == 2, 60000);
}

void tst_VantorThemes::cleanupTestCase()
{
    m_pKit.reset();
}

void tst_VantorThemes::cleanup()
{
    // Documents go first, before the project is looked at, so the next test starts with none of
    // this test's text open.
    for (CTesselDoc *document : m_documents)
        m_pKit->Close(document);
    m_documents.clear();
    // noProjectNoItems() leaves the project closed; the tests after it need it back.
    if (!m_pKit->Project()->IsProjectOpen())
        QVERIFY(m_pKit->OpenProject(m_sProject));
    // A reopened project has to be parsed again, so the same wait as in the setup is needed before
    // the next test reads the symbols.
    QTRY_VERIFY_WITH_TIMEOUT(Table()->Find(L"minnelli_menu_item").size() == 2, 60000);
}

CTesselDoc *
tst_VantorThemes::OpenAt(const QString &name, const QString &text, const QString &caretAfter)
{
    CTesselDoc *document = m_pKit->Open(name, text);
    if (!document)
        return nullptr;
    // Noted before anything else is done with it, so cleanup() closes the document even if the
    // test stops early.
    m_documents.push_back(document);
    // The components under test work on the active view, as noActiveViewChangesNothing() shows, so
    // activation is part of opening.
    m_pKit->Activate(document);
    SetCaret(document, PointAfter(text, caretAfter));
    return document;
}

// Start and end are the same point, which gives a bare caret with no selected text.
void tst_VantorThemes::SetCaret(CTesselDoc *document, const CTextPoint &at)
{
    m_pKit->View(document)->GetPositioning()->GetCaret()->SetDocSelection(at, at);
}

// --- the site themes list ------------------------------------------------------------

void tst_VantorThemes::siteThemesList_data()
{
    // Paths relative to the site folder; siteThemesList() creates each of them as an empty file.
    QTest::addColumn<QStringList>("files");
    // name | page template | engine | folder below the site
    QTest::addColumn<QStringList>("themes");

    const QString engine = QStringLiteral("themes/engines/phptemplate/phptemplate.engine");
    // The .theme file stands for both the page template and the engine. The theme takes its name
    // from that file, hence the capital C although the folder is chameleon. The page.tpl.php
    // beside it adds no second entry, because there is no engine to run it.
    QTest::newRow("a .theme file, no engine")
        << QStringList{QStringLiteral("themes/chameleon/Chameleon.theme"),
                       QStringLiteral("themes/chameleon/page.tpl.php")}
        << QStringList{QStringLiteral(
               "Chameleon|themes/chameleon/Chameleon.theme|themes/chameleon/Chameleon.theme|"
               "themes/chameleon")};
    // The template is recognised whatever its case, and the entry gives the path with the
    // lower-case file name, not the spelling on disk.
    QTest::newRow("upper-case template")
        << QStringList{engine, QStringLiteral("themes/garland/PAGE.TPL.PHP")}
        << QStringList{QStringLiteral("garland|themes/garland/page.tpl.php|") + engine
                       + QStringLiteral("|themes/garland")};
    // The template path of a theme below sites/all is given without that part, as
    // themes/custom/page.tpl.php, while the folder field keeps the full place,
    // sites/all/themes/custom.
    QTest::newRow("engine under themes enables sites/all/themes")
        << QStringList{engine, QStringLiteral("sites/all/themes/custom/page.tpl.php")}
        << QStringList{QStringLiteral("custom|themes/custom/page.tpl.php|") + engine
                       + QStringLiteral("|sites/all/themes/custom")};
    // An engine below sites/all/themes serves the themes there but not those in the site's own
    // themes folder, so garland is missing from the result. The engine path, too, is given without
    // sites/all.
    QTest::newRow("engine only under sites/all/themes")
        << QStringList{QStringLiteral("sites/all/themes/engines/phptemplate/phptemplate.engine"),
                       QStringLiteral("themes/garland/page.tpl.php"),
                       QStringLiteral("sites/all/themes/custom/page.tpl.php")}
        << QStringList{QStringLiteral("custom|themes/custom/page.tpl.php|") + engine
                       + QStringLiteral("|sites/all/themes/custom")};
    // A .theme file and a page template with an engine are independent finds: one folder yields
    // two entries with the same name and folder, differing in template and engine.
    QTest::newRow("both kinds in one folder")
        << QStringList{engine,
                       QStringLiteral("themes/marvin/page.tpl.php"),
                       QStringLiteral("themes/marvin/marvin.theme")}
        << QStringList{
               QStringLiteral(
                   "marvin|themes/marvin/marvin.theme|themes/marvin/marvin.theme|themes/marvin"),
               QStringLiteral("marvin|themes/marvin/page.tpl.php|") + engine
                   + QStringLiteral("|themes/marvin")};
    // A template lying directly in themes makes that folder itself a theme, called themes. The
    // extra file notes has no part in the result.
    QTest::newRow("a template right in themes")
        << QStringList{engine,
                       QStringLiteral("themes/page.tpl.php"),
                       QStringLiteral("themes/notes")}
        << QStringList{QStringLiteral("themes|themes/page.tpl.php|") + engine
                       + QStringLiteral("|themes")};
    // A site without themes is a valid input and gives an empty list.
    QTest::newRow("no themes folder")
        << QStringList{QStringLiteral("modules/x.module")} << QStringList();
}

void tst_VantorThemes::siteThemesList()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, themes);
    // The site's own path holds "themes": only the part below the site counts.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/themes-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString site = dir.path() + QStringLiteral("/site");
    // Each row gets a fresh temporary site, removed when dir goes out of scope, so the rows cannot
    // see each other's files.
    for (const QString &file : files)
        QVERIFY(Write(site + QLatin1Char('/') + file));

    CSiteThemesList list;
    list.Load(site.toStdWString());
    QStringList found;
    for (const SThemeInfo &theme : list.GetThemes()) {
        const QString folder = QString::fromStdWString(theme.folder);
        // The cut below relies on this: folder.mid(site.size() + 1) drops the site path and one
        // slash, which leaves for example themes/garland. A folder outside the site would give a
        // meaningless rest.
        QVERIFY2(folder.startsWith(site + QLatin1Char('/')), qPrintable(folder));
        found << QString::fromStdWString(theme.name) + QLatin1Char('|')
                     + QString::fromStdWString(theme.pageTemplate) + QLatin1Char('|')
                     + QString::fromStdWString(theme.engine) + QLatin1Char('|')
                     + folder.mid(site.size() + 1);
    }
    // Sorted on both sides, so the test does not fix the order in which themes are found.
    QCOMPARE(Sorted(found), Sorted(themes));

    // A second load starts afresh.
    list.Load(site.toStdWString());
    // Were the entries added up, a row with one theme would show 2 here.
    QCOMPARE(int(list.GetThemes().size()), themes.size());
}

// --- prefixes and items --------------------------------------------------------------

void tst_VantorThemes::prefixesAndItems()
{
    const std::vector<std::wstring> prefixes = GetThemePrefixes(m_pKit->App());
    QStringList names;
    for (const std::wstring &prefix : prefixes)
        names << QString::fromStdWString(prefix);
    // One prefix for each of the two theme folders plus theme_. The hidden folder and README.txt
    // below themes would raise the number if they were taken for themes.
    QCOMPARE(names.size(), 3);
    QCOMPARE(names.last(), QStringLiteral("theme_"));
    // The default prefix must come last, but the order among the site's themes is left open, so
    // these two are sorted.
    QCOMPARE(Sorted(names.mid(0, 2)),
             (QStringList{QStringLiteral("garland_"), QStringLiteral("minnelli_")}));

    CVantorThemesACHandler handler(m_pKit->App(), nullptr);
    TE::SyntaxParser::ACItems items;
    // No document is open in this test: the items come from the project's symbols, not from the
    // text at the position passed in.
    handler.GetItems(items, 0, 0);
    // Each declaration gives one item per prefix it begins with; two files declare all.
    QStringList expected{QString(),
                         QStringLiteral("breadcrumb"),
                         QStringLiteral("item_list"),
                         QStringLiteral("item_list"),
                         QStringLiteral("menu_item"),
                         QStringLiteral("node_teaser")};
    // From one file, theme_item_list and garland_item_list both give item_list, garland_breadcrumb
    // gives breadcrumb, minnelli_menu_item gives menu_item, theme_node_teaser gives node_teaser,
    // and theme_ alone leaves an empty text. node_teaser_helper begins with no prefix and gives
    // nothing. That makes 6, and 12 with the second file.
    expected += expected;
    QCOMPARE(Sorted(Texts(items)), Sorted(expected));
    for (const TE::SyntaxParser::ACItemPtr &item : items) {
        QCOMPARE(item->GetGroup(), std::wstring(L"Vantor"));
        QCOMPARE(item->GetType(), std::wstring(L"Theme"));
    }
    // Rebuilt on every request, not added up.
    handler.GetItems(items, 0, 0);
    // The handler's own list must still hold 12 items after the second request, not 24.
    QCOMPARE(int(handler.GetOwnItems().size()), expected.size());
    QCOMPARE(handler.GetName(), std::wstring(L"CVantorThemesACHandler"));
    // The handler disowns even an item that it supplied itself.
    QVERIFY(!handler.IsMyItem(items.front()));
}

void tst_VantorThemes::noProjectNoItems()
{
    // Closed here and not reopened by this test; cleanup() does that.
    m_pKit->CloseProject();
    // Without a project even the default prefix theme_ is absent, so no symbol can match and the
    // item list below stays empty.
    QVERIFY(GetThemePrefixes(m_pKit->App()).empty());
    CVantorThemesACHandler handler(m_pKit->App(), nullptr);
    TE::SyntaxParser::ACItems items;
    handler.GetItems(items, 0, 0);
    QVERIFY(items.empty());
}

// --- completion in a view ------------------------------------------------------------

void tst_VantorThemes::themeNameCompletesInOneUndoStep_data()
{
    // The text before completion; caretAfter marks the caret in it. The column expected holds the
    // whole text afterwards, and afterCaret what must then stand behind the caret.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caretAfter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("afterCaret");

    // With nothing typed yet, the item brings both quotes, the comma and a space, ready for the
    // next argument.
    QTest::newRow("after the parenthesis")
        << QStringLiteral("<?php\n$x = theme(") << QStringLiteral("theme(")
        << QStringLiteral("<?php\n$x = theme('item_list', ") << QString();
    // The quote and letters already typed are replaced, so no second quote appears, while the text
    // behind the caret is kept.
    QTest::newRow("quote and letters replaced")
        << QStringLiteral("<?php\n$x = theme('it);\n") << QStringLiteral("'it")
        << QStringLiteral("<?php\n$x = theme('item_list', );\n") << QStringLiteral(");\n");
    // Replacement reaches back to the parenthesis, so the line break and the indentation go as
    // well and the call ends up on one line.
    QTest::newRow("on a later line")
        << QStringLiteral("<?php\n$x = theme(\n  'it") << QStringLiteral("'it")
        << QStringLiteral("<?php\n$x = theme('item_list', ") << QString();
}

void tst_VantorThemes::themeNameCompletesInOneUndoStep()
{
    QFETCH(QString, text);
    QFETCH(QString, caretAfter);
    QFETCH(QString, expected);
    QFETCH(QString, afterCaret);
    CTesselDoc *document = OpenAt(QStringLiteral("complete.php"), text, caretAfter);
    QVERIFY(document);
    // Added to the manager of this one document, so the item is chosen through the editor's real
    // completion list and not by calling the handler.
    ACManager(document)->AddHandler(
        boost::make_shared<CVantorThemesACHandler>(m_pKit->App(), nullptr));

    QVERIFY(
        m_pKit->ChooseItem(document, PointAfter(text, caretAfter), QStringLiteral("item_list")));
    QCOMPARE(m_pKit->Text(document), expected);
    const CTextPoint caret = m_pKit->View(document)->GetPositioning()->GetCaret()->GetDocCaret();
    // The caret has to end behind the comma and space, where the next argument is typed.
    QCOMPARE(caret, PointAfter(expected, QStringLiteral("'item_list', ")));
    // The first quote, comma and space in the expected text close the inserted name; adding 3
    // steps over them. In the second row the rest is the closing parenthesis, the semicolon and
    // the line end.
    QCOMPARE(m_pKit->Text(document).mid(expected.indexOf(QStringLiteral("', ")) + 3), afterCaret);

    // A single undo has to bring back the typed text too, so removing the old letters and
    // inserting the name must form one step.
    m_pKit->Undo(document);
    QCOMPARE(m_pKit->Text(document), text);
}

void tst_VantorThemes::openParenListsOnlyInThemeCall()
{
    // The text has a PHP part and, behind it, HTML that contains the same characters theme( as
    // plain text. Both places are tried below.
    const QString text = QStringLiteral("<?php\n$x = 1;\n?>\n<p>theme(</p>\n");
    CTesselDoc *document = OpenAt(QStringLiteral("typed.php"), text, QStringLiteral("$x = 1;"));
    QVERIFY(document);
    auto handler = boost::make_shared<CVantorThemesACHandler>(m_pKit->App(), nullptr);
    ACManager(document)->AddHandler(handler);
    const wchar_t paren[] = L"(";
    // A trigger character decides only that the handler is asked; whether the place is a theme
    // call is a separate check, made by IsThemeCall(). Parenthesis and quote count, letters do
    // not.
    QVERIFY(handler->IsTriggerChar(paren));
    const wchar_t quote[] = L"'";
    QVERIFY(handler->IsTriggerChar(quote));
    const wchar_t letter[] = L"t";
    QVERIFY(!handler->IsTriggerChar(letter));

    // Typed into theme(: the list holds the theme names.
    m_pKit->Type(document, PointAfter(text, QStringLiteral("$x = 1;")), QStringLiteral(" theme("));
    // Positions are worked out from the text, so it is read again after each bit of typing; a
    // point from the old text could be in the wrong place.
    QString now = m_pKit->Text(document);
    QVERIFY(m_pKit->CompletionTexts(document, PointAfter(now, QStringLiteral("theme(")), paren)
                .contains(QStringLiteral("item_list")));
    // Another call, and HTML, give none.
    m_pKit->Type(document, PointAfter(now, QStringLiteral("theme(")), QStringLiteral("'a', t("));
    now = m_pKit->Text(document);
    QVERIFY(!m_pKit->CompletionTexts(document, PointAfter(now, QStringLiteral("t(")), paren)
                 .contains(QStringLiteral("item_list")));
    QVERIFY(!handler->IsThemeCall(PointAfter(now, QStringLiteral("<p>theme(")).x,
                                  PointAfter(now, QStringLiteral("<p>theme(")).y));
}

void tst_VantorThemes::noParenthesisTakesNothingBefore()
{
    const QString text = QStringLiteral("<?php\n$x = ");
    CTesselDoc *document = OpenAt(QStringLiteral("noparen.php"), text, QStringLiteral("$x = "));
    QVERIFY(document);
    // Built directly, without handler or list: Complete() finds its place from the caret of the
    // active view.
    CVantorThemesACItem item(m_pKit->App(), L"item_list", QIcon());
    item.Complete();
    // Going back from the caret there is no opening parenthesis to stop at, so nothing is replaced
    // and the text before the caret stays whole.
    QCOMPARE(m_pKit->Text(document), QStringLiteral("<?php\n$x = 'item_list', "));
    m_pKit->Undo(document);
    QCOMPARE(m_pKit->Text(document), text);
}

// --- the tooltip ---------------------------------------------------------------------

void tst_VantorThemes::extractHookName_data()
{
    // The second column is the expected hook name; empty means that none could be read.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("single") << QStringLiteral("  $x = theme('item_list', $a")
                            << QStringLiteral("item_list");
    // Either kind of quote ends the name, even if the other kind opened it.
    QTest::newRow("mixed quotes") << QStringLiteral("theme(\"item_list', $a")
                                  << QStringLiteral("item_list");
    QTest::newRow("no theme") << QStringLiteral("them('a')") << QString();
    // A name still being typed has no closing quote and yields nothing, not the letters so far.
    QTest::newRow("one quote") << QStringLiteral("theme('item_list") << QString();
    QTest::newRow("no quote") << QStringLiteral("theme($hook, $a") << QString();
}

void tst_VantorThemes::extractHookName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdWString(ExtractThemeHookName(text.toStdWString())), name);
}

void tst_VantorThemes::tooltipMarksTheArgument_data()
{
    // The index counts the arguments of theme() from 0, and argument 0 is the hook name. The
    // function's own parameters therefore lie one lower: argument 2, $b, belongs to $title, the
    // second parameter.
    QTest::addColumn<QString>("caretAfter");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("parameters");
    // On the hook name the first parameter is marked, just as on the first variable: indexes 0 and
    // 1 give the same text.
    QTest::newRow("hook name") << QStringLiteral("theme('item_list'") << 0
                               << QStringLiteral("<b>$items</b>, $title");
    QTest::newRow("first variable")
        << QStringLiteral("$a") << 1 << QStringLiteral("<b>$items</b>, $title");
    QTest::newRow("second variable")
        << QStringLiteral("$b") << 2 << QStringLiteral("$items, <b>$title</b>");
    // Argument 3 would be a third parameter; the function has two, so the tooltip is still shown
    // but with nothing in bold.
    QTest::newRow("past the parameters")
        << QStringLiteral("$c") << 3 << QStringLiteral("$items, $title");
}

void tst_VantorThemes::tooltipMarksTheArgument()
{
    QFETCH(QString, caretAfter);
    QFETCH(int, index);
    QFETCH(QString, parameters);
    const QString text = QStringLiteral("<?php\n$x = theme('item_list', $a, $b, $c);\n");
    CTesselDoc *document = OpenAt(QStringLiteral("tip.php"), text, caretAfter);
    QVERIFY(document);
    CVantorThemeToolTip tip(m_pKit->App());
    const CTextPoint caret = PointAfter(text, caretAfter);
    QVERIFY(tip.Prepare(caret.x, caret.y, false));
    QCOMPARE(tip.GetArgumentIndex(caret), index);

    // Every theme's implementation in the prefixes' order, the default one last; each
    // file of the project declares them.
    QString expected;
    // The expected text is put together from the symbol table: for each prefix in order, each
    // declaration of prefix plus item_list. No minnelli_item_list exists, so that prefix adds
    // nothing.
    for (const std::wstring &prefix : GetThemePrefixes(m_pKit->App())) {
        const QString function = QString::fromStdWString(prefix) + QStringLiteral("item_list");
        for (const TE::SyntaxParser::SymbolEntryPtr &symbol :
             Table()->Find(function.toStdWString())) {
            // S3 supplies the word before the function's name, L2 its parameters, and S5 whatever
            // follows the line break.
            expected += QString::fromStdWString(symbol->GetInfo().GetS3()) + QLatin1Char(' ')
                        + function + QStringLiteral(" (");
            QStringList marked;
            const std::vector<std::wstring> &l2 = symbol->GetInfo().GetL2();
            for (size_t i = 0; i < l2.size(); ++i) {
                const QString p = QString::fromStdWString(l2[i]);
                // Index 2 marks i = 1 and index 1 marks i = 0. Index 0 is not lowered, as it would
                // become -1 and mark nothing.
                marked << (int(i) == (index > 0 ? index - 1 : index)
                               ? QStringLiteral("<b>") + p + QStringLiteral("</b>")
                               : p);
            }
            expected += marked.join(QStringLiteral(", ")) + QStringLiteral(")<br>")
                        + QString::fromStdWString(symbol->GetInfo().GetS5());
        }
    }
    const QString shown = QString::fromStdWString(tip.GetText());
    QCOMPARE(shown, expected);
    // Two files, two implementations each: garland's before the default.
    QCOMPARE(shown.count(QStringLiteral("garland_item_list (")), 2);
    QCOMPARE(shown.count(QStringLiteral("theme_item_list (")), 2);
    QVERIFY(shown.indexOf(QStringLiteral("garland_item_list"))
            < shown.indexOf(QStringLiteral("theme_item_list")));
    // Compares with literal text as well, because the expected string above is computed from the
    // same symbols as the tooltip and would not show an error in them.
    QVERIFY2(shown.startsWith(QStringLiteral("function garland_item_list (") + parameters
                              + QStringLiteral(")<br>")),
             qPrintable(shown));
}

void tst_VantorThemes::tooltipNestedCallAndEarlierLine()
{
    const QString text = QStringLiteral("<?php\n$x = theme('item_list', t('x'), $a);\n"
                                        "$y = theme(\n  'item_list',\n  $b);\n");
    CTesselDoc *document = OpenAt(QStringLiteral("nested.php"), text, QStringLiteral("t('x"));
    QVERIFY(document);
    CVantorThemeToolTip tip(m_pKit->App());
    CTextPoint caret = PointAfter(text, QStringLiteral("t('x"));
    // The caret is within t(), which is nested in theme(). Prepare() refuses, yet GetCall() still
    // tells which call it found.
    QVERIFY(!tip.Prepare(caret.x, caret.y, false));
    QCOMPARE(QString::fromStdWString(tip.GetCall().m_sName), QStringLiteral("t"));

    // The hook name on an earlier line: only the bare prefixes are looked up.
    caret = PointAfter(text, QStringLiteral("$b"));
    // Moves the real caret to the point passed to Prepare(), so that view and argument agree.
    SetCaret(document, caret);
    // An unreadable hook name does not make Prepare() fail: the place is inside a theme call all
    // the same.
    QVERIFY(tip.Prepare(caret.x, caret.y, false));
    QVERIFY(tip.GetHookName().empty());
    const QString shown = QString::fromStdWString(tip.GetText());
    // With an empty name each lookup is for the prefix alone. The project declares a function
    // called theme_ but none called garland_ or minnelli_, so the two declarations of theme_ are
    // all that is shown.
    QVERIFY2(shown.startsWith(QStringLiteral("function theme_ ()<br>")), qPrintable(shown));
    QCOMPARE(shown.count(QStringLiteral("theme_ (")), 2);
    QVERIFY(!shown.contains(QStringLiteral("item_list")));
}

void tst_VantorThemes::tooltipRangeEnds()
{
    const QString text = QStringLiteral("<?php\n$x = theme('item_list', $a) + 1;\n");
    CTesselDoc *document = OpenAt(QStringLiteral("ends.php"), text, QStringLiteral("$a"));
    QVERIFY(document);
    CVantorThemeToolTip tip(m_pKit->App());
    const CTextPoint end = PointAfter(text, QStringLiteral("$a"));
    QVERIFY(tip.FindThemeCall(end.x, end.y));
    // The end of the argument range is the point just before the closing parenthesis, and that
    // point still belongs to the last argument.
    QCOMPARE(tip.GetCall().m_args.end, end);
    QCOMPARE(tip.GetArgumentIndex(end), 1);
    // One column on, just behind the closing parenthesis. The call is still found here, but the
    // point is in none of its arguments, which gives -1.
    const CTextPoint after(end.x + 1, end.y);
    QVERIFY(tip.FindThemeCall(after.x, after.y));
    QCOMPARE(tip.GetArgumentIndex(after), -1);
    SetCaret(document, after);
    QVERIFY(tip.Prepare(after.x, after.y, false));
    // With index -1 no parameter matches, so the functions are listed without a mark.
    QVERIFY(!QString::fromStdWString(tip.GetText()).contains(QStringLiteral("<b>")));
    QVERIFY(QString::fromStdWString(tip.GetText()).contains(QStringLiteral("garland_item_list")));
    // Nothing at all outside a call.
    const CTextPoint outside = PointAfter(text, QStringLiteral("+ "));
    QVERIFY(!tip.Prepare(outside.x, outside.y, false));
}

void tst_VantorThemes::tooltipThroughTheLayer()
{
    const QString text = QStringLiteral("<?php\n$x = theme('item_list',\n   $a);\n");
    CTesselDoc *document = OpenAt(QStringLiteral("layer.php"), text, QStringLiteral("$a"));
    QVERIFY(document);
    auto tip = boost::make_shared<CVantorThemeToolTip>(m_pKit->App());
    auto manager = TE::SDK::QueryComponent<TE::SyntaxParser::IFunctionHelpTTManager>(
        m_pKit->Parsed(document).get(), L"IFunctionHelpTTManager");
    // Registered with the document's own tooltip manager, next to the parser's handlers.
    manager.get()->AddHandler(tip);
    const CTextPoint caret = PointAfter(text, QStringLiteral("$a"));
    // The parser's own PHP tooltip comes first; ours answers for the call all the same.
    QVERIFY(tip->Prepare(caret.x, caret.y, true));
    QVERIFY(QString::fromStdWString(tip->GetText()).isEmpty() == false);
    // The anchor: just after the comma, on the comma's own line; the hot range is the
    // argument list.
    const TE::Editor::CViewIterator start = tip->GetStartPos();
    QCOMPARE(CTextPoint(start.GetDocIterator().GetPos()),
             PointAfter(text, QStringLiteral("'item_list',")));
    const TE::Editor::CViewTextRange hot = tip->GetHotRange();
    QCOMPARE(CTextPoint(hot.GetBegin().GetDocIterator().GetPos()),
             PointAfter(text, QStringLiteral("theme(")));
    // Here $a is the last argument and the caret stands right behind it, so the caret and the end
    // of the argument list are the same point.
    QCOMPARE(CTextPoint(hot.GetEnd().GetDocIterator().GetPos()), caret);
    QCOMPARE(tip->GetName(), std::wstring(L"CVantorThemeToolTip"));
    // Handlers are removed by name, so this has to be the text that GetName() returned above. The
    // tooltip object itself lives on in the shared pointer and is used again below.
    manager.get()->RemoveHandler(L"CVantorThemeToolTip");

    // The comma on a later line than the argument list's start: the anchor is just after
    // it, on its own line.
    const QString later = QStringLiteral("<?php\n$y = theme(\n      'item_list', $b);\n");
    // Opening the second document makes it active, and the same tooltip object must now answer for
    // it, with nothing left over from the first.
    CTesselDoc *second = OpenAt(QStringLiteral("later.php"), later, QStringLiteral("$b"));
    QVERIFY(second);
    const CTextPoint at = PointAfter(later, QStringLiteral("$b"));
    QVERIFY(tip->Prepare(at.x, at.y, true));
    QCOMPARE(CTextPoint(tip->GetStartPos().GetDocIterator().GetPos()),
             PointAfter(later, QStringLiteral("'item_list',")));
}

// --- declarations --------------------------------------------------------------------

void tst_VantorThemes::declarationsOfThemeFunctions()
{
    CVantorGoToSymbol finder;
    // After this the finder is not called directly. What it adds is seen in the answers of the
    // parser's own FindDeclarations().
    finder.Connect(m_pKit->App());
    // node_teaser occurs twice, once in a string and once as a plain call, so the same name can be
    // looked up from both places.
    const QString text
        = QStringLiteral("<?php\n$x = theme('node_teaser', $node);\nnode_teaser();\n");
    CTesselDoc *document = OpenAt(QStringLiteral("goto.php"), text, QStringLiteral("'node_te"));
    QVERIFY(document);
    // The answers depend on whether the caret is in a string, so the document's pending pass is
    // run before the first lookup.
    m_pKit->RunPendingPass(document);

    // Gives each find as name@file, which tells the two project files apart. The name has to match
    // in full behind a prefix: item finds nothing below, although garland_item_list exists.
    auto files = [this](const std::wstring &name) {
        QStringList found;
        for (const TE::SyntaxParser::SSymbolData &data : m_pKit->Parser()->FindDeclarations(name))
            found << QString::fromStdWString(data.name) + QLatin1Char('@')
                         + QFileInfo(QString::fromStdWString(data.place.file)).fileName();
        return found;
    };
    // In the string: the theme function's declarations, after the name's own (none).
    QCOMPARE(Sorted(files(L"node_teaser")),
             (QStringList{QStringLiteral("theme_node_teaser@template.php"),
                          QStringLiteral("theme_node_teaser@theme.php")}));
    // Appended behind what was found already.
    const QStringList helper = files(L"node_teaser_helper");
    // These are the function's own declarations, one per file. No prefix followed by
    // node_teaser_helper is declared, so the number stays 2.
    QCOMPARE(helper.size(), 2);
    QVERIFY(helper.at(0).startsWith(QStringLiteral("node_teaser_helper@")));
    // No theme function of that name: nothing added.
    QVERIFY(files(L"item").isEmpty());

    // Outside a string nothing is added.
    SetCaret(document, PointAfter(text, QStringLiteral("\nnode_te")));
    QVERIFY(files(L"node_teaser").isEmpty());
}

void tst_VantorThemes::noActiveViewChangesNothing()
{
    const QString text = QStringLiteral("<?php\n$x = theme('node_teaser', $a);\n");
    CTesselDoc *document = OpenAt(QStringLiteral("noview.php"), text, QStringLiteral("'node_te"));
    QVERIFY(document);
    CVantorGoToSymbol finder;
    finder.Connect(m_pKit->App());
    CVantorThemeToolTip tip(m_pKit->App());
    CVantorThemesACHandler handler(m_pKit->App(), nullptr);
    const CTextPoint caret = PointAfter(text, QStringLiteral("'node_te"));
    TE::SyntaxParser::ACItems items;
    handler.GetItems(items, caret.x, caret.y);
    // Also guards the front() below, which needs at least one item. The items are fetched while
    // the view is still active.
    QVERIFY(!items.empty());

    // No active view and no active document.
    m_pKit->Activate(nullptr);
    // An item can outlive the view it was offered in. Completing it then must leave the document's
    // text alone.
    items.front()->Complete();
    QCOMPARE(m_pKit->Text(document), text);
    QVERIFY(!tip.Prepare(caret.x, caret.y, false));
    QVERIFY(tip.GetHookName().empty());
    QVERIFY(!handler.IsThemeCall(caret.x, caret.y));
    // node_teaser has no declaration of its own, so an empty answer means that the finder added
    // none.
    QVERIFY(m_pKit->Parser()->FindDeclarations(L"node_teaser").empty());
    // Shows that the empty answers came from the missing view: with the document active again, the
    // same finder adds the declarations of both files.
    m_pKit->Activate(document);
    QCOMPARE(m_pKit->Parser()->FindDeclarations(L"node_teaser").size(), size_t(2));
}

// Supplies the program's entry point for this class. The moc include after it is needed because a
// class with Q_OBJECT is declared in a .cpp file, so its generated code has to be compiled in
// here.
TESSEL_PLUGIN_KIT_MAIN(tst_VantorThemes)

#include "tst_vantorthemes.moc"
