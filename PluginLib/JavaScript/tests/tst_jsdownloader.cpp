// The four library plug-ins' download wizards, run from their commands in the real wizard
// dialog (offscreen) over the real project model, against a local HTTPS server with a
// throw-away CA: the page each one shows, what Finish reads, the files fetched into the
// folder byte for byte and the requests made, the local copy of the list when the server
// has none, and every failure said in words with the folder left as it was. The commands,
// pages and Finish of Kinetra's and Spinal's wizards are here too; their downloads are in
// tst_jsframeworkdownloader.

#include "PluginLib/tests/WizardTestHelpers.h"

#include "DownloadTestBed.h"

#include "Components/AJSLibraryDownloader.h"
#include "Components/BJSLibraryDownloader.h"
#include "Components/JQLibraryDownloader.h"
#include "Components/MJSLibraryDownloader.h"
#include "Components/RJSLibraryDownloader.h"
#include "Components/VJSLibraryDownloader.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace CreatorTest;
using DownloadTest::Body;
using TE::PluginLib::CJsLibraryDownloader;

namespace {

// Needed only where a test sets up a server path of its own, as refused() and
// cometelInstallerIsNeverStarted() do. The links in the list, the names in kServed and the results
// of FileRequests() are all relative to this folder.
const QString kFolder = DownloadTest::FrameworksFolder();

// What the server holds: every file of the list.
const QStringList kServed{QStringLiteral("selecta/selecta-3.7.1.min.js"),
                          QStringLiteral("selecta/selecta-3.7.1.js"),
                          QStringLiteral("selecta/selecta-mobile-1.4.5.js"),
                          QStringLiteral("selecta/selecta-ui-1.12.1.js"),
                          QStringLiteral("selecta/selecta-2.2.4.min.js"),
                          QStringLiteral("selecta/selecta-2.2.4.js"),
                          QStringLiteral("mirror/selecta.min.js"),
                          QStringLiteral("mirror/selecta.js"),
                          QStringLiteral("mirror/selecta-mobile.js"),
                          QStringLiteral("mirror/selecta-ui.js"),
                          QStringLiteral("panora/vue-2.6.14.js"),
                          QStringLiteral("facetor/angular-1.8.2.min.js"),
                          QStringLiteral("facetor/angular-1.9.0.min.js"),
                          QStringLiteral("cometel/InstallMeteor-1.10.exe")};

// The plugin column of the data tables is matched here by exact spelling. A name that matches none
// of the five tests yields the Cometel downloader instead of a failure, so a new plug-in needs its
// own branch before its rows mean anything.
std::unique_ptr<CJsLibraryDownloader> Make(const QString &plugin)
{
    if (plugin == QLatin1String("Selecta"))
        return std::make_unique<TE::Selecta::CJQLibraryDownloader>();
    if (plugin == QLatin1String("Panora"))
        return std::make_unique<TE::Panora::CVJSLibraryDownloader>();
    if (plugin == QLatin1String("Facetor"))
        return std::make_unique<TE::Facetor::CAJSLibraryDownloader>();
    if (plugin == QLatin1String("Kinetra"))
        return std::make_unique<TE::Kinetra::CRJSLibraryDownloader>();
    if (plugin == QLatin1String("Spinal"))
        return std::make_unique<TE::Spinal::CBJSLibraryDownloader>();
    return std::make_unique<TE::Cometel::CMJSLibraryDownloader>();
}

} // namespace

// QtTest calls the private slots: initTestCase() once, then init(), one row and cleanup() for each
// row of a test. A test arranges the list (served, copied or absent), sets fields of m_frame to
// say what the user does in the dialog, calls Run(), and then compares the messages, the requests
// and the folder. Most checks are exact string lists, so a change of wording, order or file name
// in a downloader shows up here.
class tst_JsDownloader : public QObject
{
    Q_OBJECT

private slots:
    // These three names are fixed by QtTest: initTestCase() prepares what lasts for the whole run,
    // while init() and cleanup() go round every single data row, so rows do not depend on one
    // another.
    void initTestCase();
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the table for the slot of the same name without the
    // ending. Renaming one of the pair without the other leaves the test without its rows.
    void commands_data();
    void commands();
    void page_data();
    void page();
    void onFinish_data();
    void onFinish();
    void emptyFolderKeepsTheWizardOpen_data();
    void emptyFolderKeepsTheWizardOpen();
    void selectaFiles_data();
    void selectaFiles();
    void fromTheCopy_data();
    void fromTheCopy();
    void listChangedWhileOpen_data();
    void listChangedWhileOpen();
    void noList_data();
    void noList();
    void refused_data();
    void refused();
    void oneSelectaFileFails();
    void cometelInstallerIsNeverStarted();
    void folders_data();
    void folders();

private:
    // The list of the server: the link entries below the frameworks folder, the backups
    // (Panora's and Cometel's whole addresses on the mirror); extra attributes per
    // element and elements left out by name.
    QByteArray List(const QMap<QString, QString> &replace = {}) const;
    // Returns void because QVERIFY leaves by a plain return when it fails. That ends this helper
    // only, so a failure here does not by itself stop the test that called it.
    void ServeList(const QByteArray &list) { QVERIFY(m_server.ServeList(list)); }
    // Puts the list where a downloader looks when the server gives it none: framework.xml in the
    // user data folder. It is also the file that a successful run overwrites, as selectaFiles()
    // checks.
    void WriteCopy(const QByteArray &list)
    {
        QVERIFY(WriteFile(m_server.UserData() + QStringLiteral("framework.xml"), list));
    }
    bool OpenProject(const QString &folder) { return m_bed.OpenProject(folder); }
    // The plug-in's command run as the menu runs it.
    void Run(const QString &plugin);
    // The folder the frame types into the dialog unless a test sets m_frame.folder to another or
    // turns m_frame.typeFolder off.
    QString Target() const { return m_bed.Target(); }
    // The names are relative to the frameworks folder and in the order asked for. The request for
    // the list itself is not among them, which is why a run that only opens the page expects an
    // empty result.
    QStringList FileRequests() { return m_bed.FileRequests(); }
    // Paths on the second server, with their leading slash, as in "/panora/vue.js". Only addresses
    // written out in full in the list lead there.
    QStringList MirrorRequests() const { return m_bed.MirrorRequests(); }
    // Every entry of the folder (hidden ones too), "name=<served file>" where the bytes
    // are a served file's, else "name=?".
    QStringList Saved(const QString &folder) const;

    // Declared before the four references below, which are bound to its members in declaration
    // order. The tests change fields of m_frame and never put them back, so they count on Begin()
    // and End() to give the next row a fresh frame and an empty message list.
    CDownloadTestBed m_bed;
    CReleaseServer &m_server = m_bed.server;
    TestHttps::CHttpsServer &m_mirror = m_bed.mirror;
    CDownloadFrame &m_frame = m_bed.frame;
    QStringList &m_messages = m_bed.messages;
};

// Starts both servers once for all tests. The files on the mirror are the same for every row and
// are served here, while those of the main server are served again in init().
void tst_JsDownloader::initTestCase()
{
    QString error;
    QVERIFY2(m_bed.Start(&error), qPrintable(error));
    // The "mirror:" in front of the name goes into the content too, so the bytes differ from those
    // of every file on the main server and Saved() can tell where a file came from.
    for (const QString &name :
         {QStringLiteral("panora/vue.js"), QStringLiteral("cometel/InstallMeteor.exe")})
        QVERIFY(m_mirror.Serve(QLatin1Char('/') + name, Body(QStringLiteral("mirror:") + name)));
}

