/*
 * Runs a shell behind a pseudo-terminal and passes its output on one chunk at a time. Start forks
 * the shell, waits until its exec has succeeded or failed, and then launches the reader thread.
 * The reader polls the terminal together with a wake pipe, decodes what it reads, emits it and
 * waits for ChunkTaken. Close must stop and join the reader before it closes the descriptors,
 * because a closed descriptor's number can be reused while the reader still polls it.
 */
#include "Components/StdComponent/ConsoleProcess.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>


#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace TE {
namespace SDK {

// One decoder serves the whole life of the object, since it holds the unfinished character between
// two reads.
CConsoleProcess::CConsoleProcess()
    : m_pDecoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{}

CConsoleProcess::~CConsoleProcess()
{
    Close();
}

bool CConsoleProcess::Start(const std::wstring &shellPath, const std::wstring &folder)
{
    // Refused while a terminal is open, so its descriptors and process id are not overwritten.
    if (m_nMaster >= 0)
        return false;
    // Everything the child needs is made before the fork: it only calls what is safe there.
    const QByteArray shell = QFile::encodeName(QString::fromStdWString(shellPath));
    QString where = QString::fromStdWString(folder);
    // A folder that is empty or gone is replaced by the home folder.
    if (where.isEmpty() || !QDir(where).exists())
        where = QDir::homePath();
    const QByteArray dir = QFile::encodeName(where);
    std::vector<char *> argv = {const_cast<char *>(shell.constData()), nullptr};

    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0)
        return false;
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(wake[0]);
        close(wake[1]);
        return false;
    }

    winsize size = {};
    size.ws_col = (unsigned short)m_nColumns;
    size.ws_row = (unsigned short)m_nRows;
    int master = -1;
    // In the child, forkpty makes the new terminal the controlling one and its standard input,
    // output and error; the parent gets the master side.
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        for (int fd : {wake[0], wake[1], report[0], report[1]})
            close(fd);
        return false;
    }
    if (pid == 0) {
        if (chdir(dir.constData()) == 0)
            setenv("PWD", dir.constData(), 1);
        setenv("TERM", "xterm", 1);
        // The size comes from the terminal itself; stale values from the program's own
        // start would win over it in curses programs.
        unsetenv("LINES");
        unsetenv("COLUMNS");
        unsetenv("TERMCAP");
        // Ignored signals stay ignored across exec, so without this reset the shell could inherit
        // a deaf Ctrl+C from the program.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        execv(shell.constData(), argv.data());
        // execv returns only on failure; errno is saved before another call can change it.
        const int error = errno;
        if (::write(report[1], &error, sizeof error) < 0) {
            // Nothing more to tell.
        }
        // _exit skips the exit handlers and stdio buffers that fork copied from the program.
        _exit(127);
    }
    // The parent's write end has to go first: while it is open, the read below would never see the
    // end of the pipe after a successful exec.
    close(report[1]);
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    // Zero bytes mean the exec closed the pipe; any bytes are the child's errno. The failed child
    // is reaped here so that no zombie is left.
    if (got > 0) {
        waitpid(pid, nullptr, 0);
        close(master);
        close(wake[0]);
        close(wake[1]);
        return false;
    }
    // Keeps processes the program starts later from inheriting the terminal and holding it open.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    m_nMaster = master;
    m_nPid = pid;
    m_nWakeRead = wake[0];
    m_nWakeWrite = wake[1];
    start(QThread::InheritPriority);
    return true;
}

void CConsoleProcess::SetSize(int rows, int columns)
{
    // winsize has 16-bit fields: unclamped, 65536 would wrap to 0. The values are stored even
    // without a terminal, for the next Start.
    m_nRows = std::clamp(rows, 1, 0xffff);
    m_nColumns = std::clamp(columns, 1, 0xffff);
    const int master = m_nMaster;
    if (master < 0)
        return;
    winsize size = {};
    size.ws_col = (unsigned short)m_nColumns;
    size.ws_row = (unsigned short)m_nRows;
    // The kernel sends SIGWINCH to the terminal's foreground process group.
    ioctl(master, TIOCSWINSZ, &size);
}

void CConsoleProcess::Write(const QByteArray &bytes)
{
    const int master = m_nMaster;
    if (master < 0)
        return;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // A write may take only part: of 10 bytes with 4 written, the next round sends the other 6.
    while (left > 0) {
        const ssize_t written = ::write(master, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

QString CConsoleProcess::Decode(const QByteArray &bytes)
{
    return m_pDecoder->toUnicode(bytes);
}

void CConsoleProcess::run()
{
    std::vector<char> buffer(BufferSize);
    const int master = m_nMaster;
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {m_nWakeRead, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Tested before the terminal, so once Close has written to the pipe, output still waiting
        // is dropped.
        if (fds[1].revents)
            break;
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t got = ::read(master, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // EIO: the shell and everything it started have closed the terminal.
        if (got <= 0)
            break;
        const QString text = Decode(QByteArray(buffer.data(), int(got)));
        // A chunk holding only the start of a character decodes to nothing. Nothing is emitted
        // then, so there would be no ChunkTaken to wait for.
        if (text.isEmpty())
            continue;
        emit sigDataRead(text);
        // Waiting in steps of 50 ms lets Close end the thread even if the receiver never answers;
        // the wake pipe is not watched here.
        while (!m_taken.tryAcquire(1, 50)) {
            if (m_bStopping)
                return;
        }
    }
}

void CConsoleProcess::Reap()
{
    if (m_nPid <= 0)
        return;
    kill(m_nPid, SIGHUP);
    // Checks every 10 ms: after about half a second SIGKILL follows the SIGHUP, and after about a
    // second the wait becomes blocking. ECHILD means there is no such child left to wait for.
    for (int i = 0; i < 100; ++i) {
        const pid_t done = waitpid(m_nPid, nullptr, WNOHANG);
        if (done == m_nPid || (done < 0 && errno == ECHILD)) {
            m_nPid = -1;
            return;
        }
        if (i == 50)
            kill(m_nPid, SIGKILL);
        QThread::msleep(10);
    }
    kill(m_nPid, SIGKILL);
    waitpid(m_nPid, nullptr, 0);
    m_nPid = -1;
}

void CConsoleProcess::Close()
{
    // Set before the wake byte, because a reader waiting for ChunkTaken looks only at this flag.
    m_bStopping = true;
    if (m_nWakeWrite >= 0) {
        const char one = 1;
        if (::write(m_nWakeWrite, &one, 1) < 0) {
            // The reader also sees the stop flag.
        }
    }
    if (QThread::currentThread() != this)
        wait();
    // Closing the terminal hangs up the shell's session; the shell itself is told too
    // and reaped.
    const int master = m_nMaster.exchange(-1);
    if (master >= 0)
        close(master);
    Reap();
    if (m_nWakeRead >= 0)
        close(m_nWakeRead);
    if (m_nWakeWrite >= 0)
        close(m_nWakeWrite);
    m_nWakeRead = m_nWakeWrite = -1;
}

} // namespace SDK
} // namespace TE
