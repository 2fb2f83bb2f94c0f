// The colour page as the user works it: schemes picked, saved under a new name and
// deleted, items with their colour combos and font boxes, Cancel and Restore defaults.

#include "Components/TEPreferences/ColorSchemes/ColorPreview.h"
#include "Components/TEPreferences/ColorSchemes/ColorTabControls.h"
#include "Components/TEPreferences/tests/SchemeWorld.h"
#include "Controls/PFControls.h"
#include "Lib/MessageBox.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QtTest>

using namespace TE::SDK;

namespace {

// A user scheme as it lies on disk, with CRLF line ends. The numbers are decimal RGB: 4210752 is
// 0x404040 and 2105376 is 0x202020. It has no entry for PHP:Comment, and its keyword font flags
// are 0 where the declared default is 1.
const QByteArray kDark = "Editor:Background:COLOR:TR:4210752\r\nPHP:Keyword:COLOR:2105376:TR\r\nPHP:Keyword_fnt:INT:0\r\n";
// The factory scheme, put into default.xml by init. Its values equal the declared defaults
// (16777215 is 0xFFFFFF, 139 is 0x8B), and it too leaves out PHP:Comment, which restoreDefaults
// uses to reach the fallback to the declared default.
const QString kTessel = "\nEditor:Background:COLOR:TR:16777215\nPHP:Keyword:COLOR:139:TR\nPHP:Keyword_fnt:INT:1\n";

// The page built inside a page widget, as the dialog builds it.
struct SPage
{
    // The page object belongs to the run's settings, not to this struct, so an SPage must be
    // declared after its run and end before it. Two SPage objects over one run would share the
    // same CColorTab and must not overlap.
    explicit SPage(SSchemeRun &run)
        : page(run.Page())
    {
        // The layout becomes a child of the area, which deletes it.
        new QVBoxLayout(&area);
        std::vector<QWidget *> controls;
        page->CreatePage(&area, controls);
        area.resize(600, 500);
    }
    // Runs before the member area is destroyed, so the page lets go of its controls while their
    // parent widget still exists.
    ~SPage() { page->DestroyPage(); }

    QStringList Schemes() const
    {
        QStringList names;
        for (int i = 0; i < page->GetSchemeCombo()->count(); ++i)
            names << page->GetSchemeCombo()->itemText(i);
        return names;
    }
    void SelectItem(const QString &group, const QString &item)
    {
        // The group has to be chosen first, because the list is searched for an item of that
        // group.
        page->GetGroupCombo()->setCurrentText(group);
        QList<QListWidgetItem *> found = page->GetItemsList()->findItems(item, Qt::MatchExactly);
        // A failed check here returns from this helper alone; the calling test goes on, though it
        // is already marked as failed.
        QVERIFY(!found.isEmpty());
        page->GetItemsList()->setCurrentItem(found.first());
        // setCurrentItem does not emit itemClicked, so the signal is sent by hand to reach the
        // page the way a mouse click would.
        emit page->GetItemsList()->itemClicked(found.first());
    }

    QWidget area;
    CColorTab *page;
};

} // namespace

// Each test function starts from a fresh folder whose default.xml holds just Tessel. A test that
// needs a user scheme writes Dark.tecs before it constructs the run, since the schemes are read at
// the start.
class tst_colorpage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveAsSecondSchemeEnablesDelete();
    void saveAsListedNameAsksFirst();
    void newSchemeName_data();
    void newSchemeName();
    void nameLengthLimit();
    void colourCombosFollowUserData();
    void fontBoxesFollowTheFntVariable();
    void cancelRestoresThePagesScheme();
    void applySavesAndSelects();
    void deleteAsksThenRemoves();
    void restoreDefaults();
    void previewClickSelectsItem();
    void pageWithoutFontVariables();

private:
    void AnswerNameWith(const QString &name);

    CSchemeWorld m_world;
    QStringList m_messages;
    // Read by the answerer at the moment a box is shown, so a test can change it between two
    // clicks without installing a new answerer.
    int m_nAnswer = QMessageBox::Yes;
};

