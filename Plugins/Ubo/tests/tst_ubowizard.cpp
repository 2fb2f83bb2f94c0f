// The new Ubo application wizard in the real wizard dialog (offscreen): the pages
// (checked by xmllint), the version from the frameworks list, the generated cookie key,
// the value table, the checks of Finish in their order, masked password edits, how a
// creator's failure reaches the dialog (open, entries kept), and a cancelled run after an
// accepted one.

#include "Plugins/Ubo/Components/UboProjectCreator.h"
#include "Plugins/Ubo/Components/UboProjectExeption.h"
#include "Plugins/Ubo/Components/UboProjectWizard.h"

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"
#include "PluginLib/tests/WizardTestHelpers.h"
#include "Lib/MessageBox.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace TE::Ubo;
using WizardTest::SWizardBench;
using WizardTest::Lint;
using WizardTest::RadioChoices;
using WizardTest::Result;

namespace {

// The wizard speaks std::wstring, while the expected values and Qt Test's failure output use
// QString.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The value of the named control in the page XML.
QString ControlValue(const QString &xml, const QString &name)
{
    QDomDocument document;
    document.setContent(xml);
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("element"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        if (element.attribute(QStringLiteral("name")) == name)
            return element.attribute(QStringLiteral("value"));
    }
    return QStringLiteral("<none>");
}

} // namespace

// The wizard object is shared by all tests and keeps its values from one to the next, so tests
// that feed it results directly call ResetValues first. The bench plays the dialog's user: a test
// sets what is typed, unticked or cancelled, calls CreateProject, then reads back messages, edits
// and what the creator saw.
class tst_ubowizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void pages_data();
    void pages();
    void generatedKey();
    void editionOfLabel_data();
    void editionOfLabel();
    void valueTable();
    void checks_data();
    void checks();
    void withoutDatabaseInTheDialog();
    void acceptedRunThenCancelled();
    void creatorFailures_data();
    void creatorFailures();

private:
    SWizardBench m_bench;
    CUboProjectWizard m_wizard;
    CUboProjectCreator m_creator;
};

void tst_ubowizard::initTestCase()
{
    m_bench.RecordMessages();
    // The cast holds because main builds a CTestApp as the application object.
    m_wizard.Init(static_cast<CTestApp *>(qApp), &m_creator);
    // What the creator is handed, noted instead of building an application.
    m_wizard.SetCreator([this](const std::wstring &folder) {
        m_bench.seen = QStringList{Q(folder), Q(m_wizard.GetVersion()), Q(m_wizard.GetSecretKey()),
                             QString::number(m_wizard.GetUseDatabase()), Q(m_wizard.GetDBUserPassword()),
                             Q(m_wizard.GetDBAdminPassword())};
        // Comes after the noting, so a test that makes the creator fail can still see what it was
        // handed.
        m_bench.Fail();
    });
}

void tst_ubowizard::init()
{
    // Begin and End bracket each test function and each data row, so the dialog settings of one do
    // not reach the next.
    m_bench.Begin();
}

void tst_ubowizard::cleanup()
{
    m_bench.End();
}

void tst_ubowizard::defaults()
{
    // Nothing is typed, so the only default that fails the checks is the empty user name. Finish
    // is refused, the dialog stays open and the creator is not called.
    QVERIFY(!m_wizard.CreateProject(L"shop", L"/tmp/shop", L"http://localhost/shop/"));
    QVERIFY(m_bench.frame.stayedOpen);
    QCOMPARE(m_bench.messages, QStringList{"Warning: You must define user name\n"});
    QVERIFY(m_bench.seen.isEmpty());
    // The database name is proposed from the project's name.
    QCOMPARE(m_bench.frame.edits.value("dbname"), QStringLiteral("shop"));
    QCOMPARE(m_bench.frame.edits.value("dbhost"), QStringLiteral("localhost"));
    QCOMPARE(m_bench.frame.edits.value("dbport"), QString());
    QCOMPARE(m_bench.frame.edits.value("secret").size(), 16);
    // Without a frameworks list the version is not known.
    QCOMPARE(RadioChoices(m_bench.frame.pages), (QStringList{"Ubo undefined with basic application template*",
                                                  "Ubo undefined with advanced application template", "Ubo 1.1.18"}));
    // Sorted because only the set of masked edits matters, not the order in which they were met.
    m_bench.frame.masked.sort();
    QCOMPARE(m_bench.frame.masked, (QStringList{"dbpass", "rootpass"}));
    // The refused Finish has still read the controls: the version is that of the first choice,
    // which the asterisk above marks as the selected one.
    QCOMPARE(Q(m_wizard.GetVersion()), QStringLiteral("2b"));
    QVERIFY(m_wizard.GetUseDatabase());
}

