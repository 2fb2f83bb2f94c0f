// The help handlers of the four JavaScript library plug-ins and of Twig, loaded together
// in the plug-in test kit with the real help manager: each plug-in parks its handlers at
// start in its row's order, switching it on makes them active and off parks them again,
// however often; and a loaded handler answers from the plug-in's shipped help index.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Guidepost/GuidepostManager.h"

#include <QtTest>

class tst_JsHelpSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void parkedInOrder();
    void switching_data();
    void switching();
    void shippedIndex();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::DynHelp::CGuidepostManager *Help() const { return Kit()->HelpManager(); }
    TE::SDK::IPluginActivateHandler *Row(const std::wstring &name) const
    {
        TE::SDK::IPlugin *plugin = Kit()->Plugins()->GetPlugin(name);
        return plugin && !plugin->GetActivateHandlers().empty()
                   ? plugin->GetActivateHandlers().front()
                   : nullptr;
    }
    // How many of the manager's lists hold a handler of that class: "active", "parked",
    // or the lists joined by "+".
    QString Where(const QString &className) const
    {
        QStringList lists;
        for (int i = 0;
             i < HelpHandlerNames(Help()->GetActiveHandlers(), className).count(className);
             ++i)
            lists << QStringLiteral("active");
        for (int i = 0;
             i < HelpHandlerNames(Help()->GetParkedHandlers(), className).count(className);
             ++i)
            lists << QStringLiteral("parked");
        return lists.join(QLatin1Char('+'));
    }

    CFrameworkPluginFixture m_fixture;
};

void tst_JsHelpSwitch::initTestCase()
{
    m_fixture.AlsoLoad({QStringLiteral("libPanora.so"),
                        QStringLiteral("libFacetor.so"),
                        QStringLiteral("libCometel.so"),
                        QStringLiteral("libTwig.so")});
    // Panora hands the HTML checker its attribute names.
    m_fixture.UseLinter();
    QVERIFY2(m_fixture.Start(
                 {QStringLiteral("libSelecta.so"), L"Selecta Plugin", L"Selecta", {}, QString()}),
             qPrintable(m_fixture.Error()));
}

void tst_JsHelpSwitch::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_JsHelpSwitch::parkedInOrder()
{
    // A first start: Selecta is on, the others off.
    QCOMPARE(HelpHandlerNames(Help()->GetActiveHandlers(), QStringLiteral("CJQ")),
             (QStringList{"CJQDynHelpHandler", "CJQUIDynHelpHandler"}));
    QStringList parked;
    for (const char *prefix : {"CJQ", "CVJS", "CAJS", "CMJS", "CTwig"})
        parked << HelpHandlerNames(Help()->GetParkedHandlers(), QLatin1String(prefix));
    QCOMPARE(
        parked,
        (QStringList{
            "CVJSDynHelpHandler", "CAJSDynHelpHandler", "CMJSDynHelpHandler", "CTwigGuidepost"}));
}

void tst_JsHelpSwitch::switching_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QStringList>("handlers");
    QTest::newRow("Selecta") << "Selecta Plugin"
                             << QStringList{"CJQDynHelpHandler", "CJQUIDynHelpHandler"};
    QTest::newRow("Panora") << "Panora Plugin" << QStringList{"CVJSDynHelpHandler"};
    QTest::newRow("Facetor") << "Facetor Plugin" << QStringList{"CAJSDynHelpHandler"};
    QTest::newRow("Cometel") << "Cometel Plugin" << QStringList{"CMJSDynHelpHandler"};
    QTest::newRow("Twig") << "Twig Plugin" << QStringList{"CTwigGuidepost"};
}

void tst_JsHelpSwitch::switching()
{
    QFETCH(QString, plugin);
    QFETCH(QStringList, handlers);
    TE::SDK::IPluginActivateHandler *row = Row(plugin.toStdWString());
    QVERIFY(row);
    for (int i = 0; i < 10; ++i) {
        const bool was = row->IsActive();
        row->Activate(!was);
        QCOMPARE(row->IsActive(), !was);
        for (const QString &handler : handlers)
            QCOMPARE(Where(handler),
                     row->IsActive() ? QStringLiteral("active") : QStringLiteral("parked"));
    }
}

void tst_JsHelpSwitch::shippedIndex()
{
    for (const auto *list : {&Help()->GetParkedHandlers(), &Help()->GetActiveHandlers()}) {
        for (const TE::DynHelp::GuidepostHandlerPtr &handler : *list) {
            if (handler->GetClassName() != L"CVJSDynHelpHandler")
                continue;
            handler->Reload(Kit()->App());
            TE::DynHelp::HelpTopics topics;
            // The help manager asks with the word in lower case.
            handler->GetTopics(L"nexttick", topics, L"Vue");
            QCOMPARE(JoinTopicTitles(topics), QStringLiteral("Vue.nextTick : Panora"));
            QCOMPARE(handler->GetHelpLink(L"nexttick", topics.front().first),
                     std::wstring(L"https://v2.vuejs.org/v2/api/#Vue-nextTick"));
            return;
        }
    }
    QFAIL("no Panora help handler");
}

TESSEL_PLUGIN_KIT_MAIN(tst_JsHelpSwitch)
#include "tst_jshelpswitch.moc"
