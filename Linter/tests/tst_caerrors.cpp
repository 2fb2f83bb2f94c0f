// The errors manager and the Errors bar: messages, ranges, the route of results from
// worker threads, the rows, their order and the column widths.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Linter/CAErrorsBar.h"
#include "Linter/CAErrorsEvent.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/Components/CCADocManager/CADocManager.h"

#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace TE::Linter;
using TE::SyntaxParser::SScheme;

namespace {

// Lines and columns are zero-based here, while the bar prints the line plus one. The defaults give
// code 0, type 1 (shown as "Error") and an empty message, so a test names just the values it is
// about.
SCAError Error(int startLine, int startCol, int endLine, int endCol, int code = 0, int type = 1,
               const std::wstring &message = std::wstring())
{
    SCAError error;
    error.nStartLine = startLine;
    error.nStartCol = startCol;
    error.nEndLine = endLine;
    error.nEndCol = endCol;
    error.nCode = code;
    error.nType = type;
    error.sMessage = message;
    return error;
}

// Reads the rows from top to bottom as the bar holds them, so comparing the result checks the sort
// order as well as the texts. An empty bar gives an empty list.
QStringList Column(const QTreeWidget &bar, int column)
{
    QStringList cells;
    for (int i = 0; i < bar.topLevelItemCount(); ++i)
        cells << bar.topLevelItem(i)->text(column);
    return cells;
}

// The cast is unchecked: it holds only while the running application object really is a CTestApp.
CTestApp *App()
{
    return static_cast<CTestApp *>(QCoreApplication::instance());
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every case
// starts with a new registry, manager and bar. The settings directory alone lives as long as the
// test object, which is why cleanup() has to delete what a case stored in it.
class tst_caerrors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void errorText_data();
    void errorText();
    void hasErrorCountsStartLineOnly();
    void errorRanges_data();
    void errorRanges();
    void addKeepsBatchesAndDropsRepeats();
    void postedFromWorkerArrivesOnce();
    void specialErrorsOutliveRemoveAll();

    void rowTexts_data();
    void rowTexts();
    void headerClicksGiveSixModes();
    void orderInModeZero();
    void pathsCompareCaseSensitively();
    void selectionComesBackOnce();
    void storedWidths_data();
    void storedWidths();
    void widthsWrittenAtClose();

    void checkedDocuments_data();
    void checkedDocuments();

private:
    QTemporaryDir m_settingsDir;
    std::unique_ptr<CTERegistryManager> m_registry;
    std::unique_ptr<CCAErrorsManager> m_errors;
    std::unique_ptr<CCAErrorsBar> m_bar;
};

// The order matters. The registry must be set on the application before a bar is built, since a
// bar takes its stored column widths while it is constructed. The bar also needs the manager's
// pointer, so the manager comes before it.
void tst_caerrors::init()
{
    m_registry = std::make_unique<CTERegistryManager>();
    // The settings go to an INI file in the temporary directory, so a run neither reads nor
    // changes the settings of the user who starts it.
    m_registry->Init(App(), L"Software\\Tessel\\TesselIDE\\",
                     new QSettings(m_settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
    App()->SetRegistry(m_registry.get());
    m_errors = std::make_unique<CCAErrorsManager>();
    m_errors->SetApplication(App());
    m_bar = std::make_unique<CCAErrorsBar>(App(), nullptr, m_errors.get());
    // No parser component here: only the receiver of posted results is set.
    m_errors->SetApplication(nullptr);
    // The bar is the object to which posted results are delivered, so the tests that post must
    // send the pending events to m_bar.
    m_errors->SetErrorsBar(m_bar.get());
}

// Takes things down in the reverse order of init(). The bar goes before the manager it was given a
// pointer to, and the application drops its registry pointer before the registry is destroyed.
void tst_caerrors::cleanup()
{
    m_bar.reset();
    m_errors.reset();
    App()->SetRegistry(nullptr);
    // The INI file is shared by all cases, so widths left by one, such as the 222 of
    // widthsWrittenAtClose(), would otherwise be picked up by the bars of the next. This must run
    // while the registry still exists.
    m_registry->DeleteKey(CCAErrorsBar::kWidthsKey);
    m_registry.reset();
}

// An error's own message takes precedence over the text that belongs to its code: code 253 appears
// twice, once with each result. Codes without a text, such as 203 and 77777, share one fallback.
void tst_caerrors::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("253") << 253 << QString() << "You have operator '=' in condition. Do you mean '=='?";
    QTest::newRow("2001 and 2501 share one message") << 2501 << QString() << "Illegal HTML tag name";
    QTest::newRow("203 is not a code") << 203 << QString() << "Udefined error";
    QTest::newRow("unknown") << 77777 << QString() << "Udefined error";
    QTest::newRow("own message wins") << 253 << "PHP Parse error:  x" << "PHP Parse error:  x";
}

// Only the code and the message vary between rows; the position and the type are fixed and play no
// part in the expected text.
void tst_caerrors::errorText()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, text);
    const SCAError error = Error(0, 0, 0, 1, code, 1, message.toStdWString());
    QCOMPARE(QString::fromStdWString(CCAErrorsManager::GetErrorText(error)), text);
}

