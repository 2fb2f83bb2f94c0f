// The creator kit's pieces that need no server: wizard page XML checked by xmllint, the
// creators' exception, PHP single-quoted values read back by php itself, the
// configuration rewriter against perl's line edits, and the dump file reader.

#include "Framework/Creator/ComposerProject.h"
#include "Framework/Creator/ConfigRewriter.h"
#include "Framework/Creator/MySqlSetup.h"
#include "Framework/Creator/ProjectException.h"
#include "Framework/Creator/WizardPageWriter.h"
#include "Framework/WizardValues.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace TE::PluginLib;
using namespace CreatorTest;

namespace {

// Runs a program with arguments (no shell, no input); its standard output, or a text
// starting with "FAILED" when it did not exit with 0.
QByteArray Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "FAILED " + process.readAllStandardError() + process.readAllStandardOutput();
    return process.readAllStandardOutput();
}

// Hostile texts every writer must keep as values.
const QStringList kHostile{
    QStringLiteral("1'<2&\""),
    QStringLiteral("a\\'b\\\\"),
    QStringLiteral("]]> <!-- --> <![CDATA[x]]>"),
    QStringLiteral("line\nfeed\ttab\rreturn"),
    QStringLiteral("&amp; &#0; &lt;"),
    QStringLiteral("Ünïcødé ☃ \U0001F600"),
    QStringLiteral("' ?> <?php echo 1; ?>"),
};

} // namespace

class tst_CreatorKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pageXmlIsWellFormed_data();
    void pageXmlIsWellFormed();
    void pageXmlHasTheDialogsShape();
    void passwordEditsCarryNoValue();
    void fieldRows();
    void pageXmlDropsWhatXmlCannotHold();
    void databaseFieldsAndRows();

    void projectExceptionMessage();

    void phpSingleQuotedReadsBack_data();
    void phpSingleQuotedReadsBack();

    void rewriterRules_data();
    void rewriterRules();
    void rewriterMatchesPerl();
    void machineComposerOnPath();
    void rewriterSpansAndOnce_data();
    void rewriterSpansAndOnce();
    void installerSignature_data();
    void installerSignature();
    void rewriterKeepsFileOnFailure();
    void rewriterContainsAndComputedRules();
    void rewriterToAnotherFile();
    void lineWalkerKeepsEveryByte_data();
    void lineWalkerKeepsEveryByte();
    void refusedTransformKeepsFile();

    void dumpStatements_data();
    void dumpStatements();
    void dumpFileMissing();

private:
    QString m_php;
    QString m_xmllint;
    QString m_perl;
};

void tst_CreatorKit::initTestCase()
{
    m_php = QStandardPaths::findExecutable(QStringLiteral("php"));
    m_xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    m_perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    QVERIFY2(!m_php.isEmpty(), "php-cli is needed (scripts/deps.sh)");
    QVERIFY2(!m_xmllint.isEmpty(), "xmllint is needed (scripts/deps.sh)");
    QVERIFY2(!m_perl.isEmpty(), "perl is needed");
}

void tst_CreatorKit::pageXmlIsWellFormed_data()
{
    QTest::addColumn<QString>("value");
    for (int i = 0; i < kHostile.size(); ++i)
        QTest::newRow(qPrintable(QStringLiteral("hostile %1").arg(i))) << kHostile.at(i);
    QTest::newRow("version from the list") << QStringLiteral("1'<2&\"");
}

