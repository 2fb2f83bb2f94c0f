/*
 * Checks the controls that edit preference variables, from the factory that builds a row for a
 * variable, through the pages that lay rows out in nested groups, to the single controls. A
 * variable has a default, a current value and an edit value: ShowEditValue brings the edit value
 * into a control, StoreEditValue takes it back and ApplyToVariable makes it current. Writing to
 * the settings file is a separate, later step. The tests share one application object that is
 * renewed before each of them, and colour and file choosers are answered from its queue of
 * choices.
 */
#include "Components/TEPreferences/PreferenceTab.h"
#include "Components/TEPreferences/tests/PrefWidgetsApp.h"
#include "Controls/PFControls.h"

#include <QBoxLayout>
#include <QtTest>

#include <memory>

using namespace TE::SDK;

Q_DECLARE_METATYPE(std::vector<QString>)

namespace {

std::wstring W(const QString &text)
{
    return text.toStdWString();
}

// The flags say which half is transparent; the number of that half stays in the structure beside
// its flag.
SPrefColor Colors(int first, int second, int flags)
{
    SPrefColor colors;
    colors.nFirst = first;
    colors.nSecond = second;
    colors.nFlags = flags;
    return colors;
}

// A page widget as the dialog gives it: a vertical box layout.
std::unique_ptr<QWidget> PageWidget()
{
    auto page = std::make_unique<QWidget>();
    new QVBoxLayout(page.get());
    return page;
}

// The class names of the controls in the list, in order.
QStringList Classes(const std::vector<CPFControl *> &controls)
{
    QStringList names;
    // The cast goes sideways from the control interface to QObject, so each listed control must
    // derive from both. className() names the nearest class with Q_OBJECT, and a control without
    // that macro would appear under its base class.
    for (CPFControl *control : controls)
        names << QString::fromLatin1(dynamic_cast<QObject *>(control)->metaObject()->className());
    return names;
}

} // namespace

class tst_prefcontrols : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row too, so the tests can reuse names such as "c" and "choice" without
    // meeting an earlier variable. If it fails, Qt Test skips the test body.
    void init() { QVERIFY(PrefApp()->Renew()); }

    void factoryBuildsTheRowOfTheKind_data();
    void factoryBuildsTheRowOfTheKind();
    void captionAboveOrBeside();

    void pageLaysOutVariablesInOrder();
    void pageNestsGroupsAndHonoursPositions();
    void pageRestoresDefaultsAndCancels();

    void checkBoxShowsNonZeroAndWritesOne();
    void comboShowsTheEditValueOrTheDefault_data();
    void comboShowsTheEditValueOrTheDefault();
    void comboEditEventMatchesExactly();
    void spinKeepsNumbersOutsideZeroToNinetyNine_data();
    void spinKeepsNumbersOutsideZeroToNinetyNine();
    void colorComboTexts_data();
    void colorComboTexts();
    void colorComboStoresItsHalf();
    void colorDialogNearBlackIsTransparent();
    void colorDialogCancelledRestoresTheSelection();
    void browseButtonsFillTheEdit();
};

// Each row gives the control kind, the type of the variable and the browse request, then the
// classes expected in the control list and the class of the push button, empty for none.
void tst_prefcontrols::factoryBuildsTheRowOfTheKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<int>("browse"); // 0 none, 1 folder, 2 file
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("button");

    const QStringList box{QStringLiteral("TE::SDK::CPFCheckBox")};
    QTest::newRow("kind 0 check box") << 0 << true << 0 << box << QString();
    QTest::newRow("kind 5 check box as 0") << 5 << true << 0 << box << QString();
    // An integer gets a spin box and never a browse button, whatever the description asks.
    QTest::newRow("kind 1 int with folder flag")
        << 1 << true << 1
        << QStringList{QStringLiteral("TE::SDK::CPFStatic"), QStringLiteral("TE::SDK::CPFEditSpin")}
        << QString();
    QTest::newRow("kind 1 int with file flag")
        << 1 << true << 2
        << QStringList{QStringLiteral("TE::SDK::CPFStatic"), QStringLiteral("TE::SDK::CPFEditSpin")}
        << QString();
    // The browse button is shown but not listed.
    QTest::newRow("kind 1 folder")
        << 1 << false << 1
        << QStringList{QStringLiteral("TE::SDK::CPFStatic"), QStringLiteral("TE::SDK::CPFEdit")}
        << QStringLiteral("TE::SDK::CEditFolderBrowseBtn");
    QTest::newRow("kind 1 file") << 1 << false << 2
                                 << QStringList{QStringLiteral("TE::SDK::CPFStatic"),
                                                QStringLiteral("TE::SDK::CPFEdit")}
                                 << QStringLiteral("TE::SDK::CEditFileBrowseBtn");
    QTest::newRow("kind 2 colour") << 2 << false << 0
                                   << QStringList{QStringLiteral("TE::SDK::CPFStatic"),
                                                  QStringLiteral("TE::SDK::CPFColorCombo")}
                                   << QString();
    QTest::newRow("kind 3 font") << 3 << false << 0
                                 << QStringList{QStringLiteral("TE::SDK::CPFStatic"),
                                                QStringLiteral("TE::SDK::CPFFontCombo")}
                                 << QString();
    QTest::newRow("kind 4 list") << 4 << false << 0
                                 << QStringList{QStringLiteral("TE::SDK::CPFStatic"),
                                                QStringLiteral("TE::SDK::CPFCombo")}
                                 << QString();
}