// Serves the library files but no list. A test that calls neither ServeList() nor WriteCopy()
// therefore runs with no list at all, which noList() depends on.
void tst_JsDownloader::init()
{
    QVERIFY(m_bed.Begin());
    QVERIFY(m_bed.ServeFiles(kServed));
}

// QtTest calls this after a failed row as well, so the bed is closed whatever happened in between.
void tst_JsDownloader::cleanup()
{
    m_bed.End();
}

// Two calls with the same argument give the same bytes, because QMap walks its keys in sorted
// order. selectaFiles() and fromTheCopy() rely on that when they compare the local copy with a new
// List().
QByteArray tst_JsDownloader::List(const QMap<QString, QString> &replace) const
{
    // The mirror's address is known only once the server runs, so the two full backup addresses
    // are put together at each call. It ends in a slash, and "%1panora/vue.js" needs no other.
    const QString mirror = m_mirror.Url(QStringLiteral("/"));
    // Each key is an element name and each value the raw text of its attributes. Values go into
    // the XML as they are, so a caller has to escape specials itself, as the "specials" rows of
    // page_data() do.
    QMap<QString, QString> elements{
        {QStringLiteral("selecta3"),
         QStringLiteral("ver=\"3.7.1\" link=\"selecta/selecta-3.7.1.min.js\" "
                        "developlink=\"selecta/selecta-3.7.1.js\" "
                        "mobilelink=\"selecta/selecta-mobile-1.4.5.js\" "
                        "uilink=\"selecta/selecta-ui-1.12.1.js\" "
                        "bkurl=\"mirror/selecta.min.js\" bkdevurl=\"mirror/selecta.js\" "
                        "bkmoburl=\"mirror/selecta-mobile.js\" bkuiurl=\"mirror/selecta-ui.js\"")},
        {QStringLiteral("selecta2"),
         QStringLiteral(
             "link=\"selecta/selecta-2.2.4.min.js\" developlink=\"selecta/selecta-2.2.4.js\"")},
        {QStringLiteral("panora"),
         QStringLiteral("ver=\"2.6.14\" link=\"panora/vue-2.6.14.js\" bkurl=\"%1panora/vue.js\"")
             .arg(mirror)},
        {QStringLiteral("facetor"),
         // Beyond ASCII, so that the local copy shows it is UTF-8.
         QString::fromUtf8("ver=\"1.8.2\" link=\"facetor/angular-1.8.2.min.js\" "
                           "note=\"Fa\xc3\xa7"
                           "ade \xe2\x98\x83\"")},
        {QStringLiteral("cometel"),
         QStringLiteral("ver=\"1.10\" winlink=\"cometel/InstallMeteor-1.10.exe\" "
                        "bkwinurl=\"%1cometel/InstallMeteor.exe\"")
             .arg(mirror)},
        {QStringLiteral("react"),
         QStringLiteral("ver=\"18.3.1\" link=\"react/react.production.min.js\" "
                        "devlink=\"react/react.development.js\"")},
        {QStringLiteral("spinal"),
         QStringLiteral("ver=\"1.6.0\" link=\"spinal/backbone-1.6.0-min.js\"")},
    };
    // A replacement takes the place of the whole attribute text and is not merged with it.
    // Replacing "panora" by link="panora/gone.js" gives an element with no ver and no bkurl; the
    // other elements keep their defaults.
    for (auto it = replace.begin(); it != replace.end(); ++it)
        elements[it.key()] = it.value();
    QString list = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n");
    // Writes one line per element, for example <spinal ver="1.6.0"
    // link="spinal/backbone-1.6.0-min.js"/>. The value "-" is the mark for leaving an element out.
    for (auto it = elements.begin(); it != elements.end(); ++it) {
        if (it.value() != QLatin1String("-"))
            list += QStringLiteral("  <%1 %2/>\n").arg(it.key(), it.value());
    }
    return (list + QStringLiteral("</root>\n")).toUtf8();
}

// Makes a new downloader each time, so no folder, box or list is carried from one run to the next
// within the object. Anything in m_frame has to be set before the call, since the dialog has
// opened and closed by the time it returns.
void tst_JsDownloader::Run(const QString &plugin)
{
    std::unique_ptr<CJsLibraryDownloader> downloader = Make(plugin);
    downloader->Init(App());
    m_bed.Run(*downloader);
}

QStringList tst_JsDownloader::Saved(const QString &folder) const
{
    // Files are recognised by content and not by name. A file under the right name with wrong, cut
    // or mixed bytes matches nothing, the empty string is returned, and the entry shows up as
    // "name=?".
    return CDownloadTestBed::Saved(folder, [](const QByteArray &bytes) {
        for (const QString &name : kServed) {
            if (bytes == Body(name))
                return name;
        }
        // The mirror's two files are not in kServed, so they are looked up by the prefixed body
        // that initTestCase() gave them and reported with the same prefix, as in
        // "vue.js=mirror:panora/vue.js".
        for (const QString &name :
             {QStringLiteral("panora/vue.js"), QStringLiteral("cometel/InstallMeteor.exe")}) {
            if (bytes == Body(QStringLiteral("mirror:") + name))
                return QStringLiteral("mirror:") + name;
        }
        return QString();
    });
}

// --- the commands --------------------------------------------------------------------

void tst_JsDownloader::commands_data()
{
    // String literals can be streamed into QString columns because QtTest stores a const char
    // pointer as a QString.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("name");
    // The texts are not uniform: Selecta has "library" in lower case, Kinetra "Library", and the
    // other four "Framework". They are compared exactly, so the difference is kept on purpose by
    // the table.
    QTest::addColumn<QString>("text");
    QTest::newRow("Selecta") << "Selecta"
                             << "CJQDownloadCmd"
                             << "Download library";
    QTest::newRow("Panora") << "Panora"
                            << "CVJSDownloadCmd"
                            << "Download Framework";
    QTest::newRow("Facetor") << "Facetor"
                             << "CAJSDownloadCmd"
                             << "Download Framework";
    QTest::newRow("Cometel") << "Cometel"
                             << "CMJSDownloadCmd"
                             << "Download Framework";
    QTest::newRow("Kinetra") << "Kinetra"
                             << "CRJSDownloadCmd"
                             << "Download Library";
    QTest::newRow("Spinal") << "Spinal"
                            << "CBJSDownloadCmd"
                            << "Download Framework";
}

// Asks for the command directly, without Init() and without a wizard, so name, text and icon have
// to be available from a downloader that has only been constructed.
void tst_JsDownloader::commands()
{
    QFETCH(QString, plugin);
    QFETCH(QString, name);
    QFETCH(QString, text);
    std::unique_ptr<CJsLibraryDownloader> downloader = Make(plugin);
    TE::SDK::ICommand *command = downloader->MakeCommand();
    QCOMPARE(Q(command->GetName()), name);
    QCOMPARE(Q(command->GetText()), text);
    // No command brings an icon of its own; the empty string is the expected answer for all six.
    QCOMPARE(Q(command->GetIcon()), QString());
    // MakeCommand() hands its caller a reference, which is given back here.
    command->Release();
}

