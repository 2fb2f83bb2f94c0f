// The Vantor help handlers over their own help indexes, with the class records of the
// real parser for a project's classes: topics by version, class chains, the hook topic
// of module files, links, reloads and damaged or missing indexes.
#include "App/Document/TesselDoc.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IDocument.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"
#include "Lib/Exceptions.h"
#include "Lib/MessageBox.h"
#include "Plugins/Vantor/Components/VantorDynHelpHandler.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::DynHelp;
using namespace TE::Vantor;

namespace {

// The kit's documents have no child frames; the active view is the view of the
// document whose editing view is active, as the program's active frame would give it.
class CActiveDocumentView final : public TE::SDK::IView
{
public:
    TE::SDK::IDocument *document = nullptr;

    TE::SDK::IDocument *GetDocument() override { return document; }
    void ActivateFrame() override {}
    void Close() override {}
    TE::SDK::IChildFrame *GetChildFrame() override { return nullptr; }
    void Destroy() override {}
};

class CHelpKitApp final : public CPluginKitApp
{
public:
    CHelpKitApp(int &argc, char **argv)
        : CPluginKitApp(argc, argv)
    {}

    TE::SDK::IView *GetActiveView() override
    {
        TE::SDK::IStandartDocument *document
            = m_pActiveEdit ? m_pActiveEdit->GetDocument() : nullptr;
        if (!document)
            throw TE::Base::CWorkError(std::wstring(L"No active view"), __LINE__, __FILE__);
        m_view.document = document;
        return &m_view;
    }

private:
    CActiveDocumentView m_view;
};

const QString kAddress = QString::fromWCharArray(kVantorApiAddressDefault);

// Classes of the project: K and M lead to VantorKernel of the help index; A and B are
// each other's base.
const char kClasses[] = "<?php\n"
                        "class K extends VantorKernel {}\n"
                        "class M extends K {}\n"
                        "class A extends B {}\n"
                        "class B extends A {}\n"
                        "class Plain {}\n";

} // namespace

class tst_VantorHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void topics_data();
    void topics();
    void noFallbackAfterAQualifiedTopic();
    void helpLink_data();
    void helpLink();
    void hookName_data();
    void hookName();
    void reloadTwiceListsEachTopicOnce();
    void malformedIndexWarnsOnceAndKeepsTheTopicsBefore();
    void missingIndexGivesNoTopics();
    void topicWithoutLocationHasNoLink();
    void apiAddressSetting();

private:
    CVantorDynHelpHandler &Handler(int version) { return *m_handlers.at(version - 6); }
    QString IndexPath(int version) const
    {
        return QString::fromStdWString(m_kit->App()->GetAppPath())
               + QStringLiteral("Plugins/VantorData/dpl%1.xml").arg(version);
    }
    // Searches as the dynamic help component does for one candidate class.
    HelpTopics Search(CVantorDynHelpHandler &handler, const QString &symbol, const QString &context)
    {
        HelpTopics topics;
        handler.FindSymbolAtCaret();
        handler.GetTopics(symbol.toStdWString(), topics, context.toStdWString());
        return topics;
    }

    std::unique_ptr<CPluginTestKit> m_kit;
    std::vector<boost::shared_ptr<CVantorDynHelpHandler>> m_handlers;
    QStringList m_warnings;
};

void tst_VantorHelp::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    // The help indexes where the plug-in's data lies beside the program.
    const QString data = QString::fromStdWString(m_kit->App()->GetAppPath())
                         + QStringLiteral("Plugins/VantorData");
    QVERIFY(QDir().mkpath(data));
    const QString source
        = qEnvironmentVariable("TESSEL_SOURCE_DIR") + QStringLiteral("/Plugins/VantorData");
    for (int version = 6; version <= 9; ++version) {
        const QString name = QStringLiteral("/dpl%1.xml").arg(version);
        QVERIFY2(QFile::copy(source + name, data + name), qPrintable(source + name));
    }

    const QString site = m_kit->WorkDir() + QStringLiteral("/site");
    QVERIFY(QDir().mkpath(site));
    QFile classes(site + QStringLiteral("/classes.php"));
    QVERIFY(classes.open(QIODevice::WriteOnly));
    classes.write(kClasses);
    classes.close();
    QVERIFY(m_kit->OpenProject(site));
    QTRY_VERIFY_WITH_TIMEOUT(!m_kit->Parser()->FindDeclarations(L"Plain").empty(), 30000);

    m_handlers.push_back(boost::make_shared<CVantor6DynHelpHandler>(m_kit->App()));
    m_handlers.push_back(boost::make_shared<CVantor7DynHelpHandler>(m_kit->App()));
    m_handlers.push_back(boost::make_shared<CVantor8DynHelpHandler>(m_kit->App()));
    m_handlers.push_back(boost::make_shared<CVantor9DynHelpHandler>(m_kit->App()));
    for (const auto &handler : m_handlers)
        handler->Reload(m_kit->App());
}

