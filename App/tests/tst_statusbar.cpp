// The status bar and its message handler: progress driven from worker threads, the Stop
// button, message layers pushed and released from any thread and shown through the timer
// controller, and the caret and selection texts of the active editor view.

#include "App/MainFrame/StatusBar.h"
#include "App/MainFrame/Timers.h"
#include "App/tests/TestApp.h"
#include "Interface/IViewEdit.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/EditorTestKit.h"
#include "Outside/Editor/tests/TestWnd.h"
#include "Polyglot/Polyglot.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimerEvent>
#include <QXmlStreamWriter>
#include <QtTest>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using TE::CTextPoint;
using TE::Polyglot::CPolyglot;
using TE::SDK::IStatusBarLayer;

// Exercises the status bar, its message handler and the caret texts on real widgets, with all
// three helper objects rebuilt around each test. Progress calls made on a worker arrive at the
// widgets as queued signals, so the tests let the event loop run through QTRY macros before they
// read a widget, while state such as IsInProgress is read at once. Layer changes wait for a tick
// of the timer controller, which CTimerOwner feeds. The caret texts depend on the view a test
// stores in the application object. Registering CTextPoint as a metatype lets it serve as a data
// column in positionTexts.
Q_DECLARE_METATYPE(TE::CTextPoint)

namespace {

// The application with an active view the test chooses.
class CStatusTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;
    // The pointer is not owned. Tests aim it at a view on their own stack, so init and cleanup
    // both set it back to null.
    TE::SDK::IView *GetActiveView() override { return m_pActiveView; }
    TE::SDK::IView *m_pActiveView = nullptr;
};

// The cast holds because main builds a CStatusTestApp as the one application object.
CStatusTestApp *App()
{
    return static_cast<CStatusTestApp *>(qApp);
}

// Stands in for the main frame: hands its timer events to the controller.
class CTimerOwner : public QObject
{
public:
    CTimerOwner()
        : m_controller(this)
    {}

    TE::SDK::CTimerController m_controller;

protected:
    // Qt delivers a timer event to the object that started the timer, so the id must be passed on
    // here. Without it no tick would reach the handler and the waits on label texts would run out.
    void timerEvent(QTimerEvent *event) override { m_controller.OnTimerEvent(event->timerId()); }
};

// Snapshots the progress widgets after each queued progress change has reached them: its
// own queued connections are made after the status bar's, so each snapshot runs right after
// the status bar's slot for the same call.
class CProgressRecorder : public QObject
{
public:
    explicit CProgressRecorder(CTEStatusBar *bar)
        : m_pBar(bar)
    {
        // The lambda takes no arguments, so it can be connected to all five signals whatever they
        // carry.
        const auto snap = [this]() { Snap(); };
        // Passing this as context makes the snapshot run in the recorder's thread, and ends the
        // connection when the recorder is destroyed.
        connect(bar, &CTEStatusBar::sigStartProgress, this, snap, Qt::QueuedConnection);
        connect(bar, &CTEStatusBar::sigEndProgress, this, snap, Qt::QueuedConnection);
        connect(bar, &CTEStatusBar::sigStepProgress, this, snap, Qt::QueuedConnection);
        connect(bar, &CTEStatusBar::sigSetCurrentProgress, this, snap, Qt::QueuedConnection);
        connect(bar, &CTEStatusBar::sigSetProgressPercents, this, snap, Qt::QueuedConnection);
    }

    // "maximum value format bar:on|off stop:on|off"
    QStringList m_states;
    // Can only change from true to false, so a single snapshot on a wrong thread is remembered to
    // the end of the test.
    bool m_bAllOnGuiThread = true;

private:
    static QString OnOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

    void Snap()
    {
        m_bAllOnGuiThread = m_bAllOnGuiThread && QThread::currentThread() == qApp->thread();
        const QProgressBar *bar = m_pBar->GetProgress()->GetProgressBar();
        const QPushButton *stop = m_pBar->GetProgress()->GetStopButton();
        // The bar's format contains %p%, which survives the later arg calls because a place marker
        // needs a digit after the percent sign.
        m_states << QStringLiteral("%1 %2 %3 bar:%4 stop:%5")
                        .arg(bar->maximum())
                        .arg(bar->value())
                        .arg(bar->format())
                        .arg(OnOff(bar->isEnabled()), OnOff(stop->isEnabled()));
    }

    CTEStatusBar *m_pBar;
};

