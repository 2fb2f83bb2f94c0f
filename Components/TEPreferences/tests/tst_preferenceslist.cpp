/*
 * Qt Test cases for the preference list grid, the pages that fill it, the property bar and the row
 * editors. Most tests create variables through the manager of the shared PrefApp() object, put
 * them in a grid directly or by way of a page, and compare the resulting rows, editor widgets and
 * variable values. Edits are made on the real child widgets, so a check on a variable covers the
 * whole path from editor to value. PrefApp() is shared state: init() renews it before each run,
 * which lets the tests reuse variable names such as "a".
 */
#include "App/App/PropertyBar.h"
#include "Components/TEPreferences/PreferenceTab.h"
#include "Components/TEPreferences/PropertyPages.h"
#include "Components/TEPreferences/tests/PrefWidgetsApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace TE::SDK;

namespace {

// The grid's rows as "[Caption]" and "Label" entries.
QStringList Rows(QTableWidget *grid)
{
    // Each row must have an item in column 0, because its text is read without a null check. An
    // item that is not a CPreferencesListItem fails the cast and is listed as a plain label.
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        auto *item = dynamic_cast<CPreferencesListItem *>(grid->item(row, 0));
        rows << (item && item->IsGroup() ? QLatin1Char('[') + item->text() + QLatin1Char(']')
                                         : grid->item(row, 0)->text());
    }
    return rows;
}

// Gives null when the cell in column 1 holds no widget or one of another type. Callers use the
// result unchecked, so they must pass the row of a property; caption rows count in the index too.
CPreferencesListProp *RowEditor(QTableWidget *grid, int row)
{
    return qobject_cast<CPreferencesListProp *>(grid->cellWidget(row, 1));
}

