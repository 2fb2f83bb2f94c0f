// The project wizards on their own: the checks of Finish, the values read from the
// dialog's result, the release radio buttons and the pages they bring, the page XML
// with hostile values (checked by xmllint), the theme page from the data folder.

#include "Plugins/Vantor/Components/VantorProjectWizards.h"
#include "PluginLib/tests/CreatorTestApp.h"

#include "Plugins/Vantor/Components/VantorProjectCreator.h"

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"

#include <QDomDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace TE::Vantor;

namespace {


QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// A result as the dialog builds it: one page holding the controls (name, value).
QString ResultText(const QList<QPair<QString, QString>> &controls);
// ResultText is declared ahead of this wrapper because its definition comes after it. The wizard
// takes wide strings, while the test tables hold QString.
std::wstring Result(const QList<QPair<QString, QString>> &controls)
{
    return ResultText(controls).toStdWString();
}
// Names and values go in as they are, without escaping, inside single quotes. Callers therefore
// write entities themselves: "p&apos;w" reaches the wizard as p'w, while a bare apostrophe would
// end the attribute early.
QString ResultText(const QList<QPair<QString, QString>> &controls)
{
    QString text = QStringLiteral("<root>\n<page>\n");
    for (const auto &control : controls)
        text += QStringLiteral("<control name='") + control.first + QStringLiteral("' value='") + control.second
                + QStringLiteral("'/>\n");
    return text + QStringLiteral("</page>\n</root>");
}

// The six values without which Finish is refused. Tests start from this list and spoil single
// entries, so each error they see comes from their own change.
QList<QPair<QString, QString>> Complete()
{
    return {{"dbname", "site"},       {"dbhost", "127.0.0.1"}, {"dbusname", "u"},
            {"adminlogin", "admin"},  {"adminpass", "pw"},     {"adminmail", "a@b"}};
}

// The list is taken by value, so the caller's copy stays as it was and calls can be nested. A name
// that is not in the list changes nothing; no control is added for it.
QList<QPair<QString, QString>> With(QList<QPair<QString, QString>> controls, const QString &name, const QString &value)
{
    for (auto &control : controls) {
        if (control.first == name)
            control.second = value;
    }
    return controls;
}

// Records what the wizard asks of the dialog.
class CRecordingDialog : public TE::SDK::IHTMLWizard
{
public:
    void SetInfoText(std::wstring, std::wstring) override {}
    // Both lists grow together, so pages.at(i) is the XML of the page called names.at(i), in the
    // order the wizard replaced them.
    void ReplacePage(std::wstring name, std::wstring xml) override
    {
        names << Q(name);
        pages << Q(xml);
    }
    QStringList names;
    QStringList pages;
};

// The captions of the controls of a type in page XML, in order.
QStringList Captions(const QString &xml, const QString &type, const QString &name)
{
    QDomDocument document;
    // The marker makes an unparsable page fail a comparison visibly, where an empty list could
    // pass for a page without such controls.
    if (!document.setContent(xml))
        return {QStringLiteral("<unreadable>")};
    QStringList captions;
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("element"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        // The values come back with their entities decoded, so callers compare them with plain
        // text such as 1'<2&".
        if (element.attribute(QStringLiteral("type")) == type && element.attribute(QStringLiteral("name")) == name)
            captions << element.attribute(QStringLiteral("value"));
    }
    return captions;
}

// xmllint's verdict on the text: empty when it is well-formed.
QString Lint(const QString &xml)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("wizard.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
        return QStringLiteral("cannot write");
    // Closing flushes the buffered text to disk; xmllint opens the file by name and could
    // otherwise read it incomplete.
    file.close();
    QProcess lint;
    // xmllint reports its errors on standard error. Merging the channels lets readAll return them,
    // so the failed comparison shows the reason.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
    // This is also false when xmllint could not be started, so a machine without it fails here
    // too.
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    return lint.exitCode() == 0 ? QString() : QString::fromLocal8Bit(lint.readAll());
}

// The real wizard dialog, worked as the user would: the named edits typed, Finish pressed.
class CDialogFrame : public CTestFrame
{
public:
    // Runs without an event loop of its own: the dialog is shown, filled and finished within this
    // call. The returned string is empty, yet the creator is expected to see the typed values, so
    // they reach the wizard through the handler and not through the return value.
    std::wstring RunHTMLWizard(std::wstring xml, TE::SDK::IWizardHandler *handler) override
    {
        CWizardDlg dialog(TE::SDK::GetApplication(), xml, handler, nullptr);
        dialog.show();
        for (QLineEdit *edit : dialog.PageControls<QLineEdit>()) {
            // Edits that are not listed keep the text the page gave them.
            if (typed.contains(edit->objectName()))
                edit->setText(typed.value(edit->objectName()));
            if (edit->echoMode() != QLineEdit::Normal)
                masked << edit->objectName();
        }
        dialog.FinishButton()->click();
        // A refused Finish leaves the dialog open, so visibility after the click tells whether the
        // values were accepted.
        closed = !dialog.isVisible();
        return std::wstring();
    }
    QMap<QString, QString> typed;
    QStringList masked;
    bool closed = false;
};

// A creator that only notes what the wizard hands it.
class CNotingCreator : public CVantorProjectCreatorBase
{
public:
    explicit CNotingCreator(CVantorEmptySiteWizard *wizard)
        : m_pWizard(wizard)
    {}
    // The passwords are read during the call and not afterwards, because the wizard drops them
    // once the dialog has closed. Returning 0 counts as success, since ShowWizard is then expected
    // to give true.
    int CreateProject(const std::wstring &folder, const std::wstring &) override
    {
        seen = QStringList{Q(folder), Q(m_pWizard->GetDBPassword()), Q(m_pWizard->GetRootPassword()),
                           Q(m_pWizard->GetAdminPassword())};
        return 0;
    }
    QStringList seen;

private:
    // Not owned. The wizard has to outlive the creator, which the order of declaration in
    // realDialogRun provides.
    CVantorEmptySiteWizard *m_pWizard;
};

} // namespace

