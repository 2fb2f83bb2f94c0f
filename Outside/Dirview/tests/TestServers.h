/*
 * Starts SFTP and FTP servers as child processes and gives tests the files, keys and small disk
 * they need around them. Both server classes go the same way: take a free port, build the command
 * line or configuration, start the process, then wait until the port accepts a connection, so that
 * a true result from Start means a client can connect. The getters for port, user and remote
 * folder have their values only after Start. Each destructor calls Stop, so a server does not
 * outlive its object.
 */
#pragma once
// Real servers for the transfer tests, started on a free 127.0.0.1 port with a private
// folder and stopped by their process: OpenSSH's sshd with its own configuration, host
// key and user key, and pyftpdlib. As root the SFTP login is the account "nobody",
// otherwise the current user.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestServers {

// Listening on port 0 makes the system pick an unused port; probe gives it up on return, so that
// the server can bind it.
inline int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Tries to connect until something accepts, up to 200 ms a try with a pause of 50 ms between
// tries. The time is checked before each try, so the wait can end a little after ms.
inline bool WaitForPort(int port, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Runs a program to its end; true only for a normal exit with code 0. A program that does not
// start or needs more than 30 seconds gives false and leaves out untouched, while a program that
// ends with another code still fills it.
inline bool Run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Creates the folders on the way and replaces an existing file. A short write counts as failure;
// empty bytes leave an empty file and give true.
inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so the result alone does not tell it from an empty
// file.
inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 5 MiB tmpfs mounted on folder while the object lives (root only); Mounted() tells
// whether it is.
class CSmallDisk
{
public:
    explicit CSmallDisk(const QString &folder)
        : m_folder(folder)
    {
        // mount needs the folder to exist.
        QDir().mkpath(folder);
        // Without root the && ends before mount is run, so m_mounted is false and the destructor
        // unmounts nothing. A test should ask Mounted() before it counts on the size limit.
        m_mounted = geteuid() == 0
                    && Run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                     QStringLiteral("size=5m,mode=0777"), QStringLiteral("tmpfs"), folder});
    }
    ~CSmallDisk()
    {
        if (m_mounted)
            Run(QStringLiteral("umount"), {m_folder});
    }
    bool Mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// Generates an ed25519 key pair without passphrase: file and file.pub.
inline bool MakeKey(const QString &file)
{
    // ssh-keygen asks before it overwrites a key, and nobody is there to answer, so an old pair
    // goes first.
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".pub"));
    return Run(QStringLiteral("ssh-keygen"),
               {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                QString(), QStringLiteral("-C"), QStringLiteral("test"), QStringLiteral("-f"), file});
}

// An sshd that lives wholly in m_dir: both key pairs, authorized_keys, the configuration and the
// remote folder that the tests use. When Start gives false, Error() names the step that failed.
class CSshServer
{
public:
    ~CSshServer() { Stop(); }

