// The helper threads of a search: results in the order of the items whatever the helpers'
// pace, errors carried to the caller, early ends and small budgets that end, and no more
// helpers than the work asks for.

#include "Components/FindReplComponent/Finder/OrderedRun.h"

#include <QtTest>

#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace TE::Find;

namespace {

// What one call of Work hands to Consume: the value proves which item it came from, the payload
// gives it a weight for the budget, and the worker id lets a test count the threads that took
// part.
struct SResult
{
    int value = -1;
    std::string payload;
    std::thread::id worker;
};

// Items 0..count-1; the work of some takes longer, so that later items finish first.
struct SRun
{
    // Produce alone touches count and produced, and Consume alone touches seen and workers, all
    // without a lock. Neither may therefore run twice at the same time, while Work is static and
    // shares nothing, so many threads may run it at once.
    int count = 0;
    int produced = 0;
    std::vector<int> seen;
    std::set<std::thread::id> workers;

    bool Produce(int &item)
    {
        if (produced >= count)
            return false;
        // The items are numbered in the order they are handed out, so an item's number is also the
        // place its result must have in seen.
        item = produced++;
        return true;
    }
    static SResult Work(int item)
    {
        // Items 0, 7, 14 and so on sleep, so quick neighbours such as 8 to 13 can be ready before
        // item 7 is.
        if (item % 7 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        SResult result;
        result.value = item * 3;
        // Weights run from 0 to 1200 bytes: item 12 gives 1200, item 13 gives an empty payload,
        // item 14 gives 100.
        result.payload.assign(static_cast<size_t>(item % 13) * 100, 'x');
        result.worker = std::this_thread::get_id();
        return result;
    }
    bool Consume(int item, SResult &result)
    {
        // A result paired with the wrong item is stored as -1, which equals no index, so InOrder
        // fails on it.
        seen.push_back(result.value == item * 3 ? item : -1);
        workers.insert(result.worker);
        return true;
    }
    // Finds a swapped, missing or repeated item among those seen: 0, 1, 1 fails at index 2. It
    // can't tell that the tail is missing, and an empty list passes, so full runs also compare the
    // count.
    bool InOrder() const
    {
        for (int i = 0; i < static_cast<int>(seen.size()); ++i) {
            if (seen[static_cast<size_t>(i)] != i)
                return false;
        }
        return true;
    }
};

} // namespace

class TestOrderedRun : public QObject
{
    Q_OBJECT

private slots:
    void keepsOrder_data()
    {
        QTest::addColumn<int>("helpers");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("budget");
        QTest::newRow("no item") << 8 << 64 << 0 << 0;
        QTest::newRow("one item, many helpers") << 32 << 1024 << 1 << 0;
        QTest::newRow("one helper") << 1 << 16 << 500 << 0;
        // 3000 items through a window of 16 make 187 full turns and 8 items more.
        QTest::newRow("ring turned many times") << 8 << 16 << 3000 << 0;
        QTest::newRow("more helpers than cores") << 64 << 256 << 2000 << 0;
        // Results waiting weigh more than the budget at once: helpers wait for consume.
        QTest::newRow("small budget") << 8 << 512 << 2000 << 1500;
        // Each payload that isn't empty is over this budget by itself, so the run ends only if a
        // single result too heavy for it still gets through.
        QTest::newRow("budget below one result") << 4 << 64 << 300 << 1;
    }
    void keepsOrder()
    {
        QFETCH(int, helpers);
        QFETCH(int, window);
        QFETCH(int, items);
        QFETCH(int, budget);
        SRun run;
        run.count = items;
        RunInOrder<int, SResult>(
            helpers,
            static_cast<size_t>(window),
            [&](int &item) { return run.Produce(item); },
            [](const int &item) { return SRun::Work(item); },
            [&](int &item, SResult &result) { return run.Consume(item, result); },
            [](const SResult &result) { return result.payload.size(); },
            static_cast<size_t>(budget));
        QCOMPARE(static_cast<int>(run.seen.size()), items);
        QVERIFY(run.InOrder());
        // Counts distinct thread ids, not threads started: a helper that got no item leaves no
        // trace here. With no items the set is empty.
        QVERIFY(static_cast<int>(run.workers.size()) <= helpers);
    }

    // A run of a few items does not start a helper for each processor.
    void fewItemsFewHelpers()
    {
        SRun run;
        run.count = 3;
        RunInOrder<int, SResult>(
            32,
            1024,
            [&](int &item) { return run.Produce(item); },
            [](const int &item) { return SRun::Work(item); },
            [&](int &item, SResult &result) { return run.Consume(item, result); });
        QCOMPARE(static_cast<int>(run.seen.size()), 3);
        QVERIFY(run.InOrder());
        // Of the 32 helpers allowed, one thread must have done all three items, even though item 0
        // sleeps.
        QCOMPARE(static_cast<int>(run.workers.size()), 1);
    }