// A press, a move and a release on the grid's viewport.
void Drag(CPreferencesList &grid, int from, int to)
{
    // All three events share this height, so only the horizontal position changes during the drag.
    const int y = 5;
    QMouseEvent press(
        QEvent::MouseButtonPress, QPointF(from, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A move event has no button that caused it, hence NoButton, while the held left button is
    // reported in the button state.
    QMouseEvent move(
        QEvent::MouseMove, QPointF(to, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, QPointF(to, y), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the events can live on the stack and the caller can
    // check column widths as soon as Drag returns.
    QApplication::sendEvent(grid.viewport(), &press);
    QApplication::sendEvent(grid.viewport(), &move);
    QApplication::sendEvent(grid.viewport(), &release);
}

// Lists from CreatePropertyList are given back through Release, not delete. With this deleter that
// also happens when a failed check returns early from a test.
struct SListDeleter
{
    void operator()(IDlgPropertyCtrl *list) const { list->Release(); }
};
using ListPtr = std::unique_ptr<IDlgPropertyCtrl, SListDeleter>;

} // namespace

// Qt Test finds the private slots through the meta-object and pairs a slot named X_data with the
// test X, which then runs once for each row of data. Renaming one of a pair without the other
// breaks that link.
class tst_preferenceslist : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row. If the check fails, that
    // run's test body is skipped.
    void init() { QVERIFY(PrefApp()->Renew()); }

    void groupsFillInFirstUseOrder();
    void findPropertiesIsCaseSensitive();
    void dialogPageReleaseEmptiesIt();
    void propertyBarShowsOnePageAtATime();
    void editorKinds();
    void rowsWriteTheValueSetOfTheirFlag();
    void digitsOnly_data();
    void digitsOnly();
    void multipleFoldersAppend_data();
    void multipleFoldersAppend();
    void columnBoundaryDrag_data();
    void columnBoundaryDrag();
    void groupsCollapse();
    void passwordRowIsMaskedAndNeverStored();
    void gridOnAPreferencePage();
    void nullPageIsACriticalError();
};

// A group takes its place when it is first used, and later properties join it there. D is added
// after C, yet it is listed under General, ahead of the Advanced caption.
void tst_preferenceslist::groupsFillInFirstUseOrder()
{
    CASManager *m = PrefApp()->Manager();
    ListPtr list(m->CreatePropertyList());
    ITEPropertyPage *page = list->CreatePage(L"Page", 0);
    page->AddProperty(m->AddStringVariable(L"a", nullptr, L"", L"A"), L"General");
    page->AddProperty(m->AddStringVariable(L"b", nullptr, L"", L"B"), L"General");
    page->AddProperty(m->AddStringVariable(L"c", nullptr, L"", L"C"), L"Advanced");
    page->AddProperty(m->AddStringVariable(L"d", nullptr, L"", L"D"), L"General");
    list->SetPage(page);
    auto *grid = static_cast<CTEPropertyList *>(list->GetWidget());
    QCOMPARE(Rows(grid), (QStringList{"[General]", "A", "B", "D", "[Advanced]", "C"}));
    QCOMPARE(list->GetPage(), page);

    // Clear on a page leaves the grid as it was until the page is set again.
    page->Clear();
    // Two captions and four properties make the six rows.
    QCOMPARE(grid->rowCount(), 6);
    list->SetPage(page);
    QCOMPARE(grid->rowCount(), 0);
}

// Looking up a group gives back the same variable pointers that were added, and a name differing
// only in case finds nothing.
void tst_preferenceslist::findPropertiesIsCaseSensitive()
{
    CASManager *m = PrefApp()->Manager();
    ListPtr list(m->CreatePropertyList());
    ITEPropertyPage *page = list->CreatePage(L"Page", 0);
    IPreferenceVariable *a = m->AddStringVariable(L"a", nullptr, L"", L"A");
    page->AddProperty(a, L"General");
    QCOMPARE(page->FindProperties(L"General"), std::vector<IPreferenceVariable *>{a});
    QVERIFY(page->FindProperties(L"general").empty());
    QCOMPARE(page->GetProperties(), std::vector<IPreferenceVariable *>{a});
}

// Release on this page, created with 1 where other tests pass 0, drops its properties but leaves
// the page object and its group names. That is why General still appears below as a caption with
// no rows under it.
void tst_preferenceslist::dialogPageReleaseEmptiesIt()
{
    CASManager *m = PrefApp()->Manager();
    ListPtr list(m->CreatePropertyList());
    ITEPropertyPage *page = list->CreatePage(L"Page", 1);
    page->AddProperty(m->AddStringVariable(L"a", nullptr, L"", L"A"), L"General");
    page->Release();
    QVERIFY(page->GetProperties().empty());
    // Still usable.
    page->AddProperty(m->AddStringVariable(L"b", nullptr, L"", L"B"), L"Other");
    list->SetPage(page);
    QCOMPARE(Rows(static_cast<CTEPropertyList *>(list->GetWidget())),
             (QStringList{"[General]", "[Other]", "B"}));
}

// Showing a second page replaces the rows of the first. Clear empties the grid but keeps the
// current page, so GetPage still returns the second one afterwards.
void tst_preferenceslist::propertyBarShowsOnePageAtATime()
{
    CASManager *m = PrefApp()->Manager();
    CPropertyBar bar(nullptr);
    ITEPropertyPage *first = bar.CreatePage(L"First");
    ITEPropertyPage *second = bar.CreatePage(L"Second");
    first->AddProperty(m->AddStringVariable(L"a", nullptr, L"", L"A"), L"G");
    second->AddProperty(m->AddStringVariable(L"b", nullptr, L"", L"B"), L"H");
    bar.ShowPage(first);
    bar.ShowPage(second);
    QCOMPARE(Rows(bar.GetGrid()), (QStringList{"[H]", "B"}));
    bar.ShowPage(nullptr); // only shows the bar
    QCOMPARE(bar.GetPage(), second);
    bar.Clear();
    QCOMPARE(bar.GetGrid()->rowCount(), 0);
    QCOMPARE(bar.GetPage(), second);
    // The bar lets go of its current page before the test releases both pages.
    bar.SetPage(nullptr);
    first->Release();
    second->Release();
}

// The editor follows from the variable's type and its property info: a value list turns a string
// row into a combo box, and folder browsing adds a button to the line edit. A file variable gets
// the browse editor without further setup.
void tst_preferenceslist::editorKinds()
{
    CASManager *m = PrefApp()->Manager();
    // The value 5 shows that any such nonzero number, not just 1, can appear as a ticked box.
    IPreferenceVariable *check = m->AddCheckBoxVariable(L"check", nullptr, 5, L"Check");
    IPreferenceVariable *number = m->AddIntVariable(L"number", nullptr, 150, L"Number");
    IPreferenceVariable *list = m->AddStringVariable(L"list", nullptr, L"two", L"List");
    list->GetPropInfo()->SetValues({L"one", L"two"}, 0);
    IPreferenceVariable *text = m->AddStringVariable(L"text", nullptr, L"t", L"Caption");
    // The description takes the place of the caption as the row label, so the row reads
    // "Described".
    text->GetPropInfo()->SetDescription(L"Described");
    IPreferenceVariable *folder = m->AddStringVariable(L"folder", nullptr, L"/f", L"Folder");
    folder->GetPropInfo()->SetFolderBrowse(0);
    IPreferenceVariable *file = m->AddFileVariable(L"file", nullptr, L"/x", L"File", L"", L"");

    CPreferencesList grid;
    for (IPreferenceVariable *v : {check, number, list, text, folder, file})
        grid.AddProperty(v, 0);
    QCOMPARE(Rows(&grid), (QStringList{"Check", "Number", "List", "Described", "Folder", "File"}));
    QCOMPARE(RowEditor(&grid, 0)->GetKind(), int(CPreferencesListProp::CheckBox));
    QVERIFY(qobject_cast<QCheckBox *>(RowEditor(&grid, 0)->GetEditor())->isChecked());
    QCOMPARE(RowEditor(&grid, 1)->GetKind(), int(CPreferencesListProp::Spin));
    // Shown unchanged: the spin box takes any int.
    QCOMPARE(qobject_cast<QSpinBox *>(RowEditor(&grid, 1)->GetEditor())->value(), 150);
    QCOMPARE(number->GetInt(), 150);
    QCOMPARE(RowEditor(&grid, 2)->GetKind(), int(CPreferencesListProp::Combo));
    QCOMPARE(qobject_cast<QComboBox *>(RowEditor(&grid, 2)->GetEditor())->currentText(),
             QStringLiteral("two"));
    QCOMPARE(RowEditor(&grid, 3)->GetKind(), int(CPreferencesListProp::Edit));
    QCOMPARE(RowEditor(&grid, 4)->GetKind(), int(CPreferencesListProp::EditBrowse));
    QCOMPARE(RowEditor(&grid, 5)->GetKind(), int(CPreferencesListProp::EditBrowse));
    QVERIFY(RowEditor(&grid, 5)->findChild<QPushButton *>());
    QVERIFY(!RowEditor(&grid, 3)->findChild<QPushButton *>());

    // A value set elsewhere shows in the row.
    text->SetString(L"elsewhere", 0, 0);
    QCOMPARE(RowEditor(&grid, 3)->GetLineEdit()->text(), QStringLiteral("elsewhere"));
}

// The second argument of AddProperty picks the value set that a row writes to. The row added with
// 1 changes only what GetInt(1, 0) reads: 300 there, while GetInt() stays at 1. The row added with
// 0 shows its new value through both reads.
void tst_preferenceslist::rowsWriteTheValueSetOfTheirFlag()
{
    CASManager *m = PrefApp()->Manager();
    IPreferenceVariable *now = m->AddCheckBoxVariable(L"now", nullptr, 0, L"Now");
    IPreferenceVariable *later = m->AddIntVariable(L"later", nullptr, 1, L"Later");
    CPreferencesList grid;
    grid.AddProperty(now, 0);
    grid.AddProperty(later, 1);
    qobject_cast<QCheckBox *>(RowEditor(&grid, 0)->GetEditor())->setChecked(true);
    // The check state as the toolkit gives it.
    QCOMPARE(now->GetInt(), 2);
    QCOMPARE(now->GetInt(1, 0), 2);
    qobject_cast<QSpinBox *>(RowEditor(&grid, 1)->GetEditor())->setValue(300);
    QCOMPARE(later->GetInt(1, 0), 300);
    QCOMPARE(later->GetInt(), 1);
}

// Six digits is the longest accepted text, and an empty field is accepted as well.
void tst_preferenceslist::digitsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("six digits") << "123456" << true;
    QTest::newRow("seven digits") << "1234567" << false;
    QTest::newRow("letter") << "12a" << false;
}

void tst_preferenceslist::digitsOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    IPreferenceVariable *v
        = PrefApp()->Manager()->AddStringVariable(L"port", nullptr, L"", L"Port");
    v->GetPropInfo()->SetDigitsOnly();
    CPreferencesList grid;
    grid.AddProperty(v, 0);
    const QValidator *validator = RowEditor(&grid, 0)->GetLineEdit()->validator();
    QVERIFY(validator);
    // validate takes the cursor position by reference, so it needs a variable.
    int pos = 0;
    // Only Acceptable counts as accepted; an Intermediate result is treated the same as Invalid.
    QCOMPARE(validator->validate(text, pos) == QValidator::Acceptable, accepted);
}