    // The order matters: the login account decides who owns the remote folder and whom the
    // configuration admits, and the keys must exist before sshd reads them.
    bool Start()
    {
        if (!m_dir.isValid())
            return Fail(QStringLiteral("no temporary folder"));
        const QString base = m_dir.path();
        // QTemporaryDir gives access to its owner only; the login account must be able to pass
        // through to reach the remote folder.
        chmod(QFile::encodeName(base).constData(), 0755);
        if (geteuid() == 0) {
            m_user = QStringLiteral("nobody");
            QDir().mkpath(QStringLiteral("/run/sshd")); // sshd's privilege separation folder
        } else {
            const passwd *pw = getpwuid(geteuid());
            m_user = pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
        }
        if (!MakeKey(base + QStringLiteral("/host_key")) || !MakeKey(base + QStringLiteral("/user_key")))
            return Fail(QStringLiteral("ssh-keygen failed"));
        // The public half of the user key becomes the whole list of accepted keys, so a client
        // logs in with the file UserKey() names.
        QFile::copy(base + QStringLiteral("/user_key.pub"), base + QStringLiteral("/authorized_keys"));
        // sshd reads this file with the rights of the login account, so others than the owner must
        // be able to read it.
        chmod(QFile::encodeName(base + QStringLiteral("/authorized_keys")).constData(), 0644);
        m_remote = base + QStringLiteral("/remote");
        QDir().mkpath(m_remote);
        // Root has just created the folder, so nobody could not write there until it owns it.
        if (geteuid() == 0) {
            const passwd *pw = getpwnam("nobody");
            if (!pw || chown(QFile::encodeName(m_remote).constData(), pw->pw_uid, pw->pw_gid) != 0)
                return Fail(QStringLiteral("cannot give the remote folder to nobody"));
        }
        m_port = FreePort();
        // The user key is the only way in, as password and keyboard-interactive logins are off.
        // StrictModes is off because sshd would otherwise check owner and mode of the key file and
        // the folders above it, which a temporary folder need not satisfy. internal-sftp runs
        // inside sshd, so no separate SFTP server program has to be found.
        const QByteArray config = "Port " + QByteArray::number(m_port) + "\n"
                                  "ListenAddress 127.0.0.1\n"
                                  "HostKey " + QFile::encodeName(base) + "/host_key\n"
                                  "PidFile none\n"
                                  "UsePAM yes\n"
                                  "StrictModes no\n"
                                  "AuthorizedKeysFile " + QFile::encodeName(base) + "/authorized_keys\n"
                                  "PubkeyAuthentication yes\n"
                                  "PasswordAuthentication no\n"
                                  "KbdInteractiveAuthentication no\n"
                                  "AllowUsers " + m_user.toLocal8Bit() + "\n"
                                  "Subsystem sftp internal-sftp\n"
                                  "LogLevel VERBOSE\n";
        WriteFile(base + QStringLiteral("/sshd_config"), config);
        // With -e sshd writes its log to standard error; merged into standard output, it can be
        // read by Log(). -D keeps sshd in the foreground, so m_process is the server itself and
        // Stop() reaches it.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/usr/sbin/sshd"),
                        {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                         base + QStringLiteral("/sshd_config")});
        if (!m_process.waitForStarted(10000))
            return Fail(QStringLiteral("sshd did not start"));
        // A started process may still end at once, for example over a bad configuration, so only
        // the open port counts; its output goes into the error.
        if (!WaitForPort(m_port))
            return Fail(QStringLiteral("sshd does not listen: ") + QString::fromLocal8Bit(m_process.readAll()));
        return true;
    }

    // Asks sshd to end and kills it after 5 seconds. Does nothing when no process runs, so a test
    // may call it before the destructor does.
    void Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Puts a file below the remote folder as if the login account had stored it.
    bool PutRemote(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_remote + QLatin1Char('/') + relative;
        if (!WriteFile(path, bytes))
            return false;
        if (geteuid() != 0)
            return true;
        const passwd *pw = getpwnam("nobody");
        // WriteFile ran as root, so the file and the folders it made belong to root. For "a/b.txt"
        // this changes a/b.txt, then a, and ends at the remote folder, whose path is no longer
        // than m_remote.
        for (QString at = path; pw && at.size() > m_remote.size(); at = QFileInfo(at).path()) {
            if (chown(QFile::encodeName(at).constData(), pw->pw_uid, pw->pw_gid) != 0)
                return false;
        }
        return pw != nullptr;
    }

    // Reading empties the buffer, so each call gives only what came since the last one.
    QString Log() { return QString::fromLocal8Bit(m_process.readAll()); }
    QString Folder() const { return m_dir.path(); }
    QString Remote() const { return m_remote; }
    QString User() const { return m_user; }
    QString UserKey() const { return m_dir.path() + QStringLiteral("/user_key"); }
    QString HostPublicKey() const { return m_dir.path() + QStringLiteral("/host_key.pub"); }
    int Port() const { return m_port; }
    QString Error() const { return m_error; }

private:
    // Keeps the reason for Error() and returns false, so that Start can leave in one statement.
    bool Fail(const QString &why)
    {
        m_error = why;
        return false;
    }
    // Declared before m_process and so destroyed after it: the folder is deleted once the process
    // object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_user;
    QString m_remote;
    QString m_error;
    int m_port = 0;
};

// pyftpdlib's own server, or as the environment's FTP_MODE asks: "hostile" lists hostile
// names too, "slow" sends slowly (a download can be caught in the middle), "slow in"
// receives slowly (FTP_READ_LIMIT bytes a second, 256 KiB by default), "full" stores 64 KiB of an upload and answers 552 at its end, "slow
// store" waits a second before each upload and notes it in the file FTP_STORE_LOG names.
// Below "locked" the login may list and read but not write.
constexpr char kFtpServerScript[] = R"PY(
import optparse, os, socket, time
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.ioloop import RetryError
from pyftpdlib.log import logger
from pyftpdlib.servers import FTPServer

p = optparse.OptionParser()
for flag in ('-i', '-d', '-u', '-P'):
    p.add_option(flag)