void tst_ubowizard::pages_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("version");
    QTest::newRow("no list") << "" << "undefined";
    // The version comes from the ubo2b element and is used for both templates; the 9 of ubo2a must
    // not appear in a label.
    QTest::newRow("list") << "<root><ubo2b ver='2.0.49' link='b.zip'/><ubo2a ver='9'/></root>" << "2.0.49";
    // A list without the ubo2b version gives an empty text, not "undefined", which stands only for
    // an empty list. The label then has two spaces after "Ubo".
    QTest::newRow("missing attribute") << "<root><ubo2a ver='2.0.49'/></root>" << "";
    QTest::newRow("list not XML") << "<html>down" << "";
    // The parsed version holds a quote, an apostrophe, "<" and "&", so it must be escaped again
    // when it is written into the page.
    QTest::newRow("markup in the version") << "<root><ubo2b ver=\"1'&lt;2&amp;&quot;\"/></root>" << "1'<2&\"";
}

void tst_ubowizard::pages()
{
    QFETCH(QString, list);
    QFETCH(QString, version);
    // The project name carries markup characters too, to test the escaping of the database name's
    // default.
    const QString xml = Q(m_wizard.BuildWizardXml(L"app<1>&'", list.toStdWString()));
    // An empty answer means that xmllint had no complaint.
    QCOMPARE(Lint(xml), QString());
    QVERIFY(xml.startsWith(QLatin1String("<?xml version='1.0' encoding='UTF-8'?>\n<plugin>")));
    QCOMPARE(RadioChoices(xml), (QStringList{"Ubo " + version + " with basic application template*",
                                        "Ubo " + version + " with advanced application template", "Ubo 1.1.18"}));
    QCOMPARE(ControlValue(xml, "dbname"), QStringLiteral("app<1>&'"));
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    const QDomNodeList pages = document.elementsByTagName(QStringLiteral("page"));
    QCOMPARE(pages.size(), 3);
    QStringList names;
    for (int i = 0; i < pages.size(); ++i)
        names << pages.at(i).toElement().attribute("tab") + "/" + pages.at(i).toElement().attribute("name");
    QCOMPARE(names, (QStringList{"Version/Ubo version", "Database/Database options", "Advanced/Advanced options"}));
    const QDomElement title = document.elementsByTagName(QStringLiteral("title")).at(0).toElement();
    QCOMPARE(title.attribute(QStringLiteral("text")), QStringLiteral("Ubo project"));
    QCOMPARE(title.attribute(QStringLiteral("image")), QStringLiteral("Plugins/UboData/ubo_head.jpg"));
    // The title names the image by a path relative to the program's folder, so the file is looked
    // up there.
    QVERIFY(QFileInfo::exists(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/UboData/ubo_head.jpg")));
    // A missing attribute reads as an empty string, so this passes when the root element has no
    // name.
    QCOMPARE(document.documentElement().attribute(QStringLiteral("name")), QString());
}

void tst_ubowizard::generatedKey()
{
    const QRegularExpression letters(QStringLiteral("^[A-Za-z0-9]{16}$"));
    const QString first = ControlValue(Q(m_wizard.BuildWizardXml(L"a", L"")), "secret");
    const QString second = ControlValue(Q(m_wizard.BuildWizardXml(L"a", L"")), "secret");
    QVERIFY2(letters.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(letters.match(second).hasMatch(), qPrintable(second));
    // With 62 letters in 16 places, two equal keys by chance are practically impossible.
    QVERIFY(first != second);
    // Every one of the 62 letters turns up, and nothing else, over many keys.
    QSet<QChar> seen;
    // 400 keys of 16 letters are 6400 draws, about 103 for each of the 62 letters if they are
    // drawn evenly, so a letter that is missing points to the generator and not to chance.
    for (int i = 0; i < 400; ++i) {
        for (const QChar c : Q(CUboProjectWizard::GenerateKey()))
            seen.insert(c);
    }
    QCOMPARE(seen.size(), 62);
}

void tst_ubowizard::editionOfLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("edition");
    QTest::newRow("basic") << "Ubo 2.0.49 with basic application template" << "2b";
    QTest::newRow("advanced") << "Ubo undefined with advanced application template" << "2a";
    QTest::newRow("Ubo 1") << "Ubo 1.1.18" << "1";
    // A label that names neither template counts as Ubo 1, the empty one included.
    QTest::newRow("anything else") << "" << "1";
}

void tst_ubowizard::editionOfLabel()
{
    QFETCH(QString, label);
    QFETCH(QString, edition);
    // Clears what an earlier test or row left in the shared wizard.
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result({{"ubover", label}}));
    QCOMPARE(Q(m_wizard.GetVersion()), edition);
}

void tst_ubowizard::valueTable()
{
    m_wizard.ResetValues();
    // Control names are matched with their case, so "DBName" must not set the database name. The
    // "usedb" entry counts by being there, even with an empty value.
    m_wizard.ReadResult(Result({{"dbport", "3307"}, {"usedb", ""}, {"DBName", "ignored"}, {"dbname", "shop"},
                                {"secret", "s<&'"}, {"dbusname", "u"}, {"dbpass", "p"}, {"rootname", "r"},
                                {"rootpass", "q"}, {"dbhost", "h"}}));
    QCOMPARE(m_wizard.GetDBPortNumber(), 3307);
    QCOMPARE(Q(m_wizard.GetDBPort()), QStringLiteral("3307"));
    QVERIFY(m_wizard.GetUseDatabase());
    QCOMPARE(Q(m_wizard.GetDBName()), QStringLiteral("shop"));
    QCOMPARE(Q(m_wizard.GetSecretKey()), QStringLiteral("s<&'"));
    QCOMPARE(QStringList({Q(m_wizard.GetDBUser()), Q(m_wizard.GetDBUserPassword()), Q(m_wizard.GetDBAdminUser()),
                          Q(m_wizard.GetDBAdminPassword()), Q(m_wizard.GetDBHost())}),
             (QStringList{"u", "p", "r", "q", "h"}));
    m_wizard.ResetValues();
    // An empty port becomes the number 0, and a result without "usedb" means no database.
    m_wizard.ReadResult(Result({{"dbport", ""}}));
    QCOMPARE(m_wizard.GetDBPortNumber(), 0);
    QVERIFY(!m_wizard.GetUseDatabase());
    QVERIFY(m_wizard.GetDBName().empty());
}

void tst_ubowizard::checks_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("useDatabase");
    QTest::addColumn<QString>("errors");
    const QString basic = QStringLiteral("Ubo 2 with basic application template");
    const QString advanced = QStringLiteral("Ubo 2 with advanced application template");
    // The messages come in a fixed order: key, database name, host, user.
    const QString database
        = QStringLiteral("You must define database name\nYou must define database host\nYou must define user name\n");
    QTest::newRow("2b, empty key, no database") << basic << "" << false << "Secret key is empty\n";
    QTest::newRow("2a, empty key, database") << advanced << "" << true << "Secret key is empty\n" + database;
    // Ubo 1 needs no key, so an empty one is no error here.
    QTest::newRow("Ubo 1, empty key") << "Ubo 1.1.18" << "" << false << "";
    QTest::newRow("Ubo 1, database") << "Ubo 1.1.18" << "" << true << database;
    QTest::newRow("2b with a key") << basic << "k" << false << "";
}

