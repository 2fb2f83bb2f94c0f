/*
 * Draws the status bar: a message, a progress bar with a Stop button, and labels for the active
 * editor's caret, selection, encoding and line break. Progress calls from worker threads emit
 * signals that queued connections bring to the GUI thread, while the flags the workers poll are
 * shared under m_mutex; Stop only sets such a flag. Caret signals of the editors refresh the
 * position labels. The message comes from a stack of layers: pushing or releasing one starts a
 * one-tick timer, and the handler then shows the text on top, or "Ready" when the stack is empty.
 */
#include "App/MainFrame/StatusBar.h"

#include "App/View/TesselView.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"
#include "Polyglot/Polyglot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <utility>

using TE::Polyglot::CPolyglot;

namespace {

// Documents that know their encoding and line break report them; others leave the
// labels empty.
template<typename TDoc, typename = void>
struct SDocumentFormat
{
    static void Read(TDoc *, QString &, std::wstring &) {}
};

// Chosen when both calls compile for the document type; otherwise the empty reader above is used,
// so a type without them still builds.
template<typename TDoc>
struct SDocumentFormat<TDoc,
                       std::void_t<decltype(std::declval<TDoc &>().GetEncSys()),
                                   decltype(std::declval<TDoc &>().GetEncodingText())>>
{
    static void Read(TDoc *document, QString &encoding, std::wstring &lineBreak)
    {
        if (auto *enc = document->GetEncSys())
            encoding = enc->GetName();
        lineBreak = document->GetEncodingText();
    }
};

QString LineBreakName(const std::wstring &lineBreak)
{
    if (lineBreak == L"\r\n")
        return QStringLiteral("Windows");
    if (lineBreak == L"\n")
        return QStringLiteral("Unix");
    if (lineBreak == L"\r")
        return QStringLiteral("Mac");
    return QString();
}

} // namespace

// CTEStatusBarProgress

CTEStatusBarProgress::CTEStatusBarProgress(QWidget *parent)
    : QWidget(parent)
    , m_pBar(new QProgressBar(this))
    , m_pStop(new QPushButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setMinimumWidth(100);

    // Idle: as after the end of a progress, without its "Done".
    m_pBar->setTextVisible(true);
    // A range of 0 to 0 would make Qt show a busy indicator, so the idle bar uses 0 to 1 with
    // value 0.
    m_pBar->setRange(0, 1);
    m_pBar->setValue(0);
    m_pBar->setFormat(QString());
    m_pBar->setEnabled(false);
    layout->addWidget(m_pBar, 100);

    m_pStop->setObjectName(QStringLiteral("TerminateButton"));
    m_pStop->setToolTip(QStringLiteral("Stop"));
    m_pStop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    m_pStop->setEnabled(false);
    layout->addWidget(m_pStop, 0);

    connect(m_pStop, &QPushButton::clicked, this, &CTEStatusBarProgress::OnTerminateClick);
}

void CTEStatusBarProgress::OnTerminateClick(bool)
{
    emit sigTerminate();
}

// CTEStatusBar

CTEStatusBar::CTEStatusBar(TE::SDK::IApplication *app)
    : m_pApp(app)
    , m_pMessage(new QLabel(QStringLiteral("Ready"), this))
    , m_pProgress(new CTEStatusBarProgress(this))
{
    m_pMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    for (QLabel *&label : m_positionLabels)
        label = new QLabel(this);

    addWidget(m_pMessage, 30);
    addWidget(m_pProgress, 8);
    static const int stretches[PositionLabelCount] = {3, 3, 2, 2, 2, 3, 1};
    for (int i = 0; i < PositionLabelCount; ++i)
        addWidget(m_positionLabels[i], stretches[i]);

    // Queued, so that the slots touch the widgets on the bar's own thread whichever thread emits.
    // On the GUI thread too, the effect waits for the event loop.
    connect(this, &CTEStatusBar::sigStartProgress, this, &CTEStatusBar::slotStartProgress, Qt::QueuedConnection);
    connect(this, &CTEStatusBar::sigEndProgress, this, &CTEStatusBar::slotEndProgress, Qt::QueuedConnection);
    connect(this, &CTEStatusBar::sigStepProgress, this, &CTEStatusBar::slotStepProgress, Qt::QueuedConnection);
    connect(this,
            &CTEStatusBar::sigSetCurrentProgress,
            this,
            &CTEStatusBar::slotSetCurrentProgress,
            Qt::QueuedConnection);
    connect(this,
            &CTEStatusBar::sigSetProgressPercents,
            this,
            &CTEStatusBar::slotSetProgressPercents,
            Qt::QueuedConnection);
    connect(m_pProgress, &CTEStatusBarProgress::sigTerminate, this, &CTEStatusBar::slotTerminate);

    if (m_pApp)
        m_viewCreated = m_pApp->sigViewCreate.connect([this](TE::SDK::IView *view) { OnViewCreated(view); });
}

