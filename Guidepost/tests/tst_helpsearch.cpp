// The "Index" bar over handlers reading help index files of the test's own: the sorted
// rows, the type-ahead field, the language filter, handlers coming and going, and
// opening an entry (recorded in place of the desktop).

#include "App/tests/TestApp.h"
#include "Guidepost/DynHelpSearchCtrl.h"
#include "Guidepost/SimpleGuidepost.h"

#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::DynHelp;

namespace {

// Titles end in the given suffix; a link is the entry's own location.
class CFileGuidepost final : public CSimpleGuidepost
{
public:
    // One class plays several handlers: the class name, title suffix and file are given by the
    // test, where a real handler would fix them.
    CFileGuidepost(const std::wstring &className, const std::wstring &suffix, const QString &path)
        : CSimpleGuidepost(TE::SDK::GetApplication())
        , m_sClass(className)
        , m_sSuffix(suffix)
        , m_sPath(path.toStdWString())
    {}

    std::wstring GetTitleSuffix() override { return m_sSuffix; }
    bool FindSymbolAtCaret() override { return true; }
    std::wstring GetClassName() override { return m_sClass; }
    // Entries in these fixtures carry a location and no named links, so the link under the empty
    // name is the one to open.
    std::wstring MakeLink(const std::wstring &, const SHelpIndexEntry &entry) override
    {
        return GetEntryLink(entry, std::wstring());
    }
    std::wstring GetHelpFilePath() override { return m_sPath; }
    IGuidepostSettings *GetSettings() override { return nullptr; }

private:
    std::wstring m_sClass;
    std::wstring m_sSuffix;
    std::wstring m_sPath;
};

// Reads the rows from the list's model, so the tests see what the bar shows and not what the
// handlers hold.
QStringList Rows(const CDynHelpSearchCtrl &panel)
{
    QStringList rows;
    QAbstractItemModel *model = panel.GetList()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        rows << model->index(i, 0).data().toString();
    return rows;
}

QStringList Items(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// An empty string means that there is no current row, because an invalid index yields no data.
QString Current(const CDynHelpSearchCtrl &panel)
{
    return panel.GetList()->currentIndex().data().toString();
}

} // namespace

// QDesktopServices calls its handler by slot name with a QUrl, so this has to be a QObject with a
// slot of that signature.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order they were opened, repeats included, so a test can also tell that
    // something was opened twice.
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

class tst_helpsearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void rowsAreSortedAndGrouped();
    void lookFor_data();
    void lookFor();
    void unmatchedTextKeepsRow();
    void filterListsFirstHandlerOfTitle();
    void deactivatedHandlerKeepsRowsUntilFilterChanges();
    void activatedHandlerJoinsFilteredList();
    void openingAddsNameOnce();
    void enterInLookForOpensSelected();
    void handlerWithoutFileAddsOnlyFilter();

private:
    // The class name also names the file, so two handlers of one test need different class names
    // or the second would overwrite the file of the first.
    boost::shared_ptr<CFileGuidepost> Handler(const char *className, const char *suffix, const QByteArray &xml)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(className) + QStringLiteral(".xml"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(xml);
        // The text must be on disk before Reload reads the file, and closing flushes what is still
        // buffered.
        file.close();
        auto handler = boost::make_shared<CFileGuidepost>(QString::fromLatin1(className).toStdWString(),
                                                          QString::fromLatin1(suffix).toStdWString(), path);
        handler->Reload(TE::SDK::GetApplication());
        return handler;
    }

    // Declared before the panel and the handlers, so it is destroyed after them.
    QTemporaryDir m_dir;
    CUrlRecorder m_urls;
    std::unique_ptr<CDynHelpSearchCtrl> m_panel;
    // Kept so that a test can hand the panel the same handler object again when removing or adding
    // it.
    boost::shared_ptr<CFileGuidepost> m_php, m_js, m_css1, m_css2;
};

void tst_helpsearch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Opening an http or https address now reaches the recorder instead of starting a browser.
    for (const char *scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_urls, "open");
}

