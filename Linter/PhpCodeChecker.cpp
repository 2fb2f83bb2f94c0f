#include "Linter/PhpCodeChecker.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IPortfolio.h"
#include "Interface/IPreferences.h"
#include "Linter/CAErrorsManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <boost/pointer_cast.hpp>

#include <cerrno>
#include <memory>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TE {
namespace Linter {

namespace {

const wchar_t *const kInterpreterPreferences[] = {L"php8", L"php7", L"php6", L"php5"};

bool IsInterpreterPreference(const std::wstring &name)
{
    for (const wchar_t *known : kInterpreterPreferences) {
        if (name == known)
            return true;
    }
    return false;
}

std::wstring PreferenceText(SDK::IASManager *preferences, const std::wstring &name)
{
    if (!preferences)
        return std::wstring();
    SDK::IPreferenceVariable *variable = preferences->FindVariable(name);
    return variable ? variable->GetString(0, 0) : std::wstring();
}

// The absolute path of an existing interpreter the text names: an absolute path, or a
// bare program name looked up on PATH. Empty otherwise.
QString ExistingProgram(const std::wstring &text)
{
    const QString name = QString::fromStdWString(text).trimmed();
    if (name.isEmpty())
        return QString();
    const QFileInfo info(name);
    if (info.isAbsolute())
        return info.isFile() ? info.absoluteFilePath() : QString();
    if (name.contains(QLatin1Char('/')))
        return QString();
    return QStandardPaths::findExecutable(name);
}

std::wstring ProjectLanguage(SDK::IApplication *app)
{
    try {
        auto projects
            = boost::dynamic_pointer_cast<Portfolio::IPMComponent>(app->GetComponent(L"IPMComponent"));
        Portfolio::IPortfolio *portfolio = projects ? projects->GetPortfolio() : nullptr;
        if (portfolio && portfolio->IsProjectOpen())
            return portfolio->GetLanguage();
    } catch (const Base::CException &) {
    }
    return std::wstring();
}

// The interpreters running now, and whether the program has stopped them for good.
struct SRunning
{
    std::mutex mutex;
    std::set<pid_t> children;
    bool stopped = false;
};

SRunning &Running()
{
    static SRunning running;
    return running;
}

// The child's side of a start, between vfork and exec: system calls only (it shares the
// parent's memory). It dies with the thread that started it (the program's death takes
// that thread along), reads nothing and writes into out.
[[noreturn]] void ExecChild(pid_t parent, int out, const char *path, char *const argv[])
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent died before the line above: nobody would kill this child.
    if (getppid() != parent)
        _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
        _exit(127);
    if (in > 2)
        close(in);
    // A default broken-pipe action and no blocked signals, whatever the program set.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(path, argv);
    _exit(127);
}

// Starts path with argv, its output and errors into out; 0 when it did not start, or when
// the program has stopped its interpreters. The child is started without copying this
// process's memory map (as a fork would): the project check starts one interpreter per
// file from a large program, where a fork costs as much as a good part of the lint.
pid_t StartChild(const QByteArray &path, char *const argv[], int out)
{
    SRunning &running = Running();
    std::lock_guard<std::mutex> lock(running.mutex);
    if (running.stopped)
        return 0;
    // No handler of the program may run in the child before its exec.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t parent = getpid();
    const pid_t pid = vfork();
    if (pid == 0)
        ExecChild(parent, out, path.constData(), argv);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0)
        return 0;
    running.children.insert(pid);
    return pid;
}

void ForgetChild(pid_t pid)
{
    SRunning &running = Running();
    std::lock_guard<std::mutex> lock(running.mutex);
    running.children.erase(pid);
}