void tst_VantorHelp::cleanupTestCase()
{
    m_handlers.clear();
    m_kit.reset();
}

void tst_VantorHelp::init()
{
    m_warnings.clear();
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_warnings << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
}

void tst_VantorHelp::cleanup()
{
    TE::Base::SetMessageBoxAnswerer({});
}

void tst_VantorHelp::topics_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("document"); // the active document's file name; empty: none
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("links"); // after the reference's address

    const QString k8 = QStringLiteral("VantorKernel::boot Boots the current kernel. : Vantor8");
    const QString t8 = QStringLiteral("ThemeManager::boot Starts the theme system. : Vantor8");
    const QString k8Link = QStringLiteral(
        "vantor/core!lib!Vantor!Core!VantorKernel.php/function/VantorKernel::boot/8");
    const QString t8Link = QStringLiteral(
        "vantor/core!lib!Vantor!Core!Theme!ThemeManager.php/function/ThemeManager::boot/8");
    const QStringList menu6{QStringLiteral("::menu_execute_active_handler (menu.inc) : Vantor6"),
                            QStringLiteral("::menu_execute_active_handler (index.php) : Vantor6")};
    const QStringList menu6Links{
        QStringLiteral("vantor/includes!menu.inc/function/menu_execute_active_handler/6"),
        QStringLiteral("vantor/index.php/function/menu_execute_active_handler/6")};
    const QString hook7Link
        = QStringLiteral("vantor/modules!system!system.api.php/function/hook_menu/7");

    QTest::newRow("v6: two topics of one symbol in file order") << 6 << ""
                                                                << "menu_execute_active_handler"
                                                                << "" << menu6 << menu6Links;
    QTest::newRow("v6: a mixed-case symbol") << 6 << ""
                                             << "Menu_Execute_Active_Handler"
                                             << "" << menu6 << menu6Links;
    QTest::newRow("v6: nothing within a class") << 6 << ""
                                                << "menu_execute_active_handler"
                                                << "K" << QStringList() << QStringList();
    QTest::newRow("v6: the hook of a module function")
        << 6 << "mymodule.module"
        << "mymodule_menu"
        << "" << QStringList{"hook_menu : Vantor6"}
        << QStringList{"vantor/developer!hooks!core.php/function/hook_menu/6"};
    QTest::newRow("v7: the hook of a module function")
        << 7 << "mymodule.module"
        << "mymodule_menu"
        << "" << QStringList{"hook_menu : Vantor7"} << QStringList{hook7Link};
    QTest::newRow("v7: module names compare without case")
        << 7 << "MyModule.module"
        << "mymodule_menu"
        << "" << QStringList{"hook_menu : Vantor7"} << QStringList{hook7Link};
    QTest::newRow("v7: foo.module.php is no module file") << 7 << "mymodule.module.php"
                                                          << "mymodule_menu"
                                                          << "" << QStringList() << QStringList();
    QTest::newRow("v7: a six-character title") << 7 << "my.mod"
                                               << "my_menu"
                                               << "" << QStringList() << QStringList();
    QTest::newRow("v7: a function not of the module") << 7 << "mymodule.module"
                                                      << "other_menu"
                                                      << "" << QStringList() << QStringList();
    QTest::newRow("v7: no hook outside module files") << 7 << "page.php"
                                                      << "mymodule_menu"
                                                      << "" << QStringList() << QStringList();
    QTest::newRow("v7: the hook's own topic")
        << 7 << "page.php"
        << "hook_menu"
        << "" << QStringList{"hook_menu : Vantor7"} << QStringList{hook7Link};
    QTest::newRow("v7: a symbol without topics") << 7 << ""
                                                 << "nothing_here"
                                                 << "" << QStringList() << QStringList();
    QTest::newRow("v7: a class's own topic")
        << 7 << ""
        << "query"
        << "DatabaseConnection"
        << QStringList{"::DatabaseConnection::query Executes a query string against the database. "
                       ": Vantor7"}
        << QStringList{
               "vantor/includes!database!database.inc/function/DatabaseConnection::query/7"};
    QTest::newRow("v8: K's base has the topic")
        << 8 << ""
        << "boot"
        << "K" << QStringList{"::" + k8} << QStringList{k8Link};
    QTest::newRow("v8: through two bases") << 8 << ""
                                           << "boot"
                                           << "M" << QStringList{"::" + k8} << QStringList{k8Link};
    QTest::newRow("v8: the class of the index itself")
        << 8 << ""
        << "boot"
        << "ThemeManager" << QStringList{"::" + t8} << QStringList{t8Link};
    QTest::newRow("v8: a base cycle ends, then the plain topics")
        << 8 << ""
        << "boot"
        << "A" << QStringList{k8, t8} << QStringList{k8Link, t8Link};
    QTest::newRow("v8: a class with no topic of the symbol")
        << 8 << ""
        << "boot"
        << "Plain" << QStringList{k8, t8} << QStringList{k8Link, t8Link};
    QTest::newRow("v8: without a class")
        << 8 << ""
        << "boot"
        << "" << QStringList{k8, t8} << QStringList{k8Link, t8Link};
    QTest::newRow("v8: a class is a topic itself")
        << 8 << ""
        << "VantorKernel"
        << "" << QStringList{"VantorKernel class : Vantor8"}
        << QStringList{"vantor/core!lib!Vantor!Core!VantorKernel.php/class/VantorKernel/8"};
    QTest::newRow("v9: an interface's topic")
        << 9 << ""
        << "get"
        << "ContainerInterface"
        << QStringList{"::ContainerInterface::get Gets a service. : Vantor9"}
        << QStringList{
               "vantor/core!lib!Vantor!Component!DependencyInjection!ContainerInterface.php/"
               "function/"
               "ContainerInterface::get/9"};
    QTest::newRow("v9: an interface is a topic itself")
        << 9 << ""
        << "ContainerInterface"
        << "" << QStringList{"ContainerInterface interface : Vantor9"}
        << QStringList{
               "vantor/core!lib!Vantor!Component!DependencyInjection!ContainerInterface.php/"
               "interface/"
               "ContainerInterface/9"};
    QTest::newRow("v9: a hook of 7 is not one of 9") << 9 << "mymodule.module"
                                                     << "mymodule_menu"
                                                     << "" << QStringList() << QStringList();
}

