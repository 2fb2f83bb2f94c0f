/*
 * Each public request call goes through Start, which drops the request in progress, resets the
 * result fields, opens the output file if there is one and sends the GET. The synchronous calls
 * then block in Wait on a local event loop. File data is written by WriteAvailable as it arrives.
 * httpFinished settles the outcome, closes or removes the file, quits the loop and raises the
 * signal if asked. The result fields describe the latest request only, so read them before
 * starting another on the same object.
 */
#include "Lib/HttpHelper.h"

#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <climits>
#include <utility>

namespace {

constexpr int DefaultTimeoutSecs = 60;

QString WriteErrorText(const std::wstring &path, const QString &reason)
{
    // Both values go into one arg call, so a path that itself contains "%2" is not taken for a
    // placeholder.
    return QStringLiteral("Cannot write \"%1\": %2").arg(QString::fromStdWString(path), reason);
}

} // namespace

CHttpHelper::CHttpHelper()
    : m_pManager(std::make_unique<QNetworkAccessManager>())
    , m_nTimeoutMsecs(DefaultTimeout())
{
}

CHttpHelper::~CHttpHelper()
{
    DropRequest();
    // Needed even without a reply: a loop told to quit earlier may still be on the stack, and Wait
    // must return without touching this object.
    if (m_pLoop)
        m_pLoop->quit();
}

int CHttpHelper::DefaultTimeout()
{
    // Read through the settings store, so that the portable store answers in portable
    // mode; without the application there is no store and the built-in default holds.
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    if (!registry)
        return DefaultTimeoutSecs * 1000;
    bool ok = false;
    const qlonglong secs
        = QString::fromStdWString(registry->GetValue(L"Network", L"HttpTimeout")).trimmed().toLongLong(&ok);
    // Text that is not a whole number, such as "1.5", fails the conversion and gives 60000 ms, as
    // do "0" and "-5".
    if (!ok || secs <= 0)
        return DefaultTimeoutSecs * 1000;
    // The limit is 2147483 s, which gives 2147483000 ms; from 2147484 s on, the product would
    // overflow int, so the largest int is used.
    return secs > INT_MAX / 1000 ? INT_MAX : int(secs) * 1000;
}

const wchar_t CHttpHelper::DefaultDownloadServer[] = L"https://download.tessel-ide.invalid/";
const wchar_t CHttpHelper::FrameworksFolder[] = L"download/frameworks2/";

std::wstring CHttpHelper::GetDownloadServer()
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    QString address = registry
                          ? QString::fromStdWString(registry->GetValue(L"Network", L"DownloadServer")).trimmed()
                          : QString();
    if (address.isEmpty())
        address = QString::fromWCharArray(DefaultDownloadServer);
    // FrameworksFolder has no leading slash, so it can be appended directly only if the address
    // ends with one.
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    return address.toStdWString();
}

void CHttpHelper::SetTimeout(int msecs)
{
    // Start reads this value when it builds a request, so a change leaves the running request
    // alone.
    m_nTimeoutMsecs = msecs > 0 ? msecs : DefaultTimeout();
}

void CHttpHelper::Get(const std::wstring &url)
{
    if (Start(Mode::Memory, std::wstring(), url, false))
        Wait(QEventLoop::ExcludeUserInputEvents);
}

void CHttpHelper::GetAsync(const std::wstring &url)
{
    // The result can be ignored: Start returns false only when an output file cannot be opened,
    // and memory mode has none.
    Start(Mode::Memory, std::wstring(), url, true);
}

void CHttpHelper::DownloadFile(const std::wstring &path, const std::wstring &url, bool tls)
{
    m_bTls = tls;
    // User input is handled during the wait, so a handler may start another request on this object
    // or delete it.
    if (Start(Mode::File, path, url, false))
        Wait(QEventLoop::AllEvents);
}

void CHttpHelper::DownloadFileAsync(const std::wstring &path, const std::wstring &url)
{
    if (!Start(Mode::File, path, url, true)) {
        // No request was sent, but the caller still waits for the end of this one.
        QMetaObject::invokeMethod(
            this, [this] { sigRequestFinished(); }, Qt::QueuedConnection);
    }
}