// The recorder is a member of this object, so it must be unregistered before the object goes away.
void tst_helpsearch::cleanupTestCase()
{
    for (const char *scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

// Runs before each test and each data row, so typed text, filters and opened addresses do not
// carry over.
void tst_helpsearch::init()
{
    m_urls.opened.clear();
    // Seven entries that make six rows: "replace" and "REPLACE" have the same title and share a
    // row, while the topic inside the class gets a title of its own, "Foo::replace".
    m_php = Handler("CPhp", " : PHP",
                    "<help><topic name='array_merge' dispname='array_merge' location='https://h/am'/>"
                    "<topic name='array_map' dispname='array_map' location='https://h/map'/>"
                    "<topic name='replace' dispname='replace' location='https://h/r'/>"
                    "<topic name='strrep' dispname='strrep' location='https://h/s'/>"
                    "<topic name='REPLACE' dispname='replace' location='https://h/r2'/>"
                    "<class name='Foo' location='https://h/foo'><topic name='replace' dispname='replace' location='https://h/fr'/>"
                    "</class></help>");
    // The class is part of the display text here and not a prefix from a class element, which
    // gives a title with a dot to compare with the "::" of PHP.
    m_js = Handler("CJs", " : JavaScript", "<help><topic name='replace' dispname='Foo.replace' location='https://h/js'/></help>");
    m_css1 = Handler("CCss1", " : CSS", "<help><topic name='color' dispname='color' location='https://h/c'/></help>");
    // The suffix " : CSS file" appears in full in the row titles, but its filter item is just
    // "CSS". That gives the filter two items of one title.
    m_css2 = Handler("CCss2", " : CSS file", "<help><topic name='margin' dispname='margin' location='https://h/m'/></help>");
    m_panel = std::make_unique<CDynHelpSearchCtrl>();
    for (const auto &handler : {m_php, m_js, m_css1, m_css2})
        m_panel->AddHandlerIndex(handler);
}

void tst_helpsearch::rowsAreSortedAndGrouped()
{
    // Capitals before small letters; "Foo::replace" and a bare "replace" of one name make
    // one row each, with the keys of both entries.
    QCOMPARE(Rows(*m_panel),
             (QStringList{"Foo class : PHP", "Foo.replace : JavaScript", "Foo::replace : PHP", "array_map : PHP",
                          "array_merge : PHP", "color : CSS", "margin : CSS file", "replace : PHP", "strrep : PHP"}));
    // "(no filter)" stays at index 0 and the titles follow in sorted order. Later tests select
    // items by these positions.
    QCOMPARE(Items(m_panel->GetFilterBox()), (QStringList{"(no filter)", "CSS", "CSS", "JavaScript", "PHP"}));
    const auto &entries = m_panel->GetEntries();
    const auto replace = std::find_if(entries.begin(), entries.end(), [](const HelpListEntryPtr &entry) {
        return entry->name == L"replace : PHP";
    });
    // Ends the test before the iterator is dereferenced if there is no such row.
    QVERIFY(replace != entries.end());
    QCOMPARE((*replace)->keys.size(), size_t(2));
}

void tst_helpsearch::lookFor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("current");
    QTest::newRow("prefix") << "array_m" << "array_map : PHP";
    // Shows that case is ignored and that the search goes past array_map, which shares only the
    // beginning "array_m".
    QTest::newRow("prefix, other case") << "ARRAY_ME" << "array_merge : PHP";
    // A match may start after a dot as well as at the beginning. "Foo.replace" stands in row 1 and
    // plain "replace" in row 7, so the earlier row wins over the whole-name match.
    QTest::newRow("after a dot comes first in list order") << "rep" << "Foo.replace : JavaScript";
    // The text runs on into the suffix. " : p" rules out the JavaScript row, and "Foo::replace :
    // PHP" comes before "replace : PHP" in the list.
    QTest::newRow("after ::") << "replace : p" << "Foo::replace : PHP";
    // The letters occur in "strrep", but not at its start or after a separator. With a new panel
    // there is no earlier row to keep, so nothing is current.
    QTest::newRow("inside a word is no match") << "trrep" << "";
}

void tst_helpsearch::lookFor()
{
    QFETCH(QString, text);
    QFETCH(QString, current);
    // Keys arrive one at a time, so the search also runs for each shorter text on the way. The row
    // checked is the one left after the last key.
    QTest::keyClicks(m_panel->GetLookFor()->lineEdit(), text);
    QCOMPARE(Current(*m_panel), current);
    // Moving to another match has to replace the selection, not add to it.
    if (!current.isEmpty())
        QCOMPARE(m_panel->GetList()->selectionModel()->selectedRows().size(), 1);
}

void tst_helpsearch::unmatchedTextKeepsRow()
{
    QLineEdit *edit = m_panel->GetLookFor()->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("col"));
    QCOMPARE(Current(*m_panel), QStringLiteral("color : CSS"));
    // The field now holds "colzz", which matches nothing. The row found for "col" stays current.
    QTest::keyClicks(edit, QStringLiteral("zz"));
    QCOMPARE(Current(*m_panel), QStringLiteral("color : CSS"));
}

void tst_helpsearch::filterListsFirstHandlerOfTitle()
{
    QComboBox *filter = m_panel->GetFilterBox();
    filter->setCurrentIndex(1);
    QCOMPARE(Rows(*m_panel), QStringList{"color : CSS"});
    // The second "CSS" item lists the first handler of that title too.
    filter->setCurrentIndex(2);
    QCOMPARE(Rows(*m_panel), QStringList{"color : CSS"});
    filter->setCurrentIndex(3);
    QCOMPARE(Rows(*m_panel), QStringList{"Foo.replace : JavaScript"});
    // Going back to no filter lists the rows of all four handlers again.
    filter->setCurrentIndex(0);
    QCOMPARE(Rows(*m_panel).size(), 9);
}