// --- the page ------------------------------------------------------------------------

void tst_JsDownloader::page_data()
{
    // The page column holds the complete XML a downloader builds, line breaks included, and is
    // compared as one string. The last two columns hold what the dialog then shows, so a row
    // covers both the text produced and how it is read.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("list");    // "served", "none", or attributes of its element
    QTest::addColumn<QString>("project"); // "none", "with js", "without js", or a folder name
    QTest::addColumn<QString>("page");    // "%1" stands for the project's folder
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("shown");

    const QString xml = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n");
    const QString selecta
        = xml
          + QStringLiteral(
              "<plugin name='Selecta'><title text='Download Selecta' "
              "image='Plugins/SelectaData/selecta_head.gif'></title>\n"
              "<page name='Location' tab='Location' desc='Enter location for Selecta library'>\n"
              "<line>\n<element type='label' value='Selecta version:'/>\n</line>\n"
              "<line>\n<element type='radiobutton' name='version' value='Selecta %1' "
              "checked='true'/>\n</line>\n"
              "<line>\n<element type='radiobutton' name='version' value='Selecta "
              "2.2.4'/>\n</line>\n"
              "<line>\n<element type='label' value='Framework directory:'/>\n</line>\n"
              "<line>\n<element type='edit' name='loaddir'/>\n<element type='browse' "
              "value='Browse'/>\n</line>\n"
              "<line>\n<element type='checkbox' name='min' value='Load minimal version' "
              "checked='true'/>\n</line>\n"
              "<line>\n<element type='checkbox' name='max' value='Load development "
              "version'/>\n</line>\n"
              "<line>\n<element type='checkbox' name='mobile' value='Load Selecta "
              "Mobile'/>\n</line>\n"
              "<line>\n<element type='checkbox' name='ui' value='Load Selecta UI'/>\n</line>\n"
              "</page>\n</plugin>");
    // Lists the controls as the frame reports them: the edit field first, then the radio buttons,
    // then the boxes, although the page has the radio buttons before the field. A star at the end
    // marks a control that is ticked when the page opens.
    const auto selectaShown = [](const QString &version) {
        return QStringList{QStringLiteral("edit loaddir="),
                           QStringLiteral("radio Selecta ") + version + QStringLiteral("*"),
                           QStringLiteral("radio Selecta 2.2.4"),
                           QStringLiteral("box min=Load minimal version*"),
                           QStringLiteral("box max=Load development version"),
                           QStringLiteral("box mobile=Load Selecta Mobile"),
                           QStringLiteral("box ui=Load Selecta UI")};
    };
    // Only the first radio button takes its version from the list; "Selecta 2.2.4" is fixed text
    // in the page. The open project with a js folder has no effect either, as the field still
    // starts empty.
    QTest::newRow("Selecta, version from the list")
        << "Selecta"
        << "served"
        << "with js" << selecta.arg(QStringLiteral("3.7.1")) << "Enter location for Selecta library"
        << selectaShown(QStringLiteral("3.7.1"));
    // With neither a list from the server nor a copy, the version reads "undefined". That differs
    // from the next row, where the list is there but its element has no ver attribute and the
    // version is empty.
    QTest::newRow("Selecta, no list")
        << "Selecta"
        << "none"
        << "none" << selecta.arg(QStringLiteral("undefined"))
        << "Enter location for Selecta library" << selectaShown(QStringLiteral("undefined"));
    QTest::newRow("Selecta, no ver")
        << "Selecta"
        << "link=\"a.js\""
        << "none" << selecta.arg(QString()) << "Enter location for Selecta library"
        << selectaShown(QString());

    // Builds the expected page for the plug-ins that have just a folder field. The field is passed
    // in as a whole because Panora, Cometel and Spinal write a value attribute, even an empty one,
    // while Facetor writes none.
    const auto one = [&xml](const QString &name,
                            const QString &image,
                            const QString &version,
                            const QString &edit) {
        // The four values go in by one call of arg(), which fills all places in a single pass. A
        // "%1/js" inside edit is therefore left alone and is still there for page() to fill with
        // the project's folder; four chained calls would replace it too early.
        return xml
               + QStringLiteral(
                     "<plugin name='%1'><title text='Download %1' "
                     "image='Plugins/%1Data/%2'></title>\n"
                     "<page name='Location' tab='Location' desc='Enter location for %1 framework. "
                     "Version: %3'>\n"
                     "<line>\n<element type='label' value='Framework directory:'/>\n</line>\n"
                     "<line>\n%4\n<element type='browse' value='Browse'/>\n</line>\n"
                     "</page>\n</plugin>")
                     .arg(name, image, version, edit);
    };
    // The inner "%1" may itself be given "%1" or "%1/js". valued.arg("%1/js") yields
    // value='%1/js', a place kept open until the project's folder is known.
    const QString valued = QStringLiteral("<element type='edit' name='loaddir' value='%1'/>");
    // A js folder inside the project is proposed as the target when it exists; the next row shows
    // the project's folder itself being proposed when it does not. In the page text "Version"
    // follows a space, while the description shown by the dialog has a line break there.
    QTest::newRow("Panora, project with js")
        << "Panora"
        << "served"
        << "with js" << one("Panora", "vjs_head.png", "2.6.14", valued.arg("%1/js"))
        << "Enter location for Panora framework.\nVersion: 2.6.14"
        << QStringList{"edit loaddir=%1/js"};
    QTest::newRow("Panora, project without js")
        << "Panora"
        << "served"
        << "without js" << one("Panora", "vjs_head.png", "2.6.14", valued.arg("%1"))
        << "Enter location for Panora framework.\nVersion: 2.6.14"
        << QStringList{"edit loaddir=%1"};
    // Without a project there is nothing to propose, yet the value attribute is still written and
    // left empty.
    QTest::newRow("Panora, no project, no list")
        << "Panora"
        << "none"
        << "none" << one("Panora", "vjs_head.png", "undefined", valued.arg(QString()))
        << "Enter location for Panora framework.\nVersion: undefined"
        << QStringList{"edit loaddir="};
    QTest::newRow("Cometel, project with js")
        << "Cometel"
        << "served"
        << "with js" << one("Cometel", "logo.png", "1.10", valued.arg("%1/js"))
        << "Enter location for Cometel framework.\nVersion: 1.10"
        << QStringList{"edit loaddir=%1/js"};
    // Facetor proposes no folder even though the project has a js folder, and its field has no
    // value attribute at all.
    QTest::newRow("Facetor, project: no value")
        << "Facetor"
        << "served"
        << "with js"
        << one("Facetor",
               "ajs_head.png",
               "1.8.2",
               QStringLiteral("<element type='edit' name='loaddir'/>"))
        << "Enter location for Facetor framework.\nVersion: 1.8.2" << QStringList{"edit loaddir="};
    QTest::newRow("Facetor, no ver")
        << "Facetor"
        << "link=\"a.js\""
        << "none"
        << one("Facetor",
               "ajs_head.png",
               "",
               QStringLiteral("<element type='edit' name='loaddir'/>"))
        << "Enter location for Facetor framework.\nVersion: " << QStringList{"edit loaddir="};
    // XML specials in what comes from the network and from the project: escaped in the
    // page, shown as they are.
    QTest::newRow("Panora, specials")
        << "Panora"
        << "ver=\"1&lt;2 &amp; &apos;x&apos;\""
        << "it's <&> here"
        << one("Panora", "vjs_head.png", "1&lt;2 &amp; &apos;x&apos;", valued.arg("%1"))
        << "Enter location for Panora framework.\nVersion: 1<2 & 'x'"
        << QStringList{"edit loaddir=%1"};
    // The list holds 3'&lt;&amp; between double quotes, which is read as 3'<&. The page puts
    // attributes in single quotes, so there the apostrophe has to be escaped as well, and the
    // radio button finally shows 3'<& again.
    QTest::newRow("Selecta, specials")
        << "Selecta"
        << "ver=\"3'&lt;&amp;\""
        << "none" << selecta.arg(QStringLiteral("3&apos;&lt;&amp;"))
        << "Enter location for Selecta library" << selectaShown(QStringLiteral("3'<&"));

    // The page names itself React and takes the picture from KinetraData, so the plug-in's name
    // and the name the user reads differ here. The element in the list is "react" too.
    const QString kinetra
        = xml
          + QStringLiteral("<plugin name='React'><title text='Download React' "
                           "image='Plugins/KinetraData/rjs_head.png'></title>\n"
                           "<page name='Location' tab='Location' desc='Enter location for "
                           "React library. Version: %1'>\n"
                           "<line>\n<element type='label' value='Framework "
                           "directory:'/>\n</line>\n"
                           "<line>\n<element type='edit' name='loaddir'/>\n<element "
                           "type='browse' value='Browse'/>\n</line>\n"
                           "<line>\n<element type='checkbox' name='min' value='Load minimal "
                           "version' checked='true'/>\n</line>\n"
                           "<line>\n<element type='checkbox' name='max' value='Load "
                           "development version'/>\n</line>\n"
                           "</page>\n</plugin>");
    const QStringList kinetraShown{QStringLiteral("edit loaddir="),
                                   QStringLiteral("box min=Load minimal version*"),
                                   QStringLiteral("box max=Load development version")};
    QTest::newRow("Kinetra, version from the list")
        << "Kinetra"
        << "served"
        << "none" << kinetra.arg(QStringLiteral("18.3.1"))
        << "Enter location for React library.\nVersion: 18.3.1" << kinetraShown;
    QTest::newRow("Kinetra, no list")
        << "Kinetra"
        << "none"
        << "none" << kinetra.arg(QStringLiteral("undefined"))
        << "Enter location for React library.\nVersion: undefined" << kinetraShown;
    QTest::newRow("Kinetra, no ver")
        << "Kinetra"
        << "link=\"a.js\""
        << "none" << kinetra.arg(QString())
        << "Enter location for React library.\nVersion: " << kinetraShown;
    // Its field starts empty, a project or not.
    QTest::newRow("Kinetra, project with js")
        << "Kinetra"
        << "served"
        << "with js" << kinetra.arg(QStringLiteral("18.3.1"))
        << "Enter location for React library.\nVersion: 18.3.1" << kinetraShown;
    // The version read from the list is 18'<&>. This row also covers the closing angle bracket,
    // which the page is expected to escape like the others.
    QTest::newRow("Kinetra, specials")
        << "Kinetra"
        << "ver=\"18'&lt;&amp;&gt;\""
        << "none" << kinetra.arg(QStringLiteral("18&apos;&lt;&amp;&gt;"))
        << "Enter location for React library.\nVersion: 18'<&>" << kinetraShown;
    // Spinal proposes a folder by the same rule as Panora: the js folder when there is one, else
    // the project's own folder, else an empty value.
    QTest::newRow("Spinal, project with js")
        << "Spinal"
        << "served"
        << "with js" << one("Spinal", "bjs_head.png", "1.6.0", valued.arg("%1/js"))
        << "Enter location for Spinal framework.\nVersion: 1.6.0"
        << QStringList{"edit loaddir=%1/js"};
    QTest::newRow("Spinal, project without js")
        << "Spinal"
        << "served"
        << "without js" << one("Spinal", "bjs_head.png", "1.6.0", valued.arg("%1"))
        << "Enter location for Spinal framework.\nVersion: 1.6.0" << QStringList{"edit loaddir=%1"};
    QTest::newRow("Spinal, no project, no list")
        << "Spinal"
        << "none"
        << "none" << one("Spinal", "bjs_head.png", "undefined", valued.arg(QString()))
        << "Enter location for Spinal framework.\nVersion: undefined"
        << QStringList{"edit loaddir="};
    QTest::newRow("Spinal, specials")
        << "Spinal"
        << "ver=\"1&amp;&lt;&apos;2&apos;\""
        << "it's <&> here"
        << one("Spinal", "bjs_head.png", "1&amp;&lt;&apos;2&apos;", valued.arg("%1"))
        << "Enter location for Spinal framework.\nVersion: 1&<'2'"
        << QStringList{"edit loaddir=%1"};
}

