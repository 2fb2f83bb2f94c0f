#pragma once
// The embedded browser of a preview: the standard view with a smaller context menu,
// links opened in the desktop's browser, the document's own source on "View source",
// and downloads that happen only through a "Save as" the user confirmed.

#include <QString>
#include <functional>
#include <QWebEngineView>

class QMenu;
class QWebEngineDownloadItem;

namespace TE {
namespace Glance {

// The name and the file-dialog filters proposed for a download.
struct SDownloadProposal
{
    QString name;
    QString filters;
};

class WebView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit WebView(QWidget *parent = nullptr);

    // The document's own address (its file or server URL), shown in place of the
    // generated Markdown page's.
    void SetDisplayUrl(const QString &url) { m_sDisplayUrl = url; }
    QString GetDisplayUrl() const { return m_sDisplayUrl; }
    int GetDownloadKind() const { return m_nDownloadKind; }
    // How an address the page was served from maps to its file (the address itself when
    // it is not one of them).
    void SetFileAddressOf(std::function<QUrl(const QUrl &)> map) { m_fileAddressOf = std::move(map); }

    // Shows the source of the current page (of the document for a Markdown page).
    void ViewSource();
    // Readies the next download of the page's profile for the web action kind (16 link,
    // 19 image, 25 media, 30 save page); downloads nobody readied are refused.
    void PrepareDownload(int kind);
    // Fits the page's standard context menu: no "open in new tab", the other entries
    // wired to this view.
    void AdjustContextMenu(QMenu *menu);

    // The plain file name proposed for a download named downloadName: no folders,
    // leading dots or control characters, its base cut at 230 characters.
    static SDownloadProposal ProposeDownload(int kind, const QString &downloadName);
    // Hands http and https addresses to the desktop's browser; false for any other.
    static bool OpenInDesktopBrowser(const QUrl &url);

public slots:
    void downloadRequested(QWebEngineDownloadItem *download);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void HandleDownload(QWebEngineDownloadItem *download);
    // "Save page" for a page of the preview's own scheme.
    void SaveServedPage();
    void ConnectOnce(bool &connected, int action, const std::function<void()> &handler);

    QString m_sDisplayUrl;
    bool m_bViewSourceConnected = false;
    bool m_bSavePageConnected = false;
    bool m_bOpenInNewWindowConnected = false;
    bool m_bDownloadLinkConnected = false;
    bool m_bDownloadMediaConnected = false;
    bool m_bDownloadImageConnected = false;
    int m_nDownloadKind = 0;
    QUrl m_contextLink;
    std::function<QUrl(const QUrl &)> m_fileAddressOf;
};

} // namespace Glance
} // namespace TE