    // Slow items keep the helpers started busy: more of them start.
    void slowItemsMoreHelpers()
    {
        int produced = 0;
        std::set<std::thread::id> workers;
        int consumed = 0;
        RunInOrder<int, std::thread::id>(
            8,
            64,
            [&](int &item) {
                item = produced;
                // The item is set even on the call that returns false: calls 1 to 200 give 0 to
                // 199, and call 201 writes 200 but refuses it.
                return produced++ < 200;
            },
            [](const int &) {
                // The sleep is the whole cost of an item, so a single helper would need at least
                // 200 ms for the run.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return std::this_thread::get_id();
            },
            [&](int &, std::thread::id &worker) {
                workers.insert(worker);
                ++consumed;
                return true;
            });
        QCOMPARE(consumed, 200);
        QVERIFY2(workers.size() > 1, "a single helper did all the slow work");
    }

    // A walk slower than the helpers: they run out of items again and again, and go to sleep
    // each time; every item still gets done, in order (a wake-up lost would hang the run).
    void slowProducer_data()
    {
        QTest::addColumn<int>("helpers");
        QTest::addColumn<int>("everyNth");
        // A pause before each of the 600 items makes the walk last at least 120 ms, far longer
        // than the work.
        QTest::newRow("every item late, many helpers") << 32 << 1;
        QTest::newRow("bursts of items") << 16 << 7;
        QTest::newRow("one helper") << 1 << 3;
    }
    void slowProducer()
    {
        QFETCH(int, helpers);
        QFETCH(int, everyNth);
        SRun run;
        run.count = 600;
        int asked = 0;
        RunInOrder<int, SResult>(
            helpers,
            256,
            [&](int &item) {
                // The pause comes before the item is produced. With everyNth 7, six items come at
                // once and the seventh is late; with 1, each call waits.
                if (++asked % everyNth == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                return run.Produce(item);
            },
            [](const int &item) { return SRun::Work(item); },
            [&](int &item, SResult &result) { return run.Consume(item, result); });
        QCOMPARE(static_cast<int>(run.seen.size()), 600);
        QVERIFY(run.InOrder());
    }

    void consumeEndsEarly()
    {
        SRun run;
        run.count = 5000;
        int taken = 0;
        RunInOrder<int, SResult>(
            16,
            64,
            [&](int &item) { return run.Produce(item); },
            [](const int &item) { return SRun::Work(item); },
            [&](int &item, SResult &result) {
                run.Consume(item, result);
                // True for the first 99 results and false for the 100th. The exact count checked
                // below shows that consume isn't called again after it returned false, though 4900
                // items are left.
                return ++taken < 100;
            });
        QCOMPARE(taken, 100);
        QVERIFY(run.InOrder());
    }

    void errorsReachTheCaller_data()
    {
        QTest::addColumn<bool>("inWork");
        QTest::newRow("work") << true;
        QTest::newRow("produce") << false;
    }
    void errorsReachTheCaller()
    {
        QFETCH(bool, inWork);
        int produced = 0;
        int consumed = 0;
        // Without this flag a run that swallowed the error would leave the try block normally and
        // pass.
        bool thrown = false;
        try {
            RunInOrder<int, int>(
                8,
                64,
                [&](int &item) {
                    // Thrown before item 150 is handed out, so only items 0 to 149 exist and at
                    // most 150 results can be consumed.
                    if (!inWork && produced == 150)
                        throw std::runtime_error("listing failed");
                    item = produced;
                    return produced++ < 1000;
                },
                [&](const int &item) {
                    // Here later items may already be done when 150 fails. Since results come in
                    // order, none of them may reach consume past the gap.
                    if (inWork && item == 150)
                        throw std::runtime_error("reading failed");
                    return item;
                },
                [&](int &, int &) {
                    ++consumed;
                    return true;
                });
        } catch (const std::runtime_error &e) {
            thrown = true;
            QCOMPARE(std::string(e.what()),
                     std::string(inWork ? "reading failed" : "listing failed"));
        }
        QVERIFY(thrown);
        // An upper bound only: the error may arrive before the results ahead of it were consumed.
        QVERIFY(consumed <= 150);
    }
};

// The tests need no application object or event loop. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestOrderedRun)
#include "tst_orderedrun.moc"