void tst_caerrors::hasErrorCountsStartLineOnly()
{
    m_errors->AddErrors(L"/p/a.php", {Error(4, 2, 4, 6), Error(7, 0, 9, 3)});
    QVERIFY(m_errors->HasError(L"/p/a.php", 4));
    QVERIFY(m_errors->HasError(L"/p/a.php", 7));
    QVERIFY(!m_errors->HasError(L"/p/a.php", 8));
    QVERIFY(!m_errors->HasError(L"/p/A.php", 4));
    QVERIFY(!m_errors->HasError(L"/p/b.php", 4));
}

void tst_caerrors::errorRanges_data()
{
    QTest::addColumn<QList<int>>("error");    // start line, start col, end line, end col
    QTest::addColumn<QList<int>>("expected"); // the same, empty when nothing
    QTest::newRow("inside") << QList<int>{10, 5, 10, 9} << QList<int>{10, 5, 10, 9};
    QTest::newRow("from before") << QList<int>{9, 3, 10, 2} << QList<int>{10, 0, 10, 2};
    QTest::newRow("past the end") << QList<int>{10, 7, 12, 1} << QList<int>{10, 7, 11, 0};
    QTest::newRow("ends at the start") << QList<int>{9, 0, 10, 0} << QList<int>{};
    QTest::newRow("starts at the end") << QList<int>{11, 0, 11, 4} << QList<int>{};
    QTest::newRow("around the range") << QList<int>{9, 0, 12, 0} << QList<int>{10, 0, 11, 0};
    // An error of no length is still returned when it lies at the start of the range. A plain test
    // for "end not after range start" would lose it, as it rightly drops the (9,0)-(10,0) row
    // above.
    QTest::newRow("a place at the start") << QList<int>{10, 0, 10, 0} << QList<int>{10, 0, 10, 0};
    QTest::newRow("elsewhere") << QList<int>{3, 0, 4, 0} << QList<int>{};
}

// Only the lines of the range are set; the expected rows count on both of its columns being 0.
void tst_caerrors::errorRanges()
{
    QFETCH(QList<int>, error);
    QFETCH(QList<int>, expected);
    m_errors->AddErrors(L"/p/a.php", {Error(error[0], error[1], error[2], error[3])});
    SScheme range;
    range.nStartLine = 10;
    range.nEndLine = 11;
    std::vector<SScheme> out;
    m_errors->GetErrorRanges(L"/p/a.php", range, out);
    if (expected.isEmpty()) {
        QCOMPARE(int(out.size()), 0);
        return;
    }
    QCOMPARE(int(out.size()), 1);
    QCOMPARE((QList<int>{out[0].nStartLine, out[0].nStartCol, out[0].nEndLine, out[0].nEndCol}), expected);
    // The vector is emptied first, so the size checked below counts only what the query for the
    // other path added.
    out.clear();
    m_errors->GetErrorRanges(L"/p/other.php", range, out);
    QCOMPARE(int(out.size()), 0);
}

