#pragma once
// Keeps one instance of the program per user and settings store: a later start hands
// the files of its command line to the running instance over a local socket and ends.

#include <QObject>
#include <QStringList>

#include <map>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QSharedMemory;
class CTEDocManager;

namespace TE {
namespace SDK {
class IApplication;
class IPreferenceVariable;
} // namespace SDK
} // namespace TE

class CMultipleInstanceResolver : public QObject
{
    Q_OBJECT

public:
    static constexpr qint32 kNoEncoding = -1000;
    static const QString &Separator();

    CMultipleInstanceResolver();
    ~CMultipleInstanceResolver() override;

    // The names of the shared memory and of the local server: they carry the user id and
    // the settings folder, so another user's (or another profile's) instance is never reached.
    static QString SharedMemoryKey(uint userId, const QString &configDir);
    static QString ServerName(uint userId, const QString &configDir);

    // One message as a later instance writes it.
    static QByteArray EncodeMessage(qint32 encodingMib, const QStringList &paths);
    // Reads one complete message from the front of data. Returns 1 when a message was
    // read (its size in consumed), 0 when more bytes are needed, -1 when it is malformed.
    static int DecodeMessage(const QByteArray &data, qint32 &encodingMib, QStringList &paths, int &consumed);

    // True when this instance goes on; false when it must end at once.
    bool Check(const QStringList &arguments);
    // Opens the collected files; returns how many opened.
    int OpenFiles(CTEDocManager &docManager);
    const QStringList &GetFiles() const { return m_files; }
    bool IsFirstInstance() const { return m_bFirstInstance; }
    // Stops serving later starts (the instance is closing): they find no instance and
    // run themselves.
    void GiveUp();
    bool IsProject() const { return m_bProject; }

private slots:
    void NewClientConnected();
    void CommandStringRecieved();

private:
    void SetUp();
    void CollectFiles(const QStringList &arguments);
    void RegisterPreference();
    void SendFiles();

    TE::SDK::IApplication *m_pApp = nullptr;
    std::unique_ptr<QSharedMemory> m_pSharedMemory;
    QLocalServer *m_pServer = nullptr;
    bool m_bProject = false;
    qint32 m_nEncodingMib = kNoEncoding;
    bool m_bFirstInstance = false;
    bool m_bSetUp = false;
    TE::SDK::IPreferenceVariable *m_pPreference = nullptr;
    QStringList m_files;
    CTEDocManager *m_pDocManager = nullptr;
    // Bytes received so far per client: a message may arrive in pieces.
    std::map<QLocalSocket *, QByteArray> m_pending;
};
