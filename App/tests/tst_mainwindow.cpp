// The main window: its title, dropped files, its geometry across restarts, full screen,
// and the message box whose text may carry links.

#include "App/MainFrame/DocTabCloseButton.h"
#include "App/MainFrame/DocumentsTabBarBtns.h"
#include "App/MainFrame/DocumentsTabWidget.h"
#include "App/MainFrame/MainFrameCommands.h"
#include "App/MainFrame/MainFrm.h"
#include "App/tests/ProbeRun.h"

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>
#include <QtTest>

namespace {

// Builds the step that asks the program for the state of its main window. The fields ask for a
// change first (resize, move, key, hideToolbar, maximize), and the tests expect the answer to
// describe the window after that change.
QJsonObject window(const QJsonObject &fields = {})
{
    return step(QStringLiteral("window"), fields);
}

QJsonObject fullScreenCommand()
{
    return menuCommand(QStringLiteral("View"), QStringLiteral("Full Screen"), true);
}

// Reads the "window" object that the result at this index carries. The index is the position of
// the step in the list given to runSteps, so adding a step in the middle of a list shifts the
// later indices. A missing object reads as an empty one, whose fields come back as 0, false or an
// empty string.
QJsonObject windowOf(const SRun &run, int index)
{
    return resultAt(run, index).value(QStringLiteral("window")).toObject();
}

// Takes the open documents from the state that came back with a step, so a test can look at them
// after a drop or a command without a further query.
QJsonArray documentsOf(const SRun &run, int index)
{
    return stateAt(run, index).value(QStringLiteral("documents")).toArray();
}

// Sorted, so that two results can be compared as sets: the order in which the window lists its
// bars does not count.
QStringList toolbarsOf(const QJsonObject &window)
{
    return sorted(strings(window.value(QStringLiteral("toolbars"))));
}

// The text as a reader sees it, with each link as [text -> target].
QString rendered(const QString &richText)
{
    // Qt's own rich-text parser reads the HTML, so the tests compare what a label would display
    // and not how the markup was written. Entities are resolved and white space is collapsed on
    // the way.
    QTextDocument document;
    document.setHtml(richText);
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Paragraphs are joined with the same "|" that stands for a line break inside a block, so
        // an expected string does not depend on which of the two the markup uses.
        if (block != document.begin())
            out += QLatin1Char('|');
        // A fragment is a run of characters with one format, so a link comes out apart from the
        // words around it: "see ", then the address with its target, then " now".
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString href = fragment.charFormat().anchorHref();
            // Line breaks inside a block come back as U+2028.
            const QString text = fragment.text().replace(QChar(0x2028), QLatin1Char('|'));
            // The two-argument form of arg() fills both places in one pass, so a "%1" or "%2"
            // inside the link text would not be replaced again.
            out += href.isEmpty() ? text : QStringLiteral("[%1 -> %2]").arg(text, href);
        }
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once per row. The first
// tests call the classes directly; those that use AppSandbox send a list of steps to the program
// and inspect the answers.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void hyperLinkText_data();
    void hyperLinkText();
    void hyperLinkBox();
    void composeTitle_data();
    void composeTitle();

    void titleFollowsActiveDocument();
    void droppedFilesOpen();
    void geometrySurvivesRestart();
    void damagedGeometryReadsAsEmpty();
    void fullScreenToggles();
    void moveAndCloneToOtherView();
    void statusBarNamesEncodingAndLineBreak();
    void tabRowGoesWithItsCloseButtons();

private:
    // Shared by the test functions of this class and deleted with the object. Tests keep apart by
    // using sub-folders of their own, such as "title", "drop", "views" and "status".
    QTemporaryDir m_dir;
    // Only composes the name; nothing is created on disk. For "title/a.txt" it gives the temporary
    // folder, a slash and that text.
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
};

void tst_MainWindow::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not write their files
    // without the folder.
    QVERIFY(m_dir.isValid());
}

// ---- The hyperlink message box