// The second batch repeats (1,0)-(1,2) and brings one new error, so 2 + 2 errors leave 3. Adding
// extends what is stored, whereas SetErrors() at the end replaces all four errors of the path with
// one.
void tst_caerrors::addKeepsBatchesAndDropsRepeats()
{
    m_errors->AddErrors(L"/p/a.php", {Error(1, 0, 1, 2), Error(3, 0, 3, 2)});
    m_errors->AddErrors(L"/p/a.php", {Error(1, 0, 1, 2), Error(0, 0, 0, 1)});
    const CAErrors kept = m_errors->GetErrors(L"/p/a.php");
    QCOMPARE(int(kept.size()), 3);
    QCOMPARE(kept[2].nStartLine, 0);
    QCOMPARE(m_bar->topLevelItemCount(), 3);
    // The same place with another message is another error.
    m_errors->AddErrors(L"/p/a.php", {Error(1, 0, 1, 2, 0, 1, L"other")});
    QCOMPARE(m_bar->topLevelItemCount(), 4);
    m_errors->SetErrors(L"/p/a.php", {Error(5, 0, 5, 1)});
    QCOMPARE(int(m_errors->GetErrors(L"/p/a.php").size()), 1);
    QCOMPARE(Column(*m_bar, 1), QStringList{"/p/a.php - 6"});
}

// Of the four posts made on the worker just one row may come out: the second repeats the first,
// the third has an empty path and the fourth has no errors. The lambda holds its own copy of the
// batch.
void tst_caerrors::postedFromWorkerArrivesOnce()
{
    const CAErrors batch = {Error(2, 0, 2, 0, 0, 1, L"PHP Parse error:  x")};
    std::unique_ptr<QThread> worker(QThread::create([this, batch]() {
        m_errors->PostErrors(L"/p/a.php", batch);
        m_errors->PostErrors(L"/p/a.php", batch);
        m_errors->PostErrors(L"", batch);
        m_errors->PostErrors(L"/p/b.php", CAErrors());
    }));
    worker->start();
    // Once the thread has ended, all its posts are queued, so the checks below cannot race with
    // it.
    QVERIFY(worker->wait(10000));
    // Nothing changes before the GUI thread serves its events.
    QCOMPARE(m_bar->topLevelItemCount(), 0);
    // Delivers the queued events of this type to the bar at once, without running an event loop.
    QCoreApplication::sendPostedEvents(m_bar.get(), CCAErrorsEvent::kType);
    QCOMPARE(m_bar->topLevelItemCount(), 1);
    QCOMPARE(m_bar->topLevelItem(0)->text(2), QStringLiteral("PHP Parse error:  x"));

    // Removal takes the same route: it is posted and then delivered by the call below, after which
    // both the bar and the manager have lost the error.
    m_errors->PostRemoveErrors(L"/p/a.php");
    QCoreApplication::sendPostedEvents(m_bar.get(), CCAErrorsEvent::kType);
    QCOMPARE(m_bar->topLevelItemCount(), 0);
    QVERIFY(!m_errors->HasError(L"/p/a.php", 2));
}

namespace {
// Has no behaviour of its own. The test uses its address as the key that ties special errors to
// the handler they came with.
class CHandler final : public ISpecErrorsHandler
{
};
} // namespace

