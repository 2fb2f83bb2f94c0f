// Flintor's dynamic help in-process on the real parser and project model of the plug-in
// kit: what each edition's index grammar makes of a fixture index, the topics of a
// symbol through the class at the caret and its parents, a malformed index, and the
// shipped indexes.

#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IParserComponent.h"
#include "Lib/MessageBox.h"
#include "Plugins/Flintor/Components/CIDynHelpHandler.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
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

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString Join(const HelpTopics &topics)
{
    QStringList texts;
    for (const auto &topic : topics)
        texts << QString::fromStdWString(topic.first);
    return texts.join(QLatin1Char('|'));
}

QStringList Entries(CFrameworkHelpHandler &handler)
{
    QStringList entries;
    for (const auto &entry : handler.GetIndex())
        entries << QString::fromStdWString(entry.first) + QLatin1Char('=') + QString::fromStdWString(entry.second.display)
                       + QLatin1Char('|')
                       + QString::fromStdWString(CFrameworkHelpHandler::FindMappedString(entry.second, L"online"));
    return entries;
}

} // namespace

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
    QString DataFile(const QString &name) const
    {
        return QString::fromStdWString(m_kit->App()->GetAppPath()) + QStringLiteral("Plugins/FlintorData/") + name;
    }
    template<typename THandler> HelpTopics Search(const QString &symbol, const QString &context)
    {
        // A fresh handler: one query, its visited classes empty.
        THandler handler(m_kit->App());
        handler.Reload(m_kit->App());
        HelpTopics topics;
        handler.GetTopics(symbol.toStdWString(), topics, context.toStdWString());
        return topics;
    }
    void WriteIndexes(const QByteArray &three, const QByteArray &four)
    {
        QVERIFY(WriteFile(DataFile(QStringLiteral("cihelp.xml")), three));
        QVERIFY(WriteFile(DataFile(QStringLiteral("cihelp4.xml")), four));
    }

    std::unique_ptr<CPluginTestKit> m_kit;
    QStringList m_warnings;
};

void tst_FlintorHelp::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    const QString folder = m_kit->WorkDir() + QStringLiteral("/app");
    QVERIFY(WriteFile(folder + QStringLiteral("/classes.php"), kClasses));
    QVERIFY(m_kit->OpenProject(folder));
    QTRY_VERIFY_WITH_TIMEOUT(!m_kit->Parser()->FindDeclarations(L"Sub").empty(), 30000);
}

void tst_FlintorHelp::cleanupTestCase()
{
    m_kit.reset();
}

void tst_FlintorHelp::init()
{
    m_warnings.clear();
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_warnings << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
    WriteIndexes(kIndex, kIndex);
}

void tst_FlintorHelp::grammarOfEdition3()
{
    CCI3DynHelpHandler handler(m_kit->App());
    handler.Reload(m_kit->App());
    // "method" elements are not read; a topic's own name goes into its text.
    QCOMPARE(Entries(handler), (QStringList{
                                   "builder=Builder class|c/builder",
                                   "connectioninterface=ConnectionInterface class|c/ci",
                                   "connectioninterface=Connectioninterface class|c/cl",
                                   "flint_view=flint_view function|f/view",
                                   "flintor\\config=Builder::Flintor\\Config Flintor\\Config namespace|n/config",
                                   "guide=::guide overview|t/guide",
                                   "table=Builder::table method|t/builder/table",
                               }));
    QCOMPARE(handler.GetIndexContext(), std::wstring());
    QVERIFY(m_warnings.isEmpty());
}