void tst_MainWindow::hyperLinkText_data()
{
    // "text" is the message as a caller passes it; "shown" is in the notation of rendered(), with
    // [text -> target] for a link and "|" for a line break.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("address between words")
        << "see http://a.example/p now" << "see [http://a.example/p -> http://a.example/p] now";
    QTest::newRow("address ends the text") << "go to http://a.example" << "go to [http://a.example -> http://a.example]";
    QTest::newRow("line feed ends the address")
        << "http://a.example\nnext" << "[http://a.example -> http://a.example]|next";
    // The tab ends the address and reads as one space once the text is rendered.
    QTest::newRow("tab ends the address") << "http://a.example\tx" << "[http://a.example -> http://a.example] x";
    QTest::newRow("two addresses")
        << "http://a.example and http://b.example"
        << "[http://a.example -> http://a.example] and [http://b.example -> http://b.example]";
    QTest::newRow("other schemes stay text") << "https://a.example ftp://b.example" << "https://a.example ftp://b.example";
    // The decision: plain text is shown literally.
    QTest::newRow("markup in plain text shows literally") << "<b>bold</b> & co" << "<b>bold</b> & co";
    // The address ends up both in the href attribute and in the visible text. A quote left
    // unescaped in the attribute would cut the target off at ?q=, and the row would show the
    // shorter target.
    QTest::newRow("quote and ampersand in an address")
        << "http://a.example/?q=\"x\"&y=1" << "[http://a.example/?q=\"x\"&y=1 -> http://a.example/?q=\"x\"&y=1]";
    // Once the text holds a link of its own it is taken as markup: its tags stay in force and the
    // bare address after it is not turned into a link. The line feed still becomes a line break.
    QTest::newRow("markup with a link is kept")
        << "Read <a href=\"http://a.example\">this</a>\nhttp://b.example"
        << "Read [this -> http://a.example]|http://b.example";
}

void tst_MainWindow::hyperLinkText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // PrepareText is called without a box, so the conversion is tested apart from the dialog.
    QCOMPARE(rendered(CHyperLinkMessageBox::PrepareText(text)), shown);
}

void tst_MainWindow::hyperLinkBox()
{
    // The text has markup but no link, so by the rule of the table above <i> must appear literally
    // while the address becomes a link.
    CHyperLinkMessageBox box(nullptr, L"<i>New</i> version at http://a.example/get", QDialogButtonBox::Ok, L"Update");
    QCOMPARE(box.windowTitle(), QStringLiteral("Update"));
    QVERIFY(box.isModal());
    QCOMPARE(box.size(), QSize(250, 150));
    QLabel *label = box.GetLabel();
    // The format is fixed as rich text. Left to Qt's automatic choice, the label would decide from
    // the content whether to interpret the markup.
    QCOMPARE(label->textFormat(), Qt::RichText);
    QVERIFY(label->openExternalLinks());
    QVERIFY(label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
    QCOMPARE(rendered(label->text()), QStringLiteral("<i>New</i> version at [http://a.example/get -> http://a.example/get]"));
    auto *buttons = box.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QVERIFY(buttons->button(QDialogButtonBox::Ok));
    // A button that was not asked for must not be there: the constructor's button set is taken as
    // it is.
    QVERIFY(!buttons->button(QDialogButtonBox::Cancel));
    // The click is handled at once, without exec() and its event loop, so the result can be read
    // on the next line.
    buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));

    // A second box with an empty title and two buttons covers the Cancel path, which must end in
    // Rejected.
    CHyperLinkMessageBox untitled(nullptr, L"x", QDialogButtonBox::Ok | QDialogButtonBox::Cancel, L"");
    untitled.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(untitled.result(), int(QDialog::Rejected));
}

// ---- The title rule

