#pragma once
// A docking bar: the widget a component hands to CreateBar, with an optional toolbar
// above it, shown as one tab of a group. Its object name is its identity in the saved
// layout; its window title is the translated name.

#include "Interface/IDocBarManager.h"
#include "Lib/Exceptions.h"

#include <QWidget>

class CDocBarManager;
class CMainFrame;
class CSimpleToolbar;
class QVBoxLayout;

class CBar : public QWidget, public TE::SDK::IBar
{
    Q_OBJECT

public:
    // Throws CAccessViolation unless the manager is alive.
    CBar(CDocBarManager *manager, QWidget *content, CMainFrame *frame);
    ~CBar() override;

    int m_nValid = TE::Base::IBase::Alive;

    TE::SDK::IToolBar *GetToolBar(unsigned type) override;
    void Show() override;
    void SetUserData(int data) override { m_nUserData = data; }
    int GetState() override { return m_nState; }
    void SetState(int state) override { m_nState = state; }
    void Release() override;

    virtual int GetUserData() { return m_nUserData; }
    QWidget *GetContent() const { return m_pContent; }

private:
    QVBoxLayout *m_pLayout = nullptr;
    QWidget *m_pContent = nullptr;
    CDocBarManager *m_pManager = nullptr;
    CSimpleToolbar *m_pToolBar = nullptr;
    CMainFrame *m_pFrame = nullptr;
    int m_nUserData = 0;
    int m_nState = 0;
};
