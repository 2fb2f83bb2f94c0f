// The framework skeleton's wizard on its own: the value table and its conversions, the
// checks joined in order, a creator's failures as the dialog shows them, each Finish
// judged on its own result, and whole runs in the real wizard dialog (masked edits, the
// typed values reaching the creator, passwords gone afterwards, a cancelled run after an
// accepted one). The project type over it.

#include "PluginLib/Framework/FrameworkProjectType.h"
#include "PluginLib/Framework/FrameworkWizard.h"
#include "PluginLib/Framework/WizardValues.h"
#include "PluginLib/Framework/Creator/ProjectException.h"
#include "PluginLib/Framework/Creator/WizardPageWriter.h"

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"
#include "Lib/MessageBox.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QtTest>

#include <stdexcept>

using namespace TE::PluginLib;

namespace {

// QCOMPARE can print a QString when a comparison fails but has no printer for std::wstring, so the
// wide texts pass through here before they are compared.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// A result as the dialog builds it: one page holding the controls (name, value).
std::wstring Result(const QList<QPair<QString, QString>> &controls)
{
    // toHtmlEscaped leaves the apostrophe alone, yet the attributes below are written in single
    // quotes. Without the extra replace, p'w would end its attribute after the p and the result
    // would no longer be XML.
    const auto escaped = [](const QString &value) {
        return value.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    };
    // Controls are written in the order given and repeated names are kept, since a list field is
    // fed by several controls of one name.
    QString text = QStringLiteral("<root>\n<page>\n");
    for (const auto &control : controls)
        text += QStringLiteral("<control name='") + escaped(control.first) + QStringLiteral("' value='")
                + escaped(control.second) + QStringLiteral("'/>\n");
    return (text + QStringLiteral("</page>\n</root>")).toStdWString();
}

// A wizard with a field of each kind, two required values and a prefix check; its
// creator notes what it was handed, or throws what it is told to.
class CTestWizard : public CFrameworkWizard
{
public:
    // The first argument of a row is the control's name in the dialog result, the second the field
    // it fills. A true third argument marks a secret, which has to be gone once the dialog has
    // closed.
    CTestWizard()
    {
        AddText(L"dbname", DBName);
        AddText(L"dbhost", DBHost);
        AddPort(L"dbport", DBPort);
        AddText(L"dbusname", DBUser);
        AddText(L"dbpass", DBUserPassword, true);
        AddText(L"rootname", DBAdminUser);
        AddText(L"rootpass", DBAdminPassword, true);
        AddText(L"tabprefix", TablePrefix);
        // The control's mere presence switches this field on. Its value is not looked at: usedb
        // with an empty value still gives 1.
        AddPresent(L"usedb", UseDatabase);
        AddNonZero(L"ftenable", L"FtpEnable");
        AddList(L"module", L"Modules");
        // Only a label holding "CMS 3." becomes 3.x. Whatever else arrives, even the cut-off "CMS
        // ", falls to 4.x.
        AddConverted(L"version", Version, [](const std::wstring &label) {
            return label.find(L"CMS 3.") != std::wstring::npos ? std::wstring(L"3.x") : std::wstring(L"4.x");
        });
        // Messages come out in the order the checks are added here: name, user, then prefix. The
        // expected texts of the check tests depend on it.
        AddRequired(DBName, L"You must define database name");
        AddRequired(DBUser, L"You must define user name");
        AddCheck(&CheckTablePrefix);
        // The first text, the separator and the exception's own message are joined when the
        // creator throws a project error. The third text stands alone for any other throw.
        SetFailureTexts({L"Cannot create Test project because error", L":\n", L"Cannot create Test project"});
        // The lambda keeps a plain pointer to this wizard, so a copy of the wizard would still
        // count and record on the original object.
        SetCreator([this](const std::wstring &folder) {
            // Counted before any throw, so that a failed creator still shows as one run and can be
            // told from one never started.
            ++runs;
            if (failure == 1)
                throw TE_PROJECT_ERROR(L"Cannot download Test");
            if (failure == 2)
                throw std::runtime_error("not ours");
            // An int has no std::exception base, so only a catch-all handler can stop it.
            if (failure == 3)
                throw 7;
            // Taken while the creator runs, because the wizard drops its passwords when the dialog
            // closes. The copy is the only proof afterwards that they arrived. Index 0 is the
            // folder.
            seen = QStringList{Q(folder), Q(GetDBUser()), Q(GetDBUserPassword()), Q(GetDBAdminPassword())};
        });
    }

