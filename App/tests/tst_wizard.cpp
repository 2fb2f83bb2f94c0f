// The wizard dialog: pages read from wizard XML as plug-ins write it, the navigation,
// the handler's notifications, and the result XML of Finish.

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestApp.h"
#include "Framework/Creator/WizardPageWriter.h"
#include "Lib/Choosers.h"
#include "Lib/MessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

using namespace TE::SDK;

namespace {

// Records what the dialog tells it; OnFinish answers the complaints in turn.
class CRecordingHandler : public IWizardHandler
{
public:
    // The XML is recorded before the answer, so refused attempts are kept as well. An empty answer
    // accepts the result; any other text is shown by the dialog, which then stays open. Once
    // m_complaints is used up, the next Finish is accepted.
    std::wstring OnFinish(std::wstring resultXml) override
    {
        m_finished << QString::fromStdWString(resultXml);
        return m_complaints.isEmpty() ? std::wstring() : m_complaints.takeFirst().toStdWString();
    }
    // Reached only after OnFinish has accepted, so an empty m_results proves a refusal.
    void SetResult(std::wstring resultXml) override { m_results << QString::fromStdWString(resultXml); }
    // The change is noted before m_onChange runs, so the list keeps the order of the notifications
    // even when the callback replaces a page.
    void OnControlChanged(std::wstring name, std::wstring value, IHTMLWizard *wizard) override
    {
        m_changes << QString::fromStdWString(name) + QLatin1Char('=') + QString::fromStdWString(value);
        // Calling an empty std::function throws, and most tests set none.
        if (m_onChange)
            m_onChange(QString::fromStdWString(name), wizard);
    }

    // One entry for each OnFinish call, refused or accepted.
    QStringList m_finished;
    QStringList m_results;
    // Entries read "name=value" with the value as plain text, not escaped as it is in the result
    // XML.
    QStringList m_changes;
    // Taken from the front, one for each OnFinish call.
    QStringList m_complaints;
    // Gets the wizard as well, so a test can change the pages in the middle of a notification.
    std::function<void(const QString &name, IHTMLWizard *wizard)> m_onChange;
};

// A wizard as the plug-ins write them.
const char kDatabaseWizard[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plugin name=\"CDBPlugin\">\n"
    "  <title text=\"New connection\" image=\"Data/Wizard/none.png\"/>\n"
    "  <page tab=\"Server\" name=\"Server\" desc=\"Where the database runs Version: 2\" scroll=\"true\">\n"
    "    <line><element type=\"label\" value=\"Host\" requare=\"true\"/><element type=\"edit\" name=\"host\" value=\"\"/></line>\n"
    "    <line><element type=\"label\" value=\"Port\"/><element type=\"edit\" name=\"port\" value=\"3306\"/></line>\n"
    "    <line><element type=\"radiobutton\" name=\"proto\" value=\"tcp\" checked=\"true\"/></line>\n"
    "    <line><element type=\"radiobutton\" name=\"proto\" value=\"socket\"/></line>\n"
    "  </page>\n"
    "  <page tab=\"Account\" name=\"Account\" desc=\"Who connects\">\n"
    "    <line><element type=\"edit\" name=\"user\" value=\"O'Brien &amp; Co\"/></line>\n"
    "    <line><element type=\"checkbox\" name=\"remember\" value=\"Remember\" checked=\"true\"/>\n"
    "          <element type=\"checkbox\" name=\"ssl\" value=\"SSL\"/>\n"
    "          <element type=\"checkbox\" name=\"capital\" value=\"Capital\" checked=\"True\"/></line>\n"
    "    <line><element type=\"radiobutton\" name=\"mode\" value=\"fast\" checked=\"true\"/></line>\n"
    "    <line><element type=\"edit\" name=\"loaddir\" value=\"\"/><element type=\"browse\" name=\"\"/></line>\n"
    "    <line><element type=\"link\" url=\"https://example.org/\" value=\"Help\"/><element type=\"image\" src=\"x.png\"/>\n"
    "          <element type=\"unknown\" name=\"nothing\"/></line>\n"
    "  </page>\n"
    "</plugin>";

// The value goes in as given, so callers pass it already escaped, as in "O&apos;Brien &amp; Co".
// The two-argument arg() fills both places in one pass, so a "%1" inside a name would not be
// replaced again.
QString Control(const QString &name, const QString &value)
{
    return QStringLiteral("<control name='%1' value='%2'/>\n").arg(name, value);
}

} // namespace

// The tests work on a CWizardDlg in this process and reach its buttons and page controls directly.
// The handler is declared before the dialog in each test, so it is destroyed after the dialog that
// holds a pointer to it.
class tst_Wizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noPagesFinishesWithAnEmptyPage();
    void malformedXmlOpensWithoutPages();
    void resultHoldsEditsAlwaysAndOnlyCheckedBoxes();
    void singlePageCollapsesNavigation();
    void radioButtonsExcludeWithinAPageOnly();
    void moveForwardNotifiesEveryLineEdit();
    void headerFollowsThePage();
    void complaintKeepsTheDialogOpen();
    void browseFillsTheNamedEdit();
    void replacePageFromANotification();
    void replacePageOfTheDisplayedPage();
    void unknownPageNameChangesNothing();
    void setInfoTextFillsInfoname();
    void atMostSixPages();
    void dialogIsAnHtmlWizard();
    void buttonPicturesAreThere();