void tst_ubowizard::checks()
{
    QFETCH(QString, edition);
    QFETCH(QString, key);
    QFETCH(bool, useDatabase);
    QFETCH(QString, errors);
    QList<QPair<QString, QString>> controls{{"ubover", edition}, {"secret", key}};
    // An unticked box is absent from the result, so the entry is added only when the database is
    // wanted.
    if (useDatabase)
        controls.append(qMakePair(QStringLiteral("usedb"), QStringLiteral("Use Database")));
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result(controls));
    QCOMPARE(Q(m_wizard.CheckValues()), errors);
}

void tst_ubowizard::withoutDatabaseInTheDialog()
{
    m_bench.frame.unticked << QStringLiteral("usedb");
    // Both blanks would be errors with the database on; unticking the box has to skip those
    // checks.
    m_bench.frame.typed = {{"dbname", ""}, {"dbhost", ""}};
    m_bench.frame.version = QStringLiteral("Ubo 1.1.18");
    QVERIFY(m_wizard.CreateProject(L"app", L"/tmp/app", L"http://localhost/app/"));
    QVERIFY(m_bench.messages.isEmpty());
    // value() gives an empty string when the creator was not called, so the comparison fails
    // instead of reading past the end of the list.
    QCOMPARE(m_bench.seen.value(1), QStringLiteral("1"));
    QCOMPARE(m_bench.seen.value(3), QStringLiteral("0"));
}