void tst_prefcontrols::factoryBuildsTheRowOfTheKind()
{
    QFETCH(int, kind);
    QFETCH(bool, integer);
    QFETCH(int, browse);
    QFETCH(QStringList, listed);
    QFETCH(QString, button);

    IPreferenceVariable *v = PrefApp()->Manager()->AddVariable(L"v");
    // In the setters the second argument 1 sets the default and the third argument 1 sets the edit
    // value; with both 0 the current value is set. The getters differ: GetInt(1, 0) reads the edit
    // value and GetInt() the current one.
    if (integer)
        v->SetInt(3, 1, 0);
    else
        v->SetString(L"x", 1, 0);
    v->GetViewInfo()->SetCaption(L"Caption", 0);
    v->GetViewInfo()->SetControlKind(kind);
    if (browse == 1)
        v->GetViewInfo()->SetFlag();
    else if (browse == 2)
        v->GetViewInfo()->SetBrowseInfo(L".exe", L"Bin (*.exe)");

    auto page = PageWidget();
    std::vector<CPFControl *> controls;
    // The row is a child of the page and is also owned here. It is declared later and so destroyed
    // first, which takes it off the page's children and avoids a second delete. The pointers in
    // the control list are valid only while the row lives.
    std::unique_ptr<QWidget> row(
        PrefApp()->GetControlService()->CreatePrefControl(page.get(), v, controls));
    QVERIFY(row);
    QCOMPARE(Classes(controls), listed);
    // The button is not in the control list, so it is looked for among the children of the row.
    // Rows without one leave this null, which compares as an empty class name.
    QObject *found = nullptr;
    for (QObject *child : row->findChildren<QPushButton *>())
        found = child;
    QCOMPARE(found ? QString::fromLatin1(found->metaObject()->className()) : QString(), button);
    // A check box carries its own caption and is listed alone. The other rows list the caption
    // label first, followed by the control.
    if (listed.size() > 1)
        QCOMPARE(dynamic_cast<QLabel *>(controls.front())->text(), QStringLiteral("Caption"));

    // A kind without a control: null, the list unchanged.
    v->GetViewInfo()->SetControlKind(6);
    const size_t before = controls.size();
    QVERIFY(!CreatePrefControl(page.get(), v, controls));
    QCOMPARE(controls.size(), before);
}

void tst_prefcontrols::captionAboveOrBeside()
{
    IPreferenceVariable *v
        = PrefApp()->Manager()->AddStringVariable(L"path", nullptr, L"", L"Path");
    auto page = PageWidget();
    std::vector<CPFControl *> controls;
    std::unique_ptr<QWidget> beside(CreatePrefControl(page.get(), v, controls));
    QCOMPARE(qobject_cast<QBoxLayout *>(beside->layout())->direction(), QBoxLayout::LeftToRight);
    // The second argument places the caption: 0 puts it beside the control and 1 above it. The row
    // built earlier keeps its layout, so a second row is built to see the change.
    v->GetViewInfo()->SetCaption(L"Path", 1);
    std::unique_ptr<QWidget> above(CreatePrefControl(page.get(), v, controls));
    QCOMPARE(qobject_cast<QBoxLayout *>(above->layout())->direction(), QBoxLayout::TopToBottom);
}