void tst_colorpage::init()
{
    // Renew makes the folder that WriteDefaults writes into, so it comes first. If a check in init
    // fails, Qt Test skips the test function.
    QVERIFY(m_world.Renew());
    QVERIFY(m_world.WriteDefaults({{"Tessel", kTessel}}));
    m_messages.clear();
    m_nAnswer = QMessageBox::Yes;
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_messages << title + QLatin1Char('|') + text;
        return m_nAnswer;
    });
}

void tst_colorpage::cleanup()
{
    // The answerers are global and this one captures the test object, so both are taken out after
    // each test; otherwise a name set by AnswerNameWith would answer a dialog of the next one.
    TE::Base::SetMessageBoxAnswerer({});
    TE::Base::SetDialogAnswerer({});
    m_world.Drop();
}

void tst_colorpage::AnswerNameWith(const QString &name)
{
    // The answerer stays in place after use, so a second click on Save As gets the same name
    // again. The name is captured by value because the dialog opens after this function has
    // returned.
    TE::Base::SetDialogAnswerer([name](QDialog &dialog) {
        QLineEdit *edit = dialog.findChild<QLineEdit *>();
        QVERIFY(edit);
        edit->clear();
        // Real key clicks pass through the edit's input limits, which a direct change of the text
        // could treat differently.
        QTest::keyClicks(edit, name);
        dialog.accept();
    });
}

void tst_colorpage::saveAsSecondSchemeEnablesDelete()
{
    SSchemeRun run(m_world);
    SPage page(run);
    QCOMPARE(page.Schemes(), QStringList{"Tessel"});
    QVERIFY(!page.page->GetDeleteButton()->isEnabled());

    // The third argument 1 addresses the edit value, as if the user had changed the colour on the
    // page. Save As has to write this value: 0x123456 appears in the file as 1193046.
    run.back->SetColor(Color(-1, 0x123456, 1), 0, 1);
    AnswerNameWith("My Night");
    page.page->GetSaveAsButton()->click();
    QCOMPARE(page.Schemes(), (QStringList{"Tessel", "My Night"}));
    QCOMPARE(page.page->GetSchemeCombo()->currentText(), QStringLiteral("My Night"));
    // With Tessel alone the button was off; a second scheme turns it on.
    QVERIFY(page.page->GetDeleteButton()->isEnabled());
    QCOMPARE(run.Selected(), QStringLiteral("My Night"));
    QVERIFY(CSchemeWorld::Read(m_world.User() + "My Night.tecs").startsWith("Editor:Background:COLOR:TR:1193046\r\n"));
    // An unused name is saved without a question.
    QCOMPARE(m_messages, QStringList{});
}

void tst_colorpage::saveAsListedNameAsksFirst()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    SSchemeRun run(m_world);
    // The page takes up the stored scheme when it is created, so the selection comes before SPage.
    run.Schemes().SelectScheme(L"Tessel");
    SPage page(run);
    run.back->SetColor(Color(-1, 5, 1), 0, 1);
    // The name differs from the listed Dark in case alone, so the question shows that names are
    // compared without regard to case. The message quotes the name as typed.
    AnswerNameWith("DARK");
    m_nAnswer = QMessageBox::No;
    page.page->GetSaveAsButton()->click();
    QCOMPARE(m_messages, QStringList{"Warning|Scheme DARK already exists.\n Do you want to replace it?"});
    // After No nothing may have moved: neither the file, the stored selection, the list nor the
    // combo.
    QCOMPARE(CSchemeWorld::Read(m_world.User() + "Dark.tecs"), kDark);
    QCOMPARE(run.Selected(), QStringLiteral("Tessel"));
    QCOMPARE(page.Schemes(), (QStringList{"Dark", "Tessel"}));
    QCOMPARE(page.page->GetSchemeCombo()->currentText(), QStringLiteral("Tessel"));

    // Yes saves into the listed scheme; no second entry.
    m_messages.clear();
    m_nAnswer = QMessageBox::Yes;
    page.page->GetSaveAsButton()->click();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(CSchemeWorld::Read(m_world.User() + "Dark.tecs").startsWith("Editor:Background:COLOR:TR:5\r\n"));
    QCOMPARE(page.Schemes(), (QStringList{"Dark", "Tessel"}));
    // Where file names are case-sensitive, DARK.tecs would be a second file; its absence shows
    // that the path came from the listed scheme's name and not from the typed one.
    QVERIFY(!QFile::exists(m_world.User() + "DARK.tecs"));
}

