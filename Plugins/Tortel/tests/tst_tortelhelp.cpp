// Tortel's dynamic help in-process on the real parser, project model and help manager of
// the plug-in kit: what the index grammar makes of fixture indexes (one table), the
// topics of a symbol through the class at the caret and its parents, the one handler
// of the edition switched on, a malformed index, and the shipped indexes.

#include "PluginLib/tests/FrameworkHelpFixture.h"

#include "Guidepost/GuidepostManager.h"
#include "Interface/IPlugin.h"
#include "Plugins/Tortel/Components/CakeDynHelpHandler.h"

#include <QFile>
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

// Document order matters, since a class or namespace element names the scope of the topics after
// it until the next one. The odd entries are deliberate: render occurs under two classes, Set
// differs from set in case, a method and a Class element must be skipped, and one topic has no
// location. malformedIndexWarns() cuts this text and counts the entries before the cut, so a
// change up to the View class changes that number.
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

} // namespace

// One fixture, with its kit and project, serves all tests, while init() puts both index files back
// before each. A test builds its own handler, calls Reload to read the index file and then looks
// at the entries, topics or recorded messages. Edition 3 reads tortel_help.xml and edition 4 reads
// tortel4_help.xml, which is why the two are written as a pair.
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
    QString DataFile(const QString &name) const { return m_fixture.DataFile(name); }
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // A handler that is already loaded needs a Reload to see the new text. QVERIFY returns only
    // from this function, so after a failed write the test is marked as failed but its caller
    // carries on.
    void WriteIndexes(const QByteArray &three, const QByteArray &four)
    {
        QVERIFY(m_fixture.WriteData(QStringLiteral("tortel_help.xml"), three));
        QVERIFY(m_fixture.WriteData(QStringLiteral("tortel4_help.xml"), four));
    }

    CFrameworkHelpFixture m_fixture;
};

void tst_TortelHelp::initTestCase()
{
    // kClasses supplies the parents that the topics rows follow: AppController to PostsController
    // to Controller, and Loop and Knot, which extend each other.
    QVERIFY2(m_fixture.Start({QStringLiteral("TortelData"),
                              kClasses,
                              L"AppController",
                              QStringLiteral("libTortel.so")}),
             qPrintable(m_fixture.Error()));
}

void tst_TortelHelp::cleanupTestCase()
{
    m_fixture.Stop();
}

// Qt Test calls this before each test function and each data row, so a test may overwrite or
// remove the index files without affecting the next one.
void tst_TortelHelp::init()
{
    m_fixture.RecordMessages();
    WriteIndexes(kIndex, kIndex);
}

// An expected entry reads key=title|location. The key is the name in lower case and the list is in
// key order, so the topic render under class Controller becomes render=Controller::render
// method|r.
void tst_TortelHelp::grammar_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("entries");

    const auto wrap = [](const char *body) { return QByteArray("<index>") + body + "</index>"; };
    QTest::newRow("class and its topic")
        << wrap("<class name='Controller' location='c'/><topic name='render' dispname='method' location='r'/>")
        << QStringList{"controller=Controller class|c", "render=Controller::render method|r"};
    // The namespace replaces class A as the scope, so Client is titled App\Http::Client and not
    // A::Client.
    QTest::newRow("namespace sets the scope")
        << wrap("<class name='A' location='a'/><namespace name='App\\Http' location='n'/>"
                "<topic name='Client' dispname='class' location='t'/>")
        << QStringList{"a=A class|a", "app\\http=App\\Http namespace|n", "client=App\\Http::Client class|t"};
    // A topic whose dispname is function gets no scope in its title, whether a namespace or a
    // class stands before it.
    QTest::newRow("function in any scope")
        << wrap("<namespace name='N' location='n'/><topic name='h' dispname='function' location='f'/>"
                "<class name='C' location='c'/><topic name='pr' dispname='function' location='p'/>")
        << QStringList{"c=C class|c", "h=h function|f", "n=N namespace|n", "pr=pr function|p"};
    // With no scope yet the separator still appears, which gives ::guide.
    QTest::newRow("topic before any class")
        << wrap("<topic name='guide' dispname='overview' location='g'/>") << QStringList{"guide=::guide overview|g"};
    // Class, Namespace and method are not known element names and leave no entry. Function with a
    // capital is not the function kind, so F is titled like any scoped topic, here with an empty
    // scope.
    QTest::newRow("names compare exactly")
        << wrap("<Class name='X' location='x'/><Namespace name='Y' location='y'/><method name='m' dispname='method' "
                "location='m'/><topic name='F' dispname='Function' location='f'/>")
        << QStringList{"f=::F Function|f"};
    // An element without attributes still makes an entry: the class has an empty key and the title
    // " class", and the topic after it gets an empty scope.
    QTest::newRow("missing attributes are empty")
        << wrap("<class/><topic name='t'/>") << QStringList{"= class|", "t=::t |"};
    // Entries with the same key are all kept, and the two render topics stay in document order, V
    // before W.
    QTest::newRow("same name twice") << wrap("<class name='V' location='1'/><topic name='render' dispname='method' "
                                             "location='2'/><class name='W' location='3'/><topic name='render' "
                                             "dispname='method' location='4'/>")
                                     << QStringList{"render=V::render method|2", "render=W::render method|4",
                                                    "v=V class|1", "w=W class|3"};
}

