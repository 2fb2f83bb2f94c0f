#pragma once
// One live view of one page: the link between a document of the editor and the browser
// tab that shows it. It owns the communicator of that tab and tells its owner, the live
// view manager, when the connection cannot be made or has ended.

#include <QObject>

#include <functional>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
class IStandartDocument;
} // namespace SDK

namespace Glance {

class CChromeCommunicator;
class CHtmlEditHandler;
class CCSSEditHandler;
class CDomHighlighter;
class CJSDebugHandler;
class CJSDebugger;

class Q_DECL_EXPORT CPageHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CPageHandler)

public:
    // With a debug handler the page carries a JavaScript debugger that fills its state.
    CPageHandler(SDK::IStandartDocument *document, SDK::IApplication *app, CJSDebugHandler *debugHandler = nullptr);
    ~CPageHandler() override;

    // Connects the communicator to page; an empty page is the document's file. Raises
    // sigDisconnected (after a warning) when that fails; the receiver may destroy this.
    void Connect(const std::wstring &page);
    // The warning when the connection fails: empty for none (the user called it off).
    // Without it the warning names the browser in general.
    void SetFailureText(std::function<QString()> text) { m_failureText = std::move(text); }

    CChromeCommunicator *GetCommunicator() const { return m_pCommunicator; }
    CHtmlEditHandler *GetHtmlEditHandler() const { return m_pHtmlHandler; }
    CCSSEditHandler *GetCSSEditHandler() const { return m_pCssHandler; }
    CDomHighlighter *GetDomHighlighter() const { return m_pHighlighter; }
    SDK::IStandartDocument *GetDocument() const { return m_pDocument; }
    // The page's JavaScript debugger; null in a live view started without debugging.
    CJSDebugger *GetJSDebugger() const { return m_pJSDebugger; }
    // Whether the communicator's connection has stood since Connect.
    bool IsConnected() const { return m_bConnected; }

signals:
    void sigConnected(TE::Glance::CPageHandler *handler);
    void sigDisconnected(TE::Glance::CPageHandler *handler);

public slots:
    void OnCommunicatorConnected();
    void OnCommunicatorDisconnected();

private:
    CChromeCommunicator *m_pCommunicator = nullptr;   // owned
    CHtmlEditHandler *m_pHtmlHandler = nullptr;       // owned
    CCSSEditHandler *m_pCssHandler = nullptr;         // owned
    CDomHighlighter *m_pHighlighter = nullptr;        // owned
    SDK::IApplication *m_pApp = nullptr;
    SDK::IStandartDocument *m_pDocument = nullptr;
    bool m_bConnected = false;
    CJSDebugger *m_pJSDebugger = nullptr;   // owned
    std::function<QString()> m_failureText;
};

} // namespace Glance
} // namespace TE