    void maskedEditsReachOnlyTheResult();
    void pageWriterTextsArriveIntact();
    void finishHoldsOffTheOtherButtonsAndClosing();
    void finishAnswersAgainAfterAThrowingHandler();

private:
    // The message boxes of the current test as "title|text", filled by the answerer that init()
    // installs.
    QStringList m_messages;
};

void tst_Wizard::init()
{
    m_messages.clear();
    // Answers message boxes in place of a user, who would otherwise have to close them before the
    // test could go on. The lambda holds this object, so cleanup() has to take it out again.
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_messages << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
}

void tst_Wizard::cleanup()
{
    // Runs after a failed test too. That matters for the chooser, whose answerer may refer to a
    // local variable of the test that has just ended.
    TE::Base::SetMessageBoxAnswerer({});
    TE::Base::SetChooserAnswerer({});
}

void tst_Wizard::noPagesFinishesWithAnEmptyPage()
{
    CRecordingHandler handler;
    // The static_cast holds only because the main of this test program makes its application a
    // CTestApp.
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), L"<plugin><title text='Empty'/></plugin>", &handler, nullptr);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Empty"));
    QCOMPARE(dialog.PageCount(), 0);
    // isHidden() asks whether the button itself was hidden, whatever the state of its parents.
    QVERIFY(dialog.PreviousButton()->isHidden());
    QVERIFY(dialog.NextButton()->isHidden());
    QVERIFY(!dialog.CancelButton()->isHidden());
    QVERIFY(!dialog.FinishButton()->isHidden());
    dialog.FinishButton()->click();
    // Without pages the result still has its one page element, just with nothing in it.
    QCOMPARE(handler.m_finished, QStringList{QStringLiteral("<root>\n<page>\n</page>\n</root>")});
    QCOMPARE(handler.m_results, handler.m_finished);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_Wizard::malformedXmlOpensWithoutPages()
{
    // In turn: empty text, elements left open, no XML, and well-formed XML whose root is not
    // plugin. None of them may yield a page, even where a page element can be read.
    for (const wchar_t *xml : {L"", L"<plugin><page name='a'>", L"not xml at all", L"<other><page name='x'/></other>"}) {
        CRecordingHandler handler;
        CWizardDlg dialog(static_cast<CTestApp *>(qApp), xml, &handler, nullptr);
        QCOMPARE(dialog.PageCount(), 0);
        dialog.CancelButton()->click();
        // Cancel leaves without asking the handler.
        QVERIFY(handler.m_finished.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
}

void tst_Wizard::resultHoldsEditsAlwaysAndOnlyCheckedBoxes()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    dialog.show();
    QCOMPARE(dialog.PageCount(), 2);
    dialog.FinishButton()->click();
    // The controls come by kind and not by page: first the line edits of both pages, then the
    // checked boxes, then the chosen radio buttons. So "remember" from the second page precedes
    // "proto" from the first. "ssl" is left out as unchecked, and so is "capital", because its
    // checked="True" is not the lower-case "true" that counts.
    const QString expected = QStringLiteral("<root>\n<page>\n") + Control("host", "") + Control("port", "3306")
                             + Control("user", "O&apos;Brien &amp; Co") + Control("loaddir", "")
                             + Control("remember", "Remember") + Control("proto", "tcp") + Control("mode", "fast")
                             + QStringLiteral("</page>\n</root>");
    QCOMPARE(handler.m_finished, QStringList{expected});
    QCOMPARE(handler.m_results, QStringList{expected});
    // Leaving the dialog through Finish tells nothing about the line edits.
    QVERIFY(handler.m_changes.isEmpty());
}

void tst_Wizard::singlePageCollapsesNavigation()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp),
                      L"<plugin><page name='Only'><line><element type='edit' name='a'/></line></page></plugin>",
                      &handler, nullptr);
    dialog.show();
    QCOMPARE(dialog.PageCount(), 1);
    QVERIFY(!dialog.PreviousButton()->isEnabled());
    QVERIFY(!dialog.NextButton()->isEnabled());
    // The buttons are squeezed to no height here, unlike the wizard without pages, where they are
    // hidden.
    QCOMPARE(dialog.PreviousButton()->height(), 0);
    QCOMPARE(dialog.NextButton()->height(), 0);
}