// The chosen folder is appended with a closing semicolon. "C:/a" first gets its missing separator,
// "C:/a;" does not get a second one, and an empty value gets none in front.
void tst_preferenceslist::multipleFoldersAppend_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("one folder") << "C:/a"
                                << "C:/a;C:/b;";
    QTest::newRow("ends with ;") << "C:/a;"
                                 << "C:/a;C:/b;";
    QTest::newRow("empty") << ""
                           << "C:/b;";
}

void tst_preferenceslist::multipleFoldersAppend()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    IPreferenceVariable *v
        = PrefApp()->Manager()->AddStringVariable(L"dirs", nullptr, L"", L"Dirs");
    v->SetString(before.toStdWString(), 0, 0);
    v->GetPropInfo()->SetFolderBrowse(1);
    CPreferencesList grid;
    grid.AddProperty(v, 1);
    // Just one choice is queued. The first click uses it up, so the second click finds none and
    // acts as a cancelled chooser.
    PrefApp()->choices << QStringLiteral("C:/b");
    RowEditor(&grid, 0)->findChild<QPushButton *>()->click();
    // Although the row was added with 1, the new list is expected from GetString() without
    // arguments, unlike the number row in rowsWriteTheValueSetOfTheirFlag.
    QCOMPARE(QString::fromStdWString(v->GetString()), after);
    QCOMPARE(RowEditor(&grid, 0)->GetLineEdit()->text(), after);
    // Cancelled: nothing changes.
    RowEditor(&grid, 0)->findChild<QPushButton *>()->click();
    QCOMPARE(QString::fromStdWString(v->GetString()), after);
    // Two captions are recorded because the cancelled click opened the chooser too.
    QCOMPARE(PrefApp()->chooserCaptions, (QStringList{"Folder", "Folder"}));
}

