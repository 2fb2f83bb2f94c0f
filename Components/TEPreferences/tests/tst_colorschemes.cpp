// Colour schemes: which files are listed and under what names, the scheme file's line
// form, the factory values, and selecting, saving and deleting schemes.

#include "Components/TEPreferences/tests/SchemeWorld.h"
#include "App/tests/TestFrame.h"
#include "Lib/MessageBox.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace TE::SDK;

namespace {

// kDark and kLight differ in the background value, 1 against 16777215, so a test can tell from
// that one variable which scheme was applied or which file was left in place. Both are complete
// file texts with CR LF ends, so they can also be compared byte for byte after a save, delete or
// copy.
const QByteArray kDark = "Editor:Background:COLOR:TR:1\r\nPHP:Keyword:COLOR:2:TR\r\n";
const QByteArray kLight = "Editor:Background:COLOR:TR:16777215\r\n";

// main() puts this path in the environment and brokenOrMissingFactoryFile() reads the same file
// back, so both must get the same answer. The static folder gives them that: it is made on the
// first call and removed when the program ends.
QString TracePath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("trace.log"));
}

} // namespace

// A test writes its files into m_world first and builds an SSchemeRun afterwards, because the list
// of schemes is made when the run starts. A file written later is on disk but not listed, which
// deleteRemovesOnlyTheSchemesOwnFile() makes use of. Qt Test calls init() and cleanup() around
// each test and each data row, so no row sees another row's files.
class tst_colorschemes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void factoryEntryMatchesListedName();
    void savedShippedSchemeHidesItAtNextStart();
    void fileLines_data();
    void fileLines();
    void transparentHalfSurvivesSaveAndLoad();
    void savedFileForm();
    void factoryTextLines();
    void brokenOrMissingFactoryFile_data();
    void brokenOrMissingFactoryFile();
    void saveUnderListedNameInOtherCase();
    void selectUnknownNameStillRecordsIt();
    void selectAppliesValuesAndFontFlags();
    void deleteSelectedFallsBackToTessel();
    void deleteRemovesOnlyTheSchemesOwnFile();
    void unwritableFolderWarnsAndChangesNothing();
    void illegalNamesAreNotSaved_data();
    void illegalNamesAreNotSaved();
    void portableModeCopiesWithoutReplacing();
    void styleChangeSelectsItsScheme();
    void styleAndFirstRunEventsReachTheManager();

private:
    CSchemeWorld m_world;
    // Message boxes raised since init(), oldest first, each as "title|text".
    QStringList m_messages;
};

// The answerer takes the place of a user: it notes the message and returns Ok at once, so that a
// warning does not wait for a click. It captures this, so cleanup() has to take it away again
// before the test object is gone.
void tst_colorschemes::init()
{
    QVERIFY(m_world.Renew());
    m_messages.clear();
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_messages << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
}

// The empty answerer goes in first, so nothing that happens while the folders are dropped is
// written to m_messages.
void tst_colorschemes::cleanup()
{
    TE::Base::SetMessageBoxAnswerer({});
    m_world.Drop();
}