p.add_option('-p', type='int')
p.add_option('-w', action='store_true')
o, _ = p.parse_args()

class HostileFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        for line in AbstractedFS.format_list(self, basedir, listing, ignore_err):
            yield line
        for name in ('..', '../evil', 'a/b', '..\\evil'):
            yield ('-rw-r--r--   1 owner    group           5 Jan 01 12:00 %s\r\n' % name).encode('utf8')

# Stores the first 64 KiB of an upload, takes the rest in and answers 552 at its end.
class FullDTP(DTPHandler):
    full = False
    def handle_read(self):
        try:
            chunk = self.recv(self.ac_in_buffer_size)
        except RetryError:
            return
        except socket.error:
            self.handle_error()
            return
        self.tot_bytes_received += len(chunk)
        if not chunk:
            self.transfer_finished = True
            return
        room = 65536 - self.file_obj.tell()
        if room > 0:
            self.file_obj.write(chunk[:room])
        if len(chunk) > room:
            self.full = True
    handle_read_event = handle_read
    def handle_close(self):
        if self.full and not self._closed:
            self._resp = ('552 Disk full: no room left for the file.', logger.info)
            self.close()
            return
        DTPHandler.handle_close(self)

# Waits a second before each upload, and notes each in the file FTP_STORE_LOG names.
class SlowStoreHandler(FTPHandler):
    def ftp_STOR(self, file, mode='w'):
        time.sleep(1.0)
        with open(os.environ['FTP_STORE_LOG'], 'a') as log:
            log.write(file + '\n')
        return FTPHandler.ftp_STOR(self, file, mode)

auth = DummyAuthorizer()
auth.add_user(o.u, o.P, o.d, perm='elradfmwMT')
locked = os.path.join(o.d, 'locked')
if os.path.isdir(locked):
    auth.override_perm(o.u, locked, 'elr', recursive=True)
handler = SlowStoreHandler if os.environ.get('FTP_MODE') == 'slow store' else FTPHandler
handler.authorizer = auth
if os.environ.get('FTP_MODE') == 'hostile':
    handler.abstracted_fs = HostileFS
if os.environ.get('FTP_MODE') == 'slow':
    dtp = ThrottledDTPHandler
    dtp.write_limit = 64 * 1024
    handler.dtp_handler = dtp
if os.environ.get('FTP_MODE') == 'slow in':
    dtp = ThrottledDTPHandler
    dtp.read_limit = int(os.environ.get('FTP_READ_LIMIT', 256 * 1024))
    handler.dtp_handler = dtp
if os.environ.get('FTP_MODE') == 'full':
    handler.dtp_handler = FullDTP
FTPServer((o.i, o.p), handler).serve_forever()
)PY";

// pyftpdlib with one user who may write below the folder; script, when given, is run in
// place of "python3 -m pyftpdlib" with the same arguments.
class CFtpServer
{
public:
    ~CFtpServer() { Stop(); }

    // Serves folder, which the caller owns and fills, to the one login that User() and Password()
    // give. A process that does not start or a port that stays closed gives false, with whatever
    // the server printed in Log().
    bool Start(const QString &folder, const QByteArray &script = QByteArray())
    {
        m_port = FreePort();
        QStringList args;
        if (script.isEmpty()) {
            args << QStringLiteral("-m") << QStringLiteral("pyftpdlib");
        } else {
            // Goes to the object's own temporary folder, so the script does not show up in the
            // listing of the served one.
            WriteFile(m_dir.path() + QStringLiteral("/server.py"), script);
            args << m_dir.path() + QStringLiteral("/server.py");
        }
        // kFtpServerScript parses these same flags, so one argument list suits both forms.
        args << QStringLiteral("-i") << QStringLiteral("127.0.0.1") << QStringLiteral("-p") << QString::number(m_port)
             << QStringLiteral("-d") << folder << QStringLiteral("-u") << User() << QStringLiteral("-P")
             << Password() << QStringLiteral("-w");
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Debian's interpreter, which has Debian's pyftpdlib.
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000))
            return false;
        // The interpreter runs well before the server listens, so a started process is not enough.
        return WaitForPort(m_port);
    }

    void Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            // Killed at once, without the request to end that sshd gets first.
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString Log() { return QString::fromLocal8Bit(m_process.readAll()); }
    int Port() const { return m_port; }
    // The server is started with these same values, so a client that takes both from here can log
    // in.
    static QString User() { return QStringLiteral("tess"); }
    static QString Password() { return QStringLiteral("s3cret-pw"); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace TestServers
