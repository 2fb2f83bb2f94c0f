// The Volt word lists read from their data file, and what the Volt completion handler
// offers at the caret of a real parsed document: the filters right after "|" (or after
// "|" and a word being typed), else the keywords followed by the functions. The document
// manager gives the handler to Volt documents alone and raises no framework-project
// notification for the projects that open and close; navigation without an active
// document answers 0.

#include "RaptelCorrespondingFileHandler.h"
#include "RaptelDocManager.h"
#include "VoltACHandler.h"
#include "VoltACLists.h"

#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TE::Raptel::CVoltACHandler;
using TE::Raptel::CVoltACLists;

namespace {

// Keeps order and duplicates, so a comparison catches words that were sorted or merged. The
// separator is a blank, so the words under test must not contain one.
QString Joined(const std::vector<std::wstring> &words)
{
    QStringList texts;
    for (const std::wstring &word : words)
        texts << QString::fromStdWString(word);
    return texts.join(QLatin1Char(' '));
}

QString Texts(const TE::SyntaxParser::ACItems &items)
{
    QStringList texts;
    for (const TE::SyntaxParser::ACItemPtr &item : items)
        texts << QString::fromStdWString(item->GetText());
    return texts.join(QLatin1Char(' '));
}

// "if" is in the keywords twice on purpose: the offered text must show it twice as well. Empty
// parts are skipped so that an empty argument gives no filter at all instead of one filter without
// a name.
CVoltACLists Lists(const QString &filters)
{
    CVoltACLists lists;
    lists.m_keywords = {L"if", L"for", L"if"};
    for (const QString &filter : filters.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        lists.m_filters.push_back(filter.toStdWString());
    lists.m_functions = {L"range", L"date"};
    return lists;
}

} // namespace

// The lists, the handler and the document manager are built by hand in the cases, on documents the
// kit has opened and parsed. This lets a case choose the word lists and the caret itself, without
// the plug-in being loaded.
class tst_VoltCompletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void listsFromTheDataFile_data();
    void listsFromTheDataFile();
    void listsFromTheApplicationFolder();

    void offeredAtTheCaret_data();
    void offeredAtTheCaret();
    void notOutsideVolt();
    void documentManager();
    void navigationWithoutADocument();

private:
    // Created in initTestCase(), where its options are known, and destroyed in cleanupTestCase()
    // rather than with the test object.
    std::unique_ptr<CPluginTestKit> m_pKit;
    QTemporaryDir m_dir;
};

void tst_VoltCompletion::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CPluginTestKit::SOptions options;
    options.project = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    const QString library = QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/libModuleProbe.so");
    // Checked before the installation so that a library that was not built is reported with its
    // path.
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    // The plug-in has to be installed before Start(), so that it is already there when the kit
    // starts.
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
}

void tst_VoltCompletion::cleanupTestCase()
{
    m_pKit.reset();
}

void tst_VoltCompletion::listsFromTheDataFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("functions");
    // Elements of the three kinds are mixed in the file: each list keeps the order of its own
    // kind, the second "if" stays and "For" keeps its capital.
    QTest::newRow("file order, duplicates kept") << QByteArray(
        "<?xml version=\"1.0\"?>\n<root>\n <keyword name=\"if\"/>\n <filter name=\"upper\"/>\n"
        " <function name=\"range\"/>\n <keyword name=\"For\"/>\n <keyword name=\"if\"/>\n"
        " <filter name=\"e\"/>\n</root>\n") << "if For if"
                                                 << "upper e"
                                                 << "range";
    // Entities in the names are decoded, and single quotes around an attribute work as well as
    // double ones.
    QTest::newRow("escaped names")
        << QByteArray("<root><filter name=\"a&amp;b\"/><function name='x&lt;y'/></root>") << ""
        << "a&b"
        << "x<y";
    // The keyword inside the group is passed over, while the one after it, directly under the
    // root, is still read.
    QTest::newRow("elements not right under root")
        << QByteArray("<root><group><keyword name=\"x\"/></group><keyword name=\"y\"/></root>")
        << "y"
        << ""
        << "";
    QTest::newRow("another root element")
        << QByteArray("<words><keyword name=\"if\"/></words>") << ""
        << ""
        << "";
    // A missing name, an empty one and an attribute called otherwise each add no word, not an
    // empty one.
    QTest::newRow("elements without a name")
        << QByteArray("<root><keyword/><keyword name=\"\"/><filter n=\"x\"/></root>") << ""
        << ""
        << "";
    // The keyword comes before the point where the document breaks off and is still not kept: a
    // file that is not well formed yields nothing instead of a part of its words.
    QTest::newRow("unclosed root") << QByteArray("<root><keyword name=\"if\"/>") << ""
                                   << ""
                                   << "";
    QTest::newRow("not XML") << QByteArray("keyword if\n") << ""
                             << ""
                             << "";
    QTest::newRow("empty file") << QByteArray() << ""
                                << ""
                                << "";
    // "-" is the marker for not writing a file at all, as opposed to the row above, which writes
    // one of zero bytes.
    QTest::newRow("no file") << QByteArray("-") << ""
                             << ""
                             << "";
}