void tst_colorpage::newSchemeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // One row for each refused character, placed in the middle of a name: for the colon the name
    // is a:b.
    for (const char *c : {"<", "\"", "\\", "/", ":", "*", "?", ">", "|"})
        QTest::newRow(c) << QStringLiteral("a%1b").arg(QLatin1String(c)) << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("leading dot") << QStringLiteral(".night") << false;
    // A dot is refused at the start of a name but not further in.
    QTest::newRow("dot inside") << QStringLiteral("night.2") << true;
    QTest::newRow("spaces and other scripts") << QString::fromUtf8("Ночь и день") << true;
}

void tst_colorpage::newSchemeName()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    CNewSchemeDlg dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Scheme name"));
    dialog.GetEdit()->setText(name);
    // accept() is called without exec(). A new QDialog has the result Rejected, so a refused name
    // shows as a result that did not change, together with an empty GetName and one warning.
    dialog.accept();
    QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(Q(dialog.GetName()), accepted ? name : QString());
    QCOMPARE(m_messages, accepted ? QStringList{} : QStringList{"Warning|Illegal scheme name!"});
}

void tst_colorpage::nameLengthLimit()
{
    CNewSchemeDlg dialog(nullptr);
    // Types 21 letters, a to u; the edit keeps the first 20 and drops the u, so the dialog accepts
    // the shortened name without a warning.
    QTest::keyClicks(dialog.GetEdit(), QStringLiteral("abcdefghijklmnopqrstu"));
    QCOMPARE(dialog.GetEdit()->text(), QStringLiteral("abcdefghijklmnopqrst"));
    dialog.accept();
    QCOMPARE(Q(dialog.GetName()), QStringLiteral("abcdefghijklmnopqrst"));
}

void tst_colorpage::colourCombosFollowUserData()
{
    SSchemeRun run(m_world);
    SPage page(run);
    // The items were declared with 1, 2 and 3 as their last argument: Background enables the back
    // combo, Default font color the fore combo, and Comment both.
    page.SelectItem("Editor", "Background");
    QVERIFY(page.page->GetBackCombo()->isEnabled());
    QVERIFY(!page.page->GetForeCombo()->isEnabled());
    // The combo holds the variable itself, so a choice in it edits the selected item directly.
    QCOMPARE(page.page->GetBackCombo()->GetVariable(), run.back);
    page.SelectItem("Editor", "Default font color");
    QVERIFY(!page.page->GetBackCombo()->isEnabled());
    QVERIFY(page.page->GetForeCombo()->isEnabled());
    page.SelectItem("PHP", "Comment");
    QVERIFY(page.page->GetBackCombo()->isEnabled());
    QVERIFY(page.page->GetForeCombo()->isEnabled());
    QCOMPARE(page.page->GetForeCombo()->GetVariable(), run.comment);
}

void tst_colorpage::fontBoxesFollowTheFntVariable()
{
    SSchemeRun run(m_world);
    run.Schemes().SelectScheme(L"Tessel");
    SPage page(run);
    // No variable named Editor:Background_fnt is declared, so there are no flags to edit and the
    // boxes are off.
    page.SelectItem("Editor", "Background");
    for (int i = 0; i < 3; ++i)
        QVERIFY(!page.page->GetFontBox(i)->isEnabled());
    page.SelectItem("PHP", "Keyword");
    for (int i = 0; i < 3; ++i)
        QVERIFY(page.page->GetFontBox(i)->isEnabled());
    QVERIFY(page.page->GetFontBox(0)->isChecked());
    QVERIFY(!page.page->GetFontBox(1)->isChecked());
    page.page->GetFontBox(1)->click();
    // Box 0 stands for bit 1 and box 1 for bit 2. The flags start at 1; checking box 1 gives 1 + 2
    // = 3, and unchecking box 0 then leaves 2.
    QCOMPARE(run.keywordFont->GetInt(1), 3);
    page.page->GetFontBox(0)->click();
    QCOMPARE(run.keywordFont->GetInt(1), 2);
    // Only the edit value changes until the dialog commits.
    QCOMPARE(run.keywordFont->GetInt(0), 1);
}

