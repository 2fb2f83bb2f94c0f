/*
 * Shows a modal list of the handlers that are still busy and keeps it current until the user
 * decides or the work ends. FillList rebuilds the list from the borrowed handler pointers, and
 * Refresh accepts the dialog once nothing is left in it. Waiting repeats Refresh on a timer, and
 * done, through which QDialog ends the dialog, stops that timer.
 */
#include "App/App/StopCloseDialog.h"

#include "App/App/StopCloseManager.h"
#include "Interface/IApplication.h"
#include "Lib/Trace.h"
#include "Polyglot/Polyglot.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

using TE::SDK::IStopCloseHandler;

namespace {
constexpr int kPollMs = 1000;

QString Text(const wchar_t *english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

// A handler that throws yields an empty text, so FillList still gives it a row, though a blank
// one, and the failure goes to the trace.
QString Description(IStopCloseHandler *handler)
{
    try {
        return QString::fromStdWString(handler->GetDescription());
    } catch (const std::exception &e) {
        TE::Base::Trace(QStringLiteral("stop-close handler failed: ")
                        + QString::fromUtf8(e.what()));
    } catch (...) {
        TE::Base::Trace(QStringLiteral("stop-close handler failed"));
    }
    return QString();
}
} // namespace

CStopCloseDlg::CStopCloseDlg(QWidget *parent)
    : QDialog(parent)
{
    m_pList = new QListWidget(this);
    // The ampersand is added after translation, so the lookup text is plain "Terminate"; Cancel
    // below is looked up with its ampersand included.
    m_pTerminate = new QPushButton(QLatin1Char('&') + Text(L"Terminate"), this);
    m_pWait = new QPushButton(QLatin1Char('&') + Text(L"Wait"), this);
    m_pRefresh = new QPushButton(QLatin1Char('&') + Text(L"Refresh"), this);
    m_pCancel = new QPushButton(Text(L"&Cancel"), this);
    connect(m_pTerminate, &QPushButton::clicked, this, &CStopCloseDlg::OnBnTerminateClicked);
    connect(m_pWait, &QPushButton::clicked, this, &CStopCloseDlg::OnBnWaitClicked);
    connect(m_pRefresh, &QPushButton::clicked, this, &CStopCloseDlg::OnBnRefreshClicked);
    connect(m_pCancel, &QPushButton::clicked, this, &CStopCloseDlg::OnBnCancelClicked);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_pTerminate);
    buttons->addWidget(m_pWait);
    buttons->addWidget(m_pRefresh);
    buttons->addWidget(m_pCancel);
    buttons->addStretch(100);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addLayout(buttons);

    setModal(true);
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    // Without an application the scale is 1; a scale of 1.5 gives a window of 450 by 150.
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    resize(int(300 * scale), int(100 * scale));
}

CStopCloseDlg::~CStopCloseDlg() = default;

void CStopCloseDlg::AddHandler(IStopCloseHandler *handler)
{
    if (handler)
        m_handlers.push_back(handler);
}

bool CStopCloseDlg::FillList()
{
    m_pList->clear();
    bool busy = false;
    for (IStopCloseHandler *handler : m_handlers) {
        if (TE::SDK::CStopCloseManager::IsHandlerFinished(handler))
            continue;
        m_pList->addItem(Description(handler));
        busy = true;
    }
    return busy;
}

bool CStopCloseDlg::Refresh()
{
    if (FillList())
        return true;
    accept();
    return false;
}

void CStopCloseDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Accepting from inside show() would end the dialog before exec() enters its event
    // loop, which would then wait for ever: accept once the loop runs.
    if (!FillList()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The dialog may already have ended when the queued call runs; its result is then
                // left as it was.
                if (isVisible())
                    accept();
            },
            Qt::QueuedConnection);
    }
}

void CStopCloseDlg::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_nTimerId) {
        QDialog::timerEvent(event);
        return;
    }
    // The timer is used as a single shot: it is stopped before the handlers are asked and started
    // again only if one is still busy, so a slow answer cannot pile up ticks.
    StopTimer();
    if (Refresh())
        m_nTimerId = startTimer(kPollMs);
}

void CStopCloseDlg::StopTimer()
{
    // The value -1 means no timer, which IsPolling reads too, so stopping twice does no harm.
    if (m_nTimerId != -1) {
        killTimer(m_nTimerId);
        m_nTimerId = -1;
    }
}

void CStopCloseDlg::done(int result)
{
    // A dialog that has ended polls no more, however it ended (Escape included).
    StopTimer();
    QDialog::done(result);
}

void CStopCloseDlg::OnBnTerminateClicked(bool)
{
    // Nothing is stopped here: the caller gets the same Accepted result as when all work has
    // finished.
    accept();
}

void CStopCloseDlg::OnBnWaitClicked(bool)
{
    // Terminate stays enabled as the way to cut the wait short, and Escape still rejects the
    // dialog. The first check comes one poll period later.
    m_pWait->setEnabled(false);
    m_pRefresh->setEnabled(false);
    m_pCancel->setEnabled(false);
    StopTimer();
    m_nTimerId = startTimer(kPollMs);
}

void CStopCloseDlg::OnBnRefreshClicked(bool)
{
    Refresh();
}

void CStopCloseDlg::OnBnCancelClicked(bool)
{
    reject();
}
