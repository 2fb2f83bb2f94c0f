// Tortel's dynamic help in-process on the real parser, project model and help manager of
// the plug-in kit: what the index grammar makes of fixture indexes (one table), the
// topics of a symbol through the class at the caret and its parents, the one handler
// of the edition switched on, a malformed index, and the shipped indexes.

#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Lib/MessageBox.h"
#include "Plugins/Tortel/Components/CakeDynHelpHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QtTest>

using namespace TE::Tortel;
using TE::DynHelp::CFrameworkHelpHandler;
using TE::DynHelp::HelpTopics;

namespace {

// PostsController extends Controller; AppController extends PostsController.
const char kClasses[] = "<?php\n"
                        "class Controller {}\n"
                        "class PostsController extends Controller {}\n"
                        "class AppController extends PostsController {}\n"
                        "class Loop extends Knot {}\n"
                        "class Knot extends Loop {}\n";

const char kIndex[] = "<?xml version=\"1.0\"?>\n"
                      "<index>\n"
                      "  <topic name=\"guide\" dispname=\"overview\" location=\"t/guide\"/>\n"
                      "  <class name=\"Controller\" location=\"c/controller\"/>\n"
                      "  <topic name=\"render\" dispname=\"method\" location=\"m/controller/render\"/>\n"
                      "  <topic name=\"set\" dispname=\"method\" location=\"m/controller/set\"/>\n"
                      "  <topic name=\"h\" dispname=\"function\" location=\"f/h\"/>\n"
                      "  <namespace name=\"App\\Http\" location=\"n/http\"/>\n"
                      "  <topic name=\"Client\" dispname=\"class\" location=\"t/http/client\"/>\n"
                      "  <topic name=\"pr\" dispname=\"function\" location=\"f/pr\"/>\n"
                      "  <class name=\"View\" location=\"c/view\"/>\n"
                      "  <topic name=\"render\" dispname=\"method\" location=\"m/view/render\"/>\n"
                      "  <method name=\"element\" dispname=\"method\" location=\"x/ignored\"/>\n"
                      "  <Class name=\"Cased\" location=\"x/cased\"/>\n"
                      "  <topic name=\"Set\" dispname=\"Function\" location=\"m/view/Set\"/>\n"
                      "  <topic name=\"nowhere\" dispname=\"method\"/>\n"
                      "</index>\n";

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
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

class tst_TortelHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void grammar_data();
    void grammar();
    void topics_data();
    void topics();
    void namesAndSuffixes();
    void onlyTheActiveEditionAnswers();
    void malformedIndexWarns();
    void shippedIndexes();

private:
    QString DataFile(const QString &name) const
    {
        return QString::fromStdWString(m_kit->App()->GetAppPath()) + QStringLiteral("Plugins/TortelData/") + name;
    }
    void WriteIndexes(const QByteArray &three, const QByteArray &four)
    {
        QVERIFY(WriteFile(DataFile(QStringLiteral("tortel_help.xml")), three));
        QVERIFY(WriteFile(DataFile(QStringLiteral("tortel4_help.xml")), four));
    }

    std::unique_ptr<CPluginTestKit> m_kit;
    QStringList m_warnings;
};

void tst_TortelHelp::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTortel.so");
    QVERIFY(m_kit->InstallPlugin(library));
    QVERIFY(m_kit->Start());
    const QString folder = m_kit->WorkDir() + QStringLiteral("/app");
    QVERIFY(WriteFile(folder + QStringLiteral("/classes.php"), kClasses));
    QVERIFY(m_kit->OpenProject(folder));
    QTRY_VERIFY_WITH_TIMEOUT(!m_kit->Parser()->FindDeclarations(L"AppController").empty(), 30000);
}

void tst_TortelHelp::cleanupTestCase()
{
    m_kit.reset();
}

void tst_TortelHelp::init()
{
    m_warnings.clear();
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_warnings << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
    WriteIndexes(kIndex, kIndex);
}