CTEStatusBar::~CTEStatusBar() = default;

void CTEStatusBar::StartProgress(int maximum, int step, const std::wstring &text)
{
    {
        // Set before the signal goes out, so that a worker that asks right after the start sees it
        // running and no old stop request. The text stays here until the queued slot reads it;
        // after two quick starts, both slots can show the later text.
        QMutexLocker locker(&m_mutex);
        m_sProgressText = text;
        m_bStopRequested = false;
        m_bStopDisabled = false;
        m_bInProgress = true;
    }
    emit sigStartProgress(maximum, step);
}

void CTEStatusBar::DisableStop()
{
    QMutexLocker locker(&m_mutex);
    // Also withdraws a stop that was already requested. The setting lasts until the next
    // StartProgress.
    m_bStopRequested = false;
    m_bStopDisabled = true;
    m_pProgress->GetStopButton()->setEnabled(false);
}

void CTEStatusBar::SetCurrentProgress(int value)
{
    emit sigSetCurrentProgress(value);
}

void CTEStatusBar::SetProgressPercents(int percents)
{
    emit sigSetProgressPercents(percents);
}

void CTEStatusBar::StepProgress()
{
    emit sigStepProgress();
}

void CTEStatusBar::EndProgress()
{
    emit sigEndProgress();
}

// Workers have to poll this, as Stop interrupts nothing itself. The end of a progress does not
// clear the request; the next start or DisableStop does.
bool CTEStatusBar::IsStopRequested()
{
    QMutexLocker locker(&m_mutex);
    return m_bStopRequested;
}

// Stays true after EndProgress until its queued slot has run, and turns false as soon as Stop is
// clicked, even if the worker has not stopped yet.
bool CTEStatusBar::IsInProgress()
{
    QMutexLocker locker(&m_mutex);
    return m_bInProgress;
}

void CTEStatusBar::slotStartProgress(int maximum, int step)
{
    QString text;
    bool stopDisabled = false;
    {
        QMutexLocker locker(&m_mutex);
        text = QString::fromStdWString(m_sProgressText);
        m_nMaximum = maximum;
        m_nStep = step;
        m_bStopRequested = false;
        stopDisabled = m_bStopDisabled;
    }
    if (text.isEmpty())
        text = QStringLiteral("Progress");

    QProgressBar *bar = m_pProgress->GetProgressBar();
    // A maximum of 0 shows as a busy indicator. The value is left alone; after an end it is
    // already 0.
    bar->setRange(0, maximum);
    bar->setFormat(text + QStringLiteral(" %p%"));
    bar->setEnabled(true);
    m_pProgress->GetStopButton()->setEnabled(!stopDisabled);
}

void CTEStatusBar::slotSetCurrentProgress(int value)
{
    m_pProgress->GetProgressBar()->setValue(value);
}

void CTEStatusBar::slotSetProgressPercents(int percents)
{
    int maximum = 0;
    {
        QMutexLocker locker(&m_mutex);
        maximum = m_nMaximum;
    }
    // Dividing by 100.0 keeps the fraction that integers would lose. The product is then cut to a
    // whole number, so 50 percent of 25 gives 12.
    m_pProgress->GetProgressBar()->setValue(int(maximum * (percents / 100.0)));
}

void CTEStatusBar::slotStepProgress()
{
    QProgressBar *bar = m_pProgress->GetProgressBar();
    int value = bar->value();
    {
        QMutexLocker locker(&m_mutex);
        // No progress runs, so a step that arrives late must not move the idle bar.
        if (m_nMaximum < 0)
            return;
        // Stops one short of the maximum, so steps alone do not reach 100 percent: with maximum 10
        // and step 4 the bar goes 4, 8, 9, 9.
        value = std::min(value + m_nStep, m_nMaximum - 1);
    }
    if (value > 0)
        bar->setValue(value);
}