// Files of the user ("u:") and shipped ones ("s:"), each "name=content"; the listed names
// in order, each with where its values came from.
void tst_colorschemes::listing_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");

    // Both files give the name "Dark"; the user's copy supplies the values and the shipped one is
    // not listed a second time.
    QTest::newRow("user hides shipped") << QStringList{"u:Dark.tecs=user", "s:Dark.tecs=shipped"}
                                        << QStringList{"Dark=user"};
    // A user file that cannot be read still takes its name: the shipped Dark.tecs does not step in
    // for it, and Light shows that the rest of the list is unharmed.
    QTest::newRow("unreadable user file hides both")
        << QStringList{"u:Dark.tecs=broken", "s:Dark.tecs=shipped", "s:Light.tecs=shipped"}
        << QStringList{"Light=shipped"};
    // Hiding compares names exactly, unlike selecting, where "dark" finds "Dark". Two names that
    // differ in case therefore stand side by side in the list.
    QTest::newRow("case differs: both") << QStringList{"u:dark.tecs=user", "s:Dark.tecs=shipped"}
                                        << QStringList{"dark=user", "Dark=shipped"};
    QTest::newRow("underscore reads as space") << QStringList{"u:My_Scheme.tecs=user"}
                                               << QStringList{"My Scheme=user"};
    // A name the page accepts comes back whole: "v1.2" is no "v1".
    QTest::newRow("whole name before the extension") << QStringList{"s:Old.v2.tecs=shipped"}
                                                     << QStringList{"Old.v2=shipped"};
    // "alpha" and "Alpha" are equal to the sort, so their order is the one in which they were
    // collected, the user's files before the shipped ones. A sort that is not stable could swap
    // them.
    QTest::newRow("sorted without case, equal names keep order")
        << QStringList{"s:beta.tecs=shipped", "s:Alpha.tecs=shipped", "u:alpha.tecs=user"}
        << QStringList{"alpha=user", "Alpha=shipped", "beta=shipped"};
    // The slash after "Sub.tecs" makes listing() create a folder, so the row covers a wrong
    // extension and a folder with the right one.
    QTest::newRow("other files ignored") << QStringList{"u:notes.txt=user", "u:Sub.tecs/=user"}
                                         << QStringList{};
}

// Each entry is turned into a file whose one value says where it came from. "u:Dark.tecs=user"
// becomes Dark.tecs in the user's folder holding "Origin:Where:user", and if that file is the one
// listed, the result reads "Dark=user".
void tst_colorschemes::listing()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    for (const QString &entry : files) {
        const QString folder = entry.startsWith(QLatin1String("u:")) ? m_world.User() : m_world.Shipped();
        // mid(2) cuts off "u:" or "s:", and the part before the first "=" is the file name.
        const QString name = entry.mid(2).section(QLatin1Char('='), 0, 0);
        const QString content = entry.section(QLatin1Char('='), 1);
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(folder + name));
            continue;
        }
        // "only:one colon" has one colon where a line needs two, which makes the whole file
        // unreadable; see the rows of fileLines_data().
        const QByteArray bytes = content == QLatin1String("broken") ? QByteArray("only:one colon\r\n")
                                                                     : "Origin:Where:" + content.toUtf8() + "\r\n";
        QVERIFY(CSchemeWorld::Write(folder + name, bytes));
    }
    // The run comes after the last write, since it reads the folders as it starts.
    SSchemeRun run(m_world);
    QStringList got;
    for (CColorScheme *scheme : run.Schemes().GetSchemes())
        got << Q(scheme->GetName()) + QLatin1Char('=') + Q(scheme->GetValues().at(L"Origin:Where"));
    QCOMPARE(got, listed);
}

// The file and the factory entry are both called "Dark_Blue", and both are known as "Dark Blue"
// afterwards. The background is 1 in the file and 5 in the factory entry, which shows that the two
// sets are kept apart: the scheme has the file's values and FindDefaults() returns the factory's.
void tst_colorschemes::factoryEntryMatchesListedName()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark_Blue.tecs", kDark));
    QVERIFY(m_world.WriteDefaults({{"Dark_Blue", "\nEditor:Background:COLOR:TR:5\n"},
                                   {"Tessel", "\nEditor:Background:COLOR:TR:16777215\n"}}));
    SSchemeRun run(m_world);
    // The factory entry is the listed scheme's; only "Tessel" is added, in memory.
    QCOMPARE(run.SchemeNames(), (QStringList{"Dark Blue", "Tessel"}));
    QCOMPARE(Q(run.Find("Dark Blue")->GetValues().at(L"Editor:Background")), QStringLiteral("COLOR:TR:1"));
    QVERIFY(run.Schemes().FindDefaults(L"Dark Blue"));
    QCOMPARE(Q(run.Schemes().FindDefaults(L"Dark Blue")->mapValues.at(L"Editor:Background")), QStringLiteral("COLOR:TR:5"));
    // FindDefaults() compares case, so a caller has to pass the name as it is listed.
    QVERIFY(!run.Schemes().FindDefaults(L"dark blue"));
    // The scheme made from the factory entry has the path it would be saved to, but no file is
    // created there by starting up.
    QVERIFY(!QFile::exists(m_world.User() + "Tessel.tecs"));
    QCOMPARE(Q(run.Find("Tessel")->GetPath()), m_world.User() + "Tessel.tecs");
}