void tst_TortelHelp::grammar_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("entries");

    const auto wrap = [](const char *body) { return QByteArray("<index>") + body + "</index>"; };
    QTest::newRow("class and its topic")
        << wrap("<class name='Controller' location='c'/><topic name='render' dispname='method' location='r'/>")
        << QStringList{"controller=Controller class|c", "render=Controller::render method|r"};
    QTest::newRow("namespace sets the scope")
        << wrap("<class name='A' location='a'/><namespace name='App\\Http' location='n'/>"
                "<topic name='Client' dispname='class' location='t'/>")
        << QStringList{"a=A class|a", "app\\http=App\\Http namespace|n", "client=App\\Http::Client class|t"};
    QTest::newRow("function in any scope")
        << wrap("<namespace name='N' location='n'/><topic name='h' dispname='function' location='f'/>"
                "<class name='C' location='c'/><topic name='pr' dispname='function' location='p'/>")
        << QStringList{"c=C class|c", "h=h function|f", "n=N namespace|n", "pr=pr function|p"};
    QTest::newRow("topic before any class")
        << wrap("<topic name='guide' dispname='overview' location='g'/>") << QStringList{"guide=::guide overview|g"};
    QTest::newRow("names compare exactly")
        << wrap("<Class name='X' location='x'/><Namespace name='Y' location='y'/><method name='m' dispname='method' "
                "location='m'/><topic name='F' dispname='Function' location='f'/>")
        << QStringList{"f=::F Function|f"};
    QTest::newRow("missing attributes are empty")
        << wrap("<class/><topic name='t'/>") << QStringList{"= class|", "t=::t |"};
    QTest::newRow("same name twice") << wrap("<class name='V' location='1'/><topic name='render' dispname='method' "
                                             "location='2'/><class name='W' location='3'/><topic name='render' "
                                             "dispname='method' location='4'/>")
                                     << QStringList{"render=V::render method|2", "render=W::render method|4",
                                                    "v=V class|1", "w=W class|3"};
}

void tst_TortelHelp::grammar()
{
    QFETCH(QByteArray, index);
    QFETCH(QStringList, entries);
    WriteIndexes(index, index);
    CTortelDynHelpHandler3 handler(m_kit->App());
    handler.Reload(m_kit->App());
    QStringList got = Entries(handler);
    QCOMPARE(got, entries);
    QVERIFY(m_warnings.isEmpty());
}

void tst_TortelHelp::topics_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");

    QTest::newRow("method of the class") << "render" << "Controller" << "::Controller::render method : Tortel4";
    QTest::newRow("through the parent") << "render" << "PostsController" << "::Controller::render method : Tortel4";
    QTest::newRow("through two parents") << "set" << "AppController" << "::Controller::set method : Tortel4";
    QTest::newRow("without a class") << "render" << ""
                                     << "Controller::render method : Tortel4|View::render method : Tortel4";
    QTest::newRow("parent cycle ends") << "set" << "Loop"
                                       << "Controller::set method : Tortel4|View::Set Function : Tortel4";
    QTest::newRow("function ignores the class") << "h" << "Controller" << "h function : Tortel4";
    QTest::newRow("case of the symbol") << "RENDER" << "controller" << "::Controller::render method : Tortel4";
    QTest::newRow("under a namespace") << "Client" << "App\\Http" << "::App\\Http::Client class : Tortel4";
    QTest::newRow("no namespace step") << "App\\Http\\Client" << "" << "";
}

void tst_TortelHelp::topics()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    CTortelDynHelpHandler4 handler(m_kit->App());
    handler.Reload(m_kit->App());
    HelpTopics found;
    handler.GetTopics(symbol.toStdWString(), found, context.toStdWString());
    QCOMPARE(JoinTopicTitles(found), topics);
    QVERIFY(m_warnings.isEmpty());
}

void tst_TortelHelp::namesAndSuffixes()
{
    CTortelDynHelpHandler3 three(m_kit->App());
    CTortelDynHelpHandler4 four(m_kit->App());
    QCOMPARE(QString::fromStdWString(three.GetClassName()), QStringLiteral("CTortelDynHelpHandler3"));
    QCOMPARE(QString::fromStdWString(four.GetClassName()), QStringLiteral("CTortelDynHelpHandler4"));
    QCOMPARE(QString::fromStdWString(three.GetTitleSuffix()), QStringLiteral(" : Tortel3"));
    QCOMPARE(QString::fromStdWString(four.GetTitleSuffix()), QStringLiteral(" : Tortel4"));
    // Each reads its own index.
    WriteIndexes("<i><class name='Three' location='3'/></i>", "<i><class name='Four' location='4'/></i>");
    three.Reload(m_kit->App());
    four.Reload(m_kit->App());
    QCOMPARE(Entries(three), QStringList{"three=Three class|3"});
    QCOMPARE(Entries(four), QStringList{"four=Four class|4"});
    WriteIndexes(kIndex, kIndex);
    four.Reload(m_kit->App());
    QCOMPARE(QString::fromStdWString(four.GetHelpLink(L"render", L"View::render method : Tortel4")),
             QStringLiteral("m/view/render"));
}