// Runs calls on a worker thread and waits for it (bounded, so a fault cannot hang the run).
bool RunOnWorker(const std::function<void()> &work)
{
    // QThread::create returns a thread that has not started and belongs to the caller, hence the
    // unique_ptr.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    // The caller sleeps here without running its event loop. Signals the work queues for the GUI
    // thread therefore stay pending until the test processes events, which
    // startMarksInProgressAtOnce relies on. The result is false if the work takes longer than 30
    // seconds.
    return thread->wait(30000);
}

// An editor view: a window holding a view edit over a document.
class CEditView : public CTestWnd, public TE::SDK::IStandartView
{
public:
    // The document takes the raw pointer out of m_buffer, so m_buffer has to be declared, and
    // thereby built, before m_document. The edit comes last because the buffer creates it, with
    // this window passed in.
    CEditView(TE::Editor::IEditor &editor, const std::wstring &text)
        : m_buffer(editor.CreateBuffer(text))
        , m_document(m_buffer.get())
    {
        m_edit.reset(m_buffer->CreateViewEdit(this, nullptr));
    }

    TE::SDK::IDocument *GetDocument() override { return &m_document; }
    // The position texts need a document and a view edit; the other members of the interface do
    // nothing or answer null.
    void ActivateFrame() override {}
    void Close() override {}
    TE::SDK::IChildFrame *GetChildFrame() override { return nullptr; }
    void Destroy() override {}
    TE::Editor::ICodeColapsingManager *GetCodeColapsingManager() override { return nullptr; }
    TE::Editor::IViewEdit *GetViewEdit() override { return m_edit.get(); }
    TE::SDK::IStandartDocument *GetStandartDocument() override { return &m_document; }
    void SetCursorMode(int) override {}
    void RestoreCursor() override {}

    TE::Editor::ICaret *Caret() { return m_edit->GetPositioning()->GetCaret(); }

    // Members are destroyed in reverse order: the edit goes first, then the document, and last the
    // buffer both depend on.
    BufferPtr m_buffer;
    CTestDocument m_document;
    EditPtr m_edit;
};

// Looks the word up at the time of the call, so the expected text follows whatever lexemes are
// loaded.
QString Ready()
{
    return QString::fromStdWString(CPolyglot::LoadStr(std::wstring(L"Ready")));
}

} // namespace

// Qt Test runs the slots in the order they are declared and feeds each test from the slot of the
// same name ending in _data, if there is one.
class tst_statusbar : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well as each plain test, so of the members only m_editor and
    // m_dir carry anything over from one row to the next.
    void init();
    void cleanup();

    void progressFromWorker_data();
    void progressFromWorker();
    void startMarksInProgressAtOnce();
    void stopReachesWorker();
    void disableStopRightAfterStart();

    void layersShowTopmost_data();
    void layersShowTopmost();
    void labelChangesOnTimerTick();
    void layersFromWorkers();
    // The lexemes are loaded through a static call and nothing here unloads them. Tests that
    // compare with literal English texts such as "Ready" or "Done" therefore have to stay above
    // this one.
    void layersAreTranslated();
    void layerOutlivingHandler();

    void visualColumn_data();
    void visualColumn();
    void noActiveViewEmptiesTexts();
    void positionTexts_data();
    void positionTexts();
    void textsFollowCaretEvents();

private:
    // Applies "push X" / "release X" steps, each followed by the label the step leaves.
    void ApplyLayerStep(const QString &step);

    // The handler is given raw pointers to the bar and to the owner's controller, so it is
    // declared after both and would be destroyed before them.
    std::unique_ptr<CTimerOwner> m_pOwner;
    std::unique_ptr<CTEStatusBar> m_pBar;
    std::unique_ptr<CStatusBarHandler> m_pHandler;
    // Layers a test has pushed and not yet released, keyed by their text. One text can be held
    // only once at a time, since a second push would overwrite the first pointer.
    std::map<QString, IStatusBarLayer *> m_layers;
    // Shared by all tests, so a setting changed in one row is still in force in the next.
    TE::Editor::CEditor m_editor;
    QTemporaryDir m_dir;
};

void tst_statusbar::init()
{
    App()->m_pActiveView = nullptr;
    m_pOwner = std::make_unique<CTimerOwner>();
    m_pBar = std::make_unique<CTEStatusBar>(App());
    // Built last because it needs both the bar and the controller.
    m_pHandler = std::make_unique<CStatusBarHandler>(m_pBar.get(), App(), &m_pOwner->m_controller);
    m_layers.clear();
}