    std::wstring BuildPages(const std::wstring &projectName) override
    {
        // Counts the runs that got as far as building pages, cancelled ones included, whereas runs
        // counts only calls of the creator.
        ++built;
        CWizardPageWriter writer;
        writer.SetTitle(L"Test project", L"");
        writer.BeginPage(L"Version", L"Test version", L"Select version");
        writer.BeginLine();
        // Both radio buttons carry the name version and so feed one field. This one is checked at
        // first and decides the version when a test chooses nothing.
        writer.AddRadioButton(L"version", L"CMS 4.x", true);
        writer.BeginLine();
        writer.AddRadioButton(L"version", L"CMS 3.x", false);
        writer.BeginPage(L"Database", L"Database options", L"The database");
        // Only dbname starts filled, with the project name. A run that types nothing therefore
        // passes the database name check and is refused for the missing user alone.
        for (const wchar_t *name : {L"dbname", L"dbusname", L"dbhost", L"dbport", L"tabprefix"}) {
            writer.BeginLine();
            // The std::wstring on the right makes this a comparison of contents. Two bare wchar_t
            // pointers would be compared by address.
            writer.AddEdit(name, name == std::wstring(L"dbname") ? projectName : std::wstring());
        }
        writer.BeginLine();
        writer.AddPasswordEdit(L"dbpass");
        writer.BeginLine();
        writer.AddPasswordEdit(L"rootpass");
        return writer.GetWizardXml();
    }

    // What the creator does: 0 succeeds, 1 throws a project error, 2 a standard exception, 3 an
    // int.
    int failure = 0;
    int runs = 0;
    int built = 0;
    QStringList seen;
};

// The real wizard dialog, worked as the user would: the named edits typed, then Finish
// pressed (or Cancel); the warnings it shows are noted.
class CDialogFrame : public CTestFrame
{
public:
    // The returned text is empty even for an accepted run, and CreateProject still reports
    // success. The outcome reaches the wizard through the handler, not through this return value.
    std::wstring RunHTMLWizard(std::wstring xml, TE::SDK::IWizardHandler *handler) override
    {
        CWizardDlg dialog(TE::SDK::GetApplication(), xml, handler, nullptr);
        // The dialog has to be shown first, because closed is read from its visibility: one never
        // shown would count as closed. With no exec there is no nested event loop, and the clicks
        // below act at once.
        dialog.show();
        masked.clear();
        // An edit's object name is its control name. Edits not named in typed keep the text the
        // page gave them, and a name in typed without an edit is passed over.
        for (QLineEdit *edit : dialog.PageControls<QLineEdit>()) {
            if (typed.contains(edit->objectName()))
                edit->setText(typed.value(edit->objectName()));
            if (edit->echoMode() != QLineEdit::Normal)
                masked << edit->objectName();
        }
        // An empty choose matches neither label, so the button checked by the page stays checked.
        for (QRadioButton *radio : dialog.PageControls<QRadioButton>()) {
            if (radio->text() == choose)
                radio->setChecked(true);
        }
        if (cancel)
            dialog.CancelButton()->click();
        else
            dialog.FinishButton()->click();
        // Read before the fallback Cancel below. Taken after it, a refused Finish would look like
        // an accepted one.
        closed = !dialog.isVisible();
        // A dialog that refused Finish is cancelled here, so that the run ends as it would for a
        // user who gives up.
        if (!closed)
            dialog.CancelButton()->click();
        return std::wstring();
    }
    // Text to enter, keyed by control name. It stays set between runs on the same frame until a
    // test replaces it.
    QMap<QString, QString> typed;
    QString choose;
    bool cancel = false;
    QStringList masked;
    // True when the pressed button itself closed the dialog, so it holds for an accepted Finish
    // and for a Cancel.
    bool closed = false;
};

} // namespace