void tst_MainWindow::composeTitle_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("title");
    // The path has 3 + 190 + 10 = 203 characters, well above the length at which a title is cut.
    const QString longPath = QStringLiteral("/w/") + QString(190, QLatin1Char('d')) + QStringLiteral("/index.php");
    QTest::newRow("nothing") << "" << "" << "" << "";
    // Without a project the document's path is the whole title; without a document the project's
    // name is. Both appear together when the document lies in the project's folder.
    QTest::newRow("document only") << "" << "" << "/w/a.php" << "/w/a.php";
    QTest::newRow("project only") << "Site" << "/w" << "" << "Site";
    QTest::newRow("document in the project") << "Site" << "/w/site" << "/w/site/a.php" << "Site - /w/site/a.php";
    QTest::newRow("project folder with a separator at the end")
        << "Site" << "/w/site/" << "/w/site/a.php" << "Site - /w/site/a.php";
    QTest::newRow("document outside the project") << "Site" << "/w/site" << "/w/other/a.php" << "/w/other/a.php";
    // A folder name that only begins like the project's is another folder.
    QTest::newRow("sibling folder with the same start")
        << "Site" << "/w/site" << "/w/site2/a.php" << "/w/site2/a.php";
    // The limit is the length of a cut title: three dots and 130 characters make 133. A text of
    // 133 therefore stays whole, and one of 134 is the shortest that is cut.
    QTest::newRow("133 characters stay") << "" << "" << QString(133, QLatin1Char('x')) << QString(133, QLatin1Char('x'));
    QTest::newRow("134 characters keep the last 130")
        << "" << "" << QStringLiteral("ab") + QString(132, QLatin1Char('x'))
        << QStringLiteral("...") + QString(130, QLatin1Char('x'));
    // The last 200 characters of longPath end like longPath itself, so the expected tail can be
    // taken from either: 120 times "d" and "/index.php".
    QTest::newRow("200 characters") << "" << "" << longPath.right(200)
                                    << QStringLiteral("...") + longPath.right(130);
    // The cut is made after the project name was put in front: 7 + 203 = 210 characters, of which
    // the last 130 remain. The project name is lost with the beginning.
    QTest::newRow("long path with the project name in front")
        << "Site" << "/w" << longPath
        << QStringLiteral("...") + (QStringLiteral("Site - ") + longPath).right(130);
    // Counted in UTF-16 units: an emoji is two.
    QTest::newRow("supplementary characters")
        << "" << "" << QString::fromUtf8("\xF0\x9F\x98\x80") + QString(132, QLatin1Char('x'))
        << QStringLiteral("...") + QString(130, QLatin1Char('x'));
}

void tst_MainWindow::composeTitle()
{
    QFETCH(QString, project);
    QFETCH(QString, folder);
    QFETCH(QString, document);
    QFETCH(QString, title);
    // On Linux a wchar_t holds a whole code point, so the emoji row arrives as 133 wide
    // characters. Its title is cut all the same, because the length that counts is the 134 units
    // of UTF-16.
    const std::wstring composed
        = CMainFrame::ComposeTitle(project.toStdWString(), folder.toStdWString(), document.toStdWString());
    QCOMPARE(QString::fromStdWString(composed), title);
}

// ---- The real program

void tst_MainWindow::titleFollowsActiveDocument()
{
    const QString a = path(QStringLiteral("title/a.txt"));
    const QString b = path(QStringLiteral("title/b.txt"));
    // The folder name alone has 150 characters, so the path is above the 133 a title may have,
    // wherever the temporary folder lies.
    const QString deep = path(QStringLiteral("title/") + QString(150, QLatin1Char('n')) + QStringLiteral("/deep.txt"));
    for (const QString &file : {a, b, deep})
        QVERIFY(writeAll(file, "text\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    // The results have the indices of the steps: 0 the empty window, 1 and 2 after opening a and
    // b, 3 after going back to a, 4 with the long path, 5 after closing the three documents.
    const SRun run = runSteps(box, {window(),
                                    open(a, QStringLiteral("a")),
                                    open(b, QStringLiteral("b")),
                                    step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("a")}}),
                                    open(deep, QStringLiteral("deep")),
                                    closeDocs({"a", "b", "deep"})});
    QVERIFY(run.ok);
    const auto title = [&run](int index) {
        return windowOf(run, index).value(QStringLiteral("title")).toString();
    };
    // With neither project nor document the title falls back to the program's name. The same text
    // is expected at the end, so closing the last document must not leave its path behind.
    QCOMPARE(title(0), QStringLiteral("Tessel IDE"));
    QCOMPARE(title(1), a);
    QCOMPARE(title(2), b);
    QCOMPARE(title(3), a);
    QCOMPARE(title(4), QStringLiteral("...") + deep.right(130));
    QCOMPARE(title(5), QStringLiteral("Tessel IDE"));
}