class tst_vantorwizards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void finishChecks_data();
    void finishChecks();
    void mail_data();
    void mail();
    void valuesFromTheResult();

    void versions_data();
    void versions();
    void hostileValuesInThePages();
    void themePage();
    void typicalSitePages();
    void realDialogRun();

private:
    // The cast holds only because main creates a CCreatorTestApp; with a plain application object
    // it would be undefined behaviour.
    CCreatorTestApp *App() const { return static_cast<CCreatorTestApp *>(qApp); }
};

void tst_vantorwizards::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions, so a missing environment shows up
    // once and not as many unrelated errors.
    QVERIFY(!qEnvironmentVariable("TESSEL_BIN_DIR").isEmpty());
}

void tst_vantorwizards::finishChecks_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("errors");

    // The order of the messages is part of the expectation. Each "You must define" message ends
    // with its own newline, while the e-mail message comes last and has none.
    QTest::newRow("everything empty") << QStringLiteral("<root>\n</root>")
                                      << QStringLiteral("You must define database name\n"
                                                        "You must define database host\n"
                                                        "You must define user name\n"
                                                        "You must define administrator login\n"
                                                        "You must define administrator password\n"
                                                        "Administrator e-mail is not valid");
    QTest::newRow("only a bad e-mail") << ResultText(With(Complete(), "adminmail", "a@@b"))
                                       << QStringLiteral("Administrator e-mail is not valid");
    // With the e-mail valid, the newline of the single message stays at the end of the text.
    QTest::newRow("no host") << ResultText(With(Complete(), "dbhost", ""))
                             << QStringLiteral("You must define database host\n");
    QTest::newRow("no administrator password")
        << ResultText(With(With(Complete(), "adminpass", ""), "adminmail", "@ab"))
        << QStringLiteral("You must define administrator password\nAdministrator e-mail is not valid");
}

void tst_vantorwizards::finishChecks()
{
    QFETCH(QString, result);
    QFETCH(QString, errors);
    // The same rows go through both wizards, as they are expected to share these checks. A fresh
    // pair is made on each pass, so nothing carries over between them.
    for (int kind = 0; kind < 2; ++kind) {
        CVantorEmptySiteWizard empty;
        CVantorNewSiteWizard typical;
        // The cast gives both branches of the conditional a common type, the base class; without
        // it two unrelated derived types could not be bound to one reference.
        CVantorBaseProjectWizard &wizard = kind == 0 ? static_cast<CVantorBaseProjectWizard &>(empty) : typical;
        wizard.Init(App(), nullptr);
        QCOMPARE(Q(wizard.OnFinish(result.toStdWString())), errors);
        // A refused Finish keeps nothing for the dialog's closing.
        QVERIFY(wizard.GetResult().empty());
    }
}