void tst_helpsearch::deactivatedHandlerKeepsRowsUntilFilterChanges()
{
    // The filter item goes at once. The selected filter is still "(no filter)", so nothing makes
    // the list rebuild and the old rows stay.
    m_panel->RemoveHandlerIndex(m_js);
    QCOMPARE(Items(m_panel->GetFilterBox()), (QStringList{"(no filter)", "CSS", "CSS", "PHP"}));
    QVERIFY(Rows(*m_panel).contains(QStringLiteral("Foo.replace : JavaScript")));
    // Index 3 is now PHP, since the JavaScript item before it is gone. Changing the filter and
    // changing it back rebuilds the list from the handlers that remain: 9 rows less one.
    m_panel->GetFilterBox()->setCurrentIndex(3);
    m_panel->GetFilterBox()->setCurrentIndex(0);
    QVERIFY(!Rows(*m_panel).contains(QStringLiteral("Foo.replace : JavaScript")));
    QCOMPARE(Rows(*m_panel).size(), 8);

    // Removing the selected filter's item changes the filter.
    m_panel->GetFilterBox()->setCurrentIndex(3);
    QCOMPARE(m_panel->GetFilterBox()->currentText(), QStringLiteral("PHP"));
    // The combo box has to select another item when its current one is removed, and that change of
    // filter rebuilds the list.
    m_panel->RemoveHandlerIndex(m_php);
    QVERIFY(!Rows(*m_panel).contains(QStringLiteral("array_map : PHP")));
    // A handler not listed is ignored.
    m_panel->RemoveHandlerIndex(m_php);
    QCOMPARE(Items(m_panel->GetFilterBox()), (QStringList{"(no filter)", "CSS", "CSS"}));
}

void tst_helpsearch::activatedHandlerJoinsFilteredList()
{
    m_panel->RemoveHandlerIndex(m_js);
    // Looked up by text because the position of PHP depends on which handlers are present.
    m_panel->GetFilterBox()->setCurrentIndex(m_panel->GetFilterBox()->findText(QStringLiteral("PHP")));
    QCOMPARE(Rows(*m_panel).size(), 6);
    // The rows of a newly added handler join the list even though another filter is selected. Its
    // item goes in before PHP, and PHP must stay the selected one although its index moves.
    m_panel->AddHandlerIndex(m_js);
    QCOMPARE(m_panel->GetFilterBox()->currentText(), QStringLiteral("PHP"));
    QCOMPARE(Rows(*m_panel).size(), 7);
    // Titles compare by character code: after "Foo" a space comes before a dot and a dot before a
    // colon, which puts this row between "Foo class" and "Foo::replace".
    QCOMPARE(Rows(*m_panel).at(1), QStringLiteral("Foo.replace : JavaScript"));
}

// Opening the same row twice opens the page twice but adds its name to the field once.
void tst_helpsearch::openingAddsNameOnce()
{
    CSymbolsListCtrl *list = m_panel->GetList();
    const int row = int(Rows(*m_panel).indexOf(QStringLiteral("Foo::replace : PHP")));
    list->OpenEntry(row);
    list->OpenEntry(row);
    // Rows outside the list, below zero or past the end, must open nothing and add no name.
    list->OpenEntry(-1);
    list->OpenEntry(1000);
    QCOMPARE(m_urls.opened, (QStringList{"https://h/fr", "https://h/fr"}));
    QCOMPARE(Items(m_panel->GetLookFor()), QStringList{"Foo::replace : PHP"});
    QCOMPARE(m_panel->GetLookFor()->currentText(), QStringLiteral("Foo::replace : PHP"));
    QCOMPARE(Current(*m_panel), QStringLiteral("Foo::replace : PHP"));

    // A double click on a row opens it.
    m_panel->resize(300, 500);
    m_panel->show();
    // The list must be laid out on screen before visualRect gives a usable place for the click.
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    const QModelIndex first = list->model()->index(0, 0);
    // The click goes to the viewport, which receives the mouse events of an item view and whose
    // coordinates visualRect uses.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(first).center());
    QCOMPARE(m_urls.opened.last(), QStringLiteral("https://h/foo"));
    // A newly opened name goes after the ones already in the field.
    QCOMPARE(Items(m_panel->GetLookFor()), (QStringList{"Foo::replace : PHP", "Foo class : PHP"}));
}

void tst_helpsearch::enterInLookForOpensSelected()
{
    QLineEdit *edit = m_panel->GetLookFor()->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("array_me"));
    // Return opens the row that the typing selected: the field holds only "array_me", yet the page
    // of array_merge is opened.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_urls.opened, QStringList{"https://h/am"});
}

// Reload finds no file and leaves the index empty. The handler still gets its filter item, and the
// nine rows of the others do not change.
void tst_helpsearch::handlerWithoutFileAddsOnlyFilter()
{
    auto empty = boost::make_shared<CFileGuidepost>(L"CNone", L" : None", QStringLiteral("/nonexistent.xml"));
    empty->Reload(TE::SDK::GetApplication());
    m_panel->AddHandlerIndex(empty);
    QVERIFY(Items(m_panel->GetFilterBox()).contains(QStringLiteral("None")));
    QCOMPARE(Rows(*m_panel).size(), 9);
}

TESSEL_TEST_APP_MAIN(tst_helpsearch)
#include "tst_helpsearch.moc"