// A site wizard on the shared database rows, site checks and failure texts.
class CSiteWizard : public CFrameworkWizard
{
public:
    CSiteWizard()
    {
        // Brings the rows for dbname, dbhost and dbusname, which this class does not add itself
        // but whose values the site checks need.
        AddDatabaseRows();
        AddText(L"tabprefix", TablePrefix);
        AddText(L"login", L"login");
        AddText(L"pass", L"pass", true);
        // The prefix is checked too, though this class never adds CheckTablePrefix. Its message
        // comes after those for the required values.
        AddSiteChecks(L"login", L"pass");
        SetFailureTexts(SWizardFailureTexts::ForProject(L"Site"));
        // This creator can only fail, so a Finish that passes the checks shows the failure text
        // built from the name Site.
        SetCreator([](const std::wstring &) { throw TE_PROJECT_ERROR(L"Cannot download Site"); });
    }
    // No pages are needed, as this wizard is driven through OnFinish alone and never opens a
    // dialog.
    std::wstring BuildPages(const std::wstring &) override { return std::wstring(); }
};

// QtTest runs the private slots in the order declared, with init before and cleanup after each
// test function, and again for each data row. A slot ending in _data only supplies rows.
class tst_frameworkwizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valueTable_data();
    void valueTable();
    void listInResultOrder();
    void numbers_data();
    void numbers();
    void checksJoinedInOrder_data();
    void checksJoinedInOrder();
    void siteChecksAndTexts();
    void creatorFailures_data();
    void creatorFailures();
    void eachFinishOnItsOwn();
    void secureRandomText();
    void resultAndListReading();
    void dialogRunAccepted();
    void dialogRunRefusedStaysOpen();
    void cancelAfterAcceptedRun();
    void projectType();

private:
    // The unchecked cast holds because main creates the application as exactly this type.
    CTestApplication<QApplication> *App() const { return static_cast<CTestApplication<QApplication> *>(qApp); }

    QStringList m_warnings;
};

void tst_frameworkwizard::init()
{
    m_warnings.clear();
    // Answers message boxes in code, as a real modal box would wait for a click and hang the run.
    // The texts are kept so that tests can compare the warnings.
    TE::Base::SetMessageBoxAnswerer([this](const QString &, const QString &text, int) {
        m_warnings << text;
        return int(QMessageBox::Ok);
    });
}

// Runs even when a failed check leaves a test early. The answerer holds a pointer to this object
// and the main frame is a local of the finished test, so neither may stay registered.
void tst_frameworkwizard::cleanup()
{
    TE::Base::SetMessageBoxAnswerer({});
    App()->m_pMainFrame = nullptr;
}

// Every row checks a field both as text and as number. A switch has an empty text and 0 or 1; a
// plain text that is no number reads as 0.
void tst_frameworkwizard::valueTable_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("text") << "dbhost" << "127.0.0.1" << "DBHost" << "127.0.0.1" << 0;
    QTest::newRow("port") << "dbport" << "3307" << "DBPort" << "3307" << 3307;
    // The port's text is kept as typed even if it is no number, so text and number of one field
    // can disagree.
    QTest::newRow("port with letters kept, number 0") << "dbport" << "abc" << "DBPort" << "abc" << 0;
    QTest::newRow("present means on") << "usedb" << "" << "UseDatabase" << "" << 1;
    QTest::newRow("non-zero on") << "ftenable" << "2" << "FtpEnable" << "" << 1;
    QTest::newRow("zero off") << "ftenable" << "0" << "FtpEnable" << "" << 0;
    QTest::newRow("not a number off") << "ftenable" << "yes" << "FtpEnable" << "" << 0;
    QTest::newRow("converted 3") << "version" << "CMS 3.9" << "Version" << "3.x" << 0;
    QTest::newRow("converted other") << "version" << "CMS " << "Version" << "4.x" << 0;
    // Control names match exactly: DBName is the field's name, not that of the control dbname, and
    // fills nothing.
    QTest::newRow("other case ignored") << "DBName" << "x" << "DBName" << "" << 0;
    QTest::newRow("unknown ignored") << "dbnames" << "x" << "DBName" << "" << 0;
    QTest::newRow("secret") << "dbpass" << "p'w\\x$y" << "DBUserPassword" << "p'w\\x$y" << 0;
}

