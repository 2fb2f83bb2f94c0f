/*
 * Drives the preferences dialog through its real tree, controls and buttons and checks what
 * reaches the variables and the store. init() builds a renewed dialog with a few pages and three
 * variables, and a test then opens or selects a page, edits a control found in the page area and
 * presses a button. The results are compared as current values, edit values and stored texts.
 * Answers to the dialog's questions are queued in the application object before the step that
 * asks, and the questions are read back from it afterwards. Modal openings are steered by a timer
 * that is started before the blocking call.
 */
#include "Components/TEPreferences/PreferencesDlg.h"
#include "Components/TEPreferences/tests/PrefWidgetsApp.h"
#include "Controls/PFControls.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace TE::SDK;

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// Asked of the manager on each call, because init() creates the dialog again for each test; a
// pointer kept from an earlier test must not be used.
CTEPreferencesDlg *Dialog()
{
    return PrefApp()->Manager()->GetDialog();
}

// The tree as "Section[Page,Page]" and "Page" entries, top level in order.
QStringList Tree(QTreeWidget *tree)
{
    // Walks two levels only. A top-level item without children is written without brackets, which
    // is how a page such as "Solo" differs from a section.
    QStringList entries;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        QStringList pages;
        for (int j = 0; j < top->childCount(); ++j)
            pages << top->child(j)->text(0);
        entries << (pages.isEmpty() ? top->text(0)
                                    : top->text(0) + QLatin1Char('[') + pages.join(QLatin1Char(','))
                                          + QLatin1Char(']'));
    }
    return entries;
}

// Gives the page's full name, such as "IDE/Keys", where the tree item shows only "Keys". With no
// page selected the result is an empty string.
QString CurrentName()
{
    IPreferenceTab *tab = Dialog()->GetCurrentTab();
    return tab ? Q(tab->GetName()) : QString();
}

// Finds the button by its role, so the clicks do not depend on captions. The callers use the
// result unchecked, so ask only for a role the button box has.
QAbstractButton *Button(QDialogButtonBox::ButtonRole role)
{
    for (QAbstractButton *button : Dialog()->GetButtonBox()->buttons()) {
        if (Dialog()->GetButtonBox()->buttonRole(button) == role)
            return button;
    }
    return nullptr;
}

// Searches the page area anew on each call, so no test holds a control's pointer over a change of
// page. With several controls of one type on the page, one match is returned; with none, null.
template<typename Control> Control *Shown()
{
    return Dialog()->GetPageArea()->findChild<Control *>();
}

// Compared as a whole with the entries in the application's boxes list, so the part before the bar
// and the line break count too.
const QString kQuestion
    = QStringLiteral("Warning|Some preferences was changed.\nDo you want to apply changes?");

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in "_data" supplies
// the rows for the test of the same name, and init() runs before each row.
class tst_prefdialog : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void treeFollowsRegistrationOrder();
    void sectionSelectsItsFirstPage();
    void selectPageNeedsSectionAndPage();
    void arrowKeysGoFromPageToPage();
    void firstOpeningShowsIdeGeneral();
    void leavingAnEditedPageAsks_data();
    void leavingAnEditedPageAsks();
    void okAndApplyCommitAndStore();
    void cancelShowsTheCurrentValues();
    void cancelDropsEditsNoControlPutsBack();
    void defaultShowsTheDefaults();
    void execRunsModallyAndReopensOnTheLastPage();
    void closeDialogOnlyWhileShown();
    void sizeFromTheStore_data();
    void sizeFromTheStore();
    void spinValueSurvivesOpeningAndOk();
    void buttonsAndTitle();

private:
    // Assigned by init() for each test: the count and the flag sit on "IDE/General", the name on
    // "IDE/Keys". The tests never release them.
    IPreferenceVariable *m_pCount = nullptr;
    IPreferenceVariable *m_pName = nullptr;
    IPreferenceVariable *m_pFlag = nullptr;
};

