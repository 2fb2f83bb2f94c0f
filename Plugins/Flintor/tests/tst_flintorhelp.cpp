// Flintor's dynamic help in-process on the real parser and project model of the plug-in
// kit: what each edition's index grammar makes of a fixture index, the topics of a
// symbol through the class at the caret and its parents, a malformed index, and the
// shipped indexes.

#include "PluginLib/tests/FrameworkHelpFixture.h"
#include "Plugins/Flintor/Components/CIDynHelpHandler.h"

#include <QFile>
#include <QtTest>

using namespace TE::Flintor;
using TE::DynHelp::CFrameworkHelpHandler;
using TE::DynHelp::HelpTopics;

namespace {

// Sub extends Builder; Loop and Knot each other's parent.
const char kClasses[] = "<?php\n"
                        "class Builder {}\n"
                        "class Sub extends Builder {}\n"
                        "class Loop extends Knot {}\n"
                        "class Knot extends Loop {}\n";

// Element order matters, because a method or topic is filed under the class element above it:
// "where" and "table" land under Builder, "query" under ConnectionInterface. "guide" stands ahead
// of the first class, so its title begins with a bare "::". The two ConnectionInterface spellings
// differ in the case of one letter and share a lower-case key. The closing "function" and "Class"
// elements yield no entry in either edition, which shows that element names are matched exactly. A
// new row changes the expected lists below and, if placed above "query", the sizes in the
// malformed-index test.
const char kIndex[]
    = "<?xml version=\"1.0\"?>\n"
      "<index>\n"
      "  <topic name=\"guide\" dispname=\"overview\" location=\"t/guide\"/>\n"
      "  <class name=\"Builder\" location=\"c/builder\"/>\n"
      "  <method name=\"where\" dispname=\"where\" location=\"m/builder/where\"/>\n"
      "  <topic name=\"table\" dispname=\"method\" location=\"t/builder/table\"/>\n"
      "  <topic name=\"flint_view\" dispname=\"function\" location=\"f/view\"/>\n"
      "  <method name=\"flint_url\" dispname=\"function\" location=\"f/url\"/>\n"
      "  <method name=\"Flintor\\Database\" dispname=\"Flintor\\Database namespace\" location=\"n/db\"/>\n"
      "  <topic name=\"Flintor\\Config\" dispname=\"Flintor\\Config namespace\" location=\"n/config\"/>\n"
      "  <class name=\"ConnectionInterface\" location=\"c/ci\"/>\n"
      "  <method name=\"query\" dispname=\"query\" location=\"m/ci/query\"/>\n"
      "  <class name=\"Connectioninterface\" location=\"c/cl\"/>\n"
      "  <function name=\"where\" dispname=\"where\" location=\"x/ignored\"/>\n"
      "  <Class name=\"Cased\" location=\"x/cased\"/>\n"
      "</index>\n";

} // namespace

// Drives the help handlers of both editions against index files that the fixture keeps in its own
// data folder. Each test function, and each data row, starts with init writing the same index
// under both file names; a handler then reads its index on Reload, and the test looks at the
// entries, at the topics of a symbol or at the recorded messages. The fixture is started once and
// shared, so a test that rewrites or removes an index relies on the next init to put it back.
class tst_FlintorHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void grammarOfEdition3();
    void grammarOfEdition4();
    void topics_data();
    void topics();
    void namesAndSuffixes();
    void malformedIndexWarnsPerEdition();
    void shippedIndexes();

private:
    QString DataFile(const QString &name) const { return m_fixture.DataFile(name); }
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // The handler type is a template argument and so fixed at compile time. That is why topics()
    // has to branch on the edition it fetched from the data row instead of passing the number on.
    template<typename THandler> HelpTopics Search(const QString &symbol, const QString &context)
    {
        return m_fixture.Search<THandler>(symbol, context);
    }
    // Writes the edition 3 text to cihelp.xml and the edition 4 text to cihelp4.xml. It has to
    // return void, since a failing QVERIFY leaves the function with a plain return.
    void WriteIndexes(const QByteArray &three, const QByteArray &four)
    {
        QVERIFY(m_fixture.WriteData(QStringLiteral("cihelp.xml"), three));
        QVERIFY(m_fixture.WriteData(QStringLiteral("cihelp4.xml"), four));
    }

    CFrameworkHelpFixture m_fixture;
};

void tst_FlintorHelp::initTestCase()
{
    // A failure here makes Qt Test skip the test functions. The class source goes in along with
    // the folder name, so the parent lookups in topics() run on parsed PHP classes.
    QVERIFY2(m_fixture.Start({QStringLiteral("FlintorData"), kClasses, L"Sub", {}}),
             qPrintable(m_fixture.Error()));
}

void tst_FlintorHelp::cleanupTestCase()
{
    m_fixture.Stop();
}

// Qt Test calls this before every test function and before every data row. RecordMessages has to
// start an empty record: shippedIndexes runs after a test that ends with two warnings and still
// expects none.
void tst_FlintorHelp::init()
{
    m_fixture.RecordMessages();
    WriteIndexes(kIndex, kIndex);
}