void tst_frameworkwizard::valueTable()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, number);
    CTestWizard wizard;
    wizard.ReadResult(Result({{control, value}}));
    QCOMPARE(Q(wizard.GetValue(field.toStdWString())), text);
    QCOMPARE(wizard.GetNumber(field.toStdWString()), number);
    // Whatever came, the reset state is empty texts, 0 and off.
    wizard.ResetValues();
    QCOMPARE(Q(wizard.GetValue(field.toStdWString())), QString());
    QCOMPARE(wizard.GetNumber(field.toStdWString()), 0);
}

void tst_frameworkwizard::listInResultOrder()
{
    CTestWizard wizard;
    QCOMPARE(wizard.GetList(L"Modules").size(), size_t(0));
    // The dbname between the modules must not disturb the list, and the second Scout must survive:
    // the list neither sorts nor drops duplicates.
    wizard.ReadResult(Result({{"module", "Scout"}, {"dbname", "x"}, {"module", "Cashier"}, {"module", "Scout"}}));
    QCOMPARE(wizard.GetList(L"Modules"), (std::vector<std::wstring>{L"Scout", L"Cashier", L"Scout"}));
    // Each Finish reads a list of its own.
    wizard.ResetValues();
    QVERIFY(wizard.GetList(L"Modules").empty());
    wizard.ReadResult(Result({{"module", "Envoy"}}));
    QCOMPARE(wizard.GetList(L"Modules"), std::vector<std::wstring>{L"Envoy"});
}

void tst_frameworkwizard::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("digits") << "3306" << 3306;
    QTest::newRow("blanks around") << " 42 " << 42;
    QTest::newRow("letters") << "abc" << 0;
    // The whole text has to be a number. The leading 12 is not salvaged, unlike with wcstol or
    // _wtoi.
    QTest::newRow("digits then letters") << "12abc" << 0;
    // 99999999999 is above 2147483647, the largest 32-bit int. The answer is 0, not a clamped or
    // wrapped value.
    QTest::newRow("too big") << "99999999999" << 0;
    QTest::newRow("hexadecimal") << "0x10" << 0;
}

void tst_frameworkwizard::numbers()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(CWizardValues::ReadNumber(text.toStdWString()), number);
}

void tst_frameworkwizard::checksJoinedInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("errors");
    // An empty prefix brings no message, so the prefix is optional.
    QTest::newRow("nothing") << "" << "" << "" << "You must define database name\nYou must define user name\n";
    QTest::newRow("no user") << "site" << "" << "kes_" << "You must define user name\n";
    QTest::newRow("bad prefix after the required")
        << "" << "u" << "kes_;x" << "You must define database name\nIncorrect table prefix\n";
    QTest::newRow("prefix with a quote") << "site" << "u" << "a'b" << "Incorrect table prefix\n";
    // The name is left empty on purpose. The prefix itself is valid, and without some other error
    // the Finish would be accepted and the creator would run, against the last check of the test.
    QTest::newRow("every letter class of a prefix") << "" << "u" << "AZaz09_" << "You must define database name\n";
    QTest::newRow("prefix with a blank") << "site" << "u" << "a b" << "Incorrect table prefix\n";
    // The two bytes c3 a9 are one letter, é. It is refused although Unicode counts it as a letter,
    // so the check goes by ASCII ranges and not by the locale.
    QTest::newRow("prefix beyond ASCII") << "site" << "u" << QString::fromUtf8("k\xc3\xa9_") << "Incorrect table prefix\n";
    QTest::newRow("prefix with a blank") << "site" << "u" << "a b" << "Incorrect table prefix\n";
}