void tst_vantorwizards::mail_data()
{
    QTest::addColumn<QString>("mail");
    QTest::addColumn<bool>("valid");
    // The shortest address that passes: exactly one at sign with at least one character on either
    // side. The refused rows each break one part of that rule.
    QTest::newRow("a@b") << "a@b" << true;
    QTest::newRow("name@example.org") << "name@example.org" << true;
    QTest::newRow("@ab") << "@ab" << false;
    QTest::newRow("ab@") << "ab@" << false;
    QTest::newRow("a@b@c") << "a@b@c" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no at sign") << "ab" << false;
}

void tst_vantorwizards::mail()
{
    QFETCH(QString, mail);
    QFETCH(bool, valid);
    QCOMPARE(CVantorBaseProjectWizard::IsValidMail(mail.toStdWString()), valid);
}

void tst_vantorwizards::valuesFromTheResult()
{
    CVantorEmptySiteWizard wizard;
    wizard.Init(App(), nullptr);
    // The e-mail refuses the Finish, so the values stay to be read.
    const std::wstring result = Result({{"dbname", "my`db"},
                                        {"dbhost", "127.0.0.1"},
                                        {"dbport", "abc"},
                                        {"dbusname", "o&apos;k\\u"},
                                        {"dbpass", "p&apos;w\\"},
                                        {"rootname", "root"},
                                        {"rootpass", "r&lt;&amp;&quot;"},
                                        {"tabprefix", "pre_"},
                                        {"adminlogin", "admin"},
                                        {"adminpass", "p&apos;w"},
                                        {"adminmail", "bad"},
                                        {"projecturl", "http://127.0.0.1:8080/"},
                                        {"vantorver", "Vantor 8.9.20"},
                                        {"profile", "Standard Profile"},
                                        {"module", "BLOCK"},
                                        {"module", "ACTIVITY TRACKER"},
                                        {"theme", "OLIVERO"},
                                        {"unknown", "x"}});
    QCOMPARE(Q(wizard.OnFinish(result)), QStringLiteral("Administrator e-mail is not valid"));
    QCOMPARE(Q(wizard.GetAdminPassword()), QStringLiteral("p'w"));
    QCOMPARE(Q(wizard.GetDBUser()), QStringLiteral("o'k\\u"));
    QCOMPARE(Q(wizard.GetDBPassword()), QStringLiteral("p'w\\"));
    QCOMPARE(Q(wizard.GetRootPassword()), QStringLiteral("r<&\""));
    QCOMPARE(Q(wizard.GetDBName()), QStringLiteral("my`db"));
    // A port typed as letters keeps its text and counts as 0.
    QCOMPARE(Q(wizard.GetDBPort()), QStringLiteral("abc"));
    QCOMPARE(wizard.GetDBPortNumber(), 0);
    // Only the major number counts: "Vantor 8.9.20" gives 8.
    QCOMPARE(wizard.GetVersion(), 8);
    QCOMPARE(Q(wizard.GetProfile()), QStringLiteral("standard"));
    QCOMPARE(Q(wizard.GetTheme()), QStringLiteral("olivero"));
    QCOMPARE(wizard.GetModules(), (std::vector<std::wstring>{L"block", L"activity tracker"}));
    QCOMPARE(Q(wizard.GetTablePrefix()), QStringLiteral("pre_"));

    // Each Finish is judged on its own result: nothing of the one before stays.
    QCOMPARE(Q(wizard.OnFinish(L"<root>\n</root>")).count(QLatin1Char('\n')), 5);
    QVERIFY(wizard.GetModules().empty());
    QVERIFY(wizard.GetAdminPassword().empty());
    // Without a release in the result the version falls back to 9, so the 8 of the first Finish is
    // gone.
    QCOMPARE(wizard.GetVersion(), 9);
}

void tst_vantorwizards::versions_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("module");      // a module only that version lists
    QTest::addColumn<QString>("theme");       // the first theme of that version

    QTest::newRow("Vantor 8.9.20") << "Vantor 8.9.20" << 8 << "TOUR" << "BARTIK";
    QTest::newRow("Vantor 7.98") << "Vantor 7.98" << 7 << "DASHBOARD" << "BARTIK";
    QTest::newRow("Vantor 7.56") << "Vantor 7.56" << 7 << "DASHBOARD" << "BARTIK";
    // A caption without a number counts as version 9, the same fallback as for a missing release.
    QTest::newRow("Vantor undefined") << "Vantor undefined" << 9 << "ACTIVITY TRACKER" << "OLIVERO";
    QTest::newRow("Vantor 9.5.1") << "Vantor 9.5.1" << 9 << "ACTIVITY TRACKER" << "OLIVERO";
}