// The Save As dialog records its file with the chosen encoding in the recent files; a
// dropped file recorded there (also in another letter case) opens in that encoding.
void tst_MainWindow::droppedFilesOpen()
{
    // "Data.txt" does not exist yet: Save As has to write it. "data.txt" is a separate file on a
    // case-sensitive file system and differs from the recorded name in the case of one letter.
    const QString source = path(QStringLiteral("drop/source.txt"));
    const QString recorded = path(QStringLiteral("drop/Data.txt"));
    const QString other = path(QStringLiteral("drop/other.txt"));
    const QString otherCase = path(QStringLiteral("drop/data.txt"));
    QVERIFY(writeAll(source, "source\n"));
    QVERIFY(writeAll(other, "other\n"));
    QTextCodec *koi8 = QTextCodec::codecForName("KOI8-R");
    QVERIFY(koi8);
    // The bytes are KOI8-R and carry no mark that says so. When the file opens in that encoding,
    // the recent files are the expected source of it.
    QVERIFY(writeAll(otherCase, koi8->fromUnicode(QString::fromUtf8("\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n"))));
    AppSandbox box;
    QVERIFY(box.isValid());
    // The library in the sandbox has to go first, because QFile::copy does not overwrite an
    // existing file. The replacement answers the Save As dialog from a file instead of showing it.
    box.removePath(QStringLiteral("app/libnativedlg.so"));
    QVERIFY(QFile::copy(QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/libTesselFakeNativeDlg.so"),
                        box.appDir() + QStringLiteral("/libnativedlg.so")));
    QJsonObject save;
    // The answer for the save dialog: the chosen file and the encoding picked with it. It must be
    // in place before the program starts and asks.
    save[QStringLiteral("files")] = QJsonArray{recorded};
    save[QStringLiteral("encoding")] = QStringLiteral("KOI8-R");
    box.writeFile(QStringLiteral("app/nativedlg-answers.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("save"), save}}).toJson());

    // Step 1 records Data.txt with KOI8-R, and step 2 relies on that record. Step 2 mixes two
    // local files with a web address; step 3 drops a web address alone.
    const SRun run = runSteps(
        box,
        {open(source, QStringLiteral("source")),
         menuCommand(QStringLiteral("File"), QStringLiteral("Save &As..."), true),
         step(QStringLiteral("drop"), {{QStringLiteral("paths"), QJsonArray{otherCase, other}},
                                       {QStringLiteral("urls"), QJsonArray{"http://a.example/x.txt"}}}),
         step(QStringLiteral("drop"), {{QStringLiteral("urls"), QJsonArray{"http://a.example/y.txt"}}})});
    QVERIFY(run.ok);
    // Shows that the dialog's answer was used, since nothing else in the test creates this file.
    QVERIFY(QFileInfo::exists(recorded));
    const QJsonObject dropped = run.results.at(2).toObject();
    QVERIFY(dropped.value(QStringLiteral("entered")).toBool());
    QVERIFY(dropped.value(QStringLiteral("dropped")).toBool());
    QMap<QString, QString> encodings;
    for (const QJsonValue &document : documentsOf(run, 2))
        encodings[document.toObject().value(QStringLiteral("title")).toString()]
            = document.toObject().value(QStringLiteral("encoding")).toString();
    // Three documents: the saved one goes by its new name, so source.txt is no longer listed, and
    // the web address dropped along with the files added nothing.
    QCOMPARE(sorted(encodings.keys()), sorted({recorded, otherCase, other}));
    QCOMPARE(encodings.value(otherCase), QStringLiteral("KOI8-R"));
    // The counter-check: a dropped file without a record must not take over the encoding of the
    // one before it.
    QVERIFY(encodings.value(other) != QLatin1String("KOI8-R"));
    // Only an address that is no local file: nothing opens.
    QCOMPARE(documentsOf(run, 3).size(), 3);
    QVERIFY(run.messages.isEmpty());
}

void tst_MainWindow::geometrySurvivesRestart()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // The window is closed by a step of its own, because the geometry is stored on closing. The
    // size differs from that of a first start, so a restored value cannot be mistaken for the
    // default.
    const SRun first = runSteps(box, {window(),
                                      window({{QStringLiteral("resize"), QJsonArray{720, 560}},
                                              {QStringLiteral("move"), QJsonArray{30, 20}}}),
                                      step(QStringLiteral("closeWindow"))});
    QVERIFY(first.ok);
    // A first start has nothing stored: the offscreen screen (800 x 600) is a small one,
    // which the window takes whole.
    QCOMPARE(windowOf(first, 0).value(QStringLiteral("width")).toInt(), 800);
    QCOMPARE(windowOf(first, 0).value(QStringLiteral("height")).toInt(), 600);
    // The size must be exactly what was asked for. The position is kept as the window reported it
    // and compared after the restart.
    const QJsonObject changed = windowOf(first, 1);
    QCOMPARE(changed.value(QStringLiteral("width")).toInt(), 720);
    QCOMPARE(changed.value(QStringLiteral("height")).toInt(), 560);
    QVERIFY(first.results.at(2).toObject().value(QStringLiteral("result")).toBool());

    // Without a screen the message service answers the link box.
    const SRun second = runSteps(box, {window(),
                                       step(QStringLiteral("hyperlink"),
                                            {{QStringLiteral("text"), QStringLiteral("<b>see</b> http://a.example")},
                                             {QStringLiteral("title"), QStringLiteral("Links")}})},
                                 {QStringLiteral("Ok")});
    QVERIFY(second.ok);
    // The answer "Ok" handed to runSteps must come back as the dialog's result, and the box must
    // be recorded as one message with its title.
    QCOMPARE(second.results.at(1).toObject().value(QStringLiteral("result")).toInt(), int(QDialog::Accepted));
    QCOMPARE(second.messages.size(), 1);
    QCOMPARE(second.messages.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Links"));
    const QJsonObject restored = windowOf(second, 0);
    // Started again in the same sandbox, the window must have the size and position it had before
    // it closed.
    for (const char *value : {"width", "height", "x", "y"})
        QCOMPARE(restored.value(QLatin1String(value)).toInt(), changed.value(QLatin1String(value)).toInt());
}

void tst_MainWindow::damagedGeometryReadsAsEmpty()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // The settings are written before the first start, so the program meets a geometry and a state
    // that it cannot use.
    QVERIFY(writeAll(box.configFile(), "[mainwnd]\ngeometry=not base64 at all\nstate=AAAAAAAA\n"));
    const SRun first = runSteps(box, {window(),
                                      window({{QStringLiteral("resize"), QJsonArray{720, 560}}}),
                                      step(QStringLiteral("closeWindow"))});
    QVERIFY(first.ok);
    // The window comes up as on a first start, 800 x 600, and shows its main toolbar in spite of
    // the stored state.
    QCOMPARE(windowOf(first, 0).value(QStringLiteral("width")).toInt(), 800);
    QCOMPARE(windowOf(first, 0).value(QStringLiteral("height")).toInt(), 600);
    QVERIFY(toolbarsOf(windowOf(first, 0)).contains(QStringLiteral("Main Toolbar")));
    // Written again on closing, and good from then on.
    const SRun second = runSteps(box, {window()});
    QVERIFY(second.ok);
    // 720 x 560 can come only from what the first run stored on closing, so the damaged entry was
    // replaced.
    QCOMPARE(windowOf(second, 0).value(QStringLiteral("width")).toInt(), 720);
    QCOMPARE(windowOf(second, 0).value(QStringLiteral("height")).toInt(), 560);
}

void tst_MainWindow::fullScreenToggles()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // One run holds the whole sequence: 0 Escape in the normal window, 1 enter, 2 leave by Escape,
    // 3 enter and 4 leave by the command, 5 hide a bar and maximise, 6 enter, 7 leave, 8 enter, 9
    // close.
    const SRun run = runSteps(box, {window({{QStringLiteral("key"), QStringLiteral("escape")}}),
                                    fullScreenCommand(),
                                    window({{QStringLiteral("key"), QStringLiteral("escape")}}),
                                    fullScreenCommand(),
                                    fullScreenCommand(),
                                    window({{QStringLiteral("hideToolbar"), QStringLiteral("Main Toolbar")},
                                            {QStringLiteral("maximize"), true}}),
                                    fullScreenCommand(),
                                    window({{QStringLiteral("key"), QStringLiteral("escape")}}),
                                    fullScreenCommand(),
                                    step(QStringLiteral("closeWindow"))});
    QVERIFY(run.ok);
    const QJsonObject normal = windowOf(run, 0);
    // The bars shown at the start are the reference for the later comparisons, so the test does
    // not depend on the names of the other bars. The main toolbar must be among them, since step 5
    // hides it.
    const QStringList shownBars = toolbarsOf(normal);
    QVERIFY(shownBars.contains(QStringLiteral("Main Toolbar")));
    // Escape outside full screen changes nothing.
    QVERIFY(!normal.value(QStringLiteral("fullScreen")).toBool());
    QVERIFY(normal.value(QStringLiteral("statusBar")).toBool());

    QVERIFY(run.results.at(1).toObject().value(QStringLiteral("found")).toBool());
    const QJsonObject full = windowOf(run, 1);
    QVERIFY(full.value(QStringLiteral("fullScreen")).toBool());
    QVERIFY(!full.value(QStringLiteral("statusBar")).toBool());
    // In full screen the list of shown bars is empty, whatever the user had open before.
    QCOMPARE(toolbarsOf(full), QStringList());

    // Escape leaves it: window, status bar and bars as before.
    const QJsonObject left = windowOf(run, 2);
    QVERIFY(!left.value(QStringLiteral("fullScreen")).toBool());
    QVERIFY(left.value(QStringLiteral("statusBar")).toBool());
    QCOMPARE(toolbarsOf(left), shownBars);

    // The same command enters and leaves.
    QVERIFY(windowOf(run, 3).value(QStringLiteral("fullScreen")).toBool());
    QVERIFY(!windowOf(run, 4).value(QStringLiteral("fullScreen")).toBool());
    QCOMPARE(toolbarsOf(windowOf(run, 4)), shownBars);

    // A bar hidden before full screen stays hidden after it; a maximised window comes back
    // maximised.
    QStringList withoutMain = shownBars;
    withoutMain.removeAll(QStringLiteral("Main Toolbar"));
    const QJsonObject maximized = windowOf(run, 5);
    QCOMPARE(toolbarsOf(maximized), withoutMain);
    QVERIFY(windowOf(run, 6).value(QStringLiteral("fullScreen")).toBool());
    const QJsonObject back = windowOf(run, 7);
    QVERIFY(!back.value(QStringLiteral("fullScreen")).toBool());
    // Compared with the state reported before full screen instead of a fixed true, so the check is
    // about restoring the state.
    QCOMPARE(back.value(QStringLiteral("maximized")).toBool(), maximized.value(QStringLiteral("maximized")).toBool());
    QCOMPARE(toolbarsOf(back), withoutMain);

    // Closed in full screen: the next start is not, and has the bars the user left shown.
    QVERIFY(windowOf(run, 8).value(QStringLiteral("fullScreen")).toBool());
    QVERIFY(run.results.at(9).toObject().value(QStringLiteral("result")).toBool());
    // The same sandbox is started again. An empty bar list here would mean that the full-screen
    // state had been stored as the user's own choice.
    const SRun next = runSteps(box, {window()});
    QVERIFY(next.ok);
    QVERIFY(!windowOf(next, 0).value(QStringLiteral("fullScreen")).toBool());
    QCOMPARE(toolbarsOf(windowOf(next, 0)), withoutMain);
}