// Opens the wizard and leaves it without Finish. The list and the project have to be in place
// before Run(), because the version and the proposed folder are already part of the page when it
// is shown.
void tst_JsDownloader::page()
{
    QFETCH(QString, plugin);
    QFETCH(QString, list);
    QFETCH(QString, project);
    QFETCH(QString, page);
    QFETCH(QString, description);
    QFETCH(QStringList, shown);

    // "served" uses the default list, "none" leaves the server without one, and any other text
    // becomes the attributes of the plug-in's element.
    if (list == QLatin1String("served")) {
        ServeList(List());
    } else if (list != QLatin1String("none")) {
        // The element is mostly the plug-in's name in lower case. Selecta has two elements, of
        // which selecta3 supplies the version shown, and Kinetra reads "react".
        const QString element = plugin == QLatin1String("Selecta")   ? QStringLiteral("selecta3")
                                : plugin == QLatin1String("Kinetra") ? QStringLiteral("react")
                                                                     : plugin.toLower();
        ServeList(List({{element, list}}));
    }
    QString folder;
    if (project != QLatin1String("none")) {
        // "with js" and "without js" are marks and both use a folder called "site". Any other text
        // is itself the folder name, which is how "it's <&> here" comes to exist on disk.
        folder = m_server.Path(project == QLatin1String("with js")
                                       || project == QLatin1String("without js")
                                   ? QStringLiteral("site")
                                   : project);
        QVERIFY(OpenProject(folder));
        // The js folder is made after the project was opened, so the row also needs the downloader
        // to look at the disk when the wizard runs.
        if (project == QLatin1String("with js"))
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/js")));
    }
    m_frame.finish = false;
    Run(plugin);

    // The ampersand has to be replaced first, or the ones brought in by the other replacements
    // would be escaped again. "it's <&> here" becomes "it&apos;s &lt;&amp;&gt; here".
    QString escaped = folder;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"))
        .replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    // The folder is filled in only where the row left a place for it. Calling arg() on a text
    // without one makes Qt print a warning.
    QCOMPARE(m_frame.page, page.contains(QLatin1String("%1")) ? page.arg(escaped) : page);
    // An empty answer is the pass. Comparing it instead of testing a flag puts Lint's complaint
    // into the test output.
    QCOMPARE(WizardTest::Lint(m_frame.page), QString());
    QCOMPARE(m_frame.description, description);
    // The dialog shows the folder unescaped, so the plain name is used here and not the escaped
    // one from above.
    for (QString &line : shown)
        line.replace(QStringLiteral("%1"), folder);
    QCOMPARE(m_frame.shown, shown);
    QCOMPARE(m_messages, QStringList());
    // Showing the page may fetch the list but none of the library files.
    QCOMPARE(FileRequests(), QStringList());
}

