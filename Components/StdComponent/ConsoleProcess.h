#pragma once
// A shell on a pseudo-terminal: started in a folder, written to from the user-interface
// thread, read on its own thread, which hands each chunk of output on as text.

#include <QByteArray>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>
#include <sys/types.h>

class QTextDecoder;

namespace TE {
namespace SDK {

class CConsoleProcess : public QThread
{
    Q_OBJECT

public:
    static constexpr int BufferSize = 33128;

    CConsoleProcess();
    ~CConsoleProcess() override;

    // Starts the shell in the folder on a new pseudo-terminal and the reader thread.
    // False when the terminal or the shell could not be started.
    bool Start(const std::wstring &shellPath, const std::wstring &folder);
    // The terminal's size: given before Start, it is the size the shell starts with;
    // later the shell's foreground programs are told of the change (SIGWINCH).
    void SetSize(int rows, int columns);
    // Writes the bytes to the shell's input; a failing write is ignored.
    void Write(const QByteArray &bytes);
    // Hangs up: the shell gets SIGHUP (SIGKILL when it ignores it), is reaped, and the
    // reader thread ends and is joined.
    void Close();

    pid_t GetShellPid() const { return m_nPid; }

    // The receiver of sigDataRead has applied a chunk: the reader goes on reading. One
    // chunk at a time is in flight.
    void ChunkTaken() { m_taken.release(); }

    // Turns read bytes into text. A UTF-8 character cut at the end is kept back and
    // completed by the next call.
    QString Decode(const QByteArray &bytes);

signals:
    void sigDataRead(const QString &sMess);

protected:
    void run() override;

private:
    void Reap();

    std::atomic<bool> m_bStopping{false};
    QSemaphore m_taken;
    std::atomic<int> m_nMaster{-1};
    pid_t m_nPid = -1;
    int m_nRows = 24;
    int m_nColumns = 80;
    int m_nWakeRead = -1;   // a pipe that ends a blocked read when Close writes to it
    int m_nWakeWrite = -1;
    std::unique_ptr<QTextDecoder> m_pDecoder;
};

} // namespace SDK
} // namespace TE