// Two runs follow each other on the same folders. The inner block ends the first before the second
// starts, so the second knows the edit from disk alone.
void tst_colorschemes::savedShippedSchemeHidesItAtNextStart()
{
    QVERIFY(CSchemeWorld::Write(m_world.Shipped() + "Dark.tecs", kDark));
    {
        SSchemeRun run(m_world);
        // The last argument 1 addresses the edit value, the one SaveScheme() writes out. 0x123456
        // is 1193046 in decimal, the form in which the file holds it.
        run.back->SetColor(Color(-1, 0x123456, 1), 0, 1);
        // false does not mean failure here. SaveScheme() returns true when the save added a new
        // name to the list, as "Mine" does in transparentHalfSurvivesSaveAndLoad(); "Dark" was
        // listed already.
        QCOMPARE(run.Schemes().SaveScheme(L"Dark"), false);
        // The shipped file is untouched; the user's copy holds the edit.
        QCOMPARE(CSchemeWorld::Read(m_world.Shipped() + "Dark.tecs"), kDark);
        QVERIFY(CSchemeWorld::Read(m_world.User() + "Dark.tecs").startsWith("Editor:Background:COLOR:TR:1193046\r\n"));
    }
    // With the settings emptied, the colour found by the second run can have come only from the
    // scheme file.
    QVERIFY(CSchemeWorld::Write(m_world.Settings(), QByteArray()));
    SSchemeRun next(m_world);
    QCOMPARE(next.SchemeNames(), QStringList{"Dark"});
    // The path shows which of the two files named Dark.tecs is behind the listed scheme.
    QCOMPARE(Q(next.Find("Dark")->GetPath()), QFileInfo(m_world.User() + "Dark.tecs").absoluteFilePath());
    QCOMPARE(Q(next.Find("Dark")->GetValues().at(L"Editor:Background")), QStringLiteral("COLOR:TR:1193046"));
}

// The bytes of a scheme file; whether it is listed and what it holds ("key=value" lines,
// in key order).
void tst_colorschemes::fileLines_data()
{
    // A scheme that is not listed at all is expected as "<unreadable>", while a listed scheme
    // without values is an empty list.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("values");

    const QStringList unreadable{"<unreadable>"};
    QTest::newRow("first of two equal keys wins")
        << QByteArray("A:b:INT:1\r\nA:b:INT:2\r\n") << QStringList{"A:b=INT:1"};
    QTest::newRow("value keeps every later colon")
        << QByteArray("Editor:Background:COLOR:TR:1:x\r\n") << QStringList{"Editor:Background=COLOR:TR:1:x"};
    // One bad line costs the whole file. The good first line does not rescue it, and no partial
    // scheme is listed.
    QTest::newRow("one colon: unreadable") << QByteArray("A:b:INT:1\r\nAb:1\r\n") << unreadable;
    // An empty line counts as a line without two colons. Factory texts are more lenient:
    // factoryTextLines() has empty lines that are skipped.
    QTest::newRow("empty line: unreadable") << QByteArray("A:b:INT:1\r\n\r\nC:d:x\r\n") << unreadable;
    QTest::newRow("LF ends") << QByteArray("A:b:1\nC:d:2\n") << QStringList{"A:b=1", "C:d=2"};
    QTest::newRow("last line without end") << QByteArray("A:b:1\r\nC:d:2") << QStringList{"A:b=1", "C:d=2"};
    QTest::newRow("empty value") << QByteArray("A:b:\r\n") << QStringList{"A:b="};
    // A file of no bytes has no bad line, so it is a valid scheme that holds nothing.
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("UTF-8 text") << QByteArray("Редактор:Фон:Größe\r\n")
                                << QStringList{QString::fromUtf8("Редактор:Фон=Größe")};
}