// --- Finish --------------------------------------------------------------------------

void tst_JsDownloader::onFinish_data()
{
    // The answer column is the text OnFinish() returns: empty when the input is accepted,
    // otherwise the reason. The boxes are joined by "+" in the fixed order min, max, mobile, ui,
    // and the version is 2 or 3.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("controls"); // "name=value|..."; "broken:" and an unreadable result
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<int>("version");

    // The refusal concerns the folder alone. The ticked box and the version are read all the same
    // and can be asked for afterwards.
    QTest::newRow("Selecta, empty folder")
        << "Selecta"
        << "loaddir=|min=Load minimal version|version=Selecta 3.7.1"
        << "You must define library directory\n"
        << ""
        << "min" << 3;
    // Plug-ins without a choice of version answer 3 in every row, whatever the result holds.
    QTest::newRow("Panora, empty folder") << "Panora"
                                          << "loaddir="
                                          << "You must define framework directory\n"
                                          << ""
                                          << "" << 3;
    QTest::newRow("Facetor, empty folder") << "Facetor"
                                           << "loaddir="
                                           << "You must define framework directory\n"
                                           << ""
                                           << "" << 3;
    // A result without the loaddir control is treated like one whose folder is empty.
    QTest::newRow("Cometel, no folder control") << "Cometel"
                                                << "other=x"
                                                << "You must define framework directory\n"
                                                << ""
                                                << "" << 3;
    // The version follows from the text of the chosen radio button: "Selecta 3.7.1" contains a 3
    // and gives 3, whereas "Selecta 2.2.4" in the next row contains none and gives 2.
    QTest::newRow("Selecta, min ui 3.7.1")
        << "Selecta"
        << "loaddir=/tmp/a|min=Load minimal version|ui=Load Selecta UI|version=Selecta 3.7.1"
        << ""
        << "/tmp/a"
        << "min+ui" << 3;
    // A box counts as ticked because its control is in the result; its value, here just "x" or
    // "y", does not matter. Controls with other names are passed over.
    QTest::newRow("Selecta, 2.2.4, max mobile")
        << "Selecta"
        << "loaddir=/tmp/a|max=x|mobile=y|version=Selecta 2.2.4|other=z"
        << ""
        << "/tmp/a"
        << "max+mobile" << 2;
    // "undefined" holds no 3.
    QTest::newRow("Selecta, undefined") << "Selecta"
                                        << "loaddir=/tmp/a|version=Selecta undefined"
                                        << ""
                                        << "/tmp/a"
                                        << "" << 2;
    // A folder holding an apostrophe that the result does not escape: nothing of the run
    // before stands in for it.
    QTest::newRow("Selecta, unreadable")
        << "Selecta"
        << "broken:<root><page><control name='loaddir' value='it's'/></page></root>"
        << "You must define library directory\n"
        << ""
        << "" << 2;
    // The text breaks off in the middle of a tag. As with Selecta above, an unreadable result ends
    // in the message for an empty folder, not in one about the result.
    QTest::newRow("Panora, unreadable") << "Panora"
                                        << "broken:<root><page><control name='loaddir'"
                                        << "You must define framework directory\n"
                                        << ""
                                        << "" << 3;
    QTest::newRow("Kinetra, empty folder") << "Kinetra"
                                           << "loaddir=|min=Load minimal version"
                                           << "You must define library directory\n"
                                           << ""
                                           << "min" << 3;
    QTest::newRow("Kinetra, no folder control") << "Kinetra"
                                                << "max=x"
                                                << "You must define library directory\n"
                                                << ""
                                                << "max" << 3;
    QTest::newRow("Kinetra, both boxes") << "Kinetra"
                                         << "loaddir=/tmp/a|min=a|max=b|other=c"
                                         << ""
                                         << "/tmp/a"
                                         << "min+max" << 3;
    // Only what this page ticked counts.
    QTest::newRow("Kinetra, no box") << "Kinetra"
                                     << "loaddir=/tmp/a"
                                     << ""
                                     << "/tmp/a"
                                     << "" << 3;
    // Names compare whole and case-sensitively.
    QTest::newRow("Kinetra, names of other case") << "Kinetra"
                                                  << "LoadDir=/tmp/a|MIN=a|maxi=b"
                                                  << "You must define library directory\n"
                                                  << ""
                                                  << "" << 3;
    QTest::newRow("Spinal, empty folder") << "Spinal"
                                          << "loaddir="
                                          << "You must define framework directory\n"
                                          << ""
                                          << "" << 3;
    // Spinal's page has no boxes, so a "min" that turns up in the result is not reported as
    // ticked.
    QTest::newRow("Spinal, boxes it has not") << "Spinal"
                                              << "loaddir=/tmp/b|min=a"
                                              << ""
                                              << "/tmp/b"
                                              << "" << 3;
}

// Calls OnFinish() directly, with no dialog, so results can be tried that the dialog would not
// build. The same object gets two results in a row, because the second must replace the first
// completely.
void tst_JsDownloader::onFinish()
{
    QFETCH(QString, plugin);
    QFETCH(QString, controls);
    QFETCH(QString, answer);
    QFETCH(QString, folder);
    QFETCH(QString, boxes);
    QFETCH(int, version);

    std::unique_ptr<CJsLibraryDownloader> downloader = Make(plugin);
    downloader->Init(App());
    // A run before, whose values are not to survive.
    QCOMPARE(Q(downloader->OnFinish(WizardTest::ResultOf(
                 QStringLiteral("loaddir=/earlier|min=a|max=b|mobile=c|ui=d")))),
             QString());
    // "broken:" is seven characters long, and what follows is passed on untouched. Other rows go
    // through ResultOf(), which builds a readable result from the name=value pairs.
    const std::wstring result = controls.startsWith(QLatin1String("broken:"))
                                    ? W(controls.mid(7))
                                    : WizardTest::ResultOf(controls);
    QCOMPARE(Q(downloader->OnFinish(result)), answer);
    QCOMPARE(Q(downloader->GetFolder()), folder);
    QStringList on;
    // The order of this list decides the order in the joined text, so the boxes column has to
    // follow it: "min+ui" matches and "ui+min" would not.
    for (const char *box : {"min", "max", "mobile", "ui"}) {
        if (downloader->IsChecked(W(QLatin1String(box))))
            on << QLatin1String(box);
    }
    QCOMPARE(on.join(QLatin1Char('+')), boxes);
    QCOMPARE(downloader->GetVersion(), version);
    // OnFinish() only reads the page. The files are fetched at a later step of the run.
    QCOMPARE(FileRequests(), QStringList());
}

void tst_JsDownloader::emptyFolderKeepsTheWizardOpen_data()
{
    QTest::addColumn<QString>("plugin");
    // The text is the answer of OnFinish() from the table above with "Warning: " in front, the
    // form in which a refusal reaches the user.
    QTest::addColumn<QString>("message");
    QTest::newRow("Panora") << "Panora"
                            << "Warning: You must define framework directory\n";
    QTest::newRow("Kinetra") << "Kinetra"
                             << "Warning: You must define library directory\n";
    QTest::newRow("Spinal") << "Spinal"
                            << "Warning: You must define framework directory\n";
}