void tst_colorpage::cancelRestoresThePagesScheme()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    SSchemeRun run(m_world);
    run.Schemes().SelectScheme(L"Tessel");
    SPage page(run);
    QCOMPARE(page.page->GetSchemeCombo()->currentText(), QStringLiteral("Tessel"));
    // Picking a scheme in the combo takes effect at once: the stored name and the committed colour
    // change too, not just the edit value. Cancel therefore has to load the earlier scheme again
    // rather than drop edits.
    page.page->GetSchemeCombo()->setCurrentText("Dark");
    QCOMPARE(run.Selected(), QStringLiteral("Dark"));
    QCOMPARE(run.Value(run.back), QStringLiteral("COLOR:TR:4210752"));
    QCOMPARE(run.back->GetColor(0).nSecond, 0x404040);
    page.page->Cancel();
    // Back to the scheme the page was opened with, in the store, in the committed values and in
    // the edit values alike.
    QCOMPARE(run.Selected(), QStringLiteral("Tessel"));
    QCOMPARE(run.back->GetColor(0).nSecond, 0xFFFFFF);
    QCOMPARE(run.Value(run.back), QStringLiteral("COLOR:TR:16777215"));
    QCOMPARE(run.keyword->GetColor(0).nFirst, 139);
}

void tst_colorpage::applySavesAndSelects()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    SSchemeRun run(m_world);
    {
        // Nothing stored: the colours belong to no scheme, none is shown, and Apply
        // writes over no scheme's file.
        SPage page(run);
        // An index of -1 means that no scheme is chosen, although Dark and Tessel are both listed.
        QCOMPARE(page.page->GetSchemeCombo()->currentIndex(), -1);
        page.page->Apply();
        QCOMPARE(CSchemeWorld::Read(m_world.User() + "Dark.tecs"), kDark);
        QVERIFY(!QFile::exists(m_world.User() + "Tessel.tecs"));
    }
    run.Schemes().SelectScheme(L"Tessel");
    // The block above has ended the first SPage, so the shared page object can be built again,
    // this time with Tessel selected.
    SPage page(run);
    page.SelectItem("Editor", "Background");
    page.page->GetBackCombo()->setCurrentIndex(CPFColorCombo::TransparentItem + 0);
    // For Background the back combo edits the second value. The first is transparent by
    // declaration, so with this flag added the item is written as COLOR:TR:TR.
    QCOMPARE(run.back->GetColor(1).nFlags & SPrefColor::SecondTransparent, int(SPrefColor::SecondTransparent));
    page.page->Apply();
    QCOMPARE(run.Selected(), QStringLiteral("Tessel"));
    QCOMPARE(Q(page.page->GetPageSchemeName()), QStringLiteral("Tessel"));
    // Tessel came from default.xml, yet Apply writes it as a file in the user folder.
    QVERIFY(CSchemeWorld::Read(m_world.User() + "Tessel.tecs").startsWith("Editor:Background:COLOR:TR:TR\r\n"));
}

void tst_colorpage::deleteAsksThenRemoves()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    SSchemeRun run(m_world);
    run.Schemes().SelectScheme(L"Dark");
    SPage page(run);
    QCOMPARE(page.page->GetSchemeCombo()->currentText(), QStringLiteral("Dark"));
    m_nAnswer = QMessageBox::No;
    page.page->GetDeleteButton()->click();
    // The answer No leaves the file in place; the same click with Yes removes it.
    QCOMPARE(m_messages, QStringList{"Warning|Are you sure you want to delete 'Dark' scheme?"});
    QVERIFY(QFile::exists(m_world.User() + "Dark.tecs"));
    m_nAnswer = QMessageBox::Yes;
    page.page->GetDeleteButton()->click();
    QVERIFY(!QFile::exists(m_world.User() + "Dark.tecs"));
    QCOMPARE(page.Schemes(), QStringList{"Tessel"});
    // Deleting the selected scheme moves the selection to the remaining one and loads its colours:
    // the committed background goes from 0x404040 to white. With one scheme left the button is off
    // again.
    QCOMPARE(run.Selected(), QStringLiteral("Tessel"));
    QCOMPARE(run.back->GetColor(0).nSecond, 0xFFFFFF);
    QVERIFY(!page.page->GetDeleteButton()->isEnabled());
}