void tst_frameworkwizard::checksJoinedInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, user);
    QFETCH(QString, prefix);
    QFETCH(QString, errors);
    CTestWizard wizard;
    QCOMPARE(Q(wizard.OnFinish(Result({{"dbname", name}, {"dbusname", user}, {"tabprefix", prefix}}))), errors);
    // A refused Finish runs no creator.
    QCOMPARE(wizard.runs, 0);
}

void tst_frameworkwizard::siteChecksAndTexts()
{
    CSiteWizard wizard;
    // Only a bad prefix is sent, so all five required values are reported first and the prefix
    // last.
    QCOMPARE(Q(wizard.OnFinish(Result({{"tabprefix", "a;"}}))),
             QStringLiteral("You must define database name\nYou must define database host\nYou must define user name\n"
                            "You must define Admin Login\nYou must define Admin password\nIncorrect table prefix\n"));
    // The same wizard is used again: the bad prefix of the first Finish must not linger. Neither
    // port nor prefix is sent, and neither is required.
    QCOMPARE(Q(wizard.OnFinish(Result({{"dbname", "d"}, {"dbhost", "h"}, {"dbusname", "u"}, {"login", "a"}, {"pass", "p"}}))),
             QStringLiteral("Cannot create Site project because error:\nCritical error: Cannot download Site\n"));
}

void tst_frameworkwizard::creatorFailures_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("answer");
    QTest::newRow("creator's exception")
        << 1 << "Cannot create Test project because error:\nCritical error: Cannot download Test\n";
    // The exception's own text, "not ours", must not reach the user. Only a project error has its
    // message shown.
    QTest::newRow("standard exception") << 2 << "Cannot create Test project\n";
    QTest::newRow("anything thrown") << 3 << "Cannot create Test project\n";
    QTest::newRow("success") << 0 << "";
}

void tst_frameworkwizard::creatorFailures()
{
    QFETCH(int, failure);
    QFETCH(QString, answer);
    CTestWizard wizard;
    wizard.failure = failure;
    QCOMPARE(Q(wizard.OnFinish(Result({{"dbname", "site"}, {"dbusname", "u"}}))), answer);
    QCOMPARE(wizard.runs, 1);
}

void tst_frameworkwizard::eachFinishOnItsOwn()
{
    CTestWizard wizard;
    QCOMPARE(Q(wizard.OnFinish(Result({{"dbname", "site"}, {"dbusname", "u"}, {"dbpass", "secret"}}))), QString());
    // OnFinish alone leaves the password readable, since the creator and its caller may still need
    // it. It is the end of a dialog run that clears it.
    QCOMPARE(Q(wizard.GetDBUserPassword()), QStringLiteral("secret"));
    // The next Finish starts from nothing: the earlier values are gone.
    QCOMPARE(Q(wizard.OnFinish(Result({{"dbname", "site"}}))), QStringLiteral("You must define user name\n"));
    QCOMPARE(Q(wizard.GetDBUserPassword()), QString());
    QCOMPARE(Q(wizard.GetDBUser()), QString());
}