// Goes through the real dialog to show what a non-empty answer of OnFinish() brings about: the
// message appears, the wizard stays open, and nothing is requested.
void tst_JsDownloader::emptyFolderKeepsTheWizardOpen()
{
    QFETCH(QString, plugin);
    QFETCH(QString, message);
    ServeList(List());
    // Spinal's field starts with nothing either: no project is open.
    m_frame.typeFolder = false;
    Run(plugin);
    QVERIFY(m_frame.stayedOpen);
    QCOMPARE(m_messages, QStringList{message});
    QCOMPARE(FileRequests(), QStringList());
    // Refusing the input must also come before any folder is made.
    QVERIFY(!QFileInfo::exists(Target()));
}

// --- downloads -----------------------------------------------------------------------

void tst_JsDownloader::selectaFiles_data()
{
    // The requests are listed in the order min, max, mobile, ui, while the saved files are sorted
    // by name, so the two columns do not run in parallel. An empty version leaves the radio button
    // that the page ticks by itself, 3.7.1 here.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("saved");

    QTest::newRow("all four") << QStringList{"min", "max", "mobile", "ui"} << ""
                              << QStringList{"selecta/selecta-3.7.1.min.js",
                                             "selecta/selecta-3.7.1.js",
                                             "selecta/selecta-mobile-1.4.5.js",
                                             "selecta/selecta-ui-1.12.1.js"}
                              << QStringList{"selecta-mobile.js=selecta/selecta-mobile-1.4.5.js",
                                             "selecta-ui.js=selecta/selecta-ui-1.12.1.js",
                                             "selecta.dev.js=selecta/selecta-3.7.1.js",
                                             "selecta.min.js=selecta/selecta-3.7.1.min.js"};
    QTest::newRow("only ui") << QStringList{"ui"} << ""
                             << QStringList{"selecta/selecta-ui-1.12.1.js"}
                             << QStringList{"selecta-ui.js=selecta/selecta-ui-1.12.1.js"};
    // Choosing 2.2.4 changes only the minimal and the development file. Mobile and UI still come
    // from the selecta3 element, as selecta2 has no links for them. The names on disk are the same
    // for both versions.
    QTest::newRow("version 2, all four")
        << QStringList{"min", "max", "mobile", "ui"} << "Selecta 2.2.4"
        << QStringList{"selecta/selecta-2.2.4.min.js",
                       "selecta/selecta-2.2.4.js",
                       "selecta/selecta-mobile-1.4.5.js",
                       "selecta/selecta-ui-1.12.1.js"}
        << QStringList{"selecta-mobile.js=selecta/selecta-mobile-1.4.5.js",
                       "selecta-ui.js=selecta/selecta-ui-1.12.1.js",
                       "selecta.dev.js=selecta/selecta-2.2.4.js",
                       "selecta.min.js=selecta/selecta-2.2.4.min.js"};
    // Finishing with no box ticked is accepted without a message and simply does nothing.
    QTest::newRow("no box") << QStringList{} << "" << QStringList{} << QStringList{};
}

// Runs the whole way from the ticked boxes to the files on disk, with a fresh list on the server.
void tst_JsDownloader::selectaFiles()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, version);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, saved);

    ServeList(List());
    // Makes the frame set the boxes exactly as listed. Without it the page's own ticks would stay,
    // and Selecta's page opens with "min" ticked.
    m_frame.setBoxes = true;
    m_frame.boxes = boxes;
    m_frame.version = version;
    Run(QStringLiteral("Selecta"));
    QVERIFY(!m_frame.stayedOpen);
    QCOMPARE(m_messages, QStringList());
    // An exact comparison, so a file fetched twice or one that was not ticked fails the row as
    // surely as a missing one.
    QCOMPARE(FileRequests(), requests);
    QCOMPARE(Saved(Target()), saved);
    // No box: not even the folder.
    QCOMPARE(QFileInfo::exists(Target()), !boxes.isEmpty());
    // The fresh list became the local copy.
    if (!boxes.isEmpty())
        QCOMPARE(ReadFile(m_server.UserData() + QStringLiteral("framework.xml")), List());
}

void tst_JsDownloader::fromTheCopy_data()
{
    // Both request columns are needed here, because a backup may lie on the main server or on the
    // mirror, depending on how its address is written in the list.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("mirror");
    QTest::addColumn<QStringList>("saved");

    // Selecta's backup entries are relative, so "mirror/selecta.min.js" is asked for below the
    // frameworks folder of the main server. Despite its name it does not reach the mirror, whose
    // column stays empty.
    QTest::newRow("Selecta 3: backups after the folder")
        << "Selecta"
        << "" << QStringList{}
        << QStringList{"mirror/selecta.min.js",
                       "mirror/selecta.js",
                       "mirror/selecta-mobile.js",
                       "mirror/selecta-ui.js"}
        << QStringList{}
        << QStringList{"selecta-mobile.js=mirror/selecta-mobile.js",
                       "selecta-ui.js=mirror/selecta-ui.js",
                       "selecta.dev.js=mirror/selecta.js",
                       "selecta.min.js=mirror/selecta.min.js"};
    // The selecta2 element has no backup entries. All four boxes are ticked, and the expected
    // outcome is one message and no request at all, not even for Mobile and UI, whose backups are
    // in selecta3.
    QTest::newRow("Selecta 2: no backups")
        << "Selecta"
        << "Selecta 2.2.4"
        << QStringList{"Warning: Can not download library\r\nCan not get download link"}
        << QStringList{} << QStringList{} << QStringList{};
    // Panora's bkurl is a complete address and is used as it stands. The request arrives at the
    // mirror and none goes to the main server.
    QTest::newRow("Panora: the whole backup address")
        << "Panora"
        << "" << QStringList{} << QStringList{} << QStringList{"/panora/vue.js"}
        << QStringList{"vue.js=mirror:panora/vue.js"};
    QTest::newRow("Cometel: the whole backup address")
        << "Cometel"
        << "" << QStringList{} << QStringList{} << QStringList{"/cometel/InstallMeteor.exe"}
        << QStringList{"InstallMeteor.exe=mirror:cometel/InstallMeteor.exe"};
}

// When the list comes from the local copy, the backup entries are used in place of the normal
// links. The normal files are being served all the while, so a downloader that took the wrong
// attribute would succeed and be caught by the request lists.
void tst_JsDownloader::fromTheCopy()
{
    QFETCH(QString, plugin);
    QFETCH(QString, version);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, mirror);
    QFETCH(QStringList, saved);

    // The server has no list (404); the copy of an earlier run is at hand.
    WriteCopy(List());
    m_frame.setBoxes = true;
    // Set for every row, though only Selecta's page has these boxes.
    m_frame.boxes = QStringList{"min", "max", "mobile", "ui"};
    m_frame.version = version;
    Run(plugin);
    QCOMPARE(m_messages, messages);
    QCOMPARE(FileRequests(), requests);
    QCOMPARE(MirrorRequests(), mirror);
    QCOMPARE(Saved(Target()), saved);
    // Failing to get a list from the server must leave the copy untouched, since it is all the
    // next run would have.
    QCOMPARE(ReadFile(m_server.UserData() + QStringLiteral("framework.xml")), List());
}

