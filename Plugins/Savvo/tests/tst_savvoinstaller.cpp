// "Install Savvo" in the real wizard dialog (offscreen) against real peers: the frameworks
// list and the engine's release (a zip made here) from a local HTTPS server with a
// throw-away CA, and php-cli judging the php.ini and the bootstrap file written. The
// messages of Finish, the whole installation, the release refused, php.ini rewritten,
// one table each.

#include "Plugins/Savvo/Components/SavvoInstaller.h"

#include "PluginLib/tests/CreatorTestApp.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/PhpServer.h"
#include "PluginLib/tests/ReleaseServerFixture.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QtTest>

using namespace TE::Savvo;
using namespace CreatorTest;
using namespace WizardTest;

namespace {

// The engine's base class as far as the bootstrap file uses it: what it is told, kept.
const QByteArray kStub = "<?php\n"
                         "class Savvo {\n"
                         "    const CACHING_LIFETIME_CURRENT = 1;\n"
                         "    public $caching = false;\n"
                         "    public $dirs = array();\n"
                         "    public $vars = array();\n"
                         "    function __construct() {}\n"
                         "    function setTemplateDir($d) { $this->dirs[] = $d; }\n"
                         "    function setCompileDir($d) { $this->dirs[] = $d; }\n"
                         "    function setConfigDir($d) { $this->dirs[] = $d; }\n"
                         "    function setCacheDir($d) { $this->dirs[] = $d; }\n"
                         "    function assign($k, $v) { $this->vars[$k] = $v; }\n"
                         "}\n";

// The lists made below name the archive as "savvo/engine-3.1.zip", relative to
// /download/frameworks2/, so this path and those link attributes must change together.
const QString kZipPath = QStringLiteral("/download/frameworks2/savvo/engine-3.1.zip");

// Entries of the archive. Names ending in a slash are folders and carry no data. The demo file
// lies outside libs/, so it must be missing from the engine directory after an installation, while
// the two files below libs/ appear there without the "engine-3.1/libs/" prefix.
std::vector<SZipEntry> Release()
{
    return {{QStringLiteral("engine-3.1/"), {}},
            {QStringLiteral("engine-3.1/libs/"), {}},
            {QStringLiteral("engine-3.1/libs/Savvo.class.php"), kStub},
            {QStringLiteral("engine-3.1/libs/sysplugins/a.php"), "<?php // a\n"},
            {QStringLiteral("engine-3.1/demo/index.php"), "<?php // demo\n"}};
}

// The four complaints come in one message, one line each, with a line break after the last one as
// well. The spelling is compared character for character with what the installer shows.
const QString kAllChecks = QStringLiteral("You must define directory for savvo folders for you project\n"
                                          "You must define you project name\n"
                                          "You must define directory for Savvo libray\n"
                                          "You must define directory for php.ini\n");

} // namespace

// Two ways lead into the installer: Finish goes through the dialog and yields the message boxes
// shown, while release() calls OnFinish directly and reads the returned text, where empty means
// success. The remaining tables call the static helpers for php.ini, the class name and the
// bootstrap text. Server, bench and installer live as long as the test object; init() and
// cleanup() open and close the per-test state around each row.
class tst_savvoinstaller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void page();
    void messages_data();
    void messages();
    void installs_data();
    void installs();
    void release_data();
    void release();
    void phpIni_data();
    void phpIni();
    void className_data();
    void className();

private:
    QString Dir(const QString &name) const { return m_server.Path(name); }
    QString UserData() const { return m_server.UserData(); }
    // The list naming the release below the frameworks folder, with its digest.
    bool ServeRelease(const QByteArray &digest = QByteArray());
    // Finish in the real dialog with these edits typed and boxes unticked; the message
    // boxes it showed.
    QStringList Finish(const QMap<QString, QString> &typed, const QStringList &unticked = {});

    CReleaseServer m_server;
    SWizardBench m_bench;
    // The same installer serves every row, so whatever it might keep from one finish is still
    // there at the next.
    CSavvoInstaller m_installer;
};