void tst_prefcontrols::pageLaysOutVariablesInOrder()
{
    CASManager *m = PrefApp()->Manager();
    IPreferenceTab *tab = m->AddTab(L"IDE/General");
    m->AddCheckBoxVariable(L"a", tab, 1, L"First");
    m->AddCheckBoxVariable(L"b", tab, 0, L"Second");
    m->AddCheckBoxVariable(L"c", tab, 1, L"Third");
    auto page = PageWidget();
    std::vector<QWidget *> widgets;
    tab->CreatePage(page.get(), widgets);
    auto *top = qobject_cast<QBoxLayout *>(page->layout());
    QStringList order;
    // Items that are not check boxes, such as the closing spacer, are passed over. Each box gives
    // its caption and a sign for its state, so "Second" with the value 0 becomes "Second-".
    for (int i = 0; i < top->count(); ++i) {
        if (auto *box = qobject_cast<QCheckBox *>(top->itemAt(i)->widget()))
            order << box->text() + (box->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
    }
    // The boxes show the edit values once built; the rest of the page is empty space.
    QCOMPARE(order,
             (QStringList{
                 QStringLiteral("First+"), QStringLiteral("Second-"), QStringLiteral("Third+")}));
    QVERIFY(top->itemAt(top->count() - 1)->spacerItem());
    QCOMPARE(widgets.size(), size_t(3));

    // Built again after DestroyPage: new widgets, same page.
    tab->DestroyPage();
    auto again = PageWidget();
    // Emptied so that the count covers the second build only. The first page is still alive here,
    // so comparing parents with it is valid.
    widgets.clear();
    tab->CreatePage(again.get(), widgets);
    QCOMPARE(widgets.size(), size_t(3));
    QVERIFY(widgets.front()->parent() != page.get());
}

void tst_prefcontrols::pageNestsGroupsAndHonoursPositions()
{
    CASManager *m = PrefApp()->Manager();
    IPreferenceTab *tab = m->AddTab(L"IDE/Groups");
    // The first argument gives the direction, 0 vertical and 1 horizontal, and the second the
    // parent group, -1 for the page itself. The returned number is what later calls pass as the
    // group.
    const int column = tab->AddGroup(0, -1);
    const int row = tab->AddGroup(1, column);
    m->AddCheckBoxVariable(L"left", tab, 0, L"Left", 0, row, -1);
    m->AddCheckBoxVariable(L"right", tab, 0, L"Right", 0, row, -1);
    m->AddCheckBoxVariable(L"below", tab, 0, L"Below", 0, column, -1);
    // The last argument is the position in the group: -1 appends and 0 goes to the front. The
    // column already held the horizontal group and "Below", so "Above" moves them to places 1 and
    // 2.
    m->AddCheckBoxVariable(L"above", tab, 0, L"Above", 0, column, 0);

    auto page = PageWidget();
    std::vector<QWidget *> widgets;
    tab->CreatePage(page.get(), widgets);
    auto *top = qobject_cast<QBoxLayout *>(page->layout());
    auto *vertical = qobject_cast<QBoxLayout *>(top->itemAt(0)->layout());
    // layout() is null for an item that holds a widget, so this fails cleanly if the group was not
    // built as a nested layout.
    QVERIFY(vertical);
    QCOMPARE(vertical->direction(), QBoxLayout::TopToBottom);
    // Position 0 put "Above" before the horizontal group and "Below".
    auto text = [](QLayoutItem *item) { return qobject_cast<QCheckBox *>(item->widget())->text(); };
    QCOMPARE(text(vertical->itemAt(0)), QStringLiteral("Above"));
    auto *horizontal = qobject_cast<QBoxLayout *>(vertical->itemAt(1)->layout());
    QVERIFY(horizontal);
    QCOMPARE(horizontal->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(text(horizontal->itemAt(0)), QStringLiteral("Left"));
    QCOMPARE(text(horizontal->itemAt(1)), QStringLiteral("Right"));
    QCOMPARE(text(vertical->itemAt(2)), QStringLiteral("Below"));
}

void tst_prefcontrols::pageRestoresDefaultsAndCancels()
{
    CASManager *m = PrefApp()->Manager();
    IPreferenceTab *tab = m->AddTab(L"IDE/General");
    IPreferenceVariable *v = m->AddStringVariable(L"name", tab, L"factory", L"Name");
    v->SetString(L"mine", 0, 0);
    auto page = PageWidget();
    std::vector<QWidget *> widgets;
    tab->CreatePage(page.get(), widgets);
    page->show();
    auto *edit = page->findChild<CPFEdit *>();
    QCOMPARE(edit->text(), QStringLiteral("mine"));

    // Only the edit side goes back to the default. The current value stays "mine" until the page
    // is applied, so Cancel can still undo this.
    tab->RestoreDefaults();
    QCOMPARE(edit->text(), QStringLiteral("factory"));
    QCOMPARE(v->GetString(), std::wstring(L"mine"));

    edit->setText(QStringLiteral("typed"));
    // Text set on the edit reaches the variable only through StoreControls, and then only as the
    // edit value. Cancel takes the edit value back from the current one, which is still "mine".
    tab->StoreControls();
    QCOMPARE(v->GetString(1, 0), std::wstring(L"typed"));
    tab->Cancel();
    QCOMPARE(edit->text(), QStringLiteral("mine"));

    edit->setText(QStringLiteral("applied"));
    // Apply stores the controls itself before making the values current; StoreControls is not
    // called first here.
    tab->Apply();
    QCOMPARE(v->GetString(), std::wstring(L"applied"));
}

void tst_prefcontrols::checkBoxShowsNonZeroAndWritesOne()
{
    IPreferenceVariable *v
        = PrefApp()->Manager()->AddCheckBoxVariable(L"flag", nullptr, 0, L"Flag");
    // Any number but zero shows as checked, but the box knows only two states, so applying it
    // turns 7 into 1.
    v->SetInt(7, 0, 0);
    CPFCheckBox box(v, nullptr, QRect());
    box.ShowEditValue();
    QVERIFY(box.isChecked());
    box.ApplyToVariable();
    QCOMPARE(v->GetInt(), 1);
    QCOMPARE(PrefApp()->Stored(L"flag"), QString()); // nothing written by the control
    // A changed box writes the edit value at once, without StoreEditValue. The current value keeps
    // the 1 applied above.
    box.setChecked(false);
    QCOMPARE(v->GetInt(1, 0), 0);
    QCOMPARE(v->GetInt(), 1);
}

void tst_prefcontrols::comboShowsTheEditValueOrTheDefault_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("shown");

    // The list is ABC, DEF, GHI. The edit value is looked up first, ignoring case, and then the
    // default in the same way.
    QTest::newRow("other case") << "abc"
                                << "DEF"
                                << "ABC";
    QTest::newRow("unknown: default") << "zzz"
                                      << "def"
                                      << "DEF";
    // Neither is listed: the previous selection ("GHI") stays.
    QTest::newRow("neither listed") << "zzz"
                                    << "yyy"
                                    << "GHI";
}

void tst_prefcontrols::comboShowsTheEditValueOrTheDefault()
{
    QFETCH(QString, edit);
    QFETCH(QString, fallback);
    QFETCH(QString, shown);

    IPreferenceVariable *v = PrefApp()->Manager()->AddListVariable(
        L"choice", nullptr, {L"ABC", L"DEF", L"GHI"}, L"Choice", 1);
    v->SetString(W(fallback), 1, 0);
    CPFCombo combo(v, nullptr, QRect());
    // Selects "GHI" as the earlier selection. The edit value is set after this, so whatever the
    // combo stores when its selection moves cannot replace it.
    combo.setCurrentIndex(2);
    v->SetString(W(edit), 0, 1);
    combo.ShowEditValue();
    QCOMPARE(combo.currentText(), shown);
}

void tst_prefcontrols::comboEditEventMatchesExactly()
{
    IPreferenceVariable *v
        = PrefApp()->Manager()->AddListVariable(L"choice", nullptr, {L"ABC", L"DEF"}, L"Choice", 1);
    CPFCombo combo(v, nullptr, QRect());
    combo.show();
    combo.setCurrentIndex(1);
    // Stricter than ShowEditValue, which finds "ABC" for "abc". Here the combo follows a change of
    // the edit value made elsewhere, and only the exact text moves the selection.
    v->SetString(L"abc", 0, 1); // no exact match: the selection stays
    QCOMPARE(combo.currentText(), QStringLiteral("DEF"));
    v->SetString(L"ABC", 0, 1);
    QCOMPARE(combo.currentText(), QStringLiteral("ABC"));
}

void tst_prefcontrols::spinKeepsNumbersOutsideZeroToNinetyNine_data()
{
    // Qt gives a spin box the range 0 to 99 unless told otherwise. With it 150 would be cut to 99
    // and -5 raised to 0, and merely showing and storing a page would change the variable.
    QTest::addColumn<int>("value");
    QTest::newRow("150") << 150;
    QTest::newRow("negative") << -5;
    QTest::newRow("large") << 2000000000;
}

void tst_prefcontrols::spinKeepsNumbersOutsideZeroToNinetyNine()
{
    QFETCH(int, value);
    IPreferenceVariable *v = PrefApp()->Manager()->AddIntVariable(L"n", nullptr, 10, L"N");
    v->SetInt(value, 0, 0);
    CPFEditSpin spin(v, nullptr, QRect());
    spin.ShowEditValue();
    spin.StoreEditValue();
    spin.ApplyToVariable();
    QCOMPARE(v->GetInt(1, 0), value);
    QCOMPARE(v->GetInt(), value);
}

// Colours are written 0xRRGGBB. Entry 0 is the default, 17 transparent, 18 a custom colour and 19
// the one that opens the chooser; the named colours lie between, among them red at 11, 0x00FF00 at
// 12 and blue at 14. The value 0xFF0000 fits both 0 and 11, and the lower entry is expected.
void tst_prefcontrols::colorComboTexts_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    // The default wins over the named colour of the same value.
    QTest::newRow("default is red") << 0xFF0000 << 0 << "Default (0xFF0000)";
    QTest::newRow("named") << 0x0000FF << 14 << "Blue (0x0000FF)";
    QTest::newRow("custom, six digits") << 0x00ABCD << 18 << "Custom (0x00ABCD)";
    QTest::newRow("near black is transparent") << 0x000001 << 17 << "Transparent";
}

