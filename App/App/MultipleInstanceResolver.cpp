#include "App/App/MultipleInstanceResolver.h"

#include "App/App/DocManager.h"
#include "Interface/IApplication.h"
#include "Interface/IEncoding.h"
#include "Interface/IPreferences.h"
#include "Lib/Exceptions.h"
#include "nativedlg/TextFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kSharedMemoryKey = QStringLiteral("Tessel_IDE_SH_MEM");
const QString kServerName = QStringLiteral("TesselIDEMultiInst");
const QString kProjectExtension = QStringLiteral(".tepprj");
// No path list comes near this; a larger count is garbage, not a message to wait for.
constexpr quint32 kMaxTextBytes = 64u * 1024u * 1024u;
constexpr int kHeaderBytes = 8;
// How long a start waits for its turn at the check, and for the running instance's server.
constexpr int kTurnWaitMs = 10000;
constexpr qint64 kConnectWaitMs = 5000;

QString nameSuffix(uint userId, const QString &configDir)
{
    const QByteArray hash
        = QCryptographicHash::hash(QDir::cleanPath(configDir).toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("_%1_%2").arg(userId).arg(QString::fromLatin1(hash));
}

QString currentConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
} // namespace

const QString &CMultipleInstanceResolver::Separator()
{
    static const QString separator = QStringLiteral(";te;");
    return separator;
}

CMultipleInstanceResolver::CMultipleInstanceResolver() = default;

CMultipleInstanceResolver::~CMultipleInstanceResolver()
{
    delete m_pServer;
    m_pServer = nullptr;
}

void CMultipleInstanceResolver::GiveUp()
{
    if (!m_bFirstInstance)
        return;
    m_bFirstInstance = false;
    if (m_pServer) {
        m_pServer->close();
        delete m_pServer;
        m_pServer = nullptr;
    }
    // The last handle's detach removes the segment: the next start creates it anew.
    if (m_pSharedMemory && m_pSharedMemory->isAttached())
        m_pSharedMemory->detach();
}

QString CMultipleInstanceResolver::SharedMemoryKey(uint userId, const QString &configDir)
{
    return kSharedMemoryKey + nameSuffix(userId, configDir);
}

QString CMultipleInstanceResolver::ServerName(uint userId, const QString &configDir)
{
    return kServerName + nameSuffix(userId, configDir);
}

QByteArray CMultipleInstanceResolver::EncodeMessage(qint32 encodingMib, const QStringList &paths)
{
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_DefaultCompiledVersion);
    stream << encodingMib << paths.join(Separator());
    return message;
}

int CMultipleInstanceResolver::DecodeMessage(const QByteArray &data,
                                             qint32 &encodingMib,
                                             QStringList &paths,
                                             int &consumed)
{
    consumed = 0;
    if (data.size() < kHeaderBytes)
        return 0;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const quint32 textBytes = qFromBigEndian<quint32>(bytes + 4);
    if (textBytes == 0xFFFFFFFFu) { // a null string
        encodingMib = qFromBigEndian<qint32>(bytes);
        paths.clear();
        consumed = kHeaderBytes;
        return 1;
    }
    if (textBytes % 2 != 0 || textBytes > kMaxTextBytes)
        return -1;
    if (quint32(data.size() - kHeaderBytes) < textBytes)
        return 0;
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_DefaultCompiledVersion);
    QString text;
    stream >> encodingMib >> text;
    if (stream.status() != QDataStream::Ok)
        return -1;
    paths = text.split(Separator(), Qt::SkipEmptyParts);
    consumed = kHeaderBytes + int(textBytes);
    return 1;
}

void CMultipleInstanceResolver::SetUp()
{
    m_bSetUp = true;
    m_nEncodingMib = kNoEncoding;
    m_bProject = false;
    m_bFirstInstance = false;

    const uint userId = getuid();
    const QString name = ServerName(userId, currentConfigDir());
    // Starts that happen at the same moment take turns here: the one that finds no
    // running instance creates the segment and listens before the next one looks, so
    // exactly one serves and the others find its server up.
    QLockFile turn(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock"));
    turn.setStaleLockTime(0);
    turn.tryLock(kTurnWaitMs);

    const QString key = SharedMemoryKey(userId, currentConfigDir());
    {
        // Frees a segment a crashed instance left behind: attaching and destroying the
        // last handle removes it when nobody else holds it.
        QSharedMemory stale(key);
        if (stale.attach(QSharedMemory::ReadWrite))
            stale.detach();
    }
    m_pSharedMemory = std::make_unique<QSharedMemory>(key);
    if (m_pSharedMemory->attach(QSharedMemory::ReadWrite)) {
        m_pSharedMemory->detach();
        return;
    }
    // A test aid: holds the check open so that two starts overlap in it.
    if (const int pause = qEnvironmentVariableIntValue("TESSEL_TEST_INSTANCE_PAUSE_MS"); pause > 0)
        QThread::msleep(ulong(std::min(pause, kTurnWaitMs)));
    if (!m_pSharedMemory->create(1, QSharedMemory::ReadWrite)
        && m_pSharedMemory->error() == QSharedMemory::AlreadyExists) {
        // Another instance got there first after all (one that did not take its turn).
        return;
    }
    QLocalServer::removeServer(name);
    m_pServer = new QLocalServer;
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_pServer->listen(name)) {
        connect(m_pServer, &QLocalServer::newConnection, this, &CMultipleInstanceResolver::NewClientConnected);
    } else {
        delete m_pServer;
        m_pServer = nullptr;
    }
    m_bFirstInstance = true;
}

