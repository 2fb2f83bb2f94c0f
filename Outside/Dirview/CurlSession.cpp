#include "Outside/Dirview/CurlSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>

namespace TE {
namespace Dirview {

namespace {

// libcurl and the many libraries it brings (TLS, SSH, LDAP, Kerberos...) load with the
// first transfer, not with the program.
struct SCurlLibrary
{
    CURLcode (*global_init)(long) = nullptr;
    CURL *(*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL *) = nullptr;
    void (*easy_reset)(CURL *) = nullptr;
    // libcurl reads the last argument by the type the option calls for and no compiler check helps
    // here, so callers have to pass a long as 1L or long(...) and a size as curl_off_t.
    CURLcode (*easy_setopt)(CURL *, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL *, CURLINFO, ...) = nullptr;
    CURLcode (*easy_perform)(CURL *) = nullptr;
    const char *(*easy_strerror)(CURLcode) = nullptr;
    curl_slist *(*slist_append)(curl_slist *, const char *) = nullptr;
    void (*slist_free_all)(curl_slist *) = nullptr;
};

// What stands in for libcurl when it cannot be loaded: every transfer fails with the reason.
CURLcode MissingInit(long) { return CURLE_FAILED_INIT; }
CURL *MissingEasyInit() { return nullptr; }
void MissingHandle(CURL *) {}
CURLcode MissingOption(CURL *, CURLoption, ...) { return CURLE_FAILED_INIT; }
CURLcode MissingInfo(CURL *, CURLINFO, ...) { return CURLE_FAILED_INIT; }
CURLcode MissingPerform(CURL *) { return CURLE_FAILED_INIT; }
const char *MissingError(CURLcode) { return "libcurl.so.4 could not be loaded"; }
curl_slist *MissingAppend(curl_slist *list, const char *) { return list; }
void MissingFree(curl_slist *) {}

template<typename F>
bool Resolve(void *library, const char *name, F &function)
{
    // The function type comes from the member passed in and nothing checks it against the symbol,
    // so name and member have to belong together.
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

const SCurlLibrary &Curl()
{
    static const SCurlLibrary curl = [] {
        SCurlLibrary loaded;
        // The library stays loaded until the program ends.
        void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library && Resolve(library, "curl_global_init", loaded.global_init)
            && Resolve(library, "curl_easy_init", loaded.easy_init)
            && Resolve(library, "curl_easy_cleanup", loaded.easy_cleanup)
            && Resolve(library, "curl_easy_reset", loaded.easy_reset)
            && Resolve(library, "curl_easy_setopt", loaded.easy_setopt)
            && Resolve(library, "curl_easy_getinfo", loaded.easy_getinfo)
            && Resolve(library, "curl_easy_perform", loaded.easy_perform)
            && Resolve(library, "curl_easy_strerror", loaded.easy_strerror)
            && Resolve(library, "curl_slist_append", loaded.slist_append)
            && Resolve(library, "curl_slist_free_all", loaded.slist_free_all))
            return loaded;
        SCurlLibrary missing;
        missing.global_init = &MissingInit;
        missing.easy_init = &MissingEasyInit;
        missing.easy_cleanup = &MissingHandle;
        missing.easy_reset = &MissingHandle;
        missing.easy_setopt = &MissingOption;
        missing.easy_getinfo = &MissingInfo;
        missing.easy_perform = &MissingPerform;
        missing.easy_strerror = &MissingError;
        missing.slist_append = &MissingAppend;
        missing.slist_free_all = &MissingFree;
        return missing;
    }();
    return curl;
}

} // namespace

void EnsureCurlInit()
{
    // Sessions may be created on several threads, and the global set-up has to be finished once
    // before the first handle is made.
    static std::once_flag once;
    std::call_once(once, [] { Curl().global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

size_t WriteToBuffer(char *data, size_t size, size_t count, void *buffer)
{
    static_cast<QByteArray *>(buffer)->append(data, int(size * count));
    // libcurl takes any other number than the one it passed in as a write error and ends the
    // transfer.
    return size * count;
}

size_t Discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

size_t WriteToDevice(char *data, size_t size, size_t count, void *device)
{
    const qint64 n = qint64(size * count);
    // A short write, as on a full disk, answers 0 for a block that was not empty, and libcurl then
    // fails the download.
    return static_cast<QIODevice *>(device)->write(data, n) == n ? size * count : 0;
}

size_t ReadFromDevice(char *data, size_t size, size_t count, void *device)
{
    // A read of 0 bytes tells libcurl that the upload is complete, so an error, which is negative,
    // needs the abort value to be told apart from the end of the file.
    const qint64 n = static_cast<QIODevice *>(device)->read(data, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

int OnProgress(void *stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A result other than 0 makes libcurl end the request with CURLE_ABORTED_BY_CALLBACK, which
    // Perform words as "stopped". Without a flag the request runs on. The flag is atomic because
    // another thread may set it during the transfer.
    const auto *flag = static_cast<const std::atomic_bool *>(stop);
    return flag && flag->load() ? 1 : 0;
}

QString KeyTypeName(int type)
{
    switch (type) {
    case CURLKHTYPE_RSA1:
    case CURLKHTYPE_RSA:
        return QStringLiteral("RSA");
    case CURLKHTYPE_DSS:
        return QStringLiteral("DSA");
    case CURLKHTYPE_ECDSA:
        return QStringLiteral("ECDSA");
    case CURLKHTYPE_ED25519:
        return QStringLiteral("ED25519");
    default:
        return QStringLiteral("unknown");
    }
}

// The key's fingerprint as OpenSSH prints it: SHA256 and unpadded base64.
QString Fingerprint(const curl_khkey *key)
{
    // A length of 0 means that the key is base64 text ending in a null character; otherwise it is
    // raw bytes. The hash is taken over the raw bytes in both cases.
    QByteArray blob = key->len ? QByteArray(key->key, int(key->len))
                               : QByteArray::fromBase64(QByteArray(key->key));
    const QByteArray sum = QCryptographicHash::hash(blob, QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:") + QString::fromLatin1(sum.toBase64(QByteArray::OmitTrailingEquals));
}

// Tells trouble with the connection or login from the refusal of one request. MakeFolder gives up
// on the first kind, and Quote and UploadFile put the server's own words in place of the error for
// the second.
bool IsConnectionCode(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSH:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return true;
    default:
        return false;
    }
}

// The key as a known-hosts line gives it: its type name and its blob in base64.
QByteArray KeyEntry(const curl_khkey *key)
{
    const QByteArray blob = key->len ? QByteArray(key->key, int(key->len)) : QByteArray::fromBase64(QByteArray(key->key));
    // The blob starts with its own type name, as a length and the name.
    QByteArray type;
    if (blob.size() >= 4) {
        // The length is four bytes, highest first: 0, 0, 0, 11 gives 11, and the 11 bytes after it
        // are the type, such as "ssh-ed25519". The casts to uchar keep a byte above 127 from
        // turning negative.
        const quint32 length = (quint32(uchar(blob[0])) << 24) | (quint32(uchar(blob[1])) << 16)
                               | (quint32(uchar(blob[2])) << 8) | quint32(uchar(blob[3]));
        // The bound of 64 is tested before the conversion to int, so a huge length cannot overflow
        // the sum or reach past the blob.
        if (length > 0 && length < 64 && int(length) + 4 <= blob.size())
            type = blob.mid(4, int(length));
    }
    // A space or line break in the type would break up the known-hosts line, so such a key gives
    // no entry and CheckHostKey does not record it.
    for (const char c : type) {
        if (!(QChar::fromLatin1(c).isLetterOrNumber() || c == '-' || c == '@' || c == '.'))
            return QByteArray();
    }
    return type.isEmpty() ? QByteArray() : type + ' ' + blob.toBase64();
}

int OnHostKey(CURL *, const curl_khkey *, const curl_khkey *found, curl_khmatch match, void *self)
{
    // Kind 0 is a known key, 1 a key that differs from the recorded one and 2 the remaining cases,
    // such as a host not yet recorded.
    int kind = 2;
    if (match == CURLKHMATCH_OK)
        kind = 0;
    else if (match == CURLKHMATCH_MISMATCH)
        kind = 1;
    // The key is recorded here, with its port: libcurl would record the host alone.
    const bool go = static_cast<CCurlSession *>(self)->CheckHostKey(kind, KeyTypeName(found->keytype),
                                                                   Fingerprint(found), KeyEntry(found));
    return go ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

// Guards reading and rewriting the known-hosts file among the threads of this program.
std::mutex &KnownHostsMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

CCurlSession::CCurlSession(const SConnectionInfo &info, const QString &knownHostsFile, HostKeyQuestion ask)
    : m_info(info)
    , m_knownHosts(QFile::encodeName(knownHostsFile))
    , m_ask(std::move(ask))
{
    // The library has to be set up before easy_init makes a handle.
    EnsureCurlInit();
    m_pCurl = Curl().easy_init();
    m_user = info.user.toUtf8();
    m_password = info.password.toUtf8();
    // File names take the encoding of the file system, while the user name, password and
    // passphrase go out as UTF-8.
    m_keyFile = QFile::encodeName(info.keyFile);
    const QString pub = info.keyFile + QStringLiteral(".pub");
    // Without a public key file libssh2 derives the key from the private one.
    m_publicKey = QFileInfo::exists(pub) ? QFile::encodeName(pub) : QByteArray("");
    m_passphrase = info.passphrase.toUtf8();
}

CCurlSession::~CCurlSession()
{
    // Cleaning up the handle also closes the connection it kept open between requests.
    if (m_pCurl)
        Curl().easy_cleanup(m_pCurl);
    // Secrets do not linger in freed memory.
    m_password.fill('\0');
    m_passphrase.fill('\0');
}

// For the path "/www/a b.txt" the loop gives "/www/a%20b.txt". SFTP puts this straight after the
// origin, and FTP and FTPS make it "/%2F/www/a%20b.txt" first.
QByteArray CCurlSession::Url(const QString &remotePath, bool folder) const
{
    QString path = remotePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QByteArray encoded;
    // Encoding segment by segment keeps the slashes as separators while a "?" or "#" in a name is
    // escaped. Empty parts are dropped, so doubled slashes become one.
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        encoded += '/' + QUrl::toPercentEncoding(segment);
    // The closing slash makes libcurl list a folder instead of fetching a file. An empty path
    // becomes the root.
    if (folder || encoded.isEmpty())
        encoded += '/';
    // FTP paths in a URL are relative to the login folder: "%2F" makes them absolute.
    if (m_info.protocol != SConnectionInfo::Sftp)
        encoded.prepend("/%2F");
    return m_info.Origin().toUtf8() + encoded;
}

void CCurlSession::Reset()
{
    // Clears the options of the last request but keeps the open connection, so the next one can
    // reuse the login. Options a request needs have to be set after this call.
    Curl().easy_reset(m_pCurl);
    m_errorBuffer[0] = 0;
    // libcurl writes into this member while the request runs, so it has to live as long as the
    // handle uses it.
    Curl().easy_setopt(m_pCurl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    Curl().easy_setopt(m_pCurl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(m_pCurl, CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp");
    Curl().easy_setopt(m_pCurl, CURLOPT_CONNECTTIMEOUT, long(ConnectTimeoutSeconds()));
    // A server that stops answering ends the request instead of hanging it.
    Curl().easy_setopt(m_pCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Works with the limit above: less than 1 byte per second for 60 seconds ends the request as
    // timed out.
    Curl().easy_setopt(m_pCurl, CURLOPT_LOW_SPEED_TIME, 60L);
    // Progress has to be switched on, or libcurl would not call OnProgress and the stop flag would
    // have no effect.
    Curl().easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(m_pCurl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    Curl().easy_setopt(m_pCurl, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool *>(m_pStop));
    Curl().easy_setopt(m_pCurl, CURLOPT_USERNAME, m_user.constData());
    // Perform and FreeSpace read the replies from here and must not find those of an earlier
    // request.
    m_headers.clear();
    Curl().easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, &CCurlSession::OnHeader);
    Curl().easy_setopt(m_pCurl, CURLOPT_HEADERDATA, this);
    // What a request without body gives (an FTP size) goes nowhere.
    Curl().easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, &Discard);
    if (m_info.protocol == SConnectionInfo::Sftp) {
        // With a key file just the key is offered, and the password is not set at all. Without one
        // the password also serves servers that ask for it as a keyboard prompt.
        if (!m_keyFile.isEmpty()) {
            Curl().easy_setopt(m_pCurl, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PUBLICKEY));
            Curl().easy_setopt(m_pCurl, CURLOPT_SSH_PRIVATE_KEYFILE, m_keyFile.constData());
            Curl().easy_setopt(m_pCurl, CURLOPT_SSH_PUBLIC_KEYFILE, m_publicKey.constData());
            if (!m_passphrase.isEmpty())
                Curl().easy_setopt(m_pCurl, CURLOPT_KEYPASSWD, m_passphrase.constData());
        } else {
            Curl().easy_setopt(m_pCurl,
                             CURLOPT_SSH_AUTH_TYPES,
                             long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
            Curl().easy_setopt(m_pCurl, CURLOPT_PASSWORD, m_password.constData());
        }
        Curl().easy_setopt(m_pCurl, CURLOPT_SSH_KNOWNHOSTS, m_knownHosts.constData());
        Curl().easy_setopt(m_pCurl, CURLOPT_SSH_KEYFUNCTION, &OnHostKey);
        Curl().easy_setopt(m_pCurl, CURLOPT_SSH_KEYDATA, this);
    } else {
        Curl().easy_setopt(m_pCurl, CURLOPT_PASSWORD, m_password.constData());
        // FTPS demands TLS for commands and data alike: the request fails if the server does not
        // offer it.
        if (m_info.protocol == SConnectionInfo::Ftps)
            Curl().easy_setopt(m_pCurl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    }
}

QByteArray CCurlSession::KnownHostName() const
{
    // OpenSSH's form: the host alone on the protocol's own port, "[host]:port" otherwise.
    QString host = m_info.host.trimmed();
    // Brackets around an IPv6 host are taken off first, so that they are not doubled below. The
    // host "example.org" on port 2222 gives "[example.org]:2222", and on port 22 just
    // "example.org".
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    const int port = m_info.EffectivePort();
    if (port == 22)
        return host.toUtf8();
    return '[' + host.toUtf8() + "]:" + QByteArray::number(port);
}

bool CCurlSession::HasOwnKnownHostEntry() const
{
    const QByteArray name = KnownHostName();
    // std::mutex cannot be locked twice by one thread. CheckHostKey calls this method before
    // taking the lock itself, and the lock here ends with the return.
    std::lock_guard<std::mutex> lock(KnownHostsMutex());
    QFile known(QFile::decodeName(m_knownHosts));
    if (!known.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : known.readAll().split('\n')) {
        // The first field of a line may list several names separated by commas, and one of them
        // has to equal the name exactly. A file that cannot be opened counts as having no entry.
        const QByteArray hosts = line.trimmed().split(' ').value(0);
        if (hosts.split(',').contains(name))
            return true;
    }
    return false;
}

bool CCurlSession::CheckHostKey(int match, const QString &type, const QString &fingerprint, const QByteArray &entry)
{
    const QString host = m_info.host + QLatin1Char(':') + QString::number(m_info.EffectivePort());
    if (match == 0)
        return true;
    // On another port than 22 a key is also looked up under the host alone, where older
    // versions kept the key of whichever port came first: a key that differs from such an
    // entry only is a new one, not a changed one.
    if (match == 1 && m_info.EffectivePort() != 22 && !HasOwnKnownHostEntry())
        match = 2;
    if (match == 1) {
        m_hostKeyError = QStringLiteral("The host key of %1 has changed (%2 %3): the connection is refused. "
                                        "If the change is expected, remove the old key from %4.")
                             .arg(host, type, fingerprint, QFile::decodeName(m_knownHosts));
        return false;
    }
    // Without a function to ask, an unknown key is refused. The reason stays in m_hostKeyError
    // until Perform reports it.
    if (!m_ask || !m_ask(host, type, fingerprint)) {
        m_hostKeyError = QStringLiteral("The host key of %1 was not accepted.").arg(host);
        return false;
    }
    if (entry.isEmpty())
        return true; // accepted for this contact; a key of unknown form is not recorded
    const QString file = QFile::decodeName(m_knownHosts);
    // Taken after the question, so that other sessions do not wait for the user's answer. The file
    // is read and written under one lock, or a line added by another session in between would be
    // lost.
    std::lock_guard<std::mutex> lock(KnownHostsMutex());
    QDir().mkpath(QFileInfo(file).path());
    QFile known(file);
    QByteArray text;
    if (known.open(QIODevice::ReadOnly))
        text = known.readAll();
    known.close();
    // A last line without its line break would otherwise run together with the new entry.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    text += KnownHostName() + ' ' + entry + '\n';
    // QSaveFile writes a temporary file and puts it in place on commit, so a failed write leaves
    // the old file as it was. The key was accepted by then, so the connection goes on and
    // m_hostKeyNote tells of the failure.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        m_hostKeyNote = QStringLiteral("The host key of %1 could not be recorded in %2.").arg(host, file);
    return true;
}

size_t CCurlSession::OnHeader(char *data, size_t size, size_t count, void *self)
{
    auto *session = static_cast<CCurlSession *>(self);
    // Only the end of a long answer matters.
    if (session->m_headers.size() < 64 * 1024)
        session->m_headers.append(data, int(size * count));
    // The full count is returned for a line that is not kept too, because a smaller one would make
    // libcurl fail the transfer.
    return size * count;
}

bool CCurlSession::Perform(const char *what)
{
    // Results of the previous request are cleared here, so callers have to read or save them
    // before the next one.
    m_error.clear();
    m_connectionFailure = false;
    m_refusal.clear();
    m_refusalCode = 0;
    const CURLcode code = Curl().easy_perform(m_pCurl);
    if (m_info.protocol != SConnectionInfo::Sftp) {
        // The server's last reply, when it refused something, as the server worded it
        // (earlier refusals, a folder changed to before it was made, were overcome).
        for (const QByteArray &raw : m_headers.split('\n')) {
            const QByteArray line = raw.trimmed();
            // A final reply is three digits and a space: "550 No such file" gives 550, while
            // "220-Welcome" is the start of a longer reply and is skipped. Text that is no number
            // gives 0 and is skipped as well.
            const int reply = line.size() >= 3 ? line.left(3).toInt() : 0;
            if (reply < 100 || reply >= 600 || (line.size() > 3 && line[3] != ' '))
                continue;
            // A later reply below 400 clears an earlier refusal, so 550 followed by 226 leaves
            // none.
            m_refusalCode = reply >= 400 ? reply : 0;
            m_refusal = reply >= 400 ? QString::fromUtf8(line) : QString();
        }
    }
    if (code == CURLE_OK)
        return true;
    m_connectionFailure = IsConnectionCode(code);
    // Comes before the general wording, since libcurl's code for a rejected key does not tell
    // whether it had changed or the user declined.
    if (!m_hostKeyError.isEmpty()) {
        m_error = m_hostKeyError;
        m_hostKeyError.clear();
        m_connectionFailure = true;
        return false;
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        m_error = QStringLiteral("stopped");
        return false;
    }
    m_error = QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromUtf8(Curl().easy_strerror(code));
    // The buffer often holds more than the general text of the code. It is added in brackets
    // unless it is empty or says the same.
    const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
    if (!detail.isEmpty() && detail != QString::fromUtf8(Curl().easy_strerror(code)))
        m_error += QStringLiteral(" (") + detail + QLatin1Char(')');
    return false;
}

bool CCurlSession::List(const QString &remoteFolder, QByteArray &listing)
{
    // WriteToBuffer appends, so the caller's old contents have to go first. A listing that fails
    // midway can leave a part in it.
    listing.clear();
    Reset();
    const QByteArray url = Url(remoteFolder, true);
    Curl().easy_setopt(m_pCurl, CURLOPT_URL, url.constData());
    Curl().easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, &WriteToBuffer);
    Curl().easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &listing);
    return Perform("listing failed");
}

QByteArray CCurlSession::QuotedPath(const QString &path) const
{
    if (m_info.protocol != SConnectionInfo::Sftp)
        return path.toUtf8(); // the rest of an FTP command line is its argument
    QByteArray quoted = path.toUtf8();
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslashes
    // added for the quotes would be doubled too. The name a"b becomes "a\"b" with the outer
    // quotes.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

bool CCurlSession::Quote(const QList<QByteArray> &commands, const char *what)
{
    Reset();
    // The handle keeps a pointer to this list, so it is freed after Perform. The next Reset clears
    // the pointer before another request runs.
    curl_slist *quote = nullptr;
    for (const QByteArray &command : commands)
        quote = Curl().slist_append(quote, command.constData());
    const QByteArray url = Url(QStringLiteral("/"), true);
    Curl().easy_setopt(m_pCurl, CURLOPT_URL, url.constData());
    // The commands are the whole purpose of the request, so no listing of the root folder is
    // fetched.
    Curl().easy_setopt(m_pCurl, CURLOPT_NOBODY, 1L);
    Curl().easy_setopt(m_pCurl, CURLOPT_QUOTE, quote);
    const bool done = Perform(what);
    Curl().slist_free_all(quote);
    if (!done && !m_refusal.isEmpty() && !m_connectionFailure)
        m_error = QString::fromLatin1(what) + QStringLiteral(": ") + m_refusal;
    return done;
}

bool CCurlSession::MakeFolder(const QString &remoteFolder)
{
    QString path = remoteFolder;
    // "/a/b//" becomes "/a/b". The root is left as "/" and counts as made without asking the
    // server.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || path == QLatin1String("/"))
        return true;
    const bool sftp = m_info.protocol == SConnectionInfo::Sftp;
    const bool made = Quote({(sftp ? QByteArray("mkdir ") : QByteArray("MKD ")) + QuotedPath(path)}, "cannot create folder");
    if (made || m_connectionFailure)
        return made;
    // Most often the folder is there already.
    const QString error = m_error;
    // List clears m_error, so the first error is saved above. If the folder cannot be listed
    // either, the reason for the failed creation is given back, unless the connection broke
    // meanwhile and the newer error says more.
    QByteArray ignored;
    if (List(path, ignored))
        return true;
    if (!m_connectionFailure)
        m_error = error;
    return false;
}

bool CCurlSession::Rename(const QString &from, const QString &to)
{
    if (m_info.protocol == SConnectionInfo::Sftp)
        return Quote({"rename " + QuotedPath(from) + ' ' + QuotedPath(to)}, "rename failed");
    // FTP renames in two commands: the first names the old path and the second the new one, so
    // their order matters. SFTP takes both paths in one command, which is why they are quoted
    // there.
    return Quote({"RNFR " + QuotedPath(from), "RNTO " + QuotedPath(to)}, "rename failed");
}

bool CCurlSession::Remove(const QString &remoteFile)
{
    const bool sftp = m_info.protocol == SConnectionInfo::Sftp;
    return Quote({(sftp ? QByteArray("rm ") : QByteArray("DELE ")) + QuotedPath(remoteFile)}, "cannot delete");
}

bool CCurlSession::FreeSpace(const QString &remoteFolder, qint64 &bytes)
{
    // Set at once, so that a false answer leaves -1 and not the caller's old number.
    bytes = -1;
    if (m_info.protocol != SConnectionInfo::Sftp)
        return false;
    if (!Quote({"statvfs " + QuotedPath(remoteFolder)}, "cannot read the free space"))
        return false;
    // "f_frsize: 4096" and "f_bavail: 12" lines among the others.
    qint64 fragment = -1;
    qint64 available = -1;
    // libcurl hands the answer of statvfs to the header callback, so the lines are found in
    // m_headers.
    for (const QByteArray &raw : m_headers.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("f_frsize:"))
            fragment = line.mid(9).trimmed().toLongLong();
        else if (line.startsWith("f_bavail:"))
            available = line.mid(9).trimmed().toLongLong();
    }
    if (fragment < 0 || available < 0)
        return false;
    // Free blocks times block size: 4096 and 12 give 49152 bytes. A line that is absent leaves its
    // value at -1, and the method has then answered false above.
    bytes = fragment * available;
    return true;
}

qint64 CCurlSession::RemoteSize(const QString &remoteFile)
{
    Reset();
    const QByteArray url = Url(remoteFile, false);
    Curl().easy_setopt(m_pCurl, CURLOPT_URL, url.constData());
    Curl().easy_setopt(m_pCurl, CURLOPT_NOBODY, 1L);
    if (!Perform("cannot read the size"))
        return -1;
    // The option writes a curl_off_t through the pointer, so the variable needs that type. libcurl
    // gives -1 for an unknown size, the same answer as for a failed request.
    curl_off_t size = -1;
    Curl().easy_getinfo(m_pCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return qint64(size);
}

bool CCurlSession::UploadFile(const QString &localFile, const QString &remoteFile)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        // Perform is not reached on this path, so the error is set here and an older connection
        // failure is cleared.
        m_error = QStringLiteral("cannot read the local file (") + file.errorString() + QLatin1Char(')');
        m_connectionFailure = false;
        return false;
    }
    Reset();
    const QByteArray url = Url(remoteFile, false);
    Curl().easy_setopt(m_pCurl, CURLOPT_URL, url.constData());
    Curl().easy_setopt(m_pCurl, CURLOPT_UPLOAD, 1L);
    Curl().easy_setopt(m_pCurl, CURLOPT_READFUNCTION, &ReadFromDevice);
    // ReadFromDevice casts the void pointer back to QIODevice, so it has to be converted to that
    // type first and not passed as a QFile pointer.
    Curl().easy_setopt(m_pCurl, CURLOPT_READDATA, static_cast<QIODevice *>(&file));
    Curl().easy_setopt(m_pCurl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    // Missing folders on the way to the file are created by libcurl on FTP servers.
    Curl().easy_setopt(m_pCurl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    const bool sent = Perform("upload failed");
    if (!sent && !m_refusal.isEmpty() && !m_connectionFailure)
        m_error = QStringLiteral("upload failed: ") + m_refusal;
    return sent;
}

bool CCurlSession::DownloadFile(const QString &remoteFile, QIODevice &target)
{
    Reset();
    const QByteArray url = Url(remoteFile, false);
    Curl().easy_setopt(m_pCurl, CURLOPT_URL, url.constData());
    // Replaces the Discard that Reset sets, so it has to come after it. The target must be open
    // for writing, and a failed download may leave a part of the file in it.
    Curl().easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, &WriteToDevice);
    Curl().easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &target);
    return Perform("download failed");
}

} // namespace Dirview
} // namespace TE
