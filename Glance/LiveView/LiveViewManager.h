#pragma once
// The live view: shows the active HTML document in an outside Chromium-based browser
// started with remote debugging, and keeps a page handler connected to its tab. It
// finds and starts the browser, creates the page handlers and forgets them when their
// page ends; its toolbar manager keeps each document's "Live view" button in step.

#include "Glance/LiveView/LiveViewToolBarManager.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IStandartDocument;
} // namespace SDK

namespace Glance {

class CPageHandler;
class CJSDebugHandler;
class CNodeJSDebugHandler;

class Q_DECL_EXPORT CLiveViewManager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CLiveViewManager)

public:
    CLiveViewManager();
    ~CLiveViewManager() override;

    void Init(SDK::IApplication *app);
    // Starts the browser on page (the active document's file when empty) and a page
    // handler for the active document. Without the debugger flag the page handler is
    // the document's own, shown by its button.
    void StartLiveView(bool withDebugger, const std::wstring &page);
    // The button: starts or ends the live view of the active document.
    void ToggleActiveDocument();
    // Ends the document's live view without touching its button (the document goes).
    void StopDocumentLiveView(SDK::IStandartDocument *document);
    std::vector<CPageHandler *> GetPageHandlers() const;
    // The live view the document's button started, null when none runs.
    CPageHandler *GetDocumentPageHandler(SDK::IStandartDocument *document) const;
    // The preference "Live view browser:", else "LiveView"/"Browser", else the first
    // Chromium-based browser on PATH; empty when there is none.
    QString FindChrome() const;
    // The browser's arguments for a target: its own profile, the debug port, the page.
    QStringList BrowserArguments(const QString &target) const;
    CLiveViewToolBarManager &GetToolBarManager() { return m_toolBar; }
    // The debug handlers registered with the debugger component at Init.
    CJSDebugHandler *GetJSDebugHandler() const { return m_jsDebugHandler.get(); }
    CNodeJSDebugHandler *GetNodeJSDebugHandler() const { return m_nodeDebugHandler.get(); }

public slots:
    void OnPageDisconnected(TE::Glance::CPageHandler *handler);

private:
    void Start(bool withDebugger, const std::wstring &page, bool ownedByDocument);
    void EndPageHandler(CPageHandler *handler);
    void Warn(const QString &text) const;
    // A line in the output window.
    void Output(const QString &text) const;
    void RegisterDebugHandlers();

    SDK::IApplication *m_pApp = nullptr;
    std::map<SDK::IStandartDocument *, CPageHandler *> m_documents;
    std::vector<std::unique_ptr<CPageHandler>> m_pageHandlers;
    CLiveViewToolBarManager m_toolBar;
    boost::shared_ptr<CJSDebugHandler> m_jsDebugHandler;
    boost::shared_ptr<CNodeJSDebugHandler> m_nodeDebugHandler;
};

} // namespace Glance
} // namespace TE