// Find() gives null for a scheme that is not listed, which is how an unreadable file shows.
// Otherwise the values are walked in key order, so the expected lists are sorted by key and not by
// line.
void tst_colorschemes::fileLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, values);
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Probe.tecs", bytes));
    SSchemeRun run(m_world);
    CColorScheme *scheme = run.Find("Probe");
    QStringList got;
    if (!scheme)
        got << "<unreadable>";
    else
        for (const auto &value : scheme->GetValues())
            got << Q(value.first) + QLatin1Char('=') + Q(value.second);
    QCOMPARE(got, values);
}

// A colour has two halves and "TR" stands in for one that is transparent. The test takes one
// colour with each half transparent through the file and back, since a half that returned as a
// plain number would change what is drawn.
void tst_colorschemes::transparentHalfSurvivesSaveAndLoad()
{
    {
        SSchemeRun run(m_world);
        run.back->FromRegString(L"COLOR:TR:16777215", 1);
        run.keyword->FromRegString(L"COLOR:255:TR", 1);
        // "Mine" is new to the list, hence true. Selecting it afterwards stores the name, and the
        // next run picks the scheme up from there.
        QVERIFY(run.Schemes().SaveScheme(L"Mine"));
        run.Schemes().SelectScheme(L"Mine");
    }
    SSchemeRun next(m_world);
    // The declared values differ; the stored scheme brings its own back.
    QCOMPARE(next.Selected(), QStringLiteral("Mine"));
    // Value() gives the text form; the two GetColor() calls below look at the current and the edit
    // value, which must both have been set by the load.
    QCOMPARE(next.Value(next.back), QStringLiteral("COLOR:TR:16777215"));
    QCOMPARE(next.Value(next.keyword), QStringLiteral("COLOR:255:TR"));
    QCOMPARE(next.back->GetColor().nSecond, 0xFFFFFF);
    QCOMPARE(next.back->GetColor(1).nSecond, 0xFFFFFF);
}

// Compares the complete file, so a change in line order, line ends or number format shows here.
// Existing users' files have this form, and fileLines() covers how it is read back.
void tst_colorschemes::savedFileForm()
{
    SSchemeRun run(m_world);
    // Both are edit values, not yet applied, and the file must hold them: 3 in the "_fnt" line and
    // 1 for bold. Italic is left alone and is still written, as 0.
    run.keywordFont->SetInt(3, 0, 1);
    run.manager->FindVariable(L"editor_fontbold")->SetInt(1, 0, 1);
    QVERIFY(run.Schemes().SaveScheme(QString::fromUtf8("Ночь").toStdWString()));
    // Registration order, a "_fnt" line right after its colour, the known global flags
    // last; edit values; CR LF; UTF-8 file name and text.
    QCOMPARE(CSchemeWorld::Read(m_world.User() + QString::fromUtf8("Ночь.tecs")),
             QByteArray("Editor:Background:COLOR:TR:16777215\r\n"
                        "Editor:Default font color:COLOR:0:TR\r\n"
                        "Editor:Line numbers:COLOR:8421504:15790320\r\n"
                        "Editor:Active Line:COLOR:TR:16776160\r\n"
                        "PHP:Keyword:COLOR:139:TR\r\n"
                        "PHP:Keyword_fnt:INT:3\r\n"
                        "PHP:Comment:COLOR:8421504:TR\r\n"
                        "font:editor_fontbold:INT:1\r\n"
                        "font:editor_fontitalic:INT:0\r\n"));
    QCOMPARE(run.SchemeNames().last(), QString::fromUtf8("Ночь"));
}