// The dialog is created first, then pages and variables are declared, and the tree is filled last,
// so that it holds all the pages declared here.
void tst_prefdialog::init()
{
    QVERIFY(PrefApp()->Renew());
    CASManager *m = PrefApp()->Manager();
    m->CreatePreferencesDlg();
    // The colour page ("Editor/Colors") comes first with the manager.
    m_pCount = m->AddIntVariable(L"count", m->AddTab(L"IDE/General"), 10, L"Count");
    // The same page name again yields the page made one line earlier, so the count and the flag
    // share one page.
    m_pFlag = m->AddCheckBoxVariable(L"flag", m->AddTab(L"IDE/General"), 1, L"Flag");
    m_pName = m->AddStringVariable(L"name", m->AddTab(L"IDE/Keys"), L"first", L"Name");
    // A name without a slash makes a page at the top level, with no section above it.
    m->AddTab(L"Solo");
    m->FillPreferencesDlg();
}

void tst_prefdialog::treeFollowsRegistrationOrder()
{
    // A section stands where its first page was registered. "IDE" comes third because its HotKeys
    // page is made with the manager, ahead of the General and Keys pages that init() adds.
    QCOMPARE(Tree(Dialog()->GetTree()),
             (QStringList{QStringLiteral("Editor[Colors]"),
                          QStringLiteral("Context Help[Settings]"),
                          QStringLiteral("IDE[HotKeys,General,Keys]"),
                          QStringLiteral("Solo")}));
    // A top-level page is a page itself.
    Dialog()->GetTree()->setCurrentItem(Dialog()->GetTree()->topLevelItem(3));
    QCOMPARE(CurrentName(), QStringLiteral("Solo"));
    // Filling again adds nothing.
    PrefApp()->Manager()->FillPreferencesDlg();
    QCOMPARE(Dialog()->GetTree()->topLevelItemCount(), 4);
}

void tst_prefdialog::sectionSelectsItsFirstPage()
{
    QTreeWidget *tree = Dialog()->GetTree();
    // Item 2 is the "IDE" header. The dialog moves the selection on to the header's first child,
    // so both the tree and the current page have to show HotKeys.
    tree->setCurrentItem(tree->topLevelItem(2));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("HotKeys"));
    QCOMPARE(CurrentName(), QStringLiteral("IDE/HotKeys"));
}

void tst_prefdialog::selectPageNeedsSectionAndPage()
{
    // A section alone or an unknown page selects nothing. The valid path at the end shows that the
    // earlier calls failed because of their names and not because the tree was empty.
    Dialog()->SelectPage(L"IDE");
    QVERIFY(!Dialog()->GetTree()->currentItem());
    QVERIFY(!Dialog()->GetCurrentTab());
    Dialog()->SelectPage(L"IDE/Missing");
    QVERIFY(!Dialog()->GetCurrentTab());
    Dialog()->SelectPage(L"IDE/Keys");
    QCOMPARE(CurrentName(), QStringLiteral("IDE/Keys"));
}

void tst_prefdialog::arrowKeysGoFromPageToPage()
{
    QTreeWidget *tree = Dialog()->GetTree();
    Dialog()->SelectPage(L"Editor/Colors");
    QStringList visited;
    // Five pages follow "Editor/Colors", so the sixth key press meets the end of the tree and
    // "Solo" is recorded twice.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(tree, Qt::Key_Down);
        visited << CurrentName();
    }
    // Section headers are passed over; past the end nothing moves.
    QCOMPARE(visited,
             (QStringList{"Context Help/Settings", "IDE/HotKeys", "IDE/General", "IDE/Keys", "Solo", "Solo"}));
    // Page Up moves back by a single page here, from "Solo" to "IDE/Keys", not by a screenful of
    // items.
    QTest::keyClick(tree, Qt::Key_PageUp);
    QCOMPARE(CurrentName(), QStringLiteral("IDE/Keys"));
    // Four steps lead from Keys over General, HotKeys and Context Help back to Colors.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(CurrentName(), QStringLiteral("Editor/Colors"));
}