void tst_prefcontrols::colorComboTexts()
{
    QFETCH(int, edit);
    QFETCH(int, index);
    QFETCH(QString, text);

    IPreferenceVariable *v
        = PrefApp()->Manager()->AddColorComboVariable(L"c", nullptr, 0xFF0000, L"C");
    // Set as an edit value only, so the default stays 0xFF0000 and can be told from the colour
    // under test. The combo shows the first half; the second is just marked transparent.
    v->SetColor(Colors(edit, 0, SPrefColor::SecondTransparent), 0, 1);
    CPFColorCombo combo(v);
    combo.ShowEditValue();
    QCOMPARE(combo.currentIndex(), index);
    QCOMPARE(combo.GetItemText(combo.currentIndex()), text);
    QCOMPARE(combo.count(), 20);
    QCOMPARE(combo.GetItemText(19), QStringLiteral("..."));
}

void tst_prefcontrols::colorComboStoresItsHalf()
{
    IPreferenceVariable *v = PrefApp()->Manager()->AddVariable(L"Editor:Text");
    v->SetColor(Colors(0x112233, 0x445566, 0), 1, 0);
    CPFColorCombo combo(nullptr);
    // The 0 binds the combo to the second half of the pair, the background. A combo made from a
    // variable alone works on the first half.
    combo.SetVariable(v, 0);
    combo.ShowEditValue();
    QCOMPARE(combo.currentIndex(), 0); // the background's default
    int raised = 0;
    // Declared after the counter it captures, so it is disconnected before the counter goes out of
    // scope.
    boost::signals2::scoped_connection c = combo.sigColorChanged.connect([&raised] { ++raised; });
    combo.setCurrentIndex(17); // transparent background
    QCOMPARE(raised, 1);
    // Choosing transparent sets the flag of this half and leaves its number 0x445566 and the whole
    // first half as they were. Only the edit value changes; the current value has no flag yet.
    QCOMPARE(v->GetColor(1, 0), Colors(0x112233, 0x445566, SPrefColor::SecondTransparent));
    QCOMPARE(v->GetColor(), Colors(0x112233, 0x445566, 0));
    // Entry 11 is red: it replaces the number with 0xFF0000 and clears the flag, and applying
    // makes that current. The first half must still be 0x112233, since another combo may edit it.
    combo.setCurrentIndex(11);
    combo.ApplyToVariable();
    QCOMPARE(v->GetColor(), Colors(0x112233, 0xFF0000, 0));
}