void tst_colorschemes::factoryTextLines()
{
    // Traced for "Tessel": the text before the first line feed is empty and skipped, "A:b:1" is
    // taken, the next piece is empty, "A:b:2" has a key already held, and "C:d:3" has no line feed
    // after it. One value is left.
    QVERIFY(m_world.WriteDefaults({{"Tessel", "\nA:b:1\n\nA:b:2\nC:d:3"}, {"Second", "C:d:4\n"}}));
    SSchemeRun run(m_world);
    CSchemeValues *tessel = run.Schemes().FindDefaults(L"Tessel");
    QVERIFY(tessel);
    // Empty pieces skipped, the first key wins, the unfinished last line is lost.
    QCOMPARE(int(tessel->mapValues.size()), 1);
    QCOMPARE(Q(tessel->mapValues.at(L"A:b")), QStringLiteral("1"));
    QCOMPARE(Q(run.Schemes().FindDefaults(L"Second")->mapValues.at(L"C:d")), QStringLiteral("4"));
    // Neither entry has a file, so both are added to the list, and they are sorted by name
    // although "Tessel" was given first.
    QCOMPARE(run.SchemeNames(), (QStringList{"Second", "Tessel"}));
}

// An empty "xml" means that no default.xml is written at all. In the last row the entry "Other" is
// well formed, but the bad line in "Tessel" must cost it too: factory values are taken as a whole
// or not at all.
void tst_colorschemes::brokenOrMissingFactoryFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not XML") << QByteArray("<root><scheme name=\"Tessel\">");
    QTest::newRow("line without two colons")
        << QByteArray("<root><scheme name=\"Tessel\">\nA:b:1\nbroken\n</scheme><scheme name=\"Other\">\nA:b:1\n</scheme></root>");
}

void tst_colorschemes::brokenOrMissingFactoryFile()
{
    QFETCH(QByteArray, xml);
    if (!xml.isEmpty())
        QVERIFY(CSchemeWorld::Write(m_world.Shipped() + "default.xml", xml));
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Mine.tecs", kDark));
    QVERIFY(CSchemeWorld::Write(m_world.Shipped() + "beta.tecs", kLight));
    // The trace file is shared by all rows, so it is removed first; otherwise a line from the row
    // before could satisfy the check below.
    QFile::remove(TracePath());
    SSchemeRun run(m_world);
    // Without factory values no "Tessel" is added. The list holds the two files, sorted without
    // regard to case.
    QCOMPARE(run.SchemeNames(), (QStringList{"beta", "Mine"}));
    QVERIFY(run.Schemes().GetFactoryRecords().empty());
    QVERIFY(!run.Schemes().FindDefaults(L"Other"));
    // The failure is not shown to the user, but the trace has to name the file, also when it is
    // simply missing.
    QVERIFY(CSchemeWorld::Read(TracePath()).contains((m_world.Shipped() + "default.xml").toUtf8()));
    // The schemes still work.
    run.Schemes().SelectScheme(L"mine");
    QCOMPARE(run.Value(run.back), QStringLiteral("COLOR:TR:1"));
}

// Saving as "DARK" while "Dark" is listed must write to the listed scheme's own file. A second
// file would give two entries at the next start, since listing keeps names that differ in case.
void tst_colorschemes::saveUnderListedNameInOtherCase()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    SSchemeRun run(m_world);
    run.back->SetColor(Color(-1, 7, 1), 0, 1);
    QCOMPARE(run.Schemes().SaveScheme(L"DARK"), false);
    QCOMPARE(run.SchemeNames(), QStringList{"Dark"});
    // The folder's entries are compared exactly. QFile::exists() would say yes to DARK.tecs
    // wherever the file system ignores case, though only Dark.tecs is there.
    QVERIFY(!QDir(m_world.User()).entryList(QDir::Files).contains("DARK.tecs"));
    QCOMPARE(Q(run.Find("Dark")->GetValues().at(L"Editor:Background")), QStringLiteral("COLOR:TR:7"));
    QVERIFY(CSchemeWorld::Read(m_world.User() + "Dark.tecs").startsWith("Editor:Background:COLOR:TR:7\r\n"));
}