void tst_CreatorKit::pageXmlIsWellFormed()
{
    QFETCH(QString, value);
    CWizardPageWriter writer;
    writer.SetTitle(W(value), W(value));
    writer.BeginPage(W(value), W(value), L"Version: " + W(value), true);
    writer.AddLabel(W(value), true, true, true);
    writer.AddEdit(W(value), W(value));
    writer.AddPasswordEdit(W(value));
    writer.BeginLine();
    writer.AddBrowse(W(value));
    writer.AddCheckBox(W(value), W(value), true);
    writer.AddRadioButton(W(value), W(value), false);
    writer.AddLink(W(value), W(value));
    writer.AddImage(W(value));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString wizard = dir.filePath(QStringLiteral("wizard.xml"));
    const QString page = dir.filePath(QStringLiteral("page.xml"));
    QVERIFY(WriteFile(wizard, Q(writer.GetWizardXml()).toUtf8()));
    QVERIFY(WriteFile(page, Q(writer.GetPageXml(0)).toUtf8()));
    QCOMPARE(Run(m_xmllint, {QStringLiteral("--noout"), wizard, page}), QByteArray());

    // Read back, every value is the one given (a carriage return and a tab included).
    QDomDocument document;
    QVERIFY(document.setContent(Q(writer.GetWizardXml())));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("plugin"));
    QCOMPARE(root.firstChildElement(QStringLiteral("title")).attribute(QStringLiteral("text")), value);
    const QDomElement pageElement = root.firstChildElement(QStringLiteral("page"));
    QCOMPARE(pageElement.attribute(QStringLiteral("tab")), value);
    QCOMPARE(pageElement.attribute(QStringLiteral("desc")), QStringLiteral("Version: ") + value);
    QCOMPARE(pageElement.attribute(QStringLiteral("scroll")), QStringLiteral("true"));
    const QDomNodeList elements = pageElement.elementsByTagName(QStringLiteral("element"));
    QCOMPARE(elements.size(), 8);
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        for (const char *attribute : {"name", "url", "src"}) {
            if (element.hasAttribute(QLatin1String(attribute)))
                QCOMPARE(element.attribute(QLatin1String(attribute)), value);
        }
        if (element.attribute(QStringLiteral("password")) != QLatin1String("true") && element.hasAttribute(QStringLiteral("value")))
            QCOMPARE(element.attribute(QStringLiteral("value")), value);
    }
}

void tst_CreatorKit::pageXmlHasTheDialogsShape()
{
    CWizardPageWriter writer;
    writer.SetTitle(L"New site", L"Data/Wizard/site.png");
    QCOMPARE(writer.BeginPage(L"Database", L"Database settings", L"Where the data lives"), 0);
    writer.AddLabel(L"Host", true);
    writer.AddEdit(L"dbhost", L"localhost");
    writer.BeginLine();
    writer.AddCheckBox(L"predefmod0", L"forum", false);
    QCOMPARE(writer.BeginPage(L"Themes", L"Themes", L""), 1);
    writer.AddRadioButton(L"theme", L"olivero", true);
    QCOMPARE(writer.PageCount(), 2);
    QCOMPARE(Q(writer.GetWizardXml()),
             QStringLiteral("<plugin>\n<title text='New site' image='Data/Wizard/site.png'/>\n"
                            "<page tab='Database' name='Database settings' desc='Where the data lives'>\n"
                            "<line>\n<element type='label' value='Host' requare='true'/>\n"
                            "<element type='edit' name='dbhost' value='localhost'/>\n</line>\n"
                            "<line>\n<element type='checkbox' name='predefmod0' value='forum' checked='false'/>\n</line>\n"
                            "</page>\n"
                            "<page tab='Themes' name='Themes' desc=''>\n"
                            "<line>\n<element type='radiobutton' name='theme' value='olivero' checked='true'/>\n</line>\n"
                            "</page>\n</plugin>"));
    QCOMPARE(Q(writer.GetPageXml(1)),
             QStringLiteral("<page tab='Themes' name='Themes' desc=''>\n"
                            "<line>\n<element type='radiobutton' name='theme' value='olivero' checked='true'/>\n</line>\n"
                            "</page>"));
    QVERIFY(writer.GetPageXml(2).empty());
    QVERIFY(writer.GetPageXml(-1).empty());
    writer.Clear();
    QCOMPARE(writer.PageCount(), 0);
    QCOMPARE(Q(writer.GetWizardXml()), QStringLiteral("<plugin>\n<title text='' image=''/>\n</plugin>"));
}

void tst_CreatorKit::passwordEditsCarryNoValue()
{
    CWizardPageWriter writer;
    writer.BeginPage(L"Admin", L"Admin", L"");
    writer.AddPasswordEdit(L"rootpassword");
    QCOMPARE(Q(writer.GetPageXml(0)),
             QStringLiteral("<page tab='Admin' name='Admin' desc=''>\n<line>\n"
                            "<element type='edit' name='rootpassword' value='' password='true'/>\n</line>\n</page>"));
}

