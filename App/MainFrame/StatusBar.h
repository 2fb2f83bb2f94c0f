#pragma once
// The status bar (message, progress with Stop, the active editor's position texts) and the
// handler that keeps the stack of message layers shown in it.

#include "Interface/IStatusBar.h"
#include "Interface/IStatusBarHandler.h"
#include "Interface/ITimerController.h"

#include <QMutex>
#include <QStatusBar>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace TE {
namespace SDK {
class IApplication;
class IView;
} // namespace SDK
} // namespace TE

// The progress bar with its Stop button.
class CTEStatusBarProgress : public QWidget
{
    Q_OBJECT

public:
    explicit CTEStatusBarProgress(QWidget *parent = nullptr);

    QProgressBar *GetProgressBar() const { return m_pBar; }
    QPushButton *GetStopButton() const { return m_pStop; }

signals:
    void sigTerminate();

private slots:
    void OnTerminateClick(bool checked);

private:
    QProgressBar *m_pBar;
    QPushButton *m_pStop;
};

class CTEStatusBar : public QStatusBar, public TE::SDK::IStatusBar
{
    Q_OBJECT

public:
    // The position labels, left to right.
    enum EPositionLabel : int {
        LabelEncoding,
        LabelLineBreak,
        LabelLine,
        LabelColumn,
        LabelChar,
        LabelSelection,
        LabelMode,
        PositionLabelCount
    };

    explicit CTEStatusBar(TE::SDK::IApplication *app);
    ~CTEStatusBar() override;

    // IStatusBar: every operation but DisableStop may be called from any thread.
    void StartProgress(int maximum, int step, const std::wstring &text) override;
    void DisableStop() override;
    void SetCurrentProgress(int value) override;
    void SetProgressPercents(int percents) override;
    void StepProgress() override;
    void EndProgress() override;
    bool IsStopRequested() override;
    bool IsInProgress() override;

    // Shows the caret and selection of the active view, or nothing when it has no editor.
    void UpdatePositionTexts();
    void RefreshPositionTexts() { UpdatePositionTexts(); }

    // GUI thread.
    void SetMessage(const QString &text);

    QLabel *GetMessageLabel() const { return m_pMessage; }
    QLabel *GetPositionLabel(EPositionLabel which) const { return m_positionLabels[which]; }
    CTEStatusBarProgress *GetProgress() const { return m_pProgress; }

    // The column a caret at column shows in a line: a tab advances to the next multiple of
    // the tab size, every other character (and every position past the line's end) by one.
    static int VisualColumn(const std::wstring &line, int column, int tabSize);

signals:
    void sigStartProgress(int maximum, int step);
    void sigEndProgress();
    void sigStepProgress();
    void sigSetCurrentProgress(int value);
    void sigSetProgressPercents(int percents);

private slots:
    void slotStartProgress(int maximum, int step);
    void slotEndProgress();
    void slotStepProgress();
    void slotSetCurrentProgress(int value);
    void slotSetProgressPercents(int percents);
    void slotTerminate();

private:
    void OnViewCreated(TE::SDK::IView *view);
    void ClearPositionTexts();

    TE::SDK::IApplication *m_pApp;
    QLabel *m_pMessage;
    QLabel *m_positionLabels[PositionLabelCount];
    CTEStatusBarProgress *m_pProgress;

    // Progress state; m_mutex guards it against the worker threads.
    QMutex m_mutex;
    std::wstring m_sProgressText;
    bool m_bStopRequested = false;
    bool m_bInProgress = false;
    // Set by DisableStop, so that a start still queued does not enable Stop again.
    bool m_bStopDisabled = false;
    int m_nMaximum = -1; // -1: no progress since the last end
    int m_nStep = 1;

    boost::signals2::scoped_connection m_viewCreated;
    std::vector<boost::signals2::scoped_connection> m_caretConnections;
};

class CStatusBarHandler;

class CStatusBarLayer : public TE::SDK::IStatusBarLayer
{
public:
    CStatusBarLayer(int tag, const std::wstring &text, CStatusBarHandler *handler);

    void Release() override;

    int GetTag() const { return m_nTag; }
    const std::wstring &GetText() const { return m_sText; }

private:
    friend class CStatusBarHandler;
    ~CStatusBarLayer() override = default;

    int m_nTag;
    std::wstring m_sText; // already translated
    CStatusBarHandler *m_pHandler; // null once the handler is gone
};

class CStatusBarHandler : public QObject,
                          public TE::SDK::IStatusBarHandler,
                          public TE::SDK::ITimerHandler
{
    Q_OBJECT

public:
    // Without a timer controller the handler uses the main frame's.
    CStatusBarHandler(CTEStatusBar *statusBar,
                      TE::SDK::IApplication *app,
                      TE::SDK::ITimerController *timers = nullptr);
    ~CStatusBarHandler() override;

    // Any thread.
    TE::SDK::IStatusBarLayer *PushLayer(int tag, const std::wstring &text) override;

    // ITimerHandler: one tick after a change, then the timer stops.
    void OnTimer() override;
    int GetInterval() override { return 1; }
    std::wstring GetName() override { return L"CStatusBarHandler"; }

signals:
    void sigNeedUpdate();

private slots:
    void OnNeedUpdate();

private:
    friend class CStatusBarLayer;
    void RemoveLayer(CStatusBarLayer *layer);
    TE::SDK::ITimerController *Timers();
    void UpdateLabel();

    CTEStatusBar *m_pStatusBar;
    TE::SDK::IApplication *m_pApp;
    TE::SDK::ITimerController *m_pTimers;
    std::vector<CStatusBarLayer *> m_layers; // push order
    QMutex m_layersMutex; // guards m_layers and the label update
    QMutex m_timerMutex;  // guards starting and stopping the timer
};