// Selecting does two separate things, storing the name and applying values. For a name that is not
// listed the first still happens, with one save of the settings, and the second is left out.
void tst_colorschemes::selectUnknownNameStillRecordsIt()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    SSchemeRun run(m_world);
    int saved = 0;
    // The scoped connection is declared after the counter it refers to, so it is cut before the
    // counter goes away.
    boost::signals2::scoped_connection counting = run.manager->sigSaved.connect([&saved] { ++saved; });
    const QString before = run.Value(run.back);
    run.Schemes().SelectScheme(L"Nobody");
    QCOMPARE(saved, 1);
    QCOMPARE(run.Selected(), QStringLiteral("Nobody"));
    QCOMPARE(run.Value(run.back), before);
}

void tst_colorschemes::selectAppliesValuesAndFontFlags()
{
    // The file adds a font value, a global flag and two lines, "editor_fontstriked" and
    // "Editor:Unknown", for which savedFileForm() shows no variable in this set-up. Such lines
    // must not keep the rest from being applied.
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs",
                                kDark + "PHP:Keyword_fnt:INT:6\r\nfont:editor_fontitalic:INT:1\r\n"
                                        "font:editor_fontstriked:INT:1\r\nEditor:Unknown:COLOR:1:1\r\n"));
    SSchemeRun run(m_world);
    run.Schemes().SelectScheme(L"dark");
    // Edit and current values both.
    QCOMPARE(run.back->GetColor(0).nSecond, 1);
    QCOMPARE(run.back->GetColor(1).nSecond, 1);
    QCOMPARE(run.keyword->GetColor(0).nFirst, 2);
    QCOMPARE(run.keywordFont->GetInt(0), 6);
    QCOMPARE(run.manager->FindVariable(L"editor_fontitalic")->GetInt(0), 1);
    // Not held by the scheme: unchanged.
    QCOMPARE(run.comment->GetColor(0).nFirst, 0x808080);
    // The name is stored as it was passed, "dark", not as the list spells it.
    QCOMPARE(run.Selected(), QStringLiteral("dark"));
}

// Three things have to happen together: the user's file goes, the selection moves to "Tessel", and
// that scheme's values are applied. The background moves from 1 to 16777215.
void tst_colorschemes::deleteSelectedFallsBackToTessel()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "A.tecs", kDark));
    QVERIFY(CSchemeWorld::Write(m_world.User() + "B.tecs", kDark));
    QVERIFY(CSchemeWorld::Write(m_world.Shipped() + "A.tecs", kDark));
    QVERIFY(m_world.WriteDefaults({{"Tessel", "\nEditor:Background:COLOR:TR:16777215\n"}}));
    SSchemeRun run(m_world);
    run.Schemes().SelectScheme(L"A");
    QCOMPARE(run.Value(run.back), QStringLiteral("COLOR:TR:1"));
    run.Schemes().DeleteScheme(L"A");
    QCOMPARE(run.Selected(), QStringLiteral("Tessel"));
    QCOMPARE(run.Value(run.back), QStringLiteral("COLOR:TR:16777215"));
    // The shipped A.tecs is still there but is not put back in the list during this run; shipped
    // files are looked at when a run starts.
    QCOMPARE(run.SchemeNames(), (QStringList{"B", "Tessel"}));
    QVERIFY(!QFile::exists(m_world.User() + "A.tecs"));
    QVERIFY(QFile::exists(m_world.User() + "B.tecs"));
    QCOMPARE(CSchemeWorld::Read(m_world.Shipped() + "A.tecs"), kDark);
}

// A scheme must be deleted by the path it was read from. Building the path from the display name
// "My Scheme" would hit "My Scheme.tecs", a different file.
void tst_colorschemes::deleteRemovesOnlyTheSchemesOwnFile()
{
    // A file named with "_" and one whose name is what the display name would make.
    QVERIFY(CSchemeWorld::Write(m_world.User() + "My_Scheme.tecs", kDark));
    QVERIFY(CSchemeWorld::Write(m_world.Shipped() + "Shipped.tecs", kDark));
    SSchemeRun run(m_world);
    // Written after the start, so this file is on disk but not behind the listed "My Scheme".
    QVERIFY(CSchemeWorld::Write(m_world.User() + "My Scheme.tecs", kLight));
    run.Schemes().DeleteScheme(L"My Scheme");
    QVERIFY(!QFile::exists(m_world.User() + "My_Scheme.tecs"));
    QVERIFY(QFile::exists(m_world.User() + "My Scheme.tecs"));
    // A shipped scheme never saved has no user file; the program folder is not touched.
    run.Schemes().DeleteScheme(L"Shipped");
    QVERIFY(QFile::exists(m_world.Shipped() + "Shipped.tecs"));
    // "Shipped" has left the list although its file stays in place.
    QCOMPARE(run.SchemeNames(), QStringList{});
    // A name nobody has deletes nothing.
    run.Schemes().DeleteScheme(L"Nobody");
    QVERIFY(QFile::exists(m_world.User() + "My Scheme.tecs"));
}

