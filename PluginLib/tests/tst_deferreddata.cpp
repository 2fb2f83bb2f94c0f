// A plug-in's data read once: on the event loop's next turn after Schedule, or at the
// first Ensure before that, whichever comes first; parts added later run at the next
// Ensure; a load that asks for the data again goes on without loading twice; the turn
// left out (Cancel) still lets Ensure load; from another thread Schedule loads at once.
#include "PluginLib/Framework/DeferredData.h"

#include <QtTest>

#include <thread>

using TE::PluginLib::CDeferredData;

class tst_DeferredData : public QObject
{
    Q_OBJECT

private slots:
    void loadsOnce_data();
    void loadsOnce();
    void laterPartsAndNestedAsks();
    void scheduledFromAnotherThread();
};

void tst_DeferredData::loadsOnce_data()
{
    QTest::addColumn<bool>("askFirst");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("on the next turn") << false << false;
    QTest::newRow("asked before the turn") << true << false;
    QTest::newRow("turn left out, then asked") << false << true;
}

void tst_DeferredData::loadsOnce()
{
    QFETCH(bool, askFirst);
    QFETCH(bool, cancel);
    QStringList order;
    CDeferredData data;
    data.Add([&order] { order << QStringLiteral("a"); });
    data.Add([&order] { order << QStringLiteral("b"); });
    data.Schedule();
    data.Schedule();
    QVERIFY(!data.IsLoaded());
    QVERIFY(order.isEmpty());
    if (cancel)
        data.Cancel();
    if (askFirst)
        data.Ensure();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (cancel) {
        QVERIFY(order.isEmpty());
        data.Ensure();
    }
    data.Ensure();
    QVERIFY(data.IsLoaded());
    QCOMPARE(order, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

void tst_DeferredData::laterPartsAndNestedAsks()
{
    QStringList order;
    CDeferredData data;
    data.Add([&] {
        order << QStringLiteral("a");
        // What reads the data from inside its own loading gets what is there.
        data.Ensure();
        order << QStringLiteral("a2");
    });
    data.Ensure();
    QCOMPARE(order, (QStringList{QStringLiteral("a"), QStringLiteral("a2")}));
    data.Add([&order] { order << QStringLiteral("b"); });
    QVERIFY(!data.IsLoaded());
    data.Ensure();
    data.Ensure();
    QCOMPARE(order, (QStringList{QStringLiteral("a"), QStringLiteral("a2"), QStringLiteral("b")}));
}

void tst_DeferredData::scheduledFromAnotherThread()
{
    int loads = 0;
    CDeferredData data;
    data.Add([&loads] { ++loads; });
    std::thread worker([&data] { data.Schedule(); });
    worker.join();
    QCOMPARE(loads, 1);
    QCoreApplication::processEvents();
    data.Ensure();
    QCOMPARE(loads, 1);
}

QTEST_GUILESS_MAIN(tst_DeferredData)
#include "tst_deferreddata.moc"