void tst_caerrors::specialErrorsOutliveRemoveAll()
{
    SCAErrorsSource source;
    CHandler handler;
    m_errors->AttachDocument(&source);
    source.sigErrorsFound(L"/p/a.php", {Error(4, 0, 4, 3)}, &handler);
    m_errors->AddErrors(L"/p/a.php", {Error(6, 0, 6, 3)});
    QCOMPARE(m_bar->topLevelItemCount(), 2);
    m_errors->RemoveAllErrors();
    // The manager keeps the special errors, and the bar keeps showing them.
    QVERIFY(m_errors->HasError(L"/p/a.php", 4));
    QVERIFY(!m_errors->HasError(L"/p/a.php", 6));
    QCOMPARE(Column(*m_bar, 1), QStringList{"/p/a.php - 5"});
    // Special errors leave when their handler is announced as removed; the pointer must be the one
    // they were reported with.
    source.sigHandlerRemoved(&handler);
    QVERIFY(!m_errors->HasError(L"/p/a.php", 4));
    QCOMPARE(m_bar->topLevelItemCount(), 0);
}

// Type 1 alone reads "Error"; 0 and 2 both read "Warning". The line is stored from 0 and shown
// from 1, so 9 becomes "/p/a.php - 10".
void tst_caerrors::rowTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("fileText");
    QTest::newRow("error on line 0") << 1 << 0 << "Error" << "/p/a.php - 1";
    QTest::newRow("type 0 is a warning") << 0 << 9 << "Warning" << "/p/a.php - 10";
    QTest::newRow("type 2 is a warning") << 2 << 1 << "Warning" << "/p/a.php - 2";
}

// The error has no message of its own, so the third column shows the text of code 102. The
// trailing spaces in the header titles are part of the expected text.
void tst_caerrors::rowTexts()
{
    QFETCH(int, type);
    QFETCH(int, line);
    QFETCH(QString, typeText);
    QFETCH(QString, fileText);
    m_errors->AddErrors(L"/p/a.php", {Error(line, 0, line, 1, 102, type)});
    QCOMPARE(m_bar->topLevelItem(0)->text(0), typeText);
    QCOMPARE(m_bar->topLevelItem(0)->text(1), fileText);
    QCOMPARE(m_bar->topLevelItem(0)->text(2), QStringLiteral("Missing ';'"));
    QCOMPARE(m_bar->headerItem()->text(0), QStringLiteral("Type     "));
    QCOMPARE(m_bar->headerItem()->text(2), QStringLiteral("Description      "));
}

// The mode is twice the column, plus 1 when descending. Clicking another column starts it
// ascending, and clicking the same one again turns it round: column 1 gives 2, then 3.
void tst_caerrors::headerClicksGiveSixModes()
{
    // The files are added as b, a, c and their lines fall as 8, 2, 1 in path order, so neither the
    // order of arrival nor a sort by line could pass for the expected ascending order.
    m_errors->AddErrors(L"/p/b.php", {Error(1, 0, 1, 1, 251, 1)});
    m_errors->AddErrors(L"/p/a.php", {Error(7, 0, 7, 1, 102, 0)});
    m_errors->AddErrors(L"/p/c.php", {Error(0, 0, 0, 1, 901, 1)});
    struct SClick
    {
        int column;
        int mode;
        QStringList files;
    };
    const SClick clicks[] = {
        {1, 2, {"/p/a.php - 8", "/p/b.php - 2", "/p/c.php - 1"}},
        {1, 3, {"/p/c.php - 1", "/p/b.php - 2", "/p/a.php - 8"}},
        {2, 4, {"/p/a.php - 8", "/p/b.php - 2", "/p/c.php - 1"}},
        {2, 5, {"/p/c.php - 1", "/p/b.php - 2", "/p/a.php - 8"}},
        {0, 0, {"/p/a.php - 8", "/p/b.php - 2", "/p/c.php - 1"}},
        {0, 1, {"/p/c.php - 1", "/p/b.php - 2", "/p/a.php - 8"}},
        {2, 4, {"/p/a.php - 8", "/p/b.php - 2", "/p/c.php - 1"}},
    };
    // The clicks build on each other, so their order counts. The last one returns to column 2,
    // which was left descending in mode 5, and expects 4: a column's earlier direction is not
    // remembered.
    for (const SClick &click : clicks) {
        // Emitting the header's signal directly stands for the mouse click, so the bar need not be
        // visible.
        emit m_bar->header()->sectionClicked(click.column);
        QCOMPARE(m_bar->GetSortMode(), click.mode);
        QCOMPARE(Column(*m_bar, 1), click.files);
    }
}