void tst_VantorHelp::topics()
{
    QFETCH(int, version);
    QFETCH(QString, document);
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, links);

    CTesselDoc *open = nullptr;
    if (!document.isEmpty()) {
        open = m_kit->Open(document, QStringLiteral("<?php\nfunction %1() {}\n").arg(symbol));
        QVERIFY(open);
    }
    const HelpTopics topics = Search(Handler(version), symbol, context);
    if (open)
        m_kit->Close(open);
    QStringList gotTitles;
    QStringList gotLinks;
    for (const HelpTopic &topic : topics) {
        gotTitles << QString::fromStdWString(topic.first);
        gotLinks << QString::fromStdWString(topic.second);
    }
    QCOMPARE(gotTitles, titles);
    for (QString &link : links)
        link.prepend(kAddress);
    QCOMPARE(gotLinks, links);
    QVERIFY(m_warnings.isEmpty());
}

void tst_VantorHelp::noFallbackAfterAQualifiedTopic()
{
    // Another handler or another candidate class found a class's own topic before:
    // the plain topics would only hide it.
    HelpTopics topics{{L"::Other::boot : Other", L"x"}};
    Handler(8).FindSymbolAtCaret();
    Handler(8).GetTopics(L"boot", topics, L"Plain");
    QCOMPARE(int(topics.size()), 1);
    // A plain topic before does not keep the fallback away.
    HelpTopics plain{{L"boot : Other", L"x"}};
    Handler(8).FindSymbolAtCaret();
    Handler(8).GetTopics(L"boot", plain, L"Plain");
    QCOMPARE(int(plain.size()), 3);
}