void tst_frameworkwizard::resultAndListReading()
{
    // Every control of every page, in order; values unescaped.
    QStringList seen;
    // Entities are resolved once: 1&apos;&lt;2&amp;&quot; arrives as 1'<2&". The second a, on
    // another page, is reported separately and does not replace the first.
    ReadWizardResult(L"<root><page><control name='a' value='1&apos;&lt;2&amp;&quot;'/></page>"
                     L"<page><control name='b' value=''/><control name='a' value='x'/></page></root>",
                     [&seen](const std::wstring &name, const std::wstring &value) { seen << Q(name) + '=' + Q(value); });
    QCOMPARE(seen, (QStringList{QStringLiteral("a=1'<2&\""), QStringLiteral("b="), QStringLiteral("a=x")}));
    seen.clear();
    // Text that is not XML yields no callback and no exception, so a reader simply sees no
    // controls.
    ReadWizardResult(L"not xml", [&seen](const std::wstring &name, const std::wstring &) { seen << Q(name); });
    QCOMPARE(seen, QStringList());

    const std::wstring list = L"<root><kesmic40 ver='4-0-3-stable-full_package-'/><kesmic30/></root>";
    QCOMPARE(Q(QueryStringValue(list, L"/root/kesmic40/@ver")), QStringLiteral("4-0-3-stable-full_package-"));
    // A missing attribute and an empty document both give an empty text, so a caller cannot tell
    // the two apart.
    QCOMPARE(Q(QueryStringValue(list, L"/root/kesmic30/@ver")), QString());
    QCOMPARE(Q(QueryStringValue(L"", L"/root/kesmic30/@ver")), QString());
}

void tst_frameworkwizard::dialogRunAccepted()
{
    CDialogFrame frame;
    // Quotes, backslash, dollar, angle bracket and ampersand travel from the edits through the
    // result XML to the creator, and must arrive neither escaped nor cut.
    frame.typed = {{"dbusname", "o'k\\u"}, {"dbpass", "p'w\\x$y"}, {"rootpass", "r<&\""}, {"dbport", "3307"}};
    frame.choose = QStringLiteral("CMS 3.x");
    App()->m_pMainFrame = &frame;
    CTestWizard wizard;
    wizard.Init(App());
    QVERIFY(wizard.CreateProject(L"site", L"/tmp/site", L"http://127.0.0.1/"));
    QVERIFY(frame.closed);
    QVERIFY(m_warnings.isEmpty());
    // Sorted because the order in which the dialog lists its edits is not what is being tested.
    frame.masked.sort();
    QCOMPARE(frame.masked, (QStringList{"dbpass", "rootpass"}));
    // The creator had the typed values; once the dialog has closed no password is left.
    QCOMPARE(wizard.seen, (QStringList{"/tmp/site", "o'k\\u", "p'w\\x$y", "r<&\""}));
    // Never typed here: the name comes from the project name that BuildPages put into the edit.
    QCOMPARE(Q(wizard.GetDBName()), QStringLiteral("site"));
    QCOMPARE(Q(wizard.GetVersion()), QStringLiteral("3.x"));
    QCOMPARE(wizard.GetDBPortNumber(), 3307);
    QCOMPARE(Q(wizard.GetProjectFolder()), QStringLiteral("/tmp/site"));
    QCOMPARE(Q(wizard.GetProjectUrl()), QStringLiteral("http://127.0.0.1/"));
    QVERIFY(wizard.GetDBUserPassword().empty());
    QVERIFY(wizard.GetDBAdminPassword().empty());
    // The raw result holds the typed passwords as well, so clearing the fields alone would leave
    // them in memory.
    QVERIFY(wizard.GetResult().empty());
}

void tst_frameworkwizard::dialogRunRefusedStaysOpen()
{
    CDialogFrame frame;
    frame.typed = {{"dbpass", "typed"}};
    App()->m_pMainFrame = &frame;
    CTestWizard wizard;
    wizard.Init(App());
    QVERIFY(!wizard.CreateProject(L"site", L"/tmp/site", L""));
    // The warning is the joined checks, the dialog stayed open until cancelled.
    QVERIFY(!frame.closed);
    QCOMPARE(m_warnings, QStringList{QStringLiteral("You must define user name\n")});
    QCOMPARE(wizard.runs, 0);
    // Refusal is no exception to the rule: the password was read for the checks and has to go even
    // though no creator ran.
    QVERIFY(wizard.GetDBUserPassword().empty());

    // A failing creator: its message, and the dialog open.
    m_warnings.clear();
    // The user is now given, so the checks pass and the run gets as far as the creator, which is
    // told to fail.
    frame.typed = {{"dbusname", "u"}, {"dbpass", "typed"}};
    wizard.failure = 1;
    QVERIFY(!wizard.CreateProject(L"site", L"/tmp/site", L""));
    QVERIFY(!frame.closed);
    QCOMPARE(m_warnings,
             QStringList{QStringLiteral("Cannot create Test project because error:\nCritical error: Cannot download Test\n")});
    QVERIFY(wizard.GetDBUserPassword().empty());
}