bool CHttpHelper::Start(Mode mode, const std::wstring &path, const std::wstring &url, bool notify)
{
    // One request at a time: an unfinished earlier one is dropped without an event.
    DropRequest();

    m_sResponse.clear();
    m_bSuccess = false;
    m_nErrorCode = 0;
    m_qsError.clear();
    m_qsWriteError.clear();
    m_bFileMode = mode == Mode::File;
    m_bNotify = false;

    if (m_bFileMode) {
        m_sFilePath = path;
        auto file = std::make_unique<QFile>(QString::fromStdWString(path));
        // Truncation happens before anything is sent, so the earlier content is lost even if the
        // download then fails. When opening fails, m_pFile stays null and nothing is removed from
        // disk.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Fail(QNetworkReply::UnknownContentError, WriteErrorText(path, file->errorString()));
            return false;
        }
        m_pFile = std::move(file);
    }

    QNetworkRequest request(QUrl(QString::fromStdWString(url), QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(m_nTimeoutMsecs);

    m_bNotify = notify;
    m_pReply = m_pManager->get(request);
    connect(m_pReply, &QNetworkReply::finished, this, &CHttpHelper::httpFinished);
    if (m_bFileMode)
        connect(m_pReply, &QNetworkReply::readyRead, this, &CHttpHelper::httpReadyRead);
    return true;
}

void CHttpHelper::Wait(QEventLoop::ProcessEventsFlags flags)
{
    if (!m_pReply)
        return;
    QEventLoop loop;
    // Waits can nest, so m_pLoop names the innermost loop and the outer one is put back
    // afterwards.
    QEventLoop *outer = std::exchange(m_pLoop, &loop);
    QPointer<CHttpHelper> self(this);
    loop.exec(flags);
    // The helper may have been destroyed by an event handled inside the loop.
    if (self)
        m_pLoop = outer;
}

void CHttpHelper::Fail(int code, const QString &text)
{
    m_bSuccess = false;
    m_nErrorCode = code;
    m_qsError = text;
}

void CHttpHelper::DropRequest()
{
    if (m_pReply) {
        // The reply is detached before abort, because abort emits finished at once; httpFinished
        // would otherwise report the dropped request as a time-out.
        QNetworkReply *reply = std::exchange(m_pReply, nullptr);
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        // A synchronous call waiting for the dropped request would otherwise never return, as its
        // finished signal no longer arrives.
        if (m_pLoop)
            m_pLoop->quit();
    }
    DropFile(true);
    m_bNotify = false;
}

void CHttpHelper::DropFile(bool remove)
{
    if (!m_pFile)
        return;
    m_pFile->close();
    if (remove)
        m_pFile->remove();
    m_pFile.reset();
}

void CHttpHelper::WriteAvailable()
{
    // After a write error the rest of the data is ignored, and an aborted reply is closed and
    // cannot be read.
    if (!m_pReply || !m_pFile || !m_qsWriteError.isEmpty() || !m_pReply->isOpen())
        return;
    const QByteArray data = m_pReply->readAll();
    if (data.isEmpty())
        return;
    if (m_pFile->write(data) != data.size()) {
        // Set before abort, which runs httpFinished, and through it this method again, before
        // returning. Nothing may follow the abort, as a signal handler may have deleted this
        // object by then.
        m_qsWriteError = m_pFile->errorString();
        // Ends in httpFinished, which reports the write error.
        m_pReply->abort();
    }
}

void CHttpHelper::httpReadyRead()
{
    if (sender() == m_pReply)
        WriteAvailable();
}

void CHttpHelper::httpFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_pReply)
        return;

    // Takes the last bytes, and must run while m_pReply is still set, since WriteAvailable reads
    // through it.
    if (m_bFileMode)
        WriteAvailable();

    m_pReply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int statusCode = status.isValid() ? status.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();

    // Tested first because the abort after a failed write also yields OperationCanceledError,
    // which the next branch would report as a time-out.
    if (!m_qsWriteError.isEmpty()) {
        Fail(QNetworkReply::UnknownContentError, WriteErrorText(m_sFilePath, m_qsWriteError));
    } else if (error == QNetworkReply::OperationCanceledError) {
        // Only the transfer time-out cancels a reply that is still connected to us.
        Fail(QNetworkReply::TimeoutError,
             QStringLiteral("No data received from %1 for %2 s; the request was cancelled")
                 .arg(reply->url().toDisplayString())
                 .arg(m_nTimeoutMsecs / 1000.0));
    } else if (statusCode >= 300 && statusCode < 400
               && (error == QNetworkReply::NoError
                   || error == QNetworkReply::ProtocolUnknownError)) {
        // A redirect the network layer did not follow (none, or no usable "Location") is
        // no result; its page must not pass for the answer.
        const QByteArray location = reply->rawHeader("Location");
        // A 304 without "Location" and without a network error also ends here as a failure.
        // Redirects refused for their number or for leaving https carry their own error codes and
        // fall to the next branch.
        Fail(QNetworkReply::ProtocolFailure,
             QStringLiteral("%1 answered with a redirect (HTTP %2) that could not be followed: %3")
                 .arg(reply->url().toDisplayString())
                 .arg(statusCode)
                 .arg(location.isEmpty()
                          ? QStringLiteral("no target given")
                          : QStringLiteral("target \"%1\"").arg(QString::fromUtf8(location))));
    } else if (error != QNetworkReply::NoError) {
        Fail(error, reply->errorString());
    } else {
        m_bSuccess = true;
        m_nErrorCode = 0;
        m_qsError.clear();
        // The body is decoded as UTF-8 whatever charset the server names; in file mode the
        // response stays empty.
        if (!m_bFileMode)
            m_sResponse = QString::fromUtf8(reply->readAll()).toStdWString();
    }

    if (m_pFile) {
        // Buffered data may fail to reach the disk only now, so the flush comes before DropFile,
        // which then removes the incomplete file.
        if (m_bSuccess && !m_pFile->flush())
            Fail(QNetworkReply::UnknownContentError,
                 WriteErrorText(m_sFilePath, m_pFile->errorString()));
        DropFile(!m_bSuccess);
    }

    if (m_pLoop)
        m_pLoop->quit();

    // The flag is cleared before the signal is raised, so a request started by the handler keeps
    // the flag it sets.
    if (std::exchange(m_bNotify, false))
        sigRequestFinished();   // last: a handler may start the next request or delete us
}