void tst_CreatorKit::fieldRows()
{
    CWizardPageWriter writer;
    writer.BeginPage(L"Db", L"Db", L"");
    writer.AddField(L"Name:", true, L"dbname", L"it's", L"Where it lives");
    writer.AddField(L"Password:", false, L"dbpass", L"typed", L"Used to log in", true);
    QCOMPARE(Q(writer.GetPageXml(0)),
             QStringLiteral("<page tab='Db' name='Db' desc=''>\n"
                            "<line>\n<element type='label' value='Name:' requare='true'/>\n</line>\n"
                            "<line>\n<element type='edit' name='dbname' value='it&apos;s'/>\n"
                            "<element type='label' value='Where it lives' multiline='true'/>\n</line>\n"
                            "<line>\n<element type='label' value='Password:'/>\n</line>\n"
                            "<line>\n<element type='edit' name='dbpass' value='' password='true'/>\n"
                            "<element type='label' value='Used to log in' multiline='true'/>\n</line>\n</page>"));
    // The root's name, when one is given.
    QVERIFY(Q(writer.GetWizardXml()).startsWith(QStringLiteral("<plugin>\n<title")));
    writer.SetPluginName(L"It's");
    QVERIFY(Q(writer.GetWizardXml()).startsWith(QStringLiteral("<plugin name='It&apos;s'>\n<title")));
    writer.Clear();
    QVERIFY(Q(writer.GetWizardXml()).startsWith(QStringLiteral("<plugin>\n<title")));
}

void tst_CreatorKit::pageXmlDropsWhatXmlCannotHold()
{
    std::wstring text = L"a";
    text += wchar_t(0);
    text += L"b\x1b" L"c\xFFFE";
    text += wchar_t(0xD800);   // a lone surrogate (UTF-32 here: no character at all)
    text += L"d";
    const std::wstring escaped = CWizardPageWriter::Escape(text);
    QCOMPARE(Q(escaped), QStringLiteral("a\uFFFDb\uFFFDc\uFFFD\uFFFDd"));
    CWizardPageWriter writer;
    writer.AddEdit(L"e", text);
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.xml"));
    QVERIFY(WriteFile(page, Q(writer.GetPageXml(0)).toUtf8()));
    QCOMPARE(Run(m_xmllint, {QStringLiteral("--noout"), page}), QByteArray());
}

void tst_CreatorKit::databaseFieldsAndRows()
{
    CWizardPageWriter writer;
    writer.BeginPage(L"Database", L"Database options", L"");
    writer.AddDatabaseLoginFields(L"site'<1>", L"Test");
    writer.BeginPage(L"Advanced", L"Advanced options", L"");
    writer.AddDatabaseServerFields();
    writer.AddTablePrefixField(L"t_", L"Test");
    QDomDocument document;
    QVERIFY(document.setContent(QString::fromStdWString(writer.GetWizardXml())));
    QStringList edits;
    QStringList labels;
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("element"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement e = elements.at(i).toElement();
        if (e.attribute(QStringLiteral("type")) == QLatin1String("edit"))
            edits << e.attribute(QStringLiteral("name")) + QLatin1Char('=') + e.attribute(QStringLiteral("value"))
                         + (e.attribute(QStringLiteral("password")) == QLatin1String("true") ? "#" : "");
        else if (e.attribute(QStringLiteral("multiline")) == QLatin1String("true"))
            labels << e.attribute(QStringLiteral("value"));
    }
    QCOMPARE(edits, (QStringList{"dbname=site'<1>", "dbusname=", "dbpass=#", "rootname=", "rootpass=#", "dbhost=localhost",
                                 "dbport=", "tabprefix=t_"}));
    QCOMPARE(labels.first(), QStringLiteral("The name of the MySQL database where your Test data will be stored"));
    QCOMPARE(labels.last(), QStringLiteral("You can store multiple Test installations in one database if you provide an "
                                           "unique prefix for each installation"));

    // Every control of the login and server fields has its row; the passwords are secret.
    CWizardValues values;
    values.AddDatabaseRows();
    for (const char *name : {"dbname", "dbusname", "dbpass", "rootname", "rootpass", "dbhost", "dbport"}) {
        const QString control = QLatin1String(name);
        QVERIFY2(values.SetValue(control.toStdWString(), L"v" + control.toStdWString()), qPrintable(control));
    }
    QVERIFY(!values.SetValue(L"tabprefix", L"x"));
    values.SetValue(L"dbport", L"3307");
    QCOMPARE(values.GetDBPortNumber(), 3307);
    values.ClearPasswords();
    QCOMPARE(QStringList({QString::fromStdWString(values.GetDBName()), QString::fromStdWString(values.GetDBUser()),
                          QString::fromStdWString(values.GetDBUserPassword()), QString::fromStdWString(values.GetDBAdminUser()),
                          QString::fromStdWString(values.GetDBAdminPassword()), QString::fromStdWString(values.GetDBHost())}),
             QStringList({"vdbname", "vdbusname", "", "vrootname", "", "vdbhost"}));
}

