#include "App/MainFrame/MainFrm.h"

#include "App/App/TesselApp.h"
#include "Lib/MessageBox.h"
#include "Lib/Trace.h"

#include <QMessageBox>
#include <QTimerEvent>


CMainFrame::CMainFrame(CTesselApp *app)
    : m_timerController(this)
    , m_pApp(app)
{
    setWindowTitle(QStringLiteral("Tessel"));
    resize(1024, 768);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildMenus()
{
    TE::Base::Trace(QStringLiteral("mainframe build"));
    sigMainFrameCreated(this);
    sigMainFrameAddBars(this);
    sigFillLiteMenu(EnterLiteMenuMode());
    sigFillMenu(EnterLiteMenuMode());
    sigAfterFillMenu(EnterLiteMenuMode());
    sigFillDSMenu(LeaveLiteMenuMode());
    sigFillContextMenus(GetContextMenuManager());
    sigFillMDIMenu(GetMainContextMenu());
    sigFillToolBar(GetMainToolBar());
    sigMainFrameLoaded(this);
}

void CMainFrame::RefreshCommandStates()
{
    sigCommandStatesUpdated();
}

int CMainFrame::ShowHyperLinkMessage(std::wstring text, int buttons, std::wstring title)
{
    TE::Base::ShowMessage(this,
                          QMessageBox::Information,
                          QString::fromStdWString(title),
                          QString::fromStdWString(text),
                          buttons ? buttons : int(QMessageBox::Ok),
                          int(QMessageBox::Ok));
    return 0;
}

void CMainFrame::timerEvent(QTimerEvent *event)
{
    m_timerController.OnTimerEvent(event->timerId());
}
