/*
 * Ties one document to one browser connection by building the communicator and the HTML, CSS and
 * highlight handlers that share it, plus a debugger on request. Connect works out the target and
 * blocks until the communicator succeeds or fails. Success attaches the parsed document and raises
 * sigConnected; a failed attempt and a later loss both end in sigDisconnected, so the owner has
 * one signal to handle.
 */
#include "Glance/LiveView/PageHandler.h"

#include "Glance/LiveView/CSSEditHandler.h"
#include "Glance/Debugger/JSDebugger.h"
#include "Glance/LiveView/ChromeCommunicator.h"
#include "Glance/LiveView/DomHighlighter.h"
#include "Glance/LiveView/HtmlEditHandler.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Lib/MessageBox.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

namespace TE {
namespace Glance {

CPageHandler::CPageHandler(SDK::IStandartDocument *document, SDK::IApplication *app, CJSDebugHandler *debugHandler)
    : m_pCommunicator(new CChromeCommunicator)
    , m_pHtmlHandler(new CHtmlEditHandler)
    , m_pCssHandler(new CCSSEditHandler)
    , m_pHighlighter(new CDomHighlighter)
    , m_pApp(app)
    , m_pDocument(document)
{
    // The order follows the dependencies: the CSS handler takes the HTML handler, and the
    // highlighter takes both.
    m_pHtmlHandler->Init(m_pCommunicator);
    m_pCssHandler->Init(m_pCommunicator, m_pHtmlHandler, app);
    m_pHighlighter->Init(m_pCommunicator, m_pHtmlHandler, m_pCssHandler, app);
    connect(m_pCommunicator, &CChromeCommunicator::sigConnected, this, &CPageHandler::OnCommunicatorConnected);
    connect(m_pCommunicator, &CChromeCommunicator::sigDisonnected, this, &CPageHandler::OnCommunicatorDisconnected);
    if (debugHandler) {
        m_pJSDebugger = new CJSDebugger;
        m_pJSDebugger->Attach(m_pCommunicator, app, debugHandler);
    }
}

CPageHandler::~CPageHandler()
{
    // The communicator goes first, so the destructors of the others run when it no longer exists
    // and must not use it.
    delete m_pCommunicator;
    delete m_pHtmlHandler;
    delete m_pCssHandler;
    delete m_pHighlighter;
    delete m_pJSDebugger;
}

void CPageHandler::Connect(const std::wstring &page)
{
    QString target = QString::fromStdWString(page);
    if (target.isEmpty() && m_pDocument) {
        const QFileInfo file(QString::fromStdWString(m_pDocument->GetTitle()));
        // canonicalFilePath is empty for a file that does not exist; the absolute path then stands
        // in.
        target = file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath();
    }
    // The connection runs the event loop; our owner may end us meanwhile.
    QPointer<CPageHandler> alive(this);
    const bool connected = m_pCommunicator->Connect(target);
    if (!alive || connected)
        return;
    const QString text = m_failureText ? m_failureText() : QStringLiteral("Cannot connect to Google Chrome!!!");
    QWidget *parent = nullptr;
    if (SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        parent = frame->GetMainWindow();
    // An empty text skips the message box, yet sigDisconnected is still raised below.
    if (!text.isEmpty())
        Base::ShowMessage(parent, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, QMessageBox::Ok);
    // The message box runs an event loop of its own, so this object may have gone since the check
    // above.
    if (alive)
        emit sigDisconnected(this);
}

void CPageHandler::OnCommunicatorConnected()
{
    m_bConnected = true;
    if (m_pApp && m_pDocument) {
        auto parser = m_pApp->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent");
        SyntaxParser::IGRDocManager *manager = parser ? parser->GetDocManager() : nullptr;
        const SyntaxParser::GRDocumentPtr parsed = manager ? manager->FindDocument(m_pDocument) : SyntaxParser::GRDocumentPtr();
        // Attached before sigConnected, so its receivers find the HTML handler already holding the
        // parsed document, if the parser has one.
        if (parsed)
            m_pHtmlHandler->AttachDocument(parsed.get());
    }
    emit sigConnected(this);
}

void CPageHandler::OnCommunicatorDisconnected()
{
    m_bConnected = false;
    // The emit stays last: the receiver may destroy this object, and no member may be touched
    // afterwards.
    emit sigDisconnected(this);
}

} // namespace Glance
} // namespace TE