void tst_CreatorKit::projectExceptionMessage()
{
    try {
        throw TE_PROJECT_ERROR(L"Cannot download Vantor");
    } catch (const TE::Base::CException &error) {
        QCOMPARE(Q(error.GetText()), QStringLiteral("Critical error: Cannot download Vantor"));
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Critical error: Cannot download Vantor"));
        QVERIFY(error.GetLine() > 0);
        QVERIFY(QString::fromStdString(error.GetSourceFile()).endsWith(QStringLiteral("tst_creatorkit.cpp")));
    }
    // A driver's UTF-8 text keeps its characters.
    const CProjectException utf8(std::string("MySQL connection failed:: Zugriff verweigert f\xC3\xBCr 'o\\'k'"), 7, "x.cpp");
    QCOMPARE(Q(utf8.GetText()), QStringLiteral("Critical error: MySQL connection failed:: Zugriff verweigert für 'o\\'k'"));
    QCOMPARE(Q(utf8.GetReason()), QStringLiteral("MySQL connection failed:: Zugriff verweigert für 'o\\'k'"));
    QCOMPARE(utf8.GetLine(), 7);
}

void tst_CreatorKit::phpSingleQuotedReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "site" << "site";
    QTest::newRow("quote") << "p'w" << "p\\'w";
    QTest::newRow("backslash at the end") << "p'w\\" << "p\\'w\\\\";
    QTest::newRow("escaped quote typed") << "\\'" << "\\\\\\'";
    QTest::newRow("double quotes and dollars stay") << "\"$x\" {$y}" << "\"$x\" {$y}";
    QTest::newRow("php close tag") << "?> <?php system('id'); ?>" << "?> <?php system(\\'id\\'); ?>";
    QTest::newRow("line feed") << "a\nb" << "a\nb";
    QTest::newRow("non-ASCII") << "Ünï ☃" << "Ünï ☃";
    QTest::newRow("empty") << "" << "";
}

void tst_CreatorKit::phpSingleQuotedReadsBack()
{
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QCOMPARE(PhpSingleQuoted(value), quoted);
    QCOMPARE(Q(PhpSingleQuoted(W(value))), quoted);
    // php reads the literal back as the value, and the file passes php -l.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("v.php"));
    QVERIFY(WriteFile(script, QByteArray("<?php\n$v = '") + PhpSingleQuoted(value).toUtf8() + "';\necho $v;\n"));
    QVERIFY(!Run(m_php, {QStringLiteral("-l"), script}).startsWith("FAILED"));
    QCOMPARE(QString::fromUtf8(Run(m_php, {QStringLiteral("-n"), script})), value);
}