void tst_caerrors::orderInModeZero()
{
    m_errors->AddErrors(L"/p/b.php", {Error(5, 0, 5, 1, 101, 1), Error(2, 4, 2, 5, 101, 1)});
    m_errors->AddErrors(L"/p/a.php", {Error(9, 0, 9, 1, 901, 0)});
    QCOMPARE(Column(*m_bar, 1), (QStringList{"/p/a.php - 10", "/p/b.php - 3", "/p/b.php - 6"}));
}

// Capital letters sort before small ones, so "/p/A.php" comes first. The two paths stay separate
// files: removing one leaves the row of the other.
void tst_caerrors::pathsCompareCaseSensitively()
{
    m_errors->AddErrors(L"/p/a.php", {Error(1, 0, 1, 1)});
    m_errors->AddErrors(L"/p/A.php", {Error(1, 0, 1, 1)});
    emit m_bar->header()->sectionClicked(1);
    QCOMPARE(Column(*m_bar, 1), (QStringList{"/p/A.php - 2", "/p/a.php - 2"}));
    m_errors->RemoveErrors(L"/p/a.php");
    QCOMPARE(Column(*m_bar, 1), QStringList{"/p/A.php - 2"});
}

void tst_caerrors::selectionComesBackOnce()
{
    m_errors->AddErrors(L"/p/a.php", {Error(1, 0, 1, 1), Error(2, 0, 2, 1), Error(3, 0, 3, 1), Error(4, 0, 4, 1)});
    m_bar->setCurrentItem(m_bar->topLevelItem(2));
    m_errors->RemoveErrors(L"/p/a.php");
    m_errors->AddErrors(L"/p/a.php", {Error(5, 0, 5, 1), Error(6, 0, 6, 1), Error(7, 0, 7, 1)});
    QCOMPARE(m_bar->currentItem(), m_bar->topLevelItem(2));
    QCOMPARE(m_bar->currentItem()->text(1), QStringLiteral("/p/a.php - 8"));

    // Fewer rows than the remembered index: nothing is made current.
    m_bar->setCurrentItem(m_bar->topLevelItem(2));
    m_errors->RemoveErrors(L"/p/a.php");
    m_errors->AddErrors(L"/p/a.php", {Error(9, 0, 9, 1)});
    QVERIFY(m_bar->selectedItems().isEmpty());
}

// Each row stores values for two columns, so the third is -1 throughout. Text that is no number
// counts as width 0, which the header then raises to its minimum.
void tst_caerrors::storedWidths_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<int>>("widths"); // -1: not set from the store
    QTest::newRow("two columns") << QStringList{"120", "300"} << QList<int>{120, 300, -1};
    QTest::newRow("second empty") << QStringList{"140", ""} << QList<int>{140, -1, -1};
    QTest::newRow("not a number reads 0") << QStringList{"abc", "200"} << QList<int>{0, 200, -1};
}

void tst_caerrors::storedWidths()
{
    QFETCH(QStringList, stored);
    QFETCH(QList<int>, widths);
    for (int i = 0; i < stored.size(); ++i)
        m_registry->SetValue(CCAErrorsBar::kWidthsKey, L"column" + std::to_wstring(i), stored[i].toStdWString());
    // The bar from init() was built before the values were stored, so a second one is needed to
    // read them.
    CCAErrorsBar bar(App(), nullptr, m_errors.get());
    for (int column = 0; column < 3; ++column) {
        const int expected = widths[column];
        if (expected < 0) {
            // Not set from the store: Qt's default (the last column stretches).
            if (column < 2)
                QCOMPARE(bar.header()->sectionSize(column), bar.header()->defaultSectionSize());
        } else {
            // A width below the header's minimum is widened to it.
            QCOMPARE(bar.header()->sectionSize(column), std::max(expected, bar.header()->minimumSectionSize()));
        }
    }
}