void tst_vantorwizards::versions()
{
    QFETCH(QString, release);
    QFETCH(int, version);
    QFETCH(QString, module);
    QFETCH(QString, theme);

    CVantorEmptySiteWizard wizard;
    wizard.Init(App(), nullptr);
    // This Finish is refused, as the result holds nothing but the release, but the version is read
    // from it all the same. The returned errors do not matter here.
    wizard.OnFinish(Result({{"vantorver", release}}));
    QCOMPARE(wizard.GetVersion(), version);

    CRecordingDialog dialog;
    wizard.OnControlChanged(L"vantorver", release.toStdWString(), &dialog);
    // Fixes the order of the two pages as well, so the at(0) and at(1) below are within range and
    // mean the modules and the theme.
    QCOMPARE(dialog.names, (QStringList{"Vantor modules", "Default theme"}));
    const QStringList modules = Captions(dialog.pages.at(0), "checkbox", "module");
    QVERIFY2(modules.contains(module), qPrintable(modules.join(',')));
    // The replaced page must differ from the module pages of the other two versions, which catches
    // a wizard that shows the same list for every release.
    for (int other : {7, 8, 9}) {
        if (other != version)
            QVERIFY(Captions(Q(wizard.ModulesPage(other)), "checkbox", "module") != modules);
    }
    // value(0) gives an empty string when there are no captions, so the comparison fails cleanly
    // where at(0) would assert.
    QCOMPARE(Captions(dialog.pages.at(1), "radiobutton", "theme").value(0), theme);

    // Other controls change nothing.
    CRecordingDialog untouched;
    // The value looks like a release on purpose: the name of the control has to decide, not its
    // text.
    wizard.OnControlChanged(L"profile", L"Vantor 8", &untouched);
    QVERIFY(untouched.names.isEmpty());
}

void tst_vantorwizards::hostileValuesInThePages()
{
    CVantorEmptySiteWizard wizard;
    wizard.Init(App(), nullptr);
    // The first version decodes to 1'<2&" and has to be escaped again when it goes into the page.
    // The list names only two releases, so the third one gets the caption "Vantor " with nothing
    // after it.
    const std::wstring list = L"<root><vantor9 ver=\"1'&lt;2&amp;&quot;\"/><vantor8 ver=\"8.9.20\"/></root>";
    const QString xml = Q(wizard.BuildWizardXml(L"a'b<c&d\"e", L"http://x/?a=1&b='2'", list));
    // Well-formedness is checked on the raw text first; the comparisons after it see decoded
    // values and could not show how they were escaped.
    QCOMPARE(Lint(xml), QString());
    QCOMPARE(Captions(xml, "radiobutton", "vantorver"),
             (QStringList{"Vantor 1'<2&\"", "Vantor 8.9.20", "Vantor "}));

    QDomDocument document;
    QVERIFY(document.setContent(xml));
    QStringList pages;
    const QDomNodeList nodes = document.elementsByTagName(QStringLiteral("page"));
    for (int i = 0; i < nodes.size(); ++i)
        pages << nodes.at(i).toElement().attribute(QStringLiteral("name"));
    // The parentheses around the list keep the commas inside the braces from being read as further
    // macro arguments.
    QCOMPARE(pages, (QStringList{"Vantor version", "Database options", "Advanced options", "Admin options",
                                 "Vantor modules", "Default theme"}));
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("element"));
    QStringList masked;
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        if (element.attribute(QStringLiteral("name")) == QLatin1String("dbname"))
            QCOMPARE(element.attribute(QStringLiteral("value")), QStringLiteral("a'b<c&d\"e"));
        if (element.attribute(QStringLiteral("name")) == QLatin1String("projecturl"))
            QCOMPARE(element.attribute(QStringLiteral("value")), QStringLiteral("http://x/?a=1&b='2'"));
        if (element.attribute(QStringLiteral("password")) == QLatin1String("true"))
            masked << element.attribute(QStringLiteral("name"));
    }
    // Just the three passwords are marked as such in the XML; realDialogRun checks that the same
    // three edits hide their text.
    QCOMPARE(masked, (QStringList{"dbpass", "rootpass", "adminpass"}));

    // No list: every release is undefined, the newest preselected.
    const QString bare = Q(wizard.BuildWizardXml(L"site", L"", std::wstring()));
    // A missing list differs from a list that lacks one release: here the captions say
    // "undefined", above the number was simply empty.
    QCOMPARE(Captions(bare, "radiobutton", "vantorver"),
             (QStringList{"Vantor undefined", "Vantor undefined", "Vantor undefined"}));
}