void tst_VoltCompletion::listsFromTheDataFile()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, keywords);
    QFETCH(QString, filters);
    QFETCH(QString, functions);
    const QString path = m_dir.filePath(QStringLiteral("volt_ac.xml"));
    // The rows share one path, so the file of the row before must go first; otherwise "no file"
    // would read the old words. The result is not checked because there is nothing to remove on
    // the first row.
    QFile::remove(path);
    if (xml != "-")
        QVERIFY(writeAll(path, xml));
    // Fresh lists for each row, so words from an earlier load cannot fill in for ones that were
    // not read.
    CVoltACLists lists;
    lists.LoadFile(path.toStdWString());
    QCOMPARE(Joined(lists.m_keywords), keywords);
    QCOMPARE(Joined(lists.m_filters), filters);
    QCOMPARE(Joined(lists.m_functions), functions);
}

void tst_VoltCompletion::listsFromTheApplicationFolder()
{
    // The folder name is appended without a separator, so the application path has to end in one.
    const QString data = QString::fromStdWString(m_pKit->App()->GetAppPath())
                         + QStringLiteral("Plugins/RaptelData");
    QVERIFY(QDir().mkpath(data));
    // One distinct word of each kind: a word put in the wrong list would change the joined text
    // "block/trim/url".
    QVERIFY(writeAll(
        data + QStringLiteral("/volt_ac.xml"),
        "<root><keyword name=\"block\"/><filter name=\"trim\"/><function name=\"url\"/></root>"));
    CVoltACLists lists;
    lists.Load(m_pKit->App());
    QCOMPARE(Joined(lists.m_keywords) + "/" + Joined(lists.m_filters) + "/"
                 + Joined(lists.m_functions),
             QStringLiteral("block/trim/url"));
    // Sets up the second half, loading without a file, which must leave the three lists empty. It
    // also takes the file away from the cases that follow.
    QVERIFY(QFile::remove(data + QStringLiteral("/volt_ac.xml")));
    CVoltACLists none;
    none.Load(m_pKit->App());
    QVERIFY(none.m_keywords.empty() && none.m_filters.empty() && none.m_functions.empty());
}

void tst_VoltCompletion::offeredAtTheCaret_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("offered");
    // The two possible answers. The rows follow one rule: step left from the caret over the word,
    // then look at the character before it. In "{{ name|up" the caret is at column 10, the word
    // covers 8 and 9, and column 7 holds "|", so filters are offered. A blank or a dot in that
    // place gives the keywords and functions.
    const QString words = QStringLiteral("if for if range date");
    const QString filters = QStringLiteral("upper lower");
    QTest::newRow("right after |") << "{{ name|" << filters << filters;
    QTest::newRow("a filter being typed") << "{{ name|up" << filters << filters;
    QTest::newRow("a blank before the word") << "{{ name| up" << filters << words;
    QTest::newRow("a blank after |") << "{{ name| " << filters << words;
    // A "|" at column 0 is not taken for a filter sign, with or without a word after it. The row
    // "a|" marks the border: at column 1 it is.
    QTest::newRow("| in the first column") << "|up" << filters << words;
    QTest::newRow("| alone in the first column") << "|" << filters << words;
    QTest::newRow("| in the second column") << "a|" << filters << filters;
    QTest::newRow("digits and _ belong to the word") << "{{ x|a_1" << filters << filters;
    QTest::newRow("letters beyond ASCII") << "{{ x|\u00e9t\u00e9" << filters << filters;
    // The dot ends the word: from "c" the step left meets "." and not the "|" further away.
    QTest::newRow("a dot before the word") << "{{ a|b.c" << filters << words;
    QTest::newRow("after a variable") << "{{ name" << filters << words;
    QTest::newRow("a statement") << "{% for x in " << filters << words;
    // After "|" an empty filter list means nothing is offered; there is no falling back to the
    // keywords.
    QTest::newRow("no filters after |") << "{{ name|"
                                        << ""
                                        << "";
    QTest::newRow("no filters elsewhere") << "{{ name"
                                          << "" << words;
}

