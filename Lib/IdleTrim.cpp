#include "Lib/IdleTrim.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <cstdlib>

#include <malloc.h>

namespace TE {
namespace Base {

namespace {

void TrimNow()
{
    malloc_trim(0);
}

// Lives on the application object, so that it goes with it.
class CIdleTrimmer : public QObject
{
public:
    CIdleTrimmer()
        : QObject(QCoreApplication::instance())
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [] { TrimNow(); });
    }

    // A trim already asked for is not put off by the requests that follow it.
    void Ask(int delayMs)
    {
        if (!m_timer.isActive())
            m_timer.start(delayMs < 0 ? 0 : delayMs);
    }

private:
    QTimer m_timer;
};

// Made and used on the application's thread only.
QPointer<CIdleTrimmer> &Trimmer()
{
    static QPointer<CIdleTrimmer> trimmer;
    return trimmer;
}

} // namespace

void TrimHeapWhenIdle(int delayMs)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        TrimNow();
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [delayMs] {
            if (!Trimmer())
                Trimmer() = new CIdleTrimmer;
            Trimmer()->Ask(delayMs);
        },
        Qt::QueuedConnection);
}

void SetHeapPolicy()
{
    if (!getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 4);
    if (!getenv("MALLOC_TRIM_THRESHOLD_") && !getenv("MALLOC_MMAP_THRESHOLD_")
        && !getenv("GLIBC_TUNABLES")) {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
    }
}

} // namespace Base
} // namespace TE