void tst_prefcontrols::colorDialogNearBlackIsTransparent()
{
    IPreferenceVariable *v
        = PrefApp()->Manager()->AddColorComboVariable(L"c", nullptr, 0xFF0000, L"C");
    CPFColorCombo combo(v);
    combo.ShowEditValue();
    int raised = 0;
    boost::signals2::scoped_connection c = combo.sigColorChanged.connect([&raised] { ++raised; });
    PrefApp()->choices << QStringLiteral("#000001");
    // Selecting the last entry opens the chooser, which takes the queued colour. The combo then
    // moves on to the custom entry by itself, and that second move must not raise the signal
    // again.
    combo.setCurrentIndex(CPFColorCombo::ChooseItem);
    QCOMPARE(raised, 1);
    QCOMPARE(PrefApp()->chooserCaptions, QStringList{QStringLiteral("Select Color")});
    // The chosen colour leaves the combo on the custom entry although the value is flagged
    // transparent. Entry 17 is picked only when ShowEditValue looks the value up, as in
    // colorComboTexts.
    QCOMPARE(combo.currentIndex(), int(CPFColorCombo::CustomItem));
    QCOMPARE(v->GetColor(1, 0).nFlags & SPrefColor::FirstTransparent,
             int(SPrefColor::FirstTransparent));
    // No ApplyToVariable comes before this, so SaveAll itself takes over the edit value. The
    // stored text keeps the transparency and not the number 0x000001.
    PrefApp()->Manager()->SaveAll();
    QCOMPARE(PrefApp()->Stored(L"c"), QStringLiteral("COLOR:TR:TR"));
}