void tst_MainWindow::moveAndCloneToOtherView()
{
    const QString a = path(QStringLiteral("views/a.txt"));
    const QString b = path(QStringLiteral("views/b.txt"));
    QVERIFY(writeAll(a, "a\n"));
    QVERIFY(writeAll(b, "b\n"));
    // Shorthand for a command of the View menu. Its result tells whether the entry was found and
    // enabled, and carries the state of the documents afterwards.
    const auto view = [](const QString &text) { return menuCommand(QStringLiteral("View"), text); };
    AppSandbox box;
    QVERIFY(box.isValid());
    // The command states follow an opened document at the next idle refresh.
    const QJsonObject idle = waitMs(400);
    // The checks below use these indices: 2 is the move with one document, 3 the first clone, 5
    // the clone of a document already cloned, 8 the move once b is open too.
    const SRun run = runSteps(box, {open(a, QStringLiteral("a")),
                                    idle,
                                    view(QStringLiteral("Move to other view")),
                                    view(QStringLiteral("Clone to other view")),
                                    step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("a")}}),
                                    view(QStringLiteral("Clone to other view")),
                                    open(b, QStringLiteral("b")),
                                    idle,
                                    view(QStringLiteral("Move to other view"))});
    QVERIFY(run.ok);
    const auto result = [&run](int index) { return run.results.at(index).toObject(); };
    // Reads the "second" entry of the state, which is expected to be 0 before the clone and 1
    // after it.
    const auto second = [&result](int index) {
        return result(index).value(QStringLiteral("state")).toObject().value(QStringLiteral("second")).toInt();
    };
    // One document: nothing to move beside it, but a clone can be made.
    QVERIFY(result(2).value(QStringLiteral("found")).toBool());
    QVERIFY(!result(2).value(QStringLiteral("enabled")).toBool());
    QCOMPARE(second(2), 0);
    QVERIFY(result(3).value(QStringLiteral("enabled")).toBool());
    QCOMPARE(second(3), 1);
    // The document already has a window in the other group: that one is only activated.
    QCOMPARE(second(5), 1);
    // A second clone must not add another window: the other group still lists one document.
    QCOMPARE(result(5).value(QStringLiteral("state")).toObject().value(QStringLiteral("group1")).toArray().size(), 1);
    // With b open beside a, a document can leave its group without emptying it, so the command is
    // enabled.
    QVERIFY(result(8).value(QStringLiteral("enabled")).toBool());
}