// The shared index gives seven entries here: three classes and four topics. Keys are lower-cased
// while titles keep the spelling of the file. The Flintor\Config topic is still treated as a
// member of Builder, the class above it, so its title has the Builder prefix and the name twice;
// edition 4 turns the same element into a plain namespace entry.
void tst_FlintorHelp::grammarOfEdition3()
{
    CCI3DynHelpHandler handler(Kit()->App());
    handler.Reload(Kit()->App());
    // "method" elements are not read; a topic's own name goes into its text.
    QCOMPARE(CFrameworkHelpFixture::Entries(handler),
             (QStringList{
                 "builder=Builder class|c/builder",
                 "connectioninterface=ConnectionInterface class|c/ci",
                 "connectioninterface=Connectioninterface class|c/cl",
                 "flint_view=flint_view function|f/view",
                 "flintor\\config=Builder::Flintor\\Config Flintor\\Config namespace|n/config",
                 "guide=::guide overview|t/guide",
                 "table=Builder::table method|t/builder/table",
             }));
    // The index offers no context of its own in either edition.
    QCOMPARE(handler.GetIndexContext(), std::wstring());
    QVERIFY(m_fixture.Messages().isEmpty());
}

// Eleven entries: the seven of edition 3 plus the four "method" elements. A plain method becomes
// Class::name, as in Builder::where, while a dispname of "function" or one ending in "namespace"
// drops the class, as for flint_url and Flintor\Database. ConnectionInterface is titled an
// interface and Connectioninterface a class, so the case of that one letter decides.
void tst_FlintorHelp::grammarOfEdition4()
{
    CCI4DynHelpHandler handler(Kit()->App());
    handler.Reload(Kit()->App());
    QCOMPARE(CFrameworkHelpFixture::Entries(handler),
             (QStringList{
                 "builder=Builder class|c/builder",
                 "connectioninterface=ConnectionInterface interface|c/ci",
                 "connectioninterface=Connectioninterface class|c/cl",
                 "flint_url=flint_url function|f/url",
                 "flint_view=flint_view function|f/view",
                 "flintor\\config=Flintor\\Config namespace|n/config",
                 "flintor\\database=Flintor\\Database namespace|n/db",
                 "guide=::guide overview|t/guide",
                 "query=ConnectionInterface::query|m/ci/query",
                 "table=Builder::table method|t/builder/table",
                 "where=Builder::where|m/builder/where",
             }));
    QCOMPARE(handler.GetIndexContext(), std::wstring());
    QVERIFY(m_fixture.Messages().isEmpty());
}

// An empty "topics" column means that nothing may be found. Several topics are joined by "|", and
// each title ends in the suffix of its edition.
void tst_FlintorHelp::topics_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");

    // The leading "::" marks a topic found through the class in the context. The same entry found
    // without one reads "Builder::where", so the expected text also tells which way the search
    // went.
    QTest::newRow("4: method of the class") << 4 << "where"
                                            << "Builder"
                                            << "::Builder::where : Flintor4";
    // Sub has no entries of its own; the search climbs to Builder, and the title names the class
    // that owns the method.
    QTest::newRow("4: method through the parent") << 4 << "where"
                                                  << "Sub"
                                                  << "::Builder::where : Flintor4";
    QTest::newRow("4: method without a class") << 4 << "where"
                                               << ""
                                               << "Builder::where : Flintor4";
    // Loop and Knot lead back to each other and neither is in the index. The climb has to stop,
    // after which the search without a class gives the title with no leading "::".
    QTest::newRow("4: parent cycle ends") << 4 << "where"
                                          << "Loop"
                                          << "Builder::where : Flintor4";
    QTest::newRow("4: topic of the class") << 4 << "table"
                                           << "Builder"
                                           << "::Builder::table method : Flintor4";
    QTest::newRow("4: function ignores the context") << 4 << "flint_view"
                                                     << "Builder"
                                                     << "flint_view function : Flintor4";
    // "where" is in the index, but the qualified symbol is not cut down to its last part, so
    // nothing matches.
    QTest::newRow("4: no namespace step") << 4 << "Flintor\\Database\\where"
                                          << ""
                                          << "";
    QTest::newRow("4: namespace entry") << 4 << "Flintor\\Database"
                                        << ""
                                        << "Flintor\\Database namespace : Flintor4";
    // Both entries share the key "connectioninterface", so one symbol brings both, in index order.
    QTest::newRow("4: interface and class") << 4 << "ConnectionInterface"
                                            << ""
                                            << "ConnectionInterface interface : Flintor4|Connectioninterface class : Flintor4";
    QTest::newRow("3: method not read") << 3 << "where"
                                        << "Builder"
                                        << "";
    QTest::newRow("3: topic of the class") << 3 << "table"
                                           << "Sub"
                                           << "::Builder::table method : Flintor3";
    QTest::newRow("3: function ignores the context") << 3 << "flint_view"
                                                     << "Builder"
                                                     << "flint_view function : Flintor3";
    // The lower-case symbol finds the same two entries, which shows that the lookup ignores case;
    // edition 3 titles both as classes.
    QTest::newRow("3: interface is a class") << 3 << "connectioninterface"
                                             << ""
                                             << "ConnectionInterface class : Flintor3|Connectioninterface class : Flintor3";
}