void tst_statusbar::cleanup()
{
    // A failing check returns from the test at once and can leave layers in the map. They are
    // released here while the handler still exists.
    for (auto &layer : m_layers)
        layer.second->Release();
    m_layers.clear();
    // Goes before the bar and the controller it was given pointers to.
    m_pHandler.reset();
    m_pBar.reset();
    m_pOwner.reset();
    App()->m_pActiveView = nullptr;
}

// Progress

void tst_statusbar::progressFromWorker_data()
{
    // Each call is a method's short name and its arguments, separated by blanks; start takes the
    // maximum, the step and an optional message. Each call yields one entry in states, so both
    // lists have the same length.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("states");

    // With a maximum of 10 and a step of 3 the values are 3, 6 and 9. A fourth step would give 12,
    // so the bar stays at 9, one below the maximum. Without a message the format is "Progress
    // %p%".
    QTest::newRow("steps stop below the maximum")
        << QStringList{"start 10 3", "step", "step", "step", "step", "end"}
        << QStringList{"10 0 Progress %p% bar:on stop:on",
                       "10 3 Progress %p% bar:on stop:on",
                       "10 6 Progress %p% bar:on stop:on",
                       "10 9 Progress %p% bar:on stop:on",
                       "10 9 Progress %p% bar:on stop:on",
                       "1 0 Done bar:off stop:off"};
    // 50 percent of 7 is 3.5 and shows as 3; 100 percent reaches the full 7, which steps do not.
    QTest::newRow("percents cut the fraction")
        << QStringList{"start 7 1 Indexing", "percents 50", "percents 100", "end"}
        << QStringList{"7 0 Indexing %p% bar:on stop:on",
                       "7 3 Indexing %p% bar:on stop:on",
                       "7 7 Indexing %p% bar:on stop:on",
                       "1 0 Done bar:off stop:off"};
    // From 3 a step of 2 would land on the maximum of 5, so the expected value is 4, one below it.
    // From 0 the same step gives the full 2.
    QTest::newRow("step from a set value")
        << QStringList{"start 5 2 Copying", "current 3", "step", "current 0", "step"}
        << QStringList{"5 0 Copying %p% bar:on stop:on",
                       "5 3 Copying %p% bar:on stop:on",
                       "5 4 Copying %p% bar:on stop:on",
                       "5 0 Copying %p% bar:on stop:on",
                       "5 2 Copying %p% bar:on stop:on"};
    // The late step still produces a fourth snapshot, but the widgets keep the state the end gave
    // them.
    QTest::newRow("step after the end does nothing")
        << QStringList{"start 10 3 Scan", "step", "end", "step"}
        << QStringList{"10 0 Scan %p% bar:on stop:on",
                       "10 3 Scan %p% bar:on stop:on",
                       "1 0 Done bar:off stop:off",
                       "1 0 Done bar:off stop:off"};
}

void tst_statusbar::progressFromWorker()
{
    QFETCH(QStringList, calls);
    QFETCH(QStringList, states);

    // An earlier progress has ended.
    m_pBar->StartProgress(3, 1, L"Earlier");
    // Leaves a value of 2 out of 3 behind, so a new run that failed to reset the bar would show in
    // its first snapshot.
    m_pBar->SetCurrentProgress(2);
    m_pBar->EndProgress();
    QTRY_VERIFY(!m_pBar->IsInProgress());

    // Connected only now, so the signals of the earlier progress leave no snapshots in the list.
    CProgressRecorder recorder(m_pBar.get());
    CTEStatusBar *bar = m_pBar.get();
    // The calls are copied into the lambda, while the bar is reached by pointer, which is fine as
    // RunOnWorker returns after the thread has ended.
    QVERIFY(RunOnWorker([bar, calls]() {
        for (const QString &call : calls) {
            const QStringList parts = call.split(QLatin1Char(' '));
            const QString &name = parts[0];
            // A start without a message has three parts only, and value(3) then gives an empty
            // string where parts[3] would be out of range. A name that matches no branch is
            // skipped and shows up as a missing snapshot.
            if (name == QLatin1String("start"))
                bar->StartProgress(parts[1].toInt(), parts[2].toInt(), parts.value(3).toStdWString());
            else if (name == QLatin1String("step"))
                bar->StepProgress();
            else if (name == QLatin1String("current"))
                bar->SetCurrentProgress(parts[1].toInt());
            else if (name == QLatin1String("percents"))
                bar->SetProgressPercents(parts[1].toInt());
            else if (name == QLatin1String("end"))
                bar->EndProgress();
        }
    }));

    // Waiting for the count runs the event loop, which delivers the queued calls; the contents are
    // compared once all have arrived.
    QTRY_COMPARE(recorder.m_states.size(), states.size());
    QCOMPARE(recorder.m_states, states);
    QVERIFY(recorder.m_bAllOnGuiThread);
}