void tst_CreatorKit::rewriterRules_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("pattern");
    const QByteArray dbUrl = "$db_url = 'mysql://username:password@localhost/databasename';";
    QTest::newRow("marker line replaced, line end kept")
        << QByteArray("<?php\n") + dbUrl + "\n$x = 1;\n" << QByteArray("<?php\nNEW\n$x = 1;\n") << 1 << 0;
    QTest::newRow("CRLF kept") << QByteArray("a\r\n") + dbUrl + "\r\nb\r\n" << QByteArray("a\r\nNEW\r\nb\r\n") << 1
                               << 0;
    QTest::newRow("last line without end") << dbUrl << QByteArray("NEW") << 1 << 0;
    QTest::newRow("blank before the marker: unchanged")
        << QByteArray(" ") + dbUrl + "\n" << QByteArray(" ") + dbUrl + "\n" << 0 << 0;
    QTest::newRow("pattern: only the match replaced")
        << QByteArray("$db_prefix = 'old_'; // keep\n") << QByteArray("$db_prefix = 'p\\'x'; // keep\n") << 0 << 1;
    QTest::newRow("first rule decides") << QByteArray("$db_url = 'mysql://username:password@h/d'; $db_prefix = 'x';\n")
                                        << QByteArray("NEW\n") << 1 << 0;
    QTest::newRow("every matching line") << QByteArray("$db_prefix = '';\n$db_prefix = 'a';\n")
                                         << QByteArray("$db_prefix = 'p\\'x';\n$db_prefix = 'p\\'x';\n") << 0 << 2;
    QTest::newRow("other bytes untouched (latin-1, NUL)")
        << QByteArray("caf\xe9\n\x00\xff\n", 8) << QByteArray("caf\xe9\n\x00\xff\n", 8) << 0 << 0;
    QTest::newRow("pattern in a latin-1 line: the other bytes copied")
        << QByteArray("$db_prefix = 'x'; // caf\xe9 \xff\n") << QByteArray("$db_prefix = 'p\\'x'; // caf\xe9 \xff\n") << 0
        << 1;
    QTest::newRow("pattern after UTF-8 text") << QByteArray("/* \xc3\xbc */ $db_prefix = 'x'; \xe2\x98\x83\n")
                                              << QByteArray("/* \xc3\xbc */ $db_prefix = 'p\\'x'; \xe2\x98\x83\n") << 0 << 1;
    QTest::newRow("empty file") << QByteArray() << QByteArray() << 0 << 0;
    QTest::newRow("empty lines kept") << QByteArray("\n\n\r\n") << QByteArray("\n\n\r\n") << 0 << 0;
}

void tst_CreatorKit::rewriterRules()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, marker);
    QFETCH(int, pattern);
    CConfigRewriter rewriter;
    rewriter.AddMarkerRule(QStringLiteral("$db_url = 'mysql://username:password@"), QStringLiteral("NEW"));
    // A replacement is taken literally: "\\'" and "$1" stay as they are.
    rewriter.AddPatternRule(QRegularExpression(QStringLiteral("\\$db_prefix = '[^']*';")),
                            QStringLiteral("$db_prefix = '") + PhpSingleQuoted(QStringLiteral("p'x")) + QStringLiteral("';"));
    QCOMPARE(rewriter.Apply(input), output);
    QCOMPARE(rewriter.AppliedCount(0), marker);
    QCOMPARE(rewriter.AppliedCount(1), pattern);
    QCOMPARE(rewriter.AppliedCount(2), 0);

    // The same through the file, with its permissions kept.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.php"));
    QVERIFY(WriteFile(path, input));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QFileDevice::Permissions before = QFile::permissions(path);
    QString error;
    QVERIFY2(rewriter.Rewrite(path, &error), qPrintable(error));
    QCOMPARE(ReadFile(path), output);
    QCOMPARE(QFile::permissions(path), before);
}

void tst_CreatorKit::rewriterSpansAndOnce_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("only inside the span, the end line included")
        << QByteArray("host a\n[ begin\nhost b\nuser c\nend\nhost d\n")
        << QByteArray("host a\n[ begin\nHOST\nUSER\nend\nhost d\n") << QList<int>{1, 1, 0};
    QTest::newRow("the end line replaced by its rule, the span closed after it")
        << QByteArray("[ begin\nuser end\nuser x\n") << QByteArray("[ begin\nUSER\nuser x\n") << QList<int>{0, 1, 0};
    QTest::newRow("a later begin opens a new span")
        << QByteArray("[ begin\nhost\nend\nhost\n[ begin\nhost\n") << QByteArray("[ begin\nHOST\nend\nhost\n[ begin\nHOST\n")
        << QList<int>{2, 0, 0};
    QTest::newRow("no begin: nothing") << QByteArray("host\nuser\n") << QByteArray("host\nuser\n") << QList<int>{0, 0, 0};
    QTest::newRow("once: the first salt only, anywhere, ends kept")
        << QByteArray("salt 1\r\n[ begin\nsalt 2\r\n") << QByteArray("SALT\r\n[ begin\nsalt 2\r\n") << QList<int>{0, 0, 1};
    QTest::newRow("the begin line itself is in the span")
        << QByteArray("[ begin host\n") << QByteArray("HOST\n") << QList<int>{1, 0, 0};
}