void tst_VantorHelp::helpLink_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("link");

    QTest::newRow("the second boot entry")
        << 8 << "boot"
        << "ThemeManager::boot Starts the theme system. : Vantor8"
        << "vantor/core!lib!Vantor!Core!Theme!ThemeManager.php/function/ThemeManager::boot/8";
    QTest::newRow("the first boot entry")
        << 8 << "boot"
        << "VantorKernel::boot Boots the current kernel. : Vantor8"
        << "vantor/core!lib!Vantor!Core!VantorKernel.php/function/VantorKernel::boot/8";
    QTest::newRow("case of symbol and title")
        << 8 << "BOOT"
        << "themeMANAGER::boot starts the theme system."
        << "vantor/core!lib!Vantor!Core!Theme!ThemeManager.php/function/ThemeManager::boot/8";
    QTest::newRow("v6: the second of one name")
        << 6 << "menu_execute_active_handler"
        << "menu_execute_active_handler (index.php) : Vantor6"
        << "vantor/index.php/function/menu_execute_active_handler/6";
    QTest::newRow("a title no entry begins") << 8 << "boot"
                                             << "Other::boot : Vantor8"
                                             << "";
    QTest::newRow("a symbol not in the index") << 8 << "start"
                                               << "VantorKernel::boot"
                                               << "";
}

void tst_VantorHelp::helpLink()
{
    QFETCH(int, version);
    QFETCH(QString, symbol);
    QFETCH(QString, title);
    QFETCH(QString, link);
    const QString got = QString::fromStdWString(
        Handler(version).GetHelpLink(symbol.toStdWString(), title.toStdWString()));
    QCOMPARE(got, link.isEmpty() ? QString() : kAddress + link);
}

void tst_VantorHelp::hookName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("hook");
    QTest::newRow("module file") << "mymodule.module"
                                 << "mymodule_menu"
                                 << "hook_menu";
    QTest::newRow("module file by its path")
        << "/srv/site/sites/all/modules/mymodule/mymodule.module"
        << "mymodule_menu"
        << "hook_menu";
    QTest::newRow("a folder named like a module file") << "/srv/a.module/mymodule.php"
                                                       << "mymodule_menu"
                                                       << "";
    QTest::newRow("module file in a folder with .module in its name")
        << "/srv/a.module/mymodule.module"
        << "mymodule_menu"
        << "hook_menu";
    QTest::newRow(".module not at the end") << "mymodule.module.php"
                                            << "mymodule_menu"
                                            << "";
    QTest::newRow("six characters") << "abcdef"
                                    << "abcdef_menu"
                                    << "";
    QTest::newRow("the title is .module alone") << ".module"
                                                << "_menu"
                                                << "hook_menu";
    QTest::newRow("not the module's function") << "mymodule.module"
                                               << "yours_menu"
                                               << "";
    QTest::newRow("case") << "MyModule.module"
                          << "MYMODULE_Menu"
                          << "hook_menu";
    QTest::newRow("no title") << ""
                              << "mymodule_menu"
                              << "";
}

void tst_VantorHelp::hookName()
{
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    QFETCH(QString, hook);
    QCOMPARE(QString::fromStdWString(
                 CVantorDynHelpHandler::HookNameFor(title.toStdWString(), symbol.toStdWString())),
             hook);
}

void tst_VantorHelp::reloadTwiceListsEachTopicOnce()
{
    CVantor8DynHelpHandler handler(m_kit->App());
    handler.Reload(m_kit->App());
    const int once = int(handler.GetIndex().size());
    handler.Reload(m_kit->App());
    QCOMPARE(int(handler.GetIndex().size()), once);
    QCOMPARE(int(handler.GetIndex().count(L"boot")), 2);
    QCOMPARE(int(Search(handler, QStringLiteral("boot"), QString()).size()), 2);
    // The topics after the last class read belong to no class after a reload.
    QCOMPARE(int(Search(handler, QStringLiteral("hook_help"), QString()).size()), 1);
    QCOMPARE(QString::fromStdWString(
                 Search(handler, QStringLiteral("hook_help"), QString()).front().first),
             QStringLiteral("hook_help : Vantor8"));
}

