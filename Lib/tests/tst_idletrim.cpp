// Memory the program freed goes back to the system a moment after a trim is asked for:
// not at the request, asked from any thread, and not put off by the requests after it.

#include "Lib/IdleTrim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The process's resident size in bytes.
qint64 Resident()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Many small blocks written to; every sixteenth is kept, the last one with them, so that
// what is freed lies inside the heap, where freeing alone does not give it back.
class CScatteredHeap
{
public:
    static constexpr size_t kBlock = 3000;
    static constexpr size_t kCount = 16000;

    CScatteredHeap()
    {
        m_blocks.reserve(kCount);
        for (size_t i = 0; i < kCount; ++i) {
            char *block = static_cast<char *>(std::malloc(kBlock));
            std::memset(block, int(i), kBlock);
            m_blocks.push_back(block);
        }
    }
    ~CScatteredHeap()
    {
        for (char *block : m_blocks)
            std::free(block);
    }
    CScatteredHeap(const CScatteredHeap &) = delete;
    CScatteredHeap &operator=(const CScatteredHeap &) = delete;

    // Frees all but the kept blocks; answers the bytes freed.
    qint64 FreeMost()
    {
        qint64 freed = 0;
        for (size_t i = 0; i + 1 < m_blocks.size(); ++i) {
            if (i % 16 != 0) {
                std::free(m_blocks[i]);
                m_blocks[i] = nullptr;
                freed += qint64(kBlock);
            }
        }
        return freed;
    }

private:
    std::vector<char *> m_blocks;
};

} // namespace

class tst_IdleTrim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freedMemoryGoesBackOnceIdle_data();
    void freedMemoryGoesBackOnceIdle();
};

void tst_IdleTrim::initTestCase()
{
    // As the program runs.
    TE::Base::SetHeapPolicy();
}

void tst_IdleTrim::freedMemoryGoesBackOnceIdle_data()
{
    QTest::addColumn<bool>("fromWorker");
    QTest::addColumn<bool>("askedAgain");
    QTest::newRow("asked on the application's thread") << false << false;
    QTest::newRow("asked from a worker") << true << false;
    QTest::newRow("asked again, for later") << false << true;
}

void tst_IdleTrim::freedMemoryGoesBackOnceIdle()
{
    QFETCH(bool, fromWorker);
    // The sanitizer's allocator holds freed blocks back on purpose and keeps no glibc heap.
    if (qEnvironmentVariableIsSet("TESSEL_SANITIZE"))
        QSKIP("the heap is the sanitizer's");
    QFETCH(bool, askedAgain);
    constexpr int kDelayMs = 300;
    CScatteredHeap heap;
    const qint64 held = Resident();
    const qint64 freed = heap.FreeMost();
    QVERIFY(freed > 40 * 1024 * 1024);
    // Freed, but still resident.
    QVERIFY2(held - Resident() < freed / 4, qPrintable(QString::number(held - Resident())));

    QElapsedTimer clock;
    clock.start();
    if (fromWorker)
        std::thread([] { TE::Base::TrimHeapWhenIdle(kDelayMs); }).join();
    else
        TE::Base::TrimHeapWhenIdle(kDelayMs);
    // The trim already due serves this one too: it is not put off past the wait below.
    if (askedAgain)
        TE::Base::TrimHeapWhenIdle(60000);
    // Not at the request: once the delay has passed without another one.
    QCoreApplication::processEvents();
    QVERIFY2(held - Resident() < freed / 4 || clock.elapsed() >= kDelayMs,
             qPrintable(QString::number(held - Resident())));
    QTRY_VERIFY_WITH_TIMEOUT(held - Resident() > freed / 2, 5000);
    QVERIFY(clock.elapsed() >= kDelayMs);
}

QTEST_GUILESS_MAIN(tst_IdleTrim)
#include "tst_idletrim.moc"