void tst_CreatorKit::rewriterSpansAndOnce()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(QList<int>, counts);
    CConfigRewriter rewriter;
    const int host = rewriter.AddContainsRule(QStringLiteral("host"), QStringLiteral("HOST"));
    const int user = rewriter.AddContainsRule(QStringLiteral("user"), QStringLiteral("USER"));
    const int salt = rewriter.AddContainsRule(QStringLiteral("salt"), QStringLiteral("SALT"));
    QCOMPARE(host, 0);
    QCOMPARE(salt, 2);
    rewriter.LimitToSpan(host, QStringLiteral("[ begin"), QStringLiteral("end"));
    rewriter.LimitToSpan(user, QStringLiteral("[ begin"), QStringLiteral("end"));
    rewriter.ApplyOnce(salt);
    QCOMPARE(rewriter.Apply(input), output);
    QCOMPARE((QList<int>{rewriter.AppliedCount(0), rewriter.AppliedCount(1), rewriter.AppliedCount(2)}), counts);
}

void tst_CreatorKit::installerSignature_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    const QByteArray digest = QCryptographicHash::hash("installer", QCryptographicHash::Sha384).toHex();
    QTest::newRow("hex and a line feed") << digest + "\n" << true;
    QTest::newRow("upper case, blanks around") << "  " + digest.toUpper() + "  \n" << true;
    QTest::newRow("with a file name after it") << digest + "  composer-setup.php\n" << true;
    QTest::newRow("one digit short") << digest.left(95) << false;
    QTest::newRow("not hex") << QByteArray(96, 'g') << false;
    QTest::newRow("an html page") << QByteArray("<html>404</html>") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_CreatorKit::installerSignature()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const std::string digest = CComposerProject::ReadSignature(text.toStdString());
    QCOMPARE(!digest.empty(), valid);
    if (valid)
        QCOMPARE(QByteArray::fromStdString(digest),
                 QCryptographicHash::hash("installer", QCryptographicHash::Sha384).toHex());
    // The addresses the installer may come from.
    QVERIFY(CComposerProject::IsHttps(L"https://getcomposer.org/installer"));
    QVERIFY(!CComposerProject::IsHttps(L"http://getcomposer.org/installer"));
    QVERIFY(!CComposerProject::IsHttps(L"https:///installer"));
    QVERIFY(!CComposerProject::IsHttps(L"file:///tmp/installer"));
    QVERIFY(!CComposerProject::IsHttps(L""));
}

void tst_CreatorKit::machineComposerOnPath()
{
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QFile composer(bin.filePath(QStringLiteral("composer")));
    QVERIFY(composer.open(QIODevice::WriteOnly));
    composer.write("<?php\n");
    composer.close();
    QVERIFY(composer.setPermissions(composer.permissions() | QFileDevice::ExeOwner));
    // Without a "Path" setting: composer as PATH finds it, or none.
    qputenv("PATH", QFile::encodeName(bin.path()));
    QCOMPARE(QString::fromStdWString(CComposerProject::FindMachineComposer()), composer.fileName());
    qputenv("PATH", "/nonexistent");
    QCOMPARE(QString::fromStdWString(CComposerProject::FindMachineComposer()), QString());
    qputenv("PATH", path);
    QCOMPARE(CComposerProject::WorkFolderOf(nullptr), std::wstring());
}

void tst_CreatorKit::rewriterMatchesPerl()
{
    // perl -pe with the same line rules is the oracle over a settings file of mixed
    // line ends.
    const QByteArray input = "<?php\r\n"
                             "$db_url = 'mysql://username:password@localhost/databasename';\r\n"
                             " $db_url = 'mysql://username:password@x/y';\n"
                             "$db_prefix = '';\n"
                             "# $db_prefix = '';\n"
                             "$other = '$db_prefix';";
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.php"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.php"));
    QVERIFY(WriteFile(ours, input));
    QVERIFY(WriteFile(theirs, input));
    CConfigRewriter rewriter;
    rewriter.AddMarkerRule(QStringLiteral("$db_url = 'mysql://username:password@"),
                           QStringLiteral("$db_url = 'mysql://o\\'k:p\\\\@db:3307/site'; "));
    rewriter.AddPatternRule(QRegularExpression(QStringLiteral("^\\$db_prefix = ''")), QStringLiteral("$db_prefix = 'te_'"));
    QVERIFY(rewriter.Rewrite(ours));
    const QString program = QStringLiteral(
        "if (/^\\$db_url = 'mysql:\\/\\/username:password@/) { s/^[^\\r\\n]*/\\$db_url = 'mysql:\\/\\/o\\\\'k:p\\\\\\\\\\@db:3307\\/site'; /; }"
        " else { s/^\\$db_prefix = ''/\\$db_prefix = 'te_'/; }");
    QVERIFY(!Run(m_perl, {QStringLiteral("-pi"), QStringLiteral("-e"), program, theirs}).startsWith("FAILED"));
    QCOMPARE(ReadFile(ours), ReadFile(theirs));
    QVERIFY(ReadFile(ours).contains("$db_url = 'mysql://o\\'k:p\\\\@db:3307/site'; \r\n $db_url"));
}