void tst_prefdialog::firstOpeningShowsIdeGeneral()
{
    // Nothing has been selected so far, so the dialog has to choose the page itself. Its controls
    // exist after this call, without show().
    Dialog()->PrepareToShow();
    QCOMPARE(CurrentName(), QStringLiteral("IDE/General"));
    QVERIFY(Shown<CPFEditSpin>());
    // The pages' font: the application's family at 9 points.
    QCOMPARE(Shown<CPFCheckBox>()->font().pointSize(), 9);
    QCOMPARE(Shown<CPFCheckBox>()->font().family(), QApplication::font().family());
    QCOMPARE(Dialog()->GetControls().size(), size_t(3)); // caption, spin box, check box
}

void tst_prefdialog::leavingAnEditedPageAsks_data()
{
    QTest::addColumn<int>("answer");
    // The cast matches the column's type: QFETCH needs exactly the type named in addColumn.
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void tst_prefdialog::leavingAnEditedPageAsks()
{
    QFETCH(int, answer);
    const bool yes = answer == QMessageBox::Yes;
    Dialog()->PrepareToShow();
    Dialog()->show();
    // Typed into the edit field: it reaches the edit value only when the page is left.
    Dialog()->SelectPage(L"IDE/Keys");
    Shown<CPFEdit>()->setText(QStringLiteral("second"));
    // Going from the unedited General page to Keys asked nothing, and neither did typing.
    QVERIFY(PrefApp()->boxes.isEmpty());
    // The answer has to be queued first, since the question comes up inside the following
    // SelectPage() call.
    PrefApp()->answers << answer;
    Dialog()->SelectPage(L"IDE/General");
    QCOMPARE(PrefApp()->boxes, QStringList{kQuestion});
    QCOMPARE(Q(m_pName->GetString()), yes ? QStringLiteral("second") : QStringLiteral("first"));
    QCOMPARE(Q(m_pName->GetString(1, 0)), yes ? QStringLiteral("second") : QStringLiteral("first"));
    // Yes also writes the store. After No the name has no stored text at all, not even its
    // default.
    QCOMPARE(PrefApp()->Stored(L"name"), yes ? QStringLiteral("second") : QString());

    // Back on the page: it shows the value in force.
    Dialog()->SelectPage(L"IDE/Keys");
    // Still one question: the edit was settled by the first answer, so leaving General again asks
    // nothing.
    QCOMPARE(PrefApp()->boxes.size(), 1);
    QCOMPARE(Shown<CPFEdit>()->text(), yes ? QStringLiteral("second") : QStringLiteral("first"));
}

void tst_prefdialog::okAndApplyCommitAndStore()
{
    Dialog()->PrepareToShow();
    Dialog()->show();
    Shown<CPFEditSpin>()->setValue(42);
    // The spin box changes the edit value only; the current value waits for Apply or OK.
    QCOMPARE(m_pCount->GetInt(), 10);
    Button(QDialogButtonBox::ApplyRole)->click();
    QVERIFY(Dialog()->isVisible());
    QCOMPARE(m_pCount->GetInt(), 42);
    QCOMPARE(PrefApp()->Stored(L"count"), QStringLiteral("INT:42"));

    Shown<CPFCheckBox>()->setChecked(false);
    Button(QDialogButtonBox::AcceptRole)->click();
    QVERIFY(!Dialog()->isVisible());
    QCOMPARE(Dialog()->result(), int(QDialog::Accepted));
    QCOMPARE(m_pFlag->GetInt(), 0);
    // Every variable is written, the untouched one too.
    QCOMPARE(PrefApp()->Stored(L"flag"), QStringLiteral("INT:0"));
    QCOMPARE(PrefApp()->Stored(L"name"), QStringLiteral("first"));

    // A later run reads them back.
    PrefApp()->OpenStore();
    QCOMPARE(PrefApp()->Stored(L"count"), QStringLiteral("INT:42"));
}

void tst_prefdialog::cancelShowsTheCurrentValues()
{
    Dialog()->PrepareToShow();
    Dialog()->show();
    Shown<CPFEditSpin>()->setValue(77);
    Shown<CPFCheckBox>()->setChecked(false);
    Button(QDialogButtonBox::RejectRole)->click();
    QCOMPARE(Dialog()->result(), int(QDialog::Rejected));
    // The controls are still there after the dialog has closed, and they are back at the current
    // value.
    QCOMPARE(Shown<CPFEditSpin>()->value(), 10);
    QVERIFY(Shown<CPFCheckBox>()->isChecked());
    QCOMPARE(m_pCount->GetInt(), 10);
    // Nothing cancelled is stored at shut-down.
    PrefApp()->Manager()->WriteVariables();
    QCOMPARE(PrefApp()->Stored(L"count"), QStringLiteral("INT:10"));
}

void tst_prefdialog::cancelDropsEditsNoControlPutsBack()
{
    // A colour combo does not show the current value again on Cancel; its edit must
    // not reach the store at shut-down.
    CASManager *m = PrefApp()->Manager();
    IPreferenceVariable *colour
        = m->AddColorComboVariable(L"tint", m->AddTab(L"IDE/Keys"), 0x0000FF, L"Tint");
    Dialog()->PrepareToShow();
    Dialog()->show();
    Dialog()->SelectPage(L"IDE/Keys");
    Shown<CPFColorCombo>()->setCurrentIndex(11);
    // Makes sure that the choice really reached the edit value; otherwise the check after Cancel
    // would prove nothing.
    QCOMPARE(colour->GetColor(1, 0).nFirst, 0xFF0000);
    Button(QDialogButtonBox::RejectRole)->click();
    m->WriteVariables();
    // The default 0x0000FF is 255 in decimal. Had the edit 0xFF0000 survived Cancel, the first
    // part would read 16711680.
    QCOMPARE(PrefApp()->Stored(L"tint"), QStringLiteral("COLOR:255:TR"));
}

void tst_prefdialog::defaultShowsTheDefaults()
{
    // Neither as default nor as edit only: the current and edit values become 55 while the default
    // stays 10.
    m_pCount->SetInt(55, 0, 0);
    Dialog()->PrepareToShow();
    Dialog()->show();
    QCOMPARE(Shown<CPFEditSpin>()->value(), 55);
    Button(QDialogButtonBox::ResetRole)->click();
    QCOMPARE(Shown<CPFEditSpin>()->value(), 10);
    // The Default button changes what is shown, but the current value stays 55 until OK commits
    // the 10.
    QCOMPARE(m_pCount->GetInt(), 55);
    Button(QDialogButtonBox::AcceptRole)->click();
    QCOMPARE(m_pCount->GetInt(), 10);
}

void tst_prefdialog::execRunsModallyAndReopensOnTheLastPage()
{
    CASManager *m = PrefApp()->Manager();
    // ShowDialog() does not return until the dialog closes, so the steps are queued beforehand and
    // run inside its event loop.
    QTimer::singleShot(0, this, [] {
        Dialog()->SelectPage(L"IDE/Keys");
        Shown<CPFEdit>()->setText(QStringLiteral("typed"));
        PrefApp()->Manager()->CloseDialog(1);
    });
    QCOMPARE(m->ShowDialog(std::wstring()), int(QDialog::Accepted));
    QCOMPARE(Q(m_pName->GetString()), QStringLiteral("typed"));

    // The next opening keeps the page and shows the values in force again.
    m_pName->SetString(L"from elsewhere", 0, 0);
    QString shown;
    QTimer::singleShot(0, this, [&shown] {
        // Kept for a check after the dialog has closed: a failing QCOMPARE in here would leave
        // only this lambda, not the test.
        shown = CurrentName() + QLatin1Char('=') + Shown<CPFEdit>()->text();
        PrefApp()->Manager()->CloseDialog(0);
    });
    QCOMPARE(m->ShowPreferences(std::wstring()), int(QDialog::Rejected));
    QCOMPARE(shown, QStringLiteral("IDE/Keys=from elsewhere"));
}

void tst_prefdialog::closeDialogOnlyWhileShown()
{
    // The dialog was never shown, so the request to accept must do nothing. An OK would have
    // written every variable, "count" included.
    PrefApp()->Manager()->CloseDialog(1);
    QVERIFY(!Dialog()->isVisible());
    QCOMPARE(PrefApp()->Stored(L"count"), QString()); // OK never ran
}

void tst_prefdialog::sizeFromTheStore_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("stored") << "900"
                            << "700" << QSize(1920, 1080) << QSize(900, 700);
    // Below 20 is no size: 40 % by 50 % of the screen, at least 800 wide.
    QTest::newRow("10 x 10") << "10"
                             << "10" << QSize(1920, 1080) << QSize(800, 540);
    // 40 % of 2560 is 1024, above the minimum width of 800, and 50 % of 1440 is 720. On the 1920
    // wide screen 40 % is only 768, which is raised to 800.
    QTest::newRow("10 x 10, wide screen") << "10"
                                          << "10" << QSize(2560, 1440) << QSize(1024, 720);
    // Texts that are not whole numbers count as no size, so the size comes from the screen.
    QTest::newRow("damaged") << "wide"
                             << "7x" << QSize(1920, 1080) << QSize(800, 540);
    QTest::newRow("nothing stored") << ""
                                    << "" << QSize(1920, 1080) << QSize(800, 540);
}

