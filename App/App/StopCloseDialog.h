#pragma once
// Lists the work that is still running when the program is about to close and lets the
// user terminate it anyway, wait for it, or cancel the close.

#include "Interface/IStopCloseManager.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;

class CStopCloseDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CStopCloseDlg(QWidget *parent = nullptr);
    ~CStopCloseDlg() override;

    void AddHandler(TE::SDK::IStopCloseHandler *handler);

    // Lists the busy handlers. True while any is busy; otherwise the dialog is accepted
    // and the result is false.
    bool Refresh();

    QListWidget *GetList() const { return m_pList; }
    QPushButton *GetTerminateButton() const { return m_pTerminate; }
    QPushButton *GetWaitButton() const { return m_pWait; }
    QPushButton *GetRefreshButton() const { return m_pRefresh; }
    QPushButton *GetCancelButton() const { return m_pCancel; }
    bool IsPolling() const { return m_nTimerId != -1; }

    void done(int result) override;

public slots:
    void OnBnTerminateClicked(bool checked);
    void OnBnWaitClicked(bool checked);
    void OnBnRefreshClicked(bool checked);
    void OnBnCancelClicked(bool checked);

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Fills the list; true when at least one handler is busy.
    bool FillList();
    void StopTimer();

    std::vector<TE::SDK::IStopCloseHandler *> m_handlers;
    QListWidget *m_pList = nullptr;
    QPushButton *m_pTerminate = nullptr;
    QPushButton *m_pWait = nullptr;
    QPushButton *m_pRefresh = nullptr;
    QPushButton *m_pCancel = nullptr;
    int m_nTimerId = -1;
};