// Runs once: the server is started here and only begun and ended for each row. Message recording
// must be on before the first Finish, which returns what was recorded.
void tst_savvoinstaller::initTestCase()
{
    QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
    m_bench.RecordMessages();
    m_installer.Init(App());
}

// The application takes its user data folder and its registry from the server fixture, so Begin
// must come first. The saved framework.xml and the fetched engtmp.zip are looked for in that
// folder.
void tst_savvoinstaller::init()
{
    QVERIFY(m_server.Begin(App()));
    App()->m_sUserData = UserData();
    App()->m_pRegistry = m_server.Registry();
    m_bench.Begin();
}

// Undoes init() in reverse: the application lets go of the registry before the fixture that
// supplied it ends.
void tst_savvoinstaller::cleanup()
{
    m_bench.End();
    App()->m_pRegistry = nullptr;
    m_server.End();
}

// Serves the archive first and the list second, because the digest is taken from the zip that
// ServeZip has just made. An explicit digest replaces the computed one.
bool tst_savvoinstaller::ServeRelease(const QByteArray &digest)
{
    if (!m_server.ServeZip(kZipPath, Release()))
        return false;
    const QByteArray sha = digest.isEmpty()
                               ? QCryptographicHash::hash(ReadFile(m_server.MadeZip()), QCryptographicHash::Sha256).toHex()
                               : digest;
    // The host in bkurl ends in .invalid, a domain reserved never to resolve, so an installation
    // that succeeds with this list got its archive through link.
    return m_server.ServeList("<root>\n<savvo ver=\"3.1\" link=\"savvo/engine-3.1.zip\" bkurl=\"https://mirror.invalid/x.zip\" "
                              "sha256=\"" + sha + "\"/>\n</root>\n");
}

// Each call starts from a clean bench, so one test can finish the wizard several times. Reset
// comes before the edits are set, and the messages of an earlier call are cleared so that the
// returned list belongs to this call alone.
QStringList tst_savvoinstaller::Finish(const QMap<QString, QString> &typed, const QStringList &unticked)
{
    m_bench.messages.clear();
    m_bench.frame.Reset();
    m_bench.frame.typed = typed;
    m_bench.frame.unticked = unticked;
    m_installer.ShowWizard();
    return m_bench.messages;
}