void tst_statusbar::startMarksInProgressAtOnce()
{
    // Both flags start with the opposite of the expected value, so they cannot pass unless the
    // worker has really written them.
    std::atomic<bool> before{true};
    std::atomic<bool> after{false};
    CTEStatusBar *bar = m_pBar.get();
    QVERIFY(RunOnWorker([&]() {
        before = bar->IsInProgress();
        bar->StartProgress(4, 1, L"Work");
        // Before the GUI thread has seen anything.
        after = bar->IsInProgress();
    }));
    QVERIFY(!before);
    QVERIFY(after);
    // The GUI thread has been blocked since the worker started, so the queued start cannot have
    // enabled the button yet. The next line runs the event loop and lets it through.
    QVERIFY(!m_pBar->GetProgress()->GetStopButton()->isEnabled());
    QTRY_VERIFY(m_pBar->GetProgress()->GetStopButton()->isEnabled());

    m_pBar->EndProgress();
    QTRY_VERIFY(!m_pBar->IsInProgress());
}

void tst_statusbar::stopReachesWorker()
{
    // The bar has to be visible for the simulated mouse click further down.
    m_pBar->show();
    QPushButton *stop = m_pBar->findChild<QPushButton *>(QStringLiteral("TerminateButton"));
    QVERIFY(stop);
    QCOMPARE(stop->toolTip(), QStringLiteral("Stop"));
    QVERIFY(!stop->isEnabled());

    // Again the opposite of what is expected, and atomic because the worker writes them.
    std::atomic<bool> sawStop{false};
    std::atomic<bool> inProgressAfterStop{true};
    CTEStatusBar *bar = m_pBar.get();
    // The worker steps until it sees the request. The deadline ends the loop after 30 seconds if
    // the click never gets through, and sawStop then stays false.
    std::unique_ptr<QThread> worker(QThread::create([&]() {
        bar->StartProgress(1000, 1, L"Long work");
        QDeadlineTimer deadline(30000);
        while (!bar->IsStopRequested() && !deadline.hasExpired()) {
            bar->StepProgress();
            QThread::msleep(2);
        }
        sawStop = bar->IsStopRequested();
        // Read before EndProgress, so a false value can only come from the stop request and not
        // from the end of the run.
        inProgressAfterStop = bar->IsInProgress();
        bar->EndProgress();
    }));
    worker->start();

    // The button comes on when the queued start reaches the widgets; a click before that would hit
    // a disabled button.
    QTRY_VERIFY(stop->isEnabled());
    QVERIFY(!m_pBar->IsStopRequested());
    QTest::mouseClick(stop, Qt::LeftButton);
    // A plain check without waiting: the click itself has to disable the button.
    QVERIFY(!stop->isEnabled());
    // The GUI thread sleeps here while the worker still calls StepProgress and EndProgress. This
    // works because queued signals do not make the worker wait for the GUI thread.
    QVERIFY(worker->wait(30000));

    QVERIFY(sawStop);
    QVERIFY(!inProgressAfterStop);
    QTRY_COMPARE(m_pBar->GetProgress()->GetProgressBar()->format(), QStringLiteral("Done"));
    // The request stays until the next start.
    QVERIFY(m_pBar->IsStopRequested());
    QVERIFY(!m_pBar->IsInProgress());
    // Starting clears the old request within the call itself, so the next two checks need no event
    // loop.
    m_pBar->StartProgress(5, 1, L"Again");
    QVERIFY(!m_pBar->IsStopRequested());
    QVERIFY(m_pBar->IsInProgress());
    m_pBar->EndProgress();
    QTRY_VERIFY(!m_pBar->IsInProgress());
}