// Runs program with arguments, input from the null device, output and errors together
// into output. False when it did not start, was stopped (after timeoutMs, or at the
// program's end), or did not exit on its own.
bool RunMerged(const QString &program, const QStringList &arguments, int timeoutMs, QByteArray &output)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts{path};
    for (const QString &argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    const pid_t pid = StartChild(path, argv.data(), fds[1]);
    close(fds[1]);
    if (pid <= 0) {
        close(fds[0]);
        return false;
    }
    // However the run ends, the child is no longer counted as running.
    struct SForget
    {
        pid_t pid;
        ~SForget() { ForgetChild(pid); }
    } forget{pid};

    QElapsedTimer timer;
    timer.start();
    bool timedOut = false;
    char buffer[16384];
    for (;;) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd wanted{fds[0], POLLIN, 0};
        const int ready = poll(&wanted, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, int(got));
    }
    close(fds[0]);
    // A hung interpreter is stopped; a child that closed its output early is waited for
    // within what is left of the time.
    int status = 0;
    if (timedOut)
        kill(pid, SIGKILL);
    for (;;) {
        // Seen ended but not reaped yet: forgotten first, so that a stop never aims at
        // its number once another process may have it.
        siginfo_t info = {};
        const int seen = waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | (timedOut ? 0 : WNOHANG));
        if (seen == 0 && info.si_pid == pid) {
            ForgetChild(pid);
            if (waitpid(pid, &status, 0) == pid)
                break;
            return false;
        }
        if (seen < 0 && errno == EINTR)
            continue;
        if (seen < 0)
            return false;
        if (timer.elapsed() >= timeoutMs) {
            timedOut = true;
            kill(pid, SIGKILL);
            continue;
        }
        usleep(1000);
    }
    if (timedOut)
        return false;
    return WIFEXITED(status);
}

QString FileNamePart(const std::wstring &title)
{
    const std::wstring::size_type slash = title.find_last_of(L"/\\");
    return QString::fromStdWString(slash == std::wstring::npos ? title : title.substr(slash + 1));
}

} // namespace

CPhpCodeChecker::CPhpCodeChecker(CCAErrorsManager *errors)
    : m_pErrors(errors)
{}

void CPhpCodeChecker::StopAll()
{
    SRunning &running = Running();
    std::lock_guard<std::mutex> lock(running.mutex);
    running.stopped = true;
    // A child is forgotten before it is reaped: every number here is still one of ours.
    for (const pid_t pid : running.children)
        kill(pid, SIGKILL);
}

std::vector<long> CPhpCodeChecker::RunningInterpreters()
{
    SRunning &running = Running();
    std::lock_guard<std::mutex> lock(running.mutex);
    return std::vector<long>(running.children.begin(), running.children.end());
}

std::wstring CPhpCodeChecker::FindInterpreter(SDK::IApplication *app)
{
    if (!app)
        return std::wstring();
    SDK::IASManager *preferences = app->GetASManager();
    return ChooseInterpreter(ProjectLanguage(app), [preferences](const std::wstring &name) {
        return PreferenceText(preferences, name);
    });
}

std::wstring CPhpCodeChecker::ChooseInterpreter(
    const std::wstring &projectLanguage,
    const std::function<std::wstring(const std::wstring &name)> &preference)
{
    // The project's choice names one of the interpreter preferences; any other name
    // would let a project file pick an arbitrary preference as the program to run.
    if (IsInterpreterPreference(projectLanguage)) {
        const QString chosen = ExistingProgram(preference(projectLanguage));
        if (!chosen.isEmpty())
            return chosen.toStdWString();
    }
    for (const wchar_t *name : kInterpreterPreferences) {
        const QString found = ExistingProgram(preference(name));
        if (!found.isEmpty())
            return found.toStdWString();
    }
    return std::wstring();
}

SLintJob CPhpCodeChecker::PrepareDocument(SDK::IApplication *app, SDK::IDocument *document)
{
    SLintJob job;
    if (!app || !document)
        return job;
    job.sReportPath = document->GetTitle();
    job.sInterpreter = FindInterpreter(app);
    job.sTempFolder = app->GetUserDataPath();
    job.bModified = document->IsModified() != 0;
    if (job.bModified && !job.sInterpreter.empty()) {
        if (auto *standard = dynamic_cast<SDK::IStandartDocument *>(document)) {
            if (Editor::IEditorBuffer *buffer = standard->GetBuffer())
                job.sText = buffer->GetWholeText(L"\n");
        }
    }
    return job;
}

