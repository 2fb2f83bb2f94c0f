/*
 * Gives an embedded web page its own context menu and routes what the menu starts. Each time a
 * menu opens, its link is remembered and the page's shared actions are wired to handlers, once per
 * action. A download action only records its kind and connects a receiver to the profile; when the
 * engine then reports the download, the receiver proposes a name, asks the user for a target and
 * accepts or cancels. A page whose address maps to a file skips that path and is written from its
 * current HTML.
 */
#include "Glance/WebView.h"

#include "Glance/GlanceCommon.h"
#include "Lib/Choosers.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QWebEngineContextMenuData>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace TE {
namespace Glance {

namespace {

// Counts UTF-16 units of the base name alone; the suffix is added after the cut and is not
// shortened.
constexpr int kMaxBaseLength = 230;

// The last path part without control characters and leading dots.
QString PlainFileName(const QString &proposed)
{
    QString name = proposed;
    // Both separators count on every platform: "a/b\c.png" gives "c.png". With neither present the
    // result is -1 and the name stays whole.
    const int cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    for (const QChar c : name) {
        if (c.category() != QChar::Other_Control)
            clean += c;
    }
    // Dots and spaces are skipped in any mix, so ".. .x" gives "x". A name made of nothing else
    // comes out empty, which ProposeDownload replaces by "download".
    int dots = 0;
    while (dots < clean.size() && (clean.at(dots) == QLatin1Char('.') || clean.at(dots).isSpace()))
        ++dots;
    return clean.mid(dots).trimmed();
}

// At most max UTF-16 units, never ending inside a surrogate pair.
QString CutWhole(const QString &text, int max)
{
    if (text.size() <= max)
        return text;
    // With max 230, a high surrogate at index 229 would lose its partner, so the cut moves to 229
    // units.
    int end = max;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

} // namespace

WebView::WebView(QWidget *parent)
    : QWebEngineView(parent)
{}

SDownloadProposal WebView::ProposeDownload(int kind, const QString &downloadName)
{
    QString plain = PlainFileName(downloadName);
    if (plain.isEmpty())
        plain = QStringLiteral("download");
    // The base keeps its inner dots: "a.tar.gz" splits into "a.tar" and "gz", so only the part
    // after the last dot counts as the suffix.
    const QFileInfo info(plain);
    const QString name = CutWhole(info.completeBaseName(), kMaxBaseLength);
    const QString suffix = info.suffix();
    const bool webSuffix = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    const QString withSuffix = suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;

    SDownloadProposal proposal;
    switch (kind) {
    case QWebEnginePage::DownloadLinkToDisk:
        proposal.name = suffix.isEmpty() ? name + QStringLiteral(".html") : withSuffix;
        if (!webSuffix)
            proposal.filters = tr("Webpage (*.html *.htm);;");
        proposal.filters += tr("All Files (*)");
        break;
    case QWebEnginePage::DownloadImageToDisk:
        proposal.name = withSuffix;
        // Filters are joined by ";;", as Qt's file dialogs expect: "photo.png" gives "Image
        // (*.png);;Image (*)", a name without suffix only the second.
        if (!suffix.isEmpty())
            proposal.filters = tr("Image") + QStringLiteral(" (*.") + suffix + QStringLiteral(");;");
        proposal.filters += tr("Image (*)");
        break;
    case QWebEnginePage::SavePage:
        // The page is saved as HTML whatever its address was called: "index.php" becomes
        // "index.html", while "index.htm" stays.
        proposal.name = webSuffix ? withSuffix : name + QStringLiteral(".html");
        proposal.filters = tr("Webpage (*.html *.htm);;") + tr("All Files (*)");
        break;
    default:
        proposal.name = withSuffix;
        proposal.filters = tr("All Files (*)");
        break;
    }
    return proposal;
}

bool WebView::OpenInDesktopBrowser(const QUrl &url)
{
    // Other schemes stop here, since openUrl would pass a file or custom address to whatever
    // program the desktop has registered for it.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

// The address map is tested before use because calling an empty std::function throws; without a
// map the page's address is taken as it is.
void WebView::ViewSource()
{
    // A page served from its folder shows the source of its file.
    const QString current = (m_fileAddressOf ? m_fileAddressOf(url()) : url()).toString();
    const QString shown = current.contains(MarkdownPagePath()) ? m_sDisplayUrl : current;
    load(QUrl::fromUserInput(QStringLiteral("view-source:") + shown));
}

void WebView::PrepareDownload(int kind)
{
    // The profile's signal carries only the download item, so the kind waits here until
    // HandleDownload reads it. Preparing again before that replaces it.
    m_nDownloadKind = kind;
    QWebEngineProfile *profile = page()->profile();
    // One receiver at a time: preparing twice must not handle one download twice.
    disconnect(profile, &QWebEngineProfile::downloadRequested, this, &WebView::downloadRequested);
    connect(profile, &QWebEngineProfile::downloadRequested, this, &WebView::downloadRequested);
}

void WebView::downloadRequested(QWebEngineDownloadItem *download)
{
    RunGuarded(this, [this, download] { HandleDownload(download); });
}

void WebView::HandleDownload(QWebEngineDownloadItem *download)
{
    // One preparation serves one download, so the connection ends before the dialog opens. The
    // null receiver and slot match every connection to this signal of the profile, whichever
    // object made it.
    disconnect(page()->profile(), &QWebEngineProfile::downloadRequested, nullptr, nullptr);
    if (!download || download->state() != QWebEngineDownloadItem::DownloadRequested)
        return;
    const SDownloadProposal proposal = ProposeDownload(m_nDownloadKind, download->downloadFileName());
    // Must precede accept. The proposed name ends in ".html" or ".htm", so the content has to be a
    // single HTML file and not the engine's default MHTML.
    if (m_nDownloadKind == QWebEnginePage::SavePage && download->isSavePageDownload())
        download->setSavePageFormat(QWebEngineDownloadItem::SingleHtmlSaveFormat);
    const QString start = QDir(download->downloadDirectory()).filePath(proposal.name);
    const QString chosen = Base::ChooseSaveFile(this, QStringLiteral("Save as"), start, proposal.filters);
    if (chosen.isEmpty()) {
        download->cancel();
        return;
    }
    // Directory and name can be changed only until the download is accepted, so accept comes last.
    const QFileInfo target(chosen);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

// Needs the address map to be set; the "Save page" handler tests that before it calls this.
void WebView::SaveServedPage()
{
    const QString name = QFileInfo(m_fileAddressOf(url()).toLocalFile()).fileName();
    const SDownloadProposal proposal = ProposeDownload(QWebEnginePage::SavePage, name);
    const QString start = QDir(page()->profile()->downloadPath()).filePath(proposal.name);
    const QString chosen = Base::ChooseSaveFile(this, QStringLiteral("Save as"), start, proposal.filters);
    if (chosen.isEmpty())
        return;
    // The page as it is now, in one HTML file, as a saved page of the engine would be.
    page()->toHtml([chosen](const QString &html) {
        // Runs after SaveServedPage has returned, hence the path captured by value. QSaveFile
        // writes to a temporary file and replaces the target only on commit, so a failed write
        // leaves an existing file as it was.
        QSaveFile file(chosen);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(html.toUtf8());
            file.commit();
        }
    });
}

// The page's actions outlive each menu, and AdjustContextMenu runs for every menu. Without the
// flag, the third menu would leave three connections and one click would run the handler three
// times.
void WebView::ConnectOnce(bool &connected, int action, const std::function<void()> &handler)
{
    if (connected)
        return;
    connected = true;
    connect(page()->action(QWebEnginePage::WebAction(action)), &QAction::triggered, this, [this, handler] {
        RunGuarded(this, handler);
    });
}

void WebView::AdjustContextMenu(QMenu *menu)
{
    QWebEnginePage *view = page();
    // Entries are recognised by pointer, as the page returns the same QAction for a web action
    // each time. The loop walks a copy of the list, so removing an entry inside it does not
    // disturb it.
    for (QAction *action : menu->actions()) {
        if (action == view->action(QWebEnginePage::ViewSource)) {
            ConnectOnce(m_bViewSourceConnected, QWebEnginePage::ViewSource, [this] { ViewSource(); });
        } else if (action == view->action(QWebEnginePage::OpenLinkInNewTab)) {
            menu->removeAction(action);
        } else if (action == view->action(QWebEnginePage::DownloadLinkToDisk)) {
            ConnectOnce(m_bDownloadLinkConnected, QWebEnginePage::DownloadLinkToDisk, [this] {
                PrepareDownload(QWebEnginePage::DownloadLinkToDisk);
            });
        } else if (action == view->action(QWebEnginePage::DownloadMediaToDisk)) {
            ConnectOnce(m_bDownloadMediaConnected, QWebEnginePage::DownloadMediaToDisk, [this] {
                // ProposeDownload has no case for media, so its default applies: the name as it
                // came and the "All Files" filter.
                PrepareDownload(QWebEnginePage::DownloadMediaToDisk);
            });
        } else if (action == view->action(QWebEnginePage::SavePage)) {
            ConnectOnce(m_bSavePageConnected, QWebEnginePage::SavePage, [this] {
                // The engine saves no page of the preview's own scheme: that one is
                // written here.
                if (m_fileAddressOf && m_fileAddressOf(url()) != url()) {
                    RunGuarded(this, [this] { SaveServedPage(); });
                    return;
                }
                PrepareDownload(QWebEnginePage::SavePage);
            });
        } else if (action == view->action(QWebEnginePage::OpenLinkInNewWindow)) {
            // The link of the menu shown last: the action lives as long as the page.
            ConnectOnce(m_bOpenInNewWindowConnected, QWebEnginePage::OpenLinkInNewWindow, [this] {
                OpenInDesktopBrowser(m_contextLink);
            });
        } else if (action == view->action(QWebEnginePage::DownloadImageToDisk)) {
            ConnectOnce(m_bDownloadImageConnected, QWebEnginePage::DownloadImageToDisk, [this] {
                PrepareDownload(QWebEnginePage::DownloadImageToDisk);
            });
        }
    }
}

void WebView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = page()->createStandardContextMenu();
    // popup returns at once and nothing here keeps the menu, so it deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(menu->sizeHint().width() + 200);
    // Stored before the menu shows, because the "open in new window" handler reads it only when
    // the entry is clicked.
    m_contextLink = page()->contextMenuData().linkUrl();
    AdjustContextMenu(menu);
    menu->popup(event->globalPos());
}

} // namespace Glance
} // namespace TE
