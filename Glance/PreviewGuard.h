#pragma once
// What keeps a previewed page to its own folder. An HTML page is served from a scheme of
// its own whose origin is the page's folder, so that its scripts read the files beside it
// and nothing else; file addresses a preview asks for are checked against the folders
// the preview may see; a Markdown document becomes a page without scripts.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

#include <map>

namespace TE {
namespace Glance {

// The scheme HTML previews are served from: "tessel-preview://<folder key>/<path>".
extern const char *const kPreviewScheme;

// Registers the scheme with the web engine; before any page or profile exists.
void RegisterPreviewScheme();

// Markdown as HTML for a page that runs no scripts: raw HTML of the document shown as
// text, links and images only to web, mail and relative addresses. Without the Markdown
// script (scriptPath), or when the script has not finished after limitMs, the text shows
// as it is written, in a preformatted block.
QString RenderMarkdown(const QString &markdown, const QString &scriptPath, int limitMs = 10000);

// True when path is folder itself or lies below it (both canonical, "/"-separated).
bool IsInsideFolder(const QString &path, const QString &folder);

// Serves the files of the folders a preview shows, each under a key of its own; a request
// that leaves its folder (through ".." or a link) is refused.
class CPreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // The address of file, served from its folder.
    QUrl AddressOf(const QString &file);
    // The file address behind an address of the scheme; the address itself for others.
    QUrl FileAddressOf(const QUrl &address) const;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    mutable QMutex m_lock;
    std::map<QString, QString> m_folders; // key -> canonical folder
};

// Lets a preview's requests for file addresses through only inside the folders and files
// it was given; what the user types into the address box goes through.
class CPreviewRequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void SetAllowed(const QStringList &folders, const QStringList &files);
    bool IsAllowed(const QUrl &url) const;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    mutable QMutex m_lock;
    QStringList m_folders;
    QStringList m_files;
};

} // namespace Glance
} // namespace TE