// The two rows run through the same change and expect opposite outcomes, so they pin down which of
// the two lists each plug-in downloads from.
void tst_JsDownloader::listChangedWhileOpen_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("saved");

    // Facetor downloads from the list it got when the wizard opened; Panora asks again.
    QTest::newRow("Facetor") << "Facetor" << QStringList{"facetor/angular-1.8.2.min.js"}
                             << QStringList{"angular.min.js=facetor/angular-1.8.2.min.js"};
    QTest::newRow("Panora") << "Panora" << QStringList{"panora/vue-2.6.14.js"}
                            << QStringList{"vue.js=panora/vue-2.6.14.js"};
}

void tst_JsDownloader::listChangedWhileOpen()
{
    QFETCH(QString, plugin);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, saved);

    // When the wizard opens, Panora is at 2.6.13 and Facetor at its default, 1.8.2. The file
    // vue-2.6.13.js is not served, so a Panora download from this first list could not succeed.
    ServeList(List({{QStringLiteral("panora"),
                     QStringLiteral("ver=\"2.6.13\" link=\"panora/vue-2.6.13.js\"")}}));
    // Runs while the dialog is open. The second list is built from the defaults again, so it moves
    // Facetor to 1.9.0 and at the same time Panora to 2.6.14. Facetor fetching 1.8.2 shows the old
    // list in use, and Panora fetching 2.6.14 the new one.
    m_frame.whileOpen = [this] {
        ServeList(List({{QStringLiteral("facetor"),
                         QStringLiteral("ver=\"1.9.0\" link=\"facetor/angular-1.9.0.min.js\"")}}));
    };
    Run(plugin);
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(FileRequests(), requests);
    QCOMPARE(Saved(Target()), saved);
}

void tst_JsDownloader::noList_data()
{
    // The messages differ in more than one word: Selecta's has a carriage return and line feed,
    // the others a line feed followed by a space. They are compared character by character.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("message");
    QTest::newRow("Selecta") << "Selecta"
                             << "Warning: Can not download library\r\nCan not get download link";
    QTest::newRow("Panora") << "Panora"
                            << "Warning: Can not download framework\n Can not get download link";
    QTest::newRow("Facetor") << "Facetor"
                             << "Warning: Can not download framework\n Can not get download link";
    QTest::newRow("Cometel") << "Cometel"
                             << "Warning: Can not download framework\n Can not get download link";
}

// Neither a served list nor a copy exists. The wizard still opens and can be finished; the missing
// link is reported only when the download is due.
void tst_JsDownloader::noList()
{
    QFETCH(QString, plugin);
    QFETCH(QString, message);
    Run(plugin);
    QCOMPARE(m_messages, QStringList{message});
    QCOMPARE(FileRequests(), QStringList());
    QCOMPARE(MirrorRequests(), QStringList());
    QCOMPARE(Saved(Target()), QStringList());
}

void tst_JsDownloader::refused_data()
{
    // Each row describes one way for a download to fail. The route column changes how the server
    // behaves, and the entry column what the list says.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("list");  // "fresh" with the element's attributes, "copy" likewise
    QTest::addColumn<QString>("entry"); // the element's attributes
    QTest::addColumn<QString>("route"); // "404", "http", "stall" for the file's path
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("requests");

    // Two messages are kept apart. This one means that an address was found but the file could not
    // be had; the one with "Can not get download link" means that there was no usable address, and
    // then nothing is requested.
    const QString failed = QStringLiteral("Warning: Can not download framework");
    const QString noLink
        = QStringLiteral("Warning: Can not download framework\n Can not get download link");
    QTest::newRow("404") << "Panora"
                         << "fresh"
                         << "link=\"panora/gone.js\""
                         << "" << failed << QStringList{"panora/gone.js"};
    // The first request is made over HTTPS and answered with a redirect to a plain http address,
    // which must not be followed.
    QTest::newRow("redirect to http") << "Panora"
                                      << "fresh"
                                      << "link=\"panora/vue-2.6.14.js\""
                                      << "http" << failed << QStringList{"panora/vue-2.6.14.js"};
    // The file arrives in full but does not match the sha256 attribute of its element. It is
    // checked after the request and before the old file is replaced.
    QTest::newRow("wrong sha256") << "Panora"
                                  << "fresh"
                                  << "link=\"panora/vue-2.6.14.js\" sha256=\""
                                         + QString(64, QLatin1Char('0')) + "\""
                                  << "" << failed << QStringList{"panora/vue-2.6.14.js"};
    // The connection is accepted and then goes quiet, so only a time limit can end the run. The
    // test measures that as well.
    QTest::newRow("a server that stops sending")
        << "Panora"
        << "fresh"
        << "link=\"panora/vue-2.6.14.js\""
        << "stall" << failed << QStringList{"panora/vue-2.6.14.js"};
    // A missing link is read as an empty one, and the address is then the frameworks folder
    // itself. The request shows up as an empty name, and the message is the one for a failed
    // download.
    QTest::newRow("no link attribute: the folder alone") << "Facetor"
                                                         << "fresh"
                                                         << "ver=\"1\""
                                                         << "" << failed << QStringList{""};
    // A backup address over plain http counts as no link, hence the other message and the empty
    // request list.
    QTest::newRow("http backup") << "Panora"
                                 << "copy"
                                 << "bkurl=\"" + QStringLiteral("http://127.0.0.1:9/vue.js") + "\""
                                 << "" << noLink << QStringList{};
    // Only the local copy at hand because the server set is plain http (and dead): its
    // http backup is still refused.
    QTest::newRow("http backup, http server") << "Panora"
                                              << "copy"
                                              << "bkurl=\"http://127.0.0.1:9/vue.js\""
                                              << "http server" << noLink << QStringList{};
    // The same holds for an address that is not a network address at all, here in the Windows
    // entry of Cometel.
    QTest::newRow("file backup") << "Cometel"
                                 << "copy"
                                 << "bkwinurl=\"file:///etc/passwd\""
                                 << "" << noLink << QStringList{};
    // The list is delivered but cannot be parsed, and there is no copy to fall back on, so the
    // result is the same as having no list.
    QTest::newRow("list that is no XML") << "Panora"
                                         << "broken"
                                         << ""
                                         << "" << noLink << QStringList{};
}