void tst_Wizard::radioButtonsExcludeWithinAPageOnly()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    dialog.show();
    // In page order: "tcp" and "socket" from the first page, "fast" from the second.
    const QList<QRadioButton *> radios = dialog.PageControls<QRadioButton>();
    QCOMPARE(radios.size(), 3);
    QVERIFY(radios.at(0)->isChecked());
    radios.at(1)->click(); // "socket", a line below "tcp"
    QVERIFY(!radios.at(0)->isChecked());
    QVERIFY(radios.at(1)->isChecked());
    QVERIFY(radios.at(2)->isChecked()); // the other page keeps its own
    // One entry only: the button that becomes checked is reported, the one that loses its check is
    // not.
    QCOMPARE(handler.m_changes, QStringList{QStringLiteral("proto=socket")});
    dialog.FinishButton()->click();
    // value(0) gives an empty string when the list is empty, so a missing Finish fails the check
    // and does not crash the test.
    QVERIFY(handler.m_finished.value(0).endsWith(Control("proto", "socket") + Control("mode", "fast")
                                                 + QStringLiteral("</page>\n</root>")));
}

void tst_Wizard::moveForwardNotifiesEveryLineEdit()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    dialog.show();
    dialog.PageControls<QLineEdit>().at(0)->setText(QStringLiteral("db.local"));
    // The edits of both pages, not just those of the page being left, and empty ones too. The
    // values are unescaped, in contrast to the result XML.
    const QStringList everyEdit{QStringLiteral("host=db.local"), QStringLiteral("port=3306"),
                                QStringLiteral("user=O'Brien & Co"), QStringLiteral("loaddir=")};
    QVERIFY(dialog.NextButton()->isEnabled());
    dialog.NextButton()->click();
    QCOMPARE(dialog.CurrentPage(), 1);
    QCOMPARE(handler.m_changes, everyEdit);
    QVERIFY(!dialog.NextButton()->isEnabled());
    QVERIFY(dialog.PreviousButton()->isEnabled());

    // Emptied so that the next check can show that going back reports nothing.
    handler.m_changes.clear();
    dialog.PreviousButton()->click();
    QCOMPARE(dialog.CurrentPage(), 0);
    QVERIFY(handler.m_changes.isEmpty());

    // A jump to a later page by the side bar counts as moving forward and reports the same edits
    // as Next.
    dialog.SideBarButton(1)->click();
    QCOMPARE(dialog.CurrentPage(), 1);
    QCOMPARE(handler.m_changes, everyEdit);
}

void tst_Wizard::headerFollowsThePage()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    // Not shown yet: the header is already filled when the constructor returns.
    QCOMPARE(dialog.HeaderTitle(), QStringLiteral("<b>Server</b>"));
    // The page's desc has a plain space before "Version:"; the dialog turns it into a line break.
    QCOMPARE(dialog.HeaderDescription(), QStringLiteral("Where the database runs\nVersion: 2"));
    QCOMPARE(dialog.SideBarButton(0)->text(), QStringLiteral("Server"));
    // This colour marks the button of the current page, and the other one belongs to the rest.
    // Both have to be updated when the page changes.
    QVERIFY(dialog.SideBarButton(0)->styleSheet().contains(QStringLiteral("color: #FFEA00;border:none")));
    QVERIFY(dialog.SideBarButton(1)->styleSheet().contains(QStringLiteral("color: #90AED0")));
    dialog.SideBarButton(1)->click();
    QCOMPARE(dialog.HeaderTitle(), QStringLiteral("<b>Account</b>"));
    QCOMPARE(dialog.HeaderDescription(), QStringLiteral("Who connects"));
    QVERIFY(dialog.SideBarButton(1)->styleSheet().contains(QStringLiteral("color: #FFEA00;border:none")));
}

