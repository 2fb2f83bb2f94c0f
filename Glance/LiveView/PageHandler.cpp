#include "Glance/LiveView/PageHandler.h"

#include "Glance/Debugger/JSDebugger.h"
#include "Glance/LiveView/ChromeCommunicator.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Lib/MessageBox.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

namespace TE {
namespace Glance {

CPageHandler::CPageHandler(SDK::IStandartDocument *document, SDK::IApplication *app, CJSDebugHandler *debugHandler)
    : m_pCommunicator(new CChromeCommunicator)
    , m_pApp(app)
    , m_pDocument(document)
{
    connect(m_pCommunicator, &CChromeCommunicator::sigConnected, this, &CPageHandler::OnCommunicatorConnected);
    connect(m_pCommunicator, &CChromeCommunicator::sigDisonnected, this, &CPageHandler::OnCommunicatorDisconnected);
    if (debugHandler) {
        m_pJSDebugger = new CJSDebugger;
        m_pJSDebugger->Attach(m_pCommunicator, app, debugHandler);
    }
}

CPageHandler::~CPageHandler()
{
    delete m_pCommunicator;
    delete m_pJSDebugger;
}

void CPageHandler::Connect(const std::wstring &page)
{
    QString target = QString::fromStdWString(page);
    if (target.isEmpty() && m_pDocument) {
        const QFileInfo file(QString::fromStdWString(m_pDocument->GetTitle()));
        target = file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath();
    }
    // The connection runs the event loop; our owner may end us meanwhile.
    QPointer<CPageHandler> alive(this);
    const bool connected = m_pCommunicator->Connect(target);
    if (!alive || connected)
        return;
    QWidget *parent = nullptr;
    if (SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        parent = frame->GetMainWindow();
    Base::ShowMessage(parent,
                      QMessageBox::Warning,
                      QStringLiteral("Warning"),
                      QStringLiteral("Cannot connect to Google Chrome!!!"),
                      QMessageBox::Ok,
                      QMessageBox::Ok);
    if (alive)
        emit sigDisconnected(this);
}

void CPageHandler::OnCommunicatorConnected()
{
    m_bConnected = true;
    emit sigConnected(this);
}

void CPageHandler::OnCommunicatorDisconnected()
{
    m_bConnected = false;
    emit sigDisconnected(this);
}

} // namespace Glance
} // namespace TE