void tst_ubowizard::acceptedRunThenCancelled()
{
    // Quote, backslash and markup characters in the passwords must reach the creator unchanged.
    m_bench.frame.typed = {{"dbusname", "u"}, {"dbpass", "p'w\\"}, {"rootname", "root"}, {"rootpass", "r<&"}, {"secret", "K3y"}};
    m_bench.frame.version = QStringLiteral("Ubo undefined with advanced application template");
    QVERIFY(m_wizard.CreateProject(L"app", L"/tmp/app", L"http://localhost/app/"));
    QVERIFY(!m_bench.frame.stayedOpen);
    QVERIFY(m_bench.messages.isEmpty());
    QCOMPARE(m_bench.seen, (QStringList{"/tmp/app", "2a", "K3y", "1", "p'w\\", "r<&"}));
    // The typed passwords are gone with the run; the other values stay.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetDBAdminPassword().empty());
    QVERIFY(m_wizard.GetResult().empty());
    QCOMPARE(Q(m_wizard.GetDBUser()), QStringLiteral("u"));

    // The earlier accepted run must not make the cancelled one report success.
    m_bench.frame.cancel = true;
    QVERIFY(!m_wizard.CreateProject(L"app", L"/tmp/app", L"http://localhost/app/"));
}

void tst_ubowizard::creatorFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // The message of the creator's own exception is shown to the user, while other exceptions give
    // only the general sentence, without their text "gone".
    QTest::newRow("creator's exception")
        << 0 << "Warning: Cannot create Ubo project because error :\nCritical error: Cannot download Ubo\n";
    QTest::newRow("anything else") << 1 << "Warning: Cannot create Ubo project\n";
}

void tst_ubowizard::creatorFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    // The kind is captured by value; the function runs later, when the creator calls Fail inside
    // CreateProject.
    m_bench.fail = [kind] {
        if (kind == 0)
            throw TE_UBO_ERROR("Cannot download Ubo");
        throw std::runtime_error("gone");
    };
    m_bench.frame.typed = {{"dbusname", "u'1"}, {"dbname", "shop"}, {"dbport", "3307"}};
    QVERIFY(!m_wizard.CreateProject(L"app", L"/tmp/app", L"http://localhost/app/"));
    QVERIFY(m_bench.frame.stayedOpen);
    QCOMPARE(m_bench.messages, QStringList{message});
    // Shows that the checks passed and the creator was reached before it failed.
    QCOMPARE(m_bench.seen.value(1), QStringLiteral("2b"));
    // The dialog keeps what was typed.
    QCOMPARE(m_bench.frame.edits.value("dbusname"), QStringLiteral("u'1"));
    QCOMPARE(m_bench.frame.edits.value("dbport"), QStringLiteral("3307"));
    QCOMPARE(m_wizard.GetDBPortNumber(), 3307);
}

int main(int argc, char **argv)
{
    // Has to exist before the tests run, since initTestCase casts qApp to this type.
    CTestApp app(argc, argv);
    tst_ubowizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ubowizard.moc"