void tst_Wizard::complaintKeepsTheDialogOpen()
{
    CRecordingHandler handler;
    // Just one complaint is queued, so the first Finish is refused and the second accepted.
    handler.m_complaints << QStringLiteral("You must define database host");
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    dialog.show();
    dialog.FinishButton()->click();
    QCOMPARE(m_messages, QStringList{QStringLiteral("Warning|You must define database host")});
    QVERIFY(dialog.isVisible());
    QVERIFY(handler.m_results.isEmpty());
    QVERIFY(handler.m_finished.value(0).contains(Control("host", "")));

    // The second Finish builds the result again from what the dialog shows now.
    dialog.PageControls<QLineEdit>().at(0)->setText(QStringLiteral("db.local"));
    dialog.FinishButton()->click();
    QCOMPARE(handler.m_finished.size(), 2);
    QVERIFY(handler.m_finished.at(1).contains(Control("host", "db.local")));
    // host, port, user, loaddir, remember, proto and mode make 7. A result that still held the
    // controls of the refused attempt would count 14.
    QCOMPARE(handler.m_finished.at(1).count(QStringLiteral("<control ")), 7);
    // Only the accepted attempt is passed on as the result.
    QCOMPARE(handler.m_results, QStringList{handler.m_finished.at(1)});
    QVERIFY(!dialog.isVisible());
}

void tst_Wizard::browseFillsTheNamedEdit()
{
    QStringList asked;
    TE::Base::SetChooserAnswerer([&asked](TE::Base::ChooserKind kind, const QString &caption, const QString &) {
        asked << caption;
        // Only a request for a folder gets a path. Any other kind of chooser gets the empty answer
        // that stands for cancel, and the edit would stay empty.
        return kind == TE::Base::ChooserKind::Folder ? QStringLiteral("/srv/site") : QString();
    });
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    dialog.show();
    QList<QPushButton *> browse;
    for (QPushButton *button : dialog.PageControls<QPushButton>()) {
        // The browse element of this wizard has an empty name, so its button is recognised by the
        // picture in its style sheet.
        if (button->styleSheet().contains(QStringLiteral("browse.png")))
            browse << button;
    }
    QCOMPARE(browse.size(), 1);
    QCOMPARE(browse.at(0)->size(), QSize(112, 30));
    browse.at(0)->click();
    QCOMPARE(asked, QStringList{QStringLiteral("Select Directory")});
    // Index 3 after host, port and user. The name is checked first, so that a change in the order
    // of the edits shows up here and not as a wrong text.
    QCOMPARE(dialog.PageControls<QLineEdit>().at(3)->objectName(), QStringLiteral("loaddir"));
    QCOMPARE(dialog.PageControls<QLineEdit>().at(3)->text(), QStringLiteral("/srv/site"));

    // A cancelled chooser changes nothing.
    TE::Base::SetChooserAnswerer([](TE::Base::ChooserKind, const QString &, const QString &) { return QString(); });
    browse.at(0)->click();
    QCOMPARE(dialog.PageControls<QLineEdit>().at(3)->text(), QStringLiteral("/srv/site"));
}

void tst_Wizard::replacePageFromANotification()
{
    CRecordingHandler handler;
    int replaced = 0;
    handler.m_onChange = [&replaced](const QString &name, IHTMLWizard *wizard) {
        // The counter is raised only when the name is "host", because && skips the second part
        // otherwise. So the first report of that edit replaces the page and later ones do not.
        if (name == QLatin1String("host") && replaced++ == 0)
            wizard->ReplacePage(L"Account",
                                L"<page tab='Account' name='Account'><line>"
                                L"<element type='edit' name='schema' value='main'/>"
                                L"<element type='checkbox' name='create' value='Create' checked='true'/>"
                                L"</line></page>");
    };
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    dialog.show();
    dialog.NextButton()->click();
    // The edits of the page taken out are not reported once it is gone.
    QCOMPARE(handler.m_changes, (QStringList{QStringLiteral("host="), QStringLiteral("port=3306")}));
    QCOMPARE(dialog.PageCount(), 2);
    // The move to the next page is completed although that page was exchanged on the way.
    QCOMPARE(dialog.CurrentPage(), 1);
    // Carries out pending deleteLater() calls now, so that Finish has to build its result with no
    // widget of the old page left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog.FinishButton()->click();
    // "schema" takes its place among the edits and "create" among the boxes; "mode" is gone with
    // the old page.
    const QString expected = QStringLiteral("<root>\n<page>\n") + Control("host", "") + Control("port", "3306")
                             + Control("schema", "main") + Control("create", "Create") + Control("proto", "tcp")
                             + QStringLiteral("</page>\n</root>");
    QCOMPARE(handler.m_finished, QStringList{expected});
}