// An operation on the GUI thread that cannot be stopped says so right after starting, before
// the queued start has reached the widgets: Stop must stay disabled for the whole run.
void tst_statusbar::disableStopRightAfterStart()
{
    // Records the start and the step but not DisableStop, which is why two snapshots are expected
    // for three calls.
    CProgressRecorder recorder(m_pBar.get());
    m_pBar->StartProgress(5, 1, L"Unstoppable");
    // Called while the start is still queued. The first snapshot already shows stop:off, so the
    // late start must respect the ban instead of switching the button on.
    m_pBar->DisableStop();
    m_pBar->StepProgress();
    QTRY_COMPARE(recorder.m_states.size(), 2);
    QCOMPARE(recorder.m_states,
             (QStringList{"5 0 Unstoppable %p% bar:on stop:off", "5 1 Unstoppable %p% bar:on stop:off"}));
    QVERIFY(!m_pBar->IsStopRequested());

    // The next run may be stopped again.
    m_pBar->EndProgress();
    // A new start lifts the ban; the end queued before it is delivered first, so it cannot switch
    // the new run off.
    m_pBar->StartProgress(5, 1, L"Stoppable");
    QTRY_VERIFY(m_pBar->GetProgress()->GetStopButton()->isEnabled());
    m_pBar->EndProgress();
    QTRY_VERIFY(!m_pBar->IsInProgress());
}

// Message layers

void tst_statusbar::ApplyLayerStep(const QString &step)
{
    // The step is split at blanks and only the second part is used, so layer texts in these rows
    // must be single words.
    const QStringList parts = step.split(QLatin1Char(' '));
    const QString &text = parts[1];
    if (parts[0] == QLatin1String("push")) {
        m_layers[text] = m_pHandler->PushLayer(text.size(), text.toStdWString());
    } else {
        // The text must have been pushed before, because operator[] would insert a null pointer
        // for an unknown one. Erasing the entry keeps cleanup from releasing the layer a second
        // time.
        m_layers[text]->Release();
        m_layers.erase(text);
    }
}

void tst_statusbar::layersShowTopmost_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("labels"); // after each step; "" stands for "Ready"

    QTest::newRow("released from the top")
        << QStringList{"push A", "push B", "release B", "release A"} << QStringList{"A", "B", "A", ""};
    // Releasing A beneath B leaves the label at B. When B goes as well, nothing is left and the
    // default text returns.
    QTest::newRow("lower layer released first")
        << QStringList{"push A", "push B", "release A", "release B"} << QStringList{"A", "B", "B", ""};
    // B disappears while hidden under C, so releasing C has to reveal A and not the B that has
    // gone.
    QTest::newRow("middle layer released")
        << QStringList{"push A", "push B", "push C", "release B", "release C", "release A"}
        << QStringList{"A", "B", "C", "C", "A", ""};
    QTest::newRow("same text twice")
        << QStringList{"push A", "push Same", "push Other", "release Other", "release Same", "release A"}
        << QStringList{"A", "Same", "Other", "Same", "A", ""};
}

void tst_statusbar::layersShowTopmost()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, labels);

    TE::SDK::ITimerController &timers = m_pOwner->m_controller;
    // Waiting for the tick after each step keeps two steps from merging into one label change,
    // which would hide a wrong text in between.
    for (int i = 0; i < steps.size(); ++i) {
        ApplyLayerStep(steps[i]);
        // The label changes on the handler's next tick, which then stops its timer.
        QTRY_VERIFY(!timers.IsTimerActive(m_pHandler.get()));
        const QString expected = labels[i].isEmpty() ? Ready() : labels[i];
        // The message names the step, since the row name alone would not tell where in the
        // sequence the label went wrong.
        QVERIFY2(m_pBar->GetMessageLabel()->text() == expected, qPrintable(steps[i]));
    }
}

void tst_statusbar::labelChangesOnTimerTick()
{
    TE::SDK::ITimerController &timers = m_pOwner->m_controller;
    QLabel *label = m_pBar->GetMessageLabel();
    QCOMPARE(label->text(), QStringLiteral("Ready"));
    // A handler without layers starts with its timer off, so the active timer seen below is due to
    // the push.
    QVERIFY(!timers.IsTimerActive(m_pHandler.get()));

    m_layers[QStringLiteral("Saving")] = m_pHandler->PushLayer(1, L"Saving");
    // Deferred to the controller's timer: nothing shows before it fires.
    QVERIFY(timers.IsTimerActive(m_pHandler.get()));
    // Compared without running the event loop; a handler that set the label directly in PushLayer
    // would fail here.
    QCOMPARE(label->text(), QStringLiteral("Ready"));
    QTRY_COMPARE(label->text(), QStringLiteral("Saving"));
    QVERIFY(!timers.IsTimerActive(m_pHandler.get()));

    // The temporary message goes; the one below returns.
    m_layers[QStringLiteral("Copying")] = m_pHandler->PushLayer(2, L"Copying");
    QTRY_COMPARE(label->text(), QStringLiteral("Copying"));
    // A release is deferred in the same way as a push, hence the wait on the next line.
    ApplyLayerStep(QStringLiteral("release Copying"));
    QTRY_COMPARE(label->text(), QStringLiteral("Saving"));
    ApplyLayerStep(QStringLiteral("release Saving"));
    QTRY_COMPARE(label->text(), Ready());
}