void tst_colorpage::restoreDefaults()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    SSchemeRun run(m_world);
    run.Schemes().SelectScheme(L"Dark");
    SPage page(run);
    // Colour 7 on both sides without transparent flags differs from the default in values and
    // flags, so the check for COLOR:8421504:TR covers both. 8421504 is 0x808080.
    run.comment->SetColor(Color(7, 7, 0), 0, 1);
    // Neither Dark's value 0 nor the default 1, so a 4 afterwards proves that the flags were left
    // alone.
    run.keywordFont->SetInt(4, 0, 1);
    // A scheme default.xml lacks: every item its declared default; font flags stay.
    page.page->RestoreDefaults();
    QCOMPARE(run.Value(run.back), QStringLiteral("COLOR:TR:16777215"));
    QCOMPARE(run.Value(run.keyword), QStringLiteral("COLOR:139:TR"));
    QCOMPARE(run.Value(run.comment), QStringLiteral("COLOR:8421504:TR"));
    QCOMPARE(run.keywordFont->GetInt(1), 4);
    // Current values untouched until the dialog commits.
    QCOMPARE(run.back->GetColor(0).nSecond, 0x404040);

    // A factory scheme: its values where it has them, else the defaults; its font flags.
    page.page->GetSchemeCombo()->setCurrentText("Tessel");
    // The edits come after the change of scheme, because picking Tessel loads its values and would
    // wipe them out.
    run.back->SetColor(Color(-1, 3, 1), 0, 1);
    run.comment->SetColor(Color(7, 7, 0), 0, 1);
    page.page->RestoreDefaults();
    QCOMPARE(run.Value(run.back), QStringLiteral("COLOR:TR:16777215"));
    QCOMPARE(run.Value(run.keyword), QStringLiteral("COLOR:139:TR"));
    // Tessel has no entry for Comment, so this value comes from the declaration.
    QCOMPARE(run.Value(run.comment), QStringLiteral("COLOR:8421504:TR"));
    QCOMPARE(run.keywordFont->GetInt(1), 1);
}

void tst_colorpage::previewClickSelectsItem()
{
    SSchemeRun run(m_world);
    SPage page(run);
    // Showing the area activates its layout and gives the preview its size, which the image below
    // is made from.
    page.area.show();
    page.page->GetGroupCombo()->setCurrentText("Editor");
    CColorPreview *preview = page.page->GetPreview();
    QCOMPARE(Q(preview->GetCurrentGroup()), QStringLiteral("Editor"));
    QImage image(preview->size(), QImage::Format_ARGB32);
    preview->render(&image);
    // The click has to travel from the preview to the page, which selects the matching list item
    // and hands its variable to the back combo; the two checks below look at both ends.
    QTest::mouseClick(preview, Qt::LeftButton, {}, preview->GetActiveLineRect().center());
    QCOMPARE(page.page->GetItemsList()->currentItem()->text(), QStringLiteral("Active Line"));
    QCOMPARE(page.page->GetBackCombo()->GetVariable(), run.manager->FindVariable(L"Editor:Active Line"));
}

void tst_colorpage::pageWithoutFontVariables()
{
    // SSchemeRun would declare the editor's font variables, so the plain session is used with a
    // single colour. The preview's LoadFont throws without those variables, and the page must
    // still come up.
    SPrefSession<CSchemeHost> session(m_world.Settings());
    IPreferenceVariable *back = session.manager->AddColorVariable(L"Background", L"Editor", Color(-1, 0x123456, 1), 1);
    session.manager->InitColorSchemes();
    QWidget area;
    new QVBoxLayout(&area);
    std::vector<QWidget *> controls;
    session.Page()->CreatePage(&area, controls);
    // The page works; its preview shows the background only.
    QCOMPARE(session.Page()->GetBackCombo()->GetVariable(), back);
    QVERIFY(session.Page()->GetPreview()->CurrentItems().empty());
    // Called by hand, as no SPage does it here; it must run before the area ends.
    session.Page()->DestroyPage();
}

TESSEL_TEST_APP_MAIN(tst_colorpage)

#include "tst_colorpage.moc"
