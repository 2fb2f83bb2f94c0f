#pragma once
// A local HTTPS server for tests, in a process of its own so that it answers while a
// test waits for the program: a throw-away CA and a server certificate for 127.0.0.1
// made by openssl in a temporary folder, and Python's http.server over TLS serving the
// files a test gives it. A path can also redirect, or stall (accept the request and send
// nothing, or the headers and a few bytes, then nothing more).
//
// Qt does not read SSL_CERT_FILE: a test trusts the CA in its own process with
// TrustInThisProcess, and in the program by handing CaFile() to the probe plug-in in the
// environment variable ProbeCaVariable().

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace TestHttps {

inline const char *ServerScript()
{
    return R"PY(
import http.server, json, os, ssl, sys, time

root, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
files = os.path.join(root, 'files')

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split('?', 1)[0]
        with open(os.path.join(root, 'requests.log'), 'a') as log:
            log.write(path + '\n')
        try:
            with open(os.path.join(root, 'routes.json')) as f:
                routes = json.load(f)
        except Exception:
            routes = {}
        route = routes.get(path, {})
        if 'redirect' in route:
            self.answer(route.get('status', 302), b'redirect body', [('Location', route['redirect'])])
            return
        stall = route.get('stall')
        if stall == 'silent':
            time.sleep(3600)
            return
        if stall == 'body':
            self.send_response(200)
            self.send_header('Content-Length', '100000')
            self.end_headers()
            self.wfile.write(b'<root>')
            self.wfile.flush()
            time.sleep(3600)
            return
        name = os.path.normpath(os.path.join(files, path.lstrip('/')))
        if not name.startswith(files + os.sep) or not os.path.isfile(name):
            self.answer(404, b'not found')
            return
        with open(name, 'rb') as f:
            self.answer(200, f.read())

class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    # A client that refuses the certificate ends the handshake inside accept().
    def get_request(self):
        try:
            return super().get_request()
        except ssl.SSLError as error:
            with open(os.path.join(root, 'handshakes.log'), 'a') as log:
                log.write(str(error.reason) + '\n')
            raise

server = Server(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";
}

inline const char *OpenSslConfig()
{
    return R"CNF(
[req]
distinguished_name = dn
prompt = no
[dn]
CN = Tessel test
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
)CNF";
}

class CHttpsServer
{
public:
    CHttpsServer() = default;
    CHttpsServer(const CHttpsServer &) = delete;
    CHttpsServer &operator=(const CHttpsServer &) = delete;
    ~CHttpsServer() { Stop(); }

    // Makes the CA and the certificate, starts the server and waits for its port. On
    // failure the reason is in Error().
    bool Start()
    {
        if (!m_dir.isValid())
            return Failed(QStringLiteral("no temporary folder"));
        QDir().mkpath(Path(QStringLiteral("files")));
        if (!Write(Path(QStringLiteral("openssl.cnf")), OpenSslConfig())
            || !Write(Path(QStringLiteral("server.py")), ServerScript()) || !WriteRoutes())
            return Failed(QStringLiteral("cannot write the server's files"));
        const QString config = Path(QStringLiteral("openssl.cnf"));
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        if (!OpenSsl(QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"), config,
                                 QStringLiteral("-extensions"), QStringLiteral("ca")}
                     + ec
                     + QStringList{QStringLiteral("-keyout"), Path(QStringLiteral("ca.key")), QStringLiteral("-out"),
                                   CaFile(), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=Tessel test CA")})
            || !OpenSsl(QStringList{QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"), config}
                        + ec
                        + QStringList{QStringLiteral("-keyout"), Path(QStringLiteral("server.key")),
                                      QStringLiteral("-out"), Path(QStringLiteral("server.csr")),
                                      QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
            || !OpenSsl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                         Path(QStringLiteral("server.csr")), QStringLiteral("-CA"), CaFile(), QStringLiteral("-CAkey"),
                         Path(QStringLiteral("ca.key")), QStringLiteral("-set_serial"), QStringLiteral("1000"),
                         QStringLiteral("-out"), Path(QStringLiteral("server.pem")), QStringLiteral("-days"),
                         QStringLiteral("2"), QStringLiteral("-extfile"), config, QStringLiteral("-extensions"),
                         QStringLiteral("server")}))
            return false;

        // Debian's interpreter; the server needs nothing beyond its standard library.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {Path(QStringLiteral("server.py")), m_dir.path(), Path(QStringLiteral("server.pem")),
                         Path(QStringLiteral("server.key"))});
        if (!m_process.waitForStarted(10000))
            return Failed(QStringLiteral("python3 did not start: ") + m_process.errorString());
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return Failed(QStringLiteral("the server gave no port: ")
                              + QString::fromLocal8Bit(m_process.readAllStandardError()));
        }
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0 || Failed(QStringLiteral("no port"));
    }

    void Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int Port() const { return m_port; }
    QString Error() const { return m_sError; }
    // The CA's certificate (PEM).
    QString CaFile() const { return Path(QStringLiteral("ca.pem")); }
    // "https://127.0.0.1:<port>" followed by the path (which begins with "/").
    QString Url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    // Serves the bytes under the path (which begins with "/").
    bool Serve(const QString &path, const QByteArray &bytes)
    {
        const QString file = Path(QStringLiteral("files")) + path;
        QDir().mkpath(QFileInfo(file).path());
        return Write(file, bytes);
    }
    // Answers the path with a redirect to target.
    bool Redirect(const QString &path, const QString &target, int status = 302)
    {
        m_routes.insert(path, QJsonObject{{QStringLiteral("redirect"), target}, {QStringLiteral("status"), status}});
        return WriteRoutes();
    }
    // Accepts a request for the path and then sends nothing (afterHeaders false), or the
    // headers of a long answer and its first bytes, and then nothing.
    bool Stall(const QString &path, bool afterHeaders)
    {
        m_routes.insert(path, QJsonObject{{QStringLiteral("stall"), afterHeaders ? "body" : "silent"}});
        return WriteRoutes();
    }
    bool ClearRoutes()
    {
        m_routes = QJsonObject();
        return WriteRoutes();
    }

    // The paths requested so far, in order.
    QStringList Requests() const
    {
        QFile log(Path(QStringLiteral("requests.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The reasons of the TLS handshakes that failed so far, in order.
    QStringList FailedHandshakes() const
    {
        QFile log(Path(QStringLiteral("handshakes.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Adds the CA to the certificates this process trusts (QSslConfiguration's default).
    static bool TrustInThisProcess(const QString &caFile)
    {
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (certificates.isEmpty())
            return false;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(configuration.caCertificates() + certificates);
        QSslConfiguration::setDefaultConfiguration(configuration);
        return true;
    }

    // The variable that makes the probe plug-in trust a CA file in the program.
    static const char *ProbeCaVariable() { return "TESSEL_PROBE_CA_FILE"; }

private:
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    bool Failed(const QString &reason)
    {
        m_sError = reason;
        return false;
    }

    static bool Write(const QString &path, const QByteArray &bytes)
    {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }

    bool WriteRoutes() { return Write(Path(QStringLiteral("routes.json")), QJsonDocument(m_routes).toJson()); }

    bool OpenSsl(const QStringList &arguments)
    {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.setStandardInputFile(QProcess::nullDevice());
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
            || openssl.exitCode() != 0)
            return Failed(QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
                          + QString::fromLocal8Bit(openssl.readAll()));
        return true;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_routes;
    QString m_sError;
    int m_port = 0;
};

} // namespace TestHttps