void tst_VantorHelp::malformedIndexWarnsOnceAndKeepsTheTopicsBefore()
{
    // The index cut off in the middle of the second boot topic, read as the dynamic help
    // component reads its handlers: on its loading thread.
    const QString path = IndexPath(8);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const int cut = whole.indexOf("<topic name=\"boot\" dispname=\"Starts");
    QVERIFY(cut > 0);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole.left(cut + 20));
    file.close();

    QList<QThread *> threads;
    TE::Base::SetMessageBoxAnswerer(
        [this, &threads](const QString &title, const QString &text, int) {
            m_warnings << title + QStringLiteral(": ") + text;
            threads << QThread::currentThread();
            return int(QMessageBox::Ok);
        });
    {
        CGuidepostManager manager(m_kit->App(), false);
        auto handler = boost::make_shared<CVantor8DynHelpHandler>(m_kit->App());
        manager.AddHandler(handler, true);
        QSignalSpy done(&manager, &CGuidepostManager::loadingFinished);
        manager.StartLoading(m_kit->App(), nullptr, nullptr);
        QVERIFY(done.wait(30000));
        QTRY_COMPARE_WITH_TIMEOUT(m_warnings.size(), 1, 30000);
        QCoreApplication::processEvents();
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.front().startsWith(QStringLiteral("Warning: Xml exception: ")),
                 qPrintable(m_warnings.front()));
        QCOMPARE(threads.front(), QCoreApplication::instance()->thread());
        // The first boot topic came before the cut; the second did not.
        const HelpTopics topics = Search(*handler, QStringLiteral("boot"), QString());
        QCOMPARE(int(topics.size()), 1);
        QCOMPARE(QString::fromStdWString(topics.front().first),
                 QStringLiteral("VantorKernel::boot Boots the current kernel. : Vantor8"));
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole);
}

void tst_VantorHelp::missingIndexGivesNoTopics()
{
    const QString path = IndexPath(9);
    QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
    CVantor9DynHelpHandler handler(m_kit->App());
    handler.Reload(m_kit->App());
    QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
    QVERIFY(handler.GetIndex().empty());
    QVERIFY(Search(handler, QStringLiteral("boot"), QStringLiteral("K")).empty());
    QVERIFY(Search(handler, QStringLiteral("boot"), QString()).empty());
    QVERIFY(handler.GetHelpLink(L"boot", L"VantorKernel::boot").empty());
    QVERIFY(m_warnings.isEmpty());
}

void tst_VantorHelp::topicWithoutLocationHasNoLink()
{
    // Not the reference's front page in place of a page the index does not name.
    const QString path = IndexPath(7);
    QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<vantor7><topic name='hook_menu' dispname='hook_menu'/></vantor7>\n");
    file.close();
    CVantor7DynHelpHandler handler(m_kit->App());
    handler.Reload(m_kit->App());
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
    const HelpTopics topics = Search(handler, QStringLiteral("hook_menu"), QString());
    QCOMPARE(int(topics.size()), 1);
    QCOMPARE(QString::fromStdWString(topics.front().first), QStringLiteral("hook_menu : Vantor7"));
    QVERIFY(topics.front().second.empty());
    QVERIFY(handler.GetHelpLink(L"hook_menu", L"hook_menu : Vantor7").empty());
}

void tst_VantorHelp::apiAddressSetting()
{
    TE::SDK::ITERegistryManager *settings = m_kit->App()->GetRegistryManager();
    QVERIFY(settings);
    settings->SetValue(
        kVantorApiAddressKey, kVantorApiAddressName, L" http://127.0.0.1:8080/api/\n");
    const std::wstring link = Handler(7).GetHelpLink(L"hook_menu", L"hook_menu : Vantor7");
    settings->SetValue(kVantorApiAddressKey, kVantorApiAddressName, L"");
    QCOMPARE(
        QString::fromStdWString(link),
        QStringLiteral(
            "http://127.0.0.1:8080/api/vantor/modules!system!system.api.php/function/hook_menu/7"));
}

int main(int argc, char **argv)
{
    CHelpKitApp app(argc, argv);
    tst_VantorHelp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vantorhelp.moc"