void tst_CreatorKit::rewriterKeepsFileOnFailure()
{
    CConfigRewriter rewriter;
    rewriter.AddMarkerRule(QStringLiteral("a"), QStringLiteral("b"));
    QTemporaryDir dir;
    QString error;
    QVERIFY(!rewriter.Rewrite(dir.filePath(QStringLiteral("missing.php")), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.php"))));
    // A file that reads but whose folder takes no new file, even for root.
    error.clear();
    QVERIFY(!rewriter.Rewrite(QStringLiteral("/proc/self/comm"), &error));
    QVERIFY(!error.isEmpty());
    if (::geteuid() == 0)
        QSKIP("running as root: folder permissions do not hold");
    // A folder where nothing can be written: the old file stays whole.
    const QString sub = dir.filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/settings.php");
    QVERIFY(WriteFile(path, "a\n"));
    QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    error.clear();
    QVERIFY(!rewriter.Rewrite(path, &error));
    QVERIFY(!error.isEmpty());
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(ReadFile(path), QByteArray("a\n"));
}

void tst_CreatorKit::rewriterContainsAndComputedRules()
{
    CConfigRewriter rewriter;
    rewriter.AddContainsRule(QStringLiteral("'DB_NAME'"), QStringLiteral("define('DB_NAME', 'n');"));
    int drawn = 0;
    rewriter.AddComputedRule(QRegularExpression(QStringLiteral("'([A-Z_]+_KEY)', '[^']*'")),
                             [&drawn](const QRegularExpressionMatch &match) {
                                 return QStringLiteral("'%1', '%2'").arg(match.captured(1)).arg(++drawn);
                             });
    const QByteArray input = "<?php\r\n"
                             "  define( 'DB_NAME', 'x' ); // 'DB_NAME'\r\n"
                             "define('AUTH_KEY', 'put'); // kept\n"
                             "define('DB_NAME_KEY', 'x');\n"
                             "define('LOGGED_IN_KEY', '');";
    QCOMPARE(rewriter.Apply(input), QByteArray("<?php\r\n"
                                               "define('DB_NAME', 'n');\r\n"
                                               "define('AUTH_KEY', '1'); // kept\n"
                                               "define('DB_NAME_KEY', '2');\n"
                                               "define('LOGGED_IN_KEY', '3');"));
    QCOMPARE(rewriter.AppliedCount(0), 1);
    QCOMPARE(rewriter.AppliedCount(1), 3);
}

void tst_CreatorKit::rewriterToAnotherFile()
{
    CConfigRewriter rewriter;
    rewriter.AddMarkerRule(QStringLiteral("a"), QStringLiteral("b"));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("sample.php"));
    const QString target = dir.filePath(QStringLiteral("settings.php"));
    QVERIFY(WriteFile(source, "a\r\nc\n"));
    QVERIFY(WriteFile(target, "old"));
    QString error;
    QVERIFY2(rewriter.RewriteTo(source, target, &error), qPrintable(error));
    QCOMPARE(ReadFile(source), QByteArray("a\r\nc\n"));
    QCOMPARE(ReadFile(target), QByteArray("b\r\nc\n"));
    // A source that cannot be read leaves the target as it was.
    QVERIFY(!rewriter.RewriteTo(dir.filePath(QStringLiteral("missing.php")), target, &error));
    QCOMPARE(ReadFile(target), QByteArray("b\r\nc\n"));
    // An empty target is the source itself.
    QVERIFY(rewriter.RewriteTo(source, QString(), &error));
    QCOMPARE(ReadFile(source), QByteArray("b\r\nc\n"));
}

void tst_CreatorKit::lineWalkerKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("mixed ends, last open") << QByteArray("a\r\n\nb\nc") << QStringList{"a|CRLF", "|LF", "b|LF", "c|"};
    QTest::newRow("lone carriage return kept in the line") << QByteArray("x\ry\n") << QStringList{"x\ry|LF"};
}