// Both files get the row's text, though only the edition 3 handler reads it here. The grammar rows
// must load without any message.
void tst_TortelHelp::grammar()
{
    QFETCH(QByteArray, index);
    QFETCH(QStringList, entries);
    WriteIndexes(index, index);
    CTortelDynHelpHandler3 handler(Kit()->App());
    handler.Reload(Kit()->App());
    QStringList got = CFrameworkHelpFixture::Entries(handler);
    QCOMPARE(got, entries);
    QVERIFY(m_fixture.Messages().isEmpty());
}

// A leading :: in the expected title marks a topic found through the class or namespace in the
// context. Without such a match the topics of that name are listed together, joined by a bar.
void tst_TortelHelp::topics_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");

    QTest::newRow("method of the class") << "render" << "Controller" << "::Controller::render method : Tortel4";
    // The index has no PostsController, so the answer comes from its parent Controller, and
    // View::render is left out.
    QTest::newRow("through the parent") << "render" << "PostsController" << "::Controller::render method : Tortel4";
    QTest::newRow("through two parents") << "set" << "AppController" << "::Controller::set method : Tortel4";
    QTest::newRow("without a class") << "render" << ""
                                     << "Controller::render method : Tortel4|View::render method : Tortel4";
    // Loop and Knot extend each other and neither is in the index. The walk up the parents has to
    // stop, and the answer is then the same as without a class: both set and Set, because names
    // are looked up regardless of case.
    QTest::newRow("parent cycle ends") << "set" << "Loop"
                                       << "Controller::set method : Tortel4|View::Set Function : Tortel4";
    // The title has no leading :: even though Controller is in the index, because a function
    // belongs to no class.
    QTest::newRow("function ignores the class") << "h" << "Controller" << "h function : Tortel4";
    QTest::newRow("case of the symbol") << "RENDER" << "controller" << "::Controller::render method : Tortel4";
    // A namespace serves as context just as a class does.
    QTest::newRow("under a namespace") << "Client" << "App\\Http" << "::App\\Http::Client class : Tortel4";
    // The symbol is looked up whole. Although App\Http and Client are both in the index, the
    // qualified name is not taken apart and finds nothing.
    QTest::newRow("no namespace step") << "App\\Http\\Client" << "" << "";
}

void tst_TortelHelp::topics()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    CTortelDynHelpHandler4 handler(Kit()->App());
    handler.Reload(Kit()->App());
    HelpTopics found;
    handler.GetTopics(symbol.toStdWString(), found, context.toStdWString());
    QCOMPARE(JoinTopicTitles(found), topics);
    QVERIFY(m_fixture.Messages().isEmpty());
}

void tst_TortelHelp::namesAndSuffixes()
{
    CTortelDynHelpHandler3 three(Kit()->App());
    CTortelDynHelpHandler4 four(Kit()->App());
    QCOMPARE(QString::fromStdWString(three.GetClassName()), QStringLiteral("CTortelDynHelpHandler3"));
    QCOMPARE(QString::fromStdWString(four.GetClassName()), QStringLiteral("CTortelDynHelpHandler4"));
    QCOMPARE(QString::fromStdWString(three.GetTitleSuffix()), QStringLiteral(" : Tortel3"));
    QCOMPARE(QString::fromStdWString(four.GetTitleSuffix()), QStringLiteral(" : Tortel4"));
    // Each reads its own index.
    WriteIndexes("<i><class name='Three' location='3'/></i>", "<i><class name='Four' location='4'/></i>");
    three.Reload(Kit()->App());
    four.Reload(Kit()->App());
    QCOMPARE(CFrameworkHelpFixture::Entries(three), QStringList{"three=Three class|3"});
    QCOMPARE(CFrameworkHelpFixture::Entries(four), QStringList{"four=Four class|4"});
    WriteIndexes(kIndex, kIndex);
    four.Reload(Kit()->App());
    // Two topics are called render, so the full title, suffix included, decides between them and
    // gives the link of the one under View.
    QCOMPARE(QString::fromStdWString(four.GetHelpLink(L"render", L"View::render method : Tortel4")),
             QStringLiteral("m/view/render"));
}