void tst_TortelHelp::onlyTheActiveEditionAnswers()
{
    TE::SDK::IPlugin *plugin = m_kit->Plugins()->GetPlugin(L"Tortel Plugin");
    QVERIFY(plugin);
    plugin->GetActivateHandlers().at(1)->Activate(true);
    QStringList answers;
    for (const auto &handler : m_kit->HelpManager()->GetActiveHandlers()) {
        if (!QString::fromStdWString(handler->GetClassName()).startsWith(QLatin1String("CTortel")))
            continue;
        handler->Reload(m_kit->App());
        HelpTopics topics;
        handler->GetTopics(L"render", topics, L"PostsController");
        answers << QString::fromStdWString(handler->GetClassName()) + QStringLiteral(": ") + JoinTopicTitles(topics);
    }
    plugin->GetActivateHandlers().at(1)->Activate(false);
    QCOMPARE(answers, QStringList{"CTortelDynHelpHandler4: ::Controller::render method : Tortel4"});
}

void tst_TortelHelp::malformedIndexWarns()
{
    // Cut in the middle of the View class.
    QByteArray cut(kIndex);
    cut.truncate(cut.indexOf("<topic name=\"render\" dispname=\"method\" location=\"m/view"));
    cut.append("<topic name=");
    WriteIndexes(cut, kIndex);

    CTortelDynHelpHandler3 three(m_kit->App());
    three.Reload(m_kit->App());
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY2(m_warnings.at(0).startsWith(QStringLiteral("Warning: ")), qPrintable(m_warnings.at(0)));
    // What came before the fault stays: guide, controller, render, set, h, app\http,
    // client, pr, view.
    QCOMPARE(three.GetIndex().size(), size_t(9));
    HelpTopics topics;
    three.GetTopics(L"render", topics, L"Controller");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("::Controller::render method : Tortel3"));
    // A second load gives the same, not twice as much.
    three.Reload(m_kit->App());
    QCOMPARE(three.GetIndex().size(), size_t(9));
    QCOMPARE(m_warnings.size(), 2);

    // A missing index or one that is no XML at all: the first empty and silent.
    QVERIFY(QFile::remove(DataFile(QStringLiteral("tortel_help.xml"))));
    three.Reload(m_kit->App());
    QCOMPARE(three.GetIndex().size(), size_t(0));
    QCOMPARE(m_warnings.size(), 2);
    WriteIndexes(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), kIndex);
    three.Reload(m_kit->App());
    QCOMPARE(three.GetIndex().size(), size_t(0));
    // Not XML at all: malformed too.
    QCOMPARE(m_warnings.size(), 3);
}

void tst_TortelHelp::shippedIndexes()
{
    const QString shipped = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/TortelData/");
    for (const char *name : {"tortel_help.xml", "tortel4_help.xml"}) {
        QFile file(shipped + QLatin1String(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY(WriteFile(DataFile(QLatin1String(name)), file.readAll()));
    }
    CTortelDynHelpHandler3 three(m_kit->App());
    CTortelDynHelpHandler4 four(m_kit->App());
    three.Reload(m_kit->App());
    four.Reload(m_kit->App());
    QVERIFY(m_warnings.isEmpty());
    for (CFrameworkHelpHandler *handler : {static_cast<CFrameworkHelpHandler *>(&three), static_cast<CFrameworkHelpHandler *>(&four)}) {
        QVERIFY(handler->GetIndex().size() > 30);
        for (const auto &entry : handler->GetIndex())
            QVERIFY2(!CFrameworkHelpHandler::FindMappedString(entry.second, L"online").empty(),
                     qPrintable(QString::fromStdWString(entry.second.display)));
    }
    HelpTopics topics;
    four.GetTopics(L"render", topics, L"PostsController");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("::Controller::render method : Tortel4"));
    topics.clear();
    three.GetTopics(L"setFlash", topics, L"SessionComponent");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("::SessionComponent::setFlash method : Tortel3"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_TortelHelp)
#include "tst_tortelhelp.moc"