void CTEStatusBar::slotEndProgress()
{
    QProgressBar *bar = m_pProgress->GetProgressBar();
    bar->setRange(0, 1);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("Done"));
    bar->setEnabled(false);
    m_pProgress->GetStopButton()->setEnabled(false);

    QMutexLocker locker(&m_mutex);
    m_nMaximum = -1;
    m_nStep = 1;
    m_bInProgress = false;
}

void CTEStatusBar::slotTerminate()
{
    QMutexLocker locker(&m_mutex);
    m_bStopRequested = true;
    m_bInProgress = false;
    m_pProgress->GetStopButton()->setEnabled(false);
}

void CTEStatusBar::SetMessage(const QString &text)
{
    m_pMessage->setText(text);
}

void CTEStatusBar::OnViewCreated(TE::SDK::IView *view)
{
    auto *standard = dynamic_cast<TE::SDK::IStandartView *>(view);
    TE::Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    if (!edit)
        return;
    // Connections of editors that are gone have ended with their signals.
    m_caretConnections.erase(std::remove_if(m_caretConnections.begin(),
                                            m_caretConnections.end(),
                                            [](const boost::signals2::scoped_connection &c) {
                                                return !c.connected();
                                            }),
                             m_caretConnections.end());
    // Whichever editor's caret moves, the texts of the active view are read again. The scoped
    // connection would disconnect if it were not kept in the vector.
    m_caretConnections.emplace_back(edit->sigCaretMoved.connect([this]() { UpdatePositionTexts(); }));
}

void CTEStatusBar::ClearPositionTexts()
{
    for (QLabel *label : m_positionLabels)
        label->clear();
}

// For "a\tb" with column 2 and tab size 4, the letter gives 1 and the tab lifts it to (1 / 4 + 1)
// * 4 = 4; the label then shows Col: 5.
int CTEStatusBar::VisualColumn(const std::wstring &line, int column, int tabSize)
{
    tabSize = std::max(tabSize, 1);
    int visual = 0;
    for (int i = 0; i < column; ++i) {
        if (i < int(line.size()) && line[size_t(i)] == L'\t')
            visual = (visual / tabSize + 1) * tabSize;
        else
            ++visual;
    }
    return visual;
}

void CTEStatusBar::UpdatePositionTexts()
{
    try {
        TE::SDK::IView *view = m_pApp ? m_pApp->GetActiveView() : nullptr;
        auto *standard = dynamic_cast<TE::SDK::IStandartView *>(view);
        // A view waiting to be shown fills the texts once it attaches (its caret moves).
        auto *waiting = dynamic_cast<CTesselView *>(view);
        TE::Editor::IViewEdit *edit = standard && !(waiting && waiting->IsAttachPending()) ? standard->GetViewEdit()
                                                                                            : nullptr;
        if (!edit || edit->m_nValid != TE::Base::IBase::Alive) {
            ClearPositionTexts();
            return;
        }

        QString encoding;
        std::wstring lineBreak;
        TE::SDK::IStandartDocument *document = standard->GetStandartDocument();
        if (document)
            SDocumentFormat<TE::SDK::IStandartDocument>::Read(document, encoding, lineBreak);

        TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
        const TE::CTextPoint anchorPos = caret->GetDocAnchor();
        const TE::CTextPoint caretPos = caret->GetDocCaret();
        TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        const std::wstring lineText = buffer->GetLineText(caretPos.y);
        const int column = VisualColumn(lineText, caretPos.x, edit->GetTabSize());

        int selChars = 0;
        int selLines = 0;
        if (anchorPos != caretPos) {
            selChars = std::abs(buffer->ToOffset(caretPos) - buffer->ToOffset(anchorPos));
            selLines = std::abs(caretPos.y - anchorPos.y) + 1;
        }
        const QString mode = QString::fromStdWString(edit->GetOverwriteText());

        m_positionLabels[LabelEncoding]->setText(encoding);
        const QString lineBreakName = LineBreakName(lineBreak);
        if (!lineBreakName.isEmpty())
            m_positionLabels[LabelLineBreak]->setText(lineBreakName);
        m_positionLabels[LabelLine]->setText(QStringLiteral(" Ln: %1").arg(caretPos.y + 1));
        m_positionLabels[LabelColumn]->setText(QStringLiteral(" Col: %1").arg(column + 1));
        m_positionLabels[LabelChar]->setText(QStringLiteral(" Ch: %1").arg(caretPos.x + 1));
        m_positionLabels[LabelSelection]->setText(QStringLiteral(" Sel: %1|%2").arg(selChars).arg(selLines));
        m_positionLabels[LabelMode]->setText(mode);
    } catch (...) {
        ClearPositionTexts();
    }
}