void tst_Wizard::replacePageOfTheDisplayedPage()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    dialog.show();
    dialog.ReplacePage(L"Server", L"<page name='Server'><line><element type='edit' name='dsn' value='x'/></line></page>");
    QCOMPARE(dialog.CurrentPage(), 0);
    QCOMPARE(dialog.PageControls<QLineEdit>().at(0)->objectName(), QStringLiteral("dsn"));
    // A child added to a window that is already shown stays hidden until it is shown itself, so
    // presence alone would not prove that the user sees the new edit.
    QVERIFY(dialog.PageControls<QLineEdit>().at(0)->isVisible());
    // The replaced page keeps its place before "Account", so there is still a page to move on to.
    QVERIFY(dialog.NextButton()->isEnabled());
}

void tst_Wizard::unknownPageNameChangesNothing()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    dialog.show();
    const QList<QLineEdit *> before = dialog.PageControls<QLineEdit>();
    // The page text is valid, but no page has this name, so it is not added at the end either.
    dialog.ReplacePage(L"Nowhere", L"<page name='Nowhere'><line><element type='edit' name='z'/></line></page>");
    dialog.ReplacePage(L"Account", L"<page name='Account'><line>"); // malformed: the page goes, nothing comes
    QCOMPARE(dialog.PageCount(), 1);
    // Compares pointers: the first two are the very same widgets for host and port, not rebuilt
    // ones. The other pointers in the old list belong to the page taken out and must not be used
    // any more.
    QCOMPARE(dialog.PageControls<QLineEdit>(), before.mid(0, 2));
}

void tst_Wizard::setInfoTextFillsInfoname()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp),
                      L"<plugin><page name='p'><line><element type='edit' name='infoname'/>"
                      L"<element type='edit' name='other'/></line></page></plugin>",
                      &handler, nullptr);
    // The first argument does not choose the edit. The text goes to the one named "infoname",
    // although "whatever" is passed.
    dialog.SetInfoText(L"whatever", L"Downloading 3 of 7");
    QCOMPARE(dialog.PageControls<QLineEdit>().at(0)->text(), QStringLiteral("Downloading 3 of 7"));
    QVERIFY(dialog.PageControls<QLineEdit>().at(1)->text().isEmpty());

    CWizardDlg without(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    // The reverse case: the name is passed but this wizard has no such edit, so the text must land
    // nowhere.
    without.SetInfoText(L"infoname", L"x");
    for (QLineEdit *edit : without.PageControls<QLineEdit>())
        QVERIFY(edit->text() != QLatin1String("x"));
}

void tst_Wizard::atMostSixPages()
{
    QString xml = QStringLiteral("<plugin>");
    // arg() replaces all places marked %1, so page 3 gets T3, P3 and e3 from the single number.
    for (int i = 1; i <= 8; ++i)
        xml += QStringLiteral("<page tab='T%1' name='P%1'><line><element type='edit' name='e%1'/></line></page>").arg(i);
    xml += QStringLiteral("</plugin>");
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), xml.toStdWString(), &handler, nullptr);
    // Of the eight pages the first six are kept, and the last side bar button, index 5, shows T6.
    QCOMPARE(dialog.PageCount(), CWizardDlg::kMaxPages);
    QCOMPARE(dialog.SideBarButton(5)->text(), QStringLiteral("T6"));
    // One edit per page: nothing is built for the pages beyond the limit, so their controls cannot
    // reach the result.
    QCOMPARE(dialog.PageControls<QLineEdit>().size(), 6);
}