void CPhpCodeChecker::CheckDocument(const SLintJob &job)
{
    if (job.sReportPath.empty() || job.sInterpreter.empty())
        return;
    if (!job.bModified) {
        Run(job.sReportPath, std::wstring(), job.sInterpreter, job.nTimeoutMs);
        return;
    }
    // The unsaved text goes to a private file of its own (mode 0600, a unique name per
    // check), removed when the check ends.
    const QString folder = QString::fromStdWString(job.sTempFolder);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QTemporaryFile copy(folder + QLatin1Char('/') + QString::fromWCharArray(kTempPrefix)
                        + QStringLiteral("XXXXXX_") + FileNamePart(job.sReportPath));
    if (!copy.open())
        return;
    const QByteArray bytes = QString::fromStdWString(job.sText).toUtf8();
    if (copy.write(bytes) != bytes.size() || !copy.flush())
        return;
    Run(job.sReportPath, QFileInfo(copy.fileName()).absoluteFilePath().toStdWString(),
        job.sInterpreter, job.nTimeoutMs);
}

void CPhpCodeChecker::CheckFile(const std::wstring &path, const std::wstring &interpreter, int timeoutMs)
{
    if (!path.empty())
        Run(path, std::wstring(), interpreter, timeoutMs);
}

void CPhpCodeChecker::Run(const std::wstring &reportPath,
                          const std::wstring &lintPath,
                          const std::wstring &interpreter,
                          int timeoutMs)
{
    const QString program = QString::fromStdWString(interpreter);
    if (program.isEmpty() || !QFileInfo(program).isAbsolute() || !QFileInfo(program).isFile())
        return;
    const QString target = QString::fromStdWString(lintPath.empty() ? reportPath : lintPath);
    // An absolute path never reads as an option of the interpreter.
    if (!QFileInfo(target).isAbsolute())
        return;

    // A hung interpreter is stopped and its run reports nothing.
    QByteArray output;
    if (!RunMerged(program, {QStringLiteral("-l"), target}, timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs, output))
        return;
    const CAErrors errors = ParseOutput(QString::fromUtf8(output), target);
    if (m_pErrors)
        m_pErrors->PostErrors(reportPath, errors);
}

CAErrors CPhpCodeChecker::ParseOutput(const QString &output, const QString &lintPath)
{
    static const QString kParseError = QStringLiteral("Parse error:");
    static const QString kIn = QStringLiteral(" in ");
    static const QString kOnLine = QStringLiteral(" on line ");

    CAErrors errors;
    std::set<int> lines;
    const QString inPath = kIn + lintPath + kOnLine;
    for (const QString &raw : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        if (!line.contains(kParseError))
            continue;
        // The message ends where " in " + the linted path begins, so a message or a path
        // holding " in " keeps its text; the last " in " only when the path is not there.
        int messageEnd = line.lastIndexOf(inPath);
        const int numberAt = line.lastIndexOf(kOnLine);
        if (messageEnd < 0)
            messageEnd = line.lastIndexOf(kIn);
        if (messageEnd < 0 || numberAt < 0)
            continue;
        bool ok = false;
        const int number = line.mid(numberAt + kOnLine.size()).trimmed().toInt(&ok, 10);
        const int index = (ok ? number : 0) - 1;
        if (index < 0 || !lines.insert(index).second)
            continue;
        SCAError error;
        error.nStartLine = error.nEndLine = index;
        error.nStartCol = error.nEndCol = 0;
        error.nCode = 0;
        error.nType = 1;
        error.sMessage = line.left(messageEnd).toStdWString();
        errors.push_back(error);
    }
    return errors;
}

} // namespace Linter
} // namespace TE
