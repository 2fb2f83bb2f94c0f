// The new Kesmic site wizard in the real wizard dialog (offscreen): the checks of Finish
// and their messages, the version labels from the frameworks list (page XML checked by
// xmllint), the value table, masked password edits, how a creator's failure reaches the
// dialog, and a cancelled run after an accepted one.

#include "Plugins/Kesmic/Components/KesmicExeption.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Kesmic/Components/KesmicProjectCreator.h"
#include "Plugins/Kesmic/Components/KesmicProjectWizard.h"

#include "App/tests/TestApp.h"
#include "Lib/MessageBox.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QDomDocument>
#include <QMessageBox>
#include <QtTest>

#include <stdexcept>

using namespace TE::Kesmic;
using namespace WizardTest;

namespace {



// Lets QCOMPARE set the wizard's wide strings against QString literals and print both sides when
// they differ.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

// One wizard serves the whole run, so values read by one test are still there in the next. Tests
// that call ReadResult directly therefore call ResetValues first; the others go through
// CreateProject and the bench's frame.
class tst_kesmicwizard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these three by name: initTestCase runs once before the tests, init and cleanup
    // run around each test and around each data row.
    void initTestCase();
    void init();
    void cleanup();

    // Tests run in the order declared here. A slot ending in _data is not a test; it fills the
    // rows for the slot of the same name.
    void defaultsNeedUserAndPassword();
    void versionLabels_data();
    void versionLabels();
    void versionOfLabel_data();
    void versionOfLabel();
    void valueTable();
    void checksInOrder();
    void acceptedRunThenCancelled();
    void creatorFailures_data();
    void creatorFailures();

private:
    SWizardBench m_bench;
    CKesmicProjectWizard m_wizard;
    CKesmicProjectCreator m_creator;
};

void tst_kesmicwizard::initTestCase()
{
    m_bench.RecordMessages();
    m_wizard.Init(App(), &m_creator);
    // What the creator is handed, noted instead of building a site.
    m_wizard.SetCreator([this](const std::wstring &folder) {
        // Tests read this list by position: 0 folder, 1 version, 2 database user password, 3
        // database admin password, 4 site admin password. A new entry belongs at the end.
        m_bench.seen = QStringList{Q(folder), Q(m_wizard.GetVersion()), Q(m_wizard.GetDBUserPassword()),
                             Q(m_wizard.GetDBAdminPassword()), Q(m_wizard.GetAdminPassword())};
        // Comes after the values are noted, so a run that is made to throw still leaves them in
        // seen; creatorFailures reads entry 1 that way.
        m_bench.Fail();
    });
}

void tst_kesmicwizard::init()
{
    m_bench.Begin();
}

void tst_kesmicwizard::cleanup()
{
    m_bench.End();
}

// Accepts the dialog with nothing typed. Two required values have no default, so Finish is
// refused, the dialog stays open and the creator is never reached.
void tst_kesmicwizard::defaultsNeedUserAndPassword()
{
    QVERIFY(!m_wizard.CreateProject(L"mysite", L"/tmp/mysite", L"http://localhost/mysite/"));
    QVERIFY(m_bench.frame.stayedOpen);
    // Both complaints arrive in a single message, each ending in its own line break.
    QCOMPARE(m_bench.messages, QStringList{"Warning: You must define user name\nYou must define Admin password\n"});
    QVERIFY(m_bench.seen.isEmpty());
    // The defaults the dialog showed.
    QCOMPARE(m_bench.frame.edits.value("dbname"), QStringLiteral("mysite"));
    QCOMPARE(m_bench.frame.edits.value("dbhost"), QStringLiteral("localhost"));
    QCOMPARE(m_bench.frame.edits.value("tabprefix"), QStringLiteral("kes_"));
    QCOMPARE(m_bench.frame.edits.value("adminlogin"), QStringLiteral("admin"));
    QCOMPARE(m_bench.frame.edits.value("sitename"), QStringLiteral("Kesmic! website"));
    QCOMPARE(m_bench.frame.edits.value("tmppath"), QStringLiteral("/tmp"));
    QCOMPARE(m_bench.frame.edits.value("logpath"), QStringLiteral("/var/logs"));
    QCOMPARE(RadioChoices(m_bench.frame.pages), (QStringList{"CMS 4.x*", "CMS 3.x", "CMS 2.5.28"}));
    // Sorted so that the comparison does not depend on the order in which the pages list their
    // password edits.
    m_bench.frame.masked.sort();
    QCOMPARE(m_bench.frame.masked, (QStringList{"adminpass", "dbpass", "rootpass"}));
}