void CMultipleInstanceResolver::CollectFiles(const QStringList &arguments)
{
    m_files.clear();
    m_bProject = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.isEmpty() || arg.startsWith(QLatin1Char('-')))
            continue;
        // Qt reads a name that is not UTF-8 with U+FFFD in place of its bytes: the file of
        // that name is looked up, and its path kept with its own bytes.
        const QString name = ResolveLossyFileName(arg);
        struct stat status;
        if (::stat(EncodeFileName(name).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const QString path = QFileInfo(name).absoluteFilePath();
        m_files << path;
        const int at = path.indexOf(kProjectExtension);
        if (at >= 0 && at + kProjectExtension.size() == path.size())
            m_bProject = true;
    }
}

void CMultipleInstanceResolver::RegisterPreference()
{
    if (!m_pApp)
        m_pApp = dynamic_cast<TE::SDK::IApplication *>(QCoreApplication::instance());
    if (!m_pApp || m_pPreference)
        return;
    TE::SDK::IASManager *prefs = m_pApp->GetASManager();
    if (!prefs)
        return;
    m_pPreference = prefs->AddIntVariable(L"te_allowmultiinstance",
                                          prefs->AddTab(L"IDE/General"),
                                          0,
                                          L"Allow multiple instances");
}

bool CMultipleInstanceResolver::Check(const QStringList &arguments)
{
    if (!m_bSetUp)
        SetUp();
    CollectFiles(arguments);
    try {
        RegisterPreference();
    } catch (const TE::Base::CException &) {
        // Without the preference only one instance runs.
    }
    if (m_bFirstInstance)
        return true;
    const bool allowed = m_pPreference && m_pPreference->GetInt() != 0;
    if (allowed && (m_bProject || m_files.isEmpty()))
        return true;
    SendFiles();
    return false;
}

void CMultipleInstanceResolver::SendFiles()
{
    if (m_files.isEmpty())
        return;
    // The running instance may be a moment away from listening: try again for a while.
    QElapsedTimer waited;
    waited.start();
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(ServerName(getuid(), currentConfigDir()), QIODevice::ReadWrite);
        if (socket.waitForConnected(int(std::max<qint64>(0, kConnectWaitMs - waited.elapsed()))))
            break;
        socket.abort();
        if (waited.elapsed() >= kConnectWaitMs)
            return;
        QThread::msleep(100);
    }
    socket.write(EncodeMessage(kNoEncoding, m_files));
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
}

void CMultipleInstanceResolver::NewClientConnected()
{
    while (QLocalSocket *client = m_pServer ? m_pServer->nextPendingConnection() : nullptr) {
        m_pending[client];
        connect(client, &QLocalSocket::readyRead, this, &CMultipleInstanceResolver::CommandStringRecieved);
        connect(client, &QLocalSocket::disconnected, this, [this, client] {
            m_pending.erase(client);
            client->deleteLater();
        });
    }
}

void CMultipleInstanceResolver::CommandStringRecieved()
{
    auto *client = qobject_cast<QLocalSocket *>(sender());
    if (!client)
        return;
    auto pending = m_pending.find(client);
    if (pending == m_pending.end())
        return;
    pending->second += client->readAll();
    qint32 mib = kNoEncoding;
    QStringList paths;
    int consumed = 0;
    const int result = DecodeMessage(pending->second, mib, paths, consumed);
    if (result == 0)
        return;
    // One message per connection; garbage ends the connection too.
    m_pending.erase(pending);
    disconnect(client, &QLocalSocket::readyRead, this, &CMultipleInstanceResolver::CommandStringRecieved);
    client->disconnectFromServer();
    if (result < 0)
        return;
    QStringList absolute;
    for (const QString &path : qAsConst(paths)) {
        if (QFileInfo(path).isAbsolute())
            absolute << path;
    }
    m_nEncodingMib = mib;
    if (!m_pDocManager) {
        // Start-up has not opened its own files yet: these open with them.
        m_files << absolute;
        return;
    }
    m_files = absolute;
    OpenFiles(*m_pDocManager);
}

int CMultipleInstanceResolver::OpenFiles(CTEDocManager &docManager)
{
    m_pDocManager = &docManager;
    if (!m_pApp)
        m_pApp = dynamic_cast<TE::SDK::IApplication *>(QCoreApplication::instance());
    TE::Encoding::IEnc *encoding = nullptr;
    if (m_nEncodingMib != kNoEncoding && m_pApp && m_pApp->GetEncoding())
        encoding = m_pApp->GetEncoding()->FindByMib(m_nEncodingMib);
    int opened = 0;
    for (const QString &path : qAsConst(m_files)) {
        try {
            if (docManager.OpenDocument(path, encoding, 1))
                ++opened;
        } catch (const TE::Base::CException &) {
            // This file is skipped; the others still open.
        }
    }
    return opened;
}