void tst_statusbar::layersFromWorkers()
{
    TE::SDK::ITimerController &timers = m_pOwner->m_controller;
    // Stays pushed while the workers run, so the right final label is "Base" and differs from the
    // default text.
    m_layers[QStringLiteral("Base")] = m_pHandler->PushLayer(0, L"Base");

    CStatusBarHandler *handler = m_pHandler.get();
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        workers.emplace_back(QThread::create([handler, t]() {
            for (int i = 0; i < 300; ++i) {
                IStatusBarLayer *layer = handler->PushLayer(t, QStringLiteral("Worker %1 step %2").arg(t).arg(i).toStdWString());
                // One step in three gives way to other threads between push and release, so layers
                // of different workers overlap and are not released in strict reverse order.
                if (i % 3 == 0)
                    QThread::yieldCurrentThread();
                layer->Release();
            }
        }));
        workers.back()->start();
    }
    // The GUI thread is blocked in these waits, so the 1200 pushes and releases all finish before
    // it handles its next tick.
    for (auto &worker : workers)
        QVERIFY(worker->wait(30000));

    QTRY_VERIFY(!timers.IsTimerActive(m_pHandler.get()));
    QCOMPARE(m_pBar->GetMessageLabel()->text(), QStringLiteral("Base"));

    // A layer a worker keeps shows once the GUI thread has had its tick.
    IStatusBarLayer *kept = nullptr;
    // Writing to a local of the GUI thread is sound because RunOnWorker waits for the worker
    // before the pointer is read.
    QVERIFY(RunOnWorker([&]() { kept = handler->PushLayer(9, L"Indexing project"); }));
    QTRY_COMPARE(m_pBar->GetMessageLabel()->text(), QStringLiteral("Indexing project"));
    // A different thread from the one that pushed the layer releases it; a layer is not tied to
    // the thread it came from.
    QVERIFY(RunOnWorker([&]() { kept->Release(); }));
    QTRY_COMPARE(m_pBar->GetMessageLabel()->text(), QStringLiteral("Base"));
}