// Checks the page twice: as the dialog receives it with nothing known, and as PageXml builds it
// from values full of markup characters. Outline turns the XML into readable lines, so the
// comparison covers titles, controls and default values rather than the layout of the markup.
void tst_savvoinstaller::page()
{
    // No project model and no list here: empty folder and name, version "undefined".
    QVERIFY(Finish({}, {}).size() == 1);
    QVERIFY(m_bench.frame.pages.startsWith(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<plugin")));
    QCOMPARE(Lint(m_bench.frame.pages), QString());
    QCOMPARE(Outline(m_bench.frame.pages),
             (QStringList{QStringLiteral("title Install Savvo. Version: undefined|Plugins/SavvoData/savvo_head.gif"),
                          QStringLiteral("General|Install|Install Savvo"),
                          QStringLiteral("  checkbox:fullinst=* + label:Download Savvo"),
                          QStringLiteral("  checkbox:addtoini=* + label:Add Savvo path to php.ini"),
                          QStringLiteral("  label:Path to php.ini:"),
                          QStringLiteral("  edit:phpini= + browse:phpini= + label:Directory with php.ini file~"),
                          QStringLiteral("  label:Savvo directory:"),
                          QStringLiteral("  edit:savvodir= + browse:savvodir= + label:Directory for Savvo library~"),
                          QStringLiteral("  label:Savvo folders root:"),
                          QStringLiteral("  edit:prjroot= + browse:prjroot= + label:Directory for Savvo folders for you project~"),
                          QStringLiteral("  label:Project name:"),
                          QStringLiteral("  edit:prjname= + label:Your project name~")}));
    // Any folder and name stay values.
    const QString xml = QString::fromStdWString(CSavvoInstaller::PageXml(L"3'<1>", L"/p/a'<&\"b", L"n&'<x"));
    QCOMPARE(Lint(xml), QString());
    const QStringList outline = Outline(xml);
    QCOMPARE(outline.first(), QStringLiteral("title Install Savvo. Version: 3'<1>|Plugins/SavvoData/savvo_head.gif"));
    QVERIFY(outline.contains(QStringLiteral("  edit:prjroot=/p/a'<&\"b + browse:prjroot= + "
                                            "label:Directory for Savvo folders for you project~")));
    QVERIFY(outline.contains(QStringLiteral("  edit:prjname=n&'<x + label:Your project name~")));
}

// The kind selects the setup in messages(); %1 in a message is filled there with the folder, which
// is known only at run time.
void tst_savvoinstaller::messages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("no project, finished at once") << "empty" << kAllChecks;
    // The directory name is empty in this message since the edit was left empty, hence the blank
    // directly before the line break.
    QTest::newRow("download unticked, engine directory empty")
        << "noengine" << QStringLiteral("Cannot create directory \r\nCannot install savvo");
    QTest::newRow("folders root cannot be made")
        << "badroot" << QStringLiteral("Cannot create directory %1\r\nCannot install savvo");
    QTest::newRow("no php.ini") << "noini" << QStringLiteral("Cannot find php.ini");
    QTest::newRow("truncated zip") << "badzip" << QStringLiteral("Cannot download Savvo");
}

// Every row must end with exactly one warning, the dialog still open and nothing written to the
// folders root. The typed map starts as a complete set of answers and each kind spoils one part of
// it.
void tst_savvoinstaller::messages()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString engine = Dir(QStringLiteral("engine"));
    const QString root = Dir(QStringLiteral("site"));
    // The folder exists but holds no php.ini. The rows "noengine" and "badroot" share this state
    // and still expect the directory message, so the directories are dealt with before php.ini is
    // looked for.
    QVERIFY(QDir().mkpath(Dir(QStringLiteral("ini"))));
    QMap<QString, QString> typed{{QStringLiteral("savvodir"), engine},
                                 {QStringLiteral("prjroot"), root},
                                 {QStringLiteral("prjname"), QStringLiteral("demo")},
                                 {QStringLiteral("phpini"), Dir(QStringLiteral("ini"))}};
    QStringList unticked;
    if (kind == QLatin1String("empty")) {
        typed.clear();
    } else if (kind == QLatin1String("noengine")) {
        typed.remove(QStringLiteral("savvodir"));
        unticked << QStringLiteral("fullinst");
    } else if (kind == QLatin1String("badroot")) {
        // A plain file stands where a parent folder is needed, so "file/site" cannot be created
        // whatever rights the user running the test has.
        QVERIFY(WriteFile(Dir(QStringLiteral("file")), "x"));
        typed[QStringLiteral("prjroot")] = Dir(QStringLiteral("file/site"));
        message = message.arg(typed[QStringLiteral("prjroot")]);
        // Without the download the row needs no server answer and gets straight to the folders.
        unticked << QStringLiteral("fullinst");
    } else {
        QVERIFY(ServeRelease());
        if (kind == QLatin1String("badzip")) {
            const QByteArray zip = ReadFile(m_server.MadeZip());
            // Serves the same path again with a shorter body. A zip ends with a directory record
            // of at least 22 bytes, so cutting 30 bytes removes it and the archive can no longer
            // be opened as a whole.
            QVERIFY(m_server.Https().Serve(m_server.P(kZipPath), zip.left(zip.size() - 30)));
        }
    }
    // The recorder puts the kind of box before the text. Comparing the whole list also rules out a
    // second message after the first.
    QCOMPARE(Finish(typed, unticked), QStringList{QStringLiteral("Warning: ") + message});
    QVERIFY(m_bench.frame.stayedOpen);
    // The dialog keeps what was typed.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        QCOMPARE(m_bench.frame.kept.value(it.key()), it.value());
    // Neither the subfolders nor the bootstrap file may appear when Finish was refused, even in
    // the "noini" row, where the engine has already been unpacked.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/templates")));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/savvo_setup.php")));
    if (kind == QLatin1String("badzip"))
        QCOMPARE(Tree(engine), QStringList());
    // php.ini is missed only after the download step: the library is in place and the archive has
    // been removed, yet the dialog reports the failure and stays open.
    if (kind == QLatin1String("noini")) {
        QCOMPARE(FileList(engine), (QStringList{QStringLiteral("Savvo.class.php"), QStringLiteral("sysplugins/a.php")}));
        QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("engtmp.zip")));
    }
}