void tst_kesmicwizard::versionLabels_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("choices");
    QTest::newRow("no list") << "" << QStringList{"CMS 4.x*", "CMS 3.x", "CMS 2.5.28"};
    // Dashes turn into dots and the tail after the number is dropped: 4-0-3-stable-full_package-
    // is shown as 4.0.3.
    QTest::newRow("dashed versions") << "<root><kesmic40 ver='4-0-3-stable-full_package-'/><kesmic30 ver='3-9-28'/></root>"
                                     << QStringList{"CMS 4.0.3*", "CMS 3.9.28", "CMS 2.5.28"};
    // With a list present, an entry it lacks leaves the bare prefix "CMS " and not the 4.x label.
    // The 2.5.28 choice is the same in each row.
    QTest::newRow("missing attribute") << "<root><kesmic30 ver='3.10'/></root>" << QStringList{"CMS *", "CMS 3.10", "CMS 2.5.28"};
    // The attribute decodes to 1'<2&" and has to be escaped again when it is put into the page
    // XML, or the page would no longer parse.
    QTest::newRow("markup in a version") << "<root><kesmic40 ver=\"1'&lt;2&amp;&quot;\"/></root>"
                                         << QStringList{"CMS 1'<2&\"*", "CMS ", "CMS 2.5.28"};
    // An unreadable list gives no versions, as a list without the entries.
    QTest::newRow("list not XML") << "<html>down" << QStringList{"CMS *", "CMS ", "CMS 2.5.28"};
}

void tst_kesmicwizard::versionLabels()
{
    QFETCH(QString, list);
    QFETCH(QStringList, choices);
    // The site name carries markup characters as well, so Lint also catches a name that is pasted
    // in unescaped.
    const QString xml = Q(m_wizard.BuildWizardXml(L"site<1>&'", list.toStdWString()));
    QCOMPARE(Lint(xml), QString());
    QVERIFY(xml.startsWith(QLatin1String("<?xml version='1.0' encoding='UTF-8'?>\n")));
    QCOMPARE(RadioChoices(xml), choices);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    QCOMPARE(document.elementsByTagName(QStringLiteral("page")).size(), 5);
    QCOMPARE(document.elementsByTagName(QStringLiteral("title")).at(0).toElement().attribute(QStringLiteral("image")),
             QStringLiteral("Plugins/KesmicData/kesmic_head.gif"));
    // The page names its image by a relative path; this looks for the file below the folder in
    // TESSEL_BIN_DIR, which must be set for the test to pass.
    QVERIFY(QFileInfo::exists(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/KesmicData/kesmic_head.gif")));
}

void tst_kesmicwizard::versionOfLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("version");
    QTest::newRow("4.x") << "CMS 4.x" << "4.x";
    QTest::newRow("4.0.3") << "CMS 4.0.3" << "4.x";
    QTest::newRow("3.9") << "CMS 3.9" << "3.x";
    QTest::newRow("3.x") << "CMS 3.x" << "3.x";
    QTest::newRow("2.5.28") << "CMS 2.5.28" << "2.5";
    QTest::newRow("empty version") << "CMS " << "4.x";
}

void tst_kesmicwizard::versionOfLabel()
{
    QFETCH(QString, label);
    QFETCH(QString, version);
    m_wizard.ResetValues();
    // Feeds the dialog's answer in directly, without opening the dialog.
    m_wizard.ReadResult(Result({{"version", label}}));
    QCOMPARE(Q(m_wizard.GetVersion()), version);
}

void tst_kesmicwizard::valueTable()
{
    m_wizard.ResetValues();
    // Keys match by exact case, so "DBName" does not touch the database name. A port that is no
    // number keeps its text but yields 0 as a number, and "2" switches FTP on just as any test of
    // non-zero would.
    m_wizard.ReadResult(Result({{"dbport", "abc"}, {"DBName", "ignored"}, {"dbname", "site"}, {"ftenable", "2"},
                                {"ftphost", "ftp.example.org"}, {"tabprefix", "k_"}, {"secret", "s<&'"}}));
    QCOMPARE(Q(m_wizard.GetDBPort()), QStringLiteral("abc"));
    QCOMPARE(m_wizard.GetDBPortNumber(), 0);
    QCOMPARE(Q(m_wizard.GetDBName()), QStringLiteral("site"));
    QVERIFY(m_wizard.GetFtpEnable());
    QCOMPARE(Q(m_wizard.GetFtpHost()), QStringLiteral("ftp.example.org"));
    QCOMPARE(Q(m_wizard.GetTablePrefix()), QStringLiteral("k_"));
    QCOMPARE(Q(m_wizard.GetSecret()), QStringLiteral("s<&'"));
    // The second answer has no "dbname", so the empty name checked below shows that the reset
    // dropped "site" from the first.
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result({{"dbport", "3307"}, {"ftenable", "0"}}));
    QCOMPARE(m_wizard.GetDBPortNumber(), 3307);
    QVERIFY(!m_wizard.GetFtpEnable());
    QVERIFY(m_wizard.GetDBName().empty());
}