void tst_statusbar::layersAreTranslated()
{
    QVERIFY(m_dir.isValid());
    QByteArray content;
    QXmlStreamWriter writer(&content);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("LanguageSupport"));
    const std::pair<QString, QString> lexemes[] = {
        {QStringLiteral("Ready"), QStringLiteral("Pr\u00eat")},
        {QStringLiteral("Building index"), QStringLiteral("Construction de l'index")},
    };
    for (const auto &lexeme : lexemes) {
        // The attributes written next attach to this element, so they have to follow it directly.
        writer.writeEmptyElement(QStringLiteral("Lexem"));
        writer.writeAttribute(QStringLiteral("english"), lexeme.first);
        writer.writeAttribute(QStringLiteral("current"), lexeme.second);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    QFile file(m_dir.filePath(QStringLiteral("French.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the buffered bytes to disk; loading before that could read an incomplete
    // file.
    file.close();
    QVERIFY(CPolyglot::LoadLexemes(file.fileName().toStdWString()));

    IStatusBarLayer *layer = m_pHandler->PushLayer(1, L"Building index");
    QTRY_COMPARE(m_pBar->GetMessageLabel()->text(), QStringLiteral("Construction de l'index"));
    layer->Release();
    // The handler was built before the lexemes were loaded and still shows the French word, so the
    // default text is translated when it is shown and not once at construction.
    QTRY_COMPARE(m_pBar->GetMessageLabel()->text(), QStringLiteral("Pr\u00eat"));
}

// A worker may still hold a layer when the window closes.
void tst_statusbar::layerOutlivingHandler()
{
    // Kept out of m_layers because the test releases it itself, after the handler has gone.
    IStatusBarLayer *layer = m_pHandler->PushLayer(1, L"Late");
    // Taken while the handler lives, since m_pHandler is empty after the reset. Afterwards the
    // test uses the pointer only to ask the controller about the timer.
    TE::SDK::ITimerHandler *gone = m_pHandler.get();
    QVERIFY(m_pOwner->m_controller.IsTimerActive(gone));
    m_pHandler.reset();
    // No timer is left to call the handler that is gone.
    QVERIFY(!m_pOwner->m_controller.IsTimerActive(gone));
    layer->Release();
}

// Position texts

void tst_statusbar::visualColumn_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("tabSize");
    QTest::addColumn<int>("visual");

    QTest::newRow("no tabs") << "abc" << 2 << 4 << 2;
    // The tab fills columns 0 to 3, and the letter a moves the caret from 4 to 5.
    QTest::newRow("tab at start") << "\tab" << 2 << 4 << 5;
    // Two letters reach 2 and the tab goes on to the next multiple of 4, adding 2 and not 4.
    QTest::newRow("tab after two letters") << "ab\tc" << 3 << 4 << 4;
    // Four letters end exactly on a stop, so the tab adds a full width: 4 becomes 8.
    QTest::newRow("tab on a stop") << "abcd\tx" << 5 << 4 << 8;
    QTest::newRow("two tabs") << "\t\t" << 2 << 4 << 8;
    QTest::newRow("tab size 8") << "x\ty" << 2 << 8 << 8;
    // The tab reaches 4, and the two positions beyond the end of the text count one each, giving
    // 6.
    QTest::newRow("past the line's end") << "\t" << 3 << 4 << 6;
    QTest::newRow("empty line, caret at start") << "" << 0 << 4 << 0;
    // A width of 0 cannot define tab stops; counted as 1, two tabs give 2.
    QTest::newRow("tab size 0 counts as 1") << "\t\t" << 2 << 0 << 2;
}

void tst_statusbar::visualColumn()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(int, tabSize);
    QFETCH(int, visual);
    QCOMPARE(CTEStatusBar::VisualColumn(line.toStdWString(), column, tabSize), visual);
}

void tst_statusbar::noActiveViewEmptiesTexts()
{
    CEditView view(m_editor, L"text");
    App()->m_pActiveView = &view;
    m_pBar->UpdatePositionTexts();
    // Shows that the label had a text before, so finding it empty below means something.
    QCOMPARE(m_pBar->GetPositionLabel(CTEStatusBar::LabelLine)->text(), QStringLiteral(" Ln: 1"));

    App()->m_pActiveView = nullptr;
    m_pBar->RefreshPositionTexts();
    for (int i = 0; i < CTEStatusBar::PositionLabelCount; ++i)
        QVERIFY2(m_pBar->GetPositionLabel(CTEStatusBar::EPositionLabel(i))->text().isEmpty(), qPrintable(QString::number(i)));
}

void tst_statusbar::positionTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tabSize");
    // Points are column first, then line, both counted from 0, while the labels count from 1.
    QTest::addColumn<CTextPoint>("anchor");
    QTest::addColumn<CTextPoint>("caret");
    QTest::addColumn<bool>("overwrite");
    // The order must match the labels array in positionTexts.
    QTest::addColumn<QStringList>("texts"); // line, column, character, selection, mode

    // The tab reaches visual column 4 and the letter 5, shown as 6. The character counts the tab
    // as one: index 2, shown as 3.
    QTest::newRow("after a tab and a letter")
        << "\tab" << 4 << CTextPoint(2, 0) << CTextPoint(2, 0) << false
        << QStringList{" Ln: 1", " Col: 6", " Ch: 3", " Sel: 0|0", "INS"};
    // The x takes one column, the tab runs to 8 and the y ends at 9, shown as 10.
    QTest::newRow("tab size 8")
        << "x\ty" << 8 << CTextPoint(3, 0) << CTextPoint(3, 0) << false
        << QStringList{" Ln: 1", " Col: 10", " Ch: 4", " Sel: 0|0", "INS"};
    // "ne", a break, "two", a break and "th" make 2 + 1 + 3 + 1 + 2 = 9 characters on 3 lines.
    QTest::newRow("selection over three lines")
        << "one\ntwo\nthree" << 4 << CTextPoint(1, 0) << CTextPoint(2, 2) << false
        << QStringList{" Ln: 3", " Col: 3", " Ch: 3", " Sel: 9|3", "INS"};
    // Same selection with the ends swapped: the size is equal, but line and column follow the
    // caret, which is now at the start.
    QTest::newRow("selection made backwards")
        << "one\ntwo\nthree" << 4 << CTextPoint(2, 2) << CTextPoint(1, 0) << false
        << QStringList{" Ln: 1", " Col: 2", " Ch: 2", " Sel: 9|3", "INS"};
    QTest::newRow("selection inside a line")
        << "alpha beta" << 4 << CTextPoint(6, 0) << CTextPoint(10, 0) << false
        << QStringList{" Ln: 1", " Col: 11", " Ch: 11", " Sel: 4|1", "INS"};
    // The break counts as one character, yet the selection touches two lines.
    QTest::newRow("selection of a line break")
        << "ab\ncd" << 4 << CTextPoint(2, 0) << CTextPoint(0, 1) << false
        << QStringList{" Ln: 2", " Col: 1", " Ch: 1", " Sel: 1|2", "INS"};
    QTest::newRow("overwrite mode")
        << "abc" << 4 << CTextPoint(1, 0) << CTextPoint(1, 0) << true
        << QStringList{" Ln: 1", " Col: 2", " Ch: 2", " Sel: 0|0", "OVR"};
    // Without a tab, column and character are both the caret's index plus one. The x may follow
    // the last escape directly because it is not a hex digit.
    QTest::newRow("after a surrogate pair")
        << QString::fromUtf8("\xF0\x9F\x98\x80x") << 4 << CTextPoint(2, 0) << CTextPoint(2, 0) << false
        << QStringList{" Ln: 1", " Col: 3", " Ch: 3", " Sel: 0|0", "INS"};
}

