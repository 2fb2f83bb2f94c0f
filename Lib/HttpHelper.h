#pragma once
// The one HTTP client of Tessel: a GET into memory (as text) or into a file, synchronous
// (a local event loop) or asynchronous (sigRequestFinished). Qt follows redirects, never
// from https to http and at most ten in a row; every request has a transfer time-out.

#include <boost/signals2/signal.hpp>

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <memory>
#include <string>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

class CHttpHelper : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CHttpHelper)

public:
    CHttpHelper();
    ~CHttpHelper() override;

    // Synchronous GET into memory; user input is held back until it has finished.
    void Get(const std::wstring &url);
    // Asynchronous GET into memory; sigRequestFinished is raised once it has finished.
    void GetAsync(const std::wstring &url);
    // Synchronous GET written into the file as it arrives. The file is truncated at the
    // start and removed again when the download fails. The TLS flag is kept only for
    // the caller's record; every request uses the default (verifying) TLS configuration.
    void DownloadFile(const std::wstring &path, const std::wstring &url, bool tls);
    // Asynchronous DownloadFile; sigRequestFinished is raised once it has finished.
    void DownloadFileAsync(const std::wstring &path, const std::wstring &url);

    const std::wstring &GetResponse() const { return m_sResponse; }
    bool IsSuccess() const { return m_bSuccess; }
    int GetErrorCode() const { return m_nErrorCode; }
    QString GetErrorString() const { return m_qsError; }

    // Transfer time-out: a request that moves no data for this long fails. The default
    // comes from the settings store's value "HttpTimeout" under "Network" (seconds, 60
    // when unset or not a positive number); values of zero or less mean that default.
    void SetTimeout(int msecs);
    int GetTimeout() const { return m_nTimeoutMsecs; }

    // Raised exactly once per GetAsync / DownloadFileAsync, never for Get / DownloadFile.
    boost::signals2::signal<void()> sigRequestFinished;

    static constexpr int MaxRedirects = 10;

    // The address of the program's download server, ending with "/": the settings
    // store's value "DownloadServer" under "Network", or DefaultDownloadServer when unset.
    static std::wstring GetDownloadServer();
    static const wchar_t DefaultDownloadServer[];
    // The folder of the frameworks list and the release archives on that server.
    static const wchar_t FrameworksFolder[];

private slots:
    void httpFinished();
    void httpReadyRead();

private:
    enum class Mode { Memory, File };

    bool Start(Mode mode, const std::wstring &path, const std::wstring &url, bool notify);
    void Wait(QEventLoop::ProcessEventsFlags flags);
    void Fail(int code, const QString &text);
    void DropRequest();
    void DropFile(bool remove);
    void WriteAvailable();
    static int DefaultTimeout();

    std::unique_ptr<QNetworkAccessManager> m_pManager;
    QNetworkReply *m_pReply = nullptr;
    std::unique_ptr<QFile> m_pFile;
    std::wstring m_sResponse;
    bool m_bFileMode = false;
    bool m_bSuccess = false;
    bool m_bNotify = false;
    bool m_bTls = false;
    std::wstring m_sFilePath;
    QString m_qsError;
    int m_nErrorCode = 0;

    int m_nTimeoutMsecs = 0;
    QString m_qsWriteError;   // set when writing the output file failed mid-transfer
    QEventLoop *m_pLoop = nullptr;   // the local loop of a synchronous call, if one runs
};