void tst_Wizard::dialogIsAnHtmlWizard()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), L"<plugin/>", &handler, nullptr);
    QObject *object = &dialog;
    // qobject_cast finds an interface only if the class declares it to Qt's meta-object system.
    // Comparing with static_cast also checks that the pointer is moved to the right base, since
    // the dialog has more than one.
    QCOMPARE(qobject_cast<IHTMLWizard *>(object), static_cast<IHTMLWizard *>(&dialog));
    QVERIFY(object->inherits("QDialog"));
}

// The style sheets name the pictures as ":res/Wizard/<button>[_h|_p].png".
void tst_Wizard::buttonPicturesAreThere()
{
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), L"<plugin/>", &handler, nullptr);
    QVERIFY(dialog.CancelButton()->styleSheet().contains(QStringLiteral("url(':res/Wizard/cancel_h.png')")));
    for (const char *button : {"cancel", "previous", "next", "finish", "browse"}) {
        for (const char *look : {"", "_h", "_p"}) {
            const QString path = QStringLiteral(":res/Wizard/%1%2.png").arg(QLatin1String(button), QLatin1String(look));
            // A picture that is missing loads as a null image of size 0 x 0, so this covers both
            // presence and size for the 5 x 3 = 15 files.
            QCOMPARE(QImage(path).size(), QSize(112, 30));
        }
    }
}

// A database page as the framework wizards write it: two masked edits among plain ones.
std::wstring PasswordWizard()
{
    TE::PluginLib::CWizardPageWriter writer;
    writer.SetTitle(L"New site", L"");
    writer.BeginPage(L"Database", L"Database", L"Where the site keeps its data");
    writer.BeginLine();
    writer.AddLabel(L"User", true);
    writer.AddEdit(L"dbuser", L"site");
    writer.BeginLine();
    writer.AddLabel(L"Password");
    writer.AddPasswordEdit(L"dbpassword");
    writer.BeginPage(L"Admin", L"Admin", L"The MySQL administrator");
    writer.BeginLine();
    // Named "infoname" on purpose: SetInfoText looks for that name, and here it meets a masked
    // edit.
    writer.AddPasswordEdit(L"infoname");
    writer.AddEdit(L"loaddir", L"");
    writer.AddBrowse(L"loaddir");
    return writer.GetWizardXml();
}

void tst_Wizard::maskedEditsReachOnlyTheResult()
{
    // A page text that carries a value for a masked edit does not fill it either.
    std::wstring xml = PasswordWizard();
    const std::wstring marker = L"name='dbpassword' value=''";
    // The writer leaves the value of a masked edit empty. The check also guards the next line, as
    // replace() throws when the position is npos.
    QVERIFY(xml.find(marker) != std::wstring::npos);
    xml.replace(xml.find(marker), marker.size(), L"name='dbpassword' value='from the page'");

    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), xml, &handler, nullptr);
    dialog.show();
    const QList<QLineEdit *> edits = dialog.PageControls<QLineEdit>();
    // In the order written: dbuser, dbpassword, infoname, loaddir. The indexes below rely on it.
    QCOMPARE(edits.size(), 4);
    QCOMPARE(edits.at(0)->echoMode(), QLineEdit::Normal);
    QCOMPARE(edits.at(1)->echoMode(), QLineEdit::Password);
    QCOMPARE(edits.at(2)->echoMode(), QLineEdit::Password);
    QCOMPARE(edits.at(3)->echoMode(), QLineEdit::Normal);
    QVERIFY(edits.at(1)->text().isEmpty());

    // Typed key by key as a user would, with characters that XML has to escape and a backslash
    // that it does not.
    QTest::keyClicks(edits.at(1), QStringLiteral("p'w\\&<x>"));
    QTest::keyClicks(edits.at(2), QStringLiteral("root secret"));
    QCOMPARE(edits.at(1)->text(), QStringLiteral("p'w\\&<x>"));
    // Neither SetInfoText nor the folder chooser writes into a masked edit.
    dialog.SetInfoText(L"infoname", L"progress");
    // SetInfoText("infoname", ...) has found the name but must leave the typed text alone.
    QCOMPARE(edits.at(2)->text(), QStringLiteral("root secret"));

    // Moving on tells the handler about the plain edits only.
    dialog.NextButton()->click();
    // dbpassword and infoname are passed over, though both hold text by now.
    QCOMPARE(handler.m_changes, (QStringList{QStringLiteral("dbuser=site"), QStringLiteral("loaddir=")}));
    dialog.FinishButton()->click();
    // The masked values appear here in the same order as the plain edits. In the first one ' & <
    // and > are escaped and the backslash is kept as typed.
    const QString expected = QStringLiteral("<root>\n<page>\n") + Control("dbuser", "site")
                             + Control("dbpassword", "p&apos;w\\&amp;&lt;x&gt;") + Control("infoname", "root secret")
                             + Control("loaddir", "") + QStringLiteral("</page>\n</root>");
    QCOMPARE(handler.m_finished, QStringList{expected});
    QCOMPARE(handler.m_results, QStringList{expected});
    for (const QString &change : handler.m_changes)
        QVERIFY2(!change.contains(QStringLiteral("secret")) && !change.contains(QStringLiteral("p'w")), qPrintable(change));
}