void tst_prefdialog::sizeFromTheStore()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSize, screen);
    QFETCH(QSize, expected);

    PrefApp()->m_screenSize = screen;
    // The stored size and the screen are set before the dialog is constructed, because its size is
    // checked straight after construction.
    if (!width.isEmpty()) {
        PrefApp()->Store()->SetValue(L"Dialogs/PrefDlg", L"dlgwidth", width.toStdWString());
        PrefApp()->Store()->SetValue(L"Dialogs/PrefDlg", L"dlgheight", height.toStdWString());
    }
    {
        CTEPreferencesDlg dialog(nullptr, PrefApp());
        QCOMPARE(dialog.GetDialogSize(), expected);
        dialog.PrepareToShow();
        QCOMPARE(dialog.size(), expected);
        // Resized after PrepareToShow(), which applies the expected size; reject() then ends the
        // dialog with 1000 x 600.
        dialog.resize(1000, 600);
        dialog.reject();
    }
    PrefApp()->m_screenSize = QSize(1920, 1080);
    // The size the dialog had is stored when it ends.
    CTEPreferencesDlg again(nullptr, PrefApp());
    QCOMPARE(again.GetDialogSize(), QSize(1000, 600));
}

void tst_prefdialog::spinValueSurvivesOpeningAndOk()
{
    // Stored before the variable is declared, so the declaration finds 150 and its default of 10
    // is not used. A spin box that cut the value to its maximum (99 by default in QSpinBox) would
    // let OK store the wrong number.
    PrefApp()->Store()->SetValue(L"Variables", L"big", L"INT:150");
    CASManager *m = PrefApp()->Manager();
    IPreferenceVariable *big = m->AddIntVariable(L"big", m->AddTab(L"IDE/General"), 10, L"Big");
    QCOMPARE(big->GetInt(), 150);
    // A page that was filled before the variable joined shows it when built.
    QTimer::singleShot(0, this, [] { PrefApp()->Manager()->CloseDialog(1); });
    m->ShowDialog(L"IDE/General");
    QCOMPARE(big->GetInt(), 150);
    QCOMPARE(PrefApp()->Stored(L"big"), QStringLiteral("INT:150"));
}

void tst_prefdialog::buttonsAndTitle()
{
    QStringList texts;
    // The order of the roles has to match the expected captions below; ResetRole belongs to the
    // Default button.
    for (QDialogButtonBox::ButtonRole role : {QDialogButtonBox::AcceptRole,
                                              QDialogButtonBox::RejectRole,
                                              QDialogButtonBox::ApplyRole,
                                              QDialogButtonBox::ResetRole})
        texts << Button(role)->text();
    QCOMPARE(texts,
             (QStringList{QStringLiteral("&OK"),
                          QStringLiteral("&Cancel"),
                          QStringLiteral("&Apply"),
                          QStringLiteral("&Default")}));
    QCOMPARE(Dialog()->windowTitle(), QStringLiteral("Preferences"));
    QVERIFY(Dialog()->GetHelpAddress().endsWith(QStringLiteral("help/#settings.html")));
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code must be
// included after it.
TESSEL_PREF_WIDGETS_MAIN(tst_prefdialog)
#include "tst_prefdialog.moc"