// Here the handlers come from the running plug-in through the help manager, not from the test
// itself, so the single expected answer also shows that edition 3 is not among the active ones.
void tst_TortelHelp::onlyTheActiveEditionAnswers()
{
    TE::SDK::IPlugin *plugin = Kit()->Plugins()->GetPlugin(L"Tortel Plugin");
    QVERIFY(plugin);
    plugin->GetActivateHandlers().at(1)->Activate(true);
    QStringList answers;
    for (const auto &handler : Kit()->HelpManager()->GetActiveHandlers()) {
        // Handlers that are not Tortel's may be active too and are passed over.
        if (!QString::fromStdWString(handler->GetClassName()).startsWith(QLatin1String("CTortel")))
            continue;
        // The reload makes the handler read the index that init() has just written.
        handler->Reload(Kit()->App());
        HelpTopics topics;
        handler->GetTopics(L"render", topics, L"PostsController");
        answers << QString::fromStdWString(handler->GetClassName()) + QStringLiteral(": ") + JoinTopicTitles(topics);
    }
    // The edition is switched off before the comparison, because a failing QCOMPARE returns at
    // once and would leave it on for the tests that follow.
    plugin->GetActivateHandlers().at(1)->Activate(false);
    QCOMPARE(answers, QStringList{"CTortelDynHelpHandler4: ::Controller::render method : Tortel4"});
}

void tst_TortelHelp::malformedIndexWarns()
{
    // Cut in the middle of the View class.
    QByteArray cut(kIndex);
    // The text now ends inside the tag of View's render topic, so the View class is the last
    // complete element.
    cut.truncate(cut.indexOf("<topic name=\"render\" dispname=\"method\" location=\"m/view"));
    cut.append("<topic name=");
    WriteIndexes(cut, kIndex);

    CTortelDynHelpHandler3 three(Kit()->App());
    three.Reload(Kit()->App());
    // One load of a damaged index gives exactly one message.
    QCOMPARE(m_fixture.Messages().size(), 1);
    QVERIFY2(m_fixture.Messages().at(0).startsWith(QStringLiteral("Warning: ")),
             qPrintable(m_fixture.Messages().at(0)));
    // What came before the fault stays: guide, controller, render, set, h, app\http,
    // client, pr, view.
    QCOMPARE(three.GetIndex().size(), size_t(9));
    HelpTopics topics;
    three.GetTopics(L"render", topics, L"Controller");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("::Controller::render method : Tortel3"));
    // A second load gives the same, not twice as much.
    three.Reload(Kit()->App());
    QCOMPARE(three.GetIndex().size(), size_t(9));
    // The warning is not held back on later loads: the second Reload adds a second one.
    QCOMPARE(m_fixture.Messages().size(), 2);

    // A missing index or one that is no XML at all: the first empty and silent.
    QVERIFY(QFile::remove(DataFile(QStringLiteral("tortel_help.xml"))));
    three.Reload(Kit()->App());
    QCOMPARE(three.GetIndex().size(), size_t(0));
    QCOMPARE(m_fixture.Messages().size(), 2);
    // The length of 10 is given because the data ends in two zero bytes, which a plain string
    // would lose.
    WriteIndexes(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), kIndex);
    three.Reload(Kit()->App());
    QCOMPARE(three.GetIndex().size(), size_t(0));
    // Not XML at all: malformed too.
    QCOMPARE(m_fixture.Messages().size(), 3);
}

// The shipped files are copied over the fixture's indexes, so the handlers load them by the same
// path as in the other tests. Both must load without a message.
void tst_TortelHelp::shippedIndexes()
{
    const QString shipped = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/TortelData/");
    for (const char *name : {"tortel_help.xml", "tortel4_help.xml"}) {
        QFile file(shipped + QLatin1String(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY(m_fixture.WriteData(QLatin1String(name), file.readAll()));
    }
    CTortelDynHelpHandler3 three(Kit()->App());
    CTortelDynHelpHandler4 four(Kit()->App());
    three.Reload(Kit()->App());
    four.Reload(Kit()->App());
    QVERIFY(m_fixture.Messages().isEmpty());
    // The casts give both pointers the common base type, which the braced list needs.
    for (CFrameworkHelpHandler *handler : {static_cast<CFrameworkHelpHandler *>(&three), static_cast<CFrameworkHelpHandler *>(&four)}) {
        // The bound only rules out an index that loaded nearly empty; below it, each entry must
        // have a link under "online".
        QVERIFY(handler->GetIndex().size() > 30);
        for (const auto &entry : handler->GetIndex())
            QVERIFY2(!CFrameworkHelpHandler::FindMappedString(entry.second, L"online").empty(),
                     qPrintable(QString::fromStdWString(entry.second.display)));
    }
    // PostsController comes from the fixture's project and Controller from the shipped index, so
    // this answer needs both.
    HelpTopics topics;
    four.GetTopics(L"render", topics, L"PostsController");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("::Controller::render method : Tortel4"));
    // The list is emptied so that the second comparison sees only the answer to the second
    // question.
    topics.clear();
    // SessionComponent is not among the fixture's classes, so the context has to match the class
    // in the index directly, without any parents from the project.
    three.GetTopics(L"setFlash", topics, L"SessionComponent");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("::SessionComponent::setFlash method : Tortel3"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_TortelHelp)
#include "tst_tortelhelp.moc"