// The second row puts an apostrophe into both folders and the name, plus a backslash into the
// name. These are the characters that matter inside the single-quoted PHP strings of the bootstrap
// file.
void tst_savvoinstaller::installs_data()
{
    QTest::addColumn<QString>("engineName");
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "plain/engine" << "plain/web" << "demo";
    QTest::newRow("quotes, backslash and blanks") << "it's a site/lib's engine" << "it's a site/web root" << "O'Brien\\x";
}

// Runs a whole installation and checks it from the outside: requests seen by the server, files on
// disk, and php loading the bootstrap file. A second finish on the same folders then shows what is
// left alone.
void tst_savvoinstaller::installs()
{
    QFETCH(QString, engineName);
    QFETCH(QString, rootName);
    QFETCH(QString, name);
    QVERIFY(ServeRelease());
    const QString engine = Dir(engineName);
    const QString root = Dir(rootName);
    const QString ini = Dir(QStringLiteral("ini"));
    // The rewritten line loses the blank after the equals sign and gains ":" and the engine
    // directory inside the quotes. The folder names of this table hold nothing that needs escaping
    // there, so the expected text uses the plain path.
    QVERIFY(WriteFileAt(ini + QStringLiteral("/php.ini"), QByteArray("[PHP]\ninclude_path = \".:/usr/share/php\"\n")));
    const QMap<QString, QString> typed{{QStringLiteral("savvodir"), engine},
                                       {QStringLiteral("prjroot"), root},
                                       {QStringLiteral("prjname"), name},
                                       {QStringLiteral("phpini"), ini}};
    QCOMPARE(Finish(typed), QStringList());
    QVERIFY(!m_bench.frame.stayedOpen);

    // The list kept, one archive fetched, only the library unpacked, the archive gone.
    QCOMPARE(m_server.ArchiveRequests(), QStringList{m_server.P(kZipPath)});
    QVERIFY(QFileInfo::exists(UserData() + QStringLiteral("framework.xml")));
    QCOMPARE(FileList(engine), (QStringList{QStringLiteral("Savvo.class.php"), QStringLiteral("sysplugins/a.php")}));
    QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("engtmp.zip")));
    for (const char *sub : {"/templates", "/templates_c", "/configs", "/cache"})
        QVERIFY2(QFileInfo(root + QLatin1String(sub)).isDir(), sub);
    QCOMPARE(ReadFile(root + QStringLiteral("/templates/index.tpl")),
             QByteArray("{* Savvo *}\nHello {$app_name}, welcome to Savvo!"));
    QCOMPARE(ReadFile(ini + QStringLiteral("/php.ini")),
             QByteArray("[PHP]\ninclude_path =\".:/usr/share/php:") + engine.toUtf8() + "\"\n");

    const QString setup = root + QStringLiteral("/savvo_setup.php");
    // The literal text is compared for the plain row only; for the other row the lint and the
    // values read back by php show that the quoting is right.
    if (name == QLatin1String("demo")) {
        QCOMPARE(QString::fromUtf8(ReadFile(setup)),
                 QStringLiteral("<?php\n"
                                "define('SAVVO_DIR', '%1/');\n"
                                "require(SAVVO_DIR.'Savvo.class.php');\n"
                                "\n"
                                "class Savvo_demo extends Savvo {\n"
                                "\tfunction __construct()\n"
                                "\t{\n"
                                "\t\tparent::__construct();\n"
                                "\t\t$this->setTemplateDir('%2/templates/');\n"
                                "\t\t$this->setCompileDir('%2/templates_c/');\n"
                                "\t\t$this->setConfigDir('%2/configs/');\n"
                                "\t\t$this->setCacheDir('%2/cache/');\n"
                                "\t\t$this->caching = true;\n"
                                "\t\t$this->caching = Savvo::CACHING_LIFETIME_CURRENT;\n"
                                "\t\t$this->assign('app_name', 'demo');\n"
                                "\t}\n"
                                "}\n"
                                "?>")
                     .arg(engine, root));
    }
    QCOMPARE(PhpLint(setup), QString());
    // php reads back the name and the folders as typed.
    const QJsonObject read = PhpJson(QStringLiteral("require $argv[1]; $c = '%1'; $s = new $c();"
                                                    "echo json_encode(array('dir' => SAVVO_DIR, 'dirs' => $s->dirs,"
                                                    " 'name' => $s->vars['app_name'], 'caching' => $s->caching));")
                                         .arg(CSavvoInstaller::ClassName(name)),
                                     setup);
    QCOMPARE(read.value(QStringLiteral("dir")).toString(), engine + QLatin1Char('/'));
    QCOMPARE(read.value(QStringLiteral("name")).toString(), name);
    // The file first sets caching to true and then to the constant, which is 1 in the stub. A JSON
    // true would give 0 from toInt(), so 1 shows that the second assignment took effect.
    QCOMPARE(read.value(QStringLiteral("caching")).toInt(), 1);
    // The stub appends each folder to one array, so the order here is the order of the four set
    // calls in the bootstrap file.
    QCOMPARE(read.value(QStringLiteral("dirs")).toArray().toVariantList(),
             (QVariantList{root + QStringLiteral("/templates/"), root + QStringLiteral("/templates_c/"),
                           root + QStringLiteral("/configs/"), root + QStringLiteral("/cache/")}));

    // A second run leaves the template and the bootstrap file as the user changed them.
    QVERIFY(WriteFile(root + QStringLiteral("/templates/index.tpl"), "mine"));
    QVERIFY(WriteFile(setup, "<?php // mine"));
    // The download is unticked this time, so the run works with the engine directory already
    // filled.
    QCOMPARE(Finish(typed, {QStringLiteral("fullinst")}), QStringList());
    QCOMPARE(ReadFile(root + QStringLiteral("/templates/index.tpl")), QByteArray("mine"));
    QCOMPARE(ReadFile(setup), QByteArray("<?php // mine"));
}