void tst_Wizard::pageWriterTextsArriveIntact()
{
    // Quotes, brackets and an ampersand that could end an attribute or start markup, plus a tab,
    // which an XML reader turns into a space unless it is written as a character reference.
    // "_x0041_" looks like an encoded character and must stay as it is.
    const QString hostile = QStringLiteral("1'<2&\"> \t_x0041_ end");
    TE::PluginLib::CWizardPageWriter writer;
    writer.SetTitle(hostile.toStdWString(), L"");
    writer.BeginPage(hostile.toStdWString(), L"P", hostile.toStdWString());
    // No BeginLine() before it: the elements still arrive when they directly follow BeginPage().
    writer.AddLabel(hostile.toStdWString());
    writer.AddEdit(L"e", hostile.toStdWString());
    writer.AddCheckBox(L"c", hostile.toStdWString(), true);
    writer.AddRadioButton(L"r", hostile.toStdWString(), true);
    CRecordingHandler handler;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), writer.GetWizardXml(), &handler, nullptr);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), hostile);
    QCOMPARE(dialog.PageCount(), 1);
    QCOMPARE(dialog.SideBarButton(0)->text(), hostile);
    QCOMPARE(dialog.PageControls<QLineEdit>().value(0)->text(), hostile);
    QCOMPARE(dialog.PageControls<QCheckBox>().value(0)->text(), hostile);
    QCOMPARE(dialog.PageControls<QRadioButton>().value(0)->text(), hostile);
    QCOMPARE(dialog.PageControls<QLabel>().value(0)->text(), hostile);

    // A page written alone replaces its page.
    TE::PluginLib::CWizardPageWriter page;
    page.BeginPage(L"T", L"P", L"");
    page.AddEdit(L"again", L"a&b");
    // The index counts the writer's pages from 0. The page is found by the name "P", which both
    // writers use; the tab text "T" plays no part in that.
    dialog.ReplacePage(L"P", page.GetPageXml(0));
    QCOMPARE(dialog.PageControls<QLineEdit>().size(), 1);
    QCOMPARE(dialog.PageControls<QLineEdit>().value(0)->objectName(), QStringLiteral("again"));
    QCOMPARE(dialog.PageControls<QLineEdit>().value(0)->text(), QStringLiteral("a&b"));
}

namespace {

// While OnFinish runs, tries every way out of the dialog and every other button.
class CPokingHandler : public CRecordingHandler
{
public:
    std::wstring OnFinish(std::wstring resultXml) override
    {
        m_finished << QString::fromStdWString(resultXml);
        // Counts the OnFinish calls that are running at once. A Finish let through from inside
        // this call would raise the depth to 2, and m_nMaxDepth keeps that for the test to see.
        ++m_nDepth;
        m_nMaxDepth = std::max(m_nMaxDepth, m_nDepth);
        if (m_bThrow) {
            // Lowered here because the throw skips the line at the end; otherwise the next call
            // would start at depth 2 and do no poking.
            --m_nDepth;
            throw std::runtime_error("creator failed");
        }
        // The depth check keeps a nested call from poking in turn, which could go on without end.
        if (m_pDialog && m_nDepth == 1) {
            const int page = m_pDialog->CurrentPage();
            // Read before the attempts below, so it shows the state in which the dialog calls the
            // handler.
            m_bButtonsOff = !m_pDialog->FinishButton()->isEnabled() && !m_pDialog->CancelButton()->isEnabled()
                            && !m_pDialog->NextButton()->isEnabled() && !m_pDialog->PreviousButton()->isEnabled();
            // Real mouse events, which a disabled button ignores.
            QTest::mouseClick(m_pDialog->NextButton(), Qt::LeftButton);
            QTest::mouseClick(m_pDialog->CancelButton(), Qt::LeftButton);
            // The slots themselves refuse as well (a key or a queued click).
            for (const char *slot : {"next", "prev", "cancel", "finish", "changePage"})
                QMetaObject::invokeMethod(m_pDialog, slot);
            m_pDialog->SideBarButton(1)->click();
            // QDialog turns Escape into reject(), another way out besides the Cancel button.
            QTest::keyClick(m_pDialog, Qt::Key_Escape);
            m_pDialog->reject();
            // close() returns false when the close event is refused.
            m_bCloseRefused = !m_pDialog->close();
            // Lets queued events run while OnFinish is still active, so an attempt that only takes
            // effect later is caught as well.
            QCoreApplication::processEvents();
            // Rejected is 0 as well, so it is the visibility that shows a cancelled dialog; the
            // result only rules out an accepted one.
            m_bStillOpen = m_pDialog->isVisible() && m_pDialog->result() == 0;
            m_bPageKept = m_pDialog->CurrentPage() == page;
        }
        --m_nDepth;
        return m_complaints.isEmpty() ? std::wstring() : m_complaints.takeFirst().toStdWString();
    }