void tst_statusbar::positionTexts()
{
    QFETCH(QString, text);
    QFETCH(int, tabSize);
    QFETCH(CTextPoint, anchor);
    QFETCH(CTextPoint, caret);
    QFETCH(bool, overwrite);
    QFETCH(QStringList, texts);

    // Set before the view is created, and the check on GetTabSize confirms that the view picked it
    // up.
    m_editor.GetSettings()->SetTabWidth(tabSize);
    CEditView view(m_editor, text.toStdWString());
    QCOMPARE(view.m_edit->GetTabSize(), tabSize);
    view.Caret()->SetDocSelection(anchor, caret);
    view.m_edit->SetOverwrite(overwrite ? 1 : 0);

    App()->m_pActiveView = &view;
    // This view is not announced through sigViewCreate, so the test asks for the texts itself.
    m_pBar->UpdatePositionTexts();

    const CTEStatusBar::EPositionLabel labels[] = {CTEStatusBar::LabelLine,
                                                   CTEStatusBar::LabelColumn,
                                                   CTEStatusBar::LabelChar,
                                                   CTEStatusBar::LabelSelection,
                                                   CTEStatusBar::LabelMode};
    QStringList shown;
    for (auto label : labels)
        shown << m_pBar->GetPositionLabel(label)->text();
    QCOMPARE(shown, texts);
    // The editor is shared with the tests that follow, so the width goes back to 4.
    m_editor.GetSettings()->SetTabWidth(4);
}

void tst_statusbar::textsFollowCaretEvents()
{
    CEditView view(m_editor, L"first\nsecond line");
    App()->m_pActiveView = &view;
    // Announces the view to the bar. From here on the test calls no update method, so the texts
    // can change only through events of the view.
    App()->sigViewCreate(&view);

    QLabel *line = m_pBar->GetPositionLabel(CTEStatusBar::LabelLine);
    QLabel *sel = m_pBar->GetPositionLabel(CTEStatusBar::LabelSelection);
    QLabel *mode = m_pBar->GetPositionLabel(CTEStatusBar::LabelMode);

    view.Caret()->SetDocCaret(CTextPoint(3, 1));
    QCOMPARE(line->text(), QStringLiteral(" Ln: 2"));
    QCOMPARE(sel->text(), QStringLiteral(" Sel: 0|0"));

    // "first" with its break gives 6 characters and "se" adds 2, so the label reads 8 characters
    // on 2 lines.
    view.Caret()->SetDocSelection(CTextPoint(0, 0), CTextPoint(2, 1));
    QCOMPARE(line->text(), QStringLiteral(" Ln: 2"));
    QCOMPARE(sel->text(), QStringLiteral(" Sel: 8|2"));

    // 5 letters, 1 break and the 11 characters of "second line" make 17.
    view.m_edit->SelectAll();
    QCOMPARE(sel->text(), QStringLiteral(" Sel: 17|2"));

    view.m_edit->SetOverwrite(1);
    QCOMPARE(mode->text(), QStringLiteral("OVR"));

    // With no active editor a caret event empties the texts.
    App()->m_pActiveView = nullptr;
    view.Caret()->SetDocCaret(CTextPoint(0, 0));
    QVERIFY(line->text().isEmpty());
}

int main(int argc, char **argv)
{
    // Built before the test object and destroyed after it, so the editor and the widgets exist
    // only while there is an application. It must be this class because of the cast in App.
    CStatusTestApp app(argc, argv);
    tst_statusbar test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusbar.moc"