void tst_frameworkwizard::cancelAfterAcceptedRun()
{
    CDialogFrame frame;
    frame.typed = {{"dbusname", "u"}};
    App()->m_pMainFrame = &frame;
    CTestWizard wizard;
    wizard.Init(App());
    QVERIFY(wizard.CreateProject(L"site", L"/tmp/a", L""));
    frame.cancel = true;
    // The wizard still remembers an accepted run. This one must report its own outcome, not the
    // success left over from before.
    QVERIFY(!wizard.CreateProject(L"site", L"/tmp/b", L""));
    QVERIFY(frame.closed);
    // Pages were built for both runs, but Cancel never reaches the creator.
    QCOMPARE(wizard.runs, 1);
    QCOMPARE(wizard.built, 2);
    // The folder is that of the last run.
    QCOMPARE(Q(wizard.GetProjectFolder()), QStringLiteral("/tmp/b"));
}

void tst_frameworkwizard::projectType()
{
    CDialogFrame frame;
    frame.typed = {{"dbusname", "u"}};
    App()->m_pMainFrame = &frame;
    CTestWizard wizard;
    wizard.Init(App());
    // The image path names a resource that does not exist, which is why the image below is null.
    CFrameworkProjectType type({L"Empty Test Site", L"Empty project based on Test", L":/nothing/here.bmp", L"test"});
    // The type hands back this same pointer, so it works on the test's wizard and not on a copy.
    // The wizard is declared first and therefore outlives it.
    type.Init(App(), &wizard);
    QCOMPARE(Q(type.GetName()), QStringLiteral("Empty Test Site"));
    QCOMPARE(Q(type.GetDescription()), QStringLiteral("Empty project based on Test"));
    QCOMPARE(Q(type.GetProjectFolder()), QString());
    QVERIFY(type.GetImage().isNull());
    QVERIFY(type.GetIcon().isNull());   // no resource manager here
    QCOMPARE(type.GetWizard(), &wizard);
    // The answer is a number, 1 for a created project and 0 for a cancelled one.
    QCOMPARE(type.CreateProject(L"site", L"/tmp/t", L""), 1);
    // value(0) gives an empty string if the creator never ran, so the test would fail cleanly
    // where an index into an empty list would assert.
    QCOMPARE(wizard.seen.value(0), QStringLiteral("/tmp/t"));
    frame.cancel = true;
    QCOMPARE(type.CreateProject(L"site", L"/tmp/t", L""), 0);
}

void tst_frameworkwizard::secureRandomText()
{
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QSet<QString> texts;
    QSet<QChar> seen;
    // 200 texts of 64 make 12800 characters, about 206 for each of the 62 in the alphabet. That
    // one of them never turns up by chance is practically impossible, so the exact count below is
    // a stable check.
    for (int i = 0; i < 200; ++i) {
        const QString text = QString::fromStdWString(TE::PluginLib::SecureRandomText(64));
        QCOMPARE(text.size(), 64);
        for (const QChar c : text) {
            QVERIFY2(alphabet.contains(c), qPrintable(text));
            seen.insert(c);
        }
        texts.insert(text);
    }
    // A repeated text would shrink the set. With 64 random characters each, a repeat means the
    // generator is not random.
    QCOMPARE(texts.size(), 200);
    QCOMPARE(seen.size(), 62);
    QVERIFY(TE::PluginLib::SecureRandomText(0).empty());
}

int main(int argc, char **argv)
{
    // Dialogs need a full QApplication, created before the test object. The type must stay the one
    // App() casts to.
    CTestApplication<QApplication> app(argc, argv);
    tst_frameworkwizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frameworkwizard.moc"