// The status bar's encoding and line-break labels for the active document: files with
// Windows, Unix and Mac line breaks in two encodings, each made active in turn.
void tst_MainWindow::statusBarNamesEncodingAndLineBreak()
{
    // One row: the file's name and bytes, and the two labels expected for it.
    struct SFile
    {
        QString name;
        QByteArray bytes;
        QString encoding;
        QString lineBreak;
    };
    // Letters outside ASCII in two scripts give the encoding detection something to work on. In
    // pure ASCII the bytes would be the same in UTF-8 and in many one-byte encodings.
    const QString text = QString::fromUtf8("Grüße\nzweite Zeile\nкінець\n");
    // Builds the bytes of one file: first the line feeds become the wanted line break, then the
    // text is encoded. With mark set the codec writes its byte order mark; IgnoreHeader suppresses
    // it.
    const auto encoded = [&text](const char *codec, const char *lineBreak, bool mark) {
        QString withBreaks = text;
        withBreaks.replace(QLatin1Char('\n'), QString::fromLatin1(lineBreak));
        QTextCodec::ConverterState state(mark ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
        return QTextCodec::codecForName(codec)->fromUnicode(withBreaks.constData(), withBreaks.size(), &state);
    };
    const QList<SFile> files = {
        {"utf8-windows.txt", encoded("UTF-8", "\r\n", false), "UTF-8", "Windows"},
        {"utf8-unix.txt", encoded("UTF-8", "\n", false), "UTF-8", "Unix"},
        {"utf8-mac.txt", encoded("UTF-8", "\r", false), "UTF-8", "Mac"},
        {"utf16-windows.txt", encoded("UTF-16LE", "\r\n", true), "UTF-16LE", "Windows"},
        {"utf16-unix.txt", encoded("UTF-16LE", "\n", true), "UTF-16LE", "Unix"},
        {"utf16-mac.txt", encoded("UTF-16LE", "\r", true), "UTF-16LE", "Mac"},
    };
    QJsonArray steps;
    for (const SFile &file : files) {
        QVERIFY(writeAll(path(QStringLiteral("status/") + file.name), file.bytes));
        // Each file adds two steps, opening it and a pause in which the status bar can follow.
        // File i is therefore read from result 2 * i + 1.
        steps << open(path(QStringLiteral("status/") + file.name), file.name) << waitMs(300);
    }
    // Back to the first, without a key or a click: the labels follow the active document.
    steps << onDoc(QStringLiteral("activate"), files.first().name);
    const SRun run = runSteps(steps);
    QVERIFY(run.ok);
    const auto labelsAt = [&run](int index) {
        // The second and third labels are the encoding and the line break; joined they read, for
        // example, "UTF-8, Windows".
        return strings(windowOf(run, index).value(QStringLiteral("statusLabels"))).mid(1, 2).join(QStringLiteral(", "));
    };
    QStringList shown;
    QStringList expected;
    // The texts are gathered and compared once at the end. The file name in front of each entry
    // tells in a failure message which file had the wrong labels.
    for (int i = 0; i < files.size(); ++i) {
        shown << files.at(i).name + QStringLiteral(": ") + labelsAt(2 * i + 1);
        expected << files.at(i).name + QStringLiteral(": ") + files.at(i).encoding + QStringLiteral(", ") + files.at(i).lineBreak;
    }
    // Step 2 * 6 = 12 is the activation after the six files. It must show the labels of the first
    // file again and not those of the last.
    shown << QStringLiteral("again ") + files.first().name + QStringLiteral(": ") + labelsAt(2 * files.size());
    expected << QStringLiteral("again ") + expected.first();
    QCOMPARE(shown, expected);
}

// ---- The documents tab row

void tst_MainWindow::tabRowGoesWithItsCloseButtons()
{
    // The row's close buttons are deleted by the widget base, after the row's own part
    // has gone: their last signal must not reach it (a sanitizer build checks the call).
    auto *group = new CDocumentsTabWidget(1, nullptr);
    group->addTab(new QWidget, QStringLiteral("a.php"));
    group->addTab(new QWidget, QStringLiteral("b.php"));
    group->resize(400, 200);
    group->show();
    CDocumentsTabBarBtns *bar = group->GetTabBar();
    // A QPointer turns null when its object is deleted, so the buttons can be checked after the
    // group has gone.
    QPointer<CDocTabCloseButton> first = bar->GetCloseButton(0);
    QPointer<CDocTabCloseButton> second = bar->GetCloseButton(1);
    QVERIFY(first && second);
    // A move without a pressed button over the middle of the second tab is a plain hover.
    // sendEvent delivers it before it returns, so its effect can be checked directly.
    QMouseEvent move(QEvent::MouseMove, bar->tabRect(1).center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QVERIFY(second->IsHovered());
    // Deleted while the second button is hovered, so the row goes down with a button in an active
    // state.
    delete group;
    QVERIFY(!first && !second);
}

// The tests create widgets and therefore need the QApplication this macro sets up. The class with
// Q_OBJECT is declared in this source file, so its moc output has to be included here as well.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