// A save that fails must leave the list and the values in memory as they were, so that they still
// agree with what is on disk.
void tst_colorschemes::unwritableFolderWarnsAndChangesNothing()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    SSchemeRun run(m_world);
    // A file where the folder was: nobody, root included, can create files in it.
    QVERIFY(QDir(m_world.User()).removeRecursively());
    QVERIFY(CSchemeWorld::Write(m_world.UserData() + "ColorSchemes", "a file"));
    // An edit of 9 that differs from the file's 1 makes it visible if a failed save changes the
    // scheme in memory.
    run.back->SetColor(Color(-1, 9, 1), 0, 1);

    // A new name: a warning, false, and no entry in the list.
    QCOMPARE(run.Schemes().SaveScheme(L"New"), false);
    QCOMPARE(m_messages, QStringList{"Warning|Cannot save color scheme!!!"});
    QCOMPARE(run.SchemeNames(), QStringList{"Dark"});

    m_messages.clear();
    // A listed name gives the same warning, and the scheme keeps 1 instead of taking over 9.
    QCOMPARE(run.Schemes().SaveScheme(L"Dark"), false);
    QCOMPARE(m_messages, QStringList{"Warning|Cannot save color scheme!!!"});
    QCOMPARE(Q(run.Find("Dark")->GetValues().at(L"Editor:Background")), QStringLiteral("COLOR:TR:1"));
    QCOMPARE(CSchemeWorld::Read(m_world.UserData() + "ColorSchemes"), QByteArray("a file"));
}

// The names are refused by the same rule on each platform: a backslash or a colon is an ordinary
// character in a Linux file name, yet both are turned down there too.
void tst_colorschemes::illegalNamesAreNotSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("leading dot") << QStringLiteral(".hidden");
    QTest::newRow("parent folder") << QStringLiteral("../escape");
    QTest::newRow("slash") << QStringLiteral("a/b");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("colon") << QStringLiteral("a:b");
}

