#pragma once
// What a document window shows in place of its code in preview mode: the navigation
// bar above the embedded browser, showing the document's file, its page on the web
// server, or (for Markdown) a page generated from the template.

#include "Glance/BrowserPane.h"
#include "Interface/IDocument.h"

#include <QWidget>

class QWebEnginePage;
class QWebEngineProfile;

namespace TE {
namespace SDK {
class IStatusBarLayer;
}

namespace Glance {

class CNavigationToolbar;
class CPreviewRequestGuard;
class CPreviewSchemeHandler;
class WebView;

class CBrowserView : public QWidget, public SDK::IView, public IBrowserPane
{
    Q_OBJECT

public:
    explicit CBrowserView(SDK::IChildFrame *frame);
    ~CBrowserView() override;

    SDK::IDocument *GetDocument() override { return nullptr; }
    void ActivateFrame() override {}
    void Close() override {}
    SDK::IChildFrame *GetChildFrame() override { return nullptr; }
    void Destroy() override { delete this; }

    QWidget *Widget() override { return this; }
    void Refresh() override;
    void SetServerMode(bool on) override;
    void SetMarkdownMode(bool on) override { m_bMarkdownMode = on; }
    void SetPageUrl(const QString &url) override { m_sPageUrl = url; }
    bool IsServerMode() const { return m_bServerMode; }

    WebView *GetWebView() const { return m_pWebView; }
    CNavigationToolbar *GetNavigationToolbar() const { return m_pToolbar; }

    // The template with its placeholders filled in: the document's rendered HTML (made
    // safe by its renderer) goes in as it is; nothing inserted is searched again.
    static QString FillMarkdownTemplate(const QString &templateText,
                                        const QString &scriptPath,
                                        const QString &styleSheetPath,
                                        const QString &documentUrl,
                                        const QString &bodyHtml);

public slots:
    void OnUrlChanged(const QUrl &url);
    void OnLinkHovered(const QString &link);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    // Writes the Markdown page for the document at path; false when a file could not be
    // read or written.
    bool BuildMarkdownPage(const QString &path, const QString &documentUrl);
    void ReleaseHoverLayer();

    SDK::IChildFrame *m_pFrame = nullptr;
    WebView *m_pWebView = nullptr;
    CNavigationToolbar *m_pToolbar = nullptr;
    QWebEngineProfile *m_pProfile = nullptr;
    QWebEnginePage *m_pPage = nullptr;
    CPreviewSchemeHandler *m_pFolders = nullptr;
    CPreviewRequestGuard *m_pGuard = nullptr;
    SDK::IStatusBarLayer *m_pHoverLayer = nullptr;
    bool m_bServerMode = false;
    bool m_bMarkdownMode = false;
    // A provider's page for the document, shown in its place.
    QString m_sPageUrl;
};

} // namespace Glance
} // namespace TE