void tst_prefcontrols::colorDialogCancelledRestoresTheSelection()
{
    IPreferenceVariable *v
        = PrefApp()->Manager()->AddColorComboVariable(L"c", nullptr, 0xFF0000, L"C");
    // 0x00FF00 is entry 12 and differs from the default, so going back to 12 shows that the
    // earlier selection returned and not simply entry 0.
    v->SetColor(Colors(0x00FF00, 0, SPrefColor::SecondTransparent), 0, 0);
    CPFColorCombo combo(v);
    combo.ShowEditValue();
    QCOMPARE(combo.currentIndex(), 12);
    int raised = 0;
    boost::signals2::scoped_connection c = combo.sigColorChanged.connect([&raised] { ++raised; });
    combo.setCurrentIndex(CPFColorCombo::ChooseItem); // the answerer cancels
    QCOMPARE(combo.currentIndex(), 12);
    // The signal is raised once even though nothing was chosen, so a listener cannot take it as
    // proof of a new colour.
    QCOMPARE(raised, 1);
    QCOMPARE(v->GetColor(1, 0).nFirst, 0x00FF00);
}

void tst_prefcontrols::browseButtonsFillTheEdit()
{
    CASManager *m = PrefApp()->Manager();
    IPreferenceVariable *folder = m->AddStringVariable(L"dir", nullptr, L"/start", L"Dir", 1);
    IPreferenceVariable *file
        = m->AddFileVariable(L"exe", nullptr, L"", L"Exe", L".exe", L"Bin (*.exe)");
    CPFEdit folderEdit(folder, nullptr, QRect());
    CPFEdit fileEdit(file, nullptr, QRect());
    // The buttons take the address of their edit, so the edits are declared first and outlive
    // them.
    CEditFolderBrowseBtn folderButton(&folderEdit, folder, nullptr, QRect());
    CEditFileBrowseBtn fileButton(&fileEdit, file, nullptr, QRect());
    // The size hint is square, so the width of the button follows its height.
    QCOMPARE(folderButton.sizeHint().width(), folderButton.sizeHint().height());

    PrefApp()->choices << QStringLiteral("/chosen/dir");
    // The chosen folder goes into both the edit and the edit value at once, while the current
    // value stays "/start" until it is applied.
    folderButton.click();
    QCOMPARE(folderEdit.text(), QStringLiteral("/chosen/dir"));
    QCOMPARE(folder->GetString(1, 0), std::wstring(L"/chosen/dir"));
    QCOMPARE(folder->GetString(), std::wstring(L"/start"));

    // Cancelled: the value stays, the edit shows the edit value again.
    fileEdit.setText(QStringLiteral("typed"));
    // No choice is queued, so this chooser is cancelled. "typed" was never stored in the variable,
    // so showing the empty edit value again discards it.
    fileButton.click();
    QCOMPARE(fileEdit.text(), QString());
    // The caption is recorded when the chooser opens, so the cancelled one is listed too.
    QCOMPARE(PrefApp()->chooserCaptions,
             (QStringList{QStringLiteral("Folder"), QStringLiteral("File")}));
}

TESSEL_PREF_WIDGETS_MAIN(tst_prefcontrols)
#include "tst_prefcontrols.moc"