void tst_colorschemes::illegalNamesAreNotSaved()
{
    QFETCH(QString, name);
    SSchemeRun run(m_world);
    QCOMPARE(run.Schemes().SaveScheme(name.toStdWString()), false);
    QCOMPARE(run.SchemeNames(), QStringList{});
    // QDir::Hidden is needed because on Unix a name with a leading dot, such as ".hidden.tecs", is
    // left out of a plain file listing.
    QCOMPARE(QDir(m_world.User()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // The place "../escape" would lead to, one level above the schemes folder.
    QVERIFY(!QFile::exists(m_world.UserData() + "escape.tecs"));
}

// kLight in the user's A.tecs against kDark in the shipped one shows that an existing file is
// kept, while B.tecs is missing and is copied. default.xml stays behind, as it is not a scheme.
void tst_colorschemes::portableModeCopiesWithoutReplacing()
{
    QVERIFY(CSchemeWorld::Write(m_world.Shipped() + "A.tecs", kDark));
    QVERIFY(CSchemeWorld::Write(m_world.Shipped() + "B.tecs", kDark));
    QVERIFY(CSchemeWorld::Write(m_world.Shipped() + "default.xml", "<root/>"));
    QVERIFY(CSchemeWorld::Write(m_world.User() + "A.tecs", kLight));
    SSchemeRun run(m_world);
    run.store.sigPortableChanged(0);
    QCOMPARE(CSchemeWorld::Read(m_world.User() + "A.tecs"), kLight);
    QCOMPARE(CSchemeWorld::Read(m_world.User() + "B.tecs"), kDark);
    QVERIFY(!QFile::exists(m_world.User() + "default.xml"));

    // Source and destination the same folder: nothing happens.
    run.host.m_sUser = m_world.App().toStdWString() + L"Data/";
    // B.tecs still exists in the first user folder. If that folder were still used in any
    // direction, the file could come back here.
    QVERIFY(QFile::remove(m_world.Shipped() + "B.tecs"));
    run.store.sigPortableChanged(0);
    QVERIFY(!QFile::exists(m_world.Shipped() + "B.tecs"));
}

// The manager remembers the style's name and acts when it changes. "Night" selects Dark once; the
// second "Night" is no change, so Light, chosen in between, stays.
void tst_colorschemes::styleChangeSelectsItsScheme()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Light.tecs", kLight));
    SSchemeRun run(m_world);
    IAppLookManager::SStyleParams style;
    style.sName = L"Night";
    style.sColorScheme = L"Dark";
    run.Schemes().OnStyleChanged(style);
    QCOMPARE(run.Selected(), QStringLiteral("Dark"));
    // The same style again does not select its scheme over the user's choice.
    run.Schemes().SelectScheme(L"Light");
    run.Schemes().OnStyleChanged(style);
    QCOMPARE(run.Selected(), QStringLiteral("Light"));
    // A style without a scheme keeps the selection.
    style.sName = L"Plain";
    style.sColorScheme.clear();
    run.Schemes().OnStyleChanged(style);
    QCOMPARE(run.Selected(), QStringLiteral("Light"));
}

namespace {

// Returns whatever the test has put in m_params. Changing m_params announces nothing; the test
// emits sigStyleChanged itself.
class CLook final : public IAppLookManager
{
public:
    QString GetStyleFolder() override { return {}; }
    SStyleParams GetStyleInfo() override { return m_params; }
    SStyleParams m_params;
};

// Hands out a pointer to its own member, so the frame has to live as long as anyone may ask it for
// the look.
class CLookFrame final : public CTestFrame
{
public:
    IAppLookManager *GetAppLookManager() override { return &m_look; }
    CLook m_look;
};

} // namespace

// Here the events travel through the host and the look instead of a direct call to
// OnStyleChanged(), so the test covers the connections made at start-up.
void tst_colorschemes::styleAndFirstRunEventsReachTheManager()
{
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Dark.tecs", kDark));
    QVERIFY(CSchemeWorld::Write(m_world.User() + "Light.tecs", kLight));
    // Declared before the run, so it is destroyed after it; the host holds a plain pointer to the
    // frame.
    CLookFrame frame;
    frame.m_look.m_params.sName = L"Day";
    frame.m_look.m_params.sColorScheme = L"Light";
    // false leaves the start of the schemes to the test. The frame must be in place before
    // InitColorSchemes() for the manager to find the look there.
    SSchemeRun run(m_world, false);
    run.host.m_pMainFrame = &frame;
    run.manager->InitColorSchemes();
    // Starting up selects nothing by itself.
    QCOMPARE(run.Selected(), QString());
    run.host.sigFirstRun(&run.host);
    // The first run takes the scheme of the style in force, "Light" from m_params.
    QCOMPARE(run.Selected(), QStringLiteral("Light"));

    IAppLookManager::SStyleParams night;
    night.sName = L"Night";
    night.sColorScheme = L"Dark";
    frame.m_look.sigStyleChanged(night);
    QCOMPARE(run.Selected(), QStringLiteral("Dark"));
    QCOMPARE(run.Value(run.back), QStringLiteral("COLOR:TR:1"));
}

// Written out instead of using QTEST_MAIN because the trace path has to be in the environment
// before the application object exists.
int main(int argc, char **argv)
{
    qputenv("TESSEL_TRACE_FILE", TracePath().toUtf8());
    CTestApp app(argc, argv);
    tst_colorschemes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_colorschemes.moc"