void tst_FlintorHelp::grammarOfEdition4()
{
    CCI4DynHelpHandler handler(m_kit->App());
    handler.Reload(m_kit->App());
    QCOMPARE(Entries(handler), (QStringList{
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
    QVERIFY(m_warnings.isEmpty());
}

void tst_FlintorHelp::topics_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");

    QTest::newRow("4: method of the class") << 4 << "where"
                                            << "Builder"
                                            << "::Builder::where : Flintor4";
    QTest::newRow("4: method through the parent") << 4 << "where"
                                                  << "Sub"
                                                  << "::Builder::where : Flintor4";
    QTest::newRow("4: method without a class") << 4 << "where"
                                               << ""
                                               << "Builder::where : Flintor4";
    QTest::newRow("4: parent cycle ends") << 4 << "where"
                                          << "Loop"
                                          << "Builder::where : Flintor4";
    QTest::newRow("4: topic of the class") << 4 << "table"
                                           << "Builder"
                                           << "::Builder::table method : Flintor4";
    QTest::newRow("4: function ignores the context") << 4 << "flint_view"
                                                     << "Builder"
                                                     << "flint_view function : Flintor4";
    QTest::newRow("4: no namespace step") << 4 << "Flintor\\Database\\where"
                                          << ""
                                          << "";
    QTest::newRow("4: namespace entry") << 4 << "Flintor\\Database"
                                        << ""
                                        << "Flintor\\Database namespace : Flintor4";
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
        QCOMPARE(Join(Search<CCI3DynHelpHandler>(symbol, context)), topics);
    else
        QCOMPARE(Join(Search<CCI4DynHelpHandler>(symbol, context)), topics);
    QVERIFY(m_warnings.isEmpty());
}

void tst_FlintorHelp::namesAndSuffixes()
{
    CCI3DynHelpHandler three(m_kit->App());
    CCI4DynHelpHandler four(m_kit->App());
    QCOMPARE(QString::fromStdWString(three.GetClassName()), QStringLiteral("CCI3DynHelpHandler"));
    QCOMPARE(QString::fromStdWString(four.GetClassName()), QStringLiteral("CCI4DynHelpHandler"));
    QCOMPARE(QString::fromStdWString(three.GetTitleSuffix()), QStringLiteral(" : Flintor3"));
    QCOMPARE(QString::fromStdWString(four.GetTitleSuffix()), QStringLiteral(" : Flintor4"));
    four.Reload(m_kit->App());
    QCOMPARE(QString::fromStdWString(four.GetHelpLink(L"where", L"Builder::where : Flintor4")),
             QStringLiteral("m/builder/where"));
}

void tst_FlintorHelp::malformedIndexWarnsPerEdition()
{
    // Cut in the middle of the ConnectionInterface class.
    QByteArray cut(kIndex);
    cut.truncate(cut.indexOf("<method name=\"query\""));
    cut.append("<method name=");
    WriteIndexes(cut, cut);

    CCI3DynHelpHandler three(m_kit->App());
    CCI4DynHelpHandler four(m_kit->App());
    three.Reload(m_kit->App());
    QCOMPARE(m_warnings.size(), 1);
    four.Reload(m_kit->App());
    QCOMPARE(m_warnings.size(), 2);
    for (const QString &warning : m_warnings)
        QVERIFY2(warning.startsWith(QStringLiteral("Warning: ")), qPrintable(warning));
    // What came before the fault stays.
    QCOMPARE(three.GetIndex().size(), size_t(6));
    QCOMPARE(four.GetIndex().size(), size_t(9));

    // A missing index: empty, and silent.
    QVERIFY(QFile::remove(DataFile(QStringLiteral("cihelp.xml"))));
    three.Reload(m_kit->App());
    QCOMPARE(three.GetIndex().size(), size_t(0));
    QCOMPARE(m_warnings.size(), 2);
}

void tst_FlintorHelp::shippedIndexes()
{
    const QString shipped = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/FlintorData/");
    for (const char *name : {"cihelp.xml", "cihelp4.xml"}) {
        QFile file(shipped + QLatin1String(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY(WriteFile(DataFile(QLatin1String(name)), file.readAll()));
    }
    CCI3DynHelpHandler three(m_kit->App());
    CCI4DynHelpHandler four(m_kit->App());
    three.Reload(m_kit->App());
    four.Reload(m_kit->App());
    QVERIFY(m_warnings.isEmpty());
    QVERIFY(three.GetIndex().size() > 10);
    QVERIFY(four.GetIndex().size() > 10);
    HelpTopics topics;
    four.GetTopics(L"where", topics, L"Builder");
    QCOMPARE(Join(topics), QStringLiteral("::Builder::where : Flintor4"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_FlintorHelp)
#include "tst_flintorhelp.moc"