void tst_FlintorHelp::topics()
{
    QFETCH(int, edition);
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    if (edition == 3)
        QCOMPARE(JoinTopicTitles(Search<CCI3DynHelpHandler>(symbol, context)), topics);
    else
        QCOMPARE(JoinTopicTitles(Search<CCI4DynHelpHandler>(symbol, context)), topics);
    // Guards against a search that gives the right topics but also warns about the index.
    QVERIFY(m_fixture.Messages().isEmpty());
}

void tst_FlintorHelp::namesAndSuffixes()
{
    CCI3DynHelpHandler three(Kit()->App());
    CCI4DynHelpHandler four(Kit()->App());
    QCOMPARE(QString::fromStdWString(three.GetClassName()), QStringLiteral("CCI3DynHelpHandler"));
    QCOMPARE(QString::fromStdWString(four.GetClassName()), QStringLiteral("CCI4DynHelpHandler"));
    QCOMPARE(QString::fromStdWString(three.GetTitleSuffix()), QStringLiteral(" : Flintor3"));
    QCOMPARE(QString::fromStdWString(four.GetTitleSuffix()), QStringLiteral(" : Flintor4"));
    // GetHelpLink takes a topic title with its edition suffix and returns the location from the
    // index. The handler has to be reloaded first, because the link comes from the entries read
    // there.
    four.Reload(Kit()->App());
    QCOMPARE(QString::fromStdWString(four.GetHelpLink(L"where", L"Builder::where : Flintor4")),
             QStringLiteral("m/builder/where"));
}

// Each handler reports its own broken index once, so the count goes from one to two as the
// handlers are reloaded in turn.
void tst_FlintorHelp::malformedIndexWarnsPerEdition()
{
    // Cut in the middle of the ConnectionInterface class.
    QByteArray cut(kIndex);
    // Everything from the "query" method on is dropped, then an unfinished tag is added so that
    // the parser meets its error inside an element.
    cut.truncate(cut.indexOf("<method name=\"query\""));
    cut.append("<method name=");
    WriteIndexes(cut, cut);

    CCI3DynHelpHandler three(Kit()->App());
    CCI4DynHelpHandler four(Kit()->App());
    three.Reload(Kit()->App());
    QCOMPARE(m_fixture.Messages().size(), 1);
    four.Reload(Kit()->App());
    QCOMPARE(m_fixture.Messages().size(), 2);
    for (const QString &warning : m_fixture.Messages())
        QVERIFY2(warning.startsWith(QStringLiteral("Warning: ")), qPrintable(warning));
    // What came before the fault stays.
    QCOMPARE(three.GetIndex().size(), size_t(6));
    // Nine elements precede the cut: guide, Builder, where, table, flint_view, flint_url, the two
    // namespaces and ConnectionInterface. Edition 3 skips the three "method" elements among them,
    // where, flint_url and Flintor\Database, which leaves its six.
    QCOMPARE(four.GetIndex().size(), size_t(9));

    // A missing index: empty, and silent.
    QVERIFY(QFile::remove(DataFile(QStringLiteral("cihelp.xml"))));
    // The second Reload replaces the six entries instead of adding to them, and the message count
    // stays at two.
    three.Reload(Kit()->App());
    QCOMPARE(three.GetIndex().size(), size_t(0));
    QCOMPARE(m_fixture.Messages().size(), 2);
}

void tst_FlintorHelp::shippedIndexes()
{
    // The shipped files are copied over the fixture's indexes, since the handlers read from the
    // fixture's data folder. TESSEL_BIN_DIR has to point at a built program tree, or the open
    // below fails and names the path it tried.
    const QString shipped = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/FlintorData/");
    for (const char *name : {"cihelp.xml", "cihelp4.xml"}) {
        QFile file(shipped + QLatin1String(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY(m_fixture.WriteData(QLatin1String(name), file.readAll()));
    }
    CCI3DynHelpHandler three(Kit()->App());
    CCI4DynHelpHandler four(Kit()->App());
    three.Reload(Kit()->App());
    four.Reload(Kit()->App());
    QVERIFY(m_fixture.Messages().isEmpty());
    // A floor instead of an exact count lets the shipped index change. The shared fixture index
    // gives edition 3 just seven entries, so passing also shows that the copied file was the one
    // read.
    QVERIFY(three.GetIndex().size() > 10);
    QVERIFY(four.GetIndex().size() > 10);
    HelpTopics topics;
    four.GetTopics(L"where", topics, L"Builder");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("::Builder::where : Flintor4"));
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it.
TESSEL_PLUGIN_KIT_MAIN(tst_FlintorHelp)
#include "tst_flintorhelp.moc"