// The column "first" is the expected width of column 0. A negative number is counted back from the
// viewport width, which is known only once the grid is shown. Dragging to 5 stops at the 10 px
// minimum.
void tst_preferenceslist::columnBoundaryDrag_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("first");
    QTest::newRow("to 5 px") << 5 << 10;
    QTest::newRow("middle") << 150 << 150;
    QTest::newRow("right edge") << 1000 << -20; // column 1 keeps 20 px
}

void tst_preferenceslist::columnBoundaryDrag()
{
    QFETCH(int, to);
    QFETCH(int, first);
    CPreferencesList grid;
    grid.AddProperty(PrefApp()->Manager()->AddStringVariable(L"a", nullptr, L"", L"A"), 0);
    grid.resize(400, 200);
    grid.show();
    const int width = grid.viewport()->width();
    // The columns start as equal halves, which puts the boundary at a known place for the first
    // drag.
    QCOMPARE(grid.columnWidth(0), width / 2);
    // The press lands one pixel left of the boundary, close enough to grab it.
    Drag(grid, grid.columnWidth(0) - 1, to);
    const int expected = first < 0 ? width + first : first;
    QCOMPARE(grid.columnWidth(0), expected);
    // The two columns always fill the viewport. If it is 398 px wide, dragging to 150 leaves 248
    // for column 1 and an editor of 246.
    QCOMPARE(grid.columnWidth(1), width - expected);
    // The editor follows column 1.
    QCOMPARE(RowEditor(&grid, 0)->GetEditor()->width(), std::max(0, width - expected - 2));
    // Far from the boundary a press starts no drag.
    Drag(grid, 2 * width / 3 + 30, 40);
    QCOMPARE(grid.columnWidth(0), expected);
}