// CheckValues does not stop at the first problem: it gathers one line for each, in a fixed order,
// and returns an empty text when nothing is wrong.
void tst_kesmicwizard::checksInOrder()
{
    m_wizard.ResetValues();
    // The semicolon spoils the prefix; "Kes_09" further down shows that both letter cases, digits
    // and the underscore pass.
    m_wizard.ReadResult(Result({{"tabprefix", "kes_;x"}}));
    QCOMPARE(Q(m_wizard.CheckValues()), QStringLiteral("You must define database name\nYou must define database host\n"
                                                       "You must define user name\nYou must define Admin Login\n"
                                                       "You must define Admin password\nIncorrect table prefix\n"));
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result({{"dbname", "d"}, {"dbhost", "h"}, {"dbusname", "u"}, {"adminlogin", "a"}, {"adminpass", "p"},
                                {"tabprefix", "Kes_09"}}));
    QCOMPARE(Q(m_wizard.CheckValues()), QString());
}

void tst_kesmicwizard::acceptedRunThenCancelled()
{
    // Quotes, a backslash and markup characters in the passwords must reach the creator unchanged,
    // which the comparison with seen proves.
    m_bench.frame.typed = {{"dbusname", "u"}, {"dbpass", "p'w\\"}, {"rootname", "root"}, {"rootpass", "r<&"}, {"adminpass", "s\"e"}};
    m_bench.frame.version = QStringLiteral("CMS 3.x");
    QVERIFY(m_wizard.CreateProject(L"site", L"/tmp/site", L"http://localhost/site/"));
    QVERIFY(!m_bench.frame.stayedOpen);
    QVERIFY(m_bench.messages.isEmpty());
    QCOMPARE(m_bench.seen, (QStringList{"/tmp/site", "3.x", "p'w\\", "r<&", "s\"e"}));
    // The typed passwords are gone with the run; the other values stay.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetDBAdminPassword().empty());
    QVERIFY(m_wizard.GetAdminPassword().empty());
    QVERIFY(m_wizard.GetResult().empty());
    QCOMPARE(Q(m_wizard.GetDBUser()), QStringLiteral("u"));

    // The same wizard has just accepted a run; cancelling now must give false and not the earlier
    // success.
    m_bench.frame.cancel = true;
    QVERIFY(!m_wizard.CreateProject(L"site", L"/tmp/site", L"http://localhost/site/"));
}

void tst_kesmicwizard::creatorFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("creator's exception") << 0
                                         << "Warning: Cannot create Kesmic project because error:\nCritical error: Cannot download Kesmic\n";
    QTest::newRow("anything else") << 1 << "Warning: Cannot create Kesmic project\n";
}

// Whatever the creator throws must end in one warning with the dialog still open, and
// CreateProject must return false, never let the exception out.
void tst_kesmicwizard::creatorFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    m_bench.fail = [kind] {
        // Kind 0 is the plug-in's own exception, whose text is shown to the user; any other
        // exception gives the general warning, and its text "gone" does not appear.
        if (kind == 0)
            throw TE_KESMIC_ERROR("Cannot download Kesmic");
        throw std::runtime_error("gone");
    };
    m_bench.frame.typed = {{"dbusname", "u"}, {"adminpass", "pw"}};
    QVERIFY(!m_wizard.CreateProject(L"site", L"/tmp/site", L"http://localhost/site/"));
    QVERIFY(m_bench.frame.stayedOpen);
    QCOMPARE(m_bench.messages, QStringList{message});
    QCOMPARE(m_bench.seen.value(1), QStringLiteral("4.x"));
}

int main(int argc, char **argv)
{
    // Constructed before the test object and so destroyed after it, which keeps the application
    // alive for the wizard the test holds.
    CCreatorTestApp app(argc, argv);
    tst_kesmicwizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kesmicwizard.moc"
