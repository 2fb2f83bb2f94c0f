/*
 * Holds back queued work until a window first paints or a timeout passes. A gate object filters
 * the window's events and keeps the waiting work; opening it posts each piece to the event loop
 * with its context. With no gate, or an open one, work is posted at once. The gate stays after
 * opening, so later windows announced are ignored.
 */
#include "Lib/WindowShown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace TE {
namespace Base {

namespace {

// Lives on the application object, so that it goes with it.
class CWindowGate : public QObject
{
public:
    explicit CWindowGate(QWidget *window, int waitMs)
        : QObject(QCoreApplication::instance())
        , m_pWindow(window)
    {
        window->installEventFilter(this);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &CWindowGate::Open);
        m_timer.start(waitMs);
    }

    void Add(QObject *context, std::function<void()> work)
    {
        m_waiting.push_back({context, std::move(work)});
    }

    void Open()
    {
        // The paint and the timer both lead here; the first to come opens the gate for good.
        if (m_bOpen)
            return;
        m_bOpen = true;
        m_timer.stop();
        if (m_pWindow)
            m_pWindow->removeEventFilter(this);
        std::vector<SWork> waiting;
        waiting.swap(m_waiting);
        for (SWork &item : waiting) {
            // The zero timer lets the paint finish before work runs. A context that died while
            // waiting drops its work here, and one that dies before the timer fires cancels it.
            if (item.context)
                QTimer::singleShot(0, item.context.data(), std::move(item.work));
        }
    }

    bool IsOpen() const { return m_bOpen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The paint of the window itself: it is mapped and its contents go out now.
        if (watched == m_pWindow && event->type() == QEvent::Paint)
            Open();
        // The event is only observed: the window must still get it to paint.
        return false;
    }

private:
    struct SWork
    {
        QPointer<QObject> context;
        std::function<void()> work;
    };
    QPointer<QWidget> m_pWindow;
    std::vector<SWork> m_waiting;
    QTimer m_timer;
    bool m_bOpen = false;
};

QPointer<CWindowGate> &Gate()
{
    // Turns null by itself when the application object deletes the gate.
    static QPointer<CWindowGate> gate;
    return gate;
}

} // namespace

void RunAfterWindowShown(QObject *context, std::function<void()> work)
{
    if (!context || !work)
        return;
    CWindowGate *gate = Gate().data();
    if (gate && !gate->IsOpen())
        gate->Add(context, std::move(work));
    else
        QTimer::singleShot(0, context, std::move(work));
}

void WaitForWindow(QWidget *window, int waitMs)
{
    if (!window || !QCoreApplication::instance() || Gate())
        return;
    Gate() = new CWindowGate(window, waitMs);
}

bool IsWaitingForWindow()
{
    CWindowGate *gate = Gate().data();
    return gate && !gate->IsOpen();
}

} // namespace Base
} // namespace TE