void tst_VoltCompletion::offeredAtTheCaret()
{
    QFETCH(QString, line);
    QFETCH(QString, filters);
    QFETCH(QString, offered);
    // The caret line between others, with text after the caret that is not read.
    const QString text = QStringLiteral("<p>|x</p>\n") + line + QStringLiteral("|after }}\n<p>\n");
    // Opened under an HTML name; the handler under test is the one built below, not one attached
    // by the name.
    CTesselDoc *document = m_pKit->Open(QStringLiteral("page.html"), text);
    QVERIFY(document);
    TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(document);
    QVERIFY(parsed);
    const CVoltACLists lists = Lists(filters);
    // The handler is given plain pointers to the parsed document and the lists, so both are
    // declared before it and outlive it.
    CVoltACHandler handler(m_pKit->App(), parsed.get(), &lists);
    TE::SyntaxParser::ACItems items;
    handler.GetItems(items, line.size(), 1);
    QCOMPARE(Texts(items), offered);
    // The same through the other two ways in, appended to what is there.
    TE::SyntaxParser::ACItems more{items.begin(), items.end()};
    // "more" starts with the n items already found and each call has to add n: two filters make 6
    // items, five words make 15. A call that replaced the items instead of appending would leave
    // fewer.
    handler.GetItemsForChar(more, TE::Base::CTextPoint(line.size(), 1), L'p');
    handler.GetItemsFor(more, line.size(), 1, nullptr);
    QCOMPARE(int(more.size()), 3 * int(items.size()));
    // Looks at the last n items, those GetItemsFor() has added, to see that they are the right
    // words and not just the right number.
    QCOMPARE(Texts(TE::SyntaxParser::ACItems(more.end() - long(items.size()), more.end())),
             offered);
    QVERIFY(!handler.IsTriggerChar(L"|"));
    // The handler does not claim an item even if it produced it. In the row without any items
    // front() would be undefined, so null is passed there.
    QVERIFY(!handler.IsMyItem(items.empty() ? nullptr : items.front()));
    QCOMPARE(QString::fromStdWString(handler.GetName()), QStringLiteral("CVoltACHandler"));
    m_pKit->Close(document);
}