// Collapsing hides the rows below the caption without removing them, so row indexes stay valid and
// a second toggle shows them again. The caption carries no item flags, so it can be neither
// selected nor edited.
void tst_preferenceslist::groupsCollapse()
{
    CASManager *m = PrefApp()->Manager();
    CPreferencesList grid;
    grid.AddCaption(L"G");
    grid.AddProperty(m->AddStringVariable(L"a", nullptr, L"", L"A"), 0);
    grid.AddProperty(m->AddStringVariable(L"b", nullptr, L"", L"B"), 0);
    auto *caption = dynamic_cast<CPreferencesListItem *>(grid.item(0, 0));
    QCOMPARE(int(caption->flags()), int(Qt::NoItemFlags));
    grid.ToggleGroup(caption);
    QVERIFY(grid.isRowHidden(1) && grid.isRowHidden(2));
    grid.ToggleGroup(caption);
    QVERIFY(!grid.isRowHidden(1) && !grid.isRowHidden(2));
}

void tst_preferenceslist::passwordRowIsMaskedAndNeverStored()
{
    CASManager *m = PrefApp()->Manager();
    IPreferenceVariable *secret = m->AddStringVariable(L"secret", nullptr, L"", L"Password");
    // This attribute is what makes the string row a password row.
    secret->GetPropInfo()->SetIntAttribute(1);
    CPreferencesList grid;
    grid.AddProperty(secret, 0);
    QLineEdit *edit = RowEditor(&grid, 0)->GetLineEdit();
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    edit->setText(QStringLiteral("hunter2"));
    // setText does not emit editingFinished, so the test emits it to make the row pass its text to
    // the variable.
    emit edit->editingFinished();
    QCOMPARE(secret->GetString(), std::wstring(L"hunter2"));
    m->SaveAll();
    PrefApp()->OpenStore(); // written out, read back
    // The entry itself is stored, but with nothing after the prefix.
    QCOMPARE(PrefApp()->Stored(L"secret"), QStringLiteral("RUNTIME:"));
    QFile file(PrefApp()->File());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searching the raw file catches the plain text under any key, not just under "secret".
    QVERIFY(!file.readAll().contains("hunter2"));
    // The value stays in force while the program runs.
    QCOMPARE(secret->GetString(), std::wstring(L"hunter2"));
}

// The grid is built anew each time the tab's page is created, and the connected callback fills it.
// Two rounds show that the callback runs once per build and that teardown leaves the tab ready for
// another.
void tst_preferenceslist::gridOnAPreferencePage()
{
    CASManager *m = PrefApp()->Manager();
    IPreferenceTab *tab = m->AddTab(L"IDE/Grid");
    IPreferenceVariable *v = m->AddStringVariable(L"a", nullptr, L"", L"A");
    IDlgPropertyCtrlCreator *creator = m->AddPropertyListControl(tab, 1, -1, -1);
    QVERIFY(creator);
    int made = 0;
    // The callback captures the local counter by reference, so the scoped connection must end with
    // this function.
    boost::signals2::scoped_connection c = creator->connect([&made, v](IDlgPropertyCtrl *grid) {
        ++made;
        // CreatePreferencesPage is called on the concrete list class, hence the cast from the
        // interface passed to the callback.
        ITEPropertyPage *page
            = static_cast<CTEPreferencesPropertyList *>(grid)->CreatePreferencesPage(L"P");
        page->AddProperty(v, L"Group");
        grid->SetPage(page);
    });
    for (int build = 1; build <= 2; ++build) {
        QWidget area;
        // The layout is owned by its parent widget and goes away with it.
        new QVBoxLayout(&area);
        std::vector<QWidget *> controls;
        tab->CreatePage(&area, controls);
        QCOMPARE(made, build);
        auto *grid = area.findChild<CTEPreferencesPropertyList *>();
        QVERIFY(grid);
        QCOMPARE(Rows(grid), (QStringList{"[Group]", "A"}));
        // The page pointer is fetched before the grid is detached from it, since it is still
        // needed for Release. DestroyPage comes last, while the parent widget is still alive.
        ITEPropertyPage *page = grid->GetPage();
        grid->SetPage(nullptr);
        page->Release();
        tab->DestroyPage();
    }
}

// A null tab must raise CCriticalError; returning a null creator or throwing an unrelated type
// fails the test.
void tst_preferenceslist::nullPageIsACriticalError()
{
    QVERIFY_EXCEPTION_THROWN(PrefApp()->Manager()->AddPropertyListControl(nullptr, 0, -1, -1),
                             TE::Base::CCriticalError);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file,
// not a header; without it the meta-object code would be missing at link time.
TESSEL_PREF_WIDGETS_MAIN(tst_preferenceslist)
#include "tst_preferenceslist.moc"
