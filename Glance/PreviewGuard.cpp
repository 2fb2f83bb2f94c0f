/*
 * Serves previewed files under a private scheme, limits which local files a page may request, and
 * turns Markdown into HTML. AddressOf stores a file's folder under a hashed key that becomes the
 * host of the address; requestStarted looks the host up and answers from that folder, and
 * FileAddressOf leads back to the file address. The request guard separately checks file addresses
 * against allowed folders and files. Both classes compare canonical paths through IsInsideFolder
 * and keep their tables under a lock. The scheme has to be registered before the web engine
 * starts.
 */
#include "Glance/PreviewGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace TE {
namespace Glance {

const char *const kPreviewScheme = "tessel-preview";

namespace {

// The canonical form of a path that may not exist: its folder's canonical path and its
// name; the cleaned path when the folder does not exist either.
QString CanonicalOrClean(const QString &path)
{
    // canonicalFilePath is empty for a missing path, so the folder is resolved alone. If
    // /docs/link points to /data, a missing /docs/link/new.html becomes /data/new.html and still
    // compares correctly with canonical folders.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

QString KeyOf(const QString &folder)
{
    // Twenty hex digits fit the 63-character limit of a host label, and they are lower case, so
    // the lower-casing of hosts in QUrl leaves the key unchanged for the lookup.
    return QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

// Set up once per rendering over the Markdown script: its renderer with the document's
// own HTML escaped and addresses checked. Returns the function that renders a text.
const char *const kRendererSetup = R"JS(
(function () {
    function esc(s) {
        return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
                        .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
    }
    // For texts the parser may have escaped already: character references stay.
    function attr(s) {
        return String(s).replace(/&(?!#?[a-zA-Z0-9]+;)/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
                        .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
    }
    // Web and mail addresses, and addresses without a scheme (relative to the document);
    // a browser drops control characters and spaces from an address, so they go first.
    function safe(href) {
        if (href === null || href === undefined)
            return null;
        var s = String(href).replace(/[\u0000-\u0020\u007f-\u009f]/g, '');
        var scheme = /^([a-zA-Z][a-zA-Z0-9+.\-]*):/.exec(s);
        if (scheme && ['http', 'https', 'mailto'].indexOf(scheme[1].toLowerCase()) < 0)
            return null;
        return s;
    }
    marked.setOptions({ mangle: false, headerIds: true, gfm: true });
    marked.use({ renderer: {
        html: function (html) { return esc(html); },
        link: function (href, title, text) {
            var to = safe(href);
            if (to === null)
                return text;
            return '<a href="' + esc(to) + '"' + (title ? ' title="' + attr(title) + '"' : '') + '>' + text + '</a>';
        },
        image: function (href, title, text) {
            var from = safe(href);
            if (from === null)
                return attr(text);
            return '<img src="' + esc(from) + '" alt="' + attr(text) + '"' + (title ? ' title="' + attr(title) + '"' : '') + '>';
        }
    }});
    return function (text) { return marked.parse(text); };
})()
)JS";

} // namespace

void RegisterPreviewScheme()
{
    // A second call finds the scheme registered and leaves it alone.
    if (QWebEngineUrlScheme::schemeByName(kPreviewScheme).name() == kPreviewScheme)
        return;
    QWebEngineUrlScheme scheme(kPreviewScheme);
    // One origin per folder (the key is the host); pages read their own folder's files.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString RenderMarkdown(const QString &markdown, const QString &scriptPath, int limitMs)
{
    // Made up front because every failure below returns it: the text as written, escaped, in a pre
    // block.
    const QString plain = QStringLiteral("<pre>") + markdown.toHtmlEscaped() + QStringLiteral("</pre>");
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        return plain;
    QJSEngine engine;
    const QJSValue loaded = engine.evaluate(QString::fromUtf8(script.readAll()), scriptPath);
    // The script has to leave a global "marked" object behind, which the renderer setup
    // configures.
    if (loaded.isError() || !engine.globalObject().property(QStringLiteral("marked")).isObject())
        return plain;
    QJSValue render = engine.evaluate(QString::fromLatin1(kRendererSetup));
    if (!render.isCallable())
        return plain;
    // A text that keeps the parser busy (it runs on the GUI thread here) is given up
    // after a while and shown as written.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    // The limit covers the rendering call alone, since the thread starts after both scripts have
    // been evaluated. With limitMs at 500, wait_for returns false after half a second unless done
    // is set, and setInterrupted, which may be called from another thread, stops the script.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> waiting(lock);
        if (!finished.wait_for(waiting, std::chrono::milliseconds(limitMs), [&done] { return done; }))
            engine.setInterrupted(true);
    });
    const QJSValue html = render.call({QJSValue(markdown)});
    {
        // Set under the lock, so the change cannot fall between the watchdog's test of done and
        // its going to sleep, where the notification would be lost.
        std::lock_guard<std::mutex> ending(lock);
        done = true;
    }
    finished.notify_one();
    // The thread holds references to the engine and the locals here, so it must end before they
    // do. Joining also settles isInterrupted before it is read below: an interrupt that comes just
    // as the call ends still gives the plain text.
    watchdog.join();
    return html.isError() || !html.isString() || engine.isInterrupted() ? plain : html.toString();
}

// Compares text only, without looking at the disk, so both paths must already be absolute and
// cleaned. The folder itself counts as inside.
bool IsInsideFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    if (path == folder)
        return true;
    // The closing slash keeps siblings apart: /docs/site2/a.html does not start with /docs/site/.
    // A root such as "/" already has one and gets no second.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

QUrl CPreviewSchemeHandler::AddressOf(const QString &file)
{
    const QFileInfo info(file);
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absolutePath());
    const QString key = KeyOf(folder);
    {
        QMutexLocker locker(&m_lock);
        // Files of one folder share a key, so a repeated call stores the same value again.
        // requestStarted answers only for folders entered here.
        m_folders[key] = folder;
    }
    QUrl address;
    address.setScheme(QString::fromLatin1(kPreviewScheme));
    address.setHost(key);
    address.setPath(QLatin1Char('/') + info.fileName());
    return address;
}

// The reverse of AddressOf. Addresses of another scheme, or with a key that was not stored, come
// back unchanged.
QUrl CPreviewSchemeHandler::FileAddressOf(const QUrl &address) const
{
    if (address.scheme() != QLatin1String(kPreviewScheme))
        return address;
    QString folder;
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_folders.find(address.host());
        if (it == m_folders.end())
            return address;
        folder = it->second;
    }
    QUrl file = QUrl::fromLocalFile(QDir::cleanPath(folder + QLatin1Char('/') + address.path(QUrl::FullyDecoded)));
    // Query and fragment are carried over still encoded, so an escaped "&" (%26) in a value does
    // not turn into a separator.
    file.setQuery(address.query(QUrl::FullyEncoded), QUrl::StrictMode);
    file.setFragment(address.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return file;
}

void CPreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl address = job->requestUrl();
    QString folder;
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_folders.find(address.host());
        if (it != m_folders.end())
            folder = it->second;
    }
    if (folder.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Only the folder's own pages (or the user, with no initiator) ask for its files.
    const QUrl initiator = job->initiator();
    const bool ownPage = !initiator.isValid() || initiator.isEmpty()
                         || (initiator.scheme() == QLatin1String(kPreviewScheme) && initiator.host() == address.host());
    if (job->requestMethod() != "GET" || !ownPage) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The path is decoded before it is cleaned, so an encoded ".." is resolved too: with the
    // folder /docs, "/%2e%2e/x.txt" becomes /x.txt and fails the folder test below.
    const QString wanted = QDir::cleanPath(folder + QLatin1Char('/') + address.path(QUrl::FullyDecoded));
    const QFileInfo info(wanted);
    const QString canonical = info.canonicalFilePath();
    // A missing file has no canonical path, so it is answered as not found before the folder test.
    if (canonical.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Also through links: what is read lies in the folder.
    if (!IsInsideFolder(wanted, folder) || !IsInsideFolder(canonical, folder)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The path "/" gives the folder itself, which passes the test above; directories are turned
    // away here.
    if (!QFileInfo(canonical).isFile()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job owns the file: the device must stay open while the engine reads the reply, and it is
    // deleted with the job.
    auto *file = new QFile(canonical, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    job->reply(QMimeDatabase().mimeTypeForFile(canonical).name().toUtf8(), file);
}

void CPreviewRequestGuard::SetAllowed(const QStringList &folders, const QStringList &files)
{
    QStringList canonicalFolders;
    for (const QString &folder : folders)
        canonicalFolders << CanonicalOrClean(folder);
    QStringList canonicalFiles;
    for (const QString &file : files)
        canonicalFiles << CanonicalOrClean(file);
    // The disk lookups are done before the lock is taken; both lists then change together, so
    // IsAllowed does not see a new one beside an old one.
    QMutexLocker locker(&m_lock);
    m_folders = canonicalFolders;
    m_files = canonicalFiles;
}

bool CPreviewRequestGuard::IsAllowed(const QUrl &url) const
{
    // Other schemes pass here, the preview scheme included, whose requests requestStarted checks
    // itself.
    if (!url.isLocalFile())
        return true;
    // Resolved in the same way as the stored entries, so a link inside an allowed folder is judged
    // by where it leads.
    const QString path = CanonicalOrClean(url.toLocalFile());
    QMutexLocker locker(&m_lock);
    if (m_files.contains(path))
        return true;
    for (const QString &folder : m_folders) {
        if (IsInsideFolder(path, folder))
            return true;
    }
    return false;
}

// A request that is not blocked goes on as usual. The exception covers the main frame alone, so a
// local image or inner frame is still checked against the lists.
void CPreviewRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // The address the user typed is the user's own choice.
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped)
        return;
    if (!IsAllowed(info.requestUrl()))
        info.block(true);
}

} // namespace Glance
} // namespace TE