void tst_VoltCompletion::notOutsideVolt()
{
    const QString text = QStringLiteral("<p>{{ name|</p>\n<?php $a = 1; ?>\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("plain.php"), text);
    QVERIFY(document);
    TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(document);
    QVERIFY(parsed);
    const CVoltACLists lists = Lists(QStringLiteral("upper"));
    CVoltACHandler handler(m_pKit->App(), parsed.get(), &lists);
    // The caret sits right after "name|", which would call for filters in Volt. The document has
    // no Volt part, so this position, the one in the PHP code and the start of the text are all
    // refused.
    QVERIFY(!handler.FillItems(PointAfter(text, QStringLiteral("name|")).x, 0));
    const TE::Base::CTextPoint php = PointAfter(text, QStringLiteral("$a"));
    QVERIFY(!handler.FillItems(php.x, php.y));
    QVERIFY(!handler.FillItems(0, 0));
    // A document without its reader offers the lists after the scan found nothing.
    CVoltACHandler bare(m_pKit->App(), nullptr, &lists);
    QVERIFY(!bare.FillItems(0, 0));
    TE::SyntaxParser::ACItems items;
    // With no text to read there is no "|" to find, so the choice falls on the keywords and
    // functions.
    bare.GetItems(items, 5, 0);
    QCOMPARE(Texts(items), QStringLiteral("if for if range date"));
    m_pKit->Close(document);
}

void tst_VoltCompletion::documentManager()
{
    const QString data = QString::fromStdWString(m_pKit->App()->GetAppPath())
                         + QStringLiteral("Plugins/RaptelData");
    QVERIFY(QDir().mkpath(data));
    // The same filter twice, to see the duplicate survive the way through the manager.
    QVERIFY(writeAll(data + QStringLiteral("/volt_ac.xml"),
                     "<root><filter name=\"upper\"/><filter name=\"upper\"/></root>"));
    TE::Raptel::CRaptelDocManager manager;
    manager.Init(m_pKit->App());
    // The file is read on the next turn of the event loop (after the window shows).
    QCoreApplication::processEvents();
    // Removed before Lists() is asked, so the words must already be in memory: reading the file at
    // the time of the question would find nothing.
    QVERIFY(QFile::remove(data + QStringLiteral("/volt_ac.xml")));
    QCOMPARE(Joined(manager.Lists().m_filters), QStringLiteral("upper upper"));
    // Counters and not flags, connected before any document or project is opened, so that a single
    // stray notification during the rest of the case shows at the end.
    int opened = 0;
    int closed = 0;
    manager.sigFrameworkProjectOpened.connect([&opened]() { ++opened; });
    manager.sigFrameworkProjectClosed.connect([&closed]() { ++closed; });
    QStringList equipped;
    // None of these names ends in ".volt"; "c.volt.html" has it in the middle, which is not enough
    // here.
    for (const QString &name : {QStringLiteral("a.html"),
                                QStringLiteral("b.php"),
                                QStringLiteral("c.volt.html"),
                                QStringLiteral("d.css")}) {
        CTesselDoc *document = m_pKit->Open(name, QStringLiteral("<p>{{ x }}</p>\n"));
        QVERIFY(document);
        equipped << name + QLatin1Char('=')
                        + QString::number(m_pKit->HandlerCount(document, L"CVoltACHandler"));
        m_pKit->Close(document);
    }
    QCOMPARE(equipped.join(QLatin1Char(' ')),
             QStringLiteral("a.html=0 b.php=0 c.volt.html=0 d.css=0"));
    // Switching does not decide which documents get the handler.
    manager.Enable();
    QVERIFY(manager.IsActive());
    manager.Disable();
    QVERIFY(!manager.IsActive());
    // A project laid out as a Raptel application is not taken for one.
    const QString folder = m_pKit->MakeFolder(
        QStringLiteral("app"),
        {QStringLiteral("index.php"), QStringLiteral("app/controllers/IndexController.php")});
    // Opening and closing are both done before the counters are compared, since each could raise
    // its own notification.
    QVERIFY(m_pKit->OpenProject(folder));
    m_pKit->CloseProject();
    QCOMPARE(opened, 0);
    QCOMPARE(closed, 0);
    // The manager is local while the kit lives on for the next case, so it is disconnected before
    // it goes out of scope.
    manager.Disconnect();
}

void tst_VoltCompletion::navigationWithoutADocument()
{
    TE::Raptel::CRaptelCorrespondingFileHandler navigation;
    // Asked before Init(), when the handler has no application yet: 0 has to come back here too.
    QCOMPARE(navigation.OnCorrespondingFile(), 0);
    navigation.Init(m_pKit->App());
    // Now with an application but no active document. This relies on the earlier cases having
    // closed what they opened.
    QCOMPARE(navigation.OnCorrespondingFile(), 0);
    // The same question put through the parser's signal instead of a direct call.
    QCOMPARE(m_pKit->Parser()->sigCorrespondingFile(), 0);
    // Must come before the local handler is destroyed, because the parser and its signal outlive
    // it.
    navigation.Disconnect();
}

TESSEL_PLUGIN_KIT_MAIN(tst_VoltCompletion)
#include "tst_voltcompletion.moc"