// CStatusBarLayer

CStatusBarLayer::CStatusBarLayer(int tag, const std::wstring &text, CStatusBarHandler *handler)
    : m_nTag(tag)
    , m_sText(text)
    , m_pHandler(handler)
{}

// Layers live on the heap and delete themselves here. The handler drops its pointer first, so that
// its stack does not keep a deleted layer.
void CStatusBarLayer::Release()
{
    if (m_pHandler)
        m_pHandler->RemoveLayer(this);
    delete this;
}

// CStatusBarHandler

CStatusBarHandler::CStatusBarHandler(CTEStatusBar *statusBar,
                                     TE::SDK::IApplication *app,
                                     TE::SDK::ITimerController *timers)
    : m_pStatusBar(statusBar)
    , m_pApp(app)
    , m_pTimers(timers)
{
    connect(this, &CStatusBarHandler::sigNeedUpdate, this, &CStatusBarHandler::OnNeedUpdate);
}

CStatusBarHandler::~CStatusBarHandler()
{
    {
        QMutexLocker locker(&m_timerMutex);
        // The controller would otherwise call a handler that is gone.
        if (m_pTimers && m_pTimers->IsTimerActive(this))
            m_pTimers->StopTimer(this);
    }
    QMutexLocker locker(&m_layersMutex);
    // Layers still held by their owners release without a handler.
    for (CStatusBarLayer *layer : m_layers)
        layer->m_pHandler = nullptr;
    m_layers.clear();
}

// The caller owns the returned layer and ends it with Release. Its text is translated once, at the
// push.
TE::SDK::IStatusBarLayer *CStatusBarHandler::PushLayer(int tag, const std::wstring &text)
{
    CStatusBarLayer *layer = nullptr;
    {
        QMutexLocker locker(&m_layersMutex);
        layer = new CStatusBarLayer(tag, CPolyglot::LoadStr(text), this);
        m_layers.push_back(layer);
    }
    // Emitted after the lock is released: with a direct call and no timer controller, UpdateLabel
    // locks the same mutex and would wait forever.
    emit sigNeedUpdate();
    return layer;
}

void CStatusBarHandler::RemoveLayer(CStatusBarLayer *layer)
{
    {
        QMutexLocker locker(&m_layersMutex);
        // A layer can leave from any place in the stack: with A, B and C pushed, releasing B keeps
        // C on show, and releasing C then brings back A.
        const auto it = std::find(m_layers.begin(), m_layers.end(), layer);
        if (it != m_layers.end())
            m_layers.erase(it);
    }
    emit sigNeedUpdate();
}

// Called with m_timerMutex held, as it may set m_pTimers. While there is no frame it returns null
// and tries again at the next change.
TE::SDK::ITimerController *CStatusBarHandler::Timers()
{
    if (!m_pTimers && m_pApp) {
        // The frame makes the handler before the application knows the frame.
        if (TE::SDK::IMainFrame *frame = m_pApp->GetMainFrame())
            m_pTimers = frame->GetTimerController();
    }
    return m_pTimers;
}

void CStatusBarHandler::OnNeedUpdate()
{
    {
        QMutexLocker locker(&m_timerMutex);
        if (TE::SDK::ITimerController *timers = Timers()) {
            // The label waits for the tick, so changes made before it show only as their final
            // state. Without a controller it is set at once below.
            timers->AddTimer(this);
            return;
        }
    }
    UpdateLabel();
}

void CStatusBarHandler::OnTimer()
{
    {
        QMutexLocker locker(&m_timerMutex);
        // The stop comes first: a layer pushed after it starts the timer again, whereas stopping
        // after the update could cancel the tick of a change the label has missed.
        if (m_pTimers)
            m_pTimers->StopTimer(this);
    }
    UpdateLabel();
}

void CStatusBarHandler::UpdateLabel()
{
    // The lock keeps the top layer from being removed, and then deleted, while its text is copied.
    QMutexLocker locker(&m_layersMutex);
    const std::wstring text = m_layers.empty() ? CPolyglot::LoadStr(std::wstring(L"Ready"))
                                               : m_layers.back()->GetText();
    m_pStatusBar->SetMessage(QString::fromStdWString(text));
}