// Widths are written when the application announces that it is closing, not on each resize, and as
// decimal text under one value name per column. The bar built afterwards proves that the written
// form can be read back.
void tst_caerrors::widthsWrittenAtClose()
{
    m_bar->header()->resizeSection(0, 111);
    m_bar->header()->resizeSection(1, 222);
    App()->sigAppClosing();
    QCOMPARE(m_registry->GetValue(CCAErrorsBar::kWidthsKey, L"column0"), std::wstring(L"111"));
    QCOMPARE(m_registry->GetValue(CCAErrorsBar::kWidthsKey, L"column1"), std::wstring(L"222"));
    CCAErrorsBar again(App(), nullptr, m_errors.get());
    QCOMPARE(again.header()->sectionSize(1), 222);
}

void tst_caerrors::checkedDocuments_data()
{
    QTest::addColumn<QString>("factory");
    QTest::addColumn<QString>("name"); // what the path filter sees
    QTest::addColumn<QString>("checkedAs");
    QTest::newRow("php") << "PHPGRDocFactory" << "index.php" << "PHPGRDocFactory";
    QTest::newRow("html + savvo as html") << "HTML + SavvoGRDocFactory" << "a.html" << "HTMLGRDocFactory";
    QTest::newRow("qss") << "QSSGRDocFactory" << "a.qss" << "QSSGRDocFactory";
    QTest::newRow("css") << "CSSGRDocFactory" << "site.css" << "CSSGRDocFactory";
    QTest::newRow("javascript is not checked") << "JSGRDocFactory" << "a.js" << "";
    QTest::newRow("factory names are exact") << "phpGRDocFactory" << "a.php" << "";
    QTest::newRow("page.tpl") << "HTMLGRDocFactory" << "page.tpl" << "";
    QTest::newRow("view.ctp") << "PHPGRDocFactory" << "view.ctp" << "";
    QTest::newRow("a.tpl has five characters") << "HTMLGRDocFactory" << "a.tpl" << "";
    QTest::newRow("four characters are never skipped") << "HTMLGRDocFactory" << ".tpl" << "HTMLGRDocFactory";
    QTest::newRow("bootstrap theme") << "CSSGRDocFactory" << "css/bootstrap-theme.css" << "";
    QTest::newRow("minified") << "CSSGRDocFactory" << "lib/theme.min.css" << "";
    QTest::newRow("capital Bootstrap is checked") << "CSSGRDocFactory" << "Bootstrap.css" << "CSSGRDocFactory";
    QTest::newRow("selecta") << "PHPGRDocFactory" << "selecta.php" << "";
    QTest::newRow("sm-core") << "CSSGRDocFactory" << "sm-core-css.css" << "";
}

// Joins the two decisions: the factory says which checker applies, then a skipped path overrides
// it. For "page.tpl" the HTML factory alone would allow a check, and the path clears it.
void tst_caerrors::checkedDocuments()
{
    QFETCH(QString, factory);
    QFETCH(QString, name);
    QFETCH(QString, checkedAs);
    std::wstring checked = CCADocManager::CheckedFactory(factory.toStdWString());
    if (CCADocManager::IsSkippedPath(name.toStdWString()))
        checked.clear();
    QCOMPARE(QString::fromStdWString(checked), checkedAs);
}

// The test class is declared in this source file rather than in a header, so its moc output has to
// be included after it.
TESSEL_TEST_APP_MAIN(tst_caerrors)
#include "tst_caerrors.moc"