// Places an older file in the target folder first, then lets the download fail, and expects one
// message and the folder as it was.
void tst_JsDownloader::refused()
{
    QFETCH(QString, plugin);
    QFETCH(QString, list);
    QFETCH(QString, entry);
    QFETCH(QString, route);
    QFETCH(QString, message);
    QFETCH(QStringList, requests);

    // The broken text leaves the panora element open and lacks the last bracket. In the other rows
    // the plug-in's name in lower case is the element to replace, which holds for the three
    // plug-ins used in this table.
    const QByteArray text = list == QLatin1String("broken")
                                ? QByteArray("<root><panora link='panora/vue-2.6.14.js'></root")
                                : List({{plugin.toLower(), entry}});
    // "fresh" and "broken" are both served; only "copy" is written to the user data folder,
    // leaving the server without a list.
    if (list == QLatin1String("copy"))
        WriteCopy(text);
    else
        ServeList(text);
    // The special routes all act on this one file, so they make sense only for rows whose link is
    // panora/vue-2.6.14.js.
    const QString path = m_server.P(kFolder + QStringLiteral("panora/vue-2.6.14.js"));
    if (route == QLatin1String("http"))
        QVERIFY(m_server.Https().Redirect(path, QStringLiteral("http://127.0.0.1:9/vue.js")));
    else if (route == QLatin1String("stall"))
        QVERIFY(m_server.Https().Stall(path, true));
    else if (route == QLatin1String("http server"))
        m_server.Registry()->SetValue(L"Network", L"DownloadServer", L"http://127.0.0.1:9/");
    // What the folder held stays as it was.
    QVERIFY(QDir().mkpath(Target()));
    // The name under which each plug-in saves its file, which is not the name in the link. The
    // older file has to bear exactly this name, or a download would not touch it.
    const QString name = plugin == QLatin1String("Panora")    ? QStringLiteral("vue.js")
                         : plugin == QLatin1String("Facetor") ? QStringLiteral("angular.min.js")
                                                              : QStringLiteral("InstallMeteor.exe");
    // The older file is given the content of a served file so that Saved() can name it instead of
    // answering "?".
    QVERIFY(WriteFile(Target() + QLatin1Char('/') + name,
                      Body(QStringLiteral("panora/vue-2.6.14.js"))));

    QElapsedTimer timer;
    timer.start();
    Run(plugin);
    QCOMPARE(m_messages, QStringList{message});
    QCOMPARE(FileRequests(), requests);
    QCOMPARE(MirrorRequests(), QStringList());
    // A single entry is expected, and hidden files are counted too, so a partial or temporary file
    // left by the failed download would fail the row.
    QCOMPARE(Saved(Target()), QStringList{name + QStringLiteral("=panora/vue-2.6.14.js")});
    // At least 1.5 seconds must have passed, which shows that the run waited for the silent server
    // and did not fail at once for some other reason.
    if (route == QLatin1String("stall"))
        QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
}

// The third of four files is missing on the server. The fourth must still be fetched and the three
// good ones kept, so one failure does not end the run or undo what was saved.
void tst_JsDownloader::oneSelectaFileFails()
{
    ServeList(
        List({{QStringLiteral("selecta3"),
               QStringLiteral(
                   "ver=\"3.7.1\" link=\"selecta/selecta-3.7.1.min.js\" "
                   "developlink=\"selecta/selecta-3.7.1.js\" "
                   "mobilelink=\"selecta/gone.js\" uilink=\"selecta/selecta-ui-1.12.1.js\"")}}));
    m_frame.setBoxes = true;
    m_frame.boxes = QStringList{"min", "max", "mobile", "ui"};
    Run(QStringLiteral("Selecta"));
    // The message gives the name the file would have had on disk, selecta-mobile.js, and not
    // gone.js from the link.
    QCOMPARE(m_messages, QStringList{"Warning: Can not download library\nselecta-mobile.js"});
    QCOMPARE(FileRequests(),
             (QStringList{"selecta/selecta-3.7.1.min.js",
                          "selecta/selecta-3.7.1.js",
                          "selecta/gone.js",
                          "selecta/selecta-ui-1.12.1.js"}));
    QCOMPARE(Saved(Target()),
             (QStringList{"selecta-ui.js=selecta/selecta-ui-1.12.1.js",
                          "selecta.dev.js=selecta/selecta-3.7.1.js",
                          "selecta.min.js=selecta/selecta-3.7.1.min.js"}));
}

void tst_JsDownloader::cometelInstallerIsNeverStarted()
{
    // An installer that would leave a mark if anything ran it.
    const QString mark = m_server.Path(QStringLiteral("ran"));
    const QByteArray installer = "#!/bin/sh\ntouch '" + mark.toUtf8() + "'\n";
    // Served in addition to the files of init(), under a name that differs from the one it is
    // saved under.
    QVERIFY(m_server.Https().Serve(m_server.P(kFolder + QStringLiteral("cometel/setup.exe")),
                                   installer));
    // The digest is worked out from the bytes being served, so the check passes. It is the
    // counterpart to the "wrong sha256" row of refused().
    ServeList(List(
        {{QStringLiteral("cometel"),
          QStringLiteral("ver=\"1.10\" winlink=\"cometel/setup.exe\" sha256=\"%1\"")
              .arg(QString::fromLatin1(
                  QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex()))}}));
    Run(QStringLiteral("Cometel"));
    QCOMPARE(m_messages, QStringList());
    const QString saved = Target() + QStringLiteral("/InstallMeteor.exe");
    QCOMPARE(ReadFile(saved), installer);
    // Masks out the four execute flags and expects none of them, so the saved file cannot be
    // started directly on a system that goes by these flags.
    QCOMPARE(QFileInfo(saved).permissions()
                 & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser),
             QFileDevice::Permissions());
    // A started process would need a moment to leave its mark; looking at once could miss it.
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(mark));
    QCOMPARE(QDir(Target()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"InstallMeteor.exe"});
}

// Only Panora is run here, with folders that cannot be used and with one whose name is awkward.
void tst_JsDownloader::folders_data()
{
    QTest::addColumn<QString>("folder"); // "~" stands for the run's folder
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("saved");

    // Nothing can be created below /proc, not even by root. The folder is made before the file is
    // asked for, so no request is expected.
    QTest::newRow("cannot be made")
        << "/proc/x" << QStringList{"Warning: Can not create folder /proc/x"} << QStringList{}
        << QStringList{};
    // /proc exists, so making the folder succeeds and the failure comes when the file is to be
    // written. The request list is empty here too: the downloader finds this out before it asks
    // the server.
    QTest::newRow("cannot be written")
        << "/proc" << QStringList{"Warning: Can not download framework"} << QStringList{}
        << QStringList{};
    // Typed into the dialog: the result it builds keeps the name as it is.
    QTest::newRow("XML specials, parents made")
        << "~/it's & <x>/deep" << QStringList{} << QStringList{"panora/vue-2.6.14.js"}
        << QStringList{"vue.js=panora/vue-2.6.14.js"};
}

void tst_JsDownloader::folders()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, saved);

    ServeList(List());
    // The rows under /proc contain no "~" and pass through unchanged.
    folder.replace(QLatin1Char('~'), m_server.Path(QString()));
    m_frame.folder = folder;
    Run(QStringLiteral("Panora"));
    // The wizard closes in all rows. An unusable folder is noticed only after Finish was accepted,
    // unlike an empty one, which keeps the dialog open.
    QVERIFY(!m_frame.stayedOpen);
    QCOMPARE(m_messages, messages);
    QCOMPARE(FileRequests(), requests);
    // The rows that expect nothing are not compared, as /proc has entries of its own and would
    // never look empty.
    if (!saved.isEmpty())
        QCOMPARE(Saved(folder), saved);
}

// Written out in place of QTEST_MAIN because the tests need CCreatorTestApp. It is created before
// the test object and so destroyed after it, which keeps it alive for as long as the bed inside
// the test exists.
int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_JsDownloader test;
    // Does what QTEST_MAIN would otherwise do: it records the source directory for QFINDTESTDATA.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jsdownloader.moc"
