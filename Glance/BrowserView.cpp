/*
 * Shows a document's preview in a web view with a toolbar above it. Refresh chooses what to load:
 * a page provided for the document, a server address, a page generated from Markdown, or the file
 * itself through the preview scheme. It sets the script and file access rules first, then loads
 * the address. The address loaded often differs from the one the user should see, so a display
 * address is kept beside it and used for the toolbar and the status bar text of hovered links.
 */
#include "Glance/BrowserView.h"

#include "Glance/GlanceCommon.h"
#include "Glance/NavigationToolbar.h"
#include "Glance/PreviewGuard.h"
#include "Glance/WebView.h"
#include "Interface/IApplication.h"
#include "Interface/IDebuggerComponent.h"
#include "Interface/IMainFrame.h"
#include "Interface/IStatusBarHandler.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace TE {
namespace Glance {

namespace {

// For a value inside a double-quoted HTML attribute.
QString AttributeText(const QString &text)
{
    // Double quotes are escaped too, so the value cannot end its attribute early.
    return text.toHtmlEscaped();
}

bool ReadUtf8(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

QString FileNameOf(const QString &path)
{
    // Either kind of slash separates. Without one, cut is -1 and the whole text is returned.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

CBrowserView::CBrowserView(SDK::IChildFrame *frame)
    : m_pFrame(frame)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pWebView = new WebView;
    m_pToolbar = new CNavigationToolbar(this, m_pWebView);
    layout->addWidget(m_pToolbar, 0);
    layout->addWidget(m_pWebView, 100);
    connect(m_pWebView, &QWebEngineView::urlChanged, this, &CBrowserView::OnUrlChanged);
    // Cookies, cache and downloads of this preview only, kept in memory.
    RegisterPreviewScheme();
    m_pProfile = new QWebEngineProfile(this);
    // A page sees its own folder only: HTML pages through the preview scheme, file
    // addresses through the guard.
    m_pFolders = new CPreviewSchemeHandler(this);
    m_pGuard = new CPreviewRequestGuard(this);
    m_pProfile->installUrlSchemeHandler(kPreviewScheme, m_pFolders);
    m_pProfile->setUrlRequestInterceptor(m_pGuard);
    // The function holds the handler's plain pointer, which is why the destructor deletes the view
    // before the handler.
    m_pWebView->SetFileAddressOf([folders = m_pFolders](const QUrl &url) { return folders->FileAddressOf(url); });
    m_pPage = new QWebEnginePage(m_pProfile, this);
    m_pWebView->setPage(m_pPage);
    connect(m_pPage, &QWebEnginePage::linkHovered, this, &CBrowserView::OnLinkHovered);
}

// All of these are children of this widget, but Qt would delete them in the order they were made,
// the profile before its page. The explicit order prevents that, and keeps the guard and the
// scheme handler alive until the profile using them is gone.
CBrowserView::~CBrowserView()
{
    ReleaseHoverLayer();
    // The view, then the page, then its profile: a profile must outlive its pages.
    delete m_pWebView;
    m_pWebView = nullptr;
    delete m_pPage;
    delete m_pProfile;
    delete m_pGuard;
    delete m_pFolders;
}

void CBrowserView::SetServerMode(bool on)
{
    m_bServerMode = on;
    m_pToolbar->SetServerChecked(on);
}

// Copies the template up to the nearest placeholder, puts in its value and goes on behind it. In
// <link href="linkappcss">mdtext the first round finds linkappcss at 12 and continues at 22; the
// second finds mdtext at 24. The three addresses are escaped as attribute values, while bodyHtml
// goes in as it is because it is markup already.
QString CBrowserView::FillMarkdownTemplate(const QString &templateText,
                                           const QString &scriptPath,
                                           const QString &styleSheetPath,
                                           const QString &documentUrl,
                                           const QString &bodyHtml)
{
    // One pass over the template: what goes in is never searched for placeholders.
    const std::pair<QString, QString> fills[] = {
        {QStringLiteral("linkappjs"), AttributeText(scriptPath)},
        {QStringLiteral("linkappcss"), AttributeText(styleSheetPath)},
        {QStringLiteral("linkapplocal"), AttributeText(documentUrl)},
        {QStringLiteral("mdtext"), bodyHtml},
    };
    QString page;
    int at = 0;
    while (at < templateText.size()) {
        int next = -1;
        const std::pair<QString, QString> *found = nullptr;
        for (const auto &fill : fills) {
            const int index = templateText.indexOf(fill.first, at);
            // Keeps the earliest match of all placeholders. No placeholder is the start of
            // another, so two can't match at the same position.
            if (index >= 0 && (next < 0 || index < next)) {
                next = index;
                found = &fill;
            }
        }
        if (!found) {
            page += templateText.midRef(at);
            break;
        }
        page += templateText.midRef(at, next - at);
        page += found->second;
        at = next + found->first.size();
    }
    return page;
}

// Writes the generated page to MarkdownPagePath(). On false, Refresh goes on with the document's
// own file address.
bool CBrowserView::BuildMarkdownPage(const QString &path, const QString &documentUrl)
{
    QString markdown;
    QString templateText;
    if (!ReadUtf8(path, markdown) || !ReadUtf8(MarkdownDataPath(QStringLiteral("mdtetemp.html")), templateText))
        return false;
    // Rendered here, so that the page itself runs no script at all.
    const QString script = MarkdownDataPath(QStringLiteral("marked.js"));
    const QString page = FillMarkdownTemplate(templateText,
                                              script,
                                              MarkdownDataPath(QStringLiteral("markdown.css")),
                                              documentUrl,
                                              RenderMarkdown(markdown, script));
    QSaveFile file(MarkdownPagePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(page.toUtf8());
    // QSaveFile replaces the target only here, so a failure leaves the previous page whole. A
    // failed write also makes commit return false, which is why write is not checked above.
    return file.commit();
}

void CBrowserView::Refresh()
{
    m_pWebView->SetDisplayUrl(QString());
    SDK::IDocument *document = m_pFrame ? m_pFrame->GetDocument() : nullptr;
    const QString path = document ? QString::fromStdWString(document->GetTitle()) : QString();
    QUrl address;
    // No page of a preview reads file addresses by itself; a Markdown page runs no script
    // and is held to the document's folder and the program's Markdown files.
    QWebEngineSettings *settings = m_pPage->settings();
    const QUrl provided(m_sPageUrl);
    // A provided local page wins over both modes, and server mode wins over Markdown; this must
    // agree with the order of the branches below.
    const bool markdown = m_bMarkdownMode && !m_bServerMode && !provided.isLocalFile();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !markdown);
    const QString folder = QFileInfo(path).absolutePath();
    m_pGuard->SetAllowed({folder},
                         markdown ? QStringList{MarkdownPagePath(), MarkdownDataPath(QStringLiteral("markdown.css"))}
                                  : QStringList());
    if (provided.isLocalFile()) {
        // A page built for the document, in its folder; shown as a page of that folder.
        m_pWebView->SetDisplayUrl(provided.url());
        address = m_pFolders->AddressOf(provided.toLocalFile());
    } else if (m_bServerMode) {
        SDK::IApplication *app = SDK::GetApplication();
        QString served;
        if (app) {
            auto debugger = app->GetComponentAs<SDK::IDebuggerComponent>(L"IDebuggerComponent");
            if (debugger)
                served = QString::fromStdWString(debugger->GetServerUrl(path.toStdWString()));
        }
        if (served.isEmpty())
            served = QStringLiteral("http://localhost/") + FileNameOf(path);
        address = QUrl(served, QUrl::TolerantMode);
        m_pWebView->SetDisplayUrl(address.url());
    } else {
        address = QUrl::fromLocalFile(path);
        m_pWebView->SetDisplayUrl(address.url());
        // Three outcomes: a built Markdown page replaces the address, a plain document goes
        // through the preview scheme, and a Markdown document whose page could not be built keeps
        // its file address.
        if (m_bMarkdownMode && BuildMarkdownPage(path, address.url()))
            address = QUrl::fromLocalFile(MarkdownPagePath());
        else if (!m_bMarkdownMode)
            address = m_pFolders->AddressOf(path); // the page's origin is its folder
    }
    m_pWebView->load(address);
    m_pToolbar->SetCurrentUrl(m_pWebView->GetDisplayUrl());
}

void CBrowserView::OnUrlChanged(const QUrl &url)
{
    const QString text = m_pFolders->FileAddressOf(url).toString();
    // The generated page's path means nothing to the user, so the document's display address is
    // shown in its place.
    m_pToolbar->SetCurrentUrl(text.contains(MarkdownPagePath()) ? m_pWebView->GetDisplayUrl() : text);
}

void CBrowserView::ReleaseHoverLayer()
{
    if (m_pHoverLayer) {
        m_pHoverLayer->Release();
        m_pHoverLayer = nullptr;
    }
}

void CBrowserView::OnLinkHovered(const QString &link)
{
    // At most one layer is held: the last link's text is taken back before a new one is pushed,
    // and an empty link, sent when the pointer leaves, just clears it.
    ReleaseHoverLayer();
    if (link.isEmpty())
        return;
    QString text = link.startsWith(QLatin1String(kPreviewScheme) + QLatin1Char(':'))
                       ? m_pFolders->FileAddressOf(QUrl(link)).toString()
                       : link;
    const QString page = MarkdownPagePath();
    if (text.contains(page))
        text.replace(QStringLiteral("file://") + (page.startsWith(QLatin1Char('/')) ? page : QLatin1Char('/') + page),
                     m_pWebView->GetDisplayUrl());
    SDK::IApplication *app = SDK::GetApplication();
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    SDK::IStatusBarHandler *status = frame ? frame->GetStatusBarHandler() : nullptr;
    if (status)
        m_pHoverLayer = status->PushLayer(0, text.toStdWString());
}

void CBrowserView::hideEvent(QHideEvent *event)
{
    // A hidden view may get no further hover event, and the link text would stay in the status
    // bar.
    ReleaseHoverLayer();
    QWidget::hideEvent(event);
}

} // namespace Glance
} // namespace TE

// What the program resolves when it loads this library for its first preview.
extern "C" Q_DECL_EXPORT TE::Glance::IBrowserPane *TesselCreateBrowserPane(TE::SDK::IChildFrame *frame)
{
    // Before the first page or profile: the engine reads its schemes once.
    static const bool registered = (TE::Glance::RegisterPreviewScheme(), true);
    (void)registered;
    // The pane is made without a parent widget, so whoever receives it has to give it one or
    // delete it.
    return new TE::Glance::CBrowserView(frame);
}