void tst_CreatorKit::lineWalkerKeepsEveryByte()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    QStringList seen;
    QByteArray joined;
    CConfigRewriter::ForEachLine(text, [&](const QByteArray &line, const QByteArray &lineEnd) {
        seen << QString::fromLatin1(line) + QLatin1Char('|')
                    + (lineEnd == "\r\n" ? QStringLiteral("CRLF") : lineEnd == "\n" ? QStringLiteral("LF") : QString());
        joined += line + lineEnd;
    });
    QCOMPARE(seen, lines);
    QCOMPARE(joined, text);
}

void tst_CreatorKit::refusedTransformKeepsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.php"));
    QVERIFY(WriteFile(path, "<?php\r\n$a = 1;\n"));
    QString error;
    QVERIFY(!CConfigRewriter::RewriteFile(
        path,
        [](const QByteArray &, QByteArray &result, QString *why) {
            result = "half";
            *why = QStringLiteral("no entry");
            return false;
        },
        &error));
    QCOMPARE(error, QStringLiteral("no entry"));
    QCOMPARE(ReadFile(path), QByteArray("<?php\r\n$a = 1;\n"));
    QVERIFY(CConfigRewriter::RewriteFile(path, [](const QByteArray &text, QByteArray &result, QString *) {
        result = text + "// end\n";
        return true;
    }));
    QCOMPARE(ReadFile(path), QByteArray("<?php\r\n$a = 1;\n// end\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"settings.php"});
}

void tst_CreatorKit::dumpStatements_data()
{
    QTest::addColumn<QByteArray>("dump");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("lines joined with a line feed")
        << QByteArray("INSERT INTO t\nVALUES (1);\n") << QStringList{QStringLiteral("INSERT INTO t\nVALUES (1)")};
    QTest::newRow("comments skipped, blank before -- kept")
        << QByteArray("-- a comment\nCREATE TABLE a (x int);\n  -- not a comment;\n")
        << QStringList{QStringLiteral("CREATE TABLE a (x int)"), QStringLiteral("  -- not a comment")};
    QTest::newRow("semicolon inside a line does not end")
        << QByteArray("INSERT INTO t VALUES ('a;b');\nSELECT 1; SELECT 2\n;\n")
        << QStringList{QStringLiteral("INSERT INTO t VALUES ('a;b')"), QStringLiteral("SELECT 1; SELECT 2\n")};
    QTest::newRow("unfinished last statement dropped")
        << QByteArray("SELECT 1;\nSELECT 2") << QStringList{QStringLiteral("SELECT 1")};
    QTest::newRow("CRLF and UTF-8") << QByteArray("INSERT INTO t VALUES ('\xc3\xbc');\r\n")
                                    << QStringList{QStringLiteral("INSERT INTO t VALUES ('ü')")};
    QTest::newRow("empty lines between statements")
        << QByteArray("\n\nSELECT 1;\n\n\nSELECT 2;\n")
        << QStringList{QStringLiteral("SELECT 1"), QStringLiteral("SELECT 2")};
}

void tst_CreatorKit::dumpStatements()
{
    QFETCH(QByteArray, dump);
    QFETCH(QStringList, statements);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbdump.sql"));
    QVERIFY(WriteFile(path, dump));
    QStringList read;
    for (const std::string &statement : CMySqlSetup::ReadStatements(path))
        read << QString::fromUtf8(statement.data(), int(statement.size()));
    QCOMPARE(read, statements);
}

void tst_CreatorKit::dumpFileMissing()
{
    QTemporaryDir dir;
    try {
        CMySqlSetup::ReadStatements(dir.filePath(QStringLiteral("none.sql")));
        QFAIL("no exception");
    } catch (const CProjectException &error) {
        QCOMPARE(Q(error.GetText()), QStringLiteral("Critical error: cannot open dump file"));
    }
}

QTEST_GUILESS_MAIN(tst_CreatorKit)
#include "tst_creatorkit.moc"