// Only the first row installs; the other rows must all end in the same message with nothing on
// disk. The kinds differ in where the release is found and in what is wrong with it.
void tst_savvoinstaller::release_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("installed");
    QTest::newRow("server down, saved list: its bkurl") << "copy" << true;
    QTest::newRow("no list, no copy") << "none" << false;
    QTest::newRow("server down, no copy") << "dead" << false;
    QTest::newRow("entry ../evil") << "dotdot" << false;
    QTest::newRow("entry /abs") << "absolute" << false;
    QTest::newRow("wrong sha256") << "digest" << false;
    QTest::newRow("wrong size") << "size" << false;
    QTest::newRow("http link") << "http" << false;
    QTest::newRow("http link under an http server setting") << "plainhttp" << false;
    QTest::newRow("redirect to http") << "redirect" << false;
    QTest::newRow("list not XML") << "notxml" << false;
    QTest::newRow("truncated zip") << "truncated" << false;
}

// Each kind fills up to four things: the archive entries, the path the archive is served at, the
// list on the server, and the saved copy of the list in the user data folder. An empty value means
// that this part is not set up. OnFinish is then called once and the outcome checked.
void tst_savvoinstaller::release()
{
    QFETCH(QString, kind);
    QFETCH(bool, installed);
    // The engine lies two levels deep on purpose, so that an entry climbing out with "../../"
    // lands in a folder the test can inspect.
    const QString engine = Dir(QStringLiteral("out/engine"));
    const QString backup = QStringLiteral("/backup/savvo.zip");
    std::vector<SZipEntry> entries = Release();
    QString served = kZipPath;
    QByteArray list;
    QByteArray copy;
    CPhpServer plain;
    // Both rows rely on the saved copy, whose link names no served archive, so bkurl is the
    // address that counts. They differ in its scheme: https installs, http is refused although the
    // archive itself is served at that path.
    if (kind == QLatin1String("copy") || kind == QLatin1String("http")) {
        served = backup;
        QString link = m_server.Url(backup);
        if (kind == QLatin1String("http"))
            link.replace(QStringLiteral("https:"), QStringLiteral("http:"));
        copy = "<root>\n<savvo ver=\"3.1\" link=\"nowhere.zip\" bkurl=\"" + link.toUtf8() + "\"/>\n</root>\n";
    } else if (kind == QLatin1String("plainhttp")) {
        // Even where the user's server is plain http, the engine is not fetched over it.
        QVERIFY(QDir().mkpath(Dir(QStringLiteral("plainweb"))));
        QVERIFY(WriteZip(Dir(QStringLiteral("plainweb/engine.zip")), entries));
        QVERIFY(plain.Start(Dir(QStringLiteral("plainweb"))));
        copy = "<root>\n<savvo bkurl=\"" + plain.Url().toUtf8() + "engine.zip\"/>\n</root>\n";
        // Nothing listens on this port, so the list has to come from the saved copy. Its only
        // address is the running plain server, where a complete archive is waiting; the refusal
        // therefore comes from the scheme and not from a missing file.
        m_server.Registry()->SetValue(L"Network", L"DownloadServer", L"http://127.0.0.1:1/");
        served.clear();
    } else if (kind == QLatin1String("dotdot")) {
        // With the prefix "engine-3.1/libs/" taken off, "../../evil.php" remains; from out/engine
        // that is evil.php beside the "out" folder, which is where the check at the end looks.
        entries.push_back({QStringLiteral("engine-3.1/libs/../../evil.php"), "<?php // evil\n"});
    } else if (kind == QLatin1String("absolute")) {
        entries.push_back({QStringLiteral("/engine-3.1/libs/abs.php"), "<?php // abs\n"});
    } else if (kind == QLatin1String("redirect")) {
        QString plain = m_server.Url(QStringLiteral("/plain.zip"));
        plain.replace(QStringLiteral("https:"), QStringLiteral("http:"));
        // The list names an https link, and only the answer to it points to http. The path stays
        // out of ServeZip, which would otherwise serve the archive at the redirecting address.
        QVERIFY(m_server.Https().Redirect(m_server.P(kZipPath), plain));
        served.clear();
    }
    // A download server where nothing listens.
    if (kind == QLatin1String("copy") || kind == QLatin1String("dead"))
        m_server.Registry()->SetValue(L"Network", L"DownloadServer", L"https://127.0.0.1:1/");
    // The excluded kinds get no list from the server. Among the rest, "notxml" breaks off inside
    // the element although the link is already readable, "digest" gives 64 hex digits, the right
    // length for SHA-256 with a wrong value, and "size" claims a single byte.
    if (kind != QLatin1String("none") && kind != QLatin1String("copy") && kind != QLatin1String("http")
        && kind != QLatin1String("dead") && kind != QLatin1String("plainhttp"))
        list = kind == QLatin1String("notxml")
                   ? QByteArray("<root><savvo link=\"savvo/engine-3.1.zip\"")
                   : QByteArray("<root>\n<savvo ver=\"3.1\" link=\"savvo/engine-3.1.zip\"")
                         + (kind == QLatin1String("digest") ? " sha256=\"" + QByteArray(64, 'a') + "\"" : "")
                         + (kind == QLatin1String("size") ? " size=\"1\"" : "") + "/>\n</root>\n";
    if (!served.isEmpty())
        QVERIFY(m_server.ServeZip(served, entries));
    // Half of the archive replaces the whole one at the same path. This has to follow ServeZip,
    // which makes the zip read here.
    if (kind == QLatin1String("truncated")) {
        const QByteArray zip = ReadFile(m_server.MadeZip());
        QVERIFY(m_server.Https().Serve(m_server.P(served), zip.left(zip.size() / 2)));
    }
    if (!list.isEmpty())
        QVERIFY(m_server.ServeList(list));
    if (!copy.isEmpty())
        QVERIFY(WriteFile(UserData() + QStringLiteral("framework.xml"), copy));

    const QString root = Dir(QStringLiteral("out/site"));
    // php.ini is not part of this request: neither its box nor its folder is passed, so the table
    // is about the download alone.
    const std::wstring answer = m_installer.OnFinish(Result({{QStringLiteral("fullinst"), QStringLiteral("on")},
                                                             {QStringLiteral("savvodir"), engine},
                                                             {QStringLiteral("prjroot"), root},
                                                             {QStringLiteral("prjname"), QStringLiteral("demo")}}));
    if (installed) {
        QCOMPARE(Q(answer), QString());
        // The backup address is the only archive fetched.
        QCOMPARE(m_server.ArchiveRequests(), QStringList{m_server.P(backup)});
        QCOMPARE(FileList(engine), (QStringList{QStringLiteral("Savvo.class.php"), QStringLiteral("sysplugins/a.php")}));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/savvo_setup.php")));
        return;
    }
    QCOMPARE(Q(answer), QStringLiteral("Cannot download Savvo"));
    // In these rows the refusal must come before any request for an archive. The other failing
    // rows may fetch it, since their fault shows only in the answer or in the content.
    if (kind == QLatin1String("none") || kind == QLatin1String("dead") || kind == QLatin1String("http")
        || kind == QLatin1String("notxml"))
        QCOMPARE(m_server.ArchiveRequests(), QStringList());
    // A download that fails its checks is not kept.
    if (kind == QLatin1String("digest") || kind == QLatin1String("size"))
        QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("engtmp.zip")));
    // Nothing unpacked, nowhere; no folders made.
    QCOMPARE(Tree(engine), QStringList());
    QCOMPARE(FileList(Dir(QStringLiteral("out"))), QStringList());
    QVERIFY(!QFileInfo::exists(Dir(QStringLiteral("evil.php"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/engine-3.1")));
}

// Before and after are compared as bytes. Rows whose two texts are equal expect the file to be
// left as it is.
void tst_savvoinstaller::phpIni_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("engine");
    // %1 stands for the engine directory as php.ini carries it.
    QTest::newRow("quoted include_path") << QByteArray("[PHP]\ninclude_path = \".:/usr/share/php\"\nx=1\n")
                                         << QByteArray("[PHP]\ninclude_path =\".:/usr/share/php:%1\"\nx=1\n") << "lib";
    QTest::newRow("commented line stays") << QByteArray(";include_path = \".:/usr/share/php\"\n")
                                          << QByteArray(";include_path = \".:/usr/share/php\"\n") << "lib";
    // The byte 0xff is not valid UTF-8 and the last line has no line break; both would change if
    // the file were decoded and written again as text lines.
    QTest::newRow("no such line: bytes kept") << QByteArray("[PHP]\r\nmemory_limit = 128M\r\n\xff\r\nlast")
                                              << QByteArray("[PHP]\r\nmemory_limit = 128M\r\n\xff\r\nlast") << "lib";
    // The rewritten line drops its indentation and the trailing note but keeps its CRLF ending,
    // like the lines around it.
    QTest::newRow("CRLF kept") << QByteArray("[PHP]\r\n  include_path=\"/x\" ; note\r\ny=2\r\n")
                               << QByteArray("[PHP]\r\ninclude_path =\"/x:%1\"\r\ny=2\r\n") << "lib";
    // In a double-quoted php.ini value a quote ends the string, ${HOME} is replaced by a variable
    // and a backslash escapes, so all three must be escaped for the path to survive.
    QTest::newRow("quote, dollar and backslash") << QByteArray("include_path = \".:/usr/share/php\"\n")
                                                 << QByteArray("include_path =\".:/usr/share/php:%1\"\n")
                                                 << "a \"b\" ${HOME}\\x";
}

// Compares the file written and then lets php read it, since only php can tell whether the escaped
// path means the directory that was asked for.
void tst_savvoinstaller::phpIni()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, engine);
    const QString ini = Dir(QStringLiteral("ini"));
    const QString dir = Dir(engine);
    QVERIFY(WriteFileAt(ini + QStringLiteral("/php.ini"), before));
    QVERIFY(WriteFileAt(dir + QStringLiteral("/probe.php"), QByteArray("<?php echo 'from the engine';")));
    // Success is expected for the unchanged rows as well: true means that php.ini was found and
    // handled, not that a line was rewritten.
    QVERIFY(CSavvoInstaller::AddToPhpIni(W(ini), W(dir)));
    QString quoted = dir;
    // Backslashes go first, otherwise those added for quote and dollar would be doubled. For the
    // last row, a "b" ${HOME}\x becomes a \"b\" \${HOME}\\x.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    quoted.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    QCOMPARE(ReadFile(ini + QStringLiteral("/php.ini")), QByteArray(after).replace("%1", quoted.toUtf8()));
    // Unchanged rows have no engine directory in include_path, so there is nothing for php to
    // find.
    if (before != after) {
        const QByteArray path = Php({QStringLiteral("-n"), QStringLiteral("-c"), ini, QStringLiteral("-r"),
                                     QStringLiteral("echo ini_get('include_path');")});
        QVERIFY2(path.endsWith(":" + dir.toUtf8()), path.constData());
        // The file is included by its bare name, so php has to find it through the directory just
        // added.
        QCOMPARE(Php({QStringLiteral("-n"), QStringLiteral("-c"), ini, QStringLiteral("-r"),
                      QStringLiteral("include 'probe.php';")}),
                 QByteArray("from the engine"));
    }
    // No php.ini: nothing made.
    QVERIFY(!CSavvoInstaller::AddToPhpIni(W(Dir(QStringLiteral("none"))), W(dir)));
    QVERIFY(!QFileInfo::exists(Dir(QStringLiteral("none"))));
}