    // Set after the dialog is built, since the dialog needs the handler first. Null switches the
    // poking off.
    CWizardDlg *m_pDialog = nullptr;
    bool m_bThrow = false;
    int m_nDepth = 0;
    int m_nMaxDepth = 0;
    bool m_bButtonsOff = false;
    bool m_bCloseRefused = false;
    bool m_bStillOpen = false;
    bool m_bPageKept = false;
};

} // namespace

void tst_Wizard::finishHoldsOffTheOtherButtonsAndClosing()
{
    CPokingHandler handler;
    handler.m_complaints << QStringLiteral("You must define Database name\n");
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    handler.m_pDialog = &dialog;
    dialog.show();
    // The handler sends mouse and key events to the window, so the test waits until it is really
    // on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.FinishButton()->click();
    // The handler also invoked the "finish" slot itself; a single entry shows that this did not
    // get through.
    QCOMPARE(handler.m_finished.size(), 1);
    QCOMPARE(handler.m_nMaxDepth, 1);
    QVERIFY(handler.m_bButtonsOff);
    QVERIFY(handler.m_bCloseRefused);
    QVERIFY(handler.m_bStillOpen);
    QVERIFY(handler.m_bPageKept);
    QVERIFY(handler.m_results.isEmpty());
    // The complaint was shown and the dialog answers again.
    QCOMPARE(m_messages, QStringList{QStringLiteral("Warning|You must define Database name\n")});
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.FinishButton()->isEnabled());
    QVERIFY(dialog.CancelButton()->isEnabled());
    QVERIFY(dialog.NextButton()->isEnabled());
    // The buttons return to what the page calls for, not simply to enabled: on the first page
    // there is nothing to go back to.
    QVERIFY(!dialog.PreviousButton()->isEnabled());
    dialog.NextButton()->click();
    QCOMPARE(dialog.CurrentPage(), 1);

    // The second Finish is accepted: the dialog closes.
    handler.m_pDialog = nullptr;
    dialog.FinishButton()->click();
    QCOMPARE(handler.m_finished.size(), 2);
    QCOMPARE(handler.m_results.size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void tst_Wizard::finishAnswersAgainAfterAThrowingHandler()
{
    CPokingHandler handler;
    handler.m_bThrow = true;
    CWizardDlg dialog(static_cast<CTestApp *>(qApp), QString::fromUtf8(kDatabaseWizard).toStdWString(), &handler, nullptr);
    dialog.show();
    bool thrown = false;
    try {
        // A direct call of the slot, so the exception comes straight back to this try block. With
        // click() it would have to pass through Qt's signal delivery, which does not support
        // exceptions.
        QMetaObject::invokeMethod(&dialog, "finish", Qt::DirectConnection);
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // The buttons must be given back on the way out by exception too, or the user could neither
    // retry nor leave.
    QVERIFY(dialog.FinishButton()->isEnabled());
    handler.m_bThrow = false;
    // Cancel is refused while a Finish is running, so its success shows that the dialog no longer
    // takes itself to be in one.
    dialog.CancelButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

TESSEL_TEST_APP_MAIN(tst_Wizard)
#include "tst_wizard.moc"