void tst_vantorwizards::themePage()
{
    CVantorEmptySiteWizard wizard;
    wizard.Init(App(), nullptr);
    QDomDocument document;
    QVERIFY(document.setContent(Q(wizard.ThemePage(8))));
    QStringList themes;
    QStringList checked;
    QStringList pictures;
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("element"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        if (element.attribute(QStringLiteral("type")) == QLatin1String("image"))
            pictures << element.attribute(QStringLiteral("src"));
        if (element.attribute(QStringLiteral("name")) == QLatin1String("theme")) {
            themes << element.attribute(QStringLiteral("value"));
            if (element.attribute(QStringLiteral("checked")) == QLatin1String("true"))
                checked << element.attribute(QStringLiteral("value"));
        }
    }
    // The themes are compared in page order with exactly one checked, the first, so a page with
    // two checked buttons or none fails.
    QCOMPARE(themes, (QStringList{"BARTIK", "OLIVERO", "ZIRCON"}));
    QCOMPARE(checked, QStringList{"BARTIK"});
    QCOMPARE(pictures.size(), 3);
    // Each picture has to be an existing file whose path uses forward slashes only.
    for (const QString &picture : pictures)
        QVERIFY2(QFileInfo(picture).isFile() && !picture.contains(QLatin1Char('\\')), qPrintable(picture));
}

void tst_vantorwizards::typicalSitePages()
{
    CVantorNewSiteWizard wizard;
    wizard.Init(App(), nullptr);
    const QString xml = Q(wizard.BuildWizardXml(L"site<1>", L"http://127.0.0.1/"));
    QCOMPARE(Lint(xml), QString());
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    QStringList names;
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("element"));
    for (int i = 0; i < elements.size(); ++i) {
        const QString name = elements.at(i).toElement().attribute(QStringLiteral("name"));
        // Controls of a group share one name, so each name is kept once, and elements without a
        // name are passed over.
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    // The controls its Finish checks are all there.
    for (const char *name : {"dbname", "dbusname", "dbpass", "dbhost", "dbport", "adminlogin", "adminpass",
                             "adminmail", "projecturl"})
        QVERIFY2(names.contains(QLatin1String(name)), name);
}

void tst_vantorwizards::realDialogRun()
{
    CDialogFrame frame;
    // The passwords contain a quote, a backslash and markup characters, so they survive only if
    // escaping and decoding match along the way. The database name and the administrator login are
    // not typed; Finish demands both, so the pages have to bring them filled in.
    frame.typed = {{"dbusname", "u"}, {"dbpass", "p'w\\"}, {"rootname", "root"}, {"rootpass", "r<&"},
                   {"dbhost", "127.0.0.1"}, {"adminpass", "s\"e"}, {"adminmail", "a@b"}};
    // Set before ShowWizard, which opens its dialog through the application's main frame.
    App()->m_pMainFrame = &frame;
    CVantorEmptySiteWizard wizard;
    wizard.Init(App(), nullptr);
    CNotingCreator creator(&wizard);
    wizard.SetCreator(&creator);
    const bool created = wizard.ShowWizard(L"site", L"/tmp/site/", L"http://127.0.0.1/");
    // Cleared before the first check, because a failing QVERIFY returns at once and the
    // application would keep a pointer to a frame that is gone from the stack. That is why the
    // outcome is held in a variable until here.
    App()->m_pMainFrame = nullptr;

    QVERIFY(frame.closed);
    QVERIFY(created);
    // Sorted because the edits are met in the order of the dialog's controls, which does not
    // matter here.
    frame.masked.sort();
    QCOMPARE(frame.masked, (QStringList{"adminpass", "dbpass", "rootpass"}));
    // The creator had the typed passwords; once the dialog has closed the wizard holds none.
    QCOMPARE(creator.seen, (QStringList{"/tmp/site/", "p'w\\", "r<&", "s\"e"}));
    QVERIFY(wizard.GetDBPassword().empty());
    QVERIFY(wizard.GetRootPassword().empty());
    QVERIFY(wizard.GetAdminPassword().empty());
    QVERIFY(wizard.GetResult().empty());
}

int main(int argc, char **argv)
{
    // Created before the test runs, since App() casts the application object to this class.
    // QTEST_MAIN would make a plain application, hence the hand-written main.
    CCreatorTestApp app(argc, argv);
    tst_vantorwizards test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vantorwizards.moc"