void tst_savvoinstaller::className_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("klass");
    QTest::newRow("plain") << "demo_1" << "Savvo_demo_1";
    QTest::newRow("quote, backslash, blank") << "O'Brien\\x y" << "Savvo_O_Brien_x_y";
    // The accented letter, the hyphen and the emoji give one underscore each, three in all.
    // QString stores the emoji as two units, so replacing unit by unit would give four.
    QTest::newRow("beyond ASCII") << QString::fromUtf8("caf\xc3\xa9-\xf0\x9f\x98\x80") << "Savvo_caf___";
}

// Checks the derived name by itself and then as part of a whole bootstrap file, where the project
// name also appears as a string.
void tst_savvoinstaller::className()
{
    QFETCH(QString, name);
    QFETCH(QString, klass);
    QCOMPARE(CSavvoInstaller::ClassName(name), klass);
    // The whole file passes php -l for the name.
    const QString file = Dir(QStringLiteral("setup.php"));
    // The engine folder ends in a backslash and both folders contain an apostrophe; left unescaped
    // in a single-quoted PHP string, an apostrophe would end it early and the lint would fail.
    QVERIFY(WriteFile(file, CSavvoInstaller::SetupText(Dir(QStringLiteral("e'\\")), Dir(QStringLiteral("r'")), name).toUtf8()));
    QCOMPARE(PhpLint(file), QString());
}

int main(int argc, char **argv)
{
    // Written out instead of a QTEST macro because the tests need this application object. It is
    // created before the test object and so outlives it.
    CCreatorTestApp app(argc, argv);
    tst_savvoinstaller test;
    // The QTEST main macros do this themselves; it records the source path that Qt Test uses to
    // look up test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savvoinstaller.moc"
